// The stack-depth part of the load check: every instruction finds on the stack what it takes.
//
// The depth of every instruction is worked out along the flow of the code body, as a range of
// bytes. A with-statement lays a record of its own on the stack; the depth is kept as the bytes of
// values above each open record, so that no instruction reads into a record and every
// with-statement end finds its record alone on top. Paths that meet must have the same
// with-statements open. Code reached by no path (a catch block, which the exception handler
// enters) starts with the thrown value as its only known slot.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Script.h"
#include "runner/core/Code/VM_Typed.h"

namespace {

// What one instruction does to the values above the innermost record.
struct Effect {
  int32_t need = 0;   // bytes it reads from the top
  int32_t delta = 0;  // change of the depth
};

constexpr int32_t kPtr = int32_t(sizeof(void*));
constexpr int32_t kValue = 16;

Effect Net(int32_t need, int32_t pushed) { return {need, pushed - need}; }

// Bytes a pop takes for its value type (a float has no value form).
int32_t TakenBytes(int32_t type) { return type == VMT_FLOAT ? 0 : VM_SlotSize(type); }

int32_t ModelOperandBytes(int32_t instance) {
  if (instance == VM_TARGET_STACKTOP) return kValue;
  if (instance == VM_TARGET_ELEMENT) return 2 * kValue;
  return 0;
}

// Bytes a variable operand takes: index, instance, then the model operands of an instance that the
// word names (an instance taken from the stack is never a model instance).
int32_t VariableBytes(uint32_t w, const uint8_t* operand) {
  if (!VM_HasOperand(w)) return ModelOperandBytes(VM_Immediate(w));
  uint32_t op = VM_Load<uint32_t>(operand);
  int32_t bytes = (op & 0x80000000u) ? 0 : 4;
  if (!(op & 0x20000000u)) return bytes + 4;
  int32_t instance = VM_Immediate(w) + ((op & 0x40000000u) ? VARIABLE_SLOT_BASE : 0);
  return bytes + ModelOperandBytes(instance);
}

Effect PushEffect(uint32_t w, const uint8_t* operand) {
  switch (VM_Type1(w)) {
    case VMT_DOUBLE:
    case VMT_LONG:
      return {0, 8};
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
    case VMT_IMMEDIATE:
      return {0, 4};
    case VMT_STRING:
    case VMT_DEBUGSTRING:
      return {0, kPtr};
    case VMT_VAR:
      return Net(VariableBytes(w, operand), kValue);
    default:
      return {};
  }
}

Effect PopSwapEffect(uint32_t w) {
  int32_t n = VM_SlotSize(VM_Type2(w));
  int32_t k = int32_t(int8_t(w & 0xFF)) * 4;
  int32_t move = int32_t(int8_t((w >> 8) & 0xFF)) * 4;
  int32_t need = n > 0 && k > 0 ? n + k : 0;
  if (move > need) need = move;
  return {need, -move};
}

Effect PopEffect(uint32_t w, const uint8_t* operand) {
  int32_t dest = VM_Type1(w), type = VM_Type2(w);
  if (dest == VMT_IMMEDIATE) return PopSwapEffect(w);
  if (dest != VMT_INT && dest != VMT_VAR) return {};
  int32_t taken = VariableBytes(w, operand);
  if (dest == VMT_VAR && type == 8) return Net(taken, kValue);  // delete pushes its result
  if (!(dest == VMT_VAR && type == 9)) taken += TakenBytes(type);
  return Net(taken, 0);
}

Effect DupEffect(uint32_t w) {
  int32_t type = int32_t((w >> 16) & 0xFF);
  if ((w >> 8) & 0xFF) {
    if (type != VMT_VAR) return {};
    int32_t a = int32_t((w >> 4) & 15), b = int32_t(w & 15);
    return {(a + b) * kValue, 0};
  }
  if (type > VMT_STRING) return {};
  int32_t bytes = VM_SlotSize(type) * (int32_t(w & 0xFF) + 1);
  return {bytes, bytes};
}

Effect ConvEffect(uint32_t w) {
  int32_t from = VM_SlotSize(VM_Type1(w));
  if (VM_IsModelConv(w)) return Net(from, (VM_Mode(w) & 1) ? 4 : kValue);
  return Net(from, VM_SlotSize(VM_Type2(w)));
}

Effect BinaryEffect(uint32_t w, bool model, int32_t typedResult) {
  int32_t taken = VM_SlotSize(VM_Type1(w)) + VM_SlotSize(VM_Type2(w));
  return Net(taken, model ? kValue : typedResult);
}

Effect UnaryEffect(uint32_t w, bool model, int32_t modelResult) {
  int32_t size = VM_SlotSize(VM_Type1(w));
  return model ? Net(size, modelResult) : Effect{size, 0};
}

// Every call leaves one value: a script's return is widened to one (see DoRet).
Effect CallEffect(uint32_t w) {
  int32_t argc = int32_t(w & 0xFFFF);
  if (VM_Type1(w) == VMT_VAR) return Net((argc + 2) * kValue, kValue);  // callee, this, arguments
  return Net(argc * kValue, kValue);
}

Effect PopNullEffect(uint32_t w) {
  if (VM_Opcode(w) == OP_BREAK) return {(w & 0xFFFF) == 0xFFFF ? 4 : 0, 0};
  return Net(VM_SlotSize(VM_Type1(w)), 0);
}

// The effect of an instruction that neither branches nor touches with-records.
Effect EffectOf(uint32_t w, const uint8_t* operand) {
  switch (VM_Opcode(w)) {
    case OP_PUSH:
    case OP_PUSHV:
      return PushEffect(w, operand);
    case OP_PUSHL:
    case OP_PUSHG:
    case OP_PUSHB:
      return {0, kValue};
    case OP_PUSHI:
      return {0, 4};
    case OP_POP:
    case OP_POPV:
      return PopEffect(w, operand);
    case OP_DUP:
      return DupEffect(w);
    case OP_CONV:
      return ConvEffect(w);
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
    case OP_ADD:
    case OP_SUB:
      return BinaryEffect(w, VM_IsModelArith(w), VM_ArithResultBytes(w));
    case OP_REM:
      return BinaryEffect(w, false, VM_ArithResultBytes(w));
    case OP_AND:
    case OP_OR:
    case OP_XOR:
    case OP_SHL:
    case OP_SHR:
      return BinaryEffect(w, VM_IsModelBits(w), VM_BitsResultBytes(w));
    case OP_NEG:
      return UnaryEffect(w, VM_IsModelArith(w), kValue);
    case OP_NOT:
      return UnaryEffect(w, VM_IsModelBits(w), VM_Mode(w) == 1 ? 4 : kValue);
    case OP_SET:
      return Net(VM_SlotSize(VM_Type1(w)) + VM_SlotSize(VM_Type2(w)), 4);
    case OP_BT:
    case OP_BF:
      return Net(4, 0);
    case OP_CALL:
    case OP_CALLV:
      return CallEffect(w);
    case OP_RET:
      return {VM_Type1(w) == VMT_IMMEDIATE ? 0 : VM_SlotSize(VM_Type1(w)), 0};
    case OP_POPZ:
    case OP_BREAK:
      return PopNullEffect(w);
    default:  // b, exit
      return {};
  }
}

std::string At(const char* what, int32_t offset) {
  char text[160];
  std::snprintf(text, sizeof text, "%s at offset %d", what, offset);
  return text;
}

// The bytes of values above one with-record (or the bottom): at least lo, at most hi.
struct Range {
  int32_t lo = 0;
  int32_t hi = 0;
  bool operator==(const Range& o) const { return lo == o.lo && hi == o.hi; }
};
using Depths = std::vector<Range>;

constexpr int32_t kUnbounded = INT32_MAX;
// Changes an instruction's depths may take before they are widened (a loop that pushes or pops).
constexpr int32_t kWidenAfter = 8;

class DepthCheck {
 public:
  DepthCheck(const uint8_t* code, int32_t size) : code_(code), size_(size) {}

