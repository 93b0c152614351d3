// The push and pop of the script object model's instance types: stacktop, element, globalscope, outerlocal, argscope.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Script.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"

// Carries out reads, stores, deletes and declarations for variable references whose instance names
// a script object model target. The caller lets VM_TakeModelOperands pop what the target needs,
// then hands the same VMModelOperands to VM_ModelRead, VM_ModelStore or VM_ModelDelete, which
// switch on the target. Outer locals and arguments resolve through the outerScope chain from the
// frame's locals, stacktop and element references through an object's properties and prototypes.
// Failures surface as script errors, VM errors or return codes that the push and pop code acts on.
bool g_VMBadRefsIgnore = false;

// The push and pop code keeps this struct as a local, so both operand references are released on
// whichever return path ends the instruction.
VMModelOperands::~VMModelOperands() {
  RValue_Clear(&object);
  RValue_Clear(&key);
}

// The stack grows towards lower addresses, so taking a 16-byte value adds 16 to sp. An element
// reference has the object on top and the key under it; a stacktop reference has the object alone.
// Other targets take nothing.
uint8_t* VM_TakeModelOperands(int32_t instance, uint8_t* sp, VMModelOperands* o) {
  if (instance == VM_TARGET_STACKTOP) {
    o->object = VM_LoadValue(sp);
    return sp + 16;
  }
  if (instance == VM_TARGET_ELEMENT) {
    o->object = VM_LoadValue(sp);
    o->key = VM_LoadValue(sp + 16);
    return sp + 32;
  }
  return sp;
}

namespace {
const char* Name(VMExec* f, const VMVarRef& r) { return Variable_GetName(f->codeName, TARGET_SELF, r.id); }

void Unresolved(VMExec* f, const VMVarRef& r, bool reference) {
  char text[2048];
  std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", Variable_TargetObjectName(r.instance),
                Name(f, r), r.id, r.index);
  if (reference) JS_ThrowReferenceError(text);
  else JS_ThrowTypeError(text);
}

// The object of an operand value: objects and pointers as they are, others through ToObject.
QbObjectBase* ObjectOf(const RValue& v, RValue* made) {
  if ((v.Kind() == VALUE_OBJECT || v.Kind() == VALUE_PTR) && v.obj) return v.obj;
  if (F_JS_ToObject(made, &v) != JS_DONE || made->Kind() != VALUE_OBJECT) {
    JS_ThrowTypeError("unable to convert to object");
    return nullptr;
  }
  return made->obj;
}

// Whether an operand's name is "prototype", which names positional slot 0 (a function's prototype
// object), whatever id the game data gave the name.
bool NamesPrototype(VMExec* f, const VMVarRef& r) { return std::strcmp(Name(f, r), "prototype") == 0; }

// A copy of a property found through the chain, the getter's result for an accessor pair; false (and
// undefined) when no object of the chain has it.
bool ReadProperty(QbObjectBase* obj, int32_t slot, int32_t index, RValue* out) {
  RValue found = RValue_Unset();
  // An unset cell counts as missing, so the walk goes on to the prototype and the nearest set
  // value wins.
  for (QbObjectBase* o = obj; o && found.Kind() == VALUE_UNSET; o = o->prototype) {
    if (!o->propertyMap) continue;
    if (RValue** cell = o->propertyMap->FindValue(slot)) RValue_ArrayGet(&found, *cell, index);
  }
  if (found.Kind() == VALUE_UNSET) {
    *out = RValue_Undefined();
    return false;
  }
  if (JS_IsAccessorPair(&found)) {
    // The getter runs with the object the read began at as self, even when the pair sits on a
    // prototype. The pair is copied because found is reset to take the result.
    RValue self = JS_ObjectValue(obj), pair = found;
    found = RValue_Undefined();
    JS_CallGetter(&self, &found, &pair);
  }
  *out = found.Kind() == VALUE_UNSET ? RValue_Undefined() : found;
  return true;
}

// The scope d levels out from the frame's locals; null when the chain ends early.
QbObjectBase* ScopeAt(VMExec* f, int32_t depth) {
  QbObjectBase* scope = f->locals;
  for (int32_t i = 0; i < depth && scope; ++i) scope = scope->outerScope;
  return scope;
}

