// Bytecode comparison, branches and with-statements (pushenv and popenv).
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/With.h"

namespace {

// ---------------------------------------------------------------- comparison

enum CmpKind { CMP_NONE, CMP_DOUBLE, CMP_INT, CMP_LONG, CMP_BOOL, CMP_STRING, CMP_UNDEFINED };

// One side of a comparison. kind tells which field counts: d for CMP_DOUBLE, l for CMP_LONG, s for
// CMP_STRING, and i for integers, booleans and undefined. s points to the same text as owned, so
// it is valid until owned is cleared.
struct CmpOperand {
  CmpKind kind = CMP_NONE;
  double d = 0;
  int32_t i = 0;
  int64_t l = 0;
  RefString* s = nullptr;
  RValue owned = RValue_Undefined();  // released after the comparison
};

// Reads one operand of set; gives the address after its slot.
uint8_t* ReadCmp(int32_t type, uint8_t* p, CmpOperand* o, VMExec* f, const char* malformed) {
  switch (type) {
    case VMT_DOUBLE:
      o->kind = CMP_DOUBLE;
      o->d = VM_Load<double>(p);
      return p + 8;
    case VMT_LONG:
      // 64-bit integers stay exact here, whereas VM_ReadSlot would turn them into reals.
      o->kind = CMP_LONG;
      o->l = VM_Load<int64_t>(p);
      return p + 8;
    case VMT_INT:
      o->kind = CMP_INT;
      o->i = VM_Load<int32_t>(p);
      return p + 4;
    case VMT_BOOL:
      o->kind = CMP_BOOL;
      o->i = VM_Load<int32_t>(p);
      return p + 4;
    case VMT_FLOAT:  // a float compares as a real
      o->kind = CMP_DOUBLE;
      o->d = VM_Load<float>(p);
      return p + 4;
    case VMT_STRING:
      o->kind = CMP_STRING;
      o->s = VM_Load<RefString*>(p);
      VM_ReadSlot(&o->owned, VMT_STRING, p);
      return p + sizeof(RefString*);
    case VMT_VAR: {
      RValue v = VM_LoadValue(p);
      o->owned = v;
      switch (v.kind) {
        case VALUE_REAL:
        // A boolean inside a variable compares as a real; only a slot typed as boolean becomes
        // CMP_BOOL and meets the boolean rules of Compare.
        case VALUE_BOOL:
          o->kind = CMP_DOUBLE;
          o->d = v.real;
          break;
        case VALUE_STRING:
          o->kind = CMP_STRING;
          o->s = v.str;
          break;
        // Arrays and objects take part by the integer field of the value, not by their contents.
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT32:
          o->kind = CMP_INT;
          o->i = v.int32Value;
          break;
        case VALUE_INT64:
          o->kind = CMP_LONG;
          o->l = v.int64Value;
          break;
        case VALUE_UNDEFINED:
          o->kind = CMP_UNDEFINED;
          o->i = v.int32Value;
          break;
        default:
          // The kind stays CMP_NONE, so Compare finds the operands unequal, and the 16 bytes still
          // count as read.
          VM_Error(f, "%s", malformed);
          break;
      }
      return p + 16;
    }
    default:
      return p;
  }
}

bool NumericResult(int32_t kind, double d) {
  // d is left minus right, and anything within the epsilon counts as equal. With an epsilon of
  // 0.00001, a difference of 0.000001 satisfies kinds 2, 3 and 5 but not 1, 4 or 6. A NaN
  // difference satisfies kind 4 alone.
  double e = g_MathEpsilon;
  switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return -e <= d && d <= e;
    case 4: return !(-e <= d && d <= e);
    case 5: return d >= -e;
    case 6: return d > e;
    default: return false;
  }
}

// The same six kinds as NumericResult, but exact, for the sign of a text comparison.
bool SignResult(int32_t kind, int c) {
  switch (kind) {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
  }
}

