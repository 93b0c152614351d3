// The war bro's facing, its weapons' shots and bursts, its drop and pieces and the homing lock; the
// patrol's start, sighting, firing checks and marks; the monster's touch, hits and trail.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/enemies/warbros/WarBrosArena.h"

namespace {

using harness::Value;

constexpr int kDrawEnd = 73;

class WarBrosTest : public arena::WarBrosArena {
 protected:
  void SetUp() override {
    WarBrosArena::SetUp();
    game.Record({"audio_play_sound", "draw_sprite"});
  }

  // A war bro (or patrol) with its gun and facing, its firing cycle stopped.
  CInstance* Bro(int32_t object, double x, double y, double gun, double direct) {
    CInstance* b = game.Create(object, x, y);
    game.SetVar(b, "gun", gun);
    game.SetVar(b, "direct", direct);
    for (int alarm : {0, 10}) game.Builtin("alarm_set", {alarm, -1}, b);
    return b;
  }

  // The steps (1-based) among the next `steps` in which the sound was played.
  std::vector<int> StepsPlaying(int32_t sound, int steps) {
    std::vector<int> at;
    for (int s = 1; s <= steps; ++s) {
      int before = Plays(sound);
      game.Step();
      if (Plays(sound) > before) at.push_back(s);
    }
    return at;
  }

  // A monster as the room's start leaves it: its flight chosen by the markers under it.
  CInstance* Monster(double x, double y) {
    CInstance* m = game.Create(obj_warbro_monster, x, y);
    game.Builtin("event_perform", {harness::ev::kOther, 4}, m);
    return m;
  }

