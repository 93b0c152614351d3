// The stack part of the load check: every instruction finds on the stack the slots it takes, of
// the types it reads them as.
//
// The stack of every instruction is worked out along the flow of the code body as a list of slot
// kinds (a 4- or 8-byte number, a string pointer, a 16-byte value), with, where paths that meet
// disagree, a range of bytes of no known kind below them that no instruction may read. A
// with-statement lays a record of its own on the stack and an open try block marks the depth its
// handler returns to: each starts a level of its own, and an instruction reads only the top level,
// so that no instruction reads into a record or below an open try block. Paths that meet must have
// the same levels open. A try block's handler targets are constants checked like branch targets;
// the handler is entered at the try block's depth with the thrown value pushed. Code reached by no
// path starts with one value.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Script.h"
#include "runner/core/Code/VM_Typed.h"
#include "runner/core/javascript/JS_Exception.h"

namespace {

enum Kind : uint8_t { kNone, k4, k8, kText, kValue };

int32_t SizeOf(Kind k) {
  switch (k) {
    case k4: return 4;
    case k8: return 8;
    case kText: return int32_t(sizeof(void*));
    case kValue: return 16;
    default: return 0;
  }
}

// The kind of a slot an instruction reads by its type (types above 6 read nothing).
Kind SlotKind(int32_t type) {
  switch (type) {
    case VMT_DOUBLE:
    case VMT_LONG:
      return k8;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
      return k4;
    case VMT_VAR:
      return kValue;
    case VMT_STRING:
      return kText;
    default:
      return kNone;
  }
}

Kind ResultKind(TypedSlot slot) {
  switch (slot) {
    case SLOT_4: return k4;
    case SLOT_8: return k8;
    case SLOT_STRING: return kText;
    case SLOT_VALUE: return kValue;
    default: return kNone;
  }
}

// One slot: its kind and, for an integer constant and its value form, the constant.
struct Slot {
  Kind kind = kNone;
  bool constant = false;
  int32_t value = 0;
};
bool operator==(const Slot& a, const Slot& b) {
  return a.kind == b.kind && a.constant == b.constant && (!a.constant || a.value == b.value);
}

Slot Of(Kind k) { return Slot{k, false, 0}; }
Slot Constant(Kind k, int32_t v) { return Slot{k, true, v}; }

constexpr int32_t kUnbounded = INT32_MAX;

int32_t AddBytes(int32_t a, int64_t b) {
  if (a == kUnbounded) return a;
  int64_t sum = int64_t(a) + b;
  return sum > VM_MAX_STACK ? kUnbounded : int32_t(sum);
}

enum LevelKind : uint8_t { kBottom, kWith, kTry };

// The values above one with-record or try mark (or the bottom): known slots from the bottom up,
// above at least lo and at most hi bytes whose kinds paths disagree on.
struct Level {
  LevelKind kind = kBottom;
  int32_t lo = 0;
  int32_t hi = 0;
  int32_t knownBytes = 0;
  std::vector<Slot> slots{};

