// Compound operators, binary helpers and the type error of generated-code arithmetic.
#include "runner/core/Code/Value_Arith.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Platform/MemoryManager.h"

#include <climits>
#include <cstring>

namespace {

// Reads the usual real kind directly. Other kinds go through RValue_ToReal, which parses texts and
// reports kinds that have no number.
double R(const RValue& x) { return x.Kind() == VALUE_REAL ? x.real : RValue_ToReal(&x); }

// The wrapping helpers compute in unsigned arithmetic because signed overflow is undefined in C++.
// INT32_MAX + 1 therefore gives INT32_MIN.
int32_t WrapAdd32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t WrapSub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t WrapMul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int64_t WrapAdd64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
int64_t WrapSub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
int64_t WrapMul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

// Integer division never traps: by zero gives 0, the most negative number by -1 wraps.
int32_t Div32(int32_t a, int32_t b) {
  if (b == 0) return 0;
  // Negating by wrapped subtraction avoids the one quotient that does not fit: INT32_MIN / -1
  // stays INT32_MIN.
  if (b == -1) return WrapSub32(0, a);
  return a / b;
}
int64_t Div64(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapSub64(0, a);
  return a / b;
}

// Appends the right text to a record that only the left value holds; the caller has checked that the
// joined text fits the longest text. Its text block keeps slack room (MemoryManager::Grow), so a text
// built by += is copied a bounded number of times; `length` stays exact. False when the block cannot
// grow (nothing changed then).
bool AppendInPlace(RefString* s, const RValue& right) {
  const RefString* r = right.str;
  // A missing record or text counts as length 0, so the copy below is skipped and from may be
  // null.
  size_t lb = (r && r->text) ? size_t(r->length) : 0;
  size_t la = s->text ? size_t(s->length) : 0;
  // The extra byte holds the terminator. "ab" += "cd" needs 2 + 2 + 1 = 5 bytes.
  uint64_t need = uint64_t(la) + lb + 1;
  uint32_t room = 0;
  auto* text = static_cast<char*>(MemoryManager::Grow(s->text, uint32_t(need), &room, "Code_Main", 1293));
  if (!text) return false;
  // s += s: the right text moved with the block; its first la bytes are copied after them.
  const char* from = r == s ? text : (r ? r->text : nullptr);
  // Grow may have moved the block, so the record must take the new pointer before anyone reads its
  // text again.
  s->text = text;
  if (lb) std::memcpy(text + la, from, lb);
  // Written after the copy, because the copied bytes start on top of the old terminator at
  // text[la].
  text[la + lb] = 0;
  s->length = int32_t(la + lb);
  return true;
}

// The left value becomes the left text followed by the right one; a join past the longest text is
// reported and leaves the empty text.
void Concatenate(RValue* left, const RValue& right) {
  // With a reference count of 1 no other value can see the record, so changing it in place is
  // unobservable elsewhere. A shared record takes the copying path below, which leaves its other
  // holders' text alone.
  if (RefString* s = left->str; s && s->refCount == 1) {
    const RefString* r = right.str;
    uint64_t joined = (s->text ? uint64_t(s->length) : 0) + (r && r->text ? uint64_t(r->length) : 0);
    // Checked before growing, since AppendInPlace narrows the size to 32 bits and trusts that the
    // sum fits.
    if (!RefString_Fits(joined, REFSTRING_JOIN_NAME)) {
      RValue::SetString(left, "");
      return;
    }
    // If the block cannot grow, the record is unchanged and the join continues on the copying
    // path.
    if (AppendInPlace(s, right)) return;
  }
  const char* a = RValue_GetText(left);
  const char* b = RValue_GetText(&right);
  size_t la = a ? std::strlen(a) : 0;
  size_t lb = b ? std::strlen(b) : 0;
  if (!RefString_Fits(uint64_t(la) + lb, REFSTRING_JOIN_NAME)) {
    RValue::SetString(left, "");
    return;
  }
  // Both texts are joined in a separate block because a and b may point into the record that
  // SetString is about to replace. The block stays owned here and is freed once the value is set.
  auto* block = static_cast<char*>(MemoryManager::Alloc(uint32_t(la + lb + 1), "Code_Main", 1293, false));
  if (la) std::memcpy(block, a, la);
  if (lb) std::memcpy(block + la, b, lb);
  block[la + lb] = 0;
  RValue::SetString(left, block);
  MemoryManager::Free(block);
}

// Kinds that own nothing skip the call to Free.
void Release(RValue* v) {
  if (RValue_KindOwns(v->kind)) RValue::Free(v);
}

// result = op(copy of a, b); the temporary is released, so it never stays an array's owner.
template <typename Op>
void Apply(RValue* result, const RValue* a, const RValue& b, Op op) {
  RValue temp;
  RValue::CopyConstruct(&temp, *a);
  op(temp, b);
  // The result is written only after the operation has read both operands, so it may be the same
  // slot as a or b. After a type error temp still holds the copy of a, and that is what the result
  // receives.
  result->CopyFrom(temp);
  Release(&temp);
}

// result = op(number n, copy of b): the right operand is a temporary copy.
template <typename Op>
void ApplyToCopy(RValue* result, double n, const RValue* b, Op op) {
  // The left side is a real even when the caller passed an integer, so the result is a real too: 7
  // minus an int32 of 2 gives 5.0. An int64 operand beyond 2^53 can lose its low digits.
  RValue left = RValue_Real(n);
  RValue right;
  RValue::CopyConstruct(&right, *b);
  op(left, right);
  Release(&right);
  // Written last, after b has been copied and used, so result may be b itself.
  result->CopyFrom(left);
  Release(&left);
}

}  // namespace