  void Kill(CInstance* enemy) {
    game.SetVar(enemy, "damage", 100000);
    UserEvent(enemy, 0);
  }
};

// Room Start: a marker under it, else ground beside its feet on the left, else left.
TEST_F(WarBrosTest, RoomStartChoosesTheFacing) {
  struct Case {
    const char* name;
    int32_t marker;     // -1: none
    bool groundLeft;
    double direct;
  };
  const Case cases[] = {{"right marker", obj_right, false, 1},
                        {"left marker over ground", obj_left, true, -1},
                        {"ground at (x - 16, y + 24)", -1, true, 1},
                        {"nothing", -1, false, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.marker >= 0) game.Create(k.marker, 152, 96);
    if (k.groundLeft) game.Create(obj_solid, 136, 112);
    CInstance* b = Bro(obj_warbro, 160, 96, 410, 0);
    game.SetVar(b, "direct", -1);
    game.Builtin("event_perform", {harness::ev::kOther, 4}, b);
    EXPECT_EQ(Num(b, "direct"), k.direct);
    for (int32_t o : {obj_warbro, obj_right, obj_left, obj_solid}) Remove(o);
    game.Step();
  }
}

struct ShotCase {
  double gun, direct;
  int32_t sound;  // -1: none
  int32_t shot;   // -1: none
  double x, y;    // from the war bro's origin
  std::vector<std::pair<const char*, double>> values;
  double next;    // alarm 1 afterwards (-1: left unset)
};

// One shot of each gun value from a war bro at (160, 96): the muzzle is (x + 2 * direct, y + 15).
TEST_F(WarBrosTest, EachGunFiresItsRow) {
  const ShotCase cases[] = {
      {410, 1, snd_pistol, obj_gunshot, 2, 18, {{"hspeed", 12}, {"damage", 10}}, 30},
      {411, -1, snd_rapidfire, obj_gunshot, -2, 19, {{"hspeed", -12}, {"damage", 5}}, 6},
      {412, 1, snd_powershot, obj_gunshot, 2, 18, {{"hspeed", 12}, {"damage", 15}, {"pierce", 1}, {"image_yscale", 2}}, 60},
      {413, 1, snd_pistolplus, obj_gunshot, 2, 18, {{"hspeed", 12}, {"damage", 20}}, 60},
      {414, 1, snd_rapidfire, obj_gunshot, 2, 26, {{"hspeed", 12}, {"damage", 5}}, 3},
      {415, -1, snd_powershot, obj_gunshot, -2, 19, {{"hspeed", -12}, {"damage", 200}, {"pierce", 1}, {"image_yscale", 2}}, 120},
      {416, -1, -1, obj_rocket, -2, 19, {{"hspeed", -4}, {"image_xscale", -1}}, 90},
      {416, 1, -1, obj_rocket, 2, 19, {{"hspeed", 4}, {"image_xscale", 1}}, 90},
      {417, -1, -1, obj_rocket_angle, -2, 19, {{"hspeed", -2.5}, {"image_xscale", 1}}, 90},
      {418, 1, -1, obj_rocket_homing, 2, 19, {{"hspeed", 2.5}, {"lockon", 0}}, 90},
      {420, -1, snd_click, obj_grenade, -2, 16, {{"hspeed", -1}}, 90},
      {422, 1, snd_laserblast, obj_lasershot, 2, 20, {{"hspeed", 6}, {"damage", 10}}, 20},
      {423, 1, snd_laserblast, obj_lasershot, 2, 17, {{"hspeed", 6}, {"damage", 3}}, 1},
      {424, 1, -1, obj_flamethrower_fire, 10, 9, {{"hspeed", 6}}, 3},
      {424, -1, -1, obj_flamethrower_fire, -26, 9, {{"hspeed", -6}}, 3},
      {424.7, -1, -1, obj_flamethrower_fire, -26, 9, {{"hspeed", -6}}, 3},
      {419, 1, -1, -1, 0, 0, {}, -1},
      {421, 1, -1, -1, 0, 0, {}, -1},
      {430, 1, -1, -1, 0, 0, {}, -1},
  };
  const int32_t shots[] = {obj_gunshot, obj_rocket, obj_grenade, obj_lasershot, obj_flamethrower_fire};
  for (const ShotCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "gun " << k.gun << " facing " << k.direct);
    game.ClearCalls();
    CInstance* b = Bro(obj_warbro, 160, 96, k.gun, k.direct);
    game.Builtin("alarm_set", {1, -1}, b);
    Alarm(b, 1);
    EXPECT_EQ(game.VarAt(b, "alarm", 1).real(), k.next);
    EXPECT_EQ(Num(b, "i"), 160 + 2 * k.direct);
    EXPECT_EQ(Num(b, "j"), 111);
    if (k.sound >= 0) {
      EXPECT_EQ(Plays(k.sound), 1);
    }
    int made = 0;
    for (int32_t o : shots) made += int(game.Count(o));
    EXPECT_EQ(made > 0, k.shot >= 0);
    if (k.shot >= 0 && made > 0) {
      CInstance* s = game.First(k.shot);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(Num(s, "object_index"), k.shot);
      EXPECT_EQ(Num(s, "xstart"), 160 + k.x);
      EXPECT_EQ(Num(s, "ystart"), 96 + k.y);
      for (const auto& [name, value] : k.values) EXPECT_FLOAT_EQ(Num(s, name), value) << name;
    }
    for (int32_t o : shots) Remove(o);
    Remove(obj_warbro);
    game.Step();
  }
}

// A grenade war bro drifting right throws with its own speed added.
TEST_F(WarBrosTest, AGrenadeTakesTheThrowersSpeed) {
  CInstance* b = Bro(obj_warbro, 160, 96, 420, 1);
  game.SetVar(b, "hspeed", 2);
  Alarm(b, 1);
  ASSERT_EQ(game.Count(obj_grenade), 1);
  EXPECT_EQ(Num(game.First(obj_grenade), "hspeed"), 3);
}

// Seven pistol shots 30 steps apart from the 101st step (the first at the 102nd with an alarm stage
// per alarm number), a burst every 450 steps.
TEST_F(WarBrosTest, ThePistolFiresBurstsOfSeven) {
  Floor(96, 224, 128);
  game.Create(obj_warbro, 160, 96);
  EXPECT_EQ(StepsPlaying(snd_pistol, 600), (std::vector<int>{101, 131, 161, 191, 221, 251, 281, 551, 581}));
}

