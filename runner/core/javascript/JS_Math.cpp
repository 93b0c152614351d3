// The Math object of the script library: its constants and functions.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// The NaN of a missing argument.
double MissingNaN() {
  // The bits are copied because converting the integer would give a large ordinary number. All
  // exponent bits set with a nonzero fraction make a NaN.
  uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// ToNumber of an argument; false after raising TypeError "NoMessage". A pending exception
// leaves the value it has and lets the function finish.
bool ToNumber(const RValue* v, double* out) {
  if (v->Kind() == VALUE_REAL) {
    *out = v->real;
    return true;
  }
  // Starts as NaN so that a conversion which writes nothing still leaves a defined number to
  // compute with.
  RValue n = RValue_Real(std::nan(""));
  int32_t code = JS_ToNumber(&n, v);
  if (code == 1) {
    JS_ThrowTypeError("NoMessage");
    return false;
  }
  *out = n.Kind() == VALUE_REAL ? n.real : std::nan("");
  return true;
}

using Unary = double (*)(double);

// The function is a template argument, so each instance is a separate native function with the
// signature the function table needs.
template <Unary F>
void OneArgument(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Set before the checks, so both early returns leave NaN as the result.
  result = RValue_Real(MissingNaN());
  double x;
  if (argc < 1 || !ToNumber(&args[0], &x)) return;
  result = RValue_Real(F(x));
}

// The std names are overloaded; these wrappers give OneArgument one exact double function each.
// Angles are in radians, and input outside a function's domain, such as Sqrt(-1), gives NaN.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// Whether y is an integer through a 32-bit conversion (outside that range: not one), and its low bit.
bool Int32Integer(double y, bool* odd) {
  // Tested before the cast, which is undefined for a double outside the range. The negated form
  // also turns NaN away.
  if (!(y > -2147483649.0 && y < 2147483648.0)) return false;
  int32_t t = int32_t(y);
  *odd = (t & 1) != 0;
  // The low bit is that of the truncated value, so it counts only when this returns true: 3.5 sets
  // odd but is no integer.
  return double(t) == y;
}

bool OddInteger(double y) {
  bool odd = false;
  return Int32Integer(y, &odd) && odd;
}

// Settles the special cases first and leaves the ordinary ones to std::pow. The order matters: a
// NaN exponent wins over everything, then a zero exponent gives 1 even for a NaN base.
double Pow(double x, double y) {
  const double inf = INFINITY;
  if (std::isnan(y)) return NAN;
  if (y == 0) return 1;
  if (std::isnan(x)) return NAN;
  if (std::isinf(y)) {
    double ax = std::fabs(x);
    // std::pow would give 1 for this case.
    if (ax == 1) return NAN;
    // True for a base above 1 with +infinity or below 1 with -infinity: 0.5 to the -infinity
    // compares false with false and grows.
    bool grows = (ax > 1) == !std::signbit(y);
    return grows ? inf : 0.0;
  }
  if (x == inf) return y > 0 ? inf : 0.0;
  if (x == -inf) {
    // An odd exponent keeps the sign of the base: -infinity to the 3 is -infinity, to the 2 it is
    // +infinity.
    if (y > 0) return OddInteger(y) ? -inf : inf;
    return OddInteger(y) ? -0.0 : 0.0;
  }
  // Both zeros equal 0, so the sign bit has to tell them apart.
  if (x == 0 && !std::signbit(x)) return y > 0 ? 0.0 : inf;
  if (x == 0) {
    if (y > 0) return OddInteger(y) ? -0.0 : 0.0;
    return OddInteger(y) ? -inf : inf;
  }
  if (!std::signbit(x)) return std::pow(x, y);
  // A negative base has a real result only for an integer exponent: -2 to the 3 is -8, -2 to the
  // 0.5 is NaN.
  bool odd = false;
  return Int32Integer(y, &odd) ? std::pow(x, y) : NAN;
}

void MathAtan2(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  result = RValue_Real(MissingNaN());
  double y, x;
  if (argc < 2 || !ToNumber(&args[0], &y) || !ToNumber(&args[1], &x)) return;
  result = RValue_Real(std::atan2(y, x));
}

void MathPow(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  result = RValue_Real(MissingNaN());
  double y, x;
  // The exponent is converted before the base, so when neither converts it is the exponent that
  // raises the error.
  if (argc < 2 || !ToNumber(&args[1], &y) || !ToNumber(&args[0], &x)) return;
  result = RValue_Real(Pow(x, y));
}

template <bool Max>
void Extreme(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // With no arguments this start value is the result: -infinity for max, +infinity for min.
  double best = Max ? -INFINITY : INFINITY;
  for (int32_t i = 0; i < argc; ++i) {
    double v;
    if (!ToNumber(&args[i], &v)) return;
    // Once best is NaN each comparison with it is false, so it stays, though the remaining
    // arguments are still converted.
    if (std::isnan(v) || (Max ? v > best : v < best)) best = v;
  }
  result = RValue_Real(best);
}

void MathRandom(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { result = RValue_Real(Random_Real(32767)); }

// Through a 32-bit integer, ties to even; NaN, the infinities and out-of-range values give INT32_MIN.
void MathRound(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  result = RValue_Real(MissingNaN());
  double x;
  if (argc < 1 || !ToNumber(&args[0], &x)) return;
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
  // rounding, so 2147483647.4 still fits and 2147483647.5 does not.
  double r = std::nearbyint(x);
  result = RValue_Real(r >= -2147483648.0 && r <= 2147483647.0 ? double(int32_t(r)) : -2147483648.0);
}

struct Function {
  const char* name;
  NativeFunction fn;
};
const Function kFunctions[] = {
    {"abs", OneArgument<Abs>}, {"acos", OneArgument<Acos>},   {"asin", OneArgument<Asin>},
    {"atan", OneArgument<Atan>}, {"atan2", MathAtan2},        {"ceil", OneArgument<Ceil>},
    {"cos", OneArgument<Cos>},   {"exp", OneArgument<Exp>},   {"floor", OneArgument<Floor>},
    {"log", OneArgument<Log>},   {"max", Extreme<true>},      {"min", Extreme<false>},
    {"pow", MathPow},            {"random", MathRandom},      {"round", MathRound},
    {"sin", OneArgument<Sin>},   {"sqrt", OneArgument<Sqrt>}, {"tan", OneArgument<Tan>},
};
const struct {
  const char* name;
  double value;
} kConstants[] = {
    {"E", 2.718281828459045},     {"LN10", 2.302585092994046},  {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};
}  // namespace

// Needs g_JSObjectPrototype to be set already. Attributes of 0 make the members neither
// enumerable, configurable nor writable.
void JS_Math_Setup() {
  QbObjectBase* math = JS_NewObject(g_JSObjectPrototype, "Math");
  for (const auto& c : kConstants) math->AddReal(c.name, c.value, 0);
  for (const Function& f : kFunctions) math->AddObject(f.name, JS_NewFunctionObject(f.fn, 0, false), 0);
  if (g_GlobalObject) g_GlobalObject->AddObject("Math", math, 0);
}