  int32_t Bytes() const { return lo + knownBytes; }
  void Push(Slot s) {
    slots.push_back(s);
    knownBytes += SizeOf(s.kind);
  }
  Slot Pop() {
    Slot s = slots.back();
    slots.pop_back();
    knownBytes -= SizeOf(s.kind);
    return s;
  }
  bool Empty() const { return slots.empty() && hi == 0; }
};
using State = std::vector<Level>;

// What one plain instruction does to the top level: the kinds it takes from the top down, then
// the slots it pushes (the last pushed is the new top).
struct Action {
  std::vector<Kind> takes;
  std::vector<Slot> pushes;
  void Take(Kind k) {
    if (k != kNone) takes.push_back(k);
  }
  void Put(Slot s) {
    if (s.kind != kNone) pushes.push_back(s);
  }
};

void ModelOperands(int32_t instance, Action* a) {
  if (instance == VM_TARGET_STACKTOP) a->Take(kValue);
  if (instance == VM_TARGET_ELEMENT) {
    a->Take(kValue);
    a->Take(kValue);
  }
}

// A variable operand: index, instance, then the model operands of an instance that the word
// names (an instance taken from the stack is never a model instance).
void VariableOperands(uint32_t w, const uint8_t* operand, Action* a) {
  if (!VM_HasOperand(w)) return ModelOperands(VM_Immediate(w), a);
  uint32_t op = VM_Load<uint32_t>(operand);
  if (!(op & 0x80000000u)) a->Take(k4);
  if (!(op & 0x20000000u)) return a->Take(k4);
  ModelOperands(VM_Immediate(w) + ((op & 0x40000000u) ? VARIABLE_SLOT_BASE : 0), a);
}

void PushAction(uint32_t w, const uint8_t* operand, Action* a) {
  switch (VM_Type1(w)) {
    case VMT_INT:
      return a->Put(Constant(k4, VM_Load<int32_t>(operand)));
    case VMT_IMMEDIATE:
      return a->Put(Constant(k4, VM_Immediate(w)));
    case VMT_DEBUGSTRING:
      return a->Put(Of(kText));
    case VMT_VAR:
      VariableOperands(w, operand, a);
      return a->Put(Of(kValue));
    default:
      return a->Put(Of(SlotKind(VM_Type1(w))));
  }
}

void PopAction(uint32_t w, const uint8_t* operand, Action* a) {
  int32_t dest = VM_Type1(w), type = VM_Type2(w);
  if (dest != VMT_INT && dest != VMT_VAR) return;
  // A float has no value form: nothing is taken for it.
  Kind value = type == VMT_FLOAT ? kNone : SlotKind(type);
  if (dest == VMT_INT) a->Take(value);
  VariableOperands(w, operand, a);
  if (dest == VMT_INT || type == 9) return;
  if (type == 8) return a->Put(Of(kValue));  // delete pushes its result
  a->Take(value);
}

void DupAction(uint32_t w, Action* a) {
  int32_t type = int32_t((w >> 16) & 0xFF);
  if ((w >> 8) & 0xFF) {
    if (type != VMT_VAR) return;
    for (int32_t n = int32_t((w >> 4) & 15) + int32_t(w & 15); n > 0; --n) a->Take(kValue);
    for (Kind k : a->takes) a->Put(Of(k));
    return;
  }
  Kind k = SlotKind(type);
  if (k == kNone) return;
  int32_t count = int32_t(w & 0xFF) + 1;
  for (int32_t n = 0; n < count; ++n) a->Take(k);
  for (int32_t n = 0; n < 2 * count; ++n) a->Put(Of(k));
}

void ConvAction(uint32_t w, Action* a, const Slot* top) {
  a->Take(SlotKind(VM_Type1(w)));
  if (VM_IsModelConv(w)) return a->Put(Of((VM_Mode(w) & 1) ? k4 : kValue));
  Kind to = SlotKind(VM_Type2(w));
  // An integer constant keeps its value in its value form.
  if (VM_Type1(w) == VMT_INT && to == kValue && top && top->kind == k4 && top->constant)
    return a->Put(Constant(kValue, top->value));
  a->Put(Of(to));
}

void BinaryAction(uint32_t w, bool model, TypedSlot typed, Action* a) {
  a->Take(SlotKind(VM_Type1(w)));
  a->Take(SlotKind(VM_Type2(w)));
  a->Put(Of(model ? kValue : ResultKind(typed)));
}

// Neg and not: a model form pushes its result; a typed one changes the slot where it is.
void UnaryAction(uint32_t w, bool model, Kind modelResult, Action* a) {
  Kind k = SlotKind(VM_Type1(w));
  a->Take(k);
  a->Put(Of(model ? modelResult : k));
}

// Every call leaves one value: a script's return is widened to one (see DoRet).
void CallAction(uint32_t w, Action* a) {
  int32_t values = int32_t(w & 0xFFFF) + (VM_Type1(w) == VMT_VAR ? 2 : 0);  // callee, this, arguments
  a->takes.assign(size_t(values), kValue);
  a->Put(Of(kValue));
}

// The action of an instruction that neither branches, touches with-records or try blocks, returns,
// nor reorders slots.
void ActionOf(uint32_t w, const uint8_t* operand, const Slot* top, Action* a) {
  switch (VM_Opcode(w)) {
    case OP_PUSH:
    case OP_PUSHV:
      return PushAction(w, operand, a);
    case OP_PUSHL:
    case OP_PUSHG:
    case OP_PUSHB:
      return a->Put(Of(kValue));
    case OP_PUSHI:
      return a->Put(Constant(k4, VM_Immediate(w)));
    case OP_POP:
    case OP_POPV:
      return PopAction(w, operand, a);
    case OP_DUP:
      return DupAction(w, a);
    case OP_CONV:
      return ConvAction(w, a, top);
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_ADD:
    case OP_SUB:
      return BinaryAction(w, VM_IsModelArith(w), VM_ArithResultSlot(w), a);
    case OP_REM:
      return BinaryAction(w, false, VM_ArithResultSlot(w), a);
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_SHL:
    case OP_SHR:
      return BinaryAction(w, VM_IsModelBits(w), VM_BitsResultSlot(w), a);
    case OP_NEG:
      return UnaryAction(w, VM_IsModelArith(w), kValue, a);
    case OP_NOT:
      return UnaryAction(w, VM_IsModelBits(w), VM_Mode(w) == 1 ? k4 : kValue, a);
    case OP_SET:
      a->Take(SlotKind(VM_Type1(w)));
      a->Take(SlotKind(VM_Type2(w)));
      return a->Put(Of(k4));
    case OP_BT:
    case OP_BF:
      return a->Take(k4);
    case OP_CALL:
    case OP_CALLV:
      return CallAction(w, a);
    case OP_POPZ:
      return a->Take(SlotKind(VM_Type1(w)));
    case OP_BREAK:
      // The index check reads the top slot and leaves it.
      if ((w & 0xFFFF) == 0xFFFF) {
        a->Take(k4);
        a->Put(top && top->kind == k4 ? *top : Of(k4));
      }
      return;
    default:  // b, exit
      return;
  }
}

std::string At(const char* what, int32_t offset) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at offset %d", what, offset);
  return text;
}

