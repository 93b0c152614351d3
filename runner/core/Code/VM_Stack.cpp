// Bytecode pushes and pops: constants, strings, variables of every classic scope, duplication and discarding.
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Script.h"
#include "runner/core/javascript/JS_Error.h"

namespace {

// A read of this instance succeeds and leaves the value unset, which PushVariable pushes without
// its not-set report.
constexpr int32_t kPlaceholder = -14;
constexpr int32_t kLocalOrSelf = -8;

// The defaults describe an instruction without an operand: no id, and the whole variable instead
// of one array element.
struct VarRef {
  int32_t id = -1;
  int32_t instance = 0;
  int32_t index = ARRAY_INDEX_WHOLE;
  bool instanceFromStack = false;
};

// The model's instance types take operands off the stack; the load check counts them only for an
// instance the word names, so an instance taken from the stack is never one.
bool IsModelRef(const VarRef& r) { return !r.instanceFromStack && VM_IsModelInstance(r.instance); }

// Decodes a variable operand, taking the index and instance slots off the stack.
uint8_t* DecodeVar(uint32_t word, const uint8_t* operand, uint8_t* sp, VarRef* r) {
  // The operand's low 28 bits are the id. Bit 31 clear means an array index is on the stack, bit
  // 29 clear means the instance is, with the index on top when both are; bit 30 offsets the
  // instance by VARIABLE_SLOT_BASE. So 0xA0000005 is id 5 with nothing popped, while 0x00000005
  // pops 8 bytes.
  r->instance = VM_Immediate(word);
  if (!VM_HasOperand(word)) return sp;
  uint32_t op = VM_Load<uint32_t>(operand);
  r->id = int32_t(op & 0x0FFFFFFF);
  if (!(op & 0x80000000u)) {
    r->index = VM_Load<int32_t>(sp);
    sp += 4;
  }
  if (!(op & 0x20000000u)) {
    r->instance = VM_Load<int32_t>(sp);
    r->instanceFromStack = true;
    sp += 4;
  }
  if (op & 0x40000000u) r->instance += VARIABLE_SLOT_BASE;
  return sp;
}

// The slot cell of a local, or null when the frame has none of that id.
RValue* LocalCell(VMExec* f, int32_t id) {
  QbObjectBase* l = f->locals;
  int32_t slot = id - VARIABLE_SLOT_BASE;
  if (!l || l->slotCount == 0 || slot < 0 || slot >= l->slotCount) return nullptr;
  return l->GetSlot(slot);
}

// Script-model code may run on an object that is no instance (the global object): it has no id.
int32_t SelfId(VMExec* f) {
  // The kind is checked before the id is read, and 0 stands in otherwise. The result is used only
  // in error messages.
  const QbObjectBase* self = reinterpret_cast<const QbObjectBase*>(f->self);
  return self && self->objectKind == OBJECT_KIND_INSTANCE ? f->self->id : 0;
}

// The scope a variable's name is looked up in.
int32_t NameScope(int32_t instance) {
  if (instance == TARGET_LOCAL || instance == TARGET_GLOBAL) return instance;
  return TARGET_SELF;
}

const char* VarName(VMExec* f, const VarRef& r) { return Variable_GetName(f->codeName, NameScope(r.instance), r.id); }

// Reads a variable by its instance type; gives whether it was found.
bool ReadVar(VMExec* f, const VarRef& r, RValue* out) {
  switch (r.instance) {
    case TARGET_SELF:
      return f->self && Variable_GetValue_Direct(f->self, r.id, r.index, out);
    case TARGET_OTHER:
      return f->other && Variable_GetValue_Direct(f->other, r.id, r.index, out);
    case TARGET_NOONE:
      // The flag makes PushVariable choose its message about a missing instance over the general
      // one.
      g_InstanceNotFound = true;
      return false;
    case TARGET_GLOBAL:
      return Variable_GetGlobal(r.id, r.index, out);
    case TARGET_UNSCOPED:
      // An unscoped id means the global when one is defined and self's variable otherwise.
      // WriteVar chooses in the same order, so a read finds what a store wrote.
      if (Variable_Global_IsDefined(r.id)) return Variable_GetGlobal(r.id, r.index, out);
      return f->self && Variable_GetValue_Direct(f->self, r.id, r.index, out);
    case TARGET_LOCAL: {
      RValue* cell = LocalCell(f, r.id);
      return cell && RValue_ArrayGet(out, cell, r.index);
    }
    case kLocalOrSelf: {
      RValue* cell = LocalCell(f, r.id);
      if (cell && RValue_ArrayGet(out, cell, r.index)) return true;
      return f->self && Variable_GetValue_Direct(f->self, r.id, r.index, out);
    }
    case kPlaceholder:
      return true;
    default:
      return Variable_GetValue(r.instance, r.id, r.index, out);
  }
}

// Stores a variable by its instance type; gives whether the store worked.
bool WriteVar(VMExec* f, const VarRef& r, RValue* v) {
  switch (r.instance) {
    case TARGET_SELF:
      return f->self && Variable_SetValue_Direct(f->self, r.id, r.index, v);
    case TARGET_OTHER:
      return f->other && Variable_SetValue_Direct(f->other, r.id, r.index, v);
    case TARGET_GLOBAL:
      Variable_SetGlobal(r.id, r.index, v);
      return true;
    case TARGET_UNSCOPED:
    case kLocalOrSelf:
      if (Variable_Global_IsDefined(r.id)) {
        Variable_SetGlobal(r.id, r.index, v);
        return true;
      }
      return f->self && Variable_SetValue_Direct(f->self, r.id, r.index, v);
    case TARGET_LOCAL: {
      RValue* cell = LocalCell(f, r.id);
      // A local the frame has no slot for is dropped yet counts as stored, so DoPop adds no
      // message.
      if (!cell) return true;
      ContextStack_Push(f->locals);
      RValue_ArraySet(cell, v, r.index);
      ContextStack_Pop();
      return true;
    }
    default:
      // A negative instance that reaches this point gets its error here and returns true, which
      // keeps DoPop from reporting the same store twice.
      if (r.instance >= 0) return Variable_SetValueAll(r.instance, r.id, r.index, v);
      VM_Error(f, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.instance, VarName(f, r));
      return true;
  }
}

void ReportIndexError(VMExec* f, const char* prefix, const VarRef& r) {
  const ArrayIndexError& e = g_ArrayIndexError;
  VM_Error(f, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", prefix, e.row,
           e.column, e.rowCount, e.rowLength, r.instance == TARGET_SELF ? SelfId(f) : r.instance, VarName(f, r), r.id,
           r.index);
}

VMVarRef ModelRef(const VarRef& r) {
  VMVarRef m;
  m.id = r.id;
  m.instance = r.instance;
  m.index = r.index;
  return m;
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  VarRef r;
  sp = DecodeVar(word, operand, sp, &r);
  VMModelOperands model;
  bool isModel = IsModelRef(r);
  if (isModel) sp = VM_TakeModelOperands(r.instance, sp, &model);
  uint8_t* room = VM_Reserve(sp, 16, f);
  if (!room) return sp;
  // VM_Reserve's result, not the old sp, is the base from here on. The operands were popped first,
  // so the value goes where they lay.
  sp = room - 16;
  RValue v = RValue_Unset();
  // Both flags are global and may be left over from an earlier access. They are reset so that the
  // checks after the read speak of this one.
  g_InstanceNotFound = false;
  g_ArrayIndexError.failed = 0;
  bool found = true;
  if (isModel) {
    int32_t code = VM_ModelRead(f, ModelRef(r), &model, &v);
    found = code == 0;
    // The model read has already dealt with the failure, so undefined fills the slot and no VM
    // error is added.
    if (code == 2) {
      RValue_Clear(&v);
      VM_StoreValue(sp, RValue_Undefined());
      return sp;
    }
  } else {
    found = ReadVar(f, r, &v);
  }
  // The slot is filled before anything is reported, so the stack has its one value whatever the
  // outcome. It takes over v's reference, which is why v is not cleared.
  VM_StoreValue(sp, v);
  if (r.instance == kPlaceholder) return sp;
  int32_t shown = r.instance == TARGET_SELF ? SelfId(f) : r.instance;
  if (v.kind == VALUE_UNSET && !g_ScriptModelMode)
    VM_Error(f, "Variable %s.%s(%d, %d) not set before reading it.", Variable_TargetObjectName(shown), VarName(f, r),
             r.id, r.index);
  if (!found) {
    if (g_ArrayIndexError.failed) ReportIndexError(f, "Push", r);
    else if (g_InstanceNotFound)
      VM_Error(f, "Unable to find any instance for object index '%d' name '%s'", r.instance, Object_Name(r.instance));
    else VM_Error(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, VarName(f, r), r.id, r.index);
  }
  return sp;
}

// Takes a value of the given slot type off the stack (dest 2) or from below the operands (dest 5).
uint8_t* TakeValue(int32_t type, bool keepInt64, uint8_t* sp, RValue* v, bool* ok) {
  *ok = true;
  switch (type) {
    case VMT_DOUBLE:
      *v = RValue_Real(VM_Load<double>(sp));
      return sp + 8;
    case VMT_INT:
      *v = RValue_Real(VM_Load<int32_t>(sp));
      return sp + 4;
    // DoPop keeps the 64-bit integer only for dest VMT_VAR. For VMT_INT it becomes a double, which
    // is exact for integers up to 2^53.
    case VMT_LONG:
      *v = keepInt64 ? RValue_Int64(VM_Load<int64_t>(sp)) : RValue_Real(double(VM_Load<int64_t>(sp)));
      return sp + 8;
    case VMT_BOOL:
      *v = RValue_Bool(VM_Load<int32_t>(sp) != 0);
      return sp + 4;
    case VMT_VAR:
      *v = VM_LoadValue(sp);
      return sp + 16;
    case VMT_STRING:
      // The slot's string reference passes to v with no change of count, so clearing v is what
      // releases it.
      v->int64Value = 0;
      v->str = VM_Load<RefString*>(sp);
      v->flags = 0;
      v->kind = VALUE_STRING;
      return sp + sizeof(RefString*);
    default:
      *ok = false;
      return sp;
  }
}

// Moves the top value below the k bytes under it, then shifts sp by a signed number of 4-byte
// units. With a 16-byte type and low bits 0x0004, k is 16 and move is 0, so the top two values
// change places. The top is saved first because memmove overwrites it.
uint8_t* PopSwap(uint32_t word, uint8_t* sp) {
  int32_t n = VM_SlotSize(VM_Type2(word));
  int32_t k = int32_t(int8_t(word & 0xFF)) * 4;
  int32_t move = int32_t(int8_t((word >> 8) & 0xFF)) * 4;
  if (n > 0 && k > 0) {
    uint8_t top[16];
    std::memcpy(top, sp, size_t(n));
    std::memmove(sp, sp + n, size_t(k));
    std::memcpy(sp + k, top, size_t(n));
  }
  return sp + move;
}

// Copies raw bytes, so a reference inside them moves to the stack uncounted and the caller must
// not release it. When VM_Reserve gives null, sp comes back unchanged.
uint8_t* PushSlot(uint8_t* sp, VMExec* f, const void* bytes, int32_t size) {
  uint8_t* room = VM_Reserve(sp, size, f);
  if (!room) return sp;
  room -= size;
  std::memcpy(room, bytes, size_t(size));
  return room;
}

}  // namespace

