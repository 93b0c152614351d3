// Conversions and comparisons of the script object model.
#include "runner/core/javascript/JS_Convert.h"

#include <cmath>
#include <cstring>

#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Wrappers.h"

namespace {
// Converts script values between kinds and compares them by JavaScript-like rules. Objects are
// reduced to primitives by calling their own valueOf or toString through JS_Call, so a conversion
// can run script code and come back pending. Functions that return a status code need it checked
// before out is used. The integer forms all fetch their number through NumberIn, and the
// fixed-width ones then wrap it with Truncate64 and unsigned casts.
bool IsNumberKind(uint32_t k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64; }

// Meant for the three number kinds; any other kind is read as a real. Integers of 64 bits beyond
// 2^53 in magnitude are rounded to the nearest double.
double NumberOf(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_INT32:
      return double(v->int32Value);
    case VALUE_INT64:
      return double(v->int64Value);
    default:
      return v->real;
  }
}

void SetText(RValue* out, const char* text) {
  *out = RValue_Unset();
  RValue::InitString(out, text);
}

// Tries one method of [[DefaultValue]]: 0 a primitive in out, 2 pending, 3 go on.
int32_t TryMethod(QbObjectBase* obj, RValue* out, const char* name, bool* callable) {
  RValue method;
  JS_Get(obj, &method, name);
  *callable = JS_IsCallable(&method);
  if (!*callable) {
    RValue_Clear(&method);
    return 3;
  }
  RValue self = JS_ObjectValue(obj);
  // Starts as undefined, which is a primitive, so a method that returns nothing ends the
  // conversion with undefined and the second method is not tried.
  RValue result = RValue_Undefined();
  int32_t code = JS_Call(&self, &result, static_cast<CScriptRef*>(method.obj), 0, nullptr);
  if (code == JS_PENDING) {
    RValue_Clear(&result);
    return JS_PENDING;
  }
  if (JS_IsPrimitive(&result)) {
    *out = result;
    return 0;
  }
  RValue_Clear(&result);
  // The method returned an object, as the usual valueOf of a plain object does, so the caller
  // moves on to the other method.
  return 3;
}
}  // namespace

// Primitives are copied unchanged and hint matters only for objects. Kinds outside the list, unset
// included, are reported and fail.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
      RValue::CopyConstruct(out, *value);
      return JS_DONE;
    case VALUE_OBJECT:
      return JS_Object_DefaultValue(value->obj, out, hint);
    default:
      JS_ReportAndContinue("unhandled type for F_JS_ToPrimitive (%d)", int(value->Kind()));
      return JS_FAILED;
  }
}

int32_t JS_Object_DefaultValue(QbObjectBase* obj, RValue* out, int32_t hint) {
  // Without a string or number hint, a Date prefers text and any other object prefers a number.
  // The hint only decides which method goes first: VALUE_STRING tries toString then valueOf, and
  // the number kinds the reverse.
  if (hint != VALUE_STRING && hint != VALUE_REAL && hint != VALUE_INT32 && hint != VALUE_INT64)
    hint = obj->className && std::strcmp(obj->className, "Date") == 0 ? VALUE_STRING : VALUE_REAL;
  const char* first = hint == VALUE_STRING ? "toString" : "valueOf";
  const char* second = hint == VALUE_STRING ? "valueOf" : "toString";
  bool callable = false;
  int32_t code = TryMethod(obj, out, first, &callable);
  // Success and a pending exception both stop here, so the second method does not run while an
  // exception is pending.
  if (code != 3) return code;
  code = TryMethod(obj, out, second, &callable);
  return code == 3 ? JS_FAILED : code;
}

bool JS_ToBoolean(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // NaN needs its own test because it compares unequal to 0.0 and would otherwise count as
      // true.
      return !(value->real == 0.0 || std::isnan(value->real));
    case VALUE_INT32:
      return value->int32Value != 0;
    case VALUE_INT64:
      return value->int64Value != 0;
    case VALUE_STRING:
      return RValue_GetText(value)[0] != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return false;
    case VALUE_OBJECT:
      // The content is not consulted, so even a Boolean object that holds false is true.
      return true;
    default:
      JS_ReportAndContinue("unhandled type (%d) for JS_ToBoolean", int(value->Kind()));
      return false;
  }
}

