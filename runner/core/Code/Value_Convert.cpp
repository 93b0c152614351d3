// RValue_ToReal and friends: the runner's conversions of one value, kind by kind.
#include "runner/core/Code/Value_Convert.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

namespace {

// True when following element 0 from v comes back to an array already passed (a[0] = a).
bool ElementZeroLoops(const RValue* v) {
  // Records each array passed. For a[0] = a, the first step inserts a, element 0 leads back to it,
  // and the failed insert reports the loop. An array without storage ends the walk.
  std::unordered_set<const RefArray*> seen;
  while (v && v->Kind() == VALUE_ARRAY && v->arr) {
    if (!seen.insert(v->arr).second) return true;
    v = RValue_ArrayElementPtr(v, 0);
  }
  return false;
}

// The first value that is not an array when following element 0 down from v, each array
// grown or copied as a write through it would. Walked in a loop, so nesting depth costs no
// stack. Null for an array that holds itself through element 0, which has no number to give.
const RValue* FirstElement(const RValue* v) {
  // Must come before the walk below, which has no check of its own and would never end on such an
  // array.
  if (ElementZeroLoops(v)) return nullptr;
  while (v && v->Kind() == VALUE_ARRAY) v = RValue_ArrayElementForWrite(const_cast<RValue*>(v), 0);
  // What comes back is never an array, so the converters that call themselves on it go only one
  // level deeper. [[5, 6], 7] gives the value 5.
  return v;
}

// strtol of a 32-bit long: saturates at the 32-bit range.
int32_t TextToInt32(const char* text) {
  if (!text) return 0;
  // Parsed at 64 bits so that the clamps below can see the excess: "3000000000" gives INT32_MAX.
  // Parsing stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
  long long n = std::strtoll(text, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return int32_t(n);
}

}  // namespace

int64_t Real_TruncateToInt64(double d) {
  // The negated test also catches NaN, for which both comparisons are false. The upper bound is
  // exclusive because 2^63 itself does not fit, and converting an out-of-range double is
  // undefined.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Undefined reads quietly as 0, whereas unset is reported before it reads as 0. Pointers and
// objects have no real value and fall to the default message.
double RValue_ToReal(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->real;
    case VALUE_STRING: {
      const char* text = RValue_GetText(v);
      // Parses a leading number and ignores the rest: "1e3" gives 1000, "2.5kg" gives 2.5 and
      // "abc" gives 0.
      return text ? std::strtod(text, nullptr) : 0.0;
    }
    case VALUE_ARRAY:
      if (const RValue* first = FirstElement(v)) return RValue_ToReal(first);
      ShowRuntimeError("REAL argument incorrect type %d", int(v->Kind()));
      return 0.0;
    case VALUE_INT32:
      return double(v->int32Value);
    case VALUE_INT64:
      return double(v->int64Value);
    case VALUE_UNDEFINED:
      return 0.0;
    case VALUE_UNSET:
      ShowRuntimeError("REAL argument is unset");
      return 0.0;
    default:
      ShowRuntimeError("REAL argument incorrect type %d", int(v->Kind()));
      return 0.0;
  }
}

int32_t RValue_ToInt32(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // Truncates to 64 bits and keeps the low 32, so 4294967298.0 gives 2. This differs from
      // Arg_RealToInt32, which gives INT32_MIN for the same number.
      return int32_t(uint32_t(uint64_t(Real_TruncateToInt64(v->real))));
    case VALUE_STRING:
      // Texts clamp where reals wrap: "4294967298" gives INT32_MAX, but the real of that value
      // gives 2.
      return TextToInt32(RValue_GetText(v));
    case VALUE_ARRAY:
      if (const RValue* first = FirstElement(v)) return RValue_ToInt32(first);
      ShowRuntimeError("I32 argument incorrect type %d", int(v->Kind()));
      return 0;
    case VALUE_PTR:
      // Only the low 32 bits of the address survive, so the result cannot be turned back into a
      // pointer on a 64-bit platform.
      return int32_t(uint32_t(reinterpret_cast<uintptr_t>(v->ptr)));
    case VALUE_INT32:
      return v->int32Value;
    case VALUE_INT64:
      return int32_t(uint32_t(uint64_t(v->int64Value)));
    case VALUE_UNDEFINED:
      return 0;
    case VALUE_UNSET:
      ShowRuntimeError("I32 argument is unset");
      return 0;
    default:
      ShowRuntimeError("I32 argument incorrect type %d", int(v->Kind()));
      return 0;
  }
}

