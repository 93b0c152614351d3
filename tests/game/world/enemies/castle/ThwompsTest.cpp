// The thwomp: what sets it off, its drop and crash, the pause and the rise back home.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

using ThwompsTest = WalkersArena;

TEST_F(ThwompsTest, OnlyAPlayerBelowInsideTheBandSetsItOff) {
  struct Row {
    double dx, y;
    bool drops;
  };
  const Row rows[] = {{-39, 120, true}, {71, 120, true},  {16, 120, true},  {-40, 120, false},
                      {72, 120, false}, {16, 60, false}, {16, 40, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dx * 1000 + r.y);
    CInstance* t = game.Create(obj_thwomp, 200, 60);
    PinnedPlayer(200 + r.dx, r.y);
    game.Step();
    EXPECT_EQ(Num(t, "ready"), r.drops ? 1 : 0);
    EXPECT_EQ(Num(t, "image_index"), r.drops ? 1 : 0);
    EXPECT_EQ(Num(t, "y"), 60);
    Remove(obj_zazev);
    Remove(obj_solid);
    game.Builtin("instance_destroy", {}, t);
  }
}

TEST_F(ThwompsTest, ItCrashesDownWaitsAndRisesHomeIgnoringThePlayerMeanwhile) {
  game.Record({"audio_play_sound"});
  Floor(64, 208, 164);
  CInstance* t = game.Create(obj_thwomp, 100, 36);
  Player(160, 132);  // below it, inside the band, all along
  game.Step();
  ASSERT_EQ(Num(t, "ready"), 1);
  double fastest = 0;
  int fall = StepsUntil(
      [&] {
        fastest = std::max(fastest, Num(t, "vspeed"));
        return Num(t, "ready") != 1;
      },
      100);
  ASSERT_GT(fall, 0);
  EXPECT_EQ(Num(t, "ready"), 2);
  EXPECT_EQ(Num(t, "y"), 132);
  EXPECT_LE(fastest, 4.25);
  EXPECT_GT(fastest, 4);
  EXPECT_EQ(Plays(snd_thwomp), 1);
  std::set<std::pair<double, double>> puffs;
  for (CInstance* s : game.Instances(obj_smoke)) puffs.insert({Num(s, "xstart"), Num(s, "ystart")});
  EXPECT_EQ(puffs, (std::set<std::pair<double, double>>{{96, 148}, {120, 148}}));

  game.Step(59);
  EXPECT_EQ(Num(t, "ready"), 2);
  EXPECT_EQ(Num(t, "image_index"), 1);
  game.Step();
  EXPECT_EQ(Num(t, "ready"), 3);
  EXPECT_EQ(Num(t, "image_index"), 0);
  EXPECT_EQ(Num(t, "y"), 131);
  int rise = StepsUntil([&] { return Num(t, "ready") != 3; }, 200);
  EXPECT_EQ(rise, 96);  // 95 pixels at one a step, then home
  EXPECT_EQ(Num(t, "ready"), 0);
  EXPECT_EQ(Num(t, "y"), 36);
  EXPECT_EQ(Num(t, "vspeed"), 0);
  EXPECT_EQ(Plays(snd_thwomp), 1);
  game.Step();
  EXPECT_EQ(Num(t, "ready"), 1);  // home, it drops again
}

TEST_F(ThwompsTest, ADropThatLeavesTheRoomDestroysIt) {
  // The view at the room's bottom, so that the thwomp is awake when it leaves.
  CInstance* t = game.Create(obj_thwomp, 100, 0);
  double top = Num(t, "room_height") - game.GlobalAt("view_hview", 0).real();
  game.SetVar(t, "y", top + 36);
  game.SetVar(t, "ystart", top + 36);
  harness::Value id = Id(t);
  game.SetGlobalAt("view_yview", 0, top);
  PinnedPlayer(150, top + 100);  // below it, beside its column
  int gone = StepsUntil(
      [&] {
        game.SetGlobalAt("view_yview", 0, top);
        return !Exists(id);
      },
      400);
  EXPECT_GT(gone, 0);
  game.Builtin("instance_activate_all", {});
  EXPECT_FALSE(Exists(id));  // destroyed, not only put to sleep out of view
  EXPECT_TRUE(PieceFrames(spr_thwomp_parts).empty());
}

}  // namespace
