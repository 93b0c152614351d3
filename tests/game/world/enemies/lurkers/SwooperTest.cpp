// The swooper: its contract and death pieces, waiting for a player below, the dive and climb back
// under a ceiling, floors that turn a dive, and the flight out of a room with no ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// A ceiling of solid cells (x 64..159) with its underside at y 47; the swooper hangs from it at (104, 48).
class SwooperTest : public PlayArena {
 protected:
  CInstance* Hanging() {
    Floor(64, 144, 32);
    return game.Create(obj_swooper, 104, 48);
  }
};

TEST_F(SwooperTest, CreateSetsItsContractAndItsDeathThrowsItsPieces) {
  CInstance* e = game.Create(obj_swooper, 104, 100);
  const std::pair<const char*, double> want[] = {
      {"hardness", 0}, {"stomp", 0},          {"direct", -1},           {"hp", 40},      {"maxhp", 40},
      {"damage", 10},  {"image_speed", 0.15}, {"gravity_direction", 90}, {"gravity", 0}, {"inv", 0},
      {"hspeed", 0},   {"vspeed", 0}};
  for (const auto& [name, value] : want) EXPECT_FLOAT_EQ(Num(e, name), value) << name;
  EXPECT_EQ(game.VarAt(e, "alarm", 0).real(), 200);
  UserEvent(e, 1);
  std::vector<double> frames;
  for (CInstance* p : game.Instances(obj_bodypart)) {
    EXPECT_EQ(Num(p, "sprite_index"), spr_swooper_parts);
    frames.push_back(Num(p, "image_index"));
  }
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<double>{0, 1, 1}));
}

TEST_F(SwooperTest, NoPlayerBelowMeansNoDiveAndAnotherLookSixtyStepsLater) {
  struct Row {
    const char* what;
    double playerY;  // < 0: no player
  };
  for (const Row& r : {Row{"none", -1}, Row{"level", 48}, Row{"above", 20}}) {
    CInstance* s = Hanging();
    if (r.playerY >= 0) Floor(192, 208, r.playerY + 32);
    CInstance* p = r.playerY < 0 ? nullptr : Player(200, r.playerY);
    game.Step(200);
    EXPECT_EQ(Num(s, "vspeed"), 0) << r.what;
    EXPECT_EQ(Num(s, "y"), 48) << r.what;
    EXPECT_EQ(Num(s, "sprite_index"), spr_swooper) << r.what;
    EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), 60) << r.what;
    game.Builtin("instance_destroy", {}, s);
    if (p) game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(SwooperTest, APlayerBelowStartsADiveThatTurnsAndClimbsBackUnderTheCeiling) {
  game.Record({"audio_play_sound"});
  CInstance* s = Hanging();
  Floor(160, 380, 32);  // the drift takes it past the first ceiling
  Floor(0, 380, 192);
  Player(200, 160);
  game.Step(199);
  EXPECT_EQ(Num(s, "direct"), 1);  // hanging, it faces the player
  game.Step();
  // Dropped 1 px off the ceiling at 4 a step; the upward gravity took 0.1 before the move.
  EXPECT_NEAR(Num(s, "vspeed"), 3.9, 1e-4);
  EXPECT_NEAR(Num(s, "y"), 48 + 1 + 3.9, 1e-4);
  EXPECT_EQ(Num(s, "sprite_index"), spr_swooper_fly);
  EXPECT_EQ(Plays(snd_swooper), 1);
  EXPECT_NEAR(Num(s, "hspeed"), 0, 1e-6);  // the upward gravity leaves a trace sideways
  game.Step();  // the drift starts one step later (two by the one-stage-per-alarm count)
  EXPECT_NEAR(Num(s, "hspeed"), 1, 1e-6);
  game.Step(38);
  EXPECT_NEAR(Num(s, "vspeed"), 0, 1e-4);  // 40 steps into the dive, 79 px below
  EXPECT_NEAR(Num(s, "y"), 48 + 79, 1e-4);
  double lowest = Num(s, "y");
  game.Step();
  EXPECT_LT(Num(s, "y"), lowest);
  // The climb is capped at -2 in its Step; the runner's gravity then makes it 2.1 a step.
  game.Step(30);
  EXPECT_NEAR(Num(s, "vspeed"), -2.1, 1e-4);
  int steps = 0;
  while (Num(s, "gravity") != 0 && steps++ < 100) game.Step();
  EXPECT_EQ(Num(s, "y"), 48);
  EXPECT_EQ(Num(s, "gravity"), 0);
  EXPECT_EQ(Num(s, "hspeed"), 0);
  EXPECT_EQ(Num(s, "vspeed"), 0);
  EXPECT_EQ(Num(s, "sprite_index"), spr_swooper);
  EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), 120);
  EXPECT_EQ(Plays(snd_swooper), 1);
}

TEST_F(SwooperTest, ASolidCatchesAClimbUnlessItsTopIsFivePixelsInside) {
  struct Row {
    double y;
    bool caught;
  };
  Floor(96, 96, 32);  // underside at 47
  for (const Row& r : {Row{43, true}, Row{42, false}}) {
    CInstance* s = game.Create(obj_swooper, 104, r.y);
    game.SetVar(s, "vspeed", -3);
    game.SetVar(s, "hspeed", 1);
    game.SetVar(s, "gravity", 0.1);
    UserEvent(s, 4);
    EXPECT_EQ(Num(s, "y"), r.caught ? 48 : r.y) << r.y;
    EXPECT_EQ(Num(s, "vspeed"), r.caught ? 0 : -2) << r.y;
    EXPECT_EQ(Num(s, "hspeed"), r.caught ? 0 : 1) << r.y;
    EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), r.caught ? 120 : 200) << r.y;
    game.Builtin("instance_destroy", {}, s);
  }
}

TEST_F(SwooperTest, AFloorWithinTheNextStepTurnsTheDiveUp) {
  struct Row {
    int32_t floor;
    double gap;  // from the swooper's bottom (y 115) to the floor's top
    double vspeed;
  };
  const Row rows[] = {{obj_solid, 3, -0.5}, {obj_solid, 4, 3}, {obj_solidtop, 2, -0.5}};
  for (const Row& r : rows) {
    CInstance* f = game.Create(r.floor, 96, 115 + r.gap);
    CInstance* s = game.Create(obj_swooper, 104, 100);
    game.SetVar(s, "vspeed", 3);
    UserEvent(s, 4);
    EXPECT_EQ(Num(s, "vspeed"), r.vspeed) << r.floor << " " << r.gap;
    EXPECT_NEAR(Num(s, "gravity"), 0.1, 1e-6);
    game.Builtin("instance_destroy", {}, s);
    game.Builtin("instance_destroy", {}, f);
  }
}

TEST_F(SwooperTest, UnderOpenSkyItClimbsOutOfTheRoomAndIsGone) {
  CInstance* s = game.Create(obj_swooper, 104, 48);
  Value id = Id(s);
  game.Step();
  EXPECT_NEAR(Num(s, "gravity"), 0.1, 1e-6);
  game.Step(80);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(game.Count(obj_bodypart), 0u);
}

}  // namespace