// The argument cell of an argscope operand; null when there is none.
RValue* ArgumentCell(VMExec* f, const VMVarRef& r) {
  // The id packs two bytes: bits 8 to 15 are the scope depth, the low 8 bits the argument number.
  // An id of 0x0203 gives depth 2 and argument 3.
  int32_t depth = (r.id >> 8) & 0xFF, arg = r.id & 0xFF;
  if (depth == 0) return arg < g_CurrentArgumentCount && g_CurrentArguments ? &g_CurrentArguments[arg] : nullptr;
  QbObjectBase* scope = ScopeAt(f, depth);
  if (!scope) return nullptr;
  // An outer call's arguments are reached through slot 0 of its scope, which must hold an object
  // with an element store. A miss at any of these steps gives null.
  RValue* slot0 = scope->slots && scope->slotCapacity > 0 ? &scope->slots[0] : nullptr;
  if (!slot0 || slot0->Kind() != VALUE_OBJECT || !slot0->obj) return nullptr;
  QbObjectBase* store = JS_ElementStore(slot0->obj);
  return store && arg < store->slotCount ? &store->slots[arg] : nullptr;
}

// The first scope from the frame's locals whose slot is set; null when none.
RValue* OuterCell(VMExec* f, const VMVarRef& r) {
  // The search starts in the frame's own locals and passes over a scope that is too small or holds
  // unset there. Undefined counts as set, so it hides the outer scopes.
  int32_t slot = r.id - VARIABLE_SLOT_BASE;
  for (QbObjectBase* s = f->locals; s; s = s->outerScope)
    if (slot >= 0 && s->slotCount > slot) {
      RValue* cell = s->GetSlot(slot);
      if (cell->Kind() != VALUE_UNSET) return cell;
    }
  return nullptr;
}

// Differs from OuterCell in testing the value after the array index is applied, so a scope that
// gives unset for that index is skipped too. If none has a set value, the result of the last
// lookup decides between 0 and 1.
int32_t ReadOuterLocal(VMExec* f, const VMVarRef& r, RValue* out) {
  int32_t slot = r.id - VARIABLE_SLOT_BASE;
  bool found = false;
  for (QbObjectBase* s = f->locals; s; s = s->outerScope) {
    if (slot < 0 || s->slotCount <= slot) continue;
    RValue_Clear(out);
    *out = RValue_Unset();
    found = RValue_ArrayGet(out, s->GetSlot(slot), r.index);
    if (out->Kind() != VALUE_UNSET) break;
  }
  return found ? 0 : 1;
}

int32_t ReadStacktop(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* out) {
  uint32_t k = o->object.Kind();
  if (k == VALUE_UNDEFINED || k == VALUE_UNSET) {
    // With the flag set, an undefined or unset object reads as undefined and raises nothing.
    // ReadElement does not consult the flag.
    if (g_VMBadRefsIgnore) {
      *out = RValue_Undefined();
      return 0;
    }
    Unresolved(f, r, k == VALUE_UNSET);
    return 2;
  }
  RValue made = RValue_Undefined();
  QbObjectBase* obj = ObjectOf(o->object, &made);
  if (!obj) return 2;
  // Only a miss costs the name test: no object holds "prototype" under the name's own id.
  if (!ReadProperty(obj, r.id - VARIABLE_SLOT_BASE, r.index, out) && NamesPrototype(f, r))
    ReadProperty(obj, 0, r.index, out);
  return 0;
}

// An element key as a number, the way the real argument getter reads it.
int32_t KeyIndex(const RValue& key) { return int32_t(std::trunc(Arg_GetReal(&key, 1, 0))); }

int32_t ReadElement(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* out) {
  const RValue& c = o->object;
  if (c.Kind() == VALUE_ARRAY) {
    RValue container = c;
    if (!RValue_ArrayGet(out, &container, KeyIndex(o->key))) *out = RValue_Undefined();
  } else if (c.Kind() == VALUE_UNDEFINED || c.Kind() == VALUE_UNSET) {
    Unresolved(f, r, c.Kind() == VALUE_UNSET);
    *out = RValue_Undefined();
    return 2;
  } else {
    RValue made = RValue_Undefined();
    QbObjectBase* obj = ObjectOf(c, &made);
    if (!obj) return 2;
    RValue objValue = JS_ObjectValue(obj);
    // An object of class Array takes the key as it is; for other objects the key is first turned
    // into a property name.
    if (obj->className && std::strcmp(obj->className, "Array") == 0) {
      JS_Array_GetElement(&objValue, &o->key, out);
    } else {
      RValue name = RValue_Unset();
      int32_t code = JS_ToString(&name, &o->key);
      if (code != JS_DONE) {
        RValue_Clear(&name);
        return 2;
      }
      RValue found;
      JS_GetProperty(obj, &found, RValue_GetText(&name));
      if (JS_IsAccessorPair(&found)) {
        *out = RValue_Undefined();
        JS_CallGetter(&objValue, out, &found);
      } else if (found.Kind() != VALUE_UNSET) {
        RValue::CopyConstruct(out, found);
      }
      RValue_Clear(&name);
    }
  }
  // A missing element is still unset here. Turning it into undefined keeps PushVariable from
  // reporting a variable that was not set.
  if (out->Kind() == VALUE_UNSET) *out = RValue_Undefined();
  return 0;
}
}  // namespace

