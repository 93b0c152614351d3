// Maths built-ins: random draws, rounding, single-precision trigonometry, aggregates, geometry and the epsilon.
#include <cstring>

#include "GeneralFixture.h"
#include "runner/core/Code/Random.h"
#include "runner/graphics_api/ColourConvert.h"

using namespace generaltest;

namespace {

// Runs the maths built-ins by name and compares their results with expected numbers, in several
// tests by looping over a table of cases. Trigonometry works in single precision, so its expected
// values are rounded through float, while most other results are compared as doubles. Tests that
// need repeatable draws set the seed first. The last test calls the C++ entry points directly.
// Errors() is emptied before each test, so a check for no errors at the end covers the whole test.
struct Unary {
  const char* name;
  double in, want;
};

TEST_F(GeneralTest, RoundingAndSigns) {
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. frac keeps the
  // sign, so -1.25 gives -0.25. The angle conversions use pi at float precision, which is why the
  // expected value is written as a widened float.
  const Unary cases[] = {
      {"round", 2.5, 2},     {"round", 3.5, 4},    {"round", -0.5, 0},   {"round", -2.5, -2},
      {"round", 1.5, 2},     {"round", 0.4, 0},    {"floor", -1.5, -2},  {"ceil", 1.2, 2},
      {"sign", -3, -1},      {"sign", 0, 0},       {"sign", 4, 1},       {"frac", -1.25, -0.25},
      {"frac", 2.75, 0.75},  {"abs", -3, 3},       {"sqr", -3, 9},       {"sqrt", 9, 3},
      {"exp", 0, 1},         {"ln", 1, 0},         {"log10", 1000, 3},   {"log2", 8, 3},
      {"degtorad", 180, double(3.14159265358979323846f)},               {"radtodeg", double(3.14159265358979323846f), 180},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(Num(c.name, {R(c.in)}), c.want) << c.name << "(" << c.in << ")";
  // The logarithm of 0 or of a negative number gives minus infinity or NaN without an error,
  // unlike sqrt, which reports a negative argument.
  EXPECT_EQ(Num("ln", {R(0)}), -INFINITY);
  EXPECT_TRUE(std::isnan(Num("ln", {R(-1)})));
  EXPECT_DOUBLE_EQ(Num("power", {R(2), R(10)}), 1024);
  EXPECT_DOUBLE_EQ(Num("logn", {R(3), R(81)}), 4);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, TrigonometryIsSingleAndSnapped) {
  // The comparison is exact, so dcos(90) must be 0 and not a tiny remainder. For dtan(45) the
  // angle in radians is rounded to float first and the tangent is rounded again, and the expected
  // value repeats both steps.
  const Unary cases[] = {
      {"dcos", 90, 0},         {"dsin", 180, 0},      {"dsin", 90, 1},       {"sin", 0, 0},
      {"cos", 0, 1},           {"darcsin", 1, 90},    {"darccos", -1, 180},  {"darctan", 1, 45},
      {"sin", 1, double(float(std::sin(1.0)))},      {"tan", 0.5, double(float(std::tan(double(0.5f))))},
      {"arctan", 1, double(float(std::atan(1.0)))},  {"dtan", 45, double(float(std::tan(double(float(45 * double(3.14159265358979323846f) / 180)))))},
  };
  for (auto& c : cases) EXPECT_EQ(Num(c.name, {R(c.in)}), c.want) << c.name << "(" << c.in << ")";
  // The arguments come as y, then x: (-1, 0) points along negative y and gives -90 degrees.
  EXPECT_EQ(Num("darctan2", {R(-1), R(0)}), -90);
  EXPECT_EQ(Num("arctan2", {R(0), R(-1)}), double(float(M_PI)));
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, FloatArgumentsRejectStrings) {
  // Even text that looks like a number is refused, and the result is 0. min and max below do
  // accept such text.
  EXPECT_EQ(Num("sin", {S("1")}), 0);
  EXPECT_EQ(Errors(), "sin argument 1 incorrect type (string) expecting a Number (QbTF)\n");
}

TEST_F(GeneralTest, DomainErrorsAreReportedOnce) {
  // The degree forms report under the name of the radian form, so darcsin(-2) names arcsin in its
  // message.
  struct Case {
    const char* name;
    double in;
    const char* message;
  } cases[] = {{"sqrt", -1, "Cannot apply sqrt to negative number."},
               {"arcsin", 1.5, "Error in function arcsin()."},
               {"darcsin", -2, "Error in function arcsin()."},
               {"arccos", 2, "Error in function arccos()."},
               {"darccos", -1.01, "Error in function arccos()."}};
  for (auto& c : cases) {
    Errors().clear();
    // A real is still returned after the error, so a script can carry on with a number.
    EXPECT_EQ(Call(c.name, {R(c.in)}).Kind(), VALUE_REAL) << c.name;
    EXPECT_EQ(Errors(), c.message) << c.name;
  }
  EXPECT_EQ(Num("arccos", {R(2)}), 0);
}

TEST_F(GeneralTest, RandomDrawsStayInRange) {
  Random_SetSeed(12345);
  for (int i = 0; i < 200; ++i) {
    // The integer draws include both ends, so a range from 5 to 5 can give nothing but 5.
    EXPECT_EQ(Num("irandom", {R(0)}), 0);
    EXPECT_EQ(Num("irandom_range", {R(5), R(5)}), 5);
    // Bounds given in reverse are accepted: 3 and 1 draw from 1 to 3.
    double r = Num("irandom_range", {R(3), R(1)});
    EXPECT_TRUE(r >= 1 && r <= 3 && r == std::floor(r)) << r;
    // A negative limit draws from the limit up to 0, here -3 to 0.
    double n = Num("irandom", {R(-3)});
    EXPECT_TRUE(n >= -3 && n <= 0 && n == std::floor(n)) << n;
    // The real-valued draws leave out the upper end, unlike the integer ones.
    double u = Num("random", {R(10)});
    EXPECT_TRUE(u >= 0 && u < 10) << u;
    double v = Num("random_range", {R(4), R(2)});
    EXPECT_TRUE(v >= 2 && v < 4) << v;
  }
}

TEST_F(GeneralTest, IrandomUsesTwoDrawsOfTheGenerator) {
  Random_SetSeed(99);
  uint32_t lo = Random_Next(), hi = Random_Next();
  // The first draw supplies the low 32 bits and the second the high 31. Its top bit is cleared, so
  // the value fits a signed 64-bit integer without turning negative.
  uint64_t x = (uint64_t(hi & 0x7FFFFFFFu) << 32) | lo;
  Random_SetSeed(99);
  EXPECT_EQ(Num("irandom", {R(9)}), double(x % 10));
  Random_SetSeed(99);
  // The range 100 to 110 has 11 values, so the remainder is taken by 11 and added to 100.
  EXPECT_EQ(Num("irandom_range", {R(100), R(110)}), double(100 + x % 11));
}

TEST_F(GeneralTest, SeedsAndRandomize) {
  // The seed is larger than 2147483647, the highest signed 32-bit value, and must come back
  // unchanged.
  Call("random_set_seed", {R(4000000000.0)});
  EXPECT_EQ(Num("random_get_seed", {}), 4000000000.0);
  double first = Num("random", {R(1)});
  Call("random_set_seed", {R(4000000000.0)});
  EXPECT_EQ(Num("random", {R(1)}), first);
  // randomize returns the seed it has just set, so the draws that follow could be repeated later.
  double seed = Num("randomize", {});
  EXPECT_EQ(Num("random_get_seed", {}), seed);
  int32_t a = -1, b = -2;
  ASSERT_TRUE(Function_Find("randomize", &a));
  ASSERT_TRUE(Function_Find("randomise", &b));
  EXPECT_EQ(Function_GetRoutine(a), Function_GetRoutine(b));
}

TEST_F(GeneralTest, ChooseCopiesOneArgument) {
  EXPECT_EQ(Num("choose", {}), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Text(Call("choose", {S("only")})), "only");
  bool seen[3] = {};
  // With 200 draws from three values, the chance that one of them never appears is negligible.
  for (int i = 0; i < 200; ++i) {
    double v = Num("choose", {R(0), R(1), R(2)});
    ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v;
    seen[int(v)] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(GeneralTest, AggregatesKeepTheWinningArgument) {
  EXPECT_EQ(Num("min", {S("7"), R(3)}), 3);
  // The text "7" is compared as a number but returned as it was passed, so the winner keeps its
  // own type.
  EXPECT_EQ(Text(Call("max", {S("7"), R(3)})), "7");
  EXPECT_EQ(Text(Call("min", {S("2"), R(2)})), "2");  // the first of equals wins
  EXPECT_EQ(Num("min", {}), 0);
  EXPECT_EQ(Num("max3", {R(1), R(9), R(4)}), 9);
  EXPECT_EQ(Num("min3", {R(5), R(-2), R(4)}), -2);
  // An even count takes the upper of the two middle values: sorted, 1, 3, 5, 9 gives 5.
  EXPECT_EQ(Num("median", {R(1), R(5), R(3), R(9)}), 5);
  EXPECT_EQ(Num("median", {R(7)}), 7);
  EXPECT_EQ(Num("median", {}), 0);
  EXPECT_EQ(Num("mean", {}), 0);
  EXPECT_EQ(Num("mean", {R(1), R(2), R(6)}), 3);
  // The lower bound is applied first and the upper bound last. With the bounds reversed, 5 is
  // raised to 10 and then cut to 1.
  EXPECT_EQ(Num("clamp", {R(5), R(10), R(1)}), 1);
  EXPECT_EQ(Num("clamp", {R(-5), R(0), R(10)}), 0);
  EXPECT_EQ(Num("clamp", {R(15), R(0), R(10)}), 10);
  // The amount is not limited to the range 0 to 1: 10 + (20 - 10) * 1.5 is 25.
  EXPECT_EQ(Num("lerp", {R(10), R(20), R(1.5)}), 25);
}

TEST_F(GeneralTest, Geometry) {
  // Angles run anticlockwise on a screen whose y grows downwards, so a point below lies at 270
  // degrees and lengthdir_y(10, 90) is -10. angle_difference stays from -180 up to but not
  // including 180, so a half turn gives -180 in both directions.
  struct Case {
    const char* name;
    std::vector<double> in;
    double want;
  } cases[] = {
      {"point_direction", {0, 0, 0, 0}, 0},      {"point_direction", {0, 0, 0, 10}, 270},
      {"point_direction", {0, 0, 0, -10}, 90},   {"point_direction", {0, 0, -1, 0}, 180},
      {"point_direction", {0, 0, 5, 0}, 0},      {"point_direction", {0, 0, 1, -1}, 45},
      {"point_direction", {0, 0, 1, 1}, 315},    {"point_distance", {1, 1, 4, 5}, 5},
      {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
      {"lengthdir_x", {10, 90}, 0},              {"lengthdir_y", {10, 90}, -10},
      {"lengthdir_x", {10, 180}, -10},           {"lengthdir_y", {10, 270}, 10},
      {"lengthdir_x", {1.99999, 0}, double(1.99999f)},
      {"dot_product", {1, 2, 3, 4}, 11},         {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
      {"dot_product_normalised", {2, 0, 0, 3}, 0}, {"dot_product_normalized", {2, 0, 5, 0}, 1},
      {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -4}, -1},
      {"angle_difference", {10, 350}, 20},       {"angle_difference", {350, 10}, -20},
      {"angle_difference", {0, 180}, -180},      {"angle_difference", {180, 0}, -180},
      {"angle_difference", {720, 0}, 0},
  };
  for (auto& c : cases) {
    std::vector<RValue> args;
    for (double d : c.in) args.push_back(R(d));
    EXPECT_EQ(Num(c.name, args), c.want) << c.name;
  }
  // A vector of length zero cannot be normalised. The division gives a value that is not finite,
  // and no error is reported.
  EXPECT_FALSE(std::isfinite(Num("dot_product_normalised", {R(0), R(0), R(1), R(1)})));
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, EpsilonAcceptsOnlyZeroToOne) {
  EXPECT_EQ(Num("math_get_epsilon", {}), 1e-10);
  Call("math_set_epsilon", {R(0)});
  // Zero is accepted but stored as 1e-11, so the epsilon stays above zero.
  EXPECT_EQ(Num("math_get_epsilon", {}), 1e-11);
  Call("math_set_epsilon", {R(0.001)});
  EXPECT_EQ(g_MathEpsilon, 0.001);
  // The values 1 and -0.5 lie outside the accepted range and are ignored without an error, so
  // 0.001 remains.
  Call("math_set_epsilon", {R(1)});
  Call("math_set_epsilon", {R(-0.5)});
  EXPECT_EQ(Num("math_get_epsilon", {}), 0.001);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, TypedEntries) {
  // NaN is neither zero nor greater than zero, and this function gives -1 for it.
  EXPECT_EQ(Math_Sign(NAN), -1);
  EXPECT_EQ(Math_Sign(0), 0);
  EXPECT_EQ(Math_Sign(2), 1);
  EXPECT_EQ(Math_Cos(M_PI / 2), 0);
  EXPECT_EQ(Math_Cos(0), 1);
  EXPECT_EQ(Math_FloorF(-0.5f), -1.0f);
  // The lowest byte and the third byte change places: 44 and 22 swap, while 11 and 33 stay.
  EXPECT_EQ(Colour_SwapRedBlue(0x11223344u), 0x11443322u);
  uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The buffer holds two pixels of four bytes in one row. Bytes 0 and 2 of each pixel swap, and
  // byte 3 keeps its value.
  Pixels_SwapRedBlue(px, 2, 1);
  const uint8_t swapped[8] = {3, 2, 1, 4, 7, 6, 5, 8};
  EXPECT_EQ(std::memcmp(px, swapped, 8), 0);
  // With a height of 0 nothing is written, so the alpha byte is still 4. With a height of 1 the
  // alpha of both pixels becomes 255.
  Pixels_SetOpaque(px, 2, 0);
  EXPECT_EQ(px[3], 4);
  Pixels_SetOpaque(px, 2, 1);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(px[7], 255);
  Random_SetSeed(7);
  for (int i = 0; i < 50; ++i) {
    // A negative limit works here as it does for irandom: the draw lies between the limit and 0,
    // both included.
    int32_t r = Random_Integer(-2);
    EXPECT_TRUE(r >= -2 && r <= 0) << r;
  }
  EXPECT_EQ(Random_Int64(0), 0);
}

}  // namespace
