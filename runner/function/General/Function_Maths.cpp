// Maths built-ins: random numbers, rounding, powers, single-precision trigonometry, aggregates,
// plane and space geometry, the maths epsilon, and their typed entries.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Function_Services.h"
#include "runner/function/General/Function_General.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

// Pi as the 32-bit float the degree conversions use.
constexpr double kPi = double(3.14159265358979323846f);
// Trigonometry results strictly smaller than this in size become 0; Snap applies it.
constexpr float kTrigSnap = 1e-5f;
// SnapWhole drops a fraction smaller than this. It is coarser than kTrigSnap because the value has
// already been multiplied by a length.
constexpr float kLengthdirSnap = 1e-4f;

// System clock reading in microseconds, taken when Function_Maths_Init runs and 0 before that.
// RandomizeSeed adds it to the timer value.
int64_t s_TimeBase = 0;

// Common exit of the numeric built-ins. The old content is cleared before the kind is overwritten,
// since the kind tells what the value held.
void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result.kind = VALUE_REAL;
  result.real = d;
}

// The result is a real whose number stays as it was (error paths).
void MarkReal(RValue& result) {
  // The old kind decides whether there is something to free, so this test has to come before the
  // kind changes.
  if (RValue_KindOwns(result.kind)) RValue::Free(&result);
  result.flags = 0;
  result.kind = VALUE_REAL;
}

// Removes rounding noise around zero: the sine of 180 degrees comes out near -8.7e-8, because kPi
// is not exactly pi, and is returned as 0.
double Snap(float v) { return std::fabs(v) < kTrigSnap ? 0.0 : double(v); }

// The arithmetic runs in double and is rounded to float once at the end. Changing the order or the
// precision changes the last digits that scripts see.
float ToRadians(float degrees) { return float(double(degrees) * kPi / 180.0); }
float ToDegrees(float radians) { return float(double(radians) * 180.0 / kPi); }

// ---------------------------------------------------------------- random numbers

void F_Random(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Random_Scaled(Arg_GetReal(args, argc, 0)));
}

// The bounds may come in either order: random_range(10, 4) gives 4 plus a random fraction of 6.
// Equal bounds give that bound but still draw a number, which moves the generator on.
void F_RandomRange(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double a = Arg_GetReal(args, argc, 0);
  double b = Arg_GetReal(args, argc, 1);
  double lo = std::fmin(a, b), hi = std::fmax(a, b);
  SetReal(result, lo + Random_Real(1.0) * (hi - lo));
}

// The argument itself can be drawn, hence the step of one away from zero: irandom(5) asks for 6
// values and gives 0 to 5, while irandom(-5) passes -6 and gives -5 to 0.
void F_IRandom(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int64_t n = Arg_GetInt64(args, argc, 0);
  SetReal(result, double(Random_Int64(n >= 0 ? n + 1 : n - 1)));
}

// Both bounds are included and may be swapped: for 7 and 3 the span is 7 - 3 + 1 = 5, the draw is
// 0 to 4 and the result 3 to 7.
void F_IRandomRange(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int64_t a = Arg_GetInt64(args, argc, 0);
  int64_t b = Arg_GetInt64(args, argc, 1);
  int64_t lo = a < b ? a : b, hi = a < b ? b : a;
  // The span and the final sum use unsigned arithmetic because bounds far apart would overflow a
  // signed subtraction, which is undefined.
  int64_t span = int64_t(uint64_t(hi) - uint64_t(lo) + 1u);
  SetReal(result, double(int64_t(uint64_t(lo) + uint64_t(Random_Int64(span)))));
}

void F_RandomUseOldVersion(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Any number from 1 up selects the old version; 0 and negative numbers switch it off.
  Random_UseOldVersion(Arg_GetInt32(args, argc, 0) >= 1);
  SetReal(result, 0);
}

void F_RandomSetSeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Random_SetSeed(Arg_GetUInt32(args, argc, 0));
  SetReal(result, 0);
}

void F_RandomGetSeed(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  SetReal(result, double(Random_GetSeed()));
}

// A seed from the clock, or the -testseed value so that a test run repeats.
uint32_t RandomizeSeed() {
  uint32_t seed = 0;
  // The test value is returned as given, without the mixing below.
  if (g_FunctionServices.testSeed && g_FunctionServices.testSeed(&seed)) return seed;
  uint64_t t = uint64_t(TimeNowMicros() + s_TimeBase);
  uint32_t lo = uint32_t(t), hi = uint32_t(t >> 32);
  // Folds 64 bits into 32 and crosses the halves of the low word, so that the fast-changing low
  // bits also reach the top. With hi 0 and lo 0x00010002 the result is 0x00030003.
  return (hi + lo) ^ ((lo >> 16) & 0xFFFFu) ^ (lo << 16);
}

