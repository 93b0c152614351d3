// The zoda pipes: the spawner's walkers, the despawner's mouth, the masher's gore and its walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// Drives the pipes through their timers and collision events and checks the walkers, walls and
// gore that result. Some tests let steps run to measure timing; others fire an alarm or collision
// directly, so that positions and speeds are read before further movement. Sound recording is
// switched on after the base set-up, and the masher test counts on it.
class ZodaPipesTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
};

TEST_F(ZodaPipesTest, ASpawnerLetsItsWalkerOutEvery128Steps) {
  struct Row {
    double obj;  // -1: as created
    int32_t walker;
  };
  // With -1 the spawner keeps the obj it was created with and lets out a zoda; the second row
  // overrides it with a star.
  for (const Row& r : {Row{-1, obj_zoda}, Row{obj_star, obj_star}}) {
    CInstance* spawner = game.Create(obj_morvel_spawner, 96, 96);
    if (r.obj >= 0) game.SetVar(spawner, "obj", r.obj);
    // The walker must be absent after 127 steps and present after one more, which fixes the delay
    // at exactly 128.
    game.Step(127);
    EXPECT_EQ(game.Count(r.walker), 0u) << r.walker;
    game.Step();
    ASSERT_EQ(game.Count(r.walker), 1u) << r.walker;
    CInstance* walker = game.First(r.walker);
    // The walker starts 8 pixels right of and 16 below the pipe's position at (96, 96).
    EXPECT_EQ(Num(walker, "xstart"), 104);
    EXPECT_EQ(Num(walker, "ystart"), 112);
    EXPECT_EQ(game.VarAt(spawner, "alarm", 0).real(), 128);
    // Each one walks left out of the pipe.
    Remove(r.walker);
    // Fired by hand, the alarm gives a fresh walker that has not yet run a step, so hspeed is the
    // value it was released with.
    Alarm(spawner, 0);
    ASSERT_EQ(game.Count(r.walker), 1u) << r.walker;
    EXPECT_EQ(Num(game.First(r.walker), "hspeed"), -1) << r.walker;
    for (int32_t o : {obj_morvel_spawner, obj_zoda, obj_star}) Remove(o);
  }
}

TEST_F(ZodaPipesTest, ADespawnerSwallowsWalkersInsideItsMouth) {
  CInstance* pipe = game.Create(obj_morvel_despawner, 96, 96);
  struct Row {
    int32_t walker;
    double x;
    bool gone;
  };
  // The limit is 16 pixels into the pipe at x 96, and it is strict: 111.9 is swallowed, 112 is
  // not.
  for (const Row& r : {Row{obj_zoda, 111.9, true}, Row{obj_zoda, 112, false}, Row{obj_mushroom, 100, true},
                       Row{obj_star, 112, false}}) {
    CInstance* walker = game.Create(r.walker, r.x, 112);
    // The id is taken beforehand, because the event may destroy the walker and the id can still be
    // looked up afterwards.
    Value id = Id(walker);
    // Zodas are handled by their own collision event, mushrooms and stars by the one for their
    // parent.
    game.Perform(pipe, harness::ev::kCollision, r.walker == obj_zoda ? obj_zoda : obj_powerupparent, walker);
    EXPECT_EQ(Exists(id), !r.gone) << r.walker << " " << r.x;
    if (Exists(id)) game.Builtin("instance_destroy", {}, walker);
  }
}

TEST_F(ZodaPipesTest, EachPipeWallsItselfWithSolids) {
  struct Wall {
    double left, top, right, bottom;
  };
  struct Row {
    int32_t pipe;
    std::vector<Wall> walls;
  };
  // Boxes include their last pixel. The spawner is closed by 8 columns on its right, 120 to 127,
  // the despawner by 8 on its left; the masher has one-pixel walls at the top and both sides and
  // none below.
  const Row rows[] = {{obj_morvel_spawner, {{120, 96, 127, 127}}},
                      {obj_morvel_despawner, {{96, 96, 103, 127}}},
                      {obj_zoda_masher, {{96, 96, 111, 96}, {96, 96, 96, 127}, {111, 96, 111, 127}}}};
  for (const Row& r : rows) {
    CInstance* pipe = game.Create(r.pipe, 96, 96);
    std::vector<std::vector<double>> boxes, want;
    for (CInstance* s : game.Instances(obj_solid))
      boxes.push_back({Num(s, "bbox_left"), Num(s, "bbox_top"), Num(s, "bbox_right"), Num(s, "bbox_bottom")});
    for (const Wall& w : r.walls) want.push_back({w.left, w.top, w.right, w.bottom});
    // Both lists are sorted, so the order in which a pipe makes its walls does not matter.
    std::sort(boxes.begin(), boxes.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(boxes, want) << r.pipe;
    // Removed apart from the pipe, since solids left over would be counted among the next pipe's
    // walls.
    Remove(obj_solid);
    game.Builtin("instance_destroy", {}, pipe);
  }
}

TEST_F(ZodaPipesTest, AMasherThrowsGoreOnlyInViewAndKeepsItsRhythm) {
  struct Row {
    double x;
    size_t pieces;
  };
  // At x 4000 the masher is out of view: no gore and no sound, but its alarm is still set to 128
  // again.
  for (const Row& r : {Row{96, 6}, Row{4000, 0}}) {
    CInstance* masher = game.Create(obj_zoda_masher, r.x, 96);
    game.ClearCalls();
    Alarm(masher, 0);
    EXPECT_EQ(Plays(snd_bleed), r.pieces ? 1 : 0) << r.x;
    EXPECT_EQ(game.Count(obj_bodypart), r.pieces) << r.x;
    if (r.pieces) {
      // Six pieces show five different frames, the last of them twice.
      EXPECT_EQ(PieceFrames(spr_organs), (std::vector<double>{0, 1, 2, 3, 4, 4}));
    }
    EXPECT_EQ(game.VarAt(masher, "alarm", 0).real(), 128) << r.x;
    Remove(obj_bodypart);
    game.Builtin("instance_destroy", {}, masher);
  }
}

TEST_F(ZodaPipesTest, BodyPartsOnTheMasherDoNotFade) {
  CInstance* masher = game.Create(obj_zoda_masher, 96, 96);
  CInstance* part = game.Create(obj_bodypart, 100, 100);
  // Starting from 5, a reading of 256 can only come from the collision setting the alarm anew.
  game.Builtin("alarm_set", {1, 5}, part);
  game.Perform(masher, harness::ev::kCollision, obj_bodypart, part);
  EXPECT_EQ(game.VarAt(part, "alarm", 1).real(), 256);
}

}  // namespace
