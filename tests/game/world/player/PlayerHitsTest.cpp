// The player's hits: health, bleeding, the short protection with its blinking, losing the shoe and
// death.
#include "tests/game/world/player/PlayerFixture.h"

namespace {

using playertest::kTol;
using playertest::PlayerFixture;

// Hits the player by setting damage on it and raising user event 0, then reads health, protection,
// blood and sounds. Each test starts with a player standing on a floor at 25 health. A hit leaves
// timers running on the player, so tests that hit it again either wait them out or start afresh.
// Fresh empties the room, which is why the death cases build the floor and player again.
class PlayerHits : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    Floor(160);
    SettledPlayer(150, 160);
  }
  void Hit(double damage) {
    // Damage has to be set before each hit, because a hit that counts puts it back to 1.
    Set("damage", damage);
    UserEvent(0);
  }
  double Health() const { return game.Global("health").real(); }
};

// The three pieces of blood start 16 below the player's y. Its position is read before the hit, so
// the comparison does not depend on what the hit does to the player.
TEST_F(PlayerHits, AHitTakesHealthBleedsAndProtects) {
  game.Record({"audio_play_sound"});
  double x = Get("x"), y = Get("y");
  Hit(3);
  EXPECT_EQ(Health(), 22);
  EXPECT_EQ(Get("damage"), 1);
  EXPECT_EQ(Get("invincible"), 1);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_bleed), 1);
  ASSERT_EQ(game.Count(obj_gore), 3u);
  for (CInstance* gore : game.Instances(obj_gore)) {
    EXPECT_EQ(game.Var(gore, "x").real(), x);
    EXPECT_EQ(game.Var(gore, "y").real(), y + 16);
  }
}

TEST_F(PlayerHits, ProtectionLastsEightSteps) {
  struct Case {
    int after;
    double health;
  } cases[] = {{5, 22}, {7, 22}, {9, 19}};
  // The second hit is ignored 5 and 7 steps after the first, leaving 25 - 3 = 22. After 9 steps it
  // counts, leaving 19.
  for (const Case& k : cases) {
    game.SetGlobal("health", 25);
    Set("invincible", 0);
    Hit(3);
    game.Step(k.after);
    Hit(3);
    EXPECT_EQ(Health(), k.health) << k.after;
    // Lets protection and blinking run out, so no timer of this case reaches the next one.
    game.Step(20);
  }
}

// Alarm 1 dims and starts alarm 2 at 4, which the same alarm pass already counts down once; alarm 2
// brightens and starts alarm 1 at 4 while the protection lasts.
TEST_F(PlayerHits, BlinksWhileProtected) {
  Hit(1);
  for (int step = 1; step <= 16; ++step) {
    game.Step();
    // Alarm 1 dims on step 1 and alarm 2 brightens on step 4. Alarm 1 then runs again on step 8,
    // the step in which protection ends, so one last dim spell lasts until alarm 2 brightens on
    // step 11 and starts nothing more.
    bool dim = (step >= 1 && step <= 3) || (step >= 8 && step <= 10);
    EXPECT_NEAR(Get("image_alpha"), dim ? 0.4 : 1, kTol) << step;
    EXPECT_EQ(Get("invincible"), step < 8 ? 1 : 0) << step;
  }
}

// Health stops at 0, even when 3 is taken from 2. The number of body parts depends on powerup, and
// a deadly hit makes neither the blood nor the sound of an ordinary one.
TEST_F(PlayerHits, AHitAtTheLastHealthKills) {
  struct Case {
    double health, damage, powerup;
    size_t pieces;
  } cases[] = {{2, 3, 1, 12}, {3, 3, 2, 14}, {25, 25, 9, 6}};
  for (const Case& k : cases) {
    Fresh();
    Floor(160);
    SettledPlayer(150, 160);
    game.SetGlobal("powerup", k.powerup);
    game.SetGlobal("health", k.health);
    game.Record({"audio_play_sound"});
    double x = Get("x"), y = Get("y");
    Hit(k.damage);
    EXPECT_EQ(Health(), 0) << k.health;
    ASSERT_EQ(game.Count(obj_deadzazev), 1u) << k.health;
    CInstance* dead = game.First(obj_deadzazev);
    EXPECT_EQ(game.Var(dead, "x").real(), x);
    EXPECT_EQ(game.Var(dead, "y").real(), y);
    EXPECT_EQ(game.Count(obj_bodypart), k.pieces) << k.powerup;
    EXPECT_EQ(game.Count(obj_gore), 0u);
    EXPECT_EQ(CallsWith("audio_play_sound", snd_bleed), 0);
    // The player's removal is checked only after a step.
    game.Step();
    EXPECT_EQ(game.Count(obj_zazev), 0u);
  }
}

TEST_F(PlayerHits, AHitWhileRidingCostsTheShoeAndHealth) {
  game.SetGlobal("vuruz", 2);
  game.Create(obj_raroreshoe, 300, 0);
  Set("stompstyle", 1);
  Set("visible", 0);
  game.Record({"audio_play_sound"});
  double x = Get("x"), y = Get("y");
  Hit(3);
  EXPECT_EQ(game.Global("vuruz").real(), 0);
  EXPECT_EQ(Get("stompstyle"), 0);
  EXPECT_EQ(Get("visible"), 1);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_magic), 1);
  ASSERT_EQ(game.Count(obj_statuesmoke), 1u);
  EXPECT_EQ(game.Var(game.First(obj_statuesmoke), "x").real(), x);
  EXPECT_EQ(game.Var(game.First(obj_statuesmoke), "y").real(), y + 16);
  EXPECT_EQ(Health(), 22);
  EXPECT_EQ(game.Count(obj_gore), 3u);
  // The shoe in the room is checked a step later than the effects on the player.
  game.Step();
  EXPECT_EQ(game.Count(obj_raroreshoe), 0u);
}

TEST_F(PlayerHits, StarPowerIgnoresHitsAndProtection) {
  Set("invincible", -1);
  for (int event : {0, 6}) {
    // 25 would kill a player at full health, so an unchanged 25 shows that the hit did nothing.
    Set("damage", 25);
    UserEvent(event);
    EXPECT_EQ(Health(), 25) << event;
    EXPECT_EQ(Get("invincible"), -1) << event;
    EXPECT_EQ(game.VarAt(player, "alarm", 3).real(), -1) << event;
  }
  EXPECT_EQ(Get("damage"), 25);  // kept for the next hit that counts
}

}  // namespace
