// Typed bytecode arithmetic: add, sub, mul, div, rem, mod and neg, and the skeleton they share.
#include <cmath>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/VM_Typed.h"
#include "runner/core/Platform/MemoryManager.h"

// ---------------------------------------------------------------- skeleton

uint8_t* Typed_Resolve(int32_t type, uint8_t* p, int side, const TypedTexts& t, TypedOperand* o, VMExec* f) {
  // The digit starts as the declared type. A variant overwrites it below with the digit of the
  // value it holds, while a refused variant keeps the declared one. Each path returns the address
  // just above the operand, which is where Typed_Binary looks for the next one.
  o->digit = type;
  switch (type) {
    case VMT_DOUBLE:
      o->d = VM_Load<double>(p);
      return p + 8;
    case VMT_FLOAT:
      o->d = VM_Load<float>(p);
      return p + 4;
    case VMT_INT:
    case VMT_BOOL:
      o->i = VM_Load<int32_t>(p);
      return p + 4;
    case VMT_LONG:
      o->l = VM_Load<int64_t>(p);
      return p + 8;
    case VMT_STRING:
      // A refused string is still taken off the stack (and released with the operands).
      if (t.rawString[side]) VM_Error(f, "%s", t.rawString[side]);
      o->s = VM_Load<RefString*>(p);
      o->ownsString = true;
      return p + sizeof(RefString*);
    // Only a variant goes on past this switch; raw slots have returned by now.
    case VMT_VAR:
      break;
    // An unknown type takes no bytes, so p comes back unmoved.
    default:
      return p;
  }
  RValue v = VM_LoadValue(p);
  const char* message = nullptr;
  switch (v.kind) {  // the whole kind word: flag bits make a value malformed
    // A bool inside a variant counts as a real (digit 0, read from v.real), while a raw bool slot
    // keeps its own digit and is read as an int32. The two can therefore reach different cases for
    // the same truth value.
    case VALUE_REAL:
    case VALUE_BOOL:
      o->digit = 0;
      o->d = v.real;
      break;
    case VALUE_INT32:
      o->digit = 2;
      o->i = v.int32Value;
      break;
    case VALUE_INT64:
      o->digit = 3;
      o->l = v.int64Value;
      break;
    case VALUE_STRING:
      // A null text in the table means the instruction accepts strings on this side. An accepted
      // one hands its reference to the operand, to be released later by Typed_Binary or by the
      // compute function.
      if (t.valueString[side]) message = t.valueString[side];
      else {
        o->digit = 6;
        o->s = v.str;
        o->ownsString = true;
      }
      break;
    case VALUE_ARRAY:
      message = t.array[side];
      break;
    case VALUE_PTR:
      message = t.pointer[side];
      break;
    case VALUE_UNDEFINED:
      message = t.undefinedValue[side];
      break;
    default:
      message = t.malformed[side];
      break;
  }
  if (message) {
    VM_Error(f, "%s", message);
    // The refused value has already been taken off the stack, so it is parked here for
    // Typed_Binary to clear. Kinds that own nothing are replaced with undefined, which leaves
    // nothing to release.
    o->refused = v;
    if (!RValue_KindOwns(v.kind)) o->refused = RValue_Undefined();
  }
  return p + 16;
}

// Zero tells Typed_Binary that nothing is pushed. A string slot is as wide as a pointer, so its
// size follows the build.
int32_t Typed_SlotBytes(TypedSlot slot) {
  switch (slot) {
    case SLOT_4: return 4;
    case SLOT_8: return 8;
    case SLOT_STRING: return int32_t(sizeof(RefString*));
    case SLOT_VALUE: return 16;
    default: return 0;
  }
}

