// The podoboos: the leap out of lava and back, with its splashes, and the bouncing one's diagonals,
// bounces and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

using PodoboosTest = WalkersArena;

// Lava cells under (x, y) from x - 16 to x + 16.
void LavaPool(harness::Game& game, double x, double y) {
  // The end is inclusive, so the pool is three cells: for x = 96 they stand at 80, 96 and 112.
  for (double cx = x - 16; cx <= x + 16; cx += 16) game.Create(obj_lava, cx, y);
}

// One run of at most 400 steps notes the first step of each phase, and the intervals between those
// steps are checked after the loop.
TEST_F(PodoboosTest, ItSinksIntoLavaHidesAndLeapsOutWithASplash) {
  game.Record({"audio_play_sound"});
  LavaPool(game, 96, 160);
  CInstance* p = game.Create(obj_podoboo, 96, 80);
  struct Splash {
    int step;
    double x, y;
  };
  std::vector<Splash> splashes;
  // A splash outlives the step that made it, so the same instance turns up in later scans. Keeping
  // ids lets each splash into the list once, with the step and place where it was first seen.
  std::set<double> seen;
  // -1 means not reached yet. Each phase is looked for only once the one before it has been found,
  // so a negative vspeed before the hiding cannot count as the rise.
  int hidden = -1, rising = -1, turned = -1;
  double fastest = 0;
  for (int step = 1; step <= 400; ++step) {
    // Read before the step, so that the difference afterwards is the distance really moved in that
    // step, not the vspeed left at its end.
    double y = Num(p, "y");
    game.Step();
    if (Num(p, "visible") == 1 && Num(p, "ready") == 0) fastest = std::max(fastest, Num(p, "y") - y);
    for (CInstance* s : game.Instances(obj_smoke))
      if (Num(s, "sprite_index") == spr_lavasplash && seen.insert(Num(s, "id")).second)
        splashes.push_back({step, Num(s, "x"), Num(s, "y")});
    if (hidden < 0 && Num(p, "visible") == 0) {
      hidden = step;
      EXPECT_EQ(Num(p, "vspeed"), 0);
      EXPECT_EQ(Num(p, "gravity"), 0);
    }
    if (hidden > 0 && rising < 0 && Num(p, "vspeed") < 0) rising = step;
    if (rising > 0 && turned < 0 && Num(p, "ready") == 0) {
      turned = step;
      EXPECT_LT(Num(p, "y"), 80 + 16);  // within 16 pixels of where it was placed
      EXPECT_NEAR(Num(p, "gravity"), 0.4, 1e-6);
    }
    // The third splash belongs to the next fall, so the run has to go on past the turn before it
    // can stop.
    if (turned > 0 && splashes.size() > 2) break;
  }
  EXPECT_NEAR(fastest, 3.4, 1e-4);  // its cap of 3, then the runner's gravity
  // This must stop the test on failure, because the first three splashes are indexed below.
  ASSERT_GE(splashes.size(), 3u);
  const Splash& in = splashes[0];
  EXPECT_EQ(in.x, 96);
  EXPECT_GE(in.y, 160 - 16 + 4);  // where its box reached the lava
  // One splash per fall, however long it overlaps the lava; the counts follow the runner's one alarm
  // stage (a stage per alarm number would give 40 and 10).
  EXPECT_EQ(hidden - in.step, 10);
  EXPECT_EQ(rising - hidden, 39);
  const Splash& out = splashes[1];
  EXPECT_EQ(out.step - rising, 9);
  EXPECT_EQ(out.x, 96);
  // The run holds at least three splashes but a single sound, so falling into the lava is silent
  // and the leap out is what plays it.
  EXPECT_EQ(Plays(snd_podoboo), 1);
  ASSERT_GT(turned, 0);
  EXPECT_GT(splashes[2].step, turned);  // the next fall starts the next cycle
  EXPECT_EQ(Num(p, "hp"), 50);          // lava never hurts it
}

