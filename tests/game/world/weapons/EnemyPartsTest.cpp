// What walkers, swimmers, burrowers and castle enemies put into the world: the bombs (spike ball,
// lakitu egg), the buster beetle's brick, the blargg's leap, the torpedo glove, the monty mole,
// the lakitu's return, the fire snake's tail flames and the dry bones' heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class EnemyPartsTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  void Clear(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
  std::vector<std::pair<double, double>> Explosions() {
    std::vector<std::pair<double, double>> at;
    for (CInstance* e : game.Instances(obj_explosion)) at.emplace_back(Num(e, "x"), Num(e, "y"));
    return at;
  }
  // Steps until the instance is gone (at most `limit` steps); its last position before that.
  std::pair<double, double> LastPlace(CInstance* inst, int limit) {
    Value id = Id(inst);
    std::pair<double, double> at{Num(inst, "x"), Num(inst, "y")};
    for (int i = 0; i < limit && Exists(id); ++i) {
      at = {Num(inst, "x"), Num(inst, "y")};
      game.Step();
    }
    EXPECT_FALSE(Exists(id));
    return at;
  }
};

// A thrown spike ball and a lakitu egg blow up alike: each cause makes one obj_explosion at the
// bomb's origin, a wall and a landing in one step two. The bomb's box is 16 × 16 from (40, 60).
TEST_F(EnemyPartsTest, BombsBlowUpAtAWallOnLandingAndOnThePlayer) {
  struct Row {
    const char* what;
    bool wall, floor, player;
    size_t explosions;
  };
  const Row rows[] = {{"wall", true, false, false, 1},
                      {"landing", false, true, false, 1},
                      {"wall and landing", true, true, false, 2},
                      {"player", false, false, true, 1},
                      {"nothing", false, false, false, 0}};
  for (int32_t object : {obj_spikeball, obj_lakitu_egg}) {
    for (const Row& r : rows) {
      if (r.wall) game.Create(obj_solid, 56, 52);
      if (r.floor) Floor(32, 48, 76);
      if (r.player) Player(48, 40);
      CInstance* bomb = game.Create(object, 40, 60);
      game.SetVar(bomb, "hspeed", 3);
      game.SetVar(bomb, "vspeed", 0);
      if (object == obj_spikeball) {
        game.Builtin("alarm_set", {0, -1}, bomb);
        game.SetVar(bomb, "ready", 1);
      }
      game.Step();
      std::string what = std::to_string(object) + " " + r.what;
      ASSERT_EQ(game.Count(obj_explosion), r.explosions) << what;
      EXPECT_EQ(game.Count(object), r.explosions ? 0u : 1u) << what;
      if (r.explosions && !r.player) {
        EXPECT_EQ(Explosions()[0], std::make_pair(40.0, 60.0)) << what;
      }
      if (!r.explosions) {
        EXPECT_NEAR(Num(bomb, "gravity"), 0.2, 1e-6) << what;
      }
      for (int32_t o : {object, obj_explosion, obj_solid, obj_zazev}) Clear(o);
    }
  }
}

// Lifted 16 pixels at 0.5 a step, held, and thrown at step 35 (a stage per alarm number would give 36).
TEST_F(EnemyPartsTest, ASpikeBallIsLiftedThenThrownTowardsItsDirection) {
  CInstance* ball = game.Create(obj_spikeball, 150, 120);
  game.SetVar(ball, "dir", 1);
  game.Step(10);
  EXPECT_EQ(Num(ball, "y"), 115);
  game.Step(24);
  EXPECT_EQ(Num(ball, "ready"), 0);
  EXPECT_EQ(Num(ball, "y"), 104.5);  // 31 rises: alarm 0 stops it before the 32nd step's motion
  EXPECT_EQ(Plays(snd_bombthrow), 0);
  game.Step();
  EXPECT_EQ(Num(ball, "ready"), 1);
  EXPECT_EQ(Num(ball, "hspeed"), 3);
  EXPECT_NEAR(Num(ball, "gravity"), 0.2, 1e-6);
  EXPECT_NEAR(Num(ball, "vspeed"), -2 + 0.2, 1e-6);  // thrown at -2, then the step's gravity
  EXPECT_EQ(Plays(snd_bombthrow), 1);
}