uint8_t* DoPush(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  // Matched by the pop at the end, so a case has to break and not return.
  ContextStack_Push(nullptr);
  int32_t type = VM_Type1(word);
  switch (type) {
    case VMT_DOUBLE:
    case VMT_LONG:
      sp = PushSlot(sp, f, operand, 8);
      break;
    case VMT_FLOAT:  // a float constant takes its 4-byte slot
    case VMT_INT:
    case VMT_BOOL:
      sp = PushSlot(sp, f, operand, 4);
      break;
    case VMT_IMMEDIATE: {
      int32_t v = VM_Immediate(word);
      sp = PushSlot(sp, f, &v, 4);
      break;
    }
    case VMT_STRING: {
      const char* text = VMCode_String(VM_Load<int32_t>(operand));
      // Each push makes a new string for the slot to own. Missing text gives a null pointer, which
      // DoDup and DoPopNull test for.
      RefString* s = text ? RefString::New(text) : nullptr;
      sp = PushSlot(sp, f, &s, int32_t(sizeof s));
      break;
    }
    case VMT_VAR:
      sp = PushVariable(word, sp, operand, f);
      break;
    case VMT_DEBUGSTRING: {
      const char* text = g_CoreServices.debugString ? g_CoreServices.debugString(VM_Load<int32_t>(operand)) : nullptr;
      RefString* s = text ? RefString::New(text) : nullptr;
      sp = PushSlot(sp, f, &s, int32_t(sizeof s));
      break;
    }
    default:
      break;
  }
  ContextStack_Pop();
  return sp;
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  int32_t v = VM_Immediate(word);
  return PushSlot(sp, f, &v, 4);
}

