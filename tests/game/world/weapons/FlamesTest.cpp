// Fire put into the world: flame puffs (start, activation, burning, dying out, ice), the plants'
// fireball, the lotus balls' drift, the panser's fire, orbiting balls and copies, the nozzle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class FlamesTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // A puff as its creator sets it up.
  CInstance* Puff(double x, double y, double hspeed, double vspeed, double depth = 1) {
    CInstance* p = game.Create(obj_flamethrower_fire, x, y);
    game.SetVar(p, "hspeed", hspeed);
    game.SetVar(p, "vspeed", vspeed);
    game.SetVar(p, "depth", depth);
    return p;
  }
  // A goomba standing still that leaves the player alone; with `locked` its hit lock keeps what a
  // hit writes for the test to read.
  CInstance* Goomba(double hardness, bool locked) {
    CInstance* g = game.Create(obj_goomba, 0, 0);
    game.Builtin("alarm_set", {10, -1}, g);
    game.SetVar(g, "stomp", -1);
    game.SetVar(g, "hardness", hardness);
    game.SetVar(g, "inv", locked ? 1 : 0);
    return g;
  }
  // Puts a 16-pixel enemy where the shot's box will overlap it after this step's motion.
  void Over(CInstance* target, CInstance* shot) {
    game.SetVar(target, "x", Num(shot, "x") + 4);
    game.SetVar(target, "y", Num(shot, "y"));
  }
  // Puts the player (32 × 32, origin at its top middle) around the shot.
  void PlayerOver(CInstance* player, CInstance* shot) {
    game.SetVar(player, "x", Num(shot, "x") + 4);
    game.SetVar(player, "y", Num(shot, "y") - 8);
  }
  double ViewBottom() { return game.GlobalAt("view_yview", 0).real() + game.GlobalAt("view_hview", 0).real(); }
  void Clear(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
};

TEST_F(FlamesTest, APuffStartsNearWhereItIsMadeWithItsSoundAndFriction) {
  struct Row {
    double hspeed, vspeed, depth;  // flamethrower, nozzle upwards, engines
  };
  for (const Row& r : {Row{6, 0, 1}, Row{0, -6, 1}, Row{-6, 0, 10}, Row{0, 6, 10}}) {
    for (int i = 0; i < 10; ++i) {
      game.ClearCalls();
      CInstance* p = Puff(100, 80, r.hspeed, r.vspeed, r.depth);
      EXPECT_EQ(Plays(snd_podoboo), 1);
      double dx = Num(p, "x") - 100, dy = Num(p, "y") - 80;
      EXPECT_TRUE(dx >= -2 && dx <= 2 && dx == std::floor(dx)) << dx;
      EXPECT_TRUE(dy >= -2 && dy <= 2 && dy == std::floor(dy)) << dy;
      EXPECT_NEAR(Num(p, "friction"), 0.2, 1e-6);
      EXPECT_EQ(game.VarAt(p, "alarm", 0).real(), 3);
      Clear(obj_flamethrower_fire);
    }
  }
}

// Hit-locked enemies keep the damage written each step; the soft one and the player take the hit.
TEST_F(FlamesTest, APuffBurnsWhatItTouchesFromItsThirdStepOnAndFliesOn) {
  Floor(0, 380, 176);
  CInstance* puff = Puff(60, 120, 2, 0);
  game.SetVar(puff, "friction", 0);
  CInstance* locked = Goomba(0, true);
  CInstance* hard = Goomba(99, true);
  CInstance* soft = Goomba(0, false);
  CInstance* player = Player(0, 0);
  game.SetVar(player, "health", 20);
  Value id = Id(puff);
  for (int step = 1; step <= 5; ++step) {
    for (CInstance* g : {locked, hard, soft}) Over(g, puff);
    PlayerOver(player, puff);
    for (CInstance* g : {locked, hard}) game.SetVar(g, "damage", 10);
    game.Step();
    bool active = step >= 3;
    EXPECT_EQ(Num(puff, "depth"), active ? 0 : 1) << step;
    EXPECT_EQ(Num(locked, "damage"), active ? 5 : 10) << step;
    EXPECT_EQ(Num(hard, "damage"), 10) << step;
    EXPECT_EQ(Num(soft, "hp"), active ? 25 : 30) << step;  // its own 4-step lock spares it after
    EXPECT_EQ(Num(player, "health"), active ? 16 : 20) << step;
    ASSERT_TRUE(Exists(id)) << step;
  }
}

