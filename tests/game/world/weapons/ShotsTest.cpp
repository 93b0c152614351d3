// The gun shot and the laser shot: arming, hits on enemies and the player, walls, slopes, the view.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// A hit is passed on by writing the shot's damage into the victim's own damage variable, so these
// tests read the victim and not its hit points. An untouched goomba reads 10, which is why the
// shots here are given other amounts.
class ShotsTest : public PlayArena {
 protected:
  // A shot already armed, lying still at (x, y) unless given a speed.
  CInstance* Armed(int32_t object, double x, double y, double damage, double pierce, double hspeed = 0) {
    // Alarm 0 is what arms a shot. It is switched off and delay is set by hand, so the shot can
    // hit in its very first step and the alarm does not run later in the test.
    CInstance* s = game.Create(object, x, y);
    game.Builtin("alarm_set", {0, -1}, s);
    game.SetVar(s, "delay", 1);
    game.SetVar(s, "damage", damage);
    game.SetVar(s, "pierce", pierce);
    game.SetVar(s, "hspeed", hspeed);
    return s;
  }
  // An enemy with its hit lock on, so that the damage written into it stays for the test to read.
  CInstance* Target(double x, double y, double hardness = 0) {
    CInstance* e = game.Create(obj_goomba, x, y);
    game.SetVar(e, "inv", 1);
    game.SetVar(e, "hardness", hardness);
    game.Builtin("alarm_set", {10, -1}, e);
    return e;
  }
  // Called between rows so that nothing left over touches the next shot. The player is not in the
  // list, and a test that creates one has to remove obj_zazev itself.
  void Clean() {
    for (int32_t o : {obj_gunshot, obj_smoke, obj_blockbumper, obj_enemyparent, obj_solid, obj_slopeparent, obj_bodypart})
      Remove(o);
  }
  // The pop's puff: spr_skidsmoke centred on where the shot was.
  bool PuffAt(double x, double y) {
    // The puff's position is its top left corner, 4 pixels up and to the left of the shot. The
    // sprite is checked as well, so that other smoke at the same place does not count.
    for (CInstance* s : game.Instances(obj_smoke))
      if (Num(s, "sprite_index") == spr_skidsmoke && Num(s, "x") == x - 4 && Num(s, "y") == y - 4) return true;
    return false;
  }
};

TEST_F(ShotsTest, ShotsStartUnarmedWithTheWeakestDamage) {
  // Here delay is the armed flag, 0 until alarm 0 has run. The alarm's start value is the number
  // of steps that takes, one for the gun shot and two for the laser.
  struct Row {
    int32_t object;
    double frame, arming;
  };
  for (const Row& r : {Row{obj_gunshot, 0, 1}, Row{obj_lasershot, 1, 2}}) {
    CInstance* s = game.Create(r.object, 100, 60);
    const std::pair<const char*, double> want[] = {
        {"image_speed", 0}, {"image_index", r.frame}, {"damage", 1}, {"pierce", 0}, {"delay", 0}};
    for (const auto& [name, value] : want) EXPECT_EQ(Num(s, name), value) << r.object << " " << name;
    EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), r.arming) << r.object;
  }
}

TEST_F(ShotsTest, AnUnarmedShotPassesThroughEnemies) {
  // A laser arms after two steps: the first step of contact does nothing.
  CInstance* laser = game.Create(obj_lasershot, 108, 68);
  Value id = Id(laser);
  CInstance* enemy = Target(100, 60);
  game.SetVar(laser, "damage", 7);
  game.Step();
  EXPECT_TRUE(Exists(id));
  EXPECT_EQ(Num(enemy, "damage"), 10);
  EXPECT_EQ(Num(laser, "delay"), 0);
  // GameMaker runs alarms before collisions within a step, so this second step first arms the
  // laser and then lets it hit. The goomba's 10 becomes 7 at once.
  game.Step();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Num(enemy, "damage"), 7);
  EXPECT_TRUE(PuffAt(108, 68));
  // A gun shot kept unarmed neither.
  CInstance* shot = game.Create(obj_gunshot, 108, 68);
  // With its alarm off the shot stays at delay 0 however long it overlaps. The goomba therefore
  // still shows the laser's 7 and not this shot's 9.
  game.Builtin("alarm_set", {0, -1}, shot);
  game.SetVar(shot, "damage", 9);
  game.Step(2);
  EXPECT_EQ(Num(enemy, "damage"), 7);
  EXPECT_EQ(Num(shot, "delay"), 0);
}