// A short path for a whole local: the operand's index and instance bits are not looked at. The
// copy gives the slot its own reference, and a missing local is pushed as unset before the error
// is raised.
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  int32_t id = int32_t(VM_Load<uint32_t>(operand) & 0x0FFFFFFF);
  (void)word;
  RValue v = RValue_Unset();
  if (RValue* cell = LocalCell(f, id)) RValue::CopyConstruct(&v, *cell);
  sp = PushSlot(sp, f, &v, 16);
  if (v.Kind() == VALUE_UNSET)
    VM_Error(f, "local variable %s(%d, %d) not set before reading it.", Variable_GetName(f->codeName, TARGET_LOCAL, id),
             id, int32_t(0x80000000u));
  return sp;
}

uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* f) {
  int32_t id = int32_t(VM_Load<uint32_t>(operand) & 0x0FFFFFFF);
  RValue v = RValue_Unset();
  Variable_GetGlobal(id, ARRAY_INDEX_WHOLE, &v);
  sp = PushSlot(sp, f, &v, 16);
  if (v.Kind() == VALUE_UNSET)
    VM_Error(f, "global variable name '%s' index (%d) not set before reading it.",
             Variable_GetName(f->codeName, TARGET_GLOBAL, id), id);
  return sp;
}

uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, uint8_t* operand, VMExec* f) {
  int32_t index = int32_t(VM_Load<uint32_t>(operand) & 0x0FFFFFFF);
  // Zero is what gets pushed for an index past the table and for a variable without a getter.
  RValue v = RValue_Real(0);
  int32_t count = Variable_BuiltIn_Count();
  if (index >= count) {
    sp = PushSlot(sp, f, &v, 16);
    VM_Error(f, "DoPushBuiltin :: variable index is out of range %d max is %d", index, count);
    return sp;
  }
  const BuiltinVariable* b = Variable_BuiltIn_Get(index);
  if (b && b->getter) b->getter(nullptr, ARRAY_INDEX_WHOLE, &v);
  return PushSlot(sp, f, &v, 16);
}