// out must be a different cell from value, because it is overwritten before value's kind is read.
int32_t JS_ToString(RValue* out, const RValue* value) {
  *out = RValue_Unset();
  uint32_t k = value->Kind();
  if (IsNumberKind(k)) {
    double d = NumberOf(value);
    char buffer[256];
    if (std::isnan(d)) {
      SetText(out, "NaN");
    } else if (std::isinf(d)) {
      SetText(out, d > 0 ? "Infinity" : "-Infinity");
    } else if (d == 0.0) {
      // Negative zero compares equal to 0.0, so it also prints as "0" without a sign.
      SetText(out, "0");
    } else {
      NumberToText(buffer, &d, 0, sizeof buffer);
      SetText(out, buffer);
    }
    return JS_DONE;
  }
  switch (k) {
    case VALUE_STRING:
      RValue::CopyConstruct(out, *value);
      return JS_DONE;
    case VALUE_UNDEFINED:
      SetText(out, "undefined");
      return JS_DONE;
    case VALUE_NULL:
      SetText(out, "null");
      return JS_DONE;
    case VALUE_BOOL:
      SetText(out, value->real == 0.0 ? "false" : "true");
      return JS_DONE;
    case VALUE_OBJECT: {
      RValue primitive = RValue_Unset();
      int32_t code = F_JS_ToPrimitive(&primitive, value, VALUE_STRING);
      if (code != JS_DONE) {
        RValue_Clear(&primitive);
        return code;
      }
      // The recursion is one level deep: a successful F_JS_ToPrimitive leaves a primitive, which
      // the cases above turn into text.
      code = JS_ToString(out, &primitive);
      RValue_Clear(&primitive);
      return code;
    }
    default:
      SetText(out, "[[unknown]]");
      return JS_DONE;
  }
}

// Numbers, strings and bools are wrapped by their constructors as a single argument, and objects
// pass through as themselves. Undefined and null have no object form, so they fail and leave out
// untouched.
int32_t F_JS_ToObject(RValue* out, const RValue* value) {
  uint32_t k = value->Kind();
  if (IsNumberKind(k)) {
    JS_Number_Construct(*out, nullptr, nullptr, 1, const_cast<RValue*>(value));
    return JS_DONE;
  }
  switch (k) {
    case VALUE_STRING:
      JS_String_Construct(*out, nullptr, nullptr, 1, const_cast<RValue*>(value));
      return JS_DONE;
    case VALUE_BOOL:
      JS_Boolean_Construct(*out, nullptr, nullptr, 1, const_cast<RValue*>(value));
      return JS_DONE;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return JS_FAILED;
    case VALUE_OBJECT:
      *out = *value;
      return JS_DONE;
    default:
      JS_ReportAndContinue("unhandled type (%d) for F_JS_ToObject", int(k));
      return JS_FAILED;
  }
}

int32_t JS_ToObjectBuiltin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  uint32_t k = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
  if (IsNumberKind(k)) {
    JS_Number_Construct(result, self, other, argc, args);
    return JS_DONE;
  }
  switch (k) {
    case VALUE_STRING:
      JS_String_Construct(result, self, other, argc, args);
      return JS_DONE;
    case VALUE_BOOL:
      JS_Boolean_Construct(result, self, other, argc, args);
      return JS_DONE;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return JS_FAILED;
    case VALUE_OBJECT:
      result = args[0];
      return JS_DONE;
    default:
      JS_ReportAndContinue("Calling ToObject on an unhandled type %d", int(k));
      return JS_DONE;
  }
}

int32_t JS_ToObjectNoWrap(RValue* out, const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
      DebugConsole("should be converting this to a Boolean or Number but they don't exist yet");
      return JS_FAILED;
    case VALUE_STRING:
      DebugConsole("should be converting this to a String but they don't exist yet");
      return JS_FAILED;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return JS_FAILED;
    case VALUE_OBJECT:
      *out = *value;
      return JS_DONE;
    default:
      JS_ReportAndContinue("unhandled type for F_JS_ToObject");
      return JS_FAILED;
  }
}

// Only a non-null object of function kind qualifies. The kinds listed below, unset included,
// answer false quietly, while an unlisted one is also reported.
bool JS_IsCallable(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_OBJECT:
      return value->obj && value->obj->objectKind == OBJECT_KIND_FUNCTION;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_UNSET:
      return false;
    default:
      JS_ReportAndContinue("unhandled type for JS_IsCallable %d", int(value->Kind()));
      return false;
  }
}

bool JS_IsPrimitive(const RValue* value) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
      return true;
    default:
      return false;
  }
}

// Numbers and bools form one group, so an int32 against a real, or a bool against a number, does
// not count as different. The mask lets callers pass kinds that still carry extra bits.
bool JS_TypesDiffer(uint32_t a, uint32_t b) {
  auto group = [](uint32_t k) { return IsNumberKind(k) || k == VALUE_BOOL ? uint32_t(VALUE_REAL) : k; };
  return group(a & VALUE_KIND_MASK) != group(b & VALUE_KIND_MASK);
}

bool JS_StrictEquals(const RValue* a, const RValue* b) {
  if (JS_TypesDiffer(a->Kind(), b->Kind())) return false;
  uint32_t k = a->Kind();
  if (k == VALUE_UNDEFINED || k == VALUE_NULL) return true;
  if (IsNumberKind(k) || k == VALUE_BOOL) {
    double x = RValue_ToReal(a), y = RValue_ToReal(b);
    // NaN equals nothing, itself included.
    return !std::isnan(x) && !std::isnan(y) && x == y;
  }
  if (k == VALUE_STRING) return std::strcmp(RValue_GetText(a), RValue_GetText(b)) == 0;
  if (k == VALUE_OBJECT) return a->obj == b->obj;
  // Kinds without a rule above compare unequal, even when both sides are the same cell.
  return false;
}