void RValue_TypeError(const char* operatorText, const RValue* lhs, const RValue* rhs) {
  // The builders own the formatted texts and must stay alive until the message has been shown.
  StringBuilder left;
  StringBuilder right;
  left.AppendValue(lhs);
  right.AppendValue(rhs);
  ShowRuntimeError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", operatorText, left.Text(),
                   int(lhs->Kind()), right.Text(), int(rhs->Kind()));
}

// The left kind decides the operation and never changes. An int32 of 10 plus the real 2.7 converts
// the right side to 2 and gives 12, while a real 10 gives 12.7.
RValue& RValue::AddAssign(const RValue& rhs) {
  switch (Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // A bool keeps its number in the same member and stays a bool, so true += true holds 2.
      real += R(rhs);
      break;
    case VALUE_INT32:
      int32Value = WrapAdd32(int32Value, RValue_ToInt32(&rhs));
      break;
    case VALUE_INT64:
      int64Value = WrapAdd64(int64Value, RValue_ToInt64(&rhs));
      break;
    case VALUE_STRING:
      // Texts join only with texts; a number on the right is reported and the left text stays as
      // it was.
      if (rhs.Kind() == VALUE_STRING) Concatenate(this, rhs);
      else RValue_TypeError("+=", this, &rhs);
      break;
    default:
      RValue_TypeError("+=", this, &rhs);
      break;
  }
  return *this;
}

// Follows the kind rules of AddAssign, except that a string on the left is always a type error.
RValue& RValue::SubAssign(const RValue& rhs) {
  switch (Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      real -= R(rhs);
      break;
    case VALUE_INT32:
      int32Value = WrapSub32(int32Value, RValue_ToInt32(&rhs));
      break;
    case VALUE_INT64:
      int64Value = WrapSub64(int64Value, RValue_ToInt64(&rhs));
      break;
    default:
      RValue_TypeError("-=", this, &rhs);
      break;
  }
  return *this;
}

