// The power-up items, the sprout that brings them out of a block, and star power.
#include <gtest/gtest.h>

#include "tests/game/world/player/PlayerStandIn.h"

namespace {

using harness::Value;
using standin::kEvAlarm;
using standin::kEvOther;
using standin::kRoomEnd;

// Touch keeps the player in a member and returns the item, so a test can look at both after the
// touch. It makes a new player on each call, so a test that loops has to destroy the old one
// before the next case.
class PowerUps : public standin::Section {
 protected:
  // The player on its floor at (100, 100) and an item touching it.
  CInstance* Touch(int32_t item) {
    player = Player(100, 100);
    return game.Create(item, 96, 112);
  }
  CInstance* player = nullptr;
};

TEST_F(PowerUps, MushroomHealsUpToFullAndAlwaysScores) {
  struct Case {
    double before, after;
  };
  // The mushroom adds 15 and stops at 25: 5 becomes 20, while 20 would become 35 and is cut to 25.
  // At full health it is still used up, with score and sound.
  const Case cases[] = {{20, 25}, {25, 25}, {5, 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    game.SetGlobal("health", k.before);
    game.Record({"instance_create", "audio_play_sound"});
    game.ClearCalls();
    Touch(obj_mushroom);
    game.Step();
    EXPECT_EQ(game.Global("health").real(), k.after);
    EXPECT_EQ(game.Count(obj_mushroom), 0u);
    EXPECT_EQ(Made(obj_score), 1u);
    EXPECT_EQ(CallsWith("audio_play_sound", snd_powerup), 1u);
    game.Builtin("instance_destroy", {}, player);
  }
}

// The poison does not lower the health itself; it writes 15 into the player's damage and leaves
// the rest to the player's hit. Player() starts damage at 1, so the 15 read here can only have
// been written during the step. Both kinds of protection, 1 and -1, keep the health at 25.
TEST_F(PowerUps, PoisonIsAHitOfFifteenUsedUpEvenWhenProtected) {
  for (double protection : {1.0, -1.0}) {
    SCOPED_TRACE(protection);
    game.SetGlobal("health", 25);
    Touch(obj_poison);
    game.SetVar(player, "invincible", protection);
    game.Step();
    EXPECT_EQ(game.Count(obj_poison), 0u);
    EXPECT_EQ(game.Var(player, "damage").real(), 15) << "written before the player's hit";
    EXPECT_EQ(game.Global("health").real(), 25) << "a protected player takes nothing";
    game.Builtin("instance_destroy", {}, player);
  }
}

TEST_F(PowerUps, ItemsSetOffTowardThePlayerAndLeftWithoutOne) {
  struct Case {
    bool player;
    double playerX, hspeed;
  };
  // The item stands at x 100 and the direction flips between 107 and 108, so the player is
  // compared with a point 8 pixels right of the item's x, not with x itself. Without a player the
  // item goes left.
  const Case cases[] = {{false, 0, -1}, {true, 108, 1}, {true, 107, -1}, {true, 300, 1}, {true, 20, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.playerX);
    // A bare player without floor or start values is enough, because no step runs in this test:
    // the items choose their direction while they are being created.
    CInstance* p = k.player ? game.Create(obj_zazev, k.playerX, 40) : nullptr;
    for (int32_t item : {obj_mushroom, obj_poison, obj_star}) {
      CInstance* made = game.Create(item, 100, 60);
      EXPECT_EQ(game.Var(made, "hspeed").real(), k.hspeed) << item;
      game.Builtin("instance_destroy", {}, made);
    }
    if (p) game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(PowerUps, StarBouncesOnLandingWithHalfGravityInTheAir) {
  Solid(64, 160, 6);
  CInstance* star = game.Create(obj_star, 100, 144);
  EXPECT_FLOAT_EQ(game.Var(star, "image_speed").real(), 0.3);
  // Sideways movement is switched off so that only the bounce is measured.
  game.SetVar(star, "hspeed", 0);
  game.Step();
  EXPECT_EQ(game.Var(star, "vspeed").real(), -4) << "lifts off";
  EXPECT_EQ(game.Var(star, "y").real(), 144 - 1 - 4) << "one pixel up, then its first rise";
  // In the air the parent's falling gives 0.25, which the star halves.
  game.SetVar(star, "gravity", 0.25);
  game.Step();
  EXPECT_EQ(game.Var(star, "gravity").real(), 0.125);
}

TEST_F(PowerUps, StarStartsStarPowerOnceAndASecondStarRestartsItsTime) {
  game.Record({"audio_play_sound", "instance_create"});
  Touch(obj_star);
  game.Step();
  ASSERT_EQ(game.Count(obj_invincibility), 1u);
  EXPECT_EQ(game.Count(obj_star), 0u);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_starman), 1u);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_powerup), 1u);
  CInstance* power = game.First(obj_invincibility);
  // The first touch set the alarm to 1000, and about a hundred steps are left after these. The
  // second star then has to replace that rest, not add to it, and must neither make a second power
  // nor start the music again.
  game.Step(899);
  game.Create(obj_star, 96, 112);
  game.Step();
  EXPECT_EQ(game.Count(obj_invincibility), 1u);
  EXPECT_EQ(Made(obj_invincibility), 1u);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_starman), 1u);
  EXPECT_EQ(Alarm(power, 0), 1000) << "1000 from the second touch, not 1100";
}

