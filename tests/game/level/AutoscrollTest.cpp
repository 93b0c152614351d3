// The autoscroller: its course along the markers, and how it keeps the player in the moving view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;

// Runs the real game in a room without a player and checks the scroller in two ways. The base
// fixture lets whole game steps pass and reads the position and course that result. The derived
// fixture adds a scroller and the level manager, places a player against the view, and performs
// just the scroller's step event, so the outcome comes from that event. The globals must be
// initialised before the room is entered, and the room entered before a test creates anything.
// Each test gets its own fixture and so its own game.
class AutoscrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    playroom::EnterWithoutPlayer(game);
  }
  double Var(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  // Element 0 of the view array, the view that the player cases measure from.
  double View(const char* name) { return game.GlobalAt(name, 0).real(); }

  harness::Game game;
};

TEST_F(AutoscrollTest, AFreshScrollerMovesRightHalfAPixelAStep) {
  CInstance* s = game.Create(obj_autoscroll, 100, 100);
  EXPECT_EQ(Var(s, "speed"), 0.5);
  EXPECT_EQ(Var(s, "direction"), 0);
  // Ten steps at half a pixel: 100 + 10 * 0.5 = 105.
  game.Step(10);
  EXPECT_EQ(Var(s, "x"), 105);
  EXPECT_EQ(Var(s, "y"), 100);
}

TEST_F(AutoscrollTest, EachMarkerTurnsItAndTheNewCourseHoldsAfterTheMarker) {
  struct Case {
    int32_t marker;
    double direction;
  };
  const Case cases[] = {{obj_up, 90},         {obj_down, 270},        {obj_left, 180},
                        {obj_right, 0},       {obj_clockwise, 45},    {obj_cclockwise, 135},
                        {obj_clockwiseb, 225}, {obj_cclockwiseb, 315}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.marker);
    CInstance* s = game.Create(obj_autoscroll, 160, 96);
    // The wanted direction must differ from the starting one. A scroller starts at 0, so the
    // marker that wants 0 would pass without doing anything; it starts from 180 instead.
    game.SetVar(s, "direction", k.direction == 0 ? 180 : 0);  // coming from elsewhere
    CInstance* marker = game.Create(k.marker, 160, 96);
    game.Step();
    EXPECT_EQ(Var(s, "direction"), k.direction);
    // With the marker gone, the next four steps show that the course is kept by the scroller and
    // not renewed by the overlap.
    game.Builtin("instance_destroy", {}, marker);
    double x = Var(s, "x"), y = Var(s, "y");
    game.Step(4);
    double rad = k.direction * M_PI / 180;
    EXPECT_NEAR(Var(s, "x") - x, 4 * 0.5 * std::cos(rad), 1e-4);
    // Directions run counter-clockwise while y grows downwards, hence the minus: 90 degrees for
    // four steps changes y by -2.
    EXPECT_NEAR(Var(s, "y") - y, -4 * 0.5 * std::sin(rad), 1e-4);
    game.Builtin("instance_destroy", {}, s);
  }
}

TEST_F(AutoscrollTest, TheEndStopsItAndASpeedMarkerSetsItsSpeed) {
  CInstance* s = game.Create(obj_autoscroll, 100, 100);
  game.Create(obj_endmarker, 108, 100);
  // The marker's origin is 8 pixels ahead, 16 steps at half a pixel, so 30 steps are enough to
  // reach it.
  game.Step(30);
  EXPECT_EQ(Var(s, "speed"), 0);
  double x = Var(s, "x");
  game.Step(10);
  EXPECT_EQ(Var(s, "x"), x);

  // A second scroller, well away from the stopped one and its end marker.
  CInstance* fast = game.Create(obj_autoscroll, 200, 50);
  CInstance* marker = game.Create(obj_speedmarker, 200, 50);
  game.SetVar(marker, "setspeed", 2);
  game.Step();
  EXPECT_EQ(Var(fast, "speed"), 2);
}