// Each row: a puff created in or on something; whether it is there after its first step.
TEST_F(FlamesTest, APuffDiesOutAtSolidsFacingSlopesAndFloorsItFallsOnto) {
  struct Row {
    const char* what;
    int32_t object;  // -1: nothing there
    double hspeed, vspeed, speed;
    bool survives;
  };
  const Row rows[] = {
      {"slowed down", -1, 0.05, 0, 0, false},    {"flying", -1, 6, 0, 0, true},
      {"in a wall", obj_solid, 6, 0, 0, false},  {"into a slope", obj_slope_r, 6, 0, 0, false},
      {"small slope", obj_slope_sr, 6, 0, 0, false}, {"away from a slope", obj_slope_r, -6, 0, 0, true},
      {"left slope", obj_slope_l, -6, 0, 0, false},  {"away left", obj_slope_sl, 6, 0, 0, true},
      {"falling fast", obj_slope_r, -1, 4, 0, false}, {"falling fast left", obj_slope_sl, 1, 4, 0, false},
      {"falling slowly", obj_slope_r, -1, 2, 0, true}, {"onto a platform", obj_solidtop, 0, 2, 0, false},
      {"up through it", obj_solidtop, 0, -2, 0, true}, {"level through it", obj_solidtop, 6, 0, 0, true},
  };
  for (const Row& r : rows) {
    if (r.object >= 0) game.Create(r.object, 96, 96);
    CInstance* puff = Puff(96, 96, r.hspeed, r.vspeed);
    Value id = Id(puff);
    game.Step();
    EXPECT_EQ(Exists(id), r.survives) << r.what;
    Clear(obj_flamethrower_fire);
    if (r.object >= 0) Clear(r.object);
  }
}

// An engine's puff passes through a wall until it is active, in its third step.
TEST_F(FlamesTest, AnEnginePuffInAWallLastsUntilItIsActive) {
  for (double x = 80; x <= 160; x += 16) game.Create(obj_solid, x, 96);
  CInstance* puff = Puff(100, 96, 0, 0, 10);
  game.SetVar(puff, "speed", 0);
  Value id = Id(puff);
  game.Step(2);
  EXPECT_TRUE(Exists(id));
  game.Step();
  EXPECT_FALSE(Exists(id));
}

TEST_F(FlamesTest, APuffBreaksTheIceItTouches) {
  game.Create(obj_icecoin, 96, 96);
  game.Record({"event_user"});
  for (bool touching : {false, true}) {
    Puff(96, touching ? 96 : 40, 6, 0);
    game.ClearCalls();
    game.Step();
    int hits = 0;
    for (const harness::Call& call : game.Calls())
      if (call.name == "event_user" && call.args.size() == 1 && call.args[0].real() == 0) ++hits;
    EXPECT_EQ(hits, touching ? 1 : 0) << touching;
    Clear(obj_flamethrower_fire);
  }
}

// A puff that melts the ice it touches goes on by what is left there: nothing (it flies on, level
// or falling), or a platform under the ice, which it dies on when falling onto it.
TEST_F(FlamesTest, APuffGoesOnByWhatTheMeltedIceLeaves) {
  struct Row {
    const char* what;
    bool platform;
    double hspeed, vspeed;
    bool survives;
  };
  const Row rows[] = {{"level, ice alone", false, 6, 0, true},
                      {"falling, ice alone", false, 0, 2, true},
                      {"falling onto a platform", true, 0, 2, false},
                      {"rising from a platform", true, 0, -2, true}};
  for (const Row& r : rows) {
    game.Create(obj_icecoin, 96, 96);
    CInstance* platform = r.platform ? game.Create(obj_solidtop, 96, 96) : nullptr;
    Value id = Id(Puff(96, 96, r.hspeed, r.vspeed));
    game.Step();
    EXPECT_EQ(game.Count(obj_icecoin), 0u) << r.what << ": the ice melted";
    EXPECT_EQ(Exists(id), r.survives) << r.what;
    Clear(obj_flamethrower_fire);
    Clear(obj_coin);
    if (platform) game.Builtin("instance_destroy", {}, platform);
  }
}