// Byte-wise comparison; an absent text equals an empty one and is greater than a non-empty one.
int CompareTexts(const RefString* a, const RefString* b) {
  const char* x = a ? a->text : nullptr;
  const char* y = b ? b->text : nullptr;
  bool xe = !x || !*x, ye = !y || !*y;
  if (!x && !ye) return 1;
  if (!y && !xe) return -1;
  // Past this line neither pointer is null: an absent text against a non-empty one has returned
  // above, and against an empty or absent one it returns here.
  if (xe && ye) return 0;
  return std::strcmp(x, y);
}

bool IsNumber(CmpKind k) { return k == CMP_DOUBLE || k == CMP_INT || k == CMP_LONG; }
double AsDouble(const CmpOperand& o) {
  return o.kind == CMP_DOUBLE ? o.d : o.kind == CMP_LONG ? double(o.l) : double(o.i);
}

bool Compare(int32_t kind, const CmpOperand& l, const CmpOperand& r) {
  // The tests below go from narrow to wide, so integer pairs are settled in integer arithmetic
  // before the general case turns operands into doubles. The integer subtractions are done
  // unsigned because signed overflow is undefined.
  if (kind < 1 || kind > 6) return false;
  CmpKind a = l.kind, b = r.kind;
  if (a == CMP_STRING && b == CMP_STRING) return SignResult(kind, CompareTexts(l.s, r.s));
  if ((a == CMP_INT || a == CMP_BOOL) && (b == CMP_INT || b == CMP_BOOL))
    return NumericResult(kind, double(int32_t(uint32_t(l.i) - uint32_t(r.i))));
  if ((a == CMP_INT || a == CMP_LONG) && (b == CMP_INT || b == CMP_LONG)) {
    int64_t x = a == CMP_LONG ? l.l : l.i, y = b == CMP_LONG ? r.l : r.i;
    return NumericResult(kind, double(int64_t(uint64_t(x) - uint64_t(y))));
  }
  if (IsNumber(a) && IsNumber(b)) return NumericResult(kind, AsDouble(l) - AsDouble(r));
  // The difference is truncated before the test, so a real of 0.5 equals false: 0.5 - 0 becomes 0.
  if ((a == CMP_DOUBLE && b == CMP_BOOL) || (a == CMP_BOOL && b == CMP_DOUBLE))
    return NumericResult(kind, double(VM_RealToInt32(AsDouble(l) - AsDouble(r))));
  // A text counts as 1 when it is present, whatever it says, and as 0 when its pointer is null.
  if (a == CMP_BOOL && b == CMP_STRING) return NumericResult(kind, double(l.i - (r.s ? 1 : 0)));
  if (a == CMP_STRING && b == CMP_BOOL) return NumericResult(kind, double((l.s ? 1 : 0) - r.i));
  if (a == CMP_UNDEFINED && b == CMP_UNDEFINED)
    return NumericResult(kind, double(int32_t(uint32_t(l.i) - uint32_t(r.i))));
  // Pairs without a rule, such as a number and a text, are simply unequal: kind 4 holds and the
  // orderings are all false.
  return kind == 4;
}

// ---------------------------------------------------------------- with-state

constexpr int32_t W = int32_t(sizeof(void*));

// With-state is kept in pointer-sized words and not in value slots. No room is checked here;
// DoPushEnv reserves it beforehand.
uint8_t* PushWord(uint8_t* sp, uintptr_t v) {
  sp -= W;
  VM_Store<uintptr_t>(sp, v);
  return sp;
}
uintptr_t Word(const uint8_t* p) { return VM_Load<uintptr_t>(p); }
uintptr_t Ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
CInstance* Inst(uintptr_t v) { return reinterpret_cast<CInstance*>(v); }

// Short form: saved self, saved other, the end mark, then the pending instance (if any) on top.
uint8_t* ShortForm(uint8_t* sp, CInstance* savedSelf, CInstance* savedOther, CInstance* pending) {
  sp = PushWord(sp, Ptr(savedSelf));
  sp = PushWord(sp, Ptr(savedOther));
  // A pending instance is not null, so DoPopEnv can tell it from this mark.
  sp = PushWord(sp, 0);
  if (pending) sp = PushWord(sp, Ptr(pending));
  return sp;
}

