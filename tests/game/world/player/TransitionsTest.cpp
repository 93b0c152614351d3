// The player's stand-ins during transitions: the pipe traveller, the jump and vine arrivals, the
// note-block launch and the player standing in a door.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/world/player/PlayerStandIn.h"

namespace {

using harness::Value;

// Fixture for the objects that stand in for the player while it arrives, leaves or travels. Most
// tests create one directly, without a player, and then count obj_zazev to see whether it has
// turned into one.
class Transitions : public standin::Section {
 protected:
  double RoomHeight() { return game.Global("room_height").real(); }
  // The sprite a sprite script gives for the current character.
  double Look(const char* script) { return game.Script(script).real(); }
};

// These are the values before any step has run. Alarm 0 at 10 is the wait before the proxy turns
// back into the player, which the next test counts out.
TEST_F(Transitions, PipeProxyStartsHiddenBehindTheTiles) {
  CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
  struct Var {
    const char* name;
    double value;
  };
  const Var start[] = {{"ready", 0}, {"cannon", 0}, {"holding", 0}, {"myitem", -4}, {"isflashing", 0},
                       {"direct", 1}, {"depth", 11}, {"speed", 1},  {"direction", 0}};
  for (const Var& v : start) EXPECT_EQ(game.Var(proxy, v.name).real(), v.value) << v.name;
  EXPECT_EQ(Alarm(proxy, 0), 10);
}

// Nine steps at speed 1 move it from 100 to 109 while alarm 0 runs down from 10. The tenth step
// fires the alarm, and the proxy is replaced by the player.
TEST_F(Transitions, PipeProxyOutOfTheGroundWaitsTenStepsBeforeTurningBack) {
  CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
  game.Step(9);
  EXPECT_EQ(game.Count(obj_warpzazev), 1u);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
  EXPECT_TRUE(game.Var(proxy, "visible").truth());
  EXPECT_EQ(game.Var(proxy, "x").real(), 109) << "right at 1 a step when nobody steers it";
  game.Step();
  EXPECT_EQ(game.Count(obj_warpzazev), 0u);
  EXPECT_EQ(game.Count(obj_zazev), 1u);
}

// Being in the ground has to hold off the ten-step wait, as the trip takes far longer than that.
// Speed is 3 while fully inside and 1 once an edge is out.
TEST_F(Transitions, PipeProxyRunsHiddenAtThreeAndComesOutOnceWithTheWarpSound) {
  Solid(0, 96, 10, 4);  // ground from x 0 to 160, y 96 to 160
  CInstance* proxy = game.Create(obj_warpzazev, 40, 112);
  game.Record({"audio_play_sound"});
  game.Step();
  EXPECT_EQ(game.Var(proxy, "speed").real(), 3);
  EXPECT_FALSE(game.Var(proxy, "visible").truth());
  int steps = 1;
  // The proxy is hidden from the first step on, so this loop ends when it starts to emerge. The
  // sound must not have played before then.
  while (!game.Var(proxy, "visible").truth() && steps < 60) {
    EXPECT_EQ(CallsWith("audio_play_sound", snd_warp), 0u) << "hidden at step " << steps;
    game.Step();
    ++steps;
  }
  EXPECT_EQ(game.Var(proxy, "speed").real(), 1) << "partly out";
  EXPECT_GE(game.Var(proxy, "bbox_right").real(), 160);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_warp), 1u);
  // The counter carries on from the loop above, so 120 bounds the whole trip. Many of these steps
  // are spent partly out, which is where a sound started on each step would show up.
  while (game.Count(obj_warpzazev) > 0 && steps < 120) {
    game.Step();
    ++steps;
  }
  EXPECT_EQ(CallsWith("audio_play_sound", snd_warp), 1u) << "once, not every step partly out";
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  EXPECT_GE(game.Var(game.First(obj_zazev), "x").real(), 176) << "turned back once clear of the ground";
}

// Neither 100 nor 50 is a multiple of 8, so the proxy must have been moved onto the grid. The snap
// has to come after the step's movement, or the travel would leave one coordinate off the grid
// again.
TEST_F(Transitions, DirectionMarkersTurnATravellingProxyOnTheGrid) {
  struct Case {
    int32_t marker;
    double from, to;
  };
  const Case cases[] = {{obj_up, 0, 90}, {obj_down, 0, 270}, {obj_left, 90, 180}, {obj_right, 90, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker);
    CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
    game.SetVar(proxy, "direction", k.from);
    CInstance* marker = game.Create(k.marker, 112, 64);
    game.Step();
    EXPECT_EQ(game.Var(proxy, "direction").real(), k.to);
    EXPECT_EQ(std::fmod(game.Var(proxy, "x").real(), 8), 0);
    EXPECT_EQ(std::fmod(game.Var(proxy, "y").real(), 8), 0);
    game.Builtin("instance_destroy", {}, proxy);
    game.Builtin("instance_destroy", {}, marker);
  }
}