TEST_F(EnemyPartsTest, ASpikeBallLeavingTheViewIsRemovedWithoutExploding) {
  CInstance* ball = game.Create(obj_spikeball, -200, 120);
  Value id = Id(ball);
  game.Step();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(game.Count(obj_explosion), 0u);
}

class BusterPickupTest : public EnemyPartsTest {
 protected:
  CInstance* Pickup(double x, double y, CInstance* beetle) {
    CInstance* p = game.Create(obj_busterpickup, x, y);
    game.SetVar(p, "parent", Id(beetle));
    return p;
  }
  // A beetle holding its brick, on a floor of its own: stopped, on its throwing sprite, its walk
  // not due. Its user event 15, which the throw runs, sets it walking again.
  CInstance* Beetle() {
    Floor(288, 320, 56);
    CInstance* b = game.Create(obj_busterbeetle, 300, 40);
    game.Builtin("alarm_set", {10, -1}, b);
    game.SetVar(b, "hspeed", 0);
    game.SetVar(b, "sprite_index", spr_busterbeetle_throw);
    return b;
  }
};

TEST_F(BusterPickupTest, ItTakesTheLookOfTheBrickItLiftsAndRemovesIt) {
  CInstance* brick = game.Create(obj_bluebrick, 100, 100);
  game.SetVar(brick, "throwsprite", spr_bomb);
  Value brickId = Id(brick);
  CInstance* beetle = Beetle();
  CInstance* lifted = Pickup(100, 100, beetle);
  EXPECT_EQ(Num(lifted, "sprite_index"), spr_bomb);
  EXPECT_FALSE(Exists(brickId));
  EXPECT_EQ(Num(lifted, "vspeed"), -1);
  CInstance* bare = Pickup(200, 100, beetle);
  EXPECT_EQ(Num(bare, "sprite_index"), spr_bluebrick_th);
}

// The first test is at step 20 (a stage per alarm number would give 21); the pickup is then at
// y 85 (15 rises: alarm 0 stops it before the 16th step's motion). The player is put in place just
// before it.
TEST_F(BusterPickupTest, ItIsThrownAtThePlayerBelowOrLessThan48PixelsAbove) {
  struct Row {
    bool player;
    double px, py;
    bool thrown;
    double hspeed;
  };
  const Row rows[] = {{true, 150, 120, true, 3}, {true, 50, 38, true, -3},  {true, 100, 85, true, -3},
                      {true, 150, 37, false, 0}, {true, 150, 10, false, 0}, {false, 0, 0, false, 0}};
  for (const Row& r : rows) {
    CInstance* beetle = Beetle();
    CInstance* pickup = Pickup(100, 100, beetle);
    Value id = Id(pickup);
    CInstance* player = r.player ? Player(r.px, r.py) : nullptr;
    game.Step(19);
    if (player) {
      game.SetVar(player, "x", r.px);
      game.SetVar(player, "y", r.py);
    }
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(Num(pickup, "y"), 85);
    game.Step();
    std::string what = std::to_string(r.px) + "," + std::to_string(r.py) + (r.player ? "" : " none");
    EXPECT_EQ(Exists(id), !r.thrown) << what;
    if (!r.thrown) {
      EXPECT_EQ(game.Count(obj_thrownbrick), 0u) << what;
      EXPECT_EQ(game.VarAt(pickup, "alarm", 1).real(), 1) << what;  // tests again next step
      EXPECT_EQ(Num(beetle, "sprite_index"), spr_busterbeetle_throw) << what;
      EXPECT_EQ(Num(beetle, "hspeed"), 0) << what;
    } else {
      ASSERT_EQ(game.Count(obj_thrownbrick), 1u) << what;
      CInstance* brick = game.First(obj_thrownbrick);
      EXPECT_NEAR(Num(brick, "hspeed"), r.hspeed, 1e-6) << what;  // a thrown brick's own Step keeps it
      EXPECT_EQ(Num(brick, "sprite_index"), spr_bluebrick_th) << what;
      EXPECT_EQ(Num(beetle, "direct"), r.hspeed / 3) << what;
      EXPECT_EQ(Num(beetle, "sprite_index"), spr_busterbeetle) << what;
      EXPECT_EQ(Num(beetle, "hspeed"), r.hspeed / 6) << what;  // walks on at direct / 2
    }
    for (int32_t o : {obj_busterpickup, obj_thrownbrick, obj_busterbeetle, obj_solid, obj_zazev}) Clear(o);
  }
}