void Typed_Write(uint8_t* at, TypedSlot slot, const TypedResult& r) {
  // A string result owns a reference. When the slot can't hold it, it is released here, as nobody
  // else will see it again.
  if (r.kind == RES_STRING && slot != SLOT_STRING && slot != SLOT_VALUE && r.s) r.s->Release();
  switch (slot) {
    case SLOT_4:
      // A result of another kind still fills the slot, with 0, so the stack keeps the layout the
      // slot promises.
      VM_Store<int32_t>(at, r.kind == RES_INT || r.kind == RES_BOOL ? r.i : 0);
      break;
    case SLOT_8:
      // An int result is widened to 64 bits; a kind that is neither real, long nor int leaves 0 in
      // all eight bytes.
      if (r.kind == RES_REAL) VM_Store<double>(at, r.d);
      else if (r.kind == RES_LONG) VM_Store<int64_t>(at, r.l);
      else VM_Store<int64_t>(at, r.kind == RES_INT ? r.i : 0);
      break;
    case SLOT_STRING:
      VM_Store<RefString*>(at, r.kind == RES_STRING ? r.s : nullptr);
      break;
    case SLOT_VALUE: {
      // Starting from a real 0 means a result of no listed kind still stores a well-formed value.
      // The real case then only has to replace the payload.
      RValue v = RValue_Real(0);
      if (r.kind == RES_REAL) v.real = r.d;
      else if (r.kind == RES_INT) v = RValue_Int32(r.i);
      else if (r.kind == RES_LONG) v = RValue_Int64(r.l);
      else if (r.kind == RES_BOOL) v = RValue_Real(r.i);
      else if (r.kind == RES_STRING) {
        // The payload fields share storage, so all 64 bits are cleared before the pointer goes in;
        // with 4-byte pointers the other half would otherwise keep old bits.
        v.int64Value = 0;
        v.str = r.s;
        v.kind = VALUE_STRING;
      }
      VM_StoreValue(at, v);
      break;
    }
    default:
      break;
  }
}

// Longs above 2^53 lose precision here: 9007199254740993 becomes 9007199254740992. Digits other
// than 2 and 3 are read from d.
double Typed_Real(const TypedOperand& o) {
  switch (o.digit) {
    case 2: return o.i;
    case 3: return double(o.l);
    default: return o.d;
  }
}

int64_t Typed_Long(const TypedOperand& o) {
  switch (o.digit) {
    case 2: return o.i;
    case 3: return o.l;
    default: return VM_RealToInt64(o.d);
  }
}

// The right operand lies at sp with type 1, the left one above it with type 2, so side 0 in the
// text tables is the right one. The slot comes from the declared types, the computation from the
// resolved digits: a variant holding an int32 plus a raw int has slot pair 52 and gets a value
// slot, yet computes as pair 22. slotOf must not give a slot wider than the two operands together,
// since stack room isn't checked here.
uint8_t* Typed_Binary(uint32_t word, uint8_t* sp, VMExec* f, const TypedTexts& t, TypedSlotOf slotOf,
                      TypedCompute compute) {
  int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
  TypedOperand r, l;
  uint8_t* p = Typed_Resolve(t1, sp, 0, t, &r, f);
  p = Typed_Resolve(t2, p, 1, t, &l, f);
  TypedSlot slot = slotOf(Typed_Pair(t2, t1));
  TypedResult res = compute(Typed_Pair(l.digit, r.digit), l, r, f, word);
  // Only refused operands hold anything here, so for accepted ones these calls have nothing to
  // free.
  RValue_Clear(&r.refused);
  RValue_Clear(&l.refused);
  // A compute function that returns a string must have released its string operands itself. For
  // any other result, errors included, they are released here; doing both would drop a reference
  // twice.
  if (res.kind != RES_STRING) {
    if (r.ownsString && r.s) r.s->Release();
    if (l.ownsString && l.s) l.s->Release();
  }
  int32_t bytes = Typed_SlotBytes(slot);
  // With no slot both operands are gone and nothing replaces them, so a string result has to be
  // dropped as well.
  if (bytes == 0) {
    if (res.kind == RES_STRING && res.s) res.s->Release();
    return p;
  }
  // p is just above both operands, and the result is placed to end there. Two ints at sp give p =
  // sp + 8 and a 4-byte result at sp + 4.
  Typed_Write(p - bytes, slot, res);
  return p - bytes;
}

// ---------------------------------------------------------------- arithmetic