  bool Run(std::string* error) {
    std::vector<int32_t> offsets;
    for (int32_t at = 0; at < size_; at += VM_InstructionLength(Word(at))) offsets.push_back(at);
    depths_.assign(size_t(size_ / 4) + 1, Depths());
    changes_.assign(size_t(size_ / 4) + 1, 0);
    Depths start{Range{0, 0}};
    // Code no path reaches is entered by the exception handler with the thrown value pushed.
    for (int32_t at : offsets) {
      if (!depths_[size_t(at / 4)].empty()) continue;
      if (!Reach(at, start, error) || !Drain(error)) return false;
      start = Depths{Range{kValue, kValue}};
    }
    return true;
  }

 private:
  uint32_t Word(int32_t at) const { return VM_Load<uint32_t>(code_ + at); }

  // Joins the depths an instruction is entered with; every path must have the same with-records
  // open. A range still changing after a few turns of a loop is widened to what is sure.
  bool Reach(int32_t at, const Depths& d, std::string* error) {
    if (at >= size_) return true;
    size_t slot = size_t(at / 4);
    Depths& known = depths_[slot];
    if (known.empty()) {
      known = d;
      pending_.push_back(at);
      return true;
    }
    if (known.size() != d.size()) {
      *error = At("paths with different with-statements open meeting", at);
      return false;
    }
    bool widen = ++changes_[slot] > kWidenAfter;
    bool changed = false;
    for (size_t i = 0; i < d.size(); ++i) {
      Range joined{std::min(known[i].lo, d[i].lo), std::max(known[i].hi, d[i].hi)};
      if (widen && joined.lo < known[i].lo) joined.lo = 0;
      if (widen && joined.hi > known[i].hi) joined.hi = kUnbounded;
      changed = changed || !(joined == known[i]);
      known[i] = joined;
    }
    if (changed) pending_.push_back(at);
    return true;
  }