void F_Randomize(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  uint32_t seed = RandomizeSeed();
  Random_SetSeed(seed);
  // The seed is handed back so that a script can store it and repeat the run; a double holds any
  // 32-bit seed exactly.
  SetReal(result, double(seed));
}

// The arguments as the pointer array the typed entries take.
std::vector<RValue*> Pointers(int32_t argc, RValue* args) {
  // The entries point into args and copy nothing, so the array is good only while args is. A count
  // of zero or less gives an empty array, whose data must not be read; the typed entries test the
  // count first.
  std::vector<RValue*> values(size_t(argc > 0 ? argc : 0));
  for (int32_t i = 0; i < argc; ++i) values[size_t(i)] = &args[i];
  return values;
}

void F_Choose(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The temporary array lives until the whole call has finished, so its data pointer stays valid
  // inside Random_Choose.
  Random_Choose(result, argc, Pointers(argc, args).data());
}

// ---------------------------------------------------------------- rounding and powers

template <double (*Fn)(double)>
void F_Unary(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Fn is a template argument, so each maths function becomes a built-in of its own with the same
  // signature and no lookup at run time.
  SetReal(result, Fn(Arg_GetReal(args, argc, 0)));
}

double Round(double x) { return double(std::llrint(x)); }
// The fraction keeps the sign of x: -1.25 gives -0.25.
double Frac(double x) {
  double whole;
  return std::modf(x, &whole);
}
double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
// A quotient of natural logarithms, so the last digit can differ from what std::log2 returns.
double Log2(double x) { return std::log(x) / std::log(2.0); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double RadToDeg(double r) { return r * 180.0 / kPi; }

void F_Sqrt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double x = Arg_GetReal(args, argc, 0);
  // A negative number is reported and the script goes on with a result of kind real whose number
  // was not set here.
  if (x < 0) {
    General_ReportError("Cannot apply sqrt to negative number.");
    MarkReal(result);
    return;
  }
  SetReal(result, std::sqrt(x));
}

void F_Power(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double x = Arg_GetReal(args, argc, 0);
  double n = Arg_GetReal(args, argc, 1);
  SetReal(result, std::pow(x, n));
}

// The base comes first: logn(2, 8) is about 3.
void F_Logn(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double n = Arg_GetReal(args, argc, 0);
  double x = Arg_GetReal(args, argc, 1);
  SetReal(result, std::log(x) / std::log(n));
}

// ---------------------------------------------------------------- trigonometry

template <double (*Fn)(double), bool Degrees>
void F_Trig(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The argument is narrowed to float before anything else, Fn runs in double, and its answer is
  // narrowed again before Snap. The result therefore has single precision although it is stored as
  // a double.
  float a = Arg_GetFloat(args, argc, 0);
  if (Degrees) a = ToRadians(a);
  SetReal(result, Snap(float(Fn(double(a)))));
}

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }

// Input outside -1 to 1 is reported and leaves the number of the result alone, unlike F_Arccos,
// which gives 0.
template <bool Degrees>
void F_Arcsin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x = Arg_GetFloat(args, argc, 0);
  if (x < -1.0f || x > 1.0f) {
    General_ReportError("Error in function arcsin().");
    MarkReal(result);
    return;
  }
  float r = float(std::asin(double(x)));
  SetReal(result, Snap(Degrees ? ToDegrees(r) : r));
}

template <bool Degrees>
void F_Arccos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x = Arg_GetFloat(args, argc, 0);
  // Set before the range test so that the error path returns 0; x has already been read by then.
  SetReal(result, 0);
  if (x < -1.0f || x > 1.0f) {
    General_ReportError("Error in function arccos().");
    return;
  }
  float r = float(std::acos(double(x)));
  SetReal(result, Snap(Degrees ? ToDegrees(r) : r));
}

// Takes any number; the angle lies between -90 and 90 degrees, or the same range in radians.
template <bool Degrees>
void F_Arctan(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float r = float(std::atan(double(Arg_GetFloat(args, argc, 0))));
  SetReal(result, Snap(Degrees ? ToDegrees(r) : r));
}