// Alarm 2 is set off directly, without lava or a fall, so the view is the one thing that differs
// between the two cases.
TEST_F(PodoboosTest, TheSurfaceSplashAndSoundComeOnlyInView) {
  game.Record({"audio_play_sound"});
  for (bool inView : {true, false}) {
    SCOPED_TRACE(inView);
    // Calls and smoke left by the first case would otherwise be counted in the second, which
    // expects none of either.
    game.ClearCalls();
    Remove(obj_smoke);
    CInstance* p = game.Create(obj_podoboo, inView ? 96 : OffViewX(), 80);
    Alarm(p, 2);
    EXPECT_EQ(Plays(snd_podoboo), inView ? 1 : 0);
    ASSERT_EQ(game.Count(obj_smoke), inView ? 1u : 0u);
    if (inView) {
      // The splash sits 4 pixels above the podoboo: 80 - 4 = 76.
      EXPECT_EQ(Num(game.First(obj_smoke), "y"), 76);
    }
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(PodoboosTest, FallingItIsDrawnUpsideDownOverTheSameRows) {
  struct Row {
    double vspeed, y;
    double drawnY, yscale;
  };
  // A negative yscale draws upwards from the given y, so the falling sprite has to be placed 16
  // pixels lower to cover the same rows: 80.6 + 16 = 96.6, expected as the whole pixel 97. At rest
  // or rising, the y goes through unrounded.
  const Row rows[] = {{2, 80.6, 97, -1}, {0, 80.6, 80.6, 1}, {-2.5, 80.6, 80.6, 1}};
  game.Record({"draw_sprite_ext"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.vspeed);
    CInstance* p = game.Create(obj_podoboo, 96, r.y);
    game.SetVar(p, "vspeed", r.vspeed);
    game.ClearCalls();
    game.Perform(p, harness::ev::kDraw, 0);
    ASSERT_EQ(game.Calls().size(), 1u);
    // In draw_sprite_ext, arguments 2 and 3 are x and y, and 4 and 5 are the horizontal and
    // vertical scales.
    EXPECT_EQ(game.Calls()[0].args[2].real(), 96);
    EXPECT_NEAR(game.Calls()[0].args[3].real(), r.drawnY, 1e-4);
    EXPECT_EQ(game.Calls()[0].args[5].real(), r.yscale);
    game.Builtin("instance_destroy", {}, p);
  }
}

// Bouncing podoboo

TEST_F(PodoboosTest, ThePlaceChoosesTheBouncingOnesFirstDiagonal) {
  struct Row {
    double x, y, hspeed, vspeed;
  };
  // Each axis is chosen by itself. In these rows a multiple of 32, such as 64, gives 1, while 48
  // and 72 give -1; so (72, 64) starts left and down.
  const Row rows[] = {{64, 64, 1, 1}, {48, 48, -1, -1}, {64, 48, 1, -1}, {72, 64, -1, 1}, {72, 48, -1, -1}};
  for (const Row& r : rows) {
    // Packs both coordinates into one readable number: (72, 48) is traced as 72048.
    SCOPED_TRACE(r.x * 1000 + r.y);
    CInstance* p = game.Create(obj_podoboo_bounce, r.x, r.y);
    EXPECT_EQ(Num(p, "hspeed"), r.hspeed);
    EXPECT_EQ(Num(p, "vspeed"), r.vspeed);
    game.Step();
    EXPECT_EQ(Num(p, "direct"), r.hspeed);
    // The drawing sign is the opposite of the vertical speed: moving down, vspeed 1, gives vdirect
    // -1, the upside-down picture.
    EXPECT_EQ(Num(p, "vdirect"), -r.vspeed);
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(PodoboosTest, TheBouncingOneTurnsOneStepAheadOfWallsFloorsAndSlopes) {
  struct Block {
    int32_t object;
    double x, y;
  };
  struct Row {
    const char* what;
    std::vector<Block> blocks;
    double x, y, h, v;    // the podoboo and its speeds
    // The look-ahead is one step of speed 1. With its right edge at 111, a wall at 112 would be
    // hit and turns it, while a wall at 113 leaves a free column and does not. A one-way top at 91
    // fills rows 91 to 95, right above the box, yet a rising podoboo keeps going.
    double wantH, wantV;  // after one step
  };
  // The podoboo's box runs from x - 8 to x + 7 and from y to y + 15: here 96 to 111 both ways.
  const Row rows[] = {
      {"wall 1 px right", {{obj_solid, 112, 96}}, 104, 96, 1, 1, -1, 1},
      {"wall 2 px right", {{obj_solid, 113, 96}}, 104, 96, 1, 1, 1, 1},
      {"wall 1 px left", {{obj_solid, 80, 96}}, 104, 96, -1, 1, 1, 1},
      {"corner", {{obj_solid, 112, 96}, {obj_solid, 96, 112}}, 104, 96, 1, 1, -1, -1},
      {"floor below", {{obj_solid, 96, 112}}, 104, 96, 1, 1, 1, -1},
      {"ceiling above", {{obj_solid, 96, 80}}, 104, 96, 1, -1, 1, 1},
      {"one-way top falling", {{obj_solidtop, 96, 112}}, 104, 96, 1, 1, 1, -1},
      {"one-way top rising", {{obj_solidtop, 96, 91}}, 104, 96, 1, -1, 1, -1},
      {"slope falling", {{obj_slope_r, 96, 112}}, 112, 112, -1, 1, 1, -1},
      {"slope rising", {{obj_slope_r, 96, 112}}, 112, 112, -1, -1, -1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const Block& b : r.blocks) game.Create(b.object, b.x, b.y);
    CInstance* p = game.Create(obj_podoboo_bounce, r.x, r.y);
    // Replaces the diagonal that creation picked from the place, so each row tests exactly the
    // approach it names.
    game.SetVar(p, "hspeed", r.h);
    game.SetVar(p, "vspeed", r.v);
    game.Step();
    EXPECT_EQ(Num(p, "hspeed"), r.wantH);
    EXPECT_EQ(Num(p, "vspeed"), r.wantV);
    game.Builtin("instance_destroy", {}, p);
    // Blocks left standing would also turn the podoboo of the next row, since the rows share the
    // same few cells.
    for (int32_t object : {obj_solid, obj_solidtop, obj_slopeparent}) Remove(object);
  }
}

TEST_F(PodoboosTest, TheBouncingOneIsDrawnMirroredByItsFacing) {
  struct Row {
    double direct, vdirect, drawnY;
  };
  // 100.6 is rounded to 101 on both axes. Upside down, y moves 16 lower, 101 + 16 = 117; mirroring
  // left to right needs no such shift, because the box lies around x but hangs down from y.
  const Row rows[] = {{-1, -1, 117}, {1, 1, 101}, {1, -1, 117}};
  game.Record({"draw_sprite_ext"});
  for (const Row& r : rows) {
    CInstance* p = game.Create(obj_podoboo_bounce, 100.6, 100.6);
    game.SetVar(p, "direct", r.direct);
    game.SetVar(p, "vdirect", r.vdirect);
    game.ClearCalls();
    game.Perform(p, harness::ev::kDraw, 0);
    ASSERT_EQ(game.Calls().size(), 1u);
    const harness::Call& call = game.Calls()[0];
    EXPECT_EQ(call.args[2].real(), 101);
    EXPECT_EQ(call.args[3].real(), r.drawnY);
    EXPECT_EQ(call.args[4].real(), r.direct);
    EXPECT_EQ(call.args[5].real(), r.vdirect);
    game.Builtin("instance_destroy", {}, p);
  }
}

}  // namespace