// Of these cases just one turns into the player: cannon 1 meeting a down marker. The same marker
// leaves cannon 2 flying, and the up and left markers do not steer a fired proxy.
TEST_F(Transitions, AFiredProxyIsNotTurnedButBecomesThePlayerAtADownMarker) {
  struct Case {
    double cannon;
    int32_t marker;
    bool becomesPlayer;
  };
  const Case cases[] = {{1, obj_up, false}, {2, obj_left, false}, {2, obj_down, false}, {1, obj_down, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker);
    CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
    game.SetVar(proxy, "cannon", k.cannon);
    // Speed is cleared first to remove the rightward 1 set at creation. In the other order,
    // clearing it would wipe out the vertical speed too; this way the direction comes out as
    // exactly 90.
    game.SetVar(proxy, "speed", 0);
    game.SetVar(proxy, "vspeed", -4);
    CInstance* marker = game.Create(k.marker, 112, 48);
    game.Step();
    EXPECT_EQ(game.Count(obj_zazev), k.becomesPlayer ? 1u : 0u);
    // The proxy is gone once it has become the player, so it may be read and destroyed just in the
    // other cases.
    if (!k.becomesPlayer) {
      EXPECT_EQ(game.Var(proxy, "direction").real(), 90) << "still flying up";
      game.Builtin("instance_destroy", {}, proxy);
    }
    game.Builtin("instance_destroy", {}, marker);
    if (CInstance* p = game.First(obj_zazev)) game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(Transitions, TurningBackHandsThePlayerTheProxysMotionAndHands) {
  CInstance* proxy = game.Create(obj_warpzazev, 120, 40);
  game.SetVar(proxy, "hspeed", 4);
  game.SetVar(proxy, "vspeed", -1.5);
  game.SetVar(proxy, "direct", -1);
  game.SetVar(proxy, "holding", 2);
  // The event is run by itself, without a game step, so gravity and movement cannot alter the
  // values before they are compared.
  UserEvent(proxy, 0);
  EXPECT_EQ(game.Count(obj_warpzazev), 0u);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  CInstance* player = game.First(obj_zazev);
  EXPECT_EQ(game.Var(player, "x").real(), 120);
  EXPECT_EQ(game.Var(player, "y").real(), 40);
  EXPECT_EQ(game.Var(player, "hspeed").real(), 4);
  EXPECT_EQ(game.Var(player, "vspeed").real(), -1.5);
  EXPECT_EQ(game.Var(player, "direct").real(), -1);
  EXPECT_EQ(game.Var(player, "holding").real(), 2);
}

TEST_F(Transitions, TheProxyLooksByTheWayItTravels) {
  // The sprite scripts are asked again for each expected look, so the power-up is set before
  // anything is created and stays the same for the proxy and the check.
  game.SetGlobal("powerup", 3);
  struct Case {
    double hspeed, vspeed, holding;
    const char* look;
    double imageSpeed, direct;
  };
  // Vertical travel shows a still frame. Sideways travel animates at 0.15 and faces the way it
  // goes, but with something held the facing is reversed: moving right gives direct -1 instead of
  // 1.
  const Case cases[] = {{0, -1, 0, "scr_zazevwarp", 0, 1},
                        {1, 0, 0, "scr_zazevwalk", 0.15, 1},
                        {-1, 0, 0, "scr_zazevwalk", 0.15, -1},
                        {1, 0, 2, "scr_zazevhold", 0.15, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.look);
    CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
    game.SetVar(proxy, "hspeed", k.hspeed);
    game.SetVar(proxy, "vspeed", k.vspeed);
    game.SetVar(proxy, "holding", k.holding);
    if (k.holding != 0) game.SetVar(proxy, "myitem", spr_shell);  // what it carries is drawn
    game.Step();
    EXPECT_EQ(game.Var(proxy, "sprite_index").real(), Look(k.look));
    EXPECT_FLOAT_EQ(game.Var(proxy, "image_speed").real(), k.imageSpeed);
    EXPECT_EQ(game.Var(proxy, "direct").real(), k.direct);
    game.Builtin("instance_destroy", {}, proxy);
  }
}

// The arrival kind left in postchange is 1 here, against 2 for the note-block launch. The exit was
// created by the test and is not part of the room, so its absence after the steps below proves
// that the room was rebuilt.
TEST_F(Transitions, ASectionExitRestartsTheRoomWithThePipeArrival) {
  CInstance* exit = game.Create(obj_warproom, 112, 48);
  game.SetVar(exit, "my_section", "Bonus");
  game.SetVar(exit, "my_dest", "B");
  CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
  game.SetVar(proxy, "cannon", 2);  // also while fired
  game.Record({"room_restart"});
  game.Step();
  EXPECT_EQ(game.Calls().size(), 1u);
  // The room start that follows consumes the arrival marker's name; these stay.
  EXPECT_EQ(game.Global("postchange").real(), 1);
  EXPECT_EQ(game.Global("section").text(), "Bonus");
  game.Settle();
  game.Step(2);
  EXPECT_EQ(game.Count(obj_warproom), 0u) << "the room restarted";
}

// The proxy lands 16 to the right of the point's postx: 300 + 16 = 316. It heads down at speed 1,
// yet y is exactly 20, so the move to the target comes after the step's own movement.
TEST_F(Transitions, AWarpPointMovesTheProxyWithinTheSection) {
  CInstance* point = game.Create(obj_postchange, 112, 48);
  game.SetVar(point, "postx", 300);
  game.SetVar(point, "posty", 20);
  CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
  game.SetVar(proxy, "direction", 270);
  game.Step();
  EXPECT_EQ(game.Var(proxy, "x").real(), 316);
  EXPECT_EQ(game.Var(proxy, "y").real(), 20);
  EXPECT_EQ(game.Var(proxy, "direction").real(), 270) << "direction and speed stay";
}

TEST_F(Transitions, CannonsStopTheProxyThenFireIt) {
  CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
  CInstance* cannon = game.Create(obj_warpcannon, 104, 60);
  game.Record({"audio_play_sound"});
  game.Step();
  EXPECT_EQ(game.Var(proxy, "cannon").real(), 1);
  EXPECT_EQ(game.Var(proxy, "speed").real(), 0);
  // With the cannon gone, what follows depends on the proxy's own alarms and not on further
  // contact with the cannon.
  game.Builtin("instance_destroy", {}, cannon);
  game.Step(15);
  EXPECT_EQ(game.Var(proxy, "vspeed").real(), 0);
  game.Step();
  EXPECT_EQ(game.Var(proxy, "vspeed").real(), -4) << "fired straight up 16 steps later";
  EXPECT_EQ(CallsWith("audio_play_sound", snd_explode), 1u);

  CInstance* giant = game.Create(obj_warpzazev, 200, 50);
  CInstance* big = game.Create(obj_giantwarpcannon, 200, 60);
  game.Step();
  EXPECT_EQ(game.Var(giant, "cannon").real(), 2);
  game.Builtin("instance_destroy", {}, big);
  // The launch happens in the last of these steps, and alarm 3 makes its first count there. The 28
  // steps below bring it to 29, and one more makes 30, when gravity is switched on.
  game.Step(30);
  EXPECT_EQ(game.Var(giant, "hspeed").real(), 4) << "launched right and up";
  EXPECT_EQ(game.Var(giant, "vspeed").real(), -4);
  // Alarm 3, set by alarm 2 in the same alarm stage, counts down in that stage as well.
  game.Step(28);
  EXPECT_EQ(game.Var(giant, "gravity").real(), 0);
  game.Step();
  EXPECT_EQ(game.Var(giant, "gravity").real(), 0.25) << "falls 30 alarm counts after the launch";
  // At 0.25 a step, the upward 4 is used up after 16 steps, so 40 leaves ample room for the fall
  // to begin.
  int steps = 0;
  while (game.Count(obj_warpzazev) > 0 && steps++ < 40) game.Step();
  EXPECT_EQ(game.Count(obj_zazev), 1u) << "the player once it falls";
}

// The marker's height is kept as the target while the proxy itself is put at the bottom edge. Each
// step checks before it moves: step 17 sees 16 * 6 = 96, short of 100, and rises to 102; step 18
// sees 102 and hands over.
TEST_F(Transitions, JumpArrivalRisesFromTheBottomEdgeAndHandsOverAboveTheMarker) {
  double bottom = RoomHeight();
  CInstance* proxy = game.Create(obj_jumpspawn, 100, bottom - 100);
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom);
  EXPECT_EQ(game.Var(proxy, "vspeed").real(), -6);
  game.Step(17);
  EXPECT_EQ(game.Count(obj_jumpspawn), 1u) << "16 rises are not enough";
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom - 102);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
  game.Step();
  EXPECT_EQ(game.Count(obj_jumpspawn), 0u);
  EXPECT_EQ(game.Count(obj_zazev), 1u);
}