namespace {

// In each pair of texts the first belongs to the right operand and the second to the left. The
// null pairs let raw strings and string values through, as add joins them.
const TypedTexts kAdd = {"DoAdd :: Execution Error",
                         {nullptr, nullptr},
                         {nullptr, nullptr},
                         {"DoAdd :1: illegal array use", "DoAdd :2: illegal array use"},
                         {"DoAdd :1: illegal pointer use", "DoAdd :2: illegal pointer use"},
                         {"DoAdd :1: undefined value", "DoAdd :2: undefined value"},
                         {"DoAdd :1: Malformed variable", "DoAdd :2: Malformed variable"}};
const TypedTexts kSub = {"DoSub:: Execution Error",
                         {"DoSub :: Execution Engine - Cannot operate on string type",
                          "DoSub :: Execution Engine - Cannot operate on string type"},
                         {"DoSub :: Execution Engine - Cannot operate on string type",
                          "DoSub :: Execution Engine - Cannot operate on string type"},
                         {"DoSub :1: illegal array use", "DoSub :2: illegal array use"},
                         {"DoSub :1: illegal pointer use", "DoSub :2: illegal pointer use"},
                         {"DoSub :1: undefined value", "DoSub :2: undefined value"},
                         {"DoSub :1: Malformed variable", "DoSub :2: Malformed variable"}};
// Strings pass the operand check on both sides because a number times a string is a repetition;
// ComputeMul then reports the string pairs it has no case for.
const TypedTexts kMul = {"DoMul :: Execution Error",
                         {nullptr, nullptr},
                         {nullptr, nullptr},
                         {"illegal array use", "Variable is malformed"},
                         {"illegal pointer use", "illegal pointer use"},
                         {"undefined value", "undefined value"},
                         {"Variable is malformed", "Variable is malformed"}};

// The name must be a string literal, since the texts are built by joining adjacent literals at
// compile time. The initialisers are positional and have to follow the member order of TypedTexts.
#define ZB_QUOTIENT_TEXTS(name)                                                                        \
  {                                                                                                    \
    name " :: Execution Error",                                                                        \
        {name " :: Execution Engine - Cannot operate on string type",                                 \
         name " :: Execution Engine - Cannot operate on string type"},                                \
        {name " :1: Execution Engine - Cannot operate on string type",                                \
         name " :: Execution Engine - Cannot operate on string type"},                                \
        {name " :1: illegal array use", name " :2: illegal array use"},                               \
        {name " :1: illegal pointer use", name " :2: illegal pointer use"},                           \
        {name " :1: undefined value", name " :2: undefined value"},                                   \
        {name " :1: Malformed variable", name " :2: Malformed variable"},                             \
  }
const TypedTexts kDiv = ZB_QUOTIENT_TEXTS("DoDiv");
const TypedTexts kRem = ZB_QUOTIENT_TEXTS("DoRem");
const TypedTexts kMod = ZB_QUOTIENT_TEXTS("DoMod");
#undef ZB_QUOTIENT_TEXTS


// Result slot of the numeric pairs; `strings` adds 66, and `values` the string-value pairs 56 and 65.
TypedSlot NumericSlot(int32_t pair, bool stringSlot, bool stringValues) {
  // The high hex digit is the left type and the low one the right: 20 is an int on the left and a
  // double on the right.
  switch (pair) {
    case 0x00: case 0x02: case 0x03: case 0x20: case 0x23: case 0x30: case 0x32: case 0x33:
      return SLOT_8;
    case 0x22:
      return SLOT_4;
    case 0x66:
      return stringSlot ? SLOT_STRING : SLOT_NONE;
    case 0x05: case 0x25: case 0x35: case 0x50: case 0x52: case 0x53: case 0x55:
      return SLOT_VALUE;
    case 0x56: case 0x65:
      return stringValues ? SLOT_VALUE : SLOT_NONE;
    default:
      return SLOT_NONE;
  }
}
TypedSlot AddSlot(int32_t pair) { return NumericSlot(pair, true, true); }
// Sub keeps the value slot for pairs 56 and 65 although it refuses strings, so a failed
// subtraction of that shape still leaves a value on the stack.
TypedSlot SubSlot(int32_t pair) { return NumericSlot(pair, false, true); }
// The repetition of two raw slots (06, 26) goes into a string slot.
TypedSlot MulSlot(int32_t pair) {
  // Only the string on the right counts: 60 and 62 fall through to NumericSlot and get no slot.
  if (pair == 0x06 || pair == 0x26) return SLOT_STRING;
  return NumericSlot(pair, true, true);
}
TypedSlot QuotientSlot(int32_t pair) { return NumericSlot(pair, false, false); }

int64_t Wrap64(uint64_t v) { return int64_t(v); }

// Add, sub and mul over the numeric pairs; op is '+', '-' or '*'.
TypedResult Numeric(char op, int32_t pair, const TypedOperand& l, const TypedOperand& r, bool* matched) {
  *matched = true;
  // One real operand makes the whole operation real, so an int 2 plus a real 0.5 gives 2.5.
  if (Typed_IsRealPair(pair)) {
    double a = Typed_Real(l), b = Typed_Real(r);
    return TypedResult::Real(op == '+' ? a + b : op == '-' ? a - b : a * b);
  }
  if (pair == 0x22) {
    // The work is done unsigned because signed overflow is undefined in C++. It wraps instead:
    // 2147483647 + 1 gives -2147483648.
    uint32_t a = uint32_t(l.i), b = uint32_t(r.i);
    return TypedResult::Int(int32_t(op == '+' ? a + b : op == '-' ? a - b : a * b));
  }
  if (Typed_IsLongPair(pair)) {
    // An int operand is sign-extended first, so the sum of an int and a long is a full 64-bit one
    // that wraps like the int case.
    uint64_t a = uint64_t(Typed_Long(l)), b = uint64_t(Typed_Long(r));
    return TypedResult::Long(Wrap64(op == '+' ? a + b : op == '-' ? a - b : a * b));
  }
  *matched = false;
  // The empty result goes with matched = false; the caller then tries its string pairs or reports
  // the error.
  return TypedResult{};
}

void Release(RefString* s) {
  if (s) s->Release();
}

// A text past the longest text is reported and gives the empty text; the game runs on.
RefString* Concatenate(RefString* l, RefString* r) {
  // The lengths are added in 64 bits so that the sum can't wrap before RefString_Fits judges it. A
  // null string or null text counts as length 0, which also skips its copy below.
  uint64_t ll = l && l->text ? uint64_t(l->length) : 0, rl = r && r->text ? uint64_t(r->length) : 0;
  if (!RefString_Fits(ll + rl, REFSTRING_JOIN_NAME)) return RefString::New("");
  RefString* s = RefString::NewSized(ll + rl);
  // A failed allocation also ends in the empty text.
  if (!s) return RefString::New("");
  if (ll) std::memcpy(s->text, l->text, size_t(ll));
  if (rl) std::memcpy(s->text + ll, r->text, size_t(rl));
  s->text[ll + rl] = 0;
  return s;
}

RefString* Repeat(int32_t count, RefString* r) {
  const char* text = r && r->text ? r->text : "";
  uint64_t n = std::strlen(text);
  // A zero or negative count gives length 0 and so the empty text. For 3 times "ab", n is 2, the
  // length 6 and the buffer 7 bytes with its terminator.
  uint64_t length = count > 0 ? n * uint64_t(count) : 0;
  // This check must come before the allocation, which narrows the length to 32 bits.
  if (!RefString_Fits(length, REFSTRING_REPEAT_NAME)) return RefString::New("");
  auto* buffer = static_cast<char*>(MemoryManager::Alloc(uint32_t(length + 1), "Files/Code/VM_Exec", 2906, true));
  char* at = buffer;
  for (int32_t k = count; k > 0; --k) {
    std::memcpy(at, text, size_t(n));
    at += n;
  }
  *at = 0;
  RefString* s = RefString::New(buffer);
  MemoryManager::Free(buffer);
  return s;
}

TypedResult ComputeAdd(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  bool matched;
  TypedResult res = Numeric('+', pair, l, r, &matched);
  if (matched) return res;
  // The left text comes first although the right one is on top of the stack. Both operands are
  // released only after their bytes are copied, and here rather than in Typed_Binary, which leaves
  // them alone for a string result.
  if (pair == 0x66) {
    RefString* s = Concatenate(l.s, r.s);
    Release(r.s);
    Release(l.s);
    return TypedResult::String(s);
  }
  VM_Error(f, "%s", kAdd.execError);
  return res;
}

TypedResult ComputeSub(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  bool matched;
  TypedResult res = Numeric('-', pair, l, r, &matched);
  if (!matched) VM_Error(f, "%s", kSub.execError);
  return res;
}

TypedResult ComputeMul(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  bool matched;
  TypedResult res = Numeric('*', pair, l, r, &matched);
  if (matched) return res;
  if (pair == 0x06 || pair == 0x26) {
    // A real count is converted to int32 first. Only r is released below, as the left operand is a
    // number.
    int32_t count = pair == 0x06 ? VM_RealToInt32(l.d) : l.i;
    RefString* s = Repeat(count, r.s);
    Release(r.s);
    return TypedResult::String(s);
  }
  VM_Error(f, "%s", kMul.execError);
  return res;
}

TypedResult ComputeDiv(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  // Real division has no zero check: under IEEE rules 1.0 / 0.0 gives infinity and no error is
  // raised.
  if (Typed_IsRealPair(pair)) return TypedResult::Real(Typed_Real(l) / Typed_Real(r));
  if (pair == 0x22 || Typed_IsLongPair(pair)) {
    // Integer division by zero would be undefined behaviour, so it is reported and an empty result
    // returned. Widening the int divisor lets one test serve both widths.
    if ((pair == 0x22 ? int64_t(r.i) : Typed_Long(r)) == 0) {
      VM_Error(f, "DoDiv :: Divide by zero");
      return TypedResult{};
    }
    if (pair == 0x22) return TypedResult::Int(Quot32(l.i, r.i));
    return TypedResult::Long(Quot64(Typed_Long(l), Typed_Long(r)));
  }
  VM_Error(f, "%s", kDiv.execError);
  return TypedResult{};
}

// A real divisor of rem counts as zero below magnitude 1; an integer one when it is 0.
bool RemDivisorZero(const TypedOperand& r) {
  // The operands of a real pair become integers before dividing, so a divisor such as 0.5 has to
  // be stopped here along with 0.
  if (r.digit == 0) return std::fabs(r.d) < 1.0;
  return Typed_Long(r) == 0;
}

// The result is the whole quotient, from the same Quot32 and Quot64 that ComputeDiv uses for
// integers, not a remainder; ComputeMod gives that. Unknown pairs are reported before the divisor
// is looked at, as its fields only mean something for a numeric pair.
TypedResult ComputeRem(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  bool known = Typed_IsRealPair(pair) || pair == 0x22 || Typed_IsLongPair(pair);
  if (!known) {
    VM_Error(f, "%s", kRem.execError);
    return TypedResult{};
  }
  if (RemDivisorZero(r)) {
    VM_Error(f, "DoRem :: Divide by zero");
    return TypedResult{};
  }
  switch (pair) {
    // An int by a real divides in 32 bits and returns a real.
    case 0x20:
      return TypedResult::Real(Quot32(l.i, VM_RealToInt32(r.d)));
    case 0x22:
      return TypedResult::Int(Quot32(l.i, r.i));
    // A real by a long returns a long, while the mirrored pair 30 goes through the default case.
    case 0x03:
      return TypedResult::Long(Quot64(Typed_Long(l), Typed_Long(r)));
    default: {
      int64_t q = Quot64(Typed_Long(l), Typed_Long(r));
      if (Typed_IsLongPair(pair)) return TypedResult::Long(q);
      return TypedResult::Real(double(q));
    }
  }
}

TypedResult ComputeMod(int32_t pair, const TypedOperand& l, const TypedOperand& r, VMExec* f, uint32_t) {
  switch (pair) {
    case 0x00:
    case 0x20:
    case 0x30:
      // A real divisor counts as zero below 1e-10 in magnitude, an integer one only when it is
      // exactly 0. The break leads to the shared divide-by-zero report under the switch. fmod
      // takes the sign of the left operand: -7.0 by 3.0 gives -1.0.
      if (std::fabs(r.d) < 1e-10) break;
      return TypedResult::Real(std::fmod(Typed_Real(l), r.d));
    case 0x02:
    case 0x03:
      if (Typed_Long(r) == 0) break;
      return TypedResult::Real(std::fmod(l.d, Typed_Real(r)));
    case 0x22:
      if (r.i == 0) break;
      return TypedResult::Int(Rem32(l.i, r.i));
    case 0x23:
    case 0x32:
    case 0x33:
      if (Typed_Long(r) == 0) break;
      return TypedResult::Long(Rem64(Typed_Long(l), Typed_Long(r)));
    // A refused variant ends up here too, since its digit is still the variant type, so its own
    // message is followed by this one.
    default:
      VM_Error(f, "%s", kMod.execError);
      return TypedResult{};
  }
  VM_Error(f, "DoMod :: Divide by zero");
  return TypedResult{};
}

uint64_t SignBit() { return uint64_t(1) << 63; }

}  // namespace

