// The checkpoint and the goal post: what a touch saves or starts, and which flag each pole shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Checks the two poles by performing their events on a prepared room and reading the globals,
// flags, sounds and flashes that follow. SetUp leaves one player, which most tests hand straight
// to the pole's collision event instead of moving it there. The flash made by a touch is shared
// state: while one exists a checkpoint ignores touches, so tests clear flashes between touches
// that are meant to count. Sounds are counted from recorded calls, so recording must be on before
// the touch.
class CheckpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.GoTo(rm_template);
    // Players placed by the room go first, so the one created next is the only one.
    for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
    player = game.Create(obj_zazev, 60, 100);
    game.SetVar(player, "disablecontrols", 1);
    game.Create(obj_solid, 44, 132);  // it stands here, away from the poles
    game.SetGlobal("section", "Bonus");
  }
  double Var(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  void ClearFlashes() {
    for (CInstance* f : game.Instances(obj_spinthump)) game.Builtin("instance_destroy", {}, f);
  }
  size_t Whistles() { return harness::CountCalls(game, "audio_play_sound", snd_whistle); }
  // Runs the collision event with the player as the other instance, wherever the two stand.
  void Touch(CInstance* checkpoint) { game.Perform(checkpoint, harness::ev::kCollision, obj_zazev, player); }

  harness::Game game;
  CInstance* player = nullptr;
};

TEST_F(CheckpointTest, ATouchSavesThePlaceTheSectionTheSwitchAndTheWater) {
  struct Case {
    bool water;
    double wantWater;
  };
  for (Case k : {Case{true, 150}, Case{false, -1}}) {
    SCOPED_TRACE(k.water);
    // The globals outlive a case: without this reset the second case would still hold the 150
    // saved by the first, and could not show that no water gives -1.
    game.SetGlobal("waterlevelprev", -1);
    game.SetGlobal("onoffblock", 1);
    game.SetGlobal("health", 10);
    CInstance* water = k.water ? game.Create(obj_watershader, 0, 180) : nullptr;
    // The target differs from the water's own y of 180, so the saved 150 shows which of the two is
    // kept.
    if (water) game.SetVar(water, "target", 150);
    CInstance* cp = game.Create(obj_checkpoint, 200, 120);
    EXPECT_EQ(Var(cp, "sprite_index"), spr_flag_zovivu);
    EXPECT_FLOAT_EQ(Var(cp, "image_speed"), 0.15);
    game.ClearCalls();
    game.Record({"audio_play_sound"});
    Touch(cp);
    EXPECT_EQ(Var(cp, "sprite_index"), spr_flag_zazev);
    // The saved point is 8 right of and 16 below the pole's origin: 200 + 8 and 120 + 16.
    EXPECT_EQ(game.Global("checkpoint_x").real(), 208);
    EXPECT_EQ(game.Global("checkpoint_y").real(), 136);
    EXPECT_EQ(game.Global("checkpoint_section").text(), "Bonus");
    EXPECT_EQ(game.Global("onoffblockprev").real(), 1);
    EXPECT_EQ(game.Global("waterlevelprev").real(), k.wantWater);
    EXPECT_EQ(game.Global("health").real(), 25);
    EXPECT_EQ(Whistles(), 1u);
    ASSERT_EQ(game.Count(obj_spinthump), 1u);
    CInstance* flash = game.First(obj_spinthump);
    // The flash sits 18 right of and 24 below the pole: 200 + 18 and 120 + 24.
    EXPECT_EQ(Var(flash, "x"), 218);
    EXPECT_EQ(Var(flash, "y"), 144);
    // A flash left over would make the next case's touch count for nothing.
    ClearFlashes();
    game.Builtin("instance_destroy", {}, cp);
    if (water) game.Builtin("instance_destroy", {}, water);
  }
}

TEST_F(CheckpointTest, NoTouchCountsWhileAFlashPlaysOrOnTheTakenPole) {
  CInstance* cp = game.Create(obj_checkpoint, 200, 120);
  // Far from the pole: the mere existence of a flash blocks the touch, not its place.
  game.Create(obj_spinthump, 20, 20);
  game.SetGlobal("health", 10);
  Touch(cp);
  EXPECT_EQ(Var(cp, "sprite_index"), spr_flag_zovivu);
  EXPECT_EQ(game.Global("health").real(), 10);
  // Still -4, the value that stands for no checkpoint yet.
  EXPECT_EQ(game.Global("checkpoint_x").real(), -4);

  ClearFlashes();
  Touch(cp);
  EXPECT_EQ(game.Global("health").real(), 25);
  // With the flash gone, the next touch can be refused only because the pole is already taken.
  ClearFlashes();
  game.SetGlobal("health", 10);
  game.Record({"audio_play_sound"});
  Touch(cp);
  EXPECT_EQ(game.Global("health").real(), 10) << "the taken pole refills nothing";
  EXPECT_EQ(Whistles(), 0u);
  EXPECT_EQ(game.Count(obj_spinthump), 0u);
}