TEST_F(Transitions, JumpArrivalShowsTheCarryingPoseWhenItArrivesCarrying) {
  for (double shallihold : {0.0, 2.0}) {
    game.SetGlobal("shallihold", shallihold);
    CInstance* proxy = game.Create(obj_jumpspawn, 100, 100);
    // Event 4 of the "other" group is GameMaker's room start. It is run by hand because the proxy
    // was created after the room had started.
    Perform(proxy, standin::kEvOther, 4);
    bool carrying = shallihold == 2;
    EXPECT_EQ(game.Var(proxy, "sprite_index").real(), Look(carrying ? "scr_zazevhold" : "scr_zazevjump"));
    EXPECT_EQ(game.Var(proxy, "image_index").real(), carrying ? 2 : 0);
    game.Builtin("instance_destroy", {}, proxy);
  }
}

// The vine is created along with the proxy, so recording begins first. It stands 8 to the left of
// the proxy, at 120 - 8 = 112, and starts from the same bottom edge.
TEST_F(Transitions, VineArrivalWaitsForTheVineThenClimbs) {
  double bottom = RoomHeight();
  game.Record({"instance_create"});
  CInstance* proxy = game.Create(obj_vinespawn, 120, 40);
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom);
  ASSERT_EQ(Made(obj_beanstalk), 1u);
  for (const harness::Call& call : game.Calls()) {
    if (call.name != "instance_create" || call.args[2].real() != obj_beanstalk) continue;
    EXPECT_EQ(call.args[0].real(), 112);
    EXPECT_EQ(call.args[1].real(), bottom);
  }
  game.Step(127);
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom) << "waits while the vine grows";
  game.Step();
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom - 1) << "climbs from step 128";
  // Alarm 1, set by alarm 0 in the same alarm stage, counts down in that stage as well: the climb
  // lasts 79 steps.
  game.Step(78);
  EXPECT_EQ(game.Count(obj_vinespawn), 1u);
  EXPECT_EQ(game.Var(proxy, "y").real(), bottom - 79);
  game.Step();
  EXPECT_EQ(game.Count(obj_vinespawn), 0u);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  EXPECT_EQ(game.Var(game.First(obj_zazev), "x").real(), 120);
}