uint8_t* DoAdd(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  // Words that VM_IsModelArith picks out never reach the typed tables; the other binary handlers
  // here, except DoRem, start with the same test.
  if (VM_IsModelArith(w)) return VM_ModelArith(w, sp, f);
  return Typed_Binary(w, sp, f, kAdd, AddSlot, ComputeAdd);
}
uint8_t* DoSub(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelArith(w)) return VM_ModelArith(w, sp, f);
  return Typed_Binary(w, sp, f, kSub, SubSlot, ComputeSub);
}
uint8_t* DoMul(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelArith(w)) return VM_ModelArith(w, sp, f);
  return Typed_Binary(w, sp, f, kMul, MulSlot, ComputeMul);
}
uint8_t* DoDiv(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelArith(w)) return VM_ModelArith(w, sp, f);
  return Typed_Binary(w, sp, f, kDiv, QuotientSlot, ComputeDiv);
}
uint8_t* DoRem(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  return Typed_Binary(w, sp, f, kRem, QuotientSlot, ComputeRem);
}
uint8_t* DoMod(uint32_t w, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelArith(w)) return VM_ModelArith(w, sp, f);
  return Typed_Binary(w, sp, f, kMod, QuotientSlot, ComputeMod);
}

// The operand is changed in place and keeps its type, so sp comes back unmoved on the typed path.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, uint8_t*, VMExec* f) {
  if (VM_IsModelArith(word)) return VM_ModelNeg(word, sp, f);
  switch (VM_Type1(word)) {
    case VMT_DOUBLE:
      // Flipping the sign bit turns 0.0 into -0.0, which subtracting from zero would not do.
      VM_Store<uint64_t>(sp, VM_Load<uint64_t>(sp) ^ SignBit());
      break;
    case VMT_FLOAT:
      VM_Store<uint32_t>(sp, VM_Load<uint32_t>(sp) ^ 0x80000000u);
      break;
    case VMT_INT:
    case VMT_BOOL:
      // Unsigned subtraction makes the smallest int wrap to itself instead of overflowing.
      VM_Store<int32_t>(sp, int32_t(0u - VM_Load<uint32_t>(sp)));
      break;
    case VMT_LONG:
      VM_Store<int64_t>(sp, int64_t(0ull - VM_Load<uint64_t>(sp)));
      break;
    case VMT_STRING:
      VM_Error(f, "DoNeg :: Execution Engine - Cannot operate on string type");
      break;
    case VMT_VAR: {
      RValue v = VM_LoadValue(sp);
      switch (v.kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
          // The real shares its storage with int64Value, so this flips the sign of the real. The
          // kind is left as it was, also for a bool.
          v.int64Value = int64_t(uint64_t(v.int64Value) ^ SignBit());
          break;
        case VALUE_INT32:
          v.int32Value = int32_t(0u - uint32_t(v.int32Value));
          break;
        case VALUE_INT64:
          v.int64Value = int64_t(0ull - uint64_t(v.int64Value));
          break;
        case VALUE_STRING:
          VM_Error(f, "DoNeg :1: Execution Engine - Cannot operate on string type");
          break;
        case VALUE_ARRAY:
          VM_Error(f, "DoNeg :1: illegal array use");
          break;
        case VALUE_PTR:
          VM_Error(f, "DoNeg :1: illegal pointer use");
          break;
        case VALUE_UNDEFINED:
          VM_Error(f, "DoNeg :1: undefined value");
          break;
        default:
          VM_Error(f, "DoNeg :1: Malformed variable");
          break;
      }
      // After an error the value goes back unchanged, so the stack still owns any string or array
      // in it.
      VM_StoreValue(sp, v);
      break;
    }
    default:
      break;
  }
  return sp;
}

// This uses the same slot functions as the handlers, so a predicted slot matches the one
// Typed_Binary writes. The default covers div, rem and mod; other opcodes must not be passed in.
TypedSlot VM_ArithResultSlot(uint32_t w) {
  int32_t pair = Typed_Pair(VM_Type2(w), VM_Type1(w));
  switch (VM_Opcode(w)) {
    case OP_ADD: return AddSlot(pair);
    case OP_SUB: return SubSlot(pair);
    case OP_MUL: return MulSlot(pair);
    default: return QuotientSlot(pair);
  }
}