// The two forms lay out the stack differently. With dest VMT_INT the value is on top and the
// index, instance and model operands lie under it; with dest VMT_VAR the value lies under them.
// TakeValue therefore runs before DecodeVar in one form and after it in the other.
uint8_t* DoPop(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  int32_t dest = VM_Type1(word), type = VM_Type2(word);
  if (dest == VMT_IMMEDIATE) return PopSwap(word, sp);
  if (dest != VMT_INT && dest != VMT_VAR) {
    VM_Error(f, "Pop :: Execution Error - Instruction malformed");
    return sp;
  }
  RValue v = RValue_Unset();
  bool ok = true;
  if (dest == VMT_INT) {
    sp = TakeValue(type, false, sp, &v, &ok);
    if (!ok) VM_Error(f, "Pop :: Execution Engine");
  }
  VarRef r;
  sp = DecodeVar(word, operand, sp, &r);
  VMModelOperands model;
  bool isModel = IsModelRef(r);
  if (isModel) sp = VM_TakeModelOperands(r.instance, sp, &model);
  // Bit 28 of the operand strips the configurable flag from the value; VM_ModelDelete tests that
  // flag on a cell before it deletes an outer local.
  if (dest == VMT_INT && VM_HasOperand(word) && (VM_Load<uint32_t>(operand) & 0x10000000u) && v.Kind() != VALUE_UNSET)
    v.flags &= ~PROPERTY_CONFIGURABLE;
  bool isDelete = false;
  if (dest == VMT_VAR) {
    if (type == 8) {
      isDelete = true;
    } else if (type == 9) {
      // Slot 0 is left out because ArgumentCell looks there for a scope's argument object, and
      // declaring it would put undefined over that object.
      if (r.instance == VM_TARGET_OUTERLOCAL && r.id != VARIABLE_SLOT_BASE) {
        VM_ModelDeclare(f, ModelRef(r));
        return sp;
      }
    } else {
      sp = TakeValue(type, true, sp, &v, &ok);
      if (!ok) VM_Error(f, "Pop :: Execution Engine");
    }
  }
  if (isDelete) {
    RValue result = RValue_Bool(false);
    if (isModel) {
      // A delete that raised still leaves its result slot (false).
      if (!VM_ModelDelete(f, ModelRef(r), &model, &result)) result = RValue_Bool(false);
    } else if (r.instance == TARGET_LOCAL) {
      // A local: true when it holds undefined.
      RValue* cell = LocalCell(f, r.id);
      result = RValue_Bool(cell && cell->Kind() == VALUE_UNDEFINED);
    }
    // Unlike a store, a delete leaves a result on the stack, and it is false for references that
    // neither branch above handles.
    return PushSlot(sp, f, &result, 16);
  }
  // Runs after the value and operands are popped, so sp is already past them when the error is
  // raised, and before a store could put unset into a variable.
  if (g_ScriptModelMode && v.kind == VALUE_UNSET) {
    char text[2048];
    std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value", VarName(f, r));
    JS_ThrowReferenceError(text);
    return sp;
  }
  if (isModel) {
    VM_ModelStore(f, ModelRef(r), &model, &v);
    RValue_Clear(&v);
    return sp;
  }
  g_ArrayIndexError.failed = 0;
  bool stored = WriteVar(f, r, &v);
  // The index error is tested first because its message gives the range, which the general one
  // lacks.
  if (g_ArrayIndexError.failed) ReportIndexError(f, "Pop", r);
  else if (!stored) VM_Error(f, "Pop :: Execution Error - Variable set failed %s - read only variable?", VarName(f, r));
  RValue_Clear(&v);
  return sp;
}