// Every maker's puff turns once, as it becomes active, by an angle in [-20, 20): the jet fans out
// around the way it was blown.
TEST_F(FlamesTest, EveryKindOfPuffTurnsByLessThan20EitherWayAsItBecomesActive) {
  struct Row {
    const char* what;
    int32_t maker;
    double direct;
    int type, number;  // the maker's event that blows a puff
  };
  const Row rows[] = {{"flamethrower right", obj_flamethrower, 1, harness::ev::kOther, 15},
                      {"flamethrower left", obj_flamethrower, -1, harness::ev::kOther, 15},
                      {"nozzle up", obj_dinoflames, 0, harness::ev::kAlarm, 0},
                      {"nozzle right", obj_dinoflames, 1, harness::ev::kAlarm, 0},
                      {"nozzle left", obj_dinoflames, -1, harness::ev::kAlarm, 0},
                      {"engine left", obj_engine, 0, harness::ev::kOther, 10},
                      {"engine right", obj_engine2, 0, harness::ev::kOther, 10},
                      {"engine up", obj_vengine, 0, harness::ev::kOther, 10},
                      {"engine down", obj_vengine2, 0, harness::ev::kOther, 10}};
  constexpr int kPuffs = 30;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* maker = game.Create(r.maker, 150, 100);
    game.SetVar(maker, "direct", r.direct);
    double sum = 0, least = 360, most = -360;
    for (int i = 0; i < kPuffs; ++i) {
      game.Perform(maker, r.type, r.number);
      for (int alarm : {0, 1}) game.Builtin("alarm_set", {alarm, -1}, maker);  // one puff at a time
      ASSERT_EQ(game.Count(obj_flamethrower_fire), 1u);
      CInstance* puff = game.First(obj_flamethrower_fire);
      ASSERT_NE(Num(puff, "depth"), 0);
      double before = Num(puff, "direction");
      game.Step(3);
      ASSERT_EQ(Num(puff, "depth"), 0);
      double turn = std::remainder(Num(puff, "direction") - before, 360);
      EXPECT_GE(turn, -20 - 1e-4);
      EXPECT_LT(turn, 20);
      sum += turn;
      least = std::min(least, turn);
      most = std::max(most, turn);
      Clear(obj_flamethrower_fire);
    }
    EXPECT_NEAR(sum / kPuffs, 0, 6);
    EXPECT_GT(most - least, 20);  // the turns spread
    Clear(r.maker);
  }
}

TEST_F(FlamesTest, APlantFireballFliesAtOneComesToTheFrontAndBurnsThePlayerEveryStep) {
  CInstance* fire = game.Create(obj_plantfire, 100, 60);
  game.SetVar(fire, "direction", 225);
  EXPECT_NEAR(Num(fire, "speed"), 1, 1e-9);
  CInstance* player = Player(0, 0);
  game.SetVar(player, "invincible", -1);  // star power: the damage written stays to be read
  Value id = Id(fire);
  for (int step = 1; step <= 9; ++step) {
    PlayerOver(player, fire);
    game.SetVar(player, "damage", 1);
    game.Step();
    EXPECT_EQ(Num(fire, "depth"), step >= 8 ? 0 : 11) << step;
    EXPECT_EQ(Num(player, "damage"), 4) << step;
    ASSERT_TRUE(Exists(id));
  }
  EXPECT_NEAR(Num(fire, "x"), 100 - 9 * std::sqrt(0.5), 1e-4);
  game.SetVar(fire, "y", ViewBottom() + 40);
  game.Step();
  EXPECT_FALSE(Exists(id));
}

TEST_F(FlamesTest, LotusBallsAt60And120StopDriftingAfter30StepsOnesAt45Never) {
  struct Row {
    double direction;
    bool stops;
  };
  for (const Row& r : {Row{60, true}, Row{120, true}, Row{45, false}, Row{135, false}}) {
    CInstance* ball = game.Create(obj_lotusball, 180, 140);
    game.SetVar(ball, "direction", r.direction);
    for (int step = 1; step <= 46; ++step) {
      game.Step();
      double h = Num(ball, "hspeed");
      // Set to 0 from the 31st step; the runner's single-precision motion leaves it within 1e-6.
      if (r.stops && step >= 30) {
        EXPECT_NEAR(h, 0, 1e-6) << r.direction << " step " << step;
      }
      if (!r.stops) {
        EXPECT_GT(std::fabs(h), 0.02) << r.direction << " step " << step;
      }
    }
    if (!r.stops) {
      // From its 42nd step on it swings between about 0.0213 and -0.0287 (signs reversed at 135).
      double sign = r.direction < 90 ? 1 : -1, h = Num(ball, "hspeed") * sign;
      EXPECT_TRUE(std::fabs(h - 0.0213) < 0.001 || std::fabs(h + 0.0287) < 0.001) << h;
    }
    Clear(obj_lotusball);
  }
}