// The step's rules, run on the view as it stands.
class AutoscrollPlayerTest : public AutoscrollTest {
 protected:
  void SetUp() override {
    AutoscrollTest::SetUp();
    scroller = game.Create(obj_autoscroll, 200, 100);
    manager = game.First(obj_levelmanager);
    ASSERT_NE(manager, nullptr);
    game.SetVar(manager, "barrier", 0);
  }
  // Position, damage and vspeed are written again after creation, so the values read later come
  // from the scroller's step and not from what creating the player left.
  CInstance* PlayerAt(double x, double y) {
    CInstance* p = game.Create(obj_zazev, x, y);
    game.SetVar(p, "x", x);
    game.SetVar(p, "y", y);
    game.SetVar(p, "damage", 0);
    game.SetVar(p, "vspeed", 0);
    return p;
  }
  void RunStep() { game.Perform(scroller, harness::ev::kStep, 0); }
  CInstance* scroller = nullptr;
  CInstance* manager = nullptr;
};

TEST_F(AutoscrollPlayerTest, SqueezesAndFallsCostTheWholeHealthBar) {
  struct Case {
    const char* what;
    double dx, dy;    // the player's origin from the view's top-left corner
    double solidDx;   // a solid at this x from the player's origin, or 0 for none
    double barrier;
    double wantDamage;
    double wantDy, wantVspeed;
  };
  const double W = 384, H = 216;
  // Rows sit on both sides of a limit: x 5 is pinned and 6 is not, mirrored as 379 and 378. A y of
  // 216 is still free, while 217 costs 25 and puts the player back at 200 with vspeed -4.
  const Case cases[] = {
      {"pinned left with a solid", 5, 100, 5, 0, 25, 100, 0},
      {"pinned left, nothing pressing", 5, 100, 0, 0, 0, 100, 0},
      {"not at the left edge", 6, 100, 5, 0, 0, 100, 0},
      {"pinned right with a solid", W - 5, 100, -5, 0, 25, 100, 0},
      {"not at the right edge", W - 6, 100, -5, 0, 0, 100, 0},
      {"top exactly at the bottom edge", 100, H, 0, 0, 0, H, 0},
      {"wholly below the view", 100, H + 1, 0, 0, 25, H - 16, -4},
      {"below the view behind the barrier", 100, H + 1, 0, 1, 0, H + 1, 0},
      {"squeezed behind the barrier", 5, 100, 5, 1, 0, 100, 0},
      {"far above the view", 100, -60, 0, 1, 0, -48, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Read anew for each case, so the offsets hold wherever the view stands.
    double vx = View("view_xview"), vy = View("view_yview");
    ASSERT_EQ(View("view_wview"), W);
    ASSERT_EQ(View("view_hview"), H);
    game.SetVar(manager, "barrier", k.barrier);
    // More health than a whole bar, so the hit's full cost shows and the player lives on.
    game.SetGlobal("health", 50);
    CInstance* p = PlayerAt(vx + k.dx, vy + k.dy);
    CInstance* solid = k.solidDx != 0 ? game.Create(obj_solid, vx + k.dx + k.solidDx, vy + k.dy + 8) : nullptr;
    RunStep();
    // The player takes the hit at once: its health is what the hit cost.
    EXPECT_EQ(50 - game.Global("health").real(), k.wantDamage);
    EXPECT_EQ(Var(p, "y"), vy + k.wantDy);
    EXPECT_EQ(Var(p, "vspeed"), k.wantVspeed);
    game.Builtin("instance_destroy", {}, p);
    if (solid) game.Builtin("instance_destroy", {}, solid);
  }
}

TEST_F(AutoscrollPlayerTest, ItStopsOnlyOnceThePlayerHasDied) {
  RunStep();
  EXPECT_EQ(Var(scroller, "speed"), 0.5) << "no player and no death: it keeps going";
  // The dead player's object is what stops the scroller; the missing player in the first step did
  // not.
  game.Create(obj_deadzazev, 100, 100);
  RunStep();
  EXPECT_EQ(Var(scroller, "speed"), 0);
}

}  // namespace
