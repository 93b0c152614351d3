// Typed bytecode bit instructions: and, or, xor, shl, shr and the in-place not.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/VM_Typed.h"

namespace {

// The middle arguments are literal fragments that fill in the position mark of each text, because
// it differs between instructions. "DoOr" with " :2:" as rawLeft yields "DoOr :2: Execution Engine
// - Cannot operate on string type".
#define ZB_BIT_TEXTS(name, rawRight, rawLeft, arrRight)                                            \
  {                                                                                                \
    name " :: Execution Error", {name rawRight " Execution Engine - Cannot operate on string type", \
                                 name rawLeft " Execution Engine - Cannot operate on string type"}, \
        {name " :1: Execution Engine - Cannot operate on string type",                             \
         name " :2: Execution Engine - Cannot operate on string type"},                            \
        {name arrRight " illegal array use", name " :2: illegal array use"},                       \
        {name arrRight " illegal pointer use", name " :2: illegal pointer use"},                   \
        {name arrRight " undefined value", name " :2: undefined value"},                           \
        {name arrRight " Malformed variable", name " :2: Malformed variable"},                     \
  }
const TypedTexts kAnd = ZB_BIT_TEXTS("DoAnd", " ::", " ::", " :1:");
const TypedTexts kOr = ZB_BIT_TEXTS("DoOr", " ::", " :2:", " :1:");
const TypedTexts kXor = ZB_BIT_TEXTS("DoXor", " :1:", " :2:", " :1:");
const TypedTexts kShl = ZB_BIT_TEXTS("DoShl", " ::", " :2:", " ::");
const TypedTexts kShr = ZB_BIT_TEXTS("DoShr", " :1:", " :2:", " :1:");
#undef ZB_BIT_TEXTS


// A raw real with a raw bool (04, 40) has no slot, so its result is dropped even though Logic can
// compute it for and and or. It only reaches the stack when one side is a variant, through pairs
// 45 and 54.
TypedSlot BitSlot(int32_t pair, bool boolValues) {
  switch (pair) {
    case 0x00: case 0x02: case 0x03: case 0x20: case 0x23: case 0x30: case 0x32: case 0x33:
      return SLOT_8;
    case 0x22: case 0x44:
      return SLOT_4;
    case 0x05: case 0x25: case 0x35: case 0x50: case 0x52: case 0x53: case 0x55:
      return SLOT_VALUE;
    case 0x45: case 0x54:
      return boolValues ? SLOT_VALUE : SLOT_NONE;
    default:
      return SLOT_NONE;
  }
}
TypedSlot AndOrSlot(int32_t pair) { return BitSlot(pair, true); }
// Xor and the shifts have no case for a bool mixed with a real, so those variant pairs get no
// slot.
TypedSlot OtherBitSlot(int32_t pair) { return BitSlot(pair, false); }

int64_t Apply(char op, int64_t a, int64_t b) { return op == '&' ? (a & b) : op == '|' ? (a | b) : (a ^ b); }

// and, or, xor; op is '&', '|' or '^'.
TypedResult Logic(char op, const TypedTexts& t, int32_t pair, const TypedOperand& l, const TypedOperand& r,
                  VMExec* f) {
  // Reals are converted to int64, combined and converted back: 6.0 and 3.0 under '&' give 2.0.
  if (Typed_IsRealPair(pair)) return TypedResult::Real(double(Apply(op, Typed_Long(l), Typed_Long(r))));
  // Widening the ints with their sign leaves the low 32 bits of the result as a 32-bit operation
  // would give them, so the narrowing is exact.
  if (pair == 0x22) return TypedResult::Int(int32_t(Apply(op, l.i, r.i)));
  if (Typed_IsLongPair(pair)) return TypedResult::Long(Apply(op, Typed_Long(l), Typed_Long(r)));
  if (pair == 0x44) {
    // Two raw bools combine as truth values, not bits: 2 and 1 under '&' give true, where the
    // bitwise result would be 0.
    bool a = l.i != 0, b = r.i != 0;
    return TypedResult::Bool(op == '&' ? (a && b) : op == '|' ? (a || b) : (a != b));
  }
  // Digit 4 comes only from a raw bool slot, since a bool in a variant resolves to a real.
  if ((pair == 0x04 || pair == 0x40) && op != '^') {
    const TypedOperand& real = pair == 0x04 ? l : r;
    const TypedOperand& flag = pair == 0x04 ? r : l;
    // For '&' the flag takes part with its whole int value, for '|' only an exact 1 sets a bit:
    // 4.0 | 1 gives 5.0, but 4.0 | 2 stays 4.0.
    int64_t b = op == '&' ? int64_t(flag.i) : (flag.i == 1 ? 1 : 0);
    return TypedResult::Real(double(Apply(op, VM_RealToInt64(real.d), b)));
  }
  VM_Error(f, "%s", t.execError);
  return TypedResult{};
}

TypedResult ComputeAnd(int32_t p, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  return Logic('&', kAnd, p, l, r, f);
}
TypedResult ComputeOr(int32_t p, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  return Logic('|', kOr, p, l, r, f);
}
TypedResult ComputeXor(int32_t p, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  return Logic('^', kXor, p, l, r, f);
}

// The shift count: the low 32 bits of the right operand.
uint32_t Count(const TypedOperand& r) { return uint32_t(Typed_Long(r)); }

int64_t Shl64(int64_t v, uint32_t count) {
  // Only the low 8 bits of the count matter: 256 shifts by nothing, while 64 to 255 push out every
  // bit. The test is needed because C++ leaves shifts of 64 or more undefined; -1 becomes 255 and
  // gives 0.
  uint32_t c = count & 0xFF;
  return c >= 64 ? 0 : int64_t(uint64_t(v) << c);
}
int64_t Shr64(int64_t v, uint32_t count) {
  uint32_t c = count & 0xFF;
  // A count too large leaves only copies of the sign bit: -1 for negative numbers, 0 for the rest.
  if (c >= 64) return v < 0 ? -1 : 0;
  return v >> c;
}

TypedResult ComputeShl(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  uint32_t c = Count(r);
  switch (pair) {
    case 0x00: case 0x02: case 0x03: case 0x30:
      return TypedResult::Real(double(Shl64(Typed_Long(l), c)));
    // An int on the left shifts in 32 bits with the count taken modulo 32, even when the right
    // side is real: 1 shifted by 33.0 gives 2.0. A long on the left would give 2^33.
    case 0x20:
      return TypedResult::Real(double(int32_t(uint32_t(l.i) << (c & 31))));
    case 0x22:
      return TypedResult::Int(int32_t(uint32_t(l.i) << (c & 31)));
    case 0x23: case 0x32: case 0x33:
      return TypedResult::Long(Shl64(Typed_Long(l), c));
    default:
      VM_Error(f, "%s", kShl.execError);
      return TypedResult{};
  }
}

TypedResult ComputeShr(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t word) {
  uint32_t c = Count(r);
  // Bit 15 of the instruction word selects masks that clear the top bit of the shifted result.
  // With it set, an int -1 shifted by 0 gives 0x7FFFFFFF.
  bool unsignedShift = (word & 0x8000u) != 0;
  uint64_t mask64 = unsignedShift ? 0x7FFFFFFFFFFFFFFFull : ~0ull;
  uint32_t mask32 = unsignedShift ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  switch (pair) {
    case 0x00: case 0x02: case 0x03: case 0x30:
      return TypedResult::Real(double(uint64_t(Shr64(Typed_Long(l), c)) & mask64));
    case 0x20:
      return TypedResult::Real(double(uint32_t(l.i >> (c & 31)) & mask32));
    case 0x22:
      return TypedResult::Int(int32_t(uint32_t(l.i >> (c & 31)) & mask32));
    case 0x23: case 0x32: case 0x33:
      return TypedResult::Long(int64_t(uint64_t(Shr64(Typed_Long(l), c)) & mask64));
    default:
      VM_Error(f, "%s", kShr.execError);
      return TypedResult{};
  }
}

}  // namespace