TEST_F(BusterPickupTest, AThrownBrickBlinksAndBreaksLaterUnlessItIsAnMBlock) {
  struct Row {
    int32_t sprite;
    bool timers;
    int bombSounds;
  };
  Player(150, 120);
  for (const Row& r : {Row{spr_bluebrick_th, true, 0}, Row{spr_bomb, true, 1}, Row{spr_mblock, false, 0}}) {
    game.ClearCalls();
    CInstance* beetle = Beetle();
    CInstance* pickup = Pickup(100, 100, beetle);
    game.SetVar(pickup, "sprite_index", r.sprite);
    game.Builtin("alarm_set", {0, -1}, pickup);
    game.Builtin("event_perform", {2, 1}, pickup);
    ASSERT_EQ(game.Count(obj_thrownbrick), 1u);
    CInstance* brick = game.First(obj_thrownbrick);
    EXPECT_EQ(Num(brick, "sprite_index"), r.sprite);
    EXPECT_EQ(Num(brick, "vspeed"), -3);
    EXPECT_EQ(game.VarAt(brick, "alarm", 0).real(), r.timers ? 500 : -1) << r.sprite;
    EXPECT_EQ(game.VarAt(brick, "alarm", 1).real(), r.timers ? 400 : -1) << r.sprite;
    EXPECT_EQ(Plays(snd_bombthrow), r.bombSounds) << r.sprite;
    for (int32_t o : {obj_thrownbrick, obj_busterbeetle, obj_solid}) Clear(o);
  }
}

TEST_F(BusterPickupTest, ABrickWhoseBeetleIsGoneVanishesInSmoke) {
  CInstance* beetle = Beetle();
  CInstance* pickup = Pickup(100, 100, beetle);
  Value id = Id(pickup);
  game.Builtin("instance_destroy", {}, beetle);
  game.Builtin("event_perform", {2, 1}, pickup);
  EXPECT_FALSE(Exists(id));
  ASSERT_EQ(game.Count(obj_smoke), 1u);
  EXPECT_EQ(Num(game.First(obj_smoke), "x"), 100);
  EXPECT_EQ(game.Count(obj_thrownbrick), 0u);
}

// Lava cells at y 100; the blargg's box reaches 4 pixels into them.
TEST_F(EnemyPartsTest, ABlarggLeapsTowardsThePlayerAndIsGoneOutOfTheLava) {
  struct Row {
    bool player;
    double px;
    double direct;
  };
  for (double x = 48; x <= 176; x += 16) game.Create(obj_lava, x, 100);
  for (const Row& r : {Row{false, 0, -1}, Row{true, 40, -1}, Row{true, 112, 1}, Row{true, 200, 1}}) {
    if (r.player) Player(r.px, 0);
    CInstance* blargg = game.Create(obj_blargg_jump, 112, 72);
    EXPECT_EQ(Num(blargg, "direct"), r.direct) << r.px;
    EXPECT_NEAR(Num(blargg, "vspeed"), -3.2, 1e-6);
    EXPECT_NEAR(Num(blargg, "hspeed"), 1.5 * r.direct, 1e-6);
    EXPECT_EQ(Num(blargg, "stomp"), 2);
    Value id = Id(blargg);
    game.Step();
    EXPECT_TRUE(Exists(id)) << r.px;
    EXPECT_EQ(Num(blargg, "hp"), 30) << "lava spares it";
    game.SetVar(blargg, "y", 40);
    game.Step();
    EXPECT_FALSE(Exists(id)) << r.px;
    Clear(obj_zazev);
  }
}