// The code steers PushVariable: 0 means out is the result, 1 means not found and leads to a VM
// error, 2 means undefined is pushed and nothing more is reported.
int32_t VM_ModelRead(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* out) {
  switch (r.instance) {
    case VM_TARGET_GLOBALSCOPE:
      return Variable_GetInScope(r.id, r.index, out) ? 0 : 1;
    case VM_TARGET_OUTERLOCAL:
      return ReadOuterLocal(f, r, out);
    case VM_TARGET_ARGSCOPE: {
      // At or past the argument count the read gives undefined.
      int32_t depth = (r.id >> 8) & 0xFF;
      RValue* cell = ArgumentCell(f, r);
      if (cell) {
        RValue::CopyConstruct(out, *cell);
        return 0;
      }
      if (depth == 0) {
        *out = RValue_Undefined();
        return 0;
      }
      return 1;
    }
    case VM_TARGET_STACKTOP:
      return ReadStacktop(f, r, o, out);
    default:
      return ReadElement(f, r, o, out);
  }
}

namespace {
void StoreInto(RValue* cell, RValue* v, int32_t index, QbObjectBase* holder) {
  ContextStack_Push(holder);
  RValue_ArraySet(cell, v, index);
  ContextStack_Pop();
}

// Unlike a read, a store converts nothing: a target that is not an object or pointer raises a
// TypeError, or is dropped when g_VMBadRefsIgnore is set.
void StoreStacktop(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* v) {
  QbObjectBase* obj = (o->object.Kind() == VALUE_OBJECT || o->object.Kind() == VALUE_PTR) ? o->object.obj : nullptr;
  if (!obj) {
    if (!g_VMBadRefsIgnore) Unresolved(f, r, false);
    return;
  }
  const char* name = Name(f, r);
  bool prototype = NamesPrototype(f, r);
  int32_t slot = prototype ? 0 : r.id - VARIABLE_SLOT_BASE;
  RValue* own = obj->propertyMap ? [&]() -> RValue* {
    RValue** c = obj->propertyMap->FindValue(slot);
    return c ? *c : nullptr;
  }() : nullptr;
  // The nearest set cell decides. An accessor pair takes the value through its setter, with the
  // original object as self, even if inherited; a plain value ends the walk and hides accessors
  // further up.
  for (QbObjectBase* p = obj; p; p = p->prototype) {
    RValue** c = p->propertyMap ? p->propertyMap->FindValue(slot) : nullptr;
    if (!c || (*c)->Kind() == VALUE_UNSET) continue;
    if (JS_IsAccessorPair(*c)) {
      RValue self = JS_ObjectValue(obj);
      JS_CallSetter(&self, v, *c);
      return;
    }
    break;
  }
  if (!JS_CanPut(obj, name)) return;
  // From here the write concerns the object's own cell. An existing one must be writable and a new
  // one needs an extensible object, otherwise the store is dropped without an error.
  bool existed = own && own->Kind() != VALUE_UNSET;
  if (existed && !(own->flags & PROPERTY_WRITABLE)) return;
  if (!existed && !obj->IsExtensible()) return;
  RValue* cell = prototype ? obj->GetSlot(0) : obj->FindOrAddCell(name);
  // The attributes are read before the cell is released and put back after the copy, so an
  // existing property keeps its flags whatever the value carried.
  uint32_t attributes = existed ? cell->flags : PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  Cell_Release(cell);
  RValue::CopyConstruct(cell, *v);
  cell->flags = attributes;
}

void StoreElement(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* v) {
  RValue& c = o->object;
  if (c.Kind() == VALUE_ARRAY) {
    // The store lands in the array the container referred to, through its owner, without a copy.
    RefArray* a = c.arr;
    // A count of 1 means the operand is the sole holder, so a write would vanish with it and is
    // skipped.
    if (a && a->owner && a->owner != &c && a->refCount > 1) RValue_ArraySet(a->owner, v, KeyIndex(o->key));
    return;
  }
  if (c.Kind() != VALUE_OBJECT || !c.obj) {
    if (!g_VMBadRefsIgnore) {
      char text[2048];
      std::snprintf(text, sizeof text, "Variable %s[%s](%d, %d) cannot be resolved.",
                    Variable_TargetObjectName(r.instance), Name(f, r), r.id, r.index);
      JS_ThrowTypeError(text);
    }
    return;
  }
  RValue name = RValue_Unset();
  int32_t code = JS_ToString(&name, &o->key);
  // Only JS_FAILED gets a TypeError here; any other unfinished conversion just ends the store.
  if (code == JS_FAILED) JS_ThrowTypeError("could not convert array-style access key to a string");
  if (code != JS_DONE) {
    RValue_Clear(&name);
    return;
  }
  RValue own;
  JS_DefaultGetOwnProperty(c.obj, &own, RValue_GetText(&name));
  if (JS_IsAccessorPair(&own)) {
    JS_CallSetter(&c, v, &own);
  } else {
    JS_Put(c.obj, v, RValue_GetText(&name), false);
  }
  RValue_Clear(&name);
}
}  // namespace

