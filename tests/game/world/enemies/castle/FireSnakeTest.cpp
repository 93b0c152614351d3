// The fire snake: its start and tail, the jump that sends the tail after it, landing and facing the
// player, the tail's reactivation and removal, its drawing and its light.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

// The tests share a head settled on a floor and the list of its tail pieces. Many of them perform
// an alarm or user event directly instead of waiting for it, which keeps the positions and alarm
// values exact.
class FireSnakeTest : public WalkersArena {
 protected:
  // A head resting on a floor at (96, 184).
  CInstance* Resting() {
    // The floor's top is at 200 and the head is placed 16 above it. The step lets it settle, which
    // shows as gravity 0.
    Floor(0, 300, 200);
    CInstance* h = game.Create(obj_firesnake, 96, 184);
    game.Step();
    EXPECT_EQ(Num(h, "gravity"), 0);
    return h;
  }
  std::vector<CInstance*> Pieces(CInstance* head) {
    std::vector<CInstance*> pieces;
    // Kept in the order of mypart, which is also the order in which the pieces take off.
    for (int i = 0; i < 4; ++i) pieces.push_back(game.ById(game.VarAt(head, "mypart", i).real()));
    return pieces;
  }
};

TEST_F(FireSnakeTest, StartsWithFourPiecesOnItAndDiesInSmoke) {
  CInstance* h = game.Create(obj_firesnake, 96, 150);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 1}, Start{"stomp", 2}, Start{"direct", -1}, Start{"hp", 50},
                         Start{"maxhp", 50}, Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(h, v.name), v.value, 1e-6);
  }
  EXPECT_EQ(game.VarAt(h, "alarm", 0).real(), 100);
  ASSERT_EQ(game.Count(obj_firesnake_part), 4u);
  for (CInstance* p : Pieces(h)) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Num(p, "x"), 96);
    EXPECT_EQ(Num(p, "y"), 150);
  }
  // The death event alone, without a hit: one puff at the head's own place and no body pieces.
  UserEvent(h, 1);
  ASSERT_EQ(game.Count(obj_smoke), 1u);
  EXPECT_EQ(Num(game.First(obj_smoke), "x"), 96);
  EXPECT_EQ(Num(game.First(obj_smoke), "y"), 150);
  EXPECT_EQ(game.Count(obj_bodypart), 0u);
}

TEST_F(FireSnakeTest, JumpsAtStep100AndSendsItsTailAfterIt) {
  Floor(0, 300, 200);
  CInstance* h = game.Create(obj_firesnake, 96, 184);
  // Run through real steps, to show that the alarm of 100 set at creation fires at step 100
  // exactly.
  EXPECT_EQ(StepsUntil([&] { return Num(h, "hspeed") != 0; }, 200), 100);
  EXPECT_EQ(Num(h, "hspeed"), -1);
  EXPECT_NEAR(Num(h, "gravity"), 0.15, 1e-6);
  // Performed directly: the leap and the tail's take-off point, facing and delays.
  game.SetVar(h, "direct", 1);
  // A fresh place and facing, so that pieces found at x 120 with direct 1 must have been given
  // them by this leap.
  game.SetVar(h, "x", 120);
  game.SetVar(h, "y", 184);
  Alarm(h, 0);
  EXPECT_NEAR(Num(h, "vspeed"), -3.85, 1e-6);
  // The leap lifts the head one pixel off the floor, from 184 to 183, and the pieces must get the
  // lifted height as well.
  EXPECT_EQ(Num(h, "y"), 183);
  EXPECT_EQ(Num(h, "hspeed"), 1);
  std::vector<CInstance*> pieces = Pieces(h);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Num(pieces[i], "x"), 120);
    EXPECT_EQ(Num(pieces[i], "y"), 183);
    EXPECT_EQ(Num(pieces[i], "direct"), 1);
    // Delays of 5, 10, 15 and 20 steps, so the pieces follow one after another.
    EXPECT_EQ(game.VarAt(pieces[i], "alarm", 0).real(), 5 * (i + 1));
  }
}