  bool Drain(std::string* error) {
    while (!pending_.empty()) {
      int32_t at = pending_.back();
      pending_.pop_back();
      if (!Step(at, error)) return false;
    }
    return true;
  }

  static Effect WithStart(uint32_t w) {
    int32_t taken = (w & (1u << 23)) ? kValue : 4;  // an instance value, else a target number
    return {taken, -taken};
  }

  bool Step(int32_t at, std::string* error) {
    uint32_t w = Word(at);
    Depths d = depths_[size_t(at / 4)];
    int32_t next = at + VM_InstructionLength(w);
    int32_t target = at + 4 * VM_BranchOffset(w);
    uint8_t op = VM_Opcode(w);
    if (op == OP_POPENV) return WithEnd(at, w, d, next, target, error);
    Effect e = op == OP_PUSHENV ? WithStart(w) : EffectOf(w, code_ + at + 4);
    // A return with nothing above the bottom gives no result; inside a with-statement it would
    // read the record.
    if (op == OP_RET && d.size() == 1) e.need = 0;
    Range& top = d.back();
    if (e.need > top.lo) {
      *error = At("an instruction that takes more than the stack holds", at);
      return false;
    }
    top.lo += e.delta;
    if (top.hi != kUnbounded) top.hi += e.delta;
    if (top.lo > VM_MAX_STACK) {
      *error = At("code that needs more stack than a frame may have", at);
      return false;
    }
    if (top.hi > VM_MAX_STACK) top.hi = kUnbounded;
    if (op == OP_RET || op == OP_EXIT) return true;
    if (op == OP_PUSHENV) {
      d.push_back(Range{0, 0});
      return Reach(target, d, error) && Reach(next, d, error);
    }
    if (op == OP_B) return Reach(target, d, error);
    if ((op == OP_BT || op == OP_BF) && !Reach(target, d, error)) return false;
    return Reach(next, d, error);
  }

  // The end of a with-statement: its record must be on top. It goes back to the body with the
  // record kept, or on past it with the record gone (the exit form only goes on).
  bool WithEnd(int32_t at, uint32_t w, Depths d, int32_t next, int32_t target, std::string* error) {
    if (d.size() < 2) {
      *error = At("a with-statement end without its start", at);
      return false;
    }
    if (!(d.back() == Range{0, 0})) {
      *error = At("values left above a with-statement's record", at);
      return false;
    }
    if (((w >> 16) & 0xFF) != 0xF0 && !Reach(target, d, error)) return false;
    d.pop_back();
    return Reach(next, d, error);
  }

  const uint8_t* code_;
  int32_t size_;
  std::vector<Depths> depths_;  // empty: not reached yet
  std::vector<int32_t> changes_;
  std::vector<int32_t> pending_;
};

}  // namespace

bool VMCode_CheckDepth(const uint8_t* code, int32_t size, std::string* error) {
  return DepthCheck(code, size).Run(error);
}
