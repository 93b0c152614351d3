// The game's code helpers: reading and writing variables of self and other by target, values as
// text, calls with many arguments; and the harness's rule that every error report fails a test.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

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
