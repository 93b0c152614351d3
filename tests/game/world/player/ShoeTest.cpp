// The shoe: mounting a lying shoe, riding it with its colour's ability, and leaving it.
#include <gtest/gtest.h>

#include "tests/game/world/player/PlayerStandIn.h"

namespace {

using harness::Value;
using standin::kEvAlarm;
using standin::kEvStep;
using standin::kShift;
using standin::kSpace;
using standin::kStepEnd;

// The index is the value of the global ycolor, so the order must match the colours the shoe uses.
// In the tests below colour 2 stomps and colour 3 flies.
const int32_t kColours[] = {spr_raroreshoe, spr_zavodashoe, spr_vazereshoe, spr_zudazoshoe};

// Ride sets the colour before it creates the shoe, because the shoe takes its sprite from ycolor
// at creation. The shoe is made at (0, 0), and its end step event then brings it under the player,
// 16 pixels below the player's y.
class Shoe : public standin::Section {
 protected:
  // The player on its floor at (100, 100) riding a shoe of `colour`.
  CInstance* Ride(int colour) {
    player = Player(100, 100);
    game.SetGlobal("ycolor", colour);
    CInstance* shoe = game.Create(obj_raroreshoe, 0, 0);
    EndStep(shoe);
    return shoe;
  }
  // Runs this one event of the shoe and nothing else: no alarm counts down and no instance moves,
  // so a test can set the player's values and see just the shoe's answer.
  void EndStep(CInstance* shoe) { Perform(shoe, kEvStep, kStepEnd); }
  CInstance* player = nullptr;
};

// The player is moved to the shoe, not the shoe to the player: a shoe lying at (200, 116) puts the
// rider at x 200 + 8 and y 116 - 16. While riding, holding is 3 and vuruz is 2.
TEST_F(Shoe, MountingPutsThePlayerInAShoeOfTheSameColour) {
  for (int colour = 0; colour < 4; ++colour) {
    SCOPED_TRACE(colour);
    player = Player(100, 100);
    CInstance* lying = game.Create(obj_getshoe, 200, 116);
    game.SetVar(lying, "sprite_index", kColours[colour]);
    game.Record({"instance_create", "audio_play_sound"});
    game.ClearCalls();
    UserEvent(lying, 1);
    EXPECT_EQ(game.Count(obj_getshoe), 0u);
    ASSERT_EQ(game.Count(obj_raroreshoe), 1u);
    CInstance* ridden = game.First(obj_raroreshoe);
    EXPECT_EQ(game.Var(player, "x").real(), 208);
    EXPECT_EQ(game.Var(player, "y").real(), 100);
    EXPECT_EQ(game.Var(player, "holding").real(), 3);
    EXPECT_EQ(game.Global("ycolor").real(), colour);
    EXPECT_EQ(game.Global("vuruz").real(), 2);
    EXPECT_EQ(game.Var(ridden, "sprite_index").real(), kColours[colour]);
    EXPECT_EQ(Made(obj_statuesmoke), 1u);
    EXPECT_EQ(CallsWith("audio_play_sound", snd_magic), 1u);
    EndStep(ridden);
    EXPECT_FALSE(game.Var(player, "visible").truth());
    EXPECT_EQ(game.Var(player, "stompstyle").real(), 1);
    EXPECT_EQ(game.Var(ridden, "x").real(), 208);
    EXPECT_EQ(game.Var(ridden, "y").real(), 116);
    // Destroying the ridden shoe is what resets vuruz and holding, so any way of losing the shoe
    // frees the player's hands.
    game.Builtin("instance_destroy", {}, ridden);
    EXPECT_EQ(game.Global("vuruz").real(), 0);
    EXPECT_EQ(game.Var(player, "holding").real(), 0);
    game.Builtin("instance_destroy", {}, player);
  }
}

TEST_F(Shoe, FullHandsOrARiderDoNotMount) {
  struct Case {
    double holding;
    bool visible;
  };
  // Either condition is enough to refuse: the first case has full hands but is visible, the last
  // has empty hands but is hidden, as a rider is.
  const Case cases[] = {{2, true}, {3, false}, {0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.holding);
    player = Player(100, 100);
    game.SetVar(player, "holding", k.holding);
    game.SetVar(player, "visible", k.visible);
    CInstance* lying = game.Create(obj_getshoe, 200, 116);
    UserEvent(lying, 1);
    EXPECT_EQ(game.Count(obj_getshoe), 1u);
    EXPECT_EQ(game.Count(obj_raroreshoe), 0u);
    EXPECT_EQ(game.Var(player, "x").real(), 100);
    EXPECT_EQ(game.Var(player, "holding").real(), k.holding);
    for (CInstance* i : {lying, player}) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(Shoe, TheStompingShoeMakesOneStompBoxPerLanding) {
  CInstance* shoe = Ride(2);
  game.Record({"instance_create"});
  game.ClearCalls();
  // A stomp needs a change from state 2 to state 0 or 1. The entries at index 4 and 8 are such
  // changes, so the count rises to 1 and 2 there; staying in 2, or changing between 0 and 1, adds
  // nothing.
  const double states[] = {0, 1, 2, 2, 0, 0, 1, 2, 1, 1, 3};
  const size_t stomps[] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
  for (size_t i = 0; i < std::size(states); ++i) {
    game.SetVar(player, "state", states[i]);
    EndStep(shoe);
    EXPECT_EQ(Made(obj_stomp), stomps[i]) << "after state " << states[i] << " at " << i;
  }
  // Only instance_create is recorded, so the first call is the first stomp box; it appears at the
  // shoe's place, 16 below the player's y.
  const harness::Call& stomp = game.Calls().front();
  EXPECT_EQ(stomp.args[0].real(), 100);
  EXPECT_EQ(stomp.args[1].real(), 116);
}

TEST_F(Shoe, OtherColoursNeverStomp) {
  for (int colour : {0, 1, 3}) {
    CInstance* shoe = Ride(colour);
    game.Record({"instance_create"});
    game.ClearCalls();
    // The list holds two landings, 2 to 0 and 2 to 1, which would give two stomp boxes with colour
    // 2.
    for (double state : {2.0, 0.0, 2.0, 1.0}) {
      game.SetVar(player, "state", state);
      EndStep(shoe);
    }
    EXPECT_EQ(Made(obj_stomp), 0u) << colour;
    for (CInstance* i : {shoe, player}) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(Shoe, TheFlyingShoeLiftsAFallingRiderWhileShiftIsHeld) {
  struct Case {
    const char* name;
    double vspeed, isswim;
    bool ceiling, shift;
    double flying, vspeedAfter;
  };
  // Falling, Shift held and being out of the water are all needed for the flight. Under a ceiling
  // the shoe still counts as flying, but the lift to -2 is left out and the fall speed stays 1.
  const Case cases[] = {
      {"falling", 1, 0, false, true, 1, -2},      {"rising", -1, 0, false, true, 0, -1},
      {"no shift", 1, 0, false, false, 0, 1},     {"swimming", 1, 1, false, true, 0, 1},
      {"under a ceiling", 1, 0, true, true, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* shoe = Ride(3);
    // Shift is also the jump key, so the player's controls are off while the game steps with the
    // key held.
    game.SetVar(player, "disablecontrols", 1);
    CInstance* ceiling = k.ceiling ? game.Create(obj_solid, 96, 88) : nullptr;  // 2 pixels over the box top
    if (k.shift) game.KeyDown(kShift);
    game.Step();
    // That step may have moved the player and started a flight, so place, speed and flying are
    // written again before the one event under test.
    game.SetVar(player, "x", 100);
    game.SetVar(player, "y", 100);
    game.SetVar(player, "vspeed", k.vspeed);
    game.SetVar(player, "isswim", k.isswim);
    game.SetVar(shoe, "flying", 0);
    EndStep(shoe);
    EXPECT_EQ(game.Var(shoe, "flying").real(), k.flying);
    EXPECT_EQ(game.Var(player, "vspeed").real(), k.vspeedAfter);
    if (k.flying == 1) { EXPECT_EQ(Alarm(shoe, 1), 1) << "the flutter starts"; }
    game.KeyUp(kShift);
    // The released key needs a step to take effect before the next case begins.
    game.Step();
    for (CInstance* i : {shoe, player, ceiling})
      if (i) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(Shoe, TheFlutterRepeatsEveryFifteenStepsWhileFlying) {
  CInstance* shoe = Ride(3);
  game.Record({"audio_play_sound"});
  game.ClearCalls();
  game.SetVar(shoe, "flying", 1);
  Perform(shoe, kEvAlarm, 1);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_lick), 1u);
  EXPECT_EQ(Alarm(shoe, 1), 15);
  game.SetVar(shoe, "flying", 0);
  // An alarm of -1 is stopped. It is set by hand because the event runs directly, so that the
  // value read afterwards shows whether the event started the alarm again.
  SetAlarm(shoe, 1, -1);
  Perform(shoe, kEvAlarm, 1);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_lick), 1u);
  EXPECT_EQ(Alarm(shoe, 1), -1) << "stops once the flight is over";
}

// Each run of alarm 0 moves the offset by one pixel and sets the alarm to 2. Five runs up and five
// down make ten runs, which is twenty steps. Leaving state 1 drops the offset to 0 at once instead
// of finishing the cycle.
TEST_F(Shoe, WalkingBobsUpToFivePixelsInATwentyStepCycle) {
  CInstance* shoe = Ride(0);
  game.SetVar(player, "state", 1);
  const double offsets[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2};
  for (size_t i = 0; i < std::size(offsets); ++i) {
    Perform(shoe, kEvAlarm, 0);
    EXPECT_EQ(game.Var(shoe, "offset").real(), offsets[i]) << i;
    EXPECT_EQ(Alarm(shoe, 0), 2);
  }
  game.SetVar(player, "state", 2);
  Perform(shoe, kEvAlarm, 0);
  EXPECT_EQ(game.Var(shoe, "offset").real(), 0);
  EXPECT_EQ(game.Var(shoe, "offsetnext").real(), 0);
}

TEST_F(Shoe, SpaceLeavesALyingShoeOfItsColourPushedOutOfWalls) {
  struct Case {
    double wallX;  // 0: no wall
    double lowest, highest;  // where the lying shoe may end: just clear of the wall
  };
  // The lying shoe starts at x 92 (16 wide under the rider at 100).
  const Case cases[] = {{0, 92, 92}, {100, 84, 85}, {80, 95, 96}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wallX);
    CInstance* wall = k.wallX ? game.Create(obj_solid, k.wallX, 116) : nullptr;
    CInstance* shoe = Ride(2);
    game.SetVar(player, "direct", -1);
    game.Record({"instance_create", "audio_play_sound"});
    game.ClearCalls();
    UserEvent(shoe, 0);
    EXPECT_EQ(game.Count(obj_raroreshoe), 0u);
    ASSERT_EQ(game.Count(obj_getshoe), 1u);
    CInstance* lying = game.First(obj_getshoe);
    EXPECT_GE(game.Var(lying, "x").real(), k.lowest);
    EXPECT_LE(game.Var(lying, "x").real(), k.highest);
    EXPECT_EQ(game.Var(lying, "y").real(), 116);
    EXPECT_EQ(game.Var(lying, "sprite_index").real(), spr_vazereshoe);
    EXPECT_EQ(game.Var(lying, "direct").real(), -1);
    EXPECT_TRUE(game.Var(player, "visible").truth());
    EXPECT_EQ(game.Var(player, "holding").real(), 0);
    EXPECT_EQ(game.Global("vuruz").real(), 0);
    EXPECT_EQ(Made(obj_statuesmoke), 1u);
    EXPECT_EQ(CallsWith("audio_play_sound", snd_magic), 1u);
    // The wall and the floor solids must go as well, because Ride lays a new floor for each case
    // and an old wall would push the next shoe.
    for (CInstance* i : {lying, player, wall})
      if (i) game.Builtin("instance_destroy", {}, i);
    while (CInstance* i = game.First(obj_solid)) game.Builtin("instance_destroy", {}, i);
  }
}

// Goes through a real key press and a full step, where the test above calls the shoe's user event
// 0 directly.
TEST_F(Shoe, SpacePressedWhileRidingDismounts) {
  Ride(1);
  game.KeyDown(kSpace);
  game.Step();
  EXPECT_EQ(game.Count(obj_raroreshoe), 0u);
  ASSERT_EQ(game.Count(obj_getshoe), 1u);
  EXPECT_EQ(game.Var(game.First(obj_getshoe), "sprite_index").real(), spr_zavodashoe);
}

// With no player in the section the shoe follows the proxy and hides it in its place. At speed 3
// the shoe is hidden too, at speed 1 it shows; it keeps its place 16 below the proxy in both.
TEST_F(Shoe, TheRideFollowsThePipeProxyHiddenWhileItRunsInTheGround) {
  game.SetGlobal("ycolor", 0);
  CInstance* shoe = game.Create(obj_raroreshoe, 0, 0);
  CInstance* proxy = game.Create(obj_warpzazev, 150, 60);
  for (double speed : {3.0, 1.0}) {
    game.SetVar(proxy, "speed", speed);
    EndStep(shoe);
    EXPECT_EQ(game.Var(shoe, "x").real(), 150);
    EXPECT_EQ(game.Var(shoe, "y").real(), 76);
    EXPECT_FALSE(game.Var(proxy, "visible").truth());
    EXPECT_EQ(game.Var(shoe, "visible").truth(), speed != 3);
    EXPECT_EQ(game.Var(shoe, "depth").real(), 11);
  }
}

TEST_F(Shoe, ARideCarriedIntoANewSectionStartsUnderThePlayer) {
  player = Player(60, 80);
  // These are the values a ride leaves behind, and they must be set before the shoe is created:
  // the sprite is checked before any step has run.
  game.SetGlobal("vuruz", 2);
  game.SetGlobal("ycolor", 3);
  CInstance* shoe = game.Create(obj_raroreshoe, 0, 0);
  EXPECT_EQ(game.Var(shoe, "sprite_index").real(), spr_zudazoshoe);
  game.Step();
  EXPECT_EQ(game.Var(shoe, "x").real(), game.Var(player, "x").real());
  EXPECT_EQ(game.Var(shoe, "y").real(), game.Var(player, "y").real() + 16);
  EXPECT_FALSE(game.Var(player, "visible").truth());
}

}  // namespace