const char* kTakesMore = "an instruction that takes more than the stack holds";
const char* kOtherType = "an instruction that reads a slot as another type";
const char* kUnknownType = "an instruction that reads a slot whose type differs between paths";

// Changes an instruction's state may take before its byte ranges are widened (a loop that pushes
// or pops).
constexpr int32_t kWidenAfter = 8;
// Slots the check may store and copy for one code body; code beyond it is refused, never half checked.
constexpr int64_t kWorkBudget = int64_t(1) << 22;

bool IsBranch(uint8_t op) { return op == OP_B || op == OP_BT || op == OP_BF || op == OP_PUSHENV || op == OP_POPENV; }

// The built-in a call instruction names (null for calls of scripts, values and extensions).
const FunctionRecord* CalledBuiltin(uint32_t w, const uint8_t* operand) {
  if (VM_Opcode(w) != OP_CALL || VM_Type1(w) != VMT_INT || !VM_HasOperand(w)) return nullptr;
  int32_t index = VM_Load<int32_t>(operand);
  return index < FUNCTION_SCRIPT_BASE ? Function_Record(index) : nullptr;
}

class StackCheck {
 public:
  StackCheck(const uint8_t* code, int32_t size) : code_(code), size_(size) {}

  bool Run(std::string* error) {
    error_ = error;
    std::vector<int32_t> offsets;
    size_t words = size_t(size_ / 4) + 1;
    starts_.assign(words, 0);
    leaders_.assign(words, 0);
    reached_.assign(words, 0);
    for (int32_t at = 0; at < size_; at += VM_InstructionLength(Word(at))) {
      offsets.push_back(at);
      starts_[size_t(at / 4)] = 1;
      uint32_t w = Word(at);
      if (IsBranch(VM_Opcode(w))) leaders_[size_t(BranchTarget(at, w) / 4)] = 1;
    }
    states_.assign(words, State());
    changes_.assign(words, 0);
    State start{Level{}};
    // Code no path reaches starts with one value (the thrown value of a handler).
    for (int32_t at : offsets) {
      if (reached_[size_t(at / 4)] || !states_[size_t(at / 4)].empty()) continue;
      leaders_[size_t(at / 4)] = 1;
      if (!Reach(at, at, start) || !Drain()) return false;
      start = State{Level{}};
      start.back().Push(Of(kValue));
    }
    return true;
  }