TEST_F(CheckpointTest, ALaterCheckpointTakesOver) {
  CInstance* first = game.Create(obj_checkpoint, 100, 120);
  CInstance* second = game.Create(obj_checkpoint, 300, 120);
  Touch(first);
  // Otherwise the first pole's flash would block the second touch.
  ClearFlashes();
  Touch(second);
  EXPECT_EQ(Var(first, "sprite_index"), spr_flag_zovivu);
  EXPECT_EQ(Var(second, "sprite_index"), spr_flag_zazev);
  EXPECT_EQ(game.Global("checkpoint_x").real(), 308);
}

// Here a whole game step finds the overlap and raises the collision, where the other tests perform
// the event directly.
TEST_F(CheckpointTest, ThePlayerTouchingThePoleTakesItInPlay) {
  CInstance* cp = game.Create(obj_checkpoint, 200, 100);  // its box: x 204 to 211, y 109 to 147
  // Its top at y 148 lies just under the box's last row, 147.
  game.Create(obj_solid, 192, 148);
  game.SetVar(cp, "x", 200);
  game.SetVar(player, "x", 208);
  game.SetVar(player, "y", 116);
  game.Step();
  EXPECT_EQ(Var(cp, "sprite_index"), spr_flag_zazev);
  EXPECT_EQ(game.Global("checkpoint_x").real(), 208);
}

TEST_F(CheckpointTest, RoomStartShowsTheSavedCheckpointOfThisSectionAsTaken) {
  struct Case {
    const char* what;
    double x, y;
    const char* section;
    double want;
  };
  // The pole at (200, 120): its box covers x 204 to 211, y 129 to 167.
  const Case cases[] = {
      {"the point it saved", 208, 136, "Bonus", spr_flag_zazev},
      {"its box's corner", 204, 167, "Bonus", spr_flag_zazev},
      {"another section", 208, 136, "Main", spr_flag_zovivu},
      {"beside the box", 212, 136, "Bonus", spr_flag_zovivu},
      {"no checkpoint yet", -4, -4, "Main", spr_flag_zovivu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game.SetGlobal("checkpoint_x", k.x);
    game.SetGlobal("checkpoint_y", k.y);
    game.SetGlobal("checkpoint_section", k.section);
    CInstance* cp = game.Create(obj_checkpoint, 200, 120);
    // Event 4 of the "other" group is Room Start. It is performed by hand after the globals are
    // set, as no room is entered here.
    game.Perform(cp, harness::ev::kOther, 4);
    EXPECT_EQ(Var(cp, "sprite_index"), k.want);
    game.Builtin("instance_destroy", {}, cp);
  }
}

TEST_F(CheckpointTest, BothPolesDrawThePoleThenTheFlagBesideIt) {
  for (int32_t object : {obj_checkpoint, obj_goalpost}) {
    CInstance* pole = game.Create(object, 100, 40);
    // A frame other than 0 shows which sprite follows the instance's image_index: the flag draws
    // frame 2, the pole stays at frame 0.
    game.SetVar(pole, "image_index", 2);
    game.ClearCalls();
    game.Record({"draw_sprite"});
    game.Perform(pole, harness::ev::kDraw, 0);
    ASSERT_EQ(game.Calls().size(), 2u);
    const double pole_[] = {double(object == obj_checkpoint ? spr_checkpoint : spr_goalpost), 0, 100, 40};
    // The flag hangs 10 right of and 16 below the pole's origin: 100 + 10 and 40 + 16.
    const double flag[] = {spr_flag_zovivu, 2, 110, 56};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(game.Calls()[0].args[i].real(), pole_[i]) << object << " pole " << i;
      EXPECT_EQ(game.Calls()[1].args[i].real(), flag[i]) << object << " flag " << i;
    }
  }
}

TEST_F(CheckpointTest, TheGoalEndsTheLevelOnce) {
  CInstance* goal = game.Create(obj_goalpost, 200, 100);
  // Never touched before the checks, yet its flag must change along with the touched one.
  CInstance* other = game.Create(obj_goalpost, 300, 100);
  game.SetGlobal("health", 2);
  game.Record({"audio_play_sound"});
  game.Perform(goal, harness::ev::kCollision, obj_zazev, player);
  EXPECT_EQ(Var(goal, "sprite_index"), spr_flag_zazev);
  EXPECT_EQ(Var(other, "sprite_index"), spr_flag_zazev);
  EXPECT_EQ(game.Count(obj_levelender), 1u);
  EXPECT_EQ(Whistles(), 1u);
  ASSERT_EQ(game.Count(obj_spinthump), 1u);
  EXPECT_EQ(Var(game.First(obj_spinthump), "x"), 218);
  // Later touches on either pole must add no second level ender and no second whistle.
  for (CInstance* pole : {goal, other}) game.Perform(pole, harness::ev::kCollision, obj_zazev, player);
  EXPECT_EQ(game.Count(obj_levelender), 1u);
  EXPECT_EQ(Whistles(), 1u);
}

}  // namespace