TEST_F(FlamesTest, FireBallsBurnThePlayerEachStepOfContact) {
  struct Row {
    int32_t object;
    double damage;
  };
  CInstance* player = Player(0, 0);
  game.SetVar(player, "invincible", -1);  // star power: the damage written stays
  for (const Row& r : {Row{obj_lotusball, 4}, Row{obj_panserfire, 4}, Row{obj_firebarball, 3}}) {
    CInstance* ball = game.Create(r.object, 150, 100);
    if (r.object == obj_firebarball) {
      game.SetVar(ball, "ready", 1);
      game.SetVar(ball, "hspeed", 0.25);
    }
    for (int step = 1; step <= 3; ++step) {
      PlayerOver(player, ball);
      game.SetVar(player, "damage", 1);
      game.Step();
      EXPECT_EQ(Num(player, "damage"), r.damage) << r.object << " step " << step;
    }
    Clear(r.object);
  }
}

TEST_F(FlamesTest, OrbitingPartsTurnClockwiseForReadyOne) {
  struct Row {
    int32_t object;
    double ready, turn;
  };
  const Row rows[] = {{obj_firebarball, 1, -1.7925},
                      {obj_firebarball, -1, 1.7925},
                      {obj_rotodisc_path, 1, -1.7925},
                      {obj_rotodisc_path, -1, 1.7925}};
  for (const Row& r : rows) {
    CInstance* part = game.Create(r.object, 150, 100);
    game.SetVar(part, "ready", r.ready);
    game.SetVar(part, "hspeed", 0.25 * r.ready);
    for (int step = 0; step < 3; ++step) {
      double before = Num(part, "direction");
      game.Step();
      EXPECT_NEAR(std::remainder(Num(part, "direction") - before, 360), r.turn, 1e-4) << r.object << " " << r.ready;
      EXPECT_NEAR(Num(part, "speed"), 0.25, 1e-6);
    }
    Clear(r.object);
  }
  CInstance* copy = game.Create(obj_rotodisc_path, 150, 100);
  EXPECT_NEAR(Num(copy, "image_alpha"), 0.25, 1e-6);
}

TEST_F(FlamesTest, APanserFireComesToTheFrontAtStep8AndGoesOnlyBelowTheView) {
  game.ClearCalls();
  CInstance* fire = game.Create(obj_panserfire, 150, 150);
  EXPECT_EQ(Plays(snd_podoboo), 1);
  EXPECT_EQ(Num(fire, "vspeed"), -4);
  Value id = Id(fire);
  game.Step(7);
  EXPECT_EQ(Num(fire, "depth"), 2);
  game.Step();
  EXPECT_EQ(Num(fire, "depth"), 0);
  game.SetVar(fire, "y", -200);
  game.Step();
  EXPECT_TRUE(Exists(id));
  game.SetVar(fire, "y", ViewBottom() - 1);
  game.SetVar(fire, "speed", 0);
  game.SetVar(fire, "gravity", 0);
  game.Step();
  EXPECT_TRUE(Exists(id));
  game.SetVar(fire, "y", ViewBottom() + 1);
  game.Step();
  EXPECT_FALSE(Exists(id));
}

TEST_F(FlamesTest, ANozzleMakesAPuffAStepAfterItIsMadeThenEveryThirdStepInView) {
  struct Row {
    double direct, hspeed, vspeed;
  };
  for (const Row& r : {Row{0, 0, -6}, Row{1, 6, 0}, Row{-1, -6, 0}}) {
    CInstance* nozzle = game.Create(obj_dinoflames, 150, 100);
    game.SetVar(nozzle, "direct", r.direct);
    const int want[] = {1, 1, 1, 2, 2, 2, 3};
    for (int step = 1; step <= 7; ++step) {
      game.Step();
      EXPECT_EQ(game.Count(obj_flamethrower_fire), size_t(want[step - 1])) << r.direct << " step " << step;
      if (step == 1) {
        CInstance* puff = game.First(obj_flamethrower_fire);
        EXPECT_NEAR(Num(puff, "hspeed"), r.hspeed, 1e-6 + 0.2) << r.direct;  // less a step's friction
        EXPECT_NEAR(Num(puff, "vspeed"), r.vspeed, 1e-6 + 0.2) << r.direct;
      }
    }
    Clear(obj_flamethrower_fire);
    game.SetVar(nozzle, "x", -400);
    game.Step(6);
    EXPECT_EQ(game.Count(obj_flamethrower_fire), 0u) << "outside the view";
    Clear(obj_dinoflames);
  }
}

}  // namespace