uint8_t* DoAnd(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(w)) return VM_ModelBits(w, sp, f);
  return Typed_Binary(w, sp, f, kAnd, AndOrSlot, ComputeAnd);
}
uint8_t* DoOr(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(w)) return VM_ModelBits(w, sp, f);
  return Typed_Binary(w, sp, f, kOr, AndOrSlot, ComputeOr);
}
uint8_t* DoXor(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(w)) return VM_ModelBits(w, sp, f);
  return Typed_Binary(w, sp, f, kXor, OtherBitSlot, ComputeXor);
}
uint8_t* DoShl(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(w)) return VM_ModelBits(w, sp, f);
  return Typed_Binary(w, sp, f, kShl, OtherBitSlot, ComputeShl);
}
uint8_t* DoShr(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(w)) return VM_ModelBits(w, sp, f);
  return Typed_Binary(w, sp, f, kShr, OtherBitSlot, ComputeShr);
}

// Works in place like DoNeg: the slot keeps its type and the typed path returns sp unmoved.
uint8_t* DoNot(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelBits(word)) return VM_ModelNot(word, sp, f);
  const char* stringText = "DoNot :: Execution Engine - Cannot operate on string type";
  switch (VM_Type1(word)) {
    case VMT_DOUBLE:
      // The bits are flipped on the int64 form, so 5.0 becomes -6.0. The float case does the same
      // through int32.
      VM_Store<double>(sp, double(~VM_RealToInt64(VM_Load<double>(sp))));
      break;
    case VMT_FLOAT:
      VM_Store<float>(sp, float(~VM_RealToInt32(VM_Load<float>(sp))));
      break;
    case VMT_INT:
      VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp));
      break;
    case VMT_LONG:
      VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp));
      break;
    case VMT_BOOL:
      // A raw bool is negated as a truth value, so any non-zero content becomes 0 and the result
      // stays 0 or 1.
      VM_Store<int32_t>(sp, VM_Load<int32_t>(sp) == 0 ? 1 : 0);
      break;
    case VMT_STRING:
      VM_Error(f, "%s", stringText);
      break;
    case VMT_VAR: {
      RValue v = VM_LoadValue(sp);
      switch (v.kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
          // A bool in a variant takes this bitwise path, unlike a raw bool: 1.0 becomes -2.0, and
          // the kind is kept.
          v.real = double(~VM_RealToInt64(v.real));
          break;
        case VALUE_INT32:
          v.int32Value = ~v.int32Value;
          break;
        case VALUE_INT64:
          v.int64Value = ~v.int64Value;
          break;
        case VALUE_STRING:
          VM_Error(f, "%s", stringText);
          break;
        case VALUE_ARRAY:
          VM_Error(f, "DoNot :: illegal array use");
          break;
        // Pointers and undefined have no case of their own here and share the malformed text.
        default:
          VM_Error(f, "DoNot :: Malformed variable");
          break;
      }
      // A refused value is written back as it was, so its reference stays with the stack.
      VM_StoreValue(sp, v);
      break;
    }
    default:
      break;
  }
  return sp;
}

// Predicts the slot from the instruction word alone, through the same tables the handlers give to
// Typed_Binary. A change to one of those tables therefore affects both.
TypedSlot VM_BitsResultSlot(uint32_t w) {
  int32_t pair = Typed_Pair(VM_Type2(w), VM_Type1(w));
  bool andOr = VM_Opcode(w) == OP_AND || VM_Opcode(w) == OP_OR;
  return andOr ? AndOrSlot(pair) : OtherBitSlot(pair);
}