TEST_F(ShotsTest, AnArmedShotHurtsSoftEnemiesAndPopsUnlessItPierces) {
  // Hardness 98 is the last that is hurt, and 99 and 150 let the shot pass. The row with damage
  // 200 has pierce 1, so it writes its damage and flies on.
  struct Row {
    int32_t shot;
    double damage, pierce, hardness;
    bool hits;
  };
  const Row rows[] = {{obj_gunshot, 15, 0, 0, true},    {obj_gunshot, 200, 1, 98, true}, {obj_gunshot, 40, 0, 99, false},
                      {obj_lasershot, 12, 0, 0, true},  {obj_lasershot, 12, 0, 150, false}};
  for (const Row& r : rows) {
    CInstance* enemy = Target(100, 60, r.hardness);
    CInstance* s = Armed(r.shot, 108, 68, r.damage, r.pierce);
    Value id = Id(s);
    game.Step();
    std::string what = std::to_string(r.shot) + " " + std::to_string(r.damage) + " " + std::to_string(r.hardness);
    EXPECT_EQ(Num(enemy, "damage"), r.hits ? r.damage : 10) << what;
    // Popping takes both a hit and pierce 0. A shot that meets an enemy too hard for it is neither
    // used up nor leaves a puff.
    bool pops = r.hits && r.pierce == 0;
    EXPECT_EQ(Exists(id), !pops) << what;
    EXPECT_EQ(PuffAt(108, 68), pops) << what;
    Clean();
  }
}

TEST_F(ShotsTest, AnArmedShotTakesAThirdOfItsDamageFromThePlayer) {
  // The third is rounded down: 10 gives 3, 5 gives 1, 20 gives 6 and 200 gives 66. A shot of 1
  // therefore takes 0, yet it is still used up by the contact.
  struct Row {
    double damage, pierce, taken;
  };
  for (const Row& r : {Row{10, 0, 3}, Row{5, 0, 1}, Row{200, 1, 66}, Row{1, 0, 0}, Row{20, 0, 6}}) {
    CInstance* player = Player(100, 60);
    game.SetVar(player, "invincible", 1);  // the hurt itself is the player's; here only the damage matters
    game.SetVar(player, "disablecontrols", 1);
    CInstance* s = Armed(obj_gunshot, 100, 70, r.damage, r.pierce);
    Value id = Id(s);
    game.Step();
    EXPECT_EQ(Num(player, "damage"), r.taken) << r.damage;
    EXPECT_EQ(Exists(id), r.pierce == 1) << r.damage;
    Clean();
    // Clean leaves the player standing, and the next row creates its own at the same place.
    Remove(obj_zazev);
  }
}

TEST_F(ShotsTest, WallsStopShotsAndBumpButPiercingShotsPassBricksAndBombBlocks) {
  struct Row {
    int32_t shot;
    int32_t solidSprite;
    double pierce;
    bool flies;
    size_t bumpers;  // left in the first step
  };
  const Row rows[] = {{obj_gunshot, spr_square, 0, false, 1}, {obj_gunshot, spr_square, 1, false, 1},
                      {obj_gunshot, spr_brick, 0, false, 1},  {obj_gunshot, spr_brick, 1, true, 1},
                      {obj_gunshot, spr_bomb, 1, true, 1},    {obj_lasershot, spr_square, 0, false, 0}};
  for (const Row& r : rows) {
    CInstance* solid = game.Create(obj_solid, 96, 96);
    game.SetVar(solid, "sprite_index", r.solidSprite);
    // These shots are not armed by hand, because walls do not wait for arming. The laser would
    // need two steps to arm and is still stopped in its first.
    CInstance* s = game.Create(r.shot, 104, 104);
    Value id = Id(s);
    game.SetVar(s, "pierce", r.pierce);
    // The speed is low enough that a piercing shot is still over the solid in the second step,
    // where another bumper is expected.
    game.SetVar(s, "hspeed", 0.5);
    game.Step();
    std::string what = std::to_string(r.shot) + " " + std::to_string(r.solidSprite) + " " + std::to_string(r.pierce);
    EXPECT_EQ(Exists(id), r.flies) << what;
    EXPECT_EQ(PuffAt(104, 104), !r.flies) << what;
    ASSERT_EQ(game.Count(obj_blockbumper), r.bumpers) << what;
    if (r.bumpers) {
      CInstance* bumper = game.First(obj_blockbumper);
      // The bumper takes the bullet's mask, so it covers what the shot covered. It lies at 104,
      // without the 0.5 the shot moves in this step.
      EXPECT_EQ(Num(bumper, "mask_index"), spr_bullet) << what;
      EXPECT_EQ(Num(bumper, "x"), 104) << what;
      EXPECT_EQ(Num(bumper, "y"), 104) << what;
    }
    if (r.flies) {
      game.Step();  // a bumper in every step of the overlap
      EXPECT_EQ(game.Count(obj_blockbumper), 2u) << what;
    }
    Clean();
  }
}