// The first torpedo hangs at step 20 and is let go at 60, the next 230 steps later (a stage per
// alarm number would give 62 and 234).
TEST_F(EnemyPartsTest, ATorpedoGloveLowersATorpedoAndLetsItGoTowardsThePlayer) {
  struct Row {
    bool player;
    double px;
    double hspeed;
  };
  for (const Row& r : {Row{false, 0, -1}, Row{true, 50, -1}, Row{true, 100, 1}}) {
    CInstance* player = r.player ? Player(r.px, 120) : nullptr;
    if (player) Floor(r.px - 16, r.px + 16, 152);
    CInstance* glove = game.Create(obj_torpedoglove, 100, 60);
    game.Step(19);
    EXPECT_EQ(game.Count(obj_torpedoted), 0u);
    game.Step();
    ASSERT_EQ(game.Count(obj_torpedoted), 1u);
    CInstance* torpedo = game.First(obj_torpedoted);
    EXPECT_EQ(Num(torpedo, "hp"), 60);
    EXPECT_EQ(Num(torpedo, "xstart"), 116);
    EXPECT_EQ(Num(torpedo, "ystart"), 76);
    game.Step(39);
    EXPECT_EQ(Num(torpedo, "hspeed"), 0) << r.px;
    EXPECT_EQ(Num(glove, "y"), 92);
    EXPECT_EQ(Num(torpedo, "y"), 108);
    game.Step();
    EXPECT_EQ(Num(torpedo, "hspeed"), r.hspeed) << r.px;
    EXPECT_EQ(Num(glove, "image_index"), 1);
    game.Step(189);  // step 249: back at rest, waiting
    EXPECT_EQ(Num(glove, "y"), 60);
    EXPECT_EQ(Num(glove, "image_index"), 0);
    game.Step(40);
    CInstance* next = nullptr;
    for (CInstance* t : game.Instances(obj_torpedoted))
      if (Num(t, "xstart") == 116 && Num(t, "x") == 116) next = t;
    ASSERT_NE(next, nullptr) << r.px;
    EXPECT_EQ(Num(next, "hspeed"), 0);
    game.Step();
    EXPECT_EQ(Num(next, "hspeed"), r.hspeed) << r.px;
    for (int32_t o : {obj_torpedoglove, obj_torpedoted, obj_smoke, obj_zazev, obj_solid}) Clear(o);
  }
}

// A let-go torpedo trails a bubble every 4 steps over its back end.
TEST_F(EnemyPartsTest, ATorpedoTrailsBubblesAtItsBackEnd) {
  for (double direct : {1.0, -1.0}) {
    CInstance* torpedo = game.Create(obj_torpedoted, 150, 100);
    game.SetVar(torpedo, "direct", direct);
    game.SetVar(torpedo, "hspeed", direct);
    game.Builtin("alarm_set", {0, 4}, torpedo);
    game.Step(3);
    EXPECT_EQ(game.Count(obj_smoke), 0u);
    game.Step();
    ASSERT_EQ(game.Count(obj_smoke), 1u);
    CInstance* bubble = game.First(obj_smoke);
    EXPECT_EQ(Num(bubble, "sprite_index"), spr_bubble2);
    EXPECT_EQ(Num(bubble, "x"), Num(torpedo, "xprevious") + (direct > 0 ? -16 : 8)) << direct;
    EXPECT_GE(Num(bubble, "y"), 100);
    EXPECT_LT(Num(bubble, "y"), 108);
    game.Step(4);
    EXPECT_EQ(game.Count(obj_smoke), 2u);
    for (int32_t o : {obj_torpedoted, obj_smoke}) Clear(o);
  }
}

TEST_F(EnemyPartsTest, AMontyJumperOnAFloorRisesThenLandsAsAMontyWithItsHitPoints) {
  Floor(0, 380, 160);
  CInstance* jumper = game.Create(obj_montyjump, 100, 144);
  game.SetVar(jumper, "hp", 30);  // hit in the air
  game.Step();
  EXPECT_EQ(game.Count(obj_monty), 0u);
  EXPECT_EQ(Num(jumper, "y"), 140);
  game.Step();
  EXPECT_NEAR(Num(jumper, "gravity"), 0.125, 1e-6);
  EXPECT_NEAR(Num(jumper, "vspeed"), -4 + 0.125, 1e-6);
  std::pair<double, double> last = LastPlace(jumper, 200);
  ASSERT_EQ(game.Count(obj_monty), 1u);
  CInstance* monty = game.First(obj_monty);
  EXPECT_EQ(Num(monty, "x"), last.first + 8);
  EXPECT_EQ(Num(monty, "hp"), 30);
  EXPECT_EQ(Num(monty, "maxhp"), 40);
}