// During star power invincible is -1; when it ends the value becomes 1, not 0, so the player is
// still protected for a moment. The first step and the 998 after it make 999, and the thousandth
// ends the power.
TEST_F(PowerUps, StarPowerLastsAThousandStepsThenLeavesTheShortProtection) {
  player = Player(100, 100);
  game.Create(obj_invincibility, 100, 100);
  game.Step();
  EXPECT_EQ(game.Var(player, "invincible").real(), -1);
  game.Step(998);
  EXPECT_EQ(game.Count(obj_invincibility), 1u);
  EXPECT_EQ(game.Var(player, "invincible").real(), -1);
  // Recording starts just before the last step, so the stop of the music is tied to the end of the
  // power.
  game.Record({"audio_stop_sound"});
  game.Step();
  EXPECT_EQ(game.Count(obj_invincibility), 0u);
  EXPECT_EQ(game.Var(player, "invincible").real(), 1);
  EXPECT_EQ(game.Var(player, "isflashing").real(), 0);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_starman), 1u);
}

TEST_F(PowerUps, ColoursAlternateEveryFourSteps) {
  player = Player(100, 100);
  game.Create(obj_invincibility, 100, 100);
  // The colour changes in steps 4, 8 and 12. The first run is therefore three steps long and the
  // later ones four.
  const double want[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1};
  for (size_t i = 0; i < std::size(want); ++i) {
    game.Step();
    EXPECT_EQ(game.Var(player, "isflashing").real(), want[i]) << "step " << i + 1;
  }
}

// SetUp leaves no player in the section, so the power first has nothing to follow and hides. Its
// time runs in that step as well: two steps take the alarm from 1000 to 998.
TEST_F(PowerUps, StarPowerFollowsThePipeProxyAndIdlesAlone) {
  CInstance* power = game.Create(obj_invincibility, 10, 10);
  game.Step();
  EXPECT_FALSE(game.Var(power, "visible").truth()) << "no one to follow";
  CInstance* proxy = game.Create(obj_warpzazev, 200, 80);
  game.Step();
  EXPECT_TRUE(game.Var(power, "visible").truth());
  EXPECT_EQ(game.Var(power, "x").real(), game.Var(proxy, "xprevious").real()) << "where the proxy was before it moved";
  EXPECT_EQ(game.Var(power, "y").real(), game.Var(proxy, "yprevious").real());
  EXPECT_EQ(game.Var(power, "depth").real(), 10);
  EXPECT_EQ(Alarm(power, 0), 998) << "the time runs on";
}

TEST_F(PowerUps, StarPowerHitsEnemiesUnlessTheyAreTooHard) {
  // The limit is 99: an enemy of hardness 98 is hit and one of 99 is not. The hit shows as a call
  // of user event 0.
  for (double hardness : {0.0, 98.0, 99.0, 150.0}) {
    SCOPED_TRACE(hardness);
    game.Create(obj_warpzazev, 200, 80);
    game.Create(obj_invincibility, 200, 80);
    CInstance* enemy = game.Create(obj_enemyparent, 198, 90);
    game.SetVar(enemy, "hardness", hardness);
    game.Record({"event_user"});
    game.ClearCalls();
    game.Step();
    EXPECT_EQ(CallsWith("event_user", 0), hardness < 99 ? 1u : 0u);
    // All three go after each case, so that an enemy left from a softer case cannot add a hit to
    // the next count.
    for (int32_t object : {obj_warpzazev, obj_invincibility, obj_enemyparent}) game.Builtin("instance_destroy", {}, game.First(object));
  }
}

TEST_F(PowerUps, TheRemainingTimeGoesIntoTheNextSectionUnlessTooShortOrAfterADeath) {
  struct Case {
    double left, died, star;
    bool stopsMusic;
  };
  // More than 5 steps must be left for the time to be carried: 6 is kept, 5 is dropped. A death
  // drops even 400. The music is stopped in just the cases where nothing is carried, so it plays
  // on into the next section otherwise.
  const Case cases[] = {{400, 0, 400, false}, {20, 0, 20, false}, {6, 0, 6, false}, {5, 0, 0, true}, {3, 0, 0, true}, {400, 1, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.left);
    // Cleared for each case, because a value carried by the case before could otherwise pass for
    // this one's result.
    game.SetGlobal("star", 0);
    game.SetGlobal("died", k.died);
    CInstance* power = game.Create(obj_invincibility, 10, 10);
    SetAlarm(power, 0, k.left);
    game.Record({"audio_stop_sound"});
    game.ClearCalls();
    // Running the room end event by itself leaves the room and the instance in place, so the test
    // has to destroy the power afterwards.
    Perform(power, kEvOther, kRoomEnd);
    EXPECT_EQ(game.Global("star").real(), k.star);
    EXPECT_EQ(CallsWith("audio_stop_sound", snd_starman), k.stopsMusic ? 1u : 0u);
    game.Builtin("instance_destroy", {}, power);
  }
}