TEST_F(ShotsTest, OnlySlopesFacingTheFlightStopAShot) {
  // The r and sr slopes stop shots flying right, and the l and sl slopes stop those flying left.
  // In the other direction a shot passes through them, whichever kind it is.
  struct Row {
    int32_t slope;
    double hspeed;
    bool pops;
  };
  const Row rows[] = {{obj_slope_r, 0.5, true},   {obj_slope_r, -0.5, false}, {obj_slope_sr, 0.5, true},
                      {obj_slope_sr, -0.5, false}, {obj_slope_l, -0.5, true}, {obj_slope_l, 0.5, false},
                      {obj_slope_sl, -0.5, true}, {obj_slope_sl, 0.5, false}};
  for (int32_t shot : {obj_gunshot, obj_lasershot}) {
    for (const Row& r : rows) {
      game.Create(r.slope, 96, 96);
      CInstance* s = game.Create(shot, 104, 109);
      Value id = Id(s);
      game.SetVar(s, "pierce", 1);  // piercing does not help against slopes
      game.SetVar(s, "hspeed", r.hspeed);
      game.Step();
      EXPECT_EQ(Exists(id), !r.pops) << shot << " " << r.slope << " " << r.hspeed;
      // Unlike a wall, a slope gets no bumper even when it stops the shot.
      EXPECT_EQ(game.Count(obj_blockbumper), 0u);
      Clean();
    }
  }
}

TEST_F(ShotsTest, AShotWhollyOutsideTheViewGoesWithoutSmoke) {
  // The grown view runs from -16 to 400. At x -19 the bullet's last pixel is -17 and it goes,
  // while at -18 it is -16 and it stays. On the right, x 403 starts at 400 and stays, while 404
  // starts at 401 and goes.
  struct Row {
    double x;
    bool stays;
  };
  // The bullet spans x - 3 to x + 2; the view is 0-384 grown by 16 pixels.
  for (int32_t shot : {obj_gunshot, obj_lasershot}) {
    for (const Row& r : {Row{-19, false}, Row{-18, true}, Row{403, true}, Row{404, false}}) {
      CInstance* s = game.Create(shot, r.x, 100);
      Value id = Id(s);
      game.Step();
      EXPECT_EQ(Exists(id), r.stays) << shot << " " << r.x;
      EXPECT_EQ(game.Count(obj_smoke), 0u);
      Clean();
    }
  }
}

TEST_F(ShotsTest, ArmingAGunShotEjectsACasingBackwards) {
  CInstance* s = game.Create(obj_gunshot, 100, 50);
  game.SetVar(s, "hspeed", 12);
  game.Step();
  EXPECT_EQ(Num(s, "delay"), 1);
  ASSERT_EQ(game.Count(obj_bodypart), 1u);
  CInstance* casing = game.First(obj_bodypart);
  EXPECT_EQ(Num(casing, "sprite_index"), spr_bullet);
  EXPECT_EQ(Num(casing, "image_index"), 2);
  EXPECT_EQ(Num(casing, "depth"), 3);
  // The shot flies right at 12 and the casing goes left at 2, against the direction of fire.
  EXPECT_NEAR(Num(casing, "hspeed"), -2, 0.02);  // less its friction once
  EXPECT_NEAR(Num(casing, "x"), 98, 0.02);       // thrown from where the shot was fired
  // Either value is accepted, because the alarm may already have counted once in the step that
  // made the casing.
  double fade = game.VarAt(casing, "alarm", 1).real();
  EXPECT_TRUE(fade == 119 || fade == 120) << fade;
  // A laser ejects none.
  game.Create(obj_lasershot, 100, 50);
  // Two steps are what a laser needs to arm, so a casing would have appeared by now. The one
  // counted is still the gun shot's.
  game.Step(2);
  EXPECT_EQ(game.Count(obj_bodypart), 1u);
}

TEST_F(ShotsTest, ALaserGivesASmallRedLight) {
  CInstance* laser = game.Create(obj_lasershot, 100, 50);
  game.Record({"draw_sprite_ext"});
  UserEvent(laser, 14);
  ASSERT_EQ(game.Calls().size(), 1u);
  EXPECT_EQ(game.Calls()[0].args[0].real(), spr_smalldark);
  // Argument 7 of draw_sprite_ext is the blend colour. GameMaker keeps red in the lowest byte, so
  // 255 is pure red.
  EXPECT_EQ(game.Calls()[0].args[7].real(), 255);
}

}  // namespace