TEST_F(Transitions, VineArrivalHandsOverAPlayerHangingOnTheVine) {
  CInstance* proxy = game.Create(obj_vinespawn, 120, 40);
  // A height differing from both the marker's 40 and the bottom edge shows that the player takes
  // over the proxy's current position. Running alarm 1 directly skips the wait and the climb.
  game.SetVar(proxy, "y", 70);
  Perform(proxy, standin::kEvAlarm, 1);
  EXPECT_EQ(game.Count(obj_vinespawn), 0u);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  CInstance* player = game.First(obj_zazev);
  EXPECT_EQ(game.Var(player, "x").real(), 120);
  EXPECT_EQ(game.Var(player, "y").real(), 70);
  EXPECT_EQ(game.Var(player, "state").real(), 3);
  // Without gravity the player stays on the vine instead of dropping as soon as it appears.
  EXPECT_EQ(game.Var(player, "gravity").real(), 0);
}

// At 6 a step, 39 rises cover 234 and bring the proxy from 200 to -34, above the room's top. The
// fortieth step restarts the room, and until then postchange keeps its -1.
TEST_F(Transitions, NoteBlockLaunchRestartsIntoTheTargetAfterThirtyNineRises) {
  CInstance* proxy = game.Create(obj_warpnoteblock, 100, 200);
  game.SetVar(proxy, "direct", 1);
  game.SetVar(proxy, "my_section", "Bonus");
  game.SetVar(proxy, "my_dest", "C");
  game.Record({"room_restart"});
  game.Step(39);
  EXPECT_EQ(game.Var(proxy, "y").real(), 200 - 6 * 39);
  EXPECT_EQ(game.Calls().size(), 0u);
  EXPECT_EQ(game.Global("postchange").real(), -1);
  game.Step();
  EXPECT_EQ(game.Calls().size(), 1u);
  EXPECT_EQ(game.Global("postchange").real(), 2);
  EXPECT_EQ(game.Global("section").text(), "Bonus");
}