void JS_Boolean_Call(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  result = RValue_Bool(argc > 0 && JS_ToBoolean(&args[0]));
}

void JS_Boolean_Construct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The argument is converted before result is written. With no argument the object holds false.
  bool b = argc > 0 && JS_ToBoolean(&args[0]);
  QbObjectBase* obj = JS_NewObject(g_JSBooleanPrototype, "Boolean");
  result = JS_ObjectValue(obj);
  obj->AddBool("[[PrimitiveValue]]", b, 0);
  JS_AttachConstructorSlot(obj);
}

bool JS_IsNotFinite(double d) { return !std::isfinite(d); }

// The search stops at radix, so 'f' gives 15 in radix 16 but -1 in radix 10. Letters match in
// either case, and a radix above 36 acts as 36.
int32_t JS_DigitValue(int32_t c, int32_t radix) {
  static const char lower[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static const char upper[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int32_t i = 0; i < radix && i < 36; ++i)
    if (c == lower[i] || c == upper[i]) return i;
  return -1;
}

bool JS_IsDigitInRadix(int32_t c, int32_t radix) { return JS_DigitValue(c, radix) >= 0; }

// ---------------------------------------------------------------- number forms

namespace {
// The number of `in` through ToNumber: the code, and NaN when it failed.
int32_t NumberIn(const RValue* in, double* d) {
  RValue n = RValue_Real(std::nan(""));
  int32_t code = JS_ToNumber(&n, in);
  *d = n.Kind() == VALUE_REAL ? n.real : std::nan("");
  return code;
}

// Truncated toward zero to 64 bits; magnitudes of 2^63 or more give 0.
int64_t Truncate64(double d) {
  // Written as a negated comparison so that NaN also gives 0; converting NaN or an out-of-range
  // double to int64_t is undefined in C++.
  if (!(std::fabs(d) < 9223372036854775808.0)) return 0;
  return int64_t(d);
}

void SetNumber(RValue* out, double d) {
  // Releases what out owned, so out must be an initialized cell. The callers read their input
  // first, which allows in and out to be the same cell.
  if (RValue_KindOwns(out->kind)) RValue::Free(out);
  *out = RValue_Real(d);
}
}  // namespace

int32_t JS_ToUint32(RValue* out, const RValue* in) {
  double d;
  int32_t code = NumberIn(in, &d);
  if (code != 0) return code;
  SetNumber(out, 0.0);
  if (std::isnan(d) || std::isinf(d) || d == 0.0) return 0;
  // Keeps the low 32 bits of the truncated value: -1 becomes 4294967295 and 4294967297.5 becomes
  // 1.
  out->real = double(uint32_t(uint64_t(Truncate64(d))));
  return 0;
}

int32_t JS_ToInt32(RValue* out, const RValue* in) {
  double d;
  int32_t code = NumberIn(in, &d);
  if (code != 0) return code;
  SetNumber(out, 0.0);
  if (std::isnan(d) || std::isinf(d) || d == 0.0) return 0;
  double whole = d < 0 ? -std::floor(-d) : std::floor(d);
  uint32_t u = uint32_t(uint64_t(Truncate64(whole)));
  // The upper half of the unsigned range maps to negatives: 4294967295 becomes -1 and 2147483648
  // becomes -2147483648.
  out->real = u >= 0x80000000u ? double(u) - 4294967296.0 : double(u);
  return 0;
}

// The status code is dropped, so a failed conversion looks like 0 to the caller. Infinities are
// kept, and -2.7 becomes -2 because the floor is taken on the magnitude.
double JS_ToInteger(const RValue* in) {
  double d;
  NumberIn(in, &d);
  if (std::isnan(d)) return 0.0;
  if (std::isinf(d) || d == 0.0) return d;
  return d < 0 ? -std::floor(-d) : std::floor(d);
}

void JS_ToUint16(RValue* out, const RValue* in) {
  double d;
  NumberIn(in, &d);
  SetNumber(out, 0.0);
  if (std::isnan(d) || std::isinf(d) || d == 0.0) return;
  // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535. A failed conversion has already
  // left 0 in out.
  out->real = double(uint16_t(uint64_t(Truncate64(d))));
}

void F_JS_isNaN(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  double d;
  // A missing argument is converted as undefined. A failed conversion leaves NaN, so isNaN answers
  // true and isFinite answers false.
  NumberIn(argc > 0 ? &args[0] : &undefined, &d);
  result = RValue_Bool(std::isnan(d));
}

void F_JS_isFinite(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  double d;
  NumberIn(argc > 0 ? &args[0] : &undefined, &d);
  result = RValue_Bool(!JS_IsNotFinite(d));
}

// The real hint makes an object try valueOf before toString; despite the name, out may still
// receive a string or another primitive.
int32_t JS_ToPrimitiveNumber(RValue* out, const RValue* in) { return F_JS_ToPrimitive(out, in, VALUE_REAL); }
