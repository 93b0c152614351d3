// The lakitu: its start and readiness, its entry into the view, following the camera's focus inside
// its range and parking outside it, its throws, and the respawner it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

// Runs the lakitu through its life, partly by stepping the game and partly by firing single alarms
// and events by hand. Alarm 2 sets ready, alarm 10 then brings it into view, and alarm 0 only
// switches to the throwing sprite, whose animation end releases the egg. Most tests narrow xmin
// and xmax first, because that range decides the side of entry, whether the focus is followed and
// whether it throws. Tests that loop over rows remove the lakitu and its respawner, so that no row
// sees the one before.
class LakituTest : public WalkersArena {
 protected:
  double ViewX() { return game.GlobalAt("view_xview", 0).real(); }
  double ViewW() { return game.GlobalAt("view_wview", 0).real(); }
  double ViewY() { return game.GlobalAt("view_yview", 0).real(); }

  // A lakitu ready to move, with the range xmin … xmax.
  CInstance* Ready(double xmin, double xmax) {
    // The range must be set before the two steps: the entry happens in the second one and compares
    // the focus with the middle of the range, which would otherwise still span the whole room.
    CInstance* l = game.Create(obj_lakitu, 100, 100);
    game.SetVar(l, "xmin", xmin);
    game.SetVar(l, "xmax", xmax);
    game.Step(2);
    EXPECT_EQ(Num(l, "ready"), 1);
    return l;
  }
};