TEST_F(Transitions, NoteBlockLaunchCarryingShowsTheCarryingPoseFromTheSecondStep) {
  CInstance* proxy = game.Create(obj_warpnoteblock, 100, 200);
  game.SetVar(proxy, "direct", -1);
  EXPECT_EQ(game.Var(proxy, "sprite_index").real(), Look("scr_zazevjump"));
  // Holding is set after creation, when the jumping pose has already been chosen, so it takes a
  // step for the carrying pose to appear.
  game.SetVar(proxy, "holding", 2);
  game.Step();
  EXPECT_EQ(game.Var(proxy, "sprite_index").real(), Look("scr_zazevhold"));
  EXPECT_EQ(game.Var(proxy, "image_index").real(), 2);
}

TEST_F(Transitions, DoorProxyShowsAStillFrameAndGoesBehindTheDoorAtStepTwentySeven) {
  CInstance* proxy = game.Create(obj_doorzazev, 100, 80);
  EXPECT_EQ(game.Var(proxy, "sprite_index").real(), Look("scr_zazevwarp"));
  game.Record({"draw_sprite"});
  game.Step(26);
  EXPECT_EQ(game.Var(proxy, "depth").real(), -5);
  EXPECT_EQ(CallsWith("draw_sprite", spr_door_inside), 0u);
  // This runs before the door's inside is first drawn, so the recorded calls are the proxy's own
  // and must all show frame 2.
  for (const harness::Call& call : game.Calls()) EXPECT_EQ(call.args[1].real(), 2) << "never animates";
  game.Step();
  // Larger depths are drawn earlier in GameMaker, so going from -5 to 6 moves the proxy from the
  // front to behind things at the depths between.
  EXPECT_EQ(game.Var(proxy, "depth").real(), 6);
  EXPECT_EQ(CallsWith("draw_sprite", spr_door_inside), 1u);
}

TEST_F(Transitions, CarriedItemsAreDrawnBottomAlignedBehindOrInFront) {
  // spr_shell: the item's size and origin decide where it goes.
  double w = game.Builtin("sprite_get_width", {spr_shell}).real();
  double h = game.Builtin("sprite_get_height", {spr_shell}).real();
  double xo = game.Builtin("sprite_get_xoffset", {spr_shell}).real();
  double yo = game.Builtin("sprite_get_yoffset", {spr_shell}).real();
  struct Case {
    double hspeed, holding;
    int items;
    double dx, dy;
    bool first;  // drawn before the proxy
  };
  // Walking sideways draws the item before the proxy, so it appears behind, and raises it by 1.
  // Standing still draws it afterwards, centred and in front. With nothing held there is just the
  // proxy's own draw, even though myitem is set.
  const Case cases[] = {{1, 2, 1, 10 * 1, -1, true}, {-1, 2, 1, 10 * -1, -1, true}, {0, 2, 1, 0, 0, false},
                        {1, 0, 0, 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hspeed);
    CInstance* proxy = game.Create(obj_warpzazev, 100, 50);
    game.SetVar(proxy, "myitem", spr_shell);
    game.SetVar(proxy, "holding", k.holding);
    // The facing is set against the travel, as the proxy has it when it carries something.
    game.SetVar(proxy, "direct", k.hspeed < 0 ? 1 : -1);
    game.SetVar(proxy, "hspeed", k.hspeed);
    game.Record({"draw_sprite", "draw_sprite_ext"});
    game.ClearCalls();
    Perform(proxy, standin::kEvDraw, 0);
    std::vector<harness::Call> calls = game.Calls();
    ASSERT_EQ(calls.size(), size_t(1 + k.items));
    if (k.items) {
      const harness::Call& item = k.first ? calls.front() : calls.back();
      EXPECT_EQ(item.name, "draw_sprite");
      double x = game.Var(proxy, "x").real(), bottom = game.Var(proxy, "bbox_bottom").real();
      double direct = game.Var(proxy, "direct").real();
      EXPECT_EQ(item.args[0].real(), spr_shell);
      // Subtracting half the width and adding the origin centres the item on the proxy whatever
      // its origin is. A sideways case then shifts it by 10 * direct: moving right, direct is -1
      // and the item sits 10 to the left.
      EXPECT_EQ(item.args[2].real(), x - w / 2 + xo + (k.dx != 0 ? 10 * direct : 0));
      // Likewise the item's lower edge is lined up with the bottom of the proxy's box, so a taller
      // item reaches higher and does not sink into the floor.
      EXPECT_EQ(item.args[3].real(), bottom - h + yo + k.dy);
    }
    game.Builtin("instance_destroy", {}, proxy);
  }
}

}  // namespace