// The y argument comes first, as in std::atan2, and the signs of both pick the quadrant:
// darctan2(1, 0) gives 90 and darctan2(-1, 0) gives -90.
template <bool Degrees>
void F_Arctan2(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float y = Arg_GetFloat(args, argc, 0);
  float x = Arg_GetFloat(args, argc, 1);
  float r = float(std::atan2(double(y), double(x)));
  SetReal(result, Snap(Degrees ? ToDegrees(r) : r));
}

// ---------------------------------------------------------------- aggregates

// The value whose number wins against every earlier best (the first among equals), copied.
void PickValue(RValue& result, int32_t count, RValue** values, bool smallest) {
  if (count <= 0) {
    SetReal(result, 0);
    return;
  }
  // The first value is the starting best, so the loop begins at 1 and a single argument is
  // returned as it is.
  int32_t best = 0;
  double bestValue = Arg_GetRealOf(*values[0], 0);
  for (int32_t i = 1; i < count; ++i) {
    double v = Arg_GetRealOf(*values[i], i);
    // The strict comparison keeps the earlier of two equal values: for the smallest of 4, 2, 2 the
    // second argument wins, not the third.
    if (smallest ? v < bestValue : v > bestValue) best = i, bestValue = v;
  }
  // The chosen argument itself is copied, not the number it was compared by.
  result.CopyFrom(*values[best]);
}

void F_Min(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Math_Min(result, argc, Pointers(argc, args).data());
}

void F_Max(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Math_Max(result, argc, Pointers(argc, args).data());
}

void F_Mean(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // No arguments gives 0 and avoids a division by zero below.
  if (argc <= 0) {
    SetReal(result, 0);
    return;
  }
  double sum = 0;
  for (int32_t i = 0; i < argc; ++i) sum += Arg_GetReal(args, argc, i);
  SetReal(result, sum / argc);
}

// Compares instead of subtracting: a difference such as 0.5 cast to int would become 0 and make
// unequal numbers look equal to qsort.
int CompareReals(const void* a, const void* b) {
  double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  if (x < y) return -1;
  if (x > y) return 1;
  return 0;
}

void F_Median(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc <= 0) {
    SetReal(result, 0);
    return;
  }
  double* values = static_cast<double*>(MemoryManager_SystemAllocOrReport(sizeof(double) * size_t(argc)));
  // The numbers go into a separate array because sorting must not reorder the caller's arguments.
  for (int32_t i = 0; i < argc; ++i) values[i] = Arg_GetReal(args, argc, i);
  std::qsort(values, size_t(argc), sizeof(double), CompareReals);
  // With an even count this is the upper of the two middle values, not their average: 1, 2, 3, 4
  // gives index 2, which is 3. It has to be read before the array is freed.
  double middle = values[argc / 2];
  std::free(values);
  SetReal(result, middle);
}

void F_Clamp(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double x = Arg_GetReal(args, argc, 0);
  double lo = Arg_GetReal(args, argc, 1);
  double hi = Arg_GetReal(args, argc, 2);
  // The lower bound is applied first and the upper one last, so the upper bound wins when they are
  // crossed: clamp(5, 10, 3) goes to 10 and then to 3.
  double m = lo > x ? lo : x;
  SetReal(result, m > hi ? hi : m);
}

void F_Lerp(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double a = Arg_GetReal(args, argc, 0);
  double b = Arg_GetReal(args, argc, 1);
  double t = Arg_GetReal(args, argc, 2);
  // The amount is not limited to 0 to 1, so values outside extend the line: lerp(0, 10, 1.5) gives
  // 15.
  SetReal(result, a + (b - a) * t);
}

// ---------------------------------------------------------------- geometry

float Length(float a, float b, float c = 0) {
  // Squares are summed in double, rounded to float, and the root is rounded to float again. The
  // plane callers leave c at 0, so both the 2D and the 3D distances share this rounding.
  return float(std::sqrt(double(float(double(a) * a + double(b) * b + double(c) * c))));
}

void F_PointDistance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x1 = Arg_GetFloat(args, argc, 0), y1 = Arg_GetFloat(args, argc, 1);
  float x2 = Arg_GetFloat(args, argc, 2), y2 = Arg_GetFloat(args, argc, 3);
  // The differences are taken in float before Length squares them, so coordinates far from the
  // origin lose small offsets.
  SetReal(result, Length(x2 - x1, y2 - y1));
}