// Unlike addition, this can change the left kind: two int32 stay int32, an int32 with an int64
// becomes int64, and an integer with any other kind becomes a real. An int32 of 3 times 1.5 gives
// the real 4.5.
RValue& RValue::MulAssign(const RValue& rhs) {
  switch (Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      real *= R(rhs);
      break;
    case VALUE_INT32:
      if (rhs.Kind() == VALUE_INT32) {
        int32Value = WrapMul32(int32Value, rhs.int32Value);
      } else if (rhs.Kind() == VALUE_INT64) {
        // Widened before multiplying, so the product wraps at 64 bits, not at 32. It is held in a
        // local until the kind has changed, because the old int32 content is an input.
        int64_t product = WrapMul64(int64_t(int32Value), rhs.int64Value);
        kind = VALUE_INT64;
        int64Value = product;
      } else {
        double product = double(int32Value) * R(rhs);
        kind = VALUE_REAL;
        real = product;
      }
      break;
    case VALUE_INT64:
      if (rhs.Kind() == VALUE_INT64 || rhs.Kind() == VALUE_INT32) {
        // An int32 on the right is widened and the result stays int64.
        int64Value = WrapMul64(int64Value, rhs.Kind() == VALUE_INT64 ? rhs.int64Value : int64_t(rhs.int32Value));
      } else {
        // Going through double rounds int64 values beyond 2^53.
        double product = double(int64Value) * R(rhs);
        kind = VALUE_REAL;
        real = product;
      }
      break;
    default:
      RValue_TypeError("*=", this, &rhs);
      break;
  }
  return *this;
}

// Kinds change as in MulAssign. An int32 7 divided by an int32 2 gives 3, but divided by a real 2
// it gives 3.5.
RValue& RValue::DivAssign(const RValue& rhs) {
  switch (Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // Real division has no zero check: 1.0 / 0 gives infinity, while the integer branches give
      // 0.
      real /= R(rhs);
      break;
    case VALUE_INT32:
      if (rhs.Kind() == VALUE_INT32) {
        int32Value = Div32(int32Value, rhs.int32Value);
      } else if (rhs.Kind() == VALUE_INT64) {
        int64_t quotient = Div64(int64_t(int32Value), rhs.int64Value);
        kind = VALUE_INT64;
        int64Value = quotient;
      } else {
        // A right operand that is not an integer kind makes this a real division, so a zero there
        // gives infinity or NaN, not the 0 of Div32.
        double quotient = double(int32Value) / R(rhs);
        kind = VALUE_REAL;
        real = quotient;
      }
      break;
    case VALUE_INT64:
      if (rhs.Kind() == VALUE_INT64 || rhs.Kind() == VALUE_INT32) {
        int64Value = Div64(int64Value, rhs.Kind() == VALUE_INT64 ? rhs.int64Value : int64_t(rhs.int32Value));
      } else {
        double quotient = double(int64Value) / R(rhs);
        kind = VALUE_REAL;
        real = quotient;
      }
      break;
    default:
      RValue_TypeError("/=", this, &rhs);
      break;
  }
  return *this;
}

// The lambda works on Apply's temporary, so the compound operator's rules also fix the result
// kind: an int32 plus a real stays int32, and the order of operands matters.
void RValue_Add(RValue* result, const RValue* a, const RValue* b) {
  Apply(result, a, *b, [](RValue& l, const RValue& r) { l.AddAssign(r); });
}
void RValue_Sub(RValue* result, const RValue* a, const RValue* b) {
  Apply(result, a, *b, [](RValue& l, const RValue& r) { l.SubAssign(r); });
}
void RValue_Mul(RValue* result, const RValue* a, const RValue* b) {
  Apply(result, a, *b, [](RValue& l, const RValue& r) { l.MulAssign(r); });
}
void RValue_Div(RValue* result, const RValue* a, const RValue* b) {
  Apply(result, a, *b, [](RValue& l, const RValue& r) { l.DivAssign(r); });
}