TEST_F(FireSnakeTest, LandingFromAJumpRearmsItButLandingFromAFallDoesNot) {
  for (bool jump : {true, false}) {
    SCOPED_TRACE(jump);
    Floor(0, 300, 200);
    // At 184 it rests and has to be made to jump; at 120 it starts in the air and falls 64 pixels.
    CInstance* h = game.Create(obj_firesnake, 96, jump ? 184 : 120);
    if (jump) {
      game.Step();
      Alarm(h, 0);
    }
    // One step into the air, so that the wait for gravity 0 below measures a landing and not the
    // rest before the jump.
    game.Step();
    ASSERT_NE(Num(h, "gravity"), 0);
    EXPECT_GT(StepsUntil([&] { return Num(h, "gravity") == 0; }, 200), 0);
    EXPECT_NEAR(Num(h, "hspeed"), 0, 1e-5);  // the runner's gravity leaves a float's rounding sideways
    EXPECT_EQ(Num(h, "y"), 184);
    // Exactly 100 shows the alarm was set anew on landing. After a mere fall it is still the count
    // from creation, already below 100.
    if (jump) { EXPECT_EQ(game.VarAt(h, "alarm", 0).real(), 100); }
    if (!jump) { EXPECT_LT(game.VarAt(h, "alarm", 0).real(), 100); }
    Remove(obj_firesnake);
    Remove(obj_solid);
  }
}

TEST_F(FireSnakeTest, RestingItFacesThePlayerWhoseXAtItsMiddleCountsAsRight) {
  struct Row {
    double px;  // the head at 96, its middle column 104
    double direct;
  };
  for (const Row& r : {Row{103, -1}, Row{104, 1}, Row{200, 1}, Row{20, -1}}) {
    SCOPED_TRACE(r.px);
    CInstance* h = Resting();
    // Starts facing the wrong way, so the row passes only if the step turns it.
    game.SetVar(h, "direct", -r.direct);
    Player(r.px, 60);
    game.Step();
    EXPECT_EQ(Num(h, "direct"), r.direct);
    Remove(obj_firesnake);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(FireSnakeTest, ItsBeginStepWakesDeactivatedPieces) {
  CInstance* h = Resting();
  Value piece = game.VarAt(h, "mypart", 2);
  game.Builtin("instance_deactivate_object", {piece});
  // A deactivated instance counts as not existing, which makes the same check usable before and
  // after the step.
  ASSERT_FALSE(Exists(piece));
  game.Step();
  EXPECT_TRUE(Exists(piece));
}

TEST_F(FireSnakeTest, AnyEndOfTheHeadRemovesAllFourPieces) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed);
    CInstance* h = Resting();
    // The head still holds this piece's id, so its clean-up has to cope with a piece that no
    // longer exists and still remove the other three.
    game.Builtin("instance_destroy", {}, Pieces(h)[1]);  // one gone already
    // Once by a deadly hit and once by plain destruction, since the tail must go in both cases.
    if (killed)
      Hit(h, 100);
    else
      game.Builtin("instance_destroy", {}, h);
    EXPECT_EQ(game.Count(obj_firesnake), 0u);
    EXPECT_EQ(game.Count(obj_firesnake_part), 0u);
    Remove(obj_smoke);
    Remove(obj_solid);
  }
}

TEST_F(FireSnakeTest, IsDrawnMirroredAboutTheMiddleOfItsBox) {
  for (double direct : {1, -1}) {
    SCOPED_TRACE(direct);
    // The fraction shows the drawing position is rounded, 100.4 to 100.
    CInstance* h = game.Create(obj_firesnake, 100.4, 150);
    game.SetVar(h, "direct", direct);
    game.Record({"draw_sprite_ext"});
    game.ClearCalls();
    game.Builtin("event_perform", {8, 0}, h);
    ASSERT_EQ(game.Calls().size(), 1u);
    const harness::Call& c = game.Calls()[0];
    // A scale of -1 draws leftwards from the origin, so the mirrored sprite starts at 100 + 16 =
    // 116 to cover the same 16 pixels.
    EXPECT_EQ(c.args[2].real(), direct > 0 ? 100 : 116);
    EXPECT_EQ(c.args[3].real(), 150);
    EXPECT_EQ(c.args[4].real(), direct);
    Remove(obj_firesnake);
  }
}

TEST_F(FireSnakeTest, GivesAWarmLightAtItsBoxCentre) {
  CInstance* h = game.Create(obj_firesnake, 96, 150);
  game.Record({"draw_sprite_ext"});
  game.ClearCalls();
  UserEvent(h, 14);
  ASSERT_EQ(game.Calls().size(), 1u);
  const harness::Call& c = game.Calls()[0];
  EXPECT_EQ(c.args[0].real(), spr_smallerdark);
  EXPECT_EQ(c.args[7].real(), 4235519);
  // The centre of a 16 pixel box, 96 + 7.5 = 103.5 across and 157.5 down, taken relative to the
  // view's corner.
  EXPECT_EQ(c.args[2].real(), 96 + 7.5 - game.GlobalAt("view_xview", 0).real());
  EXPECT_EQ(c.args[3].real(), 150 + 7.5 - game.GlobalAt("view_yview", 0).real());
}

}  // namespace