// The rapid laser opens each burst with the blast and sounds the laser on every third shot.
TEST_F(WarBrosTest, TheRapidLaserSoundsPerBurst) {
  Floor(96, 224, 128);
  CInstance* b = game.Create(obj_warbro, 160, 96);
  game.SetVar(b, "gun", 423);
  std::vector<int> blasts, lasers;
  for (int s = 1; s <= 560; ++s) {
    int blast = Plays(snd_laserblast), laser = Plays(snd_laser);
    game.Step();
    if (Plays(snd_laserblast) > blast) blasts.push_back(s);
    if (Plays(snd_laser) > laser && s < 112) lasers.push_back(s);
    Remove(obj_lasershot);
  }
  EXPECT_EQ(blasts, (std::vector<int>{101, 551}));
  EXPECT_EQ(lasers, (std::vector<int>{103, 106, 109}));
}

// A grenade is armed 16 steps after the war bro throws it.
TEST_F(WarBrosTest, AThrownGrenadeArmsSixteenStepsLater) {
  CInstance* b = Bro(obj_warbro, 160, 96, 420, -1);
  game.Builtin("alarm_set", {1, 1}, b);
  game.Step();
  CInstance* g = game.First(obj_grenade);
  ASSERT_NE(g, nullptr);
  int steps = 0;
  while (Num(g, "delay") == 0 && steps < 40) {
    game.Step();
    ++steps;
  }
  EXPECT_EQ(steps, 16);
}