// The offset counts 4-byte words from the start of the current instruction: at offset 100, a
// branch of -5 goes to 80. pushenv uses it to skip to its popenv, and popenv to go back to the
// body.
void JumpToPartner(VMExec* f, uint32_t word) { VM_Jump(f, f->current + 4 * VM_BranchOffset(word)); }

void FreeList(CInstance** list) {
  if (!list) return;
  WithIterator it{nullptr, nullptr, list, list};
  // WithIterator_End wants a self and an other to work on; these locals keep it away from the
  // frame's own.
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  WithIterator_End(&it, &self, &other);
}

// Gathers all or an object's instances into the with-state.
uint8_t* GatherInto(uint8_t* sp, int32_t target, uint32_t word, VMExec* f) {
  CInstance* savedSelf = f->self;
  CInstance* savedOther = f->other;
  WithIterator it;
  CInstance* self = f->self;
  CInstance* other = f->other;
  // The iterator works on copies, so the frame's self stays unchanged until the number of
  // instances is known.
  int32_t n = WithIterator_Begin(&it, &self, &other, target);
  f->other = savedSelf;
  if (n <= 0) {
    FreeList(it.list);
    // The partner popenv finds the end mark on top and restores the saved pair, so an empty loop
    // leaves by the normal way.
    JumpToPartner(f, word);
    return ShortForm(sp, savedSelf, savedOther, nullptr);
  }
  if (n <= 2) {
    // Up to two instances need no list: the first runs now, the second waits on the stack.
    CInstance* first = n == 2 ? it.list[1] : self;
    CInstance* second = n == 2 ? self : nullptr;
    // The list entry was read above, before the list goes.
    FreeList(it.list);
    f->self = first;
    return ShortForm(sp, savedSelf, savedOther, second);
  }
  f->self = self;
  sp = PushWord(sp, Ptr(savedSelf));
  sp = PushWord(sp, Ptr(savedOther));
  sp = PushWord(sp, Ptr(it.list));
  sp = PushWord(sp, Ptr(it.cursor));
  // The long form from the top: this mark, the cursor, the list, saved other, saved self. Those
  // are the five words DoPushEnv reserves, and DoPopEnv reads them at the same distances.
  return PushWord(sp, ~uintptr_t(0));
}

uint8_t* PushEnvValue(uint8_t* sp, VMExec* f) {
  RValue v = VM_LoadValue(sp);
  sp += 16;
  if (v.Kind() != VALUE_OBJECT || !v.obj || v.obj->objectKind != OBJECT_KIND_INSTANCE) {
    RValue_Clear(&v);
    VM_Error(f, "FOo");
    // No with-state was laid down, so the body and its popenv must not run.
    VM_EndFrame(f);
    return sp;
  }
  CInstance* target = static_cast<CInstance*>(v.obj);
  sp = ShortForm(sp, f->self, f->other, nullptr);
  f->other = f->self;
  f->self = target;
  return sp;
}

// Leaves the with-state: restores self and other and pops the saved pair.
uint8_t* Restore(uint8_t* sp, VMExec* f) {
  // The order mirrors the pushes: other was pushed last and lies on top.
  f->other = Inst(Word(sp));
  f->self = Inst(Word(sp + W));
  return sp + 2 * W;
}

}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelSet(word)) return VM_ModelSet(word, sp, f);
  int32_t kind = int32_t((word >> 8) & 0xFF);
  CmpOperand right, left;
  // The right operand was pushed last and is read first; the left one lies above it in memory.
  uint8_t* p = ReadCmp(VM_Type1(word), sp, &right, f, "DoSet :1: Malformed variable");
  p = ReadCmp(VM_Type2(word), p, &left, f, "DoSet :2: Malformed variable");
  bool result = Compare(kind, left, right);
  // Released only after the comparison, which still reads the texts through them.
  RValue_Clear(&right.owned);
  RValue_Clear(&left.owned);
  // The 4-byte result goes into the top of the space the operands took.
  p -= 4;
  VM_Store<int32_t>(p, result ? 1 : 0);
  return p;
}

static void CountBranch() {
  // Once in 4096 branches, taken or not, the platform's messages are handled, so a long loop does
  // not block them.
  if ((++g_VMBranchCount & 0xFFF) == 0 && g_CoreServices.processMessages) g_CoreServices.processMessages();
}

