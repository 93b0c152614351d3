// The game's code helpers: reading and writing variables of self and other by target, values as
// text, calls with many arguments; and the harness's rule that every error report fails a test.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <cmath>

#include "game/common/Data.h"
#include "game/common/Script.h"
#include "tests/game/harness/GameHarness.h"

namespace {

TEST(ScriptHelpers, SelfAndOtherTargetsNameTheEventsInstances) {
  harness::Game game;
  ASSERT_TRUE(game.started());
  game.GoTo(rm_template);
  CInstance* a = game.Create(obj_solid, 16, 32);
  CInstance* b = game.Create(obj_solid, 48, 64);
  game::Code c("test", a, b);
  EXPECT_EQ(c.of(game::kSelf, V_x).real(), 16);
  EXPECT_EQ(c.of(game::kOther, V_y).real(), 64);
  c.setOf(game::kOther, V_x, 100);
  c.setOf(game::kSelf, V_y, 7);
  EXPECT_EQ(game.Var(b, "x").real(), 100);
  EXPECT_EQ(game.Var(a, "y").real(), 7);
  EXPECT_EQ(game.Var(a, "x").real(), 16) << "other's write leaves self alone";
}

TEST(ScriptHelpers, TextOfANumberIsHowTheRunnerPrintsIt) {
  harness::Game game;
  struct Case {
    game::Value value;
    const char* text;
  } cases[] = {{3, "3"}, {2.5, "2.50"}, {-1.5, "-1.50"}, {"abc", "abc"}, {true, "1"}, {game::Value(), ""}};
  for (const Case& c : cases) EXPECT_EQ(c.value.text(), c.text) << c.text;
}

TEST(ScriptHelpers, CallsPassEveryArgument) {
  harness::Game game;
  game::Code c("test", nullptr, nullptr);
  game::Value list = c.call(F_ds_list_create);
  std::vector<game::Value> args = {list};
  for (int i = 0; i < 20; ++i) args.push_back(i);
  c.call(F_ds_list_add, args);
  EXPECT_EQ(game.Builtin("ds_list_size", {list}).real(), 20);
  EXPECT_EQ(game.Builtin("ds_list_find_value", {list, 19}).real(), 19);
}

// Numbers compare as the runner compares them, under each tolerance math_set_epsilon takes: equal,
// within it, past it, 1 apart (what the tolerance can never reach), infinite and not a number.
TEST(ScriptHelpers, NumbersCompareUnderTheToleranceAsTheRunnerDoes) {
  harness::Game game;
  const double nan = std::nan(""), inf = HUGE_VAL;
  const double pairs[][2] = {{0, 0},       {0, -0.0},   {3, 3},         {1, 1 + 1e-12}, {1, 1 + 2e-11},  {5, 5 - 1e-6},
                             {0, 0.4},     {0, 0.5},    {0, 0.9999999}, {0, 1},         {1, 0},          {-1, 0},
                             {2.5, 1.5},   {0, -1.5},   {1e9, 1e9 + 1}, {inf, inf},     {inf, 1},        {-inf, 1},
                             {nan, 0},     {0, nan},    {nan, nan}};
  // 0 asks for the smallest tolerance; 1 and more are refused and leave the one before.
  for (double epsilon : {0.0, 0.00001, 0.25, 0.5, 0.9999999, 1.0, 2.0}) {
    game.Builtin("math_set_epsilon", {epsilon});
    for (const auto& p : pairs) {
      for (bool swap : {false, true}) {
        double a = swap ? p[1] : p[0], b = swap ? p[0] : p[1];
        RValue ra = RValue_Real(a), rb = RValue_Real(b);
        int32_t runner = Value_Compare(&ra, &rb);
        EXPECT_EQ(game::CompareNumbers(a, b), runner) << a << " vs " << b << " at " << epsilon;
        // Values of kind real and bool compare so too; NumberIs is their equality.
        game::Value va = a, vb(RValue_Bool(b > 0.5));
        RValue rbool = RValue_Bool(b > 0.5);
        EXPECT_EQ(va < vb, Value_Compare(&ra, &rbool) < 0) << a << " vs bool " << b;
        EXPECT_EQ(va == game::Value(b), runner == 0) << a << " == " << b;
        EXPECT_EQ(game::NumberIs(va, b), runner == 0) << a << " is " << b;
        EXPECT_EQ(game::Above(va, b), runner > 0) << a << " above " << b;
        EXPECT_EQ(game::Below(va, b), runner < 0) << a << " below " << b;
      }
    }
  }
}

// Values of the integer kinds keep the runner's own comparison: an int32 against a real compares
// as single precision, where 2^24 + 1 and 2^24 are the same; an int64 by its whole part.
TEST(ScriptHelpers, IntegerValuesCompareByTheRunnersRules) {
  harness::Game game;
  struct Case {
    RValue value;
    double n;
    bool equal;
  } cases[] = {{RValue_Int32(16777217), 16777216, true},
               {RValue_Int32(3), 3, true},
               {RValue_Int32(3), 3.2, false},
               {RValue_Int64(7), 7.9, true},
               {RValue_Int64(7), 8, false}};
  for (const Case& c : cases) {
    game::Value v(c.value);
    EXPECT_EQ(v == game::Value(c.n), c.equal) << c.n;
    EXPECT_EQ(game::NumberIs(v, c.n), c.equal) << c.n;
  }
}

// A variable's number read in place, its truth and its real: what the copy and the runner give, for
// every kind a variable may hold.
TEST(ScriptHelpers, ANumberReadInPlaceIsWhatItsCopyGives) {
  harness::Game game;
  ASSERT_TRUE(game.started());
  game.GoTo(rm_template);
  game.Builtin("math_set_epsilon", {0.00001});
  game::Code c("test", game.Create(obj_rocket, 16, 32), nullptr);
  const RValue held[] = {RValue_Real(1),        RValue_Real(1.000001), RValue_Real(1.01), RValue_Real(0),
                         RValue_Real(-1),       RValue_Real(0.5),      RValue_Real(0.51), RValue_Bool(true),
                         RValue_Bool(false),    RValue_Int32(1),       RValue_Int32(0),   RValue_Int64(1),
                         RValue_Int64(-1),      RValue_Undefined()};
  for (const RValue& r : held) {
    c.set(V_delay, game::Value(r));
    game::Value copy = c.get(V_delay);
    for (int32_t n : {-1, 0, 1, 2}) {
      EXPECT_EQ(c.is(V_delay, n), game::NumberIs(copy, n)) << copy.text() << " is " << n;
      EXPECT_EQ(game::Code::compareOf(c.self, V_delay, n), game::Value::Compare(copy, n)) << copy.text() << " vs " << n;
    }
    if (!copy.isNumber()) continue;
    EXPECT_EQ(copy.truth(), Value_True(copy.get())) << copy.text();
    EXPECT_EQ(copy.real(), Value_ToReal(copy.get())) << copy.text();
  }
  c.set(V_delay, "1");
  EXPECT_FALSE(c.is(V_delay, 1)) << "a text is no number";
  EXPECT_EQ(game::Code::compareOf(c.self, V_delay, 1), game::Value::Compare(game::Value("1"), 1));
}

// A report through the error trace (a draw error) fails the test as a runtime error does.
void DrawMissingSprite() {
  harness::Game game;
  game.Builtin("draw_sprite", {99999, 0, 0, 0});
}

TEST(GameHarness, EveryErrorReportFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(DrawMissingSprite(), "Trying to draw non-existing sprite.");
}

TEST(GameHarness, AnExpectedErrorIsKeptAndPasses) {
  harness::Game game;
  game.ExpectError("non-existing sprite");
  game.Builtin("draw_sprite", {99999, 0, 0, 0});
  ASSERT_EQ(game.Errors().size(), 1u);
  EXPECT_NE(game.Errors()[0].find("Trying to draw non-existing sprite."), std::string::npos);
}

}  // namespace
