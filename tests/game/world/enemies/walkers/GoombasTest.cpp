// The goombas: contract values, death pieces, the paragoomba's hops and wing drop, the bubble's pop.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class GoombasTest : public PlayArena {
 protected:
  // The sorted frames of the body pieces, every one of them of the sprite.
  std::vector<double> OnlyPieceFrames(int32_t sprite) {
    EXPECT_EQ(PieceFrames(sprite).size(), game.Count(obj_bodypart));
    return PieceFrames(sprite);
  }
};

TEST_F(GoombasTest, EachGoombaSetsItsContractAndStartsWalkingTwoStepsLater) {
  struct Row {
    int32_t object;
    double hp;
  };
  for (const Row& r : {Row{obj_goomba, 30}, Row{obj_goomba_rot, 60}, Row{obj_paragoomba, 50}}) {
    CInstance* g = game.Create(r.object, 96, 100);
    const std::pair<const char*, double> want[] = {{"hardness", 0}, {"stomp", 0},   {"direct", -1}, {"hp", r.hp},
                                                   {"maxhp", r.hp}, {"damage", 10}, {"inv", 0}};
    for (const auto& [name, value] : want) EXPECT_EQ(Num(g, name), value) << r.object << " " << name;
    EXPECT_EQ(game.VarAt(g, "alarm", 10).real(), 2) << r.object;
    EXPECT_FLOAT_EQ(Num(g, "image_speed"), 0.15) << r.object;
  }
  CInstance* para = game.First(obj_paragoomba);
  EXPECT_EQ(Num(para, "jumptype"), 0);
  EXPECT_EQ(game.VarAt(para, "alarm", 0).real(), 100);
}

TEST_F(GoombasTest, EachDeathThrowsItsOwnPieces) {
  struct Row {
    int32_t object;
    std::vector<double> frames;
  };
  const Row rows[] = {{obj_goomba, {0, 1, 2, 2}}, {obj_goomba_rot, {1, 4, 5, 5}}, {obj_paragoomba, {0, 1, 2, 2, 3, 3}}};
  for (const Row& r : rows) {
    CInstance* g = game.Create(r.object, 96, 100);
    UserEvent(g, 1);
    EXPECT_EQ(OnlyPieceFrames(spr_goomba_parts), r.frames) << r.object;
    Remove(obj_bodypart);
  }
}

TEST_F(GoombasTest, AParagoombaLeftWithOneToThirtyHitPointsBecomesAGoomba) {
  struct Row {
    double hp;
    bool drops;
  };
  // The hit lock is on, so the enemy's own hit changes nothing and only the wing drop acts.
  for (const Row& r : {Row{31, false}, Row{40, false}, Row{30, true}, Row{10, true}, Row{0.5, true}, Row{0, false}}) {
    CInstance* para = game.Create(obj_paragoomba, 96, 100);
    Value id = Id(para);
    game.SetVar(para, "hp", r.hp);
    game.SetVar(para, "inv", 1);
    game.SetVar(para, "hspeed", 0.5);
    UserEvent(para, 0);
    if (!r.drops) {
      EXPECT_TRUE(Exists(id)) << r.hp;
      EXPECT_EQ(game.Count(obj_goomba), 0u) << r.hp;
      EXPECT_EQ(game.Count(obj_bodypart), 0u) << r.hp;
      game.Builtin("instance_destroy", {}, para);
      continue;
    }
    EXPECT_FALSE(Exists(id)) << r.hp;
    ASSERT_EQ(game.Count(obj_goomba), 1u) << r.hp;
    CInstance* goomba = game.First(obj_goomba);
    EXPECT_EQ(Num(goomba, "hp"), r.hp);
    EXPECT_EQ(Num(goomba, "maxhp"), 50);  // its death will score 500
    EXPECT_EQ(Num(goomba, "hspeed"), 0.5);
    EXPECT_EQ(Num(goomba, "x"), 96);
    EXPECT_EQ(Num(goomba, "y"), 100);
    EXPECT_EQ(OnlyPieceFrames(spr_goomba_parts), (std::vector<double>{3, 3}));  // the wings
    Remove(obj_bodypart);
    game.Builtin("instance_destroy", {}, goomba);
  }
}

TEST_F(GoombasTest, TheHopStartsWithALiftAndTheFlappingWings) {
  CInstance* para = game.Create(obj_paragoomba, 96, 100);
  Alarm(para, 0);
  EXPECT_EQ(Num(para, "vspeed"), -3);
  EXPECT_EQ(Num(para, "y"), 99);
  EXPECT_EQ(Num(para, "sprite_index"), spr_paragoomba2);
  EXPECT_EQ(Num(para, "jumptype"), 1);
}

TEST_F(GoombasTest, EachLandingAdvancesTheHopPhase) {
  struct Row {
    double phase;
    double next;
    double vspeed;  // after the step; 0 when the phase sets none
    int32_t sprite;
    double alarm0;  // -1: not restarted
  };
  const Row rows[] = {{1, 2, -5, spr_paragoomba2, -1},
                      {2, 3, -3, spr_paragoomba2, 100},
                      {3, 0, 0, spr_paragoomba, -1},
                      {0, 0, 0, spr_paragoomba2, -1}};
  Floor(64, 144, 116);
  for (const Row& r : rows) {
    CInstance* para = game.Create(obj_paragoomba, 96, 100);
    game.Builtin("alarm_set", {0, -1}, para);
    game.SetVar(para, "sprite_index", spr_paragoomba2);
    game.SetVar(para, "jumptype", r.phase);
    game.Step();
    EXPECT_EQ(Num(para, "jumptype"), r.next) << r.phase;
    EXPECT_EQ(Num(para, "vspeed"), r.vspeed) << r.phase;
    EXPECT_EQ(Num(para, "sprite_index"), r.sprite) << r.phase;
    EXPECT_EQ(game.VarAt(para, "alarm", 0).real(), r.alarm0) << r.phase;
    game.Builtin("instance_destroy", {}, para);
  }
}

TEST_F(GoombasTest, NoPhaseAdvancesInTheAir) {
  for (double phase : {1.0, 2.0, 3.0}) {
    CInstance* para = game.Create(obj_paragoomba, 200, 40);
    game.SetVar(para, "jumptype", phase);
    game.SetVar(para, "gravity", 0.25);
    game.Step();
    EXPECT_EQ(Num(para, "jumptype"), phase);
    game.Builtin("instance_destroy", {}, para);
  }
}

TEST_F(GoombasTest, APoppedBubbleReleasesAGoombaWalkingTheWayItDrifted) {
  game.Record({"audio_play_sound"});
  for (double drift : {-0.3, 0.0, 0.3}) {
    CInstance* bubble = game.Create(obj_bubblegoomba, 100, 60);
    Value id = Id(bubble);
    game.SetVar(bubble, "hspeed", drift);
    game.ClearCalls();
    UserEvent(bubble, 0);
    EXPECT_FALSE(Exists(id)) << drift;
    EXPECT_EQ(Plays(snd_pop), 1) << drift;
    ASSERT_EQ(game.Count(obj_goomba), 1u) << drift;
    CInstance* goomba = game.First(obj_goomba);
    EXPECT_EQ(Num(goomba, "hspeed"), drift < 0 ? -0.5 : 0.5) << drift;
    EXPECT_EQ(Num(goomba, "x"), 108);
    EXPECT_EQ(Num(goomba, "y"), 68);
    EXPECT_EQ(Num(goomba, "hp"), 30);
    game.Builtin("instance_destroy", {}, goomba);
  }
}

}  // namespace