// Killed: the weapon at its hands facing its way, in view or not; pieces by its look only in view.
TEST_F(WarBrosTest, AKilledWarBroDropsItsWeaponAndBreaksByItsLook) {
  struct Case {
    double gun, direct;
    int32_t sprite;
    bool inView;
    int32_t weapon;  // -1: none
    std::vector<double> pieces;
  };
  const Case cases[] = {
      {415, 1, spr_warbro_m, true, obj_pistol_xtreme, {0, 2, 4, 5}},
      {410, -1, spr_warbro_l, true, obj_pistol, {1, 3, 4, 5}},
      {418, -1, spr_warbro_m, false, obj_rocketlauncher_homing, {}},
      {421, 1, spr_warbro_m, true, -1, {0, 2, 4, 5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "gun " << k.gun << (k.inView ? " in view" : " out of view"));
    double x = k.inView ? 160 : ViewRight() + 200;
    CInstance* b = Bro(obj_warbro, x, 96, k.gun, k.direct);
    game.SetVar(b, "sprite_index", k.sprite);
    Kill(b);
    game.Step();
    EXPECT_EQ(game.Count(obj_warbro), 0);
    EXPECT_EQ(PieceFrames(spr_warbro_parts), k.pieces);
    EXPECT_EQ(game.Count(obj_gunparent), k.weapon >= 0 ? 1 : 0);
    if (k.weapon >= 0 && game.Count(obj_gunparent) == 1) {
      CInstance* w = game.First(obj_gunparent);
      EXPECT_EQ(Num(w, "object_index"), k.weapon);
      EXPECT_EQ(Num(w, "xstart"), x + 2 * k.direct);
      EXPECT_EQ(Num(w, "ystart"), 111);
      EXPECT_EQ(Num(w, "direct"), k.direct);
    }
    for (int32_t o : {obj_gunparent, obj_bodypart, obj_gore}) Remove(o);
    game.Step();
  }
}

// Two homing war bros each mark the player; the lock sounds once, never while a barrier is up.
TEST_F(WarBrosTest, HomingWarBrosMarkThePlayerAndLockOnce) {
  CInstance* p = Player(100, 80);
  CInstance* lm = game.First(obj_levelmanager);
  ASSERT_NE(lm, nullptr);
  for (double barrier : {0, 1}) {
    SCOPED_TRACE(barrier);
    game.SetVar(lm, "lockon", 0);
    game.SetVar(lm, "barrier", barrier);
    game.SetVar(lm, "anim", 3);
    game.ClearCalls();
    CInstance* a = Bro(obj_warbro, 160, 96, 418, -1);
    CInstance* b = Bro(obj_warbro, 200, 96, 418, -1);
    CInstance* pistol = Bro(obj_warbro, 240, 96, 410, -1);
    for (CInstance* bro : {a, b, pistol}) game.Perform(bro, harness::ev::kDraw, kDrawEnd);
    std::vector<double> mark = {3, Num(p, "x"), Num(p, "y") + 16};
    EXPECT_EQ(Drawn(spr_target), (std::vector<std::vector<double>>{mark, mark}));
    EXPECT_EQ(Plays(snd_move), barrier == 0 ? 1 : 0);
    EXPECT_EQ(game.VarAt(lm, "alarm", 3).real(), 2);
    Remove(obj_warbro);
  }
}

// ---------------------------------------------------------------------------------------------
// The patrol

// A patrol starts walking toward the player in its third step (its fourth with an alarm stage per
// alarm number), animated.
TEST_F(WarBrosTest, APatrolSetsOffInItsThirdStep) {
  Floor(32, 288, 128);
  Player(240, 96);
  CInstance* p = game.Create(obj_warbro_patrol, 160, 96);
  game.Step(2);
  EXPECT_EQ(Num(p, "hspeed"), 0);
  EXPECT_FLOAT_EQ(Num(p, "image_speed"), 0.15);
  game.Step();
  EXPECT_EQ(Num(p, "state"), 1);
  EXPECT_EQ(Num(p, "hspeed"), 0.5);
}

class PatrolSightTest : public WarBrosTest {
 protected:
  CInstance* Looking(double x) { return LookingGuard(obj_warbro_patrol, x); }
  int EngagedAt(CInstance* p, int limit, const std::function<void(int)>& before = [](int) {}) {
    return StepsUntilState(p, 3, limit, before);
  }
};

// A player ahead in clear sight engages it in the 62nd step in a row; one unseen step starts over;
// never a player behind, nor while the patrol is beyond the grown view.
TEST_F(PatrolSightTest, ItEngagesAfterSixtyOneStepsInSight) {
  struct Case {
    const char* name;
    double playerDx;
    bool offScreen;
    int hideAtStep;  // the player behind it for this one step (0: never)
    int engaged;     // 0: not within 120 steps
  };
  const Case cases[] = {{"ahead", 96, false, 0, 62},
                        {"ahead, hidden in the 30th step", 96, false, 30, 92},
                        {"behind", -48, false, 0, 0},
                        {"patrol off screen", 96, true, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    double x = k.offScreen ? ViewRight() + 40 : 120;
    CInstance* p = Looking(x);
    CInstance* player = Player(x + k.playerDx, 96);
    game.ClearCalls();
    int at = EngagedAt(p, 120, [&](int s) {
      if (k.hideAtStep == 0) return;
      game.SetVar(player, "x", s == k.hideAtStep ? x - 48 : x + k.playerDx);
    });
    EXPECT_EQ(at, k.engaged);
    if (k.engaged) {
      EXPECT_EQ(Plays(snd_move), 1);
      EXPECT_EQ(Num(p, "hspeed"), 0);
      EXPECT_EQ(game.VarAt(p, "alarm", 1).real(), 30);
    }
    for (int32_t o : {obj_warbro_patrol, obj_zazev, obj_solid}) Remove(o);
    game.Step();
  }
}

// A turn while looking around sets the count to 45: a player in sight then engages it in the 17th step.
TEST_F(PatrolSightTest, AfterATurnItEngagesInTheSeventeenthStep) {
  EXPECT_EQ(EngagedAfterTurn(obj_warbro_patrol), 17);
}

// Stopped to look around, it turns 59 steps later (60 with an alarm stage per alarm number), then every 30.
TEST_F(WarBrosTest, AStoppedPatrolTurnsAndTurnsAgain) {
  Floor(32, 288, 128);
  CInstance* p = Bro(obj_warbro_patrol, 160, 96, 410, 1);
  game.SetVar(p, "state", 1);
  game.SetVar(p, "hspeed", 0.5);
  for (int tries = 0; tries < 60 && Num(p, "state") == 1; ++tries) {
    game.Builtin("alarm_set", {0, 1}, p);
    game.Step();
  }
  ASSERT_EQ(Num(p, "state"), 2);
  game.Builtin("alarm_set", {0, -1}, p);
  EXPECT_EQ(Turns(p, 120), (std::vector<int>{59, 89, 119}));
}

// The firing check of an engaged patrol by its gun and where the player is from its origin.
TEST_F(WarBrosTest, AnEngagedPatrolFiresOnlyWhenTheShotConnects) {
  struct Case {
    double gun, dx, dy;
    bool fires;
    double state, alarm1;
  };
  const Case cases[] = {
      {410, 96, 0, true, 3, 30},     {410, 96, -40, false, 3, 2},  {418, 96, -40, true, 3, 90},
      {417, 120, -40, true, 3, 90},  {417, 160, 0, false, 3, 2},   {420, 96, 60, true, 3, 90},
      {420, 96, -90, false, 3, 2},   {410, -96, 0, false, 2, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "gun " << k.gun << " player at " << k.dx << ", " << k.dy);
    CInstance* p = Bro(obj_warbro_patrol, 160, 96, k.gun, 1);
    for (int alarm : {0, 1, 3}) game.Builtin("alarm_set", {alarm, -1}, p);
    game.SetVar(p, "state", 3);
    Player(160 + k.dx, 96 + k.dy);
    Alarm(p, 1);
    int shots = 0;
    for (int32_t o : {obj_gunshot, obj_rocket, obj_grenade}) shots += int(game.Count(o));
    EXPECT_EQ(shots, k.fires ? 1 : 0);
    EXPECT_EQ(Num(p, "state"), k.state);
    EXPECT_EQ(game.VarAt(p, "alarm", 1).real(), k.alarm1);
    if (k.state == 2) {
      EXPECT_EQ(game.VarAt(p, "alarm", 3).real(), 60);
    }
    for (int32_t o : {obj_warbro_patrol, obj_zazev, obj_gunshot, obj_rocket, obj_grenade}) Remove(o);
    game.Step();
  }
}

// Engaged on the ground it jumps at a player more than 15 pixels higher, and faces the player.
TEST_F(WarBrosTest, AnEngagedPatrolJumpsAtAHigherPlayer) {
  for (double higher : {16, 15}) {
    SCOPED_TRACE(higher);
    Floor(96, 224, 128);
    CInstance* p = Bro(obj_warbro_patrol, 160, 96, 410, 1);
    for (int alarm : {1, 3}) game.Builtin("alarm_set", {alarm, -1}, p);
    game.Step();
    game.SetVar(p, "state", 3);
    Player(100, 96 - higher);
    game.Step();
    EXPECT_EQ(Num(p, "vspeed"), higher == 16 ? -5 : 0);
    EXPECT_EQ(Num(p, "direct"), -1);
    for (int32_t o : {obj_warbro_patrol, obj_zazev, obj_solid}) Remove(o);
    game.Step();
  }
}

// "?" while it looks around, "!" while engaged, nothing otherwise.
TEST_F(WarBrosTest, ThePatrolShowsItsStateOverItsHead) {
  const std::pair<double, std::vector<std::vector<double>>> cases[] = {
      {1, {}}, {2, {{30, 155, 88}}}, {3, {{0, 155, 88}}}};
  for (const auto& [state, marks] : cases) {
    SCOPED_TRACE(state);
    CInstance* p = Bro(obj_warbro_patrol, 160, 96, 410, 1);
    game.SetVar(p, "state", state);
    game.ClearCalls();
    game.Perform(p, harness::ev::kDraw, kDrawEnd);
    EXPECT_EQ(Drawn(spr_spritefont), marks);
    Remove(obj_warbro_patrol);
  }
}

// ---------------------------------------------------------------------------------------------
// The monster and its after-image

// Its touch takes the whole health bar with a roar, from above too and through invincibility.
TEST_F(WarBrosTest, TheMonstersTouchHitsTheFullHealthPlayer) {
  for (bool fromAbove : {false, true}) {
    SCOPED_TRACE(fromAbove);
    CInstance* m = Monster(160, 96);
    CInstance* p = Player(fromAbove ? 160 : 150, fromAbove ? 70 : 96);
    game.SetVar(p, "invincible", 1);
    if (fromAbove) game.SetVar(p, "vspeed", 3);
    game.ClearCalls();
    double health = game.Global("health").real();
    game.Perform(m, harness::ev::kCollision, obj_zazev, p);
    EXPECT_EQ(Plays(snd_roar), 1);
    EXPECT_EQ(game.Global("health").real(), health - 25);
    EXPECT_EQ(Num(m, "hp"), 9000);
    for (int32_t o : {obj_warbro_monster, obj_zazev}) Remove(o);
    game.SetGlobal("health", health);
    game.Step();
  }
}

// A gun shot or a bump leaves it whole with its wings; lava kills it.
TEST_F(WarBrosTest, OnlyLavaHurtsTheMonster) {
  CInstance* m = Monster(160, 96);
  CInstance* shot = game.Create(obj_gunshot, 160, 110);
  game.SetVar(shot, "delay", 1);
  game.SetVar(shot, "damage", 200);
  game.Perform(shot, harness::ev::kCollision, obj_enemyparent, m);
  CInstance* bump = game.Create(obj_blockbumper, 160, 120);
  game.Perform(bump, harness::ev::kCollision, obj_enemyparent, m);
  UserEvent(m, 0);  // a hit of 10 by an attacker that ignores hardness
  game.Step(5);     // past the hit's protection
  ASSERT_EQ(game.Count(obj_warbro_monster), 1);
  EXPECT_EQ(Num(m, "hp"), 8990);
  EXPECT_EQ(game.Count(obj_koopa), 0);
  CInstance* lava = game.Create(obj_lava, 160, 128);
  game.Perform(m, harness::ev::kCollision, obj_lava, lava);
  game.Step();
  EXPECT_EQ(game.Count(obj_warbro_monster), 0);
}

// Moving on screen: the moving frame and one after-image a step, facing its way at its depth; still
// or off screen: none.
TEST_F(WarBrosTest, AMovingMonsterOnScreenLeavesATrail) {
  struct Case {
    const char* name;
    double speed;
    bool offScreen;
    double frame;
    int images;
  };
  const Case cases[] = {{"circling", 1, false, 1, 5}, {"still", 0, false, 0, 0}, {"off screen", 1, true, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* m = Monster(k.offScreen ? ViewRight() + 100 : 160, 60);
    game.SetVar(m, "type", 1);
    game.SetVar(m, "speed", k.speed);
    game.SetVar(m, "direction", 45);
    game.Step(5);
    EXPECT_EQ(Num(m, "image_index"), k.frame);
    EXPECT_EQ(game.Count(obj_warbro_effect), k.images);
    for (CInstance* e : game.Instances(obj_warbro_effect)) {
      EXPECT_EQ(Num(e, "depth"), 10);
      EXPECT_EQ(Num(e, "image_xscale"), Num(m, "direct"));
    }
    Remove(obj_warbro_monster);
    Remove(obj_warbro_effect);
    game.Step();
  }
}

// An after-image fades by 0.1 a step and is gone in its tenth.
TEST_F(WarBrosTest, AnAfterImageFadesOutInTenSteps) {
  CInstance* e = game.Create(obj_warbro_effect, 100, 100);
  EXPECT_EQ(Num(e, "image_index"), 1);
  for (int s = 1; s <= 9; ++s) {
    game.Step();
    EXPECT_NEAR(Num(e, "image_alpha"), 1 - 0.1 * s, 1e-6) << s;
  }
  game.Step();
  EXPECT_EQ(game.Count(obj_warbro_effect), 0);
}

// A mushroom it touches is gone.
TEST_F(WarBrosTest, TheMonsterEatsAMushroom) {
  CInstance* m = Monster(160, 96);
  CInstance* food = game.Create(obj_mushroom, 160, 100);
  game.Perform(m, harness::ev::kCollision, obj_mushroom, food);
  game.Step();
  EXPECT_EQ(game.Count(obj_mushroom), 0);
  EXPECT_EQ(game.Count(obj_warbro_monster), 1);
}

}  // namespace
