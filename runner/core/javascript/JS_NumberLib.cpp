// Number.prototype (toString with a radix, toFixed, toExponential, toPrecision ...) and the Number constructor.
#include "runner/core/javascript/JS_NumberLib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Wrappers.h"

// Turns numbers into text and back for the script's Number type, and wires up its constructor,
// prototype and constants. The prototype methods take the number from the this object's
// "[[PrimitiveValue]]", check their argument, and then format through ToString, printf formats or
// the two radix digit writers. Failures are raised as script errors and the method returns without
// setting a result. JS_Number_Setup has to run after the prototype records exist; until it does,
// this pointer is null.
CScriptRef* g_JSNumberConstructor = nullptr;

namespace {
// The position of a character is its digit value, up to "z" for 35, the highest digit of radix 36.
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The class is known by its name text, so the prototype passes as well once JS_Number_Setup has
// named it.
bool IsNumberObject(QbObjectBase* obj) { return obj && obj->className && std::strcmp(obj->className, "Number") == 0; }

// The this object's own "[[PrimitiveValue]]" as a number; false (TypeError "NoMessage" raised) when it has none.
bool PrimitiveOf(CInstance* self, double* value) {
  QbObjectBase* obj = JS_SelfObject(self);
  // Stays unset when there is no object or no such own property, and so ends in the TypeError
  // below.
  RValue v = RValue_Unset();
  if (obj) JS_GetOwnProperty(obj, &v, "[[PrimitiveValue]]");
  uint32_t k = v.Kind();
  if (k != VALUE_REAL && k != VALUE_INT32 && k != VALUE_INT64 && k != VALUE_BOOL) {
    JS_ThrowTypeError("NoMessage");
    return false;
  }
  *value = k == VALUE_INT32 ? double(v.int32Value) : k == VALUE_INT64 ? double(v.int64Value) : v.real;
  return true;
}

void SetText(RValue& result, const char* text) {
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

// result becomes ToString of the number.
void SetNumberText(RValue& result, double d) {
  RValue n = RValue_Real(d);
  RValue text = RValue_Unset();
  // On failure or a pending exception result keeps what it had.
  if (JS_ToString(&text, &n) != JS_DONE) return;
  RValue_Clear(&result);
  result = text;
}

// An explicit undefined counts as a missing argument. The count is tested first, so args[0] is not
// read when there is none.
bool IsAbsent(int32_t argc, RValue* args) { return argc < 1 || args[0].Kind() == VALUE_UNDEFINED; }

// Argument 0 as an integer, bounded so that it converts safely.
int32_t IntegerArg(RValue* args) {
  double d = JS_ToInteger(&args[0]);
  // The bounds lie well outside every range the callers accept, so a bad value stays bad: 5000
  // becomes 1000 and is still refused as a radix or a digit count.
  return int32_t(std::max(-1000.0, std::min(1000.0, d)));
}

void ToString(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  if (!IsNumberObject(JS_SelfObject(self))) {
    JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
    return;
  }
  double v = 0;
  if (!PrimitiveOf(self, &v)) return;
  int32_t radix = 10;
  if (argc == 1 && args[0].Kind() != VALUE_UNDEFINED) radix = IntegerArg(args);
  if (radix == 10) {
    SetNumberText(result, v);
    return;
  }
  if (radix < 2 || radix > 36) {
    JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
    return;
  }
  if (std::isnan(v)) {
    SetText(result, "NaN");
    return;
  }
  // Infinities must leave before the digit loops, where the remainder of an infinity is NaN and
  // cannot become a digit index.
  if (std::isinf(v)) {
    SetNumberText(result, v);
    return;
  }
  // The largest double takes 1024 binary digits, so an integer part fits in any radix. The zero
  // fill and the byte kept back at the end terminate the text wherever the digits stop.
  char buffer[1280] = {};
  char* out = buffer;
  char* end = buffer + sizeof buffer - 1;
  // Truncation goes towards zero, so both parts carry the sign of v. It is written once and the
  // digits come from magnitudes: -2.5 in radix 2 splits into -2 and -0.5 and gives "-10.1".
  double integer = std::trunc(v);
  double fraction = v - integer;
  if (v < 0) *out++ = '-';
  JS_RadixIntegerDigits(std::fabs(integer), radix, &out, end);
  if (fraction != 0 && out < end) {
    *out++ = '.';
    JS_RadixFractionDigits(std::fabs(fraction), radix, &out, end);
  }
  SetText(result, buffer);
}

// Gives the same text as toString in radix 10; no locale is consulted.
void ToLocaleString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  double v = 0;
  if (!IsNumberObject(JS_SelfObject(self))) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  if (PrimitiveOf(self, &v)) SetNumberText(result, v);
}

void ValueOf(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  double v = 0;
  if (!IsNumberObject(JS_SelfObject(self))) {
    JS_ThrowTypeError("NoMessage");
    return;
  }
  if (!PrimitiveOf(self, &v)) return;
  RValue_Clear(&result);
  // The result is a real whichever numeric kind was stored.
  result = RValue_Real(v);
}

// Formats x with format and precision into result.
void SetFormatted(RValue& result, const char* format, int32_t precision, double x) {
  char buffer[256] = {};
  std::snprintf(buffer, sizeof buffer, format, precision, x);
  SetText(result, buffer);
}

// The digit count is checked before the this object, so a bad count raises RangeError even when
// this holds no number. Without an argument there are no decimals; 3.14159 with 2 gives "3.14".
void ToFixed(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  int32_t digits = argc > 0 ? IntegerArg(args) : 0;
  if (digits < 0 || digits > 20) {
    JS_ThrowRangeError("Number.prototype.toFixed fraction digits should be >= 1 and <= 20");
    return;
  }
  double x = 0;
  if (!PrimitiveOf(self, &x)) return;
  if (std::isnan(x)) {
    SetText(result, "NaN");
  } else if (std::fabs(x) >= 1e21) {
    // Infinities come this way too. What is left for the fixed format has at most 21 digits before
    // the point and 20 after it, well within the buffer of SetFormatted.
    SetNumberText(result, x);
  } else {
    SetFormatted(result, "%.*f", digits, x);
  }
}

void ToExponential(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  // Used when the argument is missing or undefined. With 2 digits, 1234.5 gives "1.23e+03".
  int32_t digits = 5;
  if (!IsAbsent(argc, args)) {
    digits = IntegerArg(args);
    if (digits < 0 || digits > 20) {
      JS_ThrowRangeError("Number.prototype.toExponential fraction digits should be >= 1 and <= 20");
      return;
    }
  }
  double x = 0;
  if (!PrimitiveOf(self, &x)) return;
  if (std::isnan(x)) {
    SetText(result, "NaN");
  } else {
    SetFormatted(result, "%.*e", digits, x);
  }
}

void ToPrecision(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  double x = 0;
  // With no precision asked for, the text is the ordinary number text, as in toString.
  if (IsAbsent(argc, args)) {
    if (!PrimitiveOf(self, &x)) return;
    if (std::isnan(x)) {
      SetText(result, "NaN");
    } else {
      SetNumberText(result, x);
    }
    return;
  }
  int32_t precision = IntegerArg(args);
  if (precision < 1 || precision > 20) {
    JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
    return;
  }
  if (!PrimitiveOf(self, &x)) return;
  if (std::isnan(x)) {
    SetText(result, "NaN");
    return;
  }
  char text[256] = {};
  std::snprintf(text, sizeof text, "%.*g", precision, x);
  int32_t length = int32_t(std::strlen(text));
  // The g format drops trailing zeros, so a short text without a point is written again with
  // decimals: 5 at precision 3 first gives "5", and the 3 - 1 = 2 decimals then make it "5.00".
  if (length < precision && !std::strchr(text, '.')) std::snprintf(text, sizeof text, "%.*f", precision - length, x);
  SetText(result, text);
}

// The methods can be replaced or removed by scripts but are not enumerable, so a walk over
// enumerable keys passes them by.
void AddMethod(QbObjectBase* obj, const char* name, NativeFunction fn, int32_t length) {
  obj->AddObject(name, JS_NewFunctionObject(fn, length, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
}
}  // namespace

// Value must be finite and not negative. The remainders come lowest digit first, so they are
// collected and then written backwards: 6 in radix 2 yields 0, 1, 1 and is written "110". The
// cursor is left after the last digit, and nothing is written at end.
void JS_RadixIntegerDigits(double value, int32_t radix, char** out, char* end) {
  char reversed[1100];
  int32_t n = 0;
  // The body runs once even for 0, which gives the digit "0".
  do {
    reversed[n++] = kDigits[int32_t(std::fmod(value, double(radix)))];
    value = std::floor(value / radix);
  } while (value > 0 && n < int32_t(sizeof reversed));
  while (n > 0 && *out < end) *(*out)++ = reversed[--n];
}

// Takes a fraction from 0 up to but not including 1. Each multiplication lifts the next digit
// above the point: 0.625 in radix 2 gives 1, 0, 1. Many fractions never reach zero exactly in few
// steps, so end also bounds the loop.
void JS_RadixFractionDigits(double fraction, int32_t radix, char** out, char* end) {
  while (fraction > 0 && *out < end) {
    fraction *= radix;
    double digit = std::floor(fraction);
    *(*out)++ = kDigits[int32_t(digit)];
    fraction -= digit;
  }
}

// Number called as a plain function: a primitive number, with 0 for no argument.
void JS_Number_Call(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc < 1) {
    RValue_Clear(&result);
    result = RValue_Real(0);
    return;
  }
  RValue number = RValue_Real(0);
  int code = JS_ToNumber(&number, &args[0]);
  if (code == 1) JS_ThrowTypeError("Could not convert to a number");
  // After an error or with a pending exception result is left as it was.
  if (code != 0) return;
  RValue_Clear(&result);
  result = number;
}

void JS_Number_Setup() {
  QbObjectBase* proto = g_JSNumberPrototype;
  proto->className = "Number";
  // Gives the prototype a number of its own, so valueOf on Number.prototype itself returns 0. A
  // value already there is kept.
  if (!proto->HasOwnProperty("[[PrimitiveValue]]")) proto->AddReal("[[PrimitiveValue]]", 0.0, 0);
  AddMethod(proto, "toString", ToString, 0);
  AddMethod(proto, "toLocaleString", ToLocaleString, 0);
  AddMethod(proto, "valueOf", ValueOf, 0);
  AddMethod(proto, "toFixed", ToFixed, 1);
  AddMethod(proto, "toExponential", ToExponential, 1);
  AddMethod(proto, "toPrecision", ToPrecision, 1);
  CScriptRef* ctor = JS_NewFunctionObject(JS_Number_Call, 0, false);
  g_JSNumberConstructor = ctor;
  // Number inherits from Object.prototype: it has no call, apply or bind.
  ctor->prototype = g_JSObjectPrototype;
  ctor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_Number_Construct);
  // Constructor and prototype refer to each other: this is one direction, the positional slot set
  // below is the other.
  proto->AddObject("constructor", ctor, 0);
  RValue protoValue = JS_ObjectValue(proto);
  JS_SetPositionalSlot(ctor, 0, &protoValue, PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  // Bit patterns state the limits exactly: the largest finite double, about 1.8e308, and the
  // smallest positive one, about 4.9e-324.
  ctor->AddReal("MAX_VALUE", FromBits(0x7FEFFFFFFFFFFFFFull), 0);
  ctor->AddReal("MIN_VALUE", FromBits(0x0000000000000001ull), 0);
  ctor->AddReal("NaN", FromBits(0x7FFFFFFFFFFFFFFFull), 0);
  ctor->AddReal("NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity(), 0);
  ctor->AddReal("POSITIVE_INFINITY", std::numeric_limits<double>::infinity(), 0);
  if (g_GlobalObject) g_GlobalObject->AddObject("Number", ctor, 0);
}