void F_PointDistance3d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x1 = Arg_GetFloat(args, argc, 0), y1 = Arg_GetFloat(args, argc, 1), z1 = Arg_GetFloat(args, argc, 2);
  float x2 = Arg_GetFloat(args, argc, 3), y2 = Arg_GetFloat(args, argc, 4), z2 = Arg_GetFloat(args, argc, 5);
  SetReal(result, Length(x2 - x1, y2 - y1, z2 - z1));
}

void F_PointDirection(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x1 = Arg_GetFloat(args, argc, 0), y1 = Arg_GetFloat(args, argc, 1);
  float x2 = Arg_GetFloat(args, argc, 2), y2 = Arg_GetFloat(args, argc, 3);
  SetReal(result, Math_PointDirection(x1, y1, x2, y2));
}

void F_LengthdirX(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float length = Arg_GetFloat(args, argc, 0), direction = Arg_GetFloat(args, argc, 1);
  SetReal(result, Math_LengthdirX(length, direction));
}

void F_LengthdirY(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float length = Arg_GetFloat(args, argc, 0), direction = Arg_GetFloat(args, argc, 1);
  SetReal(result, Math_LengthdirY(length, direction));
}

// Works in double throughout, unlike the normalised form, which reads its arguments as floats.
void F_DotProduct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double x1 = Arg_GetReal(args, argc, 0), y1 = Arg_GetReal(args, argc, 1);
  double x2 = Arg_GetReal(args, argc, 2), y2 = Arg_GetReal(args, argc, 3);
  SetReal(result, x1 * x2 + y1 * y2);
}

void F_DotProduct3d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double x1 = Arg_GetReal(args, argc, 0), y1 = Arg_GetReal(args, argc, 1), z1 = Arg_GetReal(args, argc, 2);
  double x2 = Arg_GetReal(args, argc, 3), y2 = Arg_GetReal(args, argc, 4), z2 = Arg_GetReal(args, argc, 5);
  SetReal(result, x1 * x2 + y1 * y2 + z1 * z2);
}

void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x1 = Arg_GetFloat(args, argc, 0), y1 = Arg_GetFloat(args, argc, 1);
  float x2 = Arg_GetFloat(args, argc, 2), y2 = Arg_GetFloat(args, argc, 3);
  double dot = double(x1) * x2 + double(y1) * y2;
  // Dividing by both lengths leaves the cosine of the angle between the vectors: (1, 0) and (1, 1)
  // give 1 / 1.41421, about 0.7071.
  SetReal(result, dot / (double(Length(x1, y1)) * Length(x2, y2)));
}

void F_DotProduct3dNormalised(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x1 = Arg_GetFloat(args, argc, 0), y1 = Arg_GetFloat(args, argc, 1), z1 = Arg_GetFloat(args, argc, 2);
  float x2 = Arg_GetFloat(args, argc, 3), y2 = Arg_GetFloat(args, argc, 4), z2 = Arg_GetFloat(args, argc, 5);
  double dot = double(x1) * x2 + double(y1) * y2 + double(z1) * z2;
  SetReal(result, dot / (double(Length(x1, y1, z1)) * Length(x2, y2, z2)));
}

// Gives the signed turn from b to a, at least -180 and below 180. For 10 and 350 the difference is
// -340, adding 540 makes 200, and taking off 180 leaves 20.
void F_AngleDifference(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float a = Arg_GetFloat(args, argc, 0), b = Arg_GetFloat(args, argc, 1);
  float d = float(double(a) - double(b));
  float r = float(std::fmod(double(d), 360.0));
  // The remainder keeps its sign and lies between -360 and 360. Adding 540, a full turn plus the
  // 180 removed at the end, makes it positive for the second remainder. Exactly opposite angles
  // end at -180.
  r = float(double(r) + 540.0);
  r = float(std::fmod(double(r), 360.0));
  SetReal(result, double(r) - 180.0);
}

// ---------------------------------------------------------------- the maths epsilon

void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  double e = Arg_GetReal(args, argc, 0);
  // Written as a negated range test so that NaN is refused too. A refused value leaves the epsilon
  // as it was, without a report.
  if (!(e >= 0.0 && e < 1.0)) return;
  // Zero is accepted but stored as 1e-11, so this setter never makes the epsilon zero.
  g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, g_MathEpsilon); }


}  // namespace

// ---------------------------------------------------------------- typed entries