TEST_F(LakituTest, StartsWaitingOverTheWholeRoomAndDiesInFivePieces) {
  CInstance* l = game.Create(obj_lakitu, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  // Read straight after creation, before any step. The tolerance is for values such as 0.15, which
  // have no exact binary form.
  for (const Start& v : {Start{"xmin", 0}, Start{"xmax", Num(l, "room_width")}, Start{"hardness", 0},
                         Start{"stomp", 0}, Start{"hp", 80}, Start{"maxhp", 80}, Start{"damage", 10},
                         Start{"inv", 0}, Start{"image_speed", 0.15}, Start{"offset", 0}, Start{"offsetnext", 0},
                         Start{"ready", 0}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(l, v.name), v.value, 1e-6);
  }
  struct Clock {
    int alarm;
    double steps;
  };
  // No step has run yet, so these are the full counts. Alarm 2 at 1 and alarm 10 at 2 make it
  // ready in the first step and let it enter in the second.
  for (const Clock& a : {Clock{0, 150}, Clock{1, 10}, Clock{2, 1}, Clock{10, 2}}) {
    SCOPED_TRACE(a.alarm);
    EXPECT_EQ(game.VarAt(l, "alarm", a.alarm).real(), a.steps);
  }
  UserEvent(l, 1);
  EXPECT_EQ(PieceFrames(spr_lakitu_parts), (std::vector<double>{0, 1, 2, 3, 3}));
}

TEST_F(LakituTest, IsReadyInStepOneAndEntersInStepTwo) {
  CInstance* l = game.Create(obj_lakitu, 100, 100);
  game.Step();
  EXPECT_EQ(Num(l, "ready"), 1);
  EXPECT_FALSE(game.Var(l, "visible").truth());
  game.Step();
  EXPECT_TRUE(game.Var(l, "visible").truth());
}

// With `edge`, the Step after the entry brings it from 64 pixels outside the view to the view's edge:
// 15 pixels left of the view, or its last column.
TEST_F(LakituTest, EntersAwayFromTheSideOfTheFocusOrFromTheRightWithoutALevelManager) {
  // A focus right of the middle brings it in from the left, the far side. The comparison is
  // strict: 201 against the middle 200 gives the left, 200 itself gives the right.
  struct Row {
    const char* what;
    bool manager;
    double focus;  // the range being 100 … 300, its middle 200
    bool fromLeft;
    bool edge = false;
  };
  const Row rows[] = {{"focus right of the middle", true, 201, true},
                      {"focus at the middle", true, 200, false},
                      {"focus left of the middle", true, 50, false},
                      {"focus inside, then the left edge", true, 250, true, true},
                      {"focus inside, then the right edge", true, 150, false, true},
                      {"no level manager", false, 0, false}};
  CInstance* manager = game.First(obj_levelmanager);
  ASSERT_NE(manager, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* l = game.Create(obj_lakitu, 100, 100);
    game.SetVar(l, "xmin", 100);
    game.SetVar(l, "xmax", 300);
    // Set by hand because no step runs before the alarm; with ready at 0 the entry would only put
    // itself off.
    game.SetVar(l, "ready", 1);
    // The row without a manager has to stay last: the manager is woken only after the loop, and
    // the other rows need it awake to supply the focus.
    if (r.manager)
      game.SetVar(manager, "x", r.focus);
    else
      game.Builtin("instance_deactivate_object", {obj_levelmanager});
    Alarm(l, 10);
    EXPECT_EQ(Num(l, "x"), r.fromLeft ? ViewX() - 64 : ViewX() + ViewW() + 64);
    EXPECT_TRUE(game.Var(l, "visible").truth());
    if (r.edge) {
      const double edge = r.fromLeft ? ViewX() - 15 : ViewX() + ViewW() - 1;
      game.Step();
      EXPECT_NEAR(Num(l, "x") - Num(l, "hspeed"), edge, 1e-4);  // then moved by its speed (single floats)
    }
    Remove(obj_lakitu);
    Remove(obj_lakituticker);
  }
  game.Builtin("instance_activate_object", {obj_levelmanager});
}

TEST_F(LakituTest, ATextModifierOnItHoldsItWaitingUntilItIsGone) {
  CInstance* l = game.Create(obj_lakitu, 100, 100);
  // The text stands at the lakitu's own place, which is what makes it a modifier on this lakitu.
  CInstance* text = game.Create(obj_cc_text, 100, 100);
  game.SetVar(text, "cc_text", "nowhere");
  Alarm(l, 2);
  EXPECT_EQ(Num(l, "ready"), 0);
  // Alarm 2 sets itself to 1 again, so the check is repeated in the next step for as long as the
  // text is there.
  EXPECT_EQ(game.VarAt(l, "alarm", 2).real(), 1);
  Alarm(l, 10);
  EXPECT_EQ(game.VarAt(l, "alarm", 10).real(), 1);  // the entry waits too
  EXPECT_FALSE(game.Var(l, "visible").truth());
  // In play the modifier applies itself and is gone in the first step; ready follows a step later.
  game.Step();
  EXPECT_EQ(game.Count(obj_cc_text), 0u);
  EXPECT_EQ(Num(l, "ready"), 0);
  game.Step();
  EXPECT_EQ(Num(l, "ready"), 1);
}

TEST_F(LakituTest, FollowsAFocusStrictlyInsideItsRangeAndKeepsToTheView) {
  PinnedPlayer(200, 100);
  // Lets the level manager settle on the pinned player before its x is read. The loop below
  // compares against this one value, so the focus must not move afterwards.
  game.Step(2);
  const double fx = Num(game.First(obj_levelmanager), "x");
  CInstance* l = Ready(fx - 50, fx + 50);
  EXPECT_EQ(Num(l, "follow"), obj_levelmanager);
  // The step after the entry brings it to the edge of the view at once.
  double x = Num(l, "x");
  EXPECT_GE(x, ViewX() - 15 + Num(l, "hspeed") - 1e-9);
  EXPECT_LE(x, ViewX() + ViewW() - 1 + 1.5);
  double hspeed = Num(l, "hspeed");
  for (int n = 0; n < 60; ++n) {
    double before = Num(l, "x");
    game.Step();
    // The pull of 0.05 goes by the position before the step, and the sum is held within 1.5 either
    // way: left of the focus, 1.48 would become 1.53 and is cut to 1.5.
    double pull = before < fx ? 0.05 : before > fx ? -0.05 : 0;
    EXPECT_NEAR(Num(l, "hspeed"), std::clamp(hspeed + pull, -1.5, 1.5), 1e-5);  // speeds are single floats
    hspeed = Num(l, "hspeed");
    EXPECT_EQ(Num(l, "y"), ViewY() + 16 + Num(l, "offset"));
    // The position is held to the view before the speed is added, so it may overshoot either edge
    // by at most one step at full speed, 1.5.
    EXPECT_GE(Num(l, "x"), ViewX() - 15 - 1.5);
    EXPECT_LE(Num(l, "x"), ViewX() + ViewW() - 1 + 1.5);
  }
  // Turning from full speed one way to full speed the other takes 3 / 0.05 = 60 steps, so the loop
  // is long enough to reach the cap on the side of the focus.
  EXPECT_EQ(hspeed, Num(l, "x") < fx ? 1.5 : -1.5);
}

TEST_F(LakituTest, AFocusAtTheEdgeOfTheRangeSendsItBackAndOutOfViewItIsParked) {
  struct Row {
    const char* what;
    double xmin, xmax;  // around the focus
    bool right;         // parked at room_width + 16, else at -32
  };
  // The focus sits exactly on one end of the range, which counts as outside. At xmax it is sent
  // off to the left and parked at -32, at xmin to the right.
  for (const Row& r : {Row{"at xmax", -100, 0, false}, Row{"at xmin", 0, 100, true}}) {
    SCOPED_TRACE(r.what);
    PinnedPlayer(200, 100);
    game.Step(2);
    const double fx = Num(game.First(obj_levelmanager), "x");
    CInstance* l = Ready(fx + r.xmin, fx + r.xmax);
    // Long enough for it to cross the view and leave it, since parking happens only out of view.
    game.Step(200);
    // Parked in its Step, then moved by its speed.
    EXPECT_NEAR(Num(l, "x") - Num(l, "hspeed"), r.right ? Num(l, "room_width") + 16 : -32, 1e-5);
    Remove(obj_lakitu);
    Remove(obj_lakituticker);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(LakituTest, WithAnAutoscrollerItFollowsThePlayer) {
  PinnedPlayer(200, 100);
  game.Create(obj_autoscroll, 400, 100);
  // The range is wide enough to hold either focus, so the autoscroller alone makes the difference;
  // without one, follow is the level manager.
  CInstance* l = Ready(0, 100000);
  EXPECT_EQ(Num(l, "follow"), obj_zazev);
}

TEST_F(LakituTest, ThrowsOnlyWithThePlayerStrictlyInsideAndFewerThanSixSpinies) {
  struct Row {
    const char* what;
    // A negative value stands for no player at all. Both ends of the range are refused, so the
    // player has to be strictly between 100 and 300.
    double px;  // the range being 100 … 300
    int spinies;
    bool throws;
  };
  const Row rows[] = {{"inside, 5 spinies", 150, 5, true},  {"inside, 6 spinies", 150, 6, false},
                      {"at xmin", 100, 0, false},           {"at xmax", 300, 0, false},
                      {"no player", -1, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* l = game.Create(obj_lakitu, 100, 100);
    game.SetVar(l, "xmin", 100);
    game.SetVar(l, "xmax", 300);
    if (r.px >= 0) Player(r.px, 100);
    for (int s = 0; s < r.spinies; ++s) game.Create(obj_spiney, 40 + 20 * s, 400);
    Alarm(l, 0);
    EXPECT_EQ(Num(l, "sprite_index"), r.throws ? spr_lakitu_throw : spr_lakitu);
    // The alarm is set again in every row, so a refused throw is tried again 150 steps later.
    EXPECT_EQ(game.VarAt(l, "alarm", 0).real(), 150);
    Remove(obj_lakitu);
    Remove(obj_lakituticker);
    Remove(obj_spiney);
    Remove(obj_zazev);
  }
}

TEST_F(LakituTest, TheEndOfTheThrowReleasesABombWithItsSpeed) {
  game.Record({"audio_play_sound"});
  CInstance* l = Ready(0, 100000);
  game.SetVar(l, "sprite_index", spr_lakitu_throw);
  game.SetVar(l, "image_index", 0);
  int released = StepsUntil([&] { return game.Count(obj_lakitu_egg) > 0; }, 60);
  // At the starting image speed of 0.15, 27 steps advance the animation by 4.05 frames; the margin
  // of 1 leaves room for when the end is noticed.
  EXPECT_NEAR(released, 27, 1);
  ASSERT_EQ(game.Count(obj_lakitu_egg), 1u);
  EXPECT_EQ(Num(l, "sprite_index"), spr_lakitu);
  EXPECT_EQ(Plays(snd_bombthrow), 1);
  // Performed directly: at (x, y) with the lakitu's hspeed.
  Remove(obj_lakitu_egg);
  // The release has put the resting sprite back, so the throwing one must be set again or the
  // event would let nothing go.
  game.SetVar(l, "sprite_index", spr_lakitu_throw);
  game.SetVar(l, "hspeed", 1.25);
  // Event 7, 7 is the animation end. Run directly, it leaves no step in which the lakitu or the
  // egg could move, so places and speeds compare exactly.
  game.Builtin("event_perform", {7, 7}, l);
  CInstance* egg = game.First(obj_lakitu_egg);
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(Num(egg, "x"), Num(l, "x"));
  EXPECT_EQ(Num(egg, "y"), Num(l, "y"));
  EXPECT_EQ(Num(egg, "hspeed"), 1.25);
  game.Builtin("event_perform", {7, 7}, l);  // no longer throwing
  EXPECT_EQ(game.Count(obj_lakitu_egg), 1u);
}

TEST_F(LakituTest, KilledInViewOrOutOfItItLeavesARespawnerWithItsRange) {
  for (bool inView : {true, false}) {
    SCOPED_TRACE(inView);
    CInstance* l = Ready(40, 900);
    game.SetVar(l, "x", inView ? ViewX() + 100 : -32);
    // Taken before the hit, since the lakitu no longer exists afterwards.
    double x = Num(l, "x"), y = Num(l, "y");
    // 100 is more than its 80 hp, so one hit kills. Out of view it throws no pieces, yet the
    // respawner is left either way.
    Hit(l, 100);
    ASSERT_EQ(game.Count(obj_lakitu), 0u);
    EXPECT_EQ(PieceFrames(spr_lakitu_parts).size(), inView ? 5u : 0u);
    ASSERT_EQ(game.Count(obj_lakituticker), 1u);
    CInstance* t = game.First(obj_lakituticker);
    // This is the object, not the id of the dead instance, so it stays usable after the death.
    EXPECT_EQ(Num(t, "mylakitu"), obj_lakitu);
    EXPECT_EQ(Num(t, "xmin"), 40);
    EXPECT_EQ(Num(t, "xmax"), 900);
    EXPECT_EQ(Num(t, "x"), x);
    EXPECT_EQ(Num(t, "y"), y);
    Remove(obj_lakituticker);
    Remove(obj_bodypart);
  }
}

}  // namespace
