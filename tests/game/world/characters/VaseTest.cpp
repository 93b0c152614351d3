// The vase shattered by the player or a ghost.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class VaseTest : public PlayArena {};

// Each breaker touches the vase in play: the collision stage finds the vase's event for the ghost
// through obj_original's parent too.
TEST_F(VaseTest, ThePlayerOrAGhostShattersItIntoThreeShards) {
  game.Record({"audio_play_sound"});
  for (int32_t breaker : {obj_zazev, obj_ghost, obj_original}) {
    CInstance* vase = game.Create(obj_vase, 96, 96);
    Value id = Id(vase);
    CInstance* who = breaker == obj_zazev ? Player(104, 80) : game.Create(breaker, 96, 96);
    game.ClearCalls();
    game.Step();
    EXPECT_FALSE(Exists(id)) << breaker;
    EXPECT_EQ(Plays(snd_shatter), 1) << breaker;
    EXPECT_EQ(PieceFrames(spr_vase_parts), (std::vector<double>{0, 1, 2})) << breaker;
    for (CInstance* p : game.Instances(obj_bodypart)) {
      EXPECT_EQ(Num(p, "xstart"), 103.5) << breaker;
      EXPECT_EQ(Num(p, "ystart"), 103.5) << breaker;
    }
    Remove(obj_bodypart);
    game.Builtin("instance_destroy", {}, who);
  }
}

}  // namespace