uint8_t* DoPopLocal(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  uint32_t op = VM_Load<uint32_t>(operand);
  int32_t index = ARRAY_INDEX_WHOLE;
  if (!(op & 0x80000000u)) {
    index = VM_Load<int32_t>(sp);
    sp += 4;
  }
  // The instance slot is stepped over unread, since the target is known to be a local. With bits
  // 31 and 29 both clear the instruction takes 4 + 4 + 16 = 24 bytes; with both set, only the
  // value's 16.
  if (!(op & 0x20000000u)) sp += 4;
  (void)word;
  RValue v = VM_LoadValue(sp);
  if (RValue* cell = LocalCell(f, int32_t(op & 0x0FFFFFFF))) {
    ContextStack_Push(f->locals);
    RValue_ArraySet(cell, &v, index);
    ContextStack_Pop();
  }
  RValue_Clear(&v);
  return sp + 16;
}

uint8_t* DoConvIntToVar(uint32_t, uint8_t* sp, uint8_t*, VMExec* f) {
  int32_t i = VM_Load<int32_t>(sp);
  // A 4-byte int widens to a 16-byte value, so 12 more bytes are enough. The new value covers the
  // old slot, which is why i is read beforehand.
  uint8_t* room = VM_Reserve(sp, 12, f);
  if (!room) return sp;
  room -= 12;
  VM_StoreValue(room, RValue_Real(i));
  return room;
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  int32_t type = int32_t((word >> 16) & 0xFF);
  if ((word >> 8) & 0xFF) {
    if (type == VMT_VAR) {
      // Swap mode counts in 16-byte values and puts the top a below the next b. A low byte of 0x12
      // gives a = 1 and b = 2, so x, y, z from the top become y, z, x. The values only move, so no
      // reference count changes.
      int32_t a = int32_t((word >> 4) & 15), b = int32_t(word & 15);
      std::vector<uint8_t> aside(sp, sp + a * 16);
      std::memmove(sp, sp + a * 16, size_t(b) * 16);
      if (a > 0) std::memcpy(sp + b * 16, aside.data(), size_t(a) * 16);
    } else if (type <= VMT_STRING) {
      ShowRuntimeError("Argument type %d currently unhandled by DoDup swap mode", type);
    }
    return sp;
  }
  int32_t size = type <= VMT_STRING ? VM_SlotSize(type) : 0;
  if (size == 0) return sp;
  // The low byte is one less than the number of slots: with VMT_VAR and a low byte of 1, two
  // values or 32 bytes are copied in their order.
  int32_t bytes = size * (int32_t(word & 0xFF) + 1);
  uint8_t* room = VM_Reserve(sp, bytes, f);
  if (!room) return sp;
  sp = room;
  uint8_t* dst = sp - bytes;
  std::memcpy(dst, sp, size_t(bytes));
  // The raw copy duplicated references without counting them. Each new slot needs one of its own,
  // because the original and the copy are released separately when popped.
  for (int32_t at = 0; at < bytes; at += size) {
    if (type == VMT_VAR) {
      RValue copy;
      RValue::CopyConstruct(&copy, VM_LoadValue(sp + at));
      VM_StoreValue(dst + at, copy);
    } else if (type == VMT_STRING) {
      // The same string with one more reference.
      if (RefString* s = VM_Load<RefString*>(sp + at)) ++s->refCount;
    }
  }
  return dst;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, uint8_t* operand, VMExec* f) {
  if (VM_Opcode(word) == OP_BREAK) return DoBreak(word, sp, operand, f, true);
  switch (VM_Type1(word)) {
    case VMT_DOUBLE:
    case VMT_LONG:
      return sp + 8;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
      return sp + 4;
    case VMT_STRING:
      // A discarded string or variable gives up the slot's reference, while plain numbers need
      // only the step of sp. A null string has nothing to release.
      if (RefString* s = VM_Load<RefString*>(sp)) s->Release();
      return sp + sizeof(RefString*);
    case VMT_VAR: {
      RValue v = VM_LoadValue(sp);
      // A script exception under the script model; without it nothing could catch one.
      if (v.kind == VALUE_UNSET && g_ScriptModelMode) JS_ThrowReferenceError("DoPopNull : Could not find variable");
      else if (v.kind == VALUE_UNSET) VM_Error(f, "DoPopNull : Could not find variable");
      RValue_Clear(&v);
      return sp + 16;
    }
    default:
      return sp;
  }
}

uint8_t* DoBreak(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f, bool rewind) {
  // Sub-code 0: a breakpoint or a stop the debugger asked for.
  if ((word & 0xFFFF) == 0) return VM_DebugBreak(sp, f, rewind);
  // Sub-code 0xFFFF checks the array index on top of the stack and leaves it there. The accepted
  // range is 0 to ARRAY_INDEX_STRIDE - 1, and other non-zero sub-codes do nothing.
  if ((word & 0xFFFF) == 0xFFFF) {
    int32_t index = VM_Load<int32_t>(sp);
    if (index < 0) VM_Error(f, "Array index must be positive");
    else if (index >= ARRAY_INDEX_STRIDE) VM_Error(f, "Array index must be < %d", ARRAY_INDEX_STRIDE);
  }
  return sp;
}
