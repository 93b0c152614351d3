// The game's code helpers: reading and writing variables of self and other by target.
#include <gtest/gtest.h>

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

}  // namespace