 private:
  uint32_t Word(int32_t at) const { return VM_Load<uint32_t>(code_ + at); }
  int32_t BranchTarget(int32_t at, uint32_t w) const { return at + 4 * VM_BranchOffset(w); }

  bool Fail(const char* what, int32_t at) {
    *error_ = At(what, at);
    return false;
  }

  bool Spend(int64_t slots, int32_t at) {
    work_ += slots + 1;
    return work_ <= kWorkBudget || Fail("code too large for its stack to be checked", at);
  }

  static int64_t SlotCount(const State& s) {
    int64_t n = 0;
    for (const Level& l : s) n += int64_t(l.slots.size()) + 1;
    return n;
  }

  // A path enters `at` (from the instruction at `from`) with state s. The end of the code hands
  // the top slot to the caller as a value; an instruction is joined with what other paths gave it.
  bool Reach(int32_t from, int32_t at, const State& s) {
    if (!Spend(SlotCount(s), from)) return false;
    if (at >= size_) return ResultReadable(s, VMT_VAR, from);
    State& known = states_[size_t(at / 4)];
    if (known.empty()) {
      known = s;
      pending_.push_back(at);
      return true;
    }
    if (known.size() != s.size()) return Fail("paths with different with-statements or try blocks open meeting", at);
    bool widen = ++changes_[size_t(at / 4)] > kWidenAfter;
    bool changed = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (known[i].kind != s[i].kind) return Fail("paths with different with-statements or try blocks open meeting", at);
      changed = Join(&known[i], s[i], widen) || changed;
    }
    if (changed) pending_.push_back(at);
    return true;
  }

  // Keeps the top slots both paths agree on; the rest becomes bytes of no known kind.
  static bool Join(Level* known, const Level& in, bool widen) {
    size_t a = known->slots.size(), b = in.slots.size(), n = 0;
    while (n < a && n < b && known->slots[a - 1 - n].kind == in.slots[b - 1 - n].kind) ++n;
    int32_t restKnown = known->knownBytes, restIn = in.knownBytes;
    for (size_t i = 0; i < n; ++i) {
      restKnown -= SizeOf(known->slots[a - 1 - i].kind);
      restIn -= SizeOf(in.slots[b - 1 - i].kind);
    }
    int32_t lo = std::min(known->lo + restKnown, in.lo + restIn);
    int32_t hi = std::max(AddBytes(known->hi, restKnown), AddBytes(in.hi, restIn));
    if (widen && lo < known->lo) lo = 0;
    if (widen && hi > known->hi) hi = kUnbounded;
    Level joined;
    joined.kind = known->kind;
    joined.lo = lo;
    joined.hi = hi;
    for (size_t i = a - n; i < a; ++i) {
      Slot s = known->slots[i];
      const Slot& other = in.slots[i - (a - n) + (b - n)];
      if (!(s == other)) s.constant = false;
      joined.Push(s);
    }
    bool changed = joined.lo != known->lo || joined.hi != known->hi || joined.slots.size() != a ||
                   !std::equal(joined.slots.begin(), joined.slots.end(), known->slots.begin());
    *known = std::move(joined);
    return changed;
  }

  bool Drain() {
    while (!pending_.empty()) {
      int32_t at = pending_.back();
      pending_.pop_back();
      if (!Walk(at, states_[size_t(at / 4)])) return false;
    }
    return true;
  }

  // Runs the instructions from `at` on until a branch, an end or the next join point.
  bool Walk(int32_t at, State s) {
    for (;;) {
      reached_[size_t(at / 4)] = 1;
      int32_t next = -1;
      if (!Step(at, &s, &next)) return false;
      if (next < 0) return true;
      if (next >= size_ || leaders_[size_t(next / 4)]) return Reach(at, next, s);
      at = next;
    }
  }

  // Takes the action's slots off the top level, then pushes its own.
  bool Apply(const Action& a, State* s, int32_t at, std::vector<Slot>* taken = nullptr) {
    Level& top = s->back();
    int32_t need = 0;
    for (Kind k : a.takes) need += SizeOf(k);
    if (need > top.Bytes()) return Fail(kTakesMore, at);
    for (Kind k : a.takes) {
      if (top.slots.empty()) return Fail(kUnknownType, at);
      if (top.slots.back().kind != k) return Fail(kOtherType, at);
      Slot slot = top.Pop();
      if (taken) taken->push_back(slot);
    }
    for (const Slot& p : a.pushes) top.Push(p);
    if (top.Bytes() > VM_MAX_STACK) return Fail("code that needs more stack than a frame may have", at);
    return Spend(int64_t(a.takes.size() + a.pushes.size()), at);
  }

  bool Step(int32_t at, State* s, int32_t* next) {
    uint32_t w = Word(at);
    int32_t after = at + VM_InstructionLength(w);
    int32_t target = BranchTarget(at, w);
    const uint8_t* operand = code_ + at + 4;
    uint8_t op = VM_Opcode(w);
    switch (op) {
      case OP_POPENV:
        return WithEnd(at, w, s, next);
      case OP_PUSHENV:
        return WithStart(at, w, s, next);
      case OP_RET:
        return ResultReadable(*s, VM_Type1(w), at);
      case OP_EXIT:
        return true;
      default:
        break;
    }
    if ((op == OP_POP || op == OP_POPV) && VM_Type1(w) == VMT_IMMEDIATE) {
      if (!Swap(w, s, at)) return false;
    } else if (const FunctionRecord* fn = CalledBuiltin(w, operand); fn && fn->function == F_JS_TryHook) {
      if (!TryStart(at, w, s)) return false;
    } else {
      Action a;
      const Level& top = s->back();
      ActionOf(w, operand, top.slots.empty() ? nullptr : &top.slots.back(), &a);
      if (!Apply(a, s, at)) return false;
      if (fn && fn->function == F_JS_TryUnhook) TryEnd(s);
    }
    if (op == OP_B) return Reach(at, target, *s);
    if ((op == OP_BT || op == OP_BF) && !Reach(at, target, *s)) return false;
    *next = after;
    return true;
  }

  // A return (or the end of the code) hands the caller the top slot read as `type` when the stack
  // above the call's bottom holds one: it must be of that kind, and never part of a with-record.
  bool ResultReadable(const State& s, int32_t type, int32_t at) {
    Kind k = type == VMT_IMMEDIATE ? kNone : SlotKind(type);
    if (k == kNone) return true;
    for (size_t i = s.size(); i-- > 0;) {
      const Level& l = s[i];
      if (!l.slots.empty()) return l.slots.back().kind == k || Fail(kOtherType, at);
      if (l.hi > 0) return Fail(l.lo > 0 ? kUnknownType : kTakesMore, at);
      if (l.kind == kWith) return Fail(kTakesMore, at);
      if (l.kind == kBottom) return true;
    }
    return true;
  }

  // pop.e: the top slot moves below the k bytes under it, then `move` bytes are dropped; each
  // run of bytes must be whole slots.
  bool Swap(uint32_t w, State* s, int32_t at) {
    Kind k = SlotKind(VM_Type2(w));
    int32_t below = int32_t(int8_t(w & 0xFF)) * 4;
    int32_t move = int32_t(int8_t((w >> 8) & 0xFF)) * 4;
    int32_t need = k != kNone && below > 0 ? SizeOf(k) + below : 0;
    Level& top = s->back();
    if (std::max(need, move) > top.Bytes() || move < 0) return Fail(kTakesMore, at);
    if (need > 0) {
      Action a;
      a.Take(k);
      std::vector<Slot> moved, under;
      if (!Apply(a, s, at, &moved) || !TakeBytes(&top, below, &under, at)) return false;
      top.Push(moved[0]);
      for (size_t i = under.size(); i-- > 0;) top.Push(under[i]);
    }
    std::vector<Slot> dropped;
    return TakeBytes(&top, move, &dropped, at);
  }

  bool TakeBytes(Level* top, int32_t bytes, std::vector<Slot>* taken, int32_t at) {
    while (bytes > 0) {
      if (top->slots.empty()) return Fail(top->lo >= bytes ? kUnknownType : kTakesMore, at);
      if (SizeOf(top->slots.back().kind) > bytes) return Fail(kOtherType, at);
      bytes -= SizeOf(top->slots.back().kind);
      taken->push_back(top->Pop());
    }
    return true;
  }

  bool WithStart(int32_t at, uint32_t w, State* s, int32_t* next) {
    Action a;
    a.Take((w & (1u << 23)) ? kValue : k4);  // an instance value, else a target number
    if (!Apply(a, s, at)) return false;
    s->push_back(Level{kWith});
    if (!Reach(at, BranchTarget(at, w), *s)) return false;
    *next = at + VM_InstructionLength(w);
    return true;
  }

  // The end of a with-statement: its record must be on top. It goes back to the body with the
  // record kept, or on past it with the record gone (the exit form only goes on).
  bool WithEnd(int32_t at, uint32_t w, State* s, int32_t* next) {
    if (s->back().kind == kTry) return Fail("a with-statement end inside a try block", at);
    if (s->back().kind != kWith) return Fail("a with-statement end without its start", at);
    if (!s->back().Empty()) return Fail("values left above a with-statement's record", at);
    if (((w >> 16) & 0xFF) != 0xF0 && !Reach(at, BranchTarget(at, w), *s)) return false;
    s->pop_back();
    *next = at + VM_InstructionLength(w);
    return true;
  }

  bool HandlerTarget(const Slot& slot, int32_t at) {
    if (!slot.constant) return Fail("a try block whose handler is not a constant", at);
    int32_t t = slot.value;
    bool ok = t == -1 || t == size_ || (t >= 0 && t < size_ && t % 4 == 0 && starts_[size_t(t / 4)]);
    return ok || Fail("a try block whose handler is no instruction", at);
  }

  // The try hook: its two arguments are the catch and finally targets. The block's mark stands
  // where the arguments were; a handler is entered there with the thrown value pushed, the block
  // still open.
  bool TryStart(int32_t at, uint32_t w, State* s) {
    if ((w & 0xFFFF) != 2) return Fail("a try block without its two handler targets", at);
    Action a;
    a.Take(kValue);
    a.Take(kValue);
    std::vector<Slot> targets;
    if (!Apply(a, s, at, &targets) || !HandlerTarget(targets[0], at) || !HandlerTarget(targets[1], at)) return false;
    s->push_back(Level{kTry});
    s->back().Push(Of(kValue));  // the thrown value, then the hook's result
    for (const Slot& t : targets) {
      if (t.value >= 0) leaders_[size_t(t.value / 4)] = 1;
      if (t.value >= 0 && !Reach(at, t.value, *s)) return false;
    }
    return true;
  }

  // The try unhook closes the innermost block when it is on top: its values join the level below.
  static void TryEnd(State* s) {
    if (s->back().kind != kTry || s->size() < 2) return;
    Level inner = std::move(s->back());
    s->pop_back();
    Level& outer = s->back();
    if (inner.hi > 0) {
      outer.lo = inner.lo + outer.Bytes();
      outer.hi = AddBytes(inner.hi, outer.hi == kUnbounded ? kUnbounded : int64_t(outer.hi) + outer.knownBytes);
      outer.slots.clear();
      outer.knownBytes = 0;
    }
    for (const Slot& slot : inner.slots) outer.Push(slot);
  }

  const uint8_t* code_;
  int32_t size_;
  std::string* error_ = nullptr;
  std::vector<uint8_t> starts_;
  std::vector<uint8_t> leaders_;
  std::vector<uint8_t> reached_;
  std::vector<State> states_;  // at join points; empty: not reached yet
  std::vector<int32_t> changes_;
  std::vector<int32_t> pending_;
  int64_t work_ = 0;
};

}  // namespace

bool VMCode_CheckDepth(const uint8_t* code, int32_t size, std::string* error) {
  return StackCheck(code, size).Run(error);
}