void VM_ModelStore(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* v) {
  switch (r.instance) {
    case VM_TARGET_GLOBALSCOPE:
      Variable_SetInScope(r.id, r.index, v);
      return;
    case VM_TARGET_OUTERLOCAL: {
      if (!f->locals) return;
      if (RValue* cell = OuterCell(f, r)) {
        // The write goes to the cell OuterCell found, so an inner function changes the outer
        // variable itself and makes no local copy.
        StoreInto(cell, v, r.index, f->locals);
      } else {
        VM_Error(f, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                 Variable_GetName(f->codeName, TARGET_LOCAL, r.id));
      }
      return;
    }
    case VM_TARGET_ARGSCOPE: {
      int32_t depth = (r.id >> 8) & 0xFF, arg = r.id & 0xFF;
      // A depth the scope chain does not reach is an error, whereas a reachable scope without that
      // argument ends in the quiet drop below.
      if (depth > 0 && !ScopeAt(f, depth)) {
        VM_Error(f, "Unable to find any instance for argument scope '%d / %d'", arg, depth);
        return;
      }
      // A write at or past the argument count is dropped.
      if (RValue* cell = ArgumentCell(f, r)) {
        Cell_Release(cell);
        RValue::CopyConstruct(cell, *v);
      }
      return;
    }
    case VM_TARGET_STACKTOP:
      StoreStacktop(f, r, o, v);
      return;
    default:
      StoreElement(f, r, o, v);
      return;
  }
}

// False means the delete was broken off, true that it ran to its end. Whether anything was deleted
// is told by result, which starts as false.
bool VM_ModelDelete(VMExec* f, const VMVarRef& r, VMModelOperands* o, RValue* result) {
  *result = RValue_Bool(false);
  switch (r.instance) {
    case VM_TARGET_GLOBALSCOPE:
      *result = RValue_Bool(Variable_DeleteInScope(r.id, r.index));
      return true;
    case VM_TARGET_OUTERLOCAL: {
      RValue* cell = f->locals ? OuterCell(f, r) : nullptr;
      // An outer local is not taken out of its scope: a configurable cell is overwritten with
      // undefined, and that counts as a successful delete.
      if (!cell || !(cell->flags & PROPERTY_CONFIGURABLE)) return true;
      RValue undefined = RValue_Undefined();
      StoreInto(cell, &undefined, r.index, f->locals);
      *result = RValue_Bool(true);
      return true;
    }
    case VM_TARGET_ARGSCOPE:
      return true;
    default:
      break;
  }
  if (o->object.Kind() == VALUE_UNSET) {
    JS_ThrowReferenceError("Cannot find variable to delete");
    return false;
  }
  // A delete from a runner array removes nothing.
  if (r.instance == VM_TARGET_ELEMENT && o->object.Kind() == VALUE_ARRAY) return true;
  QbObjectBase* obj = (o->object.Kind() == VALUE_OBJECT || o->object.Kind() == VALUE_PTR) ? o->object.obj : nullptr;
  if (!obj) {
    if (g_VMBadRefsIgnore) {
      *result = RValue_Real(0);
      return true;
    }
    Unresolved(f, r, false);
    return false;
  }
  RValue name = RValue_Unset();
  if (r.instance == VM_TARGET_STACKTOP) {
    RValue::InitString(&name, Name(f, r));
  } else {
    int32_t code = JS_ToString(&name, &o->key);
    if (code == JS_FAILED) JS_ThrowTypeError("could not convert array-style access key to a string");
    if (code != JS_DONE) {
      RValue_Clear(&name);
      return false;
    }
  }
  // An object with no delete hook removes nothing and leaves result false.
  if (JSDeletePropertyFn hook = JS_FindDeletePropertyHook(obj)) hook(obj, result, RValue_GetText(&name), false);
  RValue_Clear(&name);
  return true;
}

// Touches only the frame's own locals and ignores an id outside their slots. Once the slot holds
// undefined, ReadOuterLocal and OuterCell can stop there instead of going on to the same slot of
// an enclosing scope.
void VM_ModelDeclare(VMExec* f, const VMVarRef& r) {
  int32_t slot = r.id - VARIABLE_SLOT_BASE;
  if (!f->locals || slot < 0 || slot >= f->locals->slotCount) return;
  RValue undefined = RValue_Undefined();
  StoreInto(f->locals->GetSlot(slot), &undefined, r.index, f->locals);
}