// The order in At matters. The sprout picks its direction while it is being created, so the solid
// neighbours, and a player if there is one, must exist before it. The sprite is read later and can
// be set afterwards.
class Sprout : public standin::Section {
 protected:
  // A sprout at the block cell (160, 96) with solid cells at the named neighbours.
  CInstance* At(bool above, bool left, bool right, int32_t sprite = spr_poison) {
    if (above) game.Create(obj_solid, 160, 80);
    if (left) game.Create(obj_solid, 144, 96);
    if (right) game.Create(obj_solid, 176, 96);
    CInstance* s = game.Create(obj_powerupsprout, 160, 96);
    game.SetVar(s, "sprite_index", sprite);
    return s;
  }
};

TEST_F(Sprout, LeavesTheBlockThroughTheOpenSide) {
  struct Case {
    const char* name;
    bool above, left, right;
    double playerX;  // 0: no player
    double hspeed, vspeed;
  };
  // With one open side the sprout takes it, and with the top and both sides closed it goes down.
  // With both sides open it goes toward the player: 300 is right of 160, 40 is left, the same x of
  // 160 counts as right, and without a player it goes left.
  const Case cases[] = {
      {"up", false, true, true, 0, 0, -0.5},          {"down", true, true, true, 0, 0, 0.5},
      {"right", true, true, false, 0, 0.5, 0},        {"left", true, false, true, 0, -0.5, 0},
      {"no player", true, false, false, 0, -0.5, 0},  {"player right", true, false, false, 300, 0.5, 0},
      {"player left", true, false, false, 40, -0.5, 0}, {"player above", true, false, false, 160, 0.5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    harness::Game& g = game;
    if (k.playerX > 0) g.Create(obj_zazev, k.playerX, 20);
    game.Record({"audio_play_sound"});
    game.ClearCalls();
    CInstance* s = At(k.above, k.left, k.right);
    // The speeds are read before any step, which shows that they are set at creation.
    EXPECT_EQ(g.Var(s, "hspeed").real(), k.hspeed);
    EXPECT_EQ(g.Var(s, "vspeed").real(), k.vspeed);
    EXPECT_EQ(CallsWith("audio_play_sound", snd_sprout), 1u);
    for (int32_t object : {obj_zazev, obj_solid, obj_powerupsprout})
      while (CInstance* i = g.First(object)) g.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(Sprout, BecomesItsItemOneCellOutAfterThirtyTwoSteps) {
  CInstance* s = At(false, true, true, spr_poison);
  double y = game.Var(s, "y").real();
  game.Step(31);
  EXPECT_EQ(game.Count(obj_poison), 0u);
  EXPECT_EQ(game.Count(obj_powerupsprout), 1u);
  double moved = y - game.Var(s, "y").real();
  game.Step();
  EXPECT_EQ(game.Count(obj_powerupsprout), 0u);
  ASSERT_EQ(game.Count(obj_poison), 1u);
  CInstance* item = game.First(obj_poison);
  // The start position is compared, since it keeps the place where the item was made even if the
  // item has moved since.
  EXPECT_EQ(game.Var(item, "xstart").real(), 160);
  EXPECT_EQ(y - game.Var(item, "ystart").real(), moved) << "made where the sprout stood";
  // The item is made in step 32 before that step's movement, so the sprout has come 15.5 pixels
  // and not yet the full 16 of a cell.
  EXPECT_EQ(moved, 0.5 * 31) << "half a pixel a step";
}

TEST_F(Sprout, AMushroomKeepsTheLookTheSproutPicked) {
  CInstance* s = At(false, true, true, spr_mushroom);
  game.Step();
  double look = game.Var(s, "image_index").real();
  // The look can be any of four, so the test accepts each of them and then requires the item to
  // show the same one.
  EXPECT_TRUE(look == 0 || look == 1 || look == 2 || look == 3) << look;
  game.Step(31);
  ASSERT_EQ(game.Count(obj_mushroom), 1u);
  EXPECT_EQ(game.Var(game.First(obj_mushroom), "image_index").real(), look);
}

// Unlike the other items a beanstalk does not wait for the sprout to come out: creation alone
// makes none, the first step does.
TEST_F(Sprout, ABeanstalkGrowsAfterOneStepAtTheStartHeight) {
  At(false, true, true, spr_beanstalk);
  EXPECT_EQ(game.Count(obj_beanstalk), 0u);
  game.Record({"instance_create"});
  game.Step();
  EXPECT_EQ(game.Count(obj_powerupsprout), 0u);
  ASSERT_EQ(Made(obj_beanstalk), 1u);
  for (const harness::Call& call : game.Calls()) {
    if (call.name != "instance_create" || call.args[2].real() != obj_beanstalk) continue;
    // The place is taken from the recorded call: the arguments are x, y and object. The y must be
    // the block's own 96, not the 95.5 the sprout reaches by moving.
    EXPECT_EQ(call.args[0].real(), 160);
    EXPECT_EQ(call.args[1].real(), 96);
  }
}

}  // namespace
