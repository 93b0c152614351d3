// Script-model forms of the arithmetic, conversion, bitwise and comparison instructions.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runner/core/Code/VM.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Operators.h"

namespace {
// The NaN whose bit pattern the model's arithmetic gives.
double ModelNaN() {
  // Each bit except the sign is set. The bits are copied with memcpy because a numeric conversion
  // would give a large number, not a NaN.
  uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Two operands read by the instruction's types: right (type 1) from the top, then left (type 2).
struct Operands {
  RValue left = RValue_Unset();
  RValue right = RValue_Unset();
  uint8_t* after = nullptr;
  // The operands own what was read from the stack, so each return path of a form releases both
  // here.
  ~Operands() {
    RValue_Clear(&left);
    RValue_Clear(&right);
  }
};

// The left operand starts where the right one ends, so `after` is the first byte past both. The
// result is written to end there, whatever sizes the two slots had.
void ReadTwo(uint32_t w, uint8_t* sp, Operands* o) {
  uint8_t* p = VM_ReadSlot(&o->right, VM_Type1(w), sp);
  o->after = VM_ReadSlot(&o->left, VM_Type2(w), p);
}

// Writes a 16-byte value ending at `after`; gives its position (the stack grows when needed).
uint8_t* PutValue(uint8_t* sp, uint8_t* after, const RValue& v, VMExec* f) {
  // The operands may have taken less room than the result needs. A single 4-byte operand gives
  // used = 4, so 12 more bytes are reserved and the value starts 12 bytes below the old stack
  // pointer.
  int64_t used = after - sp;
  if (used < 16) {
    // The block may move: positions are kept relative to the stack pointer.
    uint8_t* room = VM_Reserve(sp, int32_t(16 - used), f);
    // When the reserve is refused, nothing is written and the stack pointer stays where it was.
    if (!room) return sp;
    after = room + used;
  }
  uint8_t* at = after - 16;
  RValue stored;
  // The payload is handed over without taking another reference, so the caller must not clear v
  // afterwards.
  stored.int64Value = v.int64Value;
  stored.kind = v.kind;
  stored.flags = 0;
  VM_StoreValue(at, stored);
  return at;
}

// Writes a 4-byte bool slot ending at `after`.
uint8_t* PutBool(uint8_t* after, bool b) {
  // No room is reserved here: the operands just read must have taken at least four bytes.
  uint8_t* at = after - 4;
  VM_Store<int32_t>(at, b ? 1 : 0);
  return at;
}

// A form that raised still leaves its result slot, as the load check counts it: undefined, or
// false for a bool slot. The handler, when one is found, drops the stack back to its try block.
uint8_t* NoValue(uint8_t* sp, uint8_t* after, VMExec* f) { return PutValue(sp, after, RValue_Undefined(), f); }

bool IsUnset(const RValue& v) { return v.Kind() == VALUE_UNSET; }

// ToNumber of one operand; false (a TypeError raised, or an exception pending) when it failed.
bool Number(const RValue& in, double* out, const char* typeErrorText) {
  RValue n = RValue_Real(0);
  int32_t code = JS_ToNumber(&n, &in);
  // Only JS_FAILED needs an error raised here; any other code short of JS_DONE means that an
  // exception is already pending.
  if (code == JS_FAILED) JS_ThrowTypeError(typeErrorText);
  if (code != JS_DONE) return false;
  *out = n.Kind() == VALUE_REAL ? n.real : std::numeric_limits<double>::quiet_NaN();
  return true;
}

// Messages for one operator: the unset pair goes with a ReferenceError, the other pair with a
// TypeError when a conversion to number fails.
struct ArithTexts {
  const char* unsetLeft;
  const char* unsetRight;
  const char* left;
  const char* right;
};

double ModelMod(double l, double r) {
  // These cases give the model's fixed NaN bits instead of whatever NaN fmod would produce.
  if (std::isnan(l) || std::isnan(r) || std::isinf(l) || r == 0.0) return ModelNaN();
  // A finite left operand is its own remainder here, so 5 % infinity is 5. The next line likewise
  // keeps a negative zero as it is.
  if (std::isinf(r)) return l;
  if (l == 0.0) return l;
  // The remainder takes the sign of the left operand: -7 % 3 is -1.
  return std::fmod(l, r);
}

double Apply(uint8_t op, double l, double r) {
  switch (op) {
    case OP_ADD: return l + r;
    case OP_SUB: return l - r;
    case OP_MUL: return l * r;
    case OP_DIV: return l / r;
    // OP_MOD lands here, the one binary opcode VM_IsModelArith accepts besides the four above.
    default: return ModelMod(l, r);
  }
}

ArithTexts TextsOf(uint8_t op, int32_t mode) {
  switch (op) {
    case OP_ADD:
      if (mode == 2)
        return {"could not find variable before '+'", "could not find variable after '+'",
                "Could not convert left-hand-side of add operator to a number # 2",
                "Could not convert right-hand-side of add operator to a number # 2"};
      return {"could not find variable before '+' operator", "could not find variable after '+' operator",
              "Could not convert left-hand-side of add operator to a number",
              "Could not convert right-hand-side of add operator to a number"};
    case OP_SUB:
      return {"could not find variable before '-'", "could not find variable after '-'",
              "Could not convert left-hand-side of subtraction operator to a number",
              "Could not convert right-hand-side of subtraction operator to a number"};
    case OP_MUL:
      return {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
              "Could not convert left-hand-side of '*' operator to a number",
              "Could not convert right-hand-side of '*' operator to a number"};
    case OP_DIV:
      return {"could not find lhs variable on div", "could not find lhs variable on div",
              "Could not convert left-hand-side of '/' operator to a number",
              "Could not convert right-hand-side of '/' operator to a number"};
    default:
      return {"could not find lhs variable on mod", "could not find lhs variable on mod",
              "Could not convert left-hand-side of '%' operator to a number",
              "Could not convert right-hand-side of '%' operator to a number"};
  }
}

// The general add: strings concatenate when either primitive is a string.
bool AddPrimitives(const RValue& left, const RValue& right, RValue* result, const ArithTexts& t) {
  RValue pl = RValue_Unset(), pr = RValue_Unset();
  // The left side is converted first, and the right side is left untouched if that fails.
  // Conversion can run script code, so this order is visible to scripts.
  int32_t code = F_JS_ToPrimitive(&pl, &left, VALUE_REAL);
  if (code == JS_FAILED) JS_ThrowTypeError("Could not convert left-hand-side of add operator to a primitive");
  if (code == JS_DONE) {
    code = F_JS_ToPrimitive(&pr, &right, VALUE_REAL);
    if (code == JS_FAILED) JS_ThrowTypeError("Could not convert right-hand-side of add operator to a primitive");
  }
  bool ok = code == JS_DONE;
  // One string is enough: "1" + 2 gives "12", while 1 + 2 goes to the numeric branch and gives 3.
  if (ok && (pl.Kind() == VALUE_STRING || pr.Kind() == VALUE_STRING)) {
    RValue sl = RValue_Unset(), sr = RValue_Unset();
    JS_ToString(&sl, &pl);
    JS_ToString(&sr, &pr);
    const char* a = sl.Kind() == VALUE_STRING ? RValue_GetText(&sl) : "";
    const char* b = sr.Kind() == VALUE_STRING ? RValue_GetText(&sr) : "";
    size_t la = std::strlen(a), lb = std::strlen(b);
    // The lengths are added in 64 bits and checked before anything is allocated, so the sum can't
    // wrap to a small size.
    RefString* s = RefString_Fits(uint64_t(la) + lb, REFSTRING_JOIN_NAME) ? RefString::NewSized(uint64_t(la) + lb) : nullptr;
    if (s) {
      std::memcpy(s->text, a, la);
      // The extra byte copies b's terminator, which ends the joined text.
      std::memcpy(s->text + la, b, lb + 1);
    } else {
      s = RefString::New("");  // past the bound: reported, the empty text
    }
    result->str = s;
    result->kind = VALUE_STRING;
    // a and b point into these strings, so they can be released only after the copy.
    RValue_Clear(&sl);
    RValue_Clear(&sr);
  } else if (ok) {
    double l = 0, r = 0;
    ok = Number(pl, &l, t.left) && Number(pr, &r, t.right);
    if (ok) *result = RValue_Real(l + r);
  }
  RValue_Clear(&pl);
  RValue_Clear(&pr);
  return ok;
}
}  // namespace

// Mode 2 exists just for add and negate, where it selects the numbers-only add and the unary plus.
bool VM_IsModelArith(uint32_t w) {
  int32_t mode = VM_Mode(w);
  switch (VM_Opcode(w)) {
    case OP_ADD:
    case OP_NEG:
      return mode == 1 || mode == 2;
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD:
      return mode == 1;
    default:
      return false;
  }
}

uint8_t* VM_ModelArith(uint32_t w, uint8_t* sp, VMExec* f) {
  uint8_t op = VM_Opcode(w);
  int32_t mode = VM_Mode(w);
  if (op == OP_NEG) return VM_ModelNeg(w, sp, f);
  ArithTexts t = TextsOf(op, mode);
  Operands o;
  ReadTwo(w, sp, &o);
  // When both operands are unset, the error names the left one.
  if (IsUnset(o.left) || IsUnset(o.right)) {
    JS_ThrowReferenceError(IsUnset(o.left) ? t.unsetLeft : t.unsetRight);
    return NoValue(sp, o.after, f);
  }
  RValue result = RValue_Undefined();
  // Only the mode 1 add may join strings. In mode 2 both sides go through Number, so "1" + 2 gives
  // 3.
  if (op == OP_ADD && mode == 1) {
    if (!AddPrimitives(o.left, o.right, &result, t)) return NoValue(sp, o.after, f);
  } else {
    double l = 0, r = 0;
    if (!Number(o.left, &l, t.left) || !Number(o.right, &r, t.right)) return NoValue(sp, o.after, f);
    result = RValue_Real(Apply(op, l, r));
  }
  return PutValue(sp, o.after, result, f);
}

uint8_t* VM_ModelNeg(uint32_t w, uint8_t* sp, VMExec* f) {
  // Mode 2 is the unary plus, which converts but keeps the sign: "5" gives 5 here and -5 in mode
  // 1.
  bool plus = VM_Mode(w) == 2;
  RValue v = RValue_Unset();
  uint8_t* after = VM_ReadSlot(&v, VM_Type1(w), sp);
  if (IsUnset(v)) {
    JS_ThrowReferenceError(plus ? "could not find lhs variable in unary - #2" : "could not find lhs variable in unary-");
    return NoValue(sp, after, f);
  }
  double d = 0;
  bool ok = Number(v, &d, "Unary - could not convert expr to a number");
  // Released before the result is tested, so a failed conversion frees the operand too.
  RValue_Clear(&v);
  if (!ok) return NoValue(sp, after, f);
  // A NaN is replaced by the model's own NaN, since plain negation could flip its sign bit.
  if (!plus) d = std::isnan(d) ? ModelNaN() : -d;
  return PutValue(sp, after, RValue_Real(d), f);
}

// Bit 0 of the mode asks for a bool and wins when both bits are set; bit 1 alone asks for a
// number.
bool VM_IsModelConv(uint32_t w) { return (VM_Mode(w) & 3) != 0; }

uint8_t* VM_ModelConv(uint32_t w, uint8_t* sp, VMExec* f) {
  RValue v = RValue_Unset();
  uint8_t* after = VM_ReadSlot(&v, VM_Type1(w), sp);
  if (IsUnset(v)) {
    JS_ThrowReferenceError("could not find lhs variable on conv");
    // The slot left after an error must have the size of the normal result: 4 bytes for a bool, 16
    // for a value.
    return (VM_Mode(w) & 1) ? PutBool(after, false) : NoValue(sp, after, f);
  }
  if (VM_Mode(w) & 1) {
    bool b = JS_ToBoolean(&v);
    RValue_Clear(&v);
    return PutBool(after, b);
  }
  double d = 0;
  bool ok = Number(v, &d, "DoConv - could not convert expr to a number");
  RValue_Clear(&v);
  if (!ok) return NoValue(sp, after, f);
  return PutValue(sp, after, RValue_Real(d), f);
}

// ---------------------------------------------------------------- bitwise

bool VM_IsModelBits(uint32_t w) {
  int32_t mode = VM_Mode(w);
  // For OP_NOT, mode 1 is the logical not and mode 2 the bitwise complement; the other opcodes
  // take any mode except 0.
  if (VM_Opcode(w) == OP_NOT) return mode == 1 || mode == 2;
  return mode != 0;
}

namespace {
struct BitsTexts {
  const char* name;  // handler name of the TypeErrors
  const char* symbol;
};

BitsTexts BitsOf(uint8_t op) {
  switch (op) {
    case OP_AND: return {"DoAnd", "&"};
    case OP_OR: return {"DoOr", "|"};
    case OP_XOR: return {"DoXor", "^"};
    case OP_SHL: return {"DoShl", "<<"};
    default: return {"DoShr", ">>"};
  }
}

// ToInt32 or ToUint32 of one operand; false when a TypeError was raised or an exception is pending.
bool Integer(const RValue& in, bool unsignedForm, double* out, const char* handler, const char* side) {
  RValue n = RValue_Real(0);
  // The unsigned form keeps the same low 32 bits but reads them as 0 to 4294967295, so -1 becomes
  // 4294967295.
  int32_t code = unsignedForm ? JS_ToUint32(&n, &in) : JS_ToInt32(&n, &in);
  if (code == JS_FAILED) {
    char text[96];
    std::snprintf(text, sizeof text, "%s - could not convert %s expr to a number", handler, side);
    JS_ThrowTypeError(text);
  }
  if (code != JS_DONE) return false;
  *out = n.real;
  return true;
}

double Compute(uint8_t op, double l, double r, bool unsignedShift) {
  // The step through int64_t matters for unsigned operands: 4294967295 doesn't fit an int32_t, and
  // converting the double directly would be undefined.
  auto il = int32_t(int64_t(l)), ir = int32_t(int64_t(r));
  // Only the low five bits of the count are used, so a shift by 33 moves one bit and a shift by -1
  // moves 31.
  uint32_t count = uint32_t(int64_t(r)) & 31;
  switch (op) {
    case OP_AND: return double(il & ir);
    case OP_OR: return double(il | ir);
    case OP_XOR: return double(il ^ ir);
    // Shifting as unsigned avoids signed overflow; the cast back restores the sign, so 1 << 31
    // gives -2147483648.
    case OP_SHL: return double(int32_t(uint32_t(il) << count));
    default:
      // With a left operand of -1, this form starts from 4294967295 and a shift by 28 gives 15,
      // while the signed form below stays at -1.
      if (unsignedShift) return double(uint32_t(int64_t(l)) >> count);
      return double(il >> count);
  }
}
}  // namespace

uint8_t* VM_ModelBits(uint32_t w, uint8_t* sp, VMExec* f) {
  uint8_t op = VM_Opcode(w);
  if (op == OP_NOT) return VM_ModelNot(w, sp, f);
  BitsTexts t = BitsOf(op);
  Operands o;
  ReadTwo(w, sp, &o);
  if (IsUnset(o.left) || IsUnset(o.right)) {
    char text[64];
    std::snprintf(text, sizeof text, "could not find variable %s '%s'", IsUnset(o.left) ? "before" : "after", t.symbol);
    JS_ThrowReferenceError(text);
    return NoValue(sp, o.after, f);
  }
  // Bit 0x8000 of the instruction word turns a right shift into the unsigned one. It changes how
  // the left operand is converted as well as the shift itself.
  bool unsignedShift = op == OP_SHR && (w & 0x8000u);
  bool leftUnsigned = unsignedShift;
  bool rightUnsigned = op == OP_SHR;
  double l = 0, r = 0;
  // The left operand is converted first, and a failure there leaves the right one unconverted.
  if (!Integer(o.left, leftUnsigned, &l, t.name, "lhs") || !Integer(o.right, rightUnsigned, &r, t.name, "rhs"))
    return NoValue(sp, o.after, f);
  return PutValue(sp, o.after, RValue_Real(Compute(op, l, r, unsignedShift)), f);
}

uint8_t* VM_ModelNot(uint32_t w, uint8_t* sp, VMExec* f) {
  // The two forms leave different slots: a 4-byte bool for the logical not, a 16-byte number for
  // the complement.
  bool logical = VM_Mode(w) == 1;
  RValue v = RValue_Unset();
  uint8_t* after = VM_ReadSlot(&v, VM_Type1(w), sp);
  if (IsUnset(v)) {
    JS_ThrowReferenceError(logical ? "could not find lhs variable in logical not" : "could not find lhs variable in binary not");
    return logical ? PutBool(after, false) : NoValue(sp, after, f);
  }
  if (logical) {
    bool b = JS_ToBoolean(&v);
    RValue_Clear(&v);
    return PutBool(after, !b);
  }
  RValue n = RValue_Real(0);
  int32_t code = JS_ToInt32(&n, &v);
  RValue_Clear(&v);
  if (code == JS_FAILED) JS_ThrowTypeError("Unary ~ could not convert expr to a number");
  if (code != JS_DONE) return NoValue(sp, after, f);
  // The operand is already a whole number in 32-bit range, so the casts lose nothing: ~5 gives -6.
  return PutValue(sp, after, RValue_Real(double(~int32_t(int64_t(n.real)))), f);
}

// ---------------------------------------------------------------- comparisons

bool VM_IsModelSet(uint32_t w) {
  // The comparison kind is the second-lowest byte of the word. Kinds 7 to 10 are <, >, <= and >=,
  // 11 is in, 12 and 13 are == and !=, 14 and 15 are === and !==.
  int32_t kind = int32_t((w >> 8) & 0xFF);
  return kind >= 7 && kind <= 15;
}

namespace {
// Kinds 7 to 10: false when the comparison itself raised.
bool Relational(int32_t kind, const RValue& left, const RValue& right, bool* value) {
  RValue out = RValue_Undefined();
  // All four relations come from one less-than test. Kinds 8 and 9 ask right < left: > wants that
  // true, <= wants it false.
  bool swap = kind == 8 || kind == 9;
  // The last argument tells which side to convert first; it is false after a swap, so the script's
  // left operand still goes first.
  int32_t code = swap ? JS_RelationalCompare(&out, &right, &left, false) : JS_RelationalCompare(&out, &left, &right, true);
  if (code != JS_DONE) return false;
  bool isTrue = out.Kind() == VALUE_REAL && out.real != 0;
  // Tested separately from isTrue because a comparison with NaN gives undefined, which is neither.
  // So 1 <= NaN is false, although NaN < 1 doesn't hold either.
  bool isFalse = out.Kind() == VALUE_REAL && out.real == 0;
  *value = kind == 7 || kind == 8 ? isTrue : isFalse;
  return true;
}

bool In(const RValue& left, const RValue& right, bool* value) {
  // The right side is checked before the left is converted, so a wrong right side raises before
  // any conversion code runs.
  if (right.Kind() != VALUE_OBJECT || !right.obj) {
    JS_ThrowTypeError("right-hand side of in operator must be an object");
    return false;
  }
  RValue name = RValue_Unset();
  int32_t code = JS_ToString(&name, &left);
  if (code == JS_FAILED) JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
  if (code != JS_DONE) {
    RValue_Clear(&name);
    return false;
  }
  RValue found;
  // A property that exists but holds undefined still counts as found, since only an unset result
  // means absent.
  JS_GetProperty(right.obj, &found, RValue_GetText(&name));
  RValue_Clear(&name);
  *value = found.Kind() != VALUE_UNSET;
  return true;
}

// The kind ranges here must match the branches in VM_ModelSet, or an error would name the wrong
// operator.
const char* UnsetText(int32_t kind, bool left) {
  if (kind <= 10) return "could not find lhs variable on assignment";
  if (kind == 11) return left ? "could not find variable before 'in'" : "could not find variable after 'in'";
  if (kind <= 13) return left ? "could not find variable before comparison" : "could not find variable after comparison";
  return left ? "could not find variable before '==='/'!=='" : "could not find variable after '==='/'!=='";
}
}  // namespace

// Each outcome leaves a 4-byte bool slot, false when an error was raised. That is never wider than
// a value slot, so the frame isn't needed to grow the stack.
uint8_t* VM_ModelSet(uint32_t w, uint8_t* sp, VMExec*) {
  int32_t kind = int32_t((w >> 8) & 0xFF);
  Operands o;
  ReadTwo(w, sp, &o);
  if (IsUnset(o.left) || IsUnset(o.right)) {
    JS_ThrowReferenceError(UnsetText(kind, IsUnset(o.left)));
    return PutBool(o.after, false);
  }
  bool value = false;
  if (kind <= 10) {
    if (!Relational(kind, o.left, o.right, &value)) return PutBool(o.after, false);
  } else if (kind == 11) {
    if (!In(o.left, o.right, &value)) return PutBool(o.after, false);
  } else if (kind <= 13) {
    double equal = 0;
    if (JS_AbstractEquals(&equal, &o.left, &o.right) != JS_DONE) return PutBool(o.after, false);
    // Comparing with the kind inverts the answer for !=: equal operands give true for kind 12 and
    // false for kind 13.
    value = (equal == 1.0) == (kind == 12);
  } else {
    // Strict equality converts nothing, so unlike the loose form it has no failure code to test.
    value = JS_StrictEquals(&o.left, &o.right) == (kind == 14);
  }
  return PutBool(o.after, value);
}