// The message pump runs after the jump, so that a frame it ends stays ended.
uint8_t* DoBranch(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  VM_Jump(f, f->current + 4 * VM_BranchOffset(word));
  CountBranch();
  return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_Load<int32_t>(sp) != 0) VM_Jump(f, f->current + 4 * VM_BranchOffset(word));
  CountBranch();
  // The condition is popped whether or not the jump was taken.
  return sp + 4;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_Load<int32_t>(sp) == 0) VM_Jump(f, f->current + 4 * VM_BranchOffset(word));
  CountBranch();
  return sp + 4;
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  // Room for the long form, the larger of the two, is made before the target is read, because
  // growing moves the stack. On null the frame has already been ended.
  uint8_t* room = VM_Reserve(sp, 5 * W, f);
  if (!room) return sp;
  sp = room;
  // With this bit set the target is a full 16-byte value; otherwise it is a 4-byte integer.
  if (word & (1u << 23)) return PushEnvValue(sp, f);
  int32_t target = VM_Load<int32_t>(sp);
  sp += 4;
  CInstance* self = f->self;
  CInstance* other = f->other;
  switch (target) {
    case TARGET_LOCAL:
    case TARGET_GLOBAL:
      VM_Error(f, target == TARGET_LOCAL ? "Cannot use local in with statement" : "Cannot use global in with statement");
      // No state was laid for the body: the frame cannot go on.
      VM_EndFrame(f);
      return sp;
    case TARGET_SELF:
    case TARGET_UNSCOPED:
      // Self stays and also becomes other; the body runs once, as no instance is pending.
      f->other = self;
      return ShortForm(sp, self, other, nullptr);
    case TARGET_OTHER:
      f->self = other;
      f->other = self;
      return ShortForm(sp, self, other, nullptr);
    case TARGET_ALL:
      return GatherInto(sp, target, word, f);
    default:
      break;
  }
  // Targets below 100000 may match several instances and are gathered; from 100000 on the number
  // is the id of a single instance.
  if (target >= 0 && target < 100000) return GatherInto(sp, target, word, f);
  if (target >= 100000) {
    CInstance* inst = CInstance_FindByIdFast(target);
    if (inst && inst->Active()) {
      f->self = inst;
      f->other = self;
      return ShortForm(sp, self, other, nullptr);
    }
  }
  // An unknown or inactive instance, or an unhandled negative target, skips the body. The state is
  // still laid down because the popenv jumped to will pop it.
  JumpToPartner(f, word);
  return ShortForm(sp, self, other, nullptr);
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  bool longForm = Word(sp) == ~uintptr_t(0);
  // This form leaves the loop early: it drops whatever instances are left and goes on after the
  // popenv without jumping back.
  if (((word >> 16) & 0xFF) == 0xF0) {
    if (longForm) {
      FreeList(reinterpret_cast<CInstance**>(Word(sp + 2 * W)));
      sp += 3 * W;
    } else {
      while (Word(sp) != 0) sp += W;
      sp += W;
    }
    return Restore(sp, f);
  }
  // With two instances, the first popenv takes the pending one and jumps back; the second finds
  // the mark 0 and restores. other keeps the value pushenv gave it throughout.
  if (!longForm) {
    uintptr_t next = Word(sp);
    sp += W;
    if (next == 0) return Restore(sp, f);
    f->self = Inst(next);
    JumpToPartner(f, word);
    return sp;
  }
  auto** cursor = reinterpret_cast<CInstance**>(Word(sp + W));
  auto** list = reinterpret_cast<CInstance**>(Word(sp + 2 * W));
  // The list is walked backwards, and a null entry ends it.
  --cursor;
  CInstance* next = *cursor;
  if (!next) {
    FreeList(list);
    return Restore(sp + 3 * W, f);
  }
  // The moved cursor must be stored back, as the stack is the only place where the loop's position
  // is kept between passes.
  VM_Store<uintptr_t>(sp + W, Ptr(cursor));
  f->self = next;
  JumpToPartner(f, word);
  return sp;
}
