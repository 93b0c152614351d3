// The cheep-cheeps: their swim in water, the bob of the drawing on the swim line, the leap at a
// player above, the new swim line after it, the flops on land and who can stomp the spiked one.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class CheepCheepsTest : public WalkersArena {
 protected:
  // One water body from (96, top) to (256, 288).
  void Water(double top) {
    CInstance* w = game.Create(obj_swim, 96, top);
    game.SetVar(w, "image_xscale", 10);
    game.SetVar(w, "image_yscale", (288 - top) / 16);
  }
  // A fish swimming at (160, 200) in water whose top is at 176, three steps on.
  CInstance* Swimmer(int32_t object = obj_cheepcheep) {
    Water(176);
    CInstance* f = game.Create(object, 160, 200);
    game.Step(3);
    return f;
  }
  void Clear() {
    for (int32_t o : {obj_cheepcheep, obj_swim, obj_zazev, obj_solid}) Remove(o);
  }
};

TEST_F(CheepCheepsTest, InWaterItSwimsAtHalfAPixelFromStepTwo) {
  struct Row {
    const char* what;
    bool player;
    double px, hspeed;
  };
  for (const Row& r : {Row{"player right", true, 240, 0.5}, Row{"player level", true, 160, 0.5},
                       Row{"player left", true, 100, -0.5}, Row{"none", false, 0, -0.5}}) {
    SCOPED_TRACE(r.what);
    Water(144);  // too deep under the surface to leap
    if (r.player) PinnedPlayer(r.px, 40);
    CInstance* f = game.Create(obj_cheepcheep, 160, 200);
    game.Step();
    EXPECT_EQ(Num(f, "hspeed"), 0);
    game.Step();
    EXPECT_EQ(Num(f, "hspeed"), r.hspeed);
    game.Step(20);
    EXPECT_EQ(Num(f, "hspeed"), r.hspeed);
    EXPECT_EQ(Num(f, "y"), 200);
    EXPECT_EQ(Num(f, "hopnow"), 0);
    Clear();
  }
}

// The offset the fish is drawn at, after each of eight ten-step phases.
TEST_F(CheepCheepsTest, ItsDrawingBobsOnlyWhileItSwimsOnItsLine) {
  struct Row {
    const char* what;
    bool water;
    std::vector<double> offsets;
  };
  for (const Row& r : {Row{"swimming", true, {1, 0, -1, -2, -1, 0, 1, 2}},
                       Row{"on land", false, {0, 0, 0, 0, 0, 0, 0, 0}}}) {
    SCOPED_TRACE(r.what);
    if (r.water) Water(176);
    Floor(32, 288, 216);  // wide enough to hold it for the whole bob
    CInstance* f = game.Create(obj_cheepcheep, 160, 200);
    game.Record({"draw_sprite_ext"});
    std::vector<double> drawn;
    for (int phase = 0; phase < 8; ++phase) {
      game.ClearCalls();
      game.Step(10);
      double last = -99;
      for (const harness::Call& c : game.Calls())
        if (c.name == "draw_sprite_ext" && c.args[0].real() == spr_cheepcheep) last = c.args[3].real() - Num(f, "y");
      drawn.push_back(last);
    }
    EXPECT_EQ(drawn, r.offsets);
    Clear();
  }
}

TEST_F(CheepCheepsTest, ItLeapsAtAPlayerJustAboveWhenTheSurfaceIsNear) {
  struct Row {
    const char* what;
    double aside, higher;
    int32_t above;  // an object in the rows 25 to 40 above the fish, or -1
    bool leaps;
    double hspeed;
    double lift = 0;  // pixels above its swim line: it sinks back at 1
  };
  const Row rows[] = {{"55 right, 33 higher", 55, 33, -1, true, 0.5},
                      {"55 left", -55, 33, -1, true, -0.5},
                      {"level x", 0, 33, -1, true, 0.5},
                      {"56 right", 56, 33, -1, false, 0},
                      {"56 left", -56, 33, -1, false, 0},
                      {"32 higher", 55, 32, -1, false, 0},
                      {"water above", 55, 33, obj_swim, false, 0},
                      {"solid above", 55, 33, obj_solid, false, 0},
                      {"4 above its line, player far", 100, 33, -1, false, 0, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* f = Swimmer();
    double x = Num(f, "x");
    if (r.above >= 0) game.Create(r.above, 152, 160);
    game.SetVar(f, "y", 200 - r.lift);
    Player(x + r.aside, 200 - r.higher);
    game.Builtin("event_perform", {3, 0}, f);  // its Step alone, the player kept where it is
    EXPECT_EQ(Num(f, "hopnow"), r.leaps ? 1 : 0);
    EXPECT_EQ(Num(f, "vspeed"), r.leaps ? -5 : r.lift > 0 ? 1 : 0);
    EXPECT_EQ(Num(f, "y"), 200 - r.lift);
    if (r.leaps) { EXPECT_EQ(Num(f, "hspeed"), r.hspeed); }
    Clear();
  }
}

// Water from y 176 down; the fish leaps from its line at 200 and falls back in: not its old line.
TEST_F(CheepCheepsTest, AfterALeapItsNewLineIsSixteenBelowTheTopOfTheWaterItFallsInto) {
  CInstance* f = Swimmer();
  Player(Num(f, "x") + 20, 150);
  game.Step();
  ASSERT_EQ(Num(f, "hopnow"), 1);
  Remove(obj_zazev);
  EXPECT_GT(StepsUntil([&] { return Num(f, "hopnow") == 0; }, 200), 0);
  EXPECT_EQ(Num(f, "swimspot"), 192);
}

// Out of water it jumps at -4 once, then at -3 at each landing, under gravity 0.125 throughout.
TEST_F(CheepCheepsTest, OnLandItFlops) {
  Floor(32, 288, 116);  // wide enough for every flop
  CInstance* f = game.Create(obj_cheepcheep, 160, 100);
  std::vector<double> kicks;  // the speed after each step in which a jump began
  double before = 0;
  for (int step = 1; step <= 160; ++step) {
    game.Step();
    double vspeed = Num(f, "vspeed");
    if (vspeed < -2 && before >= 0) kicks.push_back(vspeed);
    if (step > 1) { EXPECT_EQ(Num(f, "gravity"), 0.125) << step; }
    before = vspeed;
  }
  ASSERT_GE(kicks.size(), 2u);
  EXPECT_EQ(kicks[0], -4);
  for (size_t i = 1; i < kicks.size(); ++i) EXPECT_EQ(kicks[i], -3 + 0.125) << i;  // less one step's gravity
  EXPECT_EQ(Num(f, "hopnow"), 2);
}

// Given 100 hit points, so that what a stomp takes shows: a plain stomp the 10 of its damage, one in
// the shoe 40.
TEST_F(CheepCheepsTest, OnlyTheShoeStompsTheSpikedOne) {
  struct Row {
    int32_t object;
    bool shoe;
    double hp;  // left after the stomp
  };
  for (const Row& r : {Row{obj_cheepcheep, false, 90}, Row{obj_spikedcheep, false, 100},
                       Row{obj_spikedcheep, true, 60}}) {
    SCOPED_TRACE(r.object);
    SCOPED_TRACE(r.shoe);
    CInstance* f = game.Create(r.object, 160, 100);
    game.SetVar(f, "hp", 100);
    Stomp(f, 1, r.shoe);
    EXPECT_EQ(Num(f, "hp"), r.hp);
    Remove(obj_cheepcheep);
    Remove(obj_spinthump);
  }
}

}  // namespace