TEST_F(EnemyPartsTest, AMontyRunsTowardsThePlayerUpToOneAndAHalf) {
  struct Row {
    bool player;
    double px;
    double first, direct;
  };
  Floor(0, 380, 160);
  for (const Row& r : {Row{true, 300, 0.05, 1}, Row{true, 100, -0.05, -1}, Row{true, 20, -0.05, -1},
                       Row{false, 0, 0, -1}}) {
    if (r.player) Player(r.px, 128);
    CInstance* monty = game.Create(obj_monty, 100, 144);
    game.Step();
    EXPECT_NEAR(Num(monty, "hspeed"), r.first, 1e-6) << r.px;
    EXPECT_EQ(Num(monty, "direct"), r.direct) << r.px;
    EXPECT_NEAR(Num(monty, "image_speed"), std::fabs(r.first) / 3, 1e-6) << r.px;
    if (r.player && r.px > 100) {
      game.SetVar(monty, "hspeed", 1.48);
      game.Step();
      EXPECT_EQ(Num(monty, "hspeed"), 1.5);
    }
    for (int32_t o : {obj_monty, obj_zazev}) Clear(o);
  }
}

TEST_F(EnemyPartsTest, AMontyTurnedByAWallLeavesAtFullSpeed) {
  Floor(0, 380, 160);
  game.Create(obj_solid, 108, 144);
  Player(300, 128);
  CInstance* monty = game.Create(obj_monty, 100, 144);
  game.SetVar(monty, "hspeed", 0.3);
  game.Step();
  EXPECT_NEAR(Num(monty, "hspeed"), -1.45, 1e-6);
  EXPECT_EQ(Num(monty, "direct"), 1);
}

TEST_F(EnemyPartsTest, ALakituComesBackWithItsRangeAfter1000StepsUnlessTheMusicStopped) {
  CInstance* manager = game.First(obj_levelmanager);
  ASSERT_NE(manager, nullptr);
  for (double stopped : {0.0, 1.0}) {
    game.SetVar(manager, "musicdisabled", stopped);
    CInstance* ticker = game.Create(obj_lakituticker, 200, 40);
    game.SetVar(ticker, "mylakitu", obj_lakitu);
    game.SetVar(ticker, "xmin", 32);
    game.SetVar(ticker, "xmax", 320);
    Value id = Id(ticker);
    game.Step(999);
    EXPECT_EQ(game.Count(obj_lakitu), 0u);
    game.Step();
    if (stopped) {
      EXPECT_EQ(game.Count(obj_lakitu), 0u);
      EXPECT_TRUE(Exists(id));
      game.SetVar(manager, "musicdisabled", 0);  // the ticker never acts again
      game.Step(10);
      EXPECT_EQ(game.Count(obj_lakitu), 0u);
      Clear(obj_lakituticker);
    } else {
      EXPECT_FALSE(Exists(id));
      ASSERT_EQ(game.Count(obj_lakitu), 1u);
      CInstance* lakitu = game.First(obj_lakitu);
      EXPECT_EQ(Num(lakitu, "xstart"), 200);
      EXPECT_EQ(Num(lakitu, "ystart"), 40);
      EXPECT_EQ(Num(lakitu, "xmin"), 32);
      EXPECT_EQ(Num(lakitu, "xmax"), 320);
      Clear(obj_lakitu);
    }
  }
}

// With `stomp` -1 and its hit lock on for good, nothing reaches a tail flame.
TEST_F(EnemyPartsTest, ATailFlameTakesNoStompShotOrLava) {
  Floor(0, 380, 160);
  game.Create(obj_lava, 89, 144);  // over the flame's left columns, clear of the player's box
  CInstance* flame = game.Create(obj_firesnake_part, 100, 144);
  CInstance* player = Player(110, 116);
  game.SetVar(player, "mask_index", spr_bigmask);  // the box its own step gives it, from the start
  game.SetVar(player, "vspeed", 3);
  game.SetVar(player, "health", 20);
  game.SetVar(flame, "damage", 40);
  UserEvent(flame, 0);
  game.Step(3);
  EXPECT_EQ(Num(flame, "hp"), 1000);
  EXPECT_EQ(Num(player, "health"), 20);
  EXPECT_EQ(game.Count(obj_firesnake_part), 1u);
}