namespace {

// a + n or a + d: integers stay integers, numbers and booleans keep their kind.
void AddNumber(RValue* result, const RValue* a, int64_t whole, double d, bool isReal) {
  RValue temp;
  RValue::CopyConstruct(&temp, *a);
  switch (temp.Kind()) {
    case VALUE_INT32:
      // Only the low 32 bits of whole are added, which gives the same sum as wrapping at 32 bits.
      temp.int32Value = WrapAdd32(temp.int32Value, int32_t(uint32_t(uint64_t(whole))));
      break;
    case VALUE_INT64:
      temp.int64Value = WrapAdd64(temp.int64Value, whole);
      break;
    case VALUE_REAL:
    case VALUE_BOOL:
      // The untruncated d is used here; whole serves the integer kinds.
      temp.real += isReal ? d : double(whole);
      break;
    case VALUE_STRING:
      // After the message the result still receives a copy of the string.
      ShowRuntimeError("unable to add a number to string");
      break;
    default:
      // Other kinds, such as undefined, are copied to the result unchanged and without a message.
      break;
  }
  result->CopyFrom(temp);
  Release(&temp);
}

}  // namespace

void RValue_AddInt(RValue* result, const RValue* a, int32_t n) { AddNumber(result, a, n, 0.0, false); }
void RValue_AddReal(RValue* result, const RValue* a, double d) {
  // Both forms of the number are passed because the kind of a picks one: adding 2.9 to an int32 of
  // 10 gives 12, to a real 10 it gives 12.9.
  AddNumber(result, a, Real_TruncateToInt64(d), d, true);
}

// The real right side does not change the kind: SubAssign converts it back for an integer a, so
// int32 values stay int32.
void RValue_SubInt(RValue* result, const RValue* a, int32_t n) {
  Apply(result, a, RValue_Real(n), [](RValue& l, const RValue& r) { l.SubAssign(r); });
}
// Passing n as a real makes MulAssign turn an integer a into a real: an int32 of 6 times 2 gives
// the real 12.0, unlike RValue_Mul with two int32 values.
void RValue_MulInt(RValue* result, const RValue* a, int32_t n) {
  Apply(result, a, RValue_Real(n), [](RValue& l, const RValue& r) { l.MulAssign(r); });
}
void RValue_MulReal(RValue* result, const RValue* a, double d) {
  Apply(result, a, RValue_Real(d), [](RValue& l, const RValue& r) { l.MulAssign(r); });
}
// The divisor is a real, so an integer a yields a real quotient and a zero d gives infinity or NaN
// instead of 0.
void RValue_DivReal(RValue* result, const RValue* a, double d) {
  Apply(result, a, RValue_Real(d), [](RValue& l, const RValue& r) { l.DivAssign(r); });
}

// Not interchangeable with RValue_AddInt: the left side is a real here, so a string b is parsed as
// a number and an int32 b gives a real sum.
void RValue_AddIntValue(RValue* result, int32_t n, const RValue* b) {
  ApplyToCopy(result, n, b, [](RValue& l, const RValue& r) { l.AddAssign(r); });
}
void RValue_IntSub(RValue* result, int32_t n, const RValue* b) {
  ApplyToCopy(result, n, b, [](RValue& l, const RValue& r) { l.SubAssign(r); });
}
void RValue_RealSub(RValue* result, double d, const RValue* b) {
  ApplyToCopy(result, d, b, [](RValue& l, const RValue& r) { l.SubAssign(r); });
}
void RValue_IntMul(RValue* result, int32_t n, const RValue* b) {
  ApplyToCopy(result, n, b, [](RValue& l, const RValue& r) { l.MulAssign(r); });
}
void RValue_RealMul(RValue* result, double d, const RValue* b) {
  ApplyToCopy(result, d, b, [](RValue& l, const RValue& r) { l.MulAssign(r); });
}
// Since the left side is a real, dividing by an integer zero also follows real division and does
// not give 0.
void RValue_DivideReal(RValue* result, double d, const RValue* b) {
  ApplyToCopy(result, d, b, [](RValue& l, const RValue& r) { l.DivAssign(r); });
}