int64_t Random_Int64(int64_t m) {
  // Returns before drawing, so the generator does not move, and keeps the remainder below from
  // dividing by zero.
  if (m == 0) return 0;
  // The low word is drawn first. Swapping the two draws would change the numbers a given seed
  // produces.
  uint32_t lo = Random_Next();
  uint32_t hi = Random_Next();
  // The top bit is masked off, leaving 63 bits, so the remainder fits a signed 64-bit number.
  uint64_t x = (uint64_t(hi & 0x7FFFFFFFu) << 32) | lo;
  // Negating in unsigned arithmetic also works for the smallest int64, whose positive counterpart
  // does not fit a signed number.
  uint64_t magnitude = m < 0 ? 0u - uint64_t(m) : uint64_t(m);
  int64_t r = int64_t(x % magnitude);
  // The result takes the sign of m and stays short of it: 6 gives 0 to 5, and -6 gives -5 to 0.
  return m < 0 ? -r : r;
}

double Random_Scaled(double n) { return Random_Real(1.0) * n; }

// Same inclusive rule as F_IRandom. The step of one is made in 64 bits, so the largest and
// smallest int32 do not overflow, and the result always fits int32 again.
int32_t Random_Integer(int32_t n) {
  int64_t m = n >= 0 ? int64_t(n) + 1 : int64_t(n) - 1;
  return int32_t(Random_Int64(m));
}

void Random_Choose(RValue& result, int32_t count, RValue** values) {
  if (count <= 0) {
    SetReal(result, 0);
    return;
  }
  int32_t i = int32_t(Random_UInt(count));
  // Keeps the index inside the array should the draw reach count.
  if (i > count - 1) i = count - 1;
  // The winner is copied, so the caller's values stay untouched.
  result.CopyFrom(*values[i]);
}

double Math_Abs(double x) { return std::fabs(x); }
double Math_Sign(double x) { return x > 0 ? 1.0 : (x == 0 ? 0.0 : -1.0); }
double Math_Cos(double radians) {
  double c = std::cos(radians);
  // Snaps in double with no rounding to float, so its digits can differ from those of the cos
  // built-in.
  return std::fabs(c) < 1e-5 ? 0.0 : c;
}
double Math_DegToRad(double degrees) { return degrees * kPi / 180.0; }
void Math_Min(RValue& result, int32_t count, RValue** values) { PickValue(result, count, values, true); }
void Math_Max(RValue& result, int32_t count, RValue** values) { PickValue(result, count, values, false); }

float Math_PointDirection(float x1, float y1, float x2, float y2) {
  float dx = x2 - x1, dy = y2 - y1;
  // A vertical line is answered exactly, without atan2. With y growing downwards, down is 270 and
  // up is 90; identical points give 0.
  if (dx == 0) return dy > 0 ? 270.0f : (dy < 0 ? 90.0f : 0.0f);
  float d = float(double(float(std::atan2(double(dy), double(dx)))) * 180.0 / kPi);
  // atan2 turns the other way because y points down, so the angle is mirrored into 0 to 360: from
  // (0, 0) to (1, 1) it finds 45 and returns 315, and to (1, -1) it finds -45 and returns 45.
  return d <= 0 ? -d : float(360.0 - double(d));
}

namespace {
float SnapWhole(float v) {
  float whole;
  float frac = std::modf(v, &whole);
  return std::fabs(frac) < kLengthdirSnap ? whole : v;
}
}  // namespace

float Math_LengthdirX(float length, float direction) {
  return SnapWhole(float(std::cos(double(ToRadians(direction)))) * length);
}

float Math_LengthdirY(float length, float direction) {
  // Negated because y grows downwards, matching Math_PointDirection: length 10 at direction 90
  // gives -10, which is up.
  return SnapWhole(-(float(std::sin(double(ToRadians(direction)))) * length));
}

float Math_FloorF(float x) { return std::floor(x); }

// ---------------------------------------------------------------- registration