TEST_F(EnemyPartsTest, ATailFlameHopsWhenArmedAndStopsOnLanding) {
  Floor(0, 380, 160);
  CInstance* flame = game.Create(obj_firesnake_part, 100, 144);
  game.SetVar(flame, "direct", 1);
  Alarm(flame, 0);
  EXPECT_NEAR(Num(flame, "vspeed"), -3.85, 1e-6);
  EXPECT_EQ(Num(flame, "y"), 143);
  EXPECT_EQ(Num(flame, "hspeed"), 1);
  game.Step();
  EXPECT_NEAR(Num(flame, "gravity"), 0.15, 1e-6);
  for (int i = 0; i < 80 && Num(flame, "hspeed") != 0; ++i) game.Step();
  EXPECT_EQ(Num(flame, "hspeed"), 0);
  EXPECT_EQ(Num(flame, "gravity"), 0);
  EXPECT_EQ(Num(flame, "y"), 144);
}

// A heap on a floor left alone: shaking from step 207 (one pixel right for a step, then back, 16
// times), up again as its enemy at step 262 (a stage per alarm number would give 280).
TEST_F(EnemyPartsTest, ABonePileGetsUpAgainWithItsHitPoints) {
  struct Row {
    int32_t sprite;  // -1: the heap's own
    int32_t enemy;
  };
  Floor(0, 380, 160);
  for (const Row& r : {Row{-1, obj_drybones}, Row{spr_bonybeetle_crumble, obj_bonybeetle}}) {
    game.ClearCalls();
    CInstance* heap = game.Create(obj_crumblebones, 100, 144);
    EXPECT_EQ(Plays(snd_crumble), 1);
    if (r.sprite >= 0) game.SetVar(heap, "sprite_index", r.sprite);
    game.SetVar(heap, "hp", 50);
    Value id = Id(heap);
    game.Step(8);
    EXPECT_EQ(Num(heap, "image_index"), 1);
    game.Step(198);
    EXPECT_EQ(Num(heap, "x"), 100);
    game.Step();  // 207
    EXPECT_EQ(Num(heap, "x"), 101);
    game.Step();
    EXPECT_EQ(Num(heap, "x"), 100);
    game.Step(47);  // 255: the sixteenth shake is over
    EXPECT_EQ(Num(heap, "shake"), 16);
    EXPECT_EQ(Num(heap, "x"), 100);
    EXPECT_EQ(Num(heap, "image_index"), 0);
    game.Step(6);
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(game.Count(r.enemy), 0u);
    game.Step();
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(r.enemy), 1u) << r.enemy;
    CInstance* back = game.First(r.enemy);
    EXPECT_EQ(Num(back, "hp"), 50);
    EXPECT_EQ(Num(back, "xstart"), 100);
    EXPECT_EQ(Num(back, "ystart"), 144);
    Clear(r.enemy);
  }
}

TEST_F(EnemyPartsTest, APlayerPassesThroughABonePileUnhurtAndUnbounced) {
  Floor(0, 380, 160);
  CInstance* heap = game.Create(obj_crumblebones, 100, 144);
  CInstance* player = Player(100, 100);
  game.SetVar(player, "vspeed", 3);
  game.SetVar(player, "health", 20);
  for (int i = 0; i < 12; ++i) {
    game.Step();
    EXPECT_GE(Num(player, "vspeed"), 0) << i;
  }
  EXPECT_EQ(Num(player, "health"), 20);
  EXPECT_EQ(Num(heap, "hp"), 80);
}

TEST_F(EnemyPartsTest, AKilledBonePileBreaksIntoItsPiecesAndNothingGetsUp) {
  struct Row {
    int32_t sprite;
    int32_t parts;
    std::vector<double> frames;
  };
  const Row rows[] = {{-1, spr_drybones_parts, {0, 1, 2, 3, 3}}, {spr_bonybeetle_crumble, spr_bonybeetle_parts, {0, 1, 2, 2}}};
  for (const Row& r : rows) {
    CInstance* heap = game.Create(obj_crumblebones, 100, 100);
    if (r.sprite >= 0) game.SetVar(heap, "sprite_index", r.sprite);
    game.SetVar(heap, "damage", 80);
    UserEvent(heap, 0);
    EXPECT_EQ(game.Count(obj_crumblebones), 0u);
    EXPECT_EQ(PieceFrames(r.parts), r.frames);
    game.Step(300);
    EXPECT_EQ(game.Count(obj_drybones) + game.Count(obj_bonybeetle), 0u);
    Clear(obj_bodypart);
  }
}

}  // namespace
