// The general utility scripts through the running game: the off-view test against view 0, the text
// formatters, the homing turn, the number splitter and the character-range copy.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

class UtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Builtin("math_set_epsilon", {0.00001});  // as the game sets it at start
  }
  std::string Text(const char* script, std::initializer_list<Value> args) { return game.Script(script, args).text(); }
  harness::Game game;
};

TEST_F(UtilityTest, OutsideViewLooksSixteenPixelsBeyondViewZero) {
  CInstance* coin = game.Create(obj_coin, 400, 300);
  double left = game.Var(coin, "bbox_left").real(), right = game.Var(coin, "bbox_right").real();
  double top = game.Var(coin, "bbox_top").real(), bottom = game.Var(coin, "bbox_bottom").real();
  const double w = 200, h = 100;
  game.SetGlobalAt("view_wview", 0, w);
  game.SetGlobalAt("view_hview", 0, h);
  // Each case puts view 0 so that one edge of the box lies `gap` pixels beyond the 16-pixel band.
  struct Case {
    const char* side;
    double xview, yview;
    double expected;
  };
  const double midX = left - w / 2, midY = top - h / 2;
  const Case cases[] = {
      {"inside", midX, midY, 0},
      {"left of the band by 1", right + 17, midY, 1},
      {"on the band's left edge", right + 16, midY, 0},
      {"right of the band by 1", left - w - 17, midY, 1},
      {"on the band's right edge", left - w - 16, midY, 0},
      {"above the band by 1", midX, bottom + 17, 1},
      {"on the band's top edge", midX, bottom + 16, 0},
      {"below the band by 1", midX, top - h - 17, 1},
      {"on the band's bottom edge", midX, top - h - 16, 0},
  };
  for (const Case& c : cases) {
    game.SetGlobalAt("view_xview", 0, c.xview);
    game.SetGlobalAt("view_yview", 0, c.yview);
    Value r = game.Script("outside_view", {}, coin);
    EXPECT_TRUE(game::NumberIs(r, c.expected)) << c.side << ": " << r.text();
  }
}

TEST_F(UtilityTest, AddZerosPadsWithZeros) {
  struct Case {
    Value value;
    double digits;
    const char* expected;
  };
  const Case cases[] = {
      {7, 3, "007"}, {1234, 3, "1234"}, {-5, 3, "0-5"}, {0, 8, "00000000"}, {"a b", 3, "a0b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text("string_add_zeros", {c.value, c.digits}), c.expected) << c.value.text();
}

TEST_F(UtilityTest, MakeWidthBreaksBeforeWordsThatMakeTheTextTooWide) {
  auto width = [&](const char* s) { return game.Builtin("string_width", {s}).real(); };
  struct Case {
    const char* text;
    double width;
    const char* expected;
  };
  const Case cases[] = {
      {"", 1000, " "},
      {"hello world", 1000, "hello world "},
      {"a  b", 1000, "a  b "},  // two blanks hold an empty word
      {"hello world", 0, "#hello #world "},
      {"hello world", width("hello "), "hello #world "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text("string_make_width", {c.text, c.width}), c.expected) << c.text << " in " << c.width;
  EXPECT_EQ(Text("string_make_width", {42, 1000}), " ");
}

TEST_F(UtilityTest, TurnTowardsDirectionTakesTheShortWay) {
  CInstance* rocket = game.Create(obj_coin, 0, 0);
  struct Case {
    double from, target, step, expected;
  };
  const Case cases[] = {
      {10, 350, 5, 5},                 // downward across 0
      {350, 10, 5, 355},               // upward across 0
      {2, 355, 5, 357},                // across 0, wrapped into 0..360
      {100, 110, 5, 105},              //
      {100, 90, 5, 95},                //
      {100, 102, 5, 102},              // within a step: onto the target
      {0, 180, 5, 5},                  // half way round turns upward
      {100, 105.0001, 5, 105},         // more than two epsilons beyond the step: one step
      {100, 105.00001, 5, 105.00001},  // within two epsilons: onto the target
  };
  for (const Case& c : cases) {
    game.SetVar(rocket, "direction", c.from);
    Value r = game.Script("turn_towards_direction", {c.target, c.step}, rocket);
    // direction is kept as a float
    EXPECT_NEAR(game.Var(rocket, "direction").real(), c.expected, 4e-6) << c.from << " to " << c.target;
    EXPECT_TRUE(game::NumberIs(r, 0));
  }
}

TEST_F(UtilityTest, ExplodeSplitsAtTheComma) {
  struct Case {
    const char* text;
    bool first;
    double expected;
  };
  const Case cases[] = {
      {"12,34", true, 12}, {"12,34", false, 34}, {"56", false, 56}, {"56", true, 0}, {"1.5,-2", false, -2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game.Script("string_explode", {c.text, c.first}).real(), c.expected) << c.text << " " << c.first;
}

TEST_F(UtilityTest, CopyImprovedCopiesAnInclusiveRange) {
  struct Case {
    const char* text;
    double from, to;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 2, 4, "bcd"},  {"abcdef", 4, 2, ""},
      {"abcdef", 0, 1, "aa"},                                         // 0 reads the first too
      {"abcdef", 5, 1e9, "ef"}, {"h\xc3\xa9llo", 2, 3, "\xc3\xa9l"},  // characters, not bytes
      {"abc", 2.5, 3, "b"},                                           // positions truncated
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text("string_copy_improved", {c.text, c.from, c.to}), c.expected) << c.text << " " << c.from;
}

}  // namespace