int64_t RValue_ToInt64(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // NaN and numbers outside the 64-bit range give INT64_MIN.
      return Real_TruncateToInt64(v->real);
    case VALUE_STRING: {
      const char* text = RValue_GetText(v);
      // Reads whole decimal digits only, so "1e3" gives 1 here but 1000 in RValue_ToReal. Values
      // past the 64-bit range saturate.
      return text ? std::strtoll(text, nullptr, 10) : 0;
    }
    case VALUE_ARRAY:
      if (const RValue* first = FirstElement(v)) return RValue_ToInt64(first);
      ShowRuntimeError("I64 argument incorrect type %d", int(v->Kind()));
      return 0;
    case VALUE_PTR:
      return int64_t(reinterpret_cast<intptr_t>(v->ptr));
    case VALUE_INT32:
      return v->int32Value;
    case VALUE_INT64:
      return v->int64Value;
    case VALUE_UNDEFINED:
      return 0;
    case VALUE_UNSET:
      ShowRuntimeError("I64 argument is unset");
      return 0;
    default:
      ShowRuntimeError("I64 argument incorrect type %d", int(v->Kind()));
      return 0;
  }
}

intptr_t RValue_ToPtr(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return intptr_t(Real_TruncateToInt64(v->real));
    case VALUE_STRING: {
      const char* text = RValue_GetText(v);
      // Texts are read as hexadecimal, with or without a 0x prefix: "10" gives 16, not 10.
      return text ? intptr_t(std::strtoll(text, nullptr, 16)) : 0;
    }
    case VALUE_ARRAY:
      if (const RValue* first = FirstElement(v)) return RValue_ToPtr(first);
      ShowRuntimeError("PTR argument incorrect type %d", int(v->Kind()));
      return 0;
    case VALUE_PTR:
    // This is the one conversion here that accepts an object; it yields the object's address.
    case VALUE_OBJECT:
      return reinterpret_cast<intptr_t>(v->ptr);
    case VALUE_INT32:
      return v->int32Value;
    case VALUE_INT64:
      return intptr_t(v->int64Value);
    case VALUE_UNDEFINED:
      return 0;
    case VALUE_UNSET:
      ShowRuntimeError("PTR argument is unset");
      return 0;
    default:
      ShowRuntimeError("PTR argument incorrect type %d", int(v->Kind()));
      return 0;
  }
}

bool RValue_ToBool(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // The threshold is 0.5, not zero: 0.5 and all negative numbers are false, and so is NaN.
      return v->real > 0.5;
    case VALUE_STRING: {
      const char* text = RValue_GetText(v);
      // The text is judged by its number, so "1" is true while "true" parses as 0 and is false.
      return text ? std::strtod(text, nullptr) > 0.5 : false;
    }
    case VALUE_ARRAY:
      if (const RValue* first = FirstElement(v)) return RValue_ToBool(first);
      ShowRuntimeError("bool argument incorrect type %d", int(v->Kind()));
      return false;
    case VALUE_PTR:
      return reinterpret_cast<intptr_t>(v->ptr) > 0;
    case VALUE_INT32:
      // Negative integers are false, unlike in C, which matches the rule for reals.
      return v->int32Value > 0;
    case VALUE_INT64:
      return v->int64Value > 0;
    case VALUE_UNDEFINED:
      return false;
    case VALUE_UNSET:
      ShowRuntimeError("bool argument is unset");
      return false;
    default:
      ShowRuntimeError("bool argument incorrect type %d", int(v->Kind()));
      return false;
  }
}