void Function_Maths_Init() {
  // Has to be set before a script calls randomize, as RandomizeSeed reads it.
  s_TimeBase = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  // The number after each handler is its argument count; -1 goes with handlers that work through
  // argc themselves.
  Function_Add("random", F_Random, 1, 0);
  Function_Add("random_range", F_RandomRange, 2, 0);
  Function_Add("irandom", F_IRandom, 1, 0);
  Function_Add("irandom_range", F_IRandomRange, 2, 0);
  Function_Add("random_use_old_version", F_RandomUseOldVersion, 1, 0);
  Function_Add("random_set_seed", F_RandomSetSeed, 1, 0);
  Function_Add("random_get_seed", F_RandomGetSeed, 0, 0);
  Function_Add("randomize", F_Randomize, 0, 0);
  Function_Add("randomise", F_Randomize, 0, 0);
  Function_Add("abs", F_Unary<Math_Abs>, 1, 0);
  Function_Add("round", F_Unary<Round>, 1, 0);
  Function_Add("floor", F_Unary<Floor>, 1, 0);
  Function_Add("ceil", F_Unary<Ceil>, 1, 0);
  Function_Add("sign", F_Unary<Math_Sign>, 1, 0);  // the getter reads NaN as 0
  Function_Add("frac", F_Unary<Frac>, 1, 0);
  Function_Add("sqrt", F_Sqrt, 1, 0);
  Function_Add("sqr", F_Unary<Sqr>, 1, 0);
  Function_Add("exp", F_Unary<Exp>, 1, 0);
  Function_Add("ln", F_Unary<Ln>, 1, 0);
  Function_Add("log2", F_Unary<Log2>, 1, 0);
  Function_Add("log10", F_Unary<Log10>, 1, 0);
  Function_Add("sin", F_Trig<Sin, false>, 1, 0);
  Function_Add("cos", F_Trig<Cos, false>, 1, 0);
  Function_Add("tan", F_Trig<Tan, false>, 1, 0);
  Function_Add("arcsin", F_Arcsin<false>, 1, 0);
  Function_Add("arccos", F_Arccos<false>, 1, 0);
  Function_Add("arctan", F_Arctan<false>, 1, 0);
  Function_Add("arctan2", F_Arctan2<false>, 2, 0);
  // The names starting with d use the same templates with Degrees set: the first three convert
  // their argument, the inverse ones their result.
  Function_Add("dsin", F_Trig<Sin, true>, 1, 0);
  Function_Add("dcos", F_Trig<Cos, true>, 1, 0);
  Function_Add("dtan", F_Trig<Tan, true>, 1, 0);
  Function_Add("darcsin", F_Arcsin<true>, 1, 0);
  Function_Add("darccos", F_Arccos<true>, 1, 0);
  Function_Add("darctan", F_Arctan<true>, 1, 0);
  Function_Add("darctan2", F_Arctan2<true>, 2, 0);
  Function_Add("degtorad", F_Unary<Math_DegToRad>, 1, 0);
  Function_Add("radtodeg", F_Unary<RadToDeg>, 1, 0);
  Function_Add("power", F_Power, 2, 0);
  Function_Add("logn", F_Logn, 2, 0);
  Function_Add("min", F_Min, -1, 0);
  Function_Add("max", F_Max, -1, 0);
  // The fixed three-argument forms share the handlers of min and max.
  Function_Add("min3", F_Min, 3, 0);
  Function_Add("max3", F_Max, 3, 0);
  Function_Add("mean", F_Mean, -1, 0);
  Function_Add("median", F_Median, -1, 0);
  Function_Add("choose", F_Choose, -1, 0);
  Function_Add("clamp", F_Clamp, 3, 1);
  Function_Add("lerp", F_Lerp, 3, 1);
}

void Function_Geometry_Maths_Init() {
  Function_Add("point_distance", F_PointDistance, 4, 0);
  Function_Add("point_direction", F_PointDirection, 4, 0);
  Function_Add("lengthdir_x", F_LengthdirX, 2, 0);
  Function_Add("lengthdir_y", F_LengthdirY, 2, 0);
  Function_Add("point_distance_3d", F_PointDistance3d, 6, 0);
  Function_Add("dot_product", F_DotProduct, 4, 0);
  // Both spellings of each normalised product lead to one handler, so a change reaches both.
  Function_Add("dot_product_normalised", F_DotProductNormalised, 4, 0);
  Function_Add("dot_product_normalized", F_DotProductNormalised, 4, 0);
  Function_Add("dot_product_3d", F_DotProduct3d, 6, 0);
  Function_Add("dot_product_3d_normalised", F_DotProduct3dNormalised, 6, 0);
  Function_Add("dot_product_3d_normalized", F_DotProduct3dNormalised, 6, 0);
  Function_Add("math_set_epsilon", F_MathSetEpsilon, 1, 0);
  Function_Add("math_get_epsilon", F_MathGetEpsilon, 0, 0);
  Function_Add("angle_difference", F_AngleDifference, 1, 0);
}
