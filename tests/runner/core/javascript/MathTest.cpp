// The Math object: constants, the C functions, max and min, pow's special cases, round and random.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Random.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Checks the Math object by calling its functions through the script call path with plain doubles.
// Most expectations sit in one table, including places where the results differ from the C
// library's. Separate tests cover the exact bits of the missing-argument NaN, the fixed constants,
// failed argument conversion and the random generator.
class MathTest : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    JS_Math_Setup();
  }
  double Call(const std::string& name, std::vector<double> args) {
    std::vector<RValue> values;
    for (double d : args) values.push_back(RValue_Real(d));
    RValue r = CallPath("Math." + name, RValue_Undefined(), values);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    return r.real;
  }
};
constexpr double kInf = INFINITY;
}  // namespace

// Rounding takes halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and NaN or a value
// beyond the int32 range gives -2147483648. pow(1, infinity) is NaN here, where C's pow gives 1.
TEST_F(MathTest, FunctionsAndSpecialCases) {
  const double nan = NAN;
  struct Case {
    const char* name;
    std::vector<double> args;
    double expected;  // NaN: the result is NaN; zeros compare their sign too
  } cases[] = {
      {"abs", {}, nan},          {"abs", {nan}, nan},         {"abs", {-3}, 3},
      {"sqrt", {kInf}, kInf},    {"floor", {-0.5}, -1},       {"ceil", {-0.5}, -0.0},
      {"atan2", {1}, nan},       {"atan2", {0, -1}, M_PI},    {"exp", {0}, 1},
      {"max", {}, -kInf},        {"min", {}, kInf},           {"max", {1, nan, 3}, nan},
      {"min", {2, 1}, 1},        {"max", {-0.0, 0.0}, -0.0},
      {"pow", {2}, nan},         {"pow", {nan, 0}, 1},        {"pow", {1, kInf}, nan},
      {"pow", {-8, 1.0 / 3}, nan}, {"pow", {-2, 3}, -8},      {"pow", {-kInf, 3}, -kInf},
      {"pow", {-0.0, -3}, -kInf}, {"pow", {0, -1}, kInf},     {"pow", {-2, 4294967296.0}, nan},
      {"pow", {-kInf, 4294967296.0}, kInf}, {"pow", {0.5, -kInf}, kInf}, {"pow", {2, -kInf}, 0},
      {"pow", {kInf, -1}, 0},    {"pow", {-0.0, 3}, -0.0},    {"pow", {2, 10}, 1024},
      {"round", {2.5}, 2},       {"round", {3.5}, 4},         {"round", {-2.5}, -2},
      {"round", {0.5}, 0},       {"round", {nan}, -2147483648.0}, {"round", {1e10}, -2147483648.0},
      {"round", {}, nan},
  };
  for (const Case& c : cases) {
    double r = Call(c.name, c.args);
    // The label shows the first argument only, so rows that differ in the second share one label.
    std::string label = std::string(c.name) + "(" + (c.args.empty() ? "" : std::to_string(c.args[0])) + ")";
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(r)) << label << " gave " << r;
    } else {
      EXPECT_EQ(r, c.expected) << label;
      // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign has to be compared separately, as for
      // ceil(-0.5).
      EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << label;
    }
  }
}

TEST_F(MathTest, MissingArgumentNaNHasItsBitPattern) {
  double r = Call("sqrt", {});
  uint64_t bits;
  // isnan accepts any NaN, so the bits are copied out to tell this all-ones pattern from the usual
  // quiet NaN.
  std::memcpy(&bits, &r, sizeof bits);
  EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
}

TEST_F(MathTest, ConstantsAndFunctionsAreFixed) {
  EXPECT_EQ(Lookup("Math.PI").real, 3.141592653589793);
  EXPECT_EQ(Lookup("Math.LOG10E").real, 0.4342944819032518);
  RValue two = RValue_Real(2);
  QbObjectBase* math = Lookup("Math").obj;
  // A refused write raises nothing when the last argument is false; PI keeping its value is the
  // evidence.
  JS_Put(math, &two, "PI", false);
  EXPECT_EQ(Lookup("Math.PI").real, 3.141592653589793);
  EXPECT_EQ(Lookup("Math.max.length").real, 0);
  EXPECT_STREQ(math->className, "Math");
}

TEST_F(MathTest, ArgumentConversionFailureRaises) {
  // Neither conversion member is callable, so no number can be got from this object.
  QbObjectBase* noNumber = NewObject();
  noNumber->AddReal("toString", 1, 7);
  noNumber->AddReal("valueOf", 1, 7);
  for (const char* name : {"Math.abs", "Math.max", "Math.pow", "Math.round"}) {
    JS_ResetException();
    // The second argument is a valid number, so the exception can only come from the first.
    CallPath(name, RValue_Undefined(), {JS_ObjectValue(noNumber), RValue_Real(1)});
    EXPECT_EQ(PendingName(), "TypeError") << name;
    EXPECT_EQ(PendingMessage(), "NoMessage") << name;
  }
  JS_ResetException();
  // A numeric string is converted: "-4" becomes -4 and then 4.
  EXPECT_EQ(CallPath("Math.abs", RValue_Undefined(), {Str("-4")}).real, 4);
}

TEST_F(MathTest, RandomUsesTheEngineGenerator) {
  Random_SetSeed(1234);
  std::vector<double> first;
  for (int i = 0; i < 20; ++i) first.push_back(Call("random", {}));
  // Setting the same seed again must replay the same 20 numbers, which shows that Math.random
  // draws from the engine's generator.
  Random_SetSeed(1234);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Call("random", {}), first[i]);
  bool aboveOne = false;
  for (double d : first) {
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 32767);
    aboveOne = aboveOne || d >= 1;
  }
  // The results are not limited to the range 0 to 1: at least one of the 20 must reach 1 or more.
  EXPECT_TRUE(aboveOne);
}
