// The contract of every goomba, koopa, rex, spike, hoopster, ninji, spiny and beetle, their death pieces,
// and the rex, spike, hoopster and ninji.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

using WalkersTest = WalkersArena;

using arena::Contract;

// One row per enemy, giving its values after Create and the pieces of its death. In the alarm
// pairs the first number is the alarm and the second its steps, with -1 for not running. A frame
// listed twice stands for two pieces: {0, 1, 1} is three. The koopas share one sprite and differ
// by frames, and the winged ones add two of frame 5. The first row's -1 and empty list mean it has
// no pieces.
const std::vector<Contract>& Contracts() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for both loops.
  static const std::vector<Contract> rows = {
      {obj_roundgoomba, 0, 0, -1, 30, {{10, 2}}, 0.15, 0, {}, -1, {}},
      {obj_roundgoomba_parachute, 0, 0, -1, 30, {{10, -1}, {0, -1}}, 0.1, 0, {{"vspeed", 0.5}, {"ready", 0}},
       spr_galoomba_parts, {0, 1, 1, 2}},
      {obj_koopa, 0, 0, -1, 40, {{10, 2}}, 0.15, 0, {}, spr_koopa_parts, {0, 1, 1}},
      {obj_koopa_red, 0, 0, -1, 40, {{10, 2}}, 0.15, 0, {}, spr_koopa_parts, {2, 4, 4}},
      {obj_koopa_hyper, 0, 0, -1, 40, {{10, 2}}, 1, 0, {{"chargenow", 0}}, spr_koopa_parts, {3, 4, 4}},
      {obj_parakoopa, 0, 0, -1, 50, {{10, -1}}, 1, 0, {{"speed", 0}}, spr_koopa_parts, {0, 1, 1, 5, 5}},
      {obj_parakoopa_red, 0, 0, -1, 50, {{10, -1}}, 1, 0, {{"speed", 0}}, spr_koopa_parts, {2, 4, 4, 5, 5}},
      {obj_parakoopa_hyper, 0, 0, -1, 50, {{10, 2}}, 1, 0, {{"chargenow", 0}}, spr_koopa_parts, {3, 4, 4, 5, 5}},
      {obj_jumpingkoopa, 0, 0, -1, 50, {{10, 2}}, 0.15, 0, {}, spr_koopa_parts, {0, 1, 1, 5, 5}},
      {obj_rex, 0, 0, -1, 80, {{10, 2}}, 0.15, 0, {}, spr_rex_parts, {0, 1, 2, 2}},
      {obj_spike, 0, 0, -1, 60, {{10, 2}, {0, 100}}, 0.15, 0, {}, spr_spike_parts, {0, 1, 2}},
      {obj_hoopster, 0, 0, 1, 30, {{10, -1}}, 0.15, 0, {{"vspeed", -0.75}}, spr_hoopster_parts, {0, 1, 1}},
      {obj_ninji_red, 0, 0, -1, 30, {{10, -1}, {0, 50}}, 0, 0, {{"hopcount", 0}}, spr_ninji_parts, {0, 1, 1, 2, 2}},
      {obj_spiney, 0, 1, -1, 40, {{10, 2}}, 0.15, 0, {}, spr_spiney_parts, {0, 1, 1, 1}},
      {obj_spiney_ceiling, 0, 1, -1, 40, {{10, 2}}, 0.15, 0, {{"ready", 0}}, spr_spiney_parts, {0, 1, 1, 1}},
      {obj_busterbeetle, 1, 0, -1, 60, {{10, 2}}, 0.15, 0, {}, spr_bombbeetle_parts, {0, 1, 2, 2}},
      {obj_nokobon, 1, 0, -1, 60, {{10, 2}}, 0.15, 0, {}, spr_nokobon_parts, {0, 1, 1}},
  };
  return rows;
}

TEST_F(WalkersTest, EachCreateSetsItsContract) {
  // Guards against a row lost by accident, which the loop alone would not notice. Adding an enemy
  // means raising this number.
  ASSERT_EQ(Contracts().size(), 17u);
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
  }
}

TEST_F(WalkersTest, EachDeathThrowsItsOwnPieces) {
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectPieces(r);
  }
}

// Rex

TEST_F(WalkersTest, TheFourthHitSquashesARexAndTheEighthKillsIt) {
  // The floor's top at 164 fits both shapes: the tall rex at y 132 is 32 high, the squashed one at
  // 148 is 16.
  Floor(0, 300, 164);
  CInstance* rex = game.Create(obj_rex, 100, 132);
  Value id = Id(rex);
  // Given a speed by hand because the squash doubles it, and doubling 0 would show nothing.
  game.SetVar(rex, "hspeed", -0.5);
  for (int hit = 1; hit <= 7; ++hit) {
    SCOPED_TRACE(hit);
    Hit(rex, 10);
    // A rex starts with 80 hit points, so the fourth hit of 10 leaves 40. Hits five to seven must
    // not move it down or double its speed again.
    bool squashed = hit >= 4;
    EXPECT_EQ(Num(rex, "y"), squashed ? 148 : 132);
    EXPECT_EQ(Num(rex, "sprite_index"), squashed ? spr_rex2 : spr_rex);
    EXPECT_EQ(Num(rex, "mask_index"), squashed ? spr_enemymask : spr_enemymasktall);
    EXPECT_EQ(Num(rex, "hspeed"), squashed ? -1 : -0.5);
  }
  Hit(rex, 10);
  EXPECT_FALSE(Exists(id));
}

TEST_F(WalkersTest, ARexSquashedBeforeItWalksStartsAtHalfSpeed) {
  struct Row {
    bool playerRight;
    double hspeed;
  };
  for (const Row& r : {Row{false, -0.5}, Row{true, 0.5}}) {
    Floor(0, 300, 164);
    if (r.playerRight) PinnedPlayer(250, 20);
    CInstance* rex = game.Create(obj_rex, 100, 132);
    // One hit of 40 takes it from 80 to the squash at once. Its speed is still 0, so the doubling
    // has no effect.
    Hit(rex, 40);
    EXPECT_EQ(Num(rex, "hspeed"), 0);
    // Alarm 10 starts at 2, so the walk begins in the second step, at the plain 0.5 and not the
    // doubled 1.
    game.Step(2);
    EXPECT_EQ(Num(rex, "hspeed"), r.hspeed);
    Remove(obj_rex);
    Remove(obj_zazev);
  }
}

// Spike

class SpikeTest : public WalkersArena {
 protected:
  // A spike standing on a long floor (its walk switched off) and the player `aside` pixels from it.
  CInstance* StandingSpike(double aside) {
    Floor(0, 400, 164);
    PinnedPlayer(200 + aside, 40);
    CInstance* spike = game.Create(obj_spike, 200, 148);
    // Without its walk the spike stays at x 200, which keeps the distance to the player exactly
    // `aside`.
    game.Builtin("alarm_set", {10, -1}, spike);
    return spike;
  }
};

TEST_F(SpikeTest, ItThrowsOnlyWithThePlayerMoreThan32PixelsAside) {
  struct Row {
    double aside;
    bool throws;
  };
  // The limit is strict on both sides: 32 is still too near, 33 is enough.
  for (const Row& r : {Row{20, false}, Row{32, false}, Row{-32, false}, Row{33, true}, Row{-33, true}}) {
    SCOPED_TRACE(r.aside);
    CInstance* spike = StandingSpike(r.aside);
    // Alarm 0 starts at 100, so nothing may appear in 99 steps and the next one decides.
    game.Step(99);
    EXPECT_EQ(game.Count(obj_spikeball), 0u);
    game.Step();
    ASSERT_EQ(game.Count(obj_spikeball), r.throws ? 1u : 0u);
    if (r.throws) {
      CInstance* ball = game.First(obj_spikeball);
      // The ball goes the way the spike faces, which is left from its creation, even in the row
      // with the player 33 pixels to the right.
      EXPECT_EQ(Num(ball, "dir"), -1);
      EXPECT_EQ(Num(spike, "sprite_index"), spr_spike_throw);
      EXPECT_EQ(Num(spike, "hspeed"), 0);
    } else {
      EXPECT_EQ(game.VarAt(spike, "alarm", 0).real(), 1);  // checked again next step
      EXPECT_EQ(Num(spike, "sprite_index"), spr_spike);
    }
    Remove(obj_spikeball);
    Remove(obj_spike);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(SpikeTest, TheThrowStopsItThenItWalksOnTheWayItFaced) {
  CInstance* spike = StandingSpike(20);
  // A half pixel makes the rounding of the ball's place visible: 200.5 - 8 = 192.5, which goes to
  // the even 192.
  game.SetVar(spike, "x", 200.5);
  game.Step(105);  // retrying since step 100
  EXPECT_EQ(game.Count(obj_spikeball), 0u);
  // It faces right while the player is moved to its left, 100.5 pixels away, so the ball's
  // direction shows that facing decides and not the player's side.
  game.SetVar(spike, "direct", 1);
  game.SetVar(game.First(obj_zazev), "x", 100);
  game.Step();
  ASSERT_EQ(game.Count(obj_spikeball), 1u);
  CInstance* ball = game.First(obj_spikeball);
  double x = Num(spike, "x");
  EXPECT_EQ(Num(ball, "x"), std::nearbyint(x - 8));
  EXPECT_EQ(Num(ball, "dir"), 1);
  EXPECT_FLOAT_EQ(Num(spike, "image_speed"), 0.05);
  // Alarm 1 is set by alarm 0's event, so it runs 51 steps later; a stage per alarm number would give 52.
  game.Step(50);
  EXPECT_EQ(Num(spike, "hspeed"), 0);
  game.Step();
  EXPECT_EQ(Num(spike, "hspeed"), 0.5);
  // The pause before the next throw is 200 steps, twice the first wait.
  EXPECT_EQ(game.VarAt(spike, "alarm", 0).real(), 200);
  EXPECT_EQ(Num(spike, "sprite_index"), spr_spike);
  EXPECT_FLOAT_EQ(Num(spike, "image_speed"), 0.15);
}

TEST_F(SpikeTest, InTheAirItThrowsOnlyAfterLanding) {
  CInstance* spike = StandingSpike(100);
  game.Step(98);
  game.SetVar(spike, "vspeed", -3);
  // One pixel above its standing height of 148 and rising, so it is airborne when alarm 0 runs out
  // in step 100.
  game.SetVar(spike, "y", 147);
  game.Step();  // the vertical motion finds it in the air
  int steps = StepsUntil([&] { return game.Count(obj_spikeball) > 0; }, 60);
  // A throw that ignored the air would come in the first of these steps.
  EXPECT_GT(steps, 10);
  EXPECT_EQ(Num(spike, "y"), 148);
}

TEST_F(SpikeTest, WithoutAPlayerItNeverThrows) {
  Floor(0, 400, 164);
  CInstance* spike = game.Create(obj_spike, 200, 148);
  // Three times the first wait. Walking half a pixel a step it covers about 150 pixels and is
  // still over the floor, near x 50.
  game.Step(300);
  EXPECT_EQ(game.Count(obj_spikeball), 0u);
  EXPECT_EQ(Num(spike, "hspeed"), -0.5);
}

// Hoopster

TEST_F(WalkersTest, AHoopsterShuttlesAlongAClimbableColumn) {
  for (double y : {64, 80, 96}) game.Create(obj_climb, 96, y);
  CInstance* h = game.Create(obj_hoopster, 96, 96);
  game.Record({"draw_sprite_ext"});
  double top = 96, bottom = 96;
  // The 32 pixels take about 43 steps up at 0.75 and 22 down at 1.5, so 120 steps hold more than
  // one full round trip.
  for (int i = 0; i < 120; ++i) {
    game.Step();
    double y = Num(h, "y"), vspeed = Num(h, "vspeed");
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    EXPECT_TRUE(vspeed == -0.75 || vspeed == 1.5) << vspeed;
    EXPECT_EQ(Num(h, "direct"), vspeed < 0 ? 1 : -1);
    EXPECT_EQ(Num(h, "hspeed"), 0);
    EXPECT_EQ(Num(h, "gravity"), 0);
  }
  // Each tolerance is one step's travel in that direction, since it may pass the end by part of a
  // step before turning.
  EXPECT_NEAR(top, 64, 0.75);
  EXPECT_NEAR(bottom, 96, 1.5);
  // Going down it is drawn upside down over its own cell.
  StepsUntil([&] { return Num(h, "vspeed") > 0; }, 100);
  game.ClearCalls();
  game.Step();
  bool drawn = false;
  for (const harness::Call& c : game.Calls()) {
    if (c.name != "draw_sprite_ext" || c.args[0].real() != spr_hoopster) continue;
    drawn = true;
    EXPECT_EQ(c.args[2].real(), 96);
    // A vertical scale of -1 flips the picture about its origin, so it is drawn 16 lower to cover
    // the same cell.
    EXPECT_EQ(c.args[3].real(), std::nearbyint(Num(h, "y")) + 16);
    EXPECT_EQ(c.args[4].real(), 1);
    EXPECT_EQ(c.args[5].real(), -1);
  }
  // Without this the loop would also pass if the hoopster had not been drawn at all.
  EXPECT_TRUE(drawn);
}

// Ninji

TEST_F(WalkersTest, ANinjiHopsEveryHundredStepsThreeLowThenHigh) {
  Floor(0, 300, 164);
  CInstance* n = game.Create(obj_ninji_red, 100, 148);
  std::vector<std::pair<int, double>> hops;
  double count = 0;
  for (int step = 1; step <= 360; ++step) {
    game.Step();
    // A hop shows as a change of hopcount. The second condition is for the fourth hop alone: with
    // hopcount already at 0 there may be no change to see, so frame 1 marks it.
    if (Num(n, "hopcount") != count || (count == 0 && Num(n, "image_index") == 1 && hops.size() == 3)) {
      count = Num(n, "hopcount");
      // A low hop reads -2.75 after the step, and taking off 0.25 gives back its launch speed of
      // -3.
      hops.push_back({step, Num(n, "vspeed") - 0.25});  // the step's gravity already added
    }
  }
  // Alarm 0 starts at 50 and hops then come 100 apart, so 360 steps hold exactly four.
  const std::vector<std::pair<int, double>> want = {{50, -3}, {150, -3}, {250, -3}, {350, -5}};
  EXPECT_EQ(hops, want);
  // Straight up and down: the runner's motion under gravity leaves only rounding sideways.
  EXPECT_NEAR(Num(n, "hspeed"), 0, 1e-5);
  EXPECT_NEAR(Num(n, "x"), 100, 1e-3);
}

TEST_F(WalkersTest, ANinjiFacesThePlayerAndLeftWhenLevel) {
  struct Row {
    double playerX, direct;
  };
  for (const Row& r : {Row{60, -1}, Row{100, -1}, Row{140, 1}}) {
    SCOPED_TRACE(r.playerX);
    Floor(0, 300, 164);
    PinnedPlayer(r.playerX, 20);
    CInstance* n = game.Create(obj_ninji_red, 100, 148);
    // Turned the wrong way first, since a ninji is created facing left and two of the rows would
    // otherwise pass without it turning.
    game.SetVar(n, "direct", -r.direct);
    game.Step();
    EXPECT_EQ(Num(n, "direct"), r.direct);
    Remove(obj_ninji_red);
    Remove(obj_zazev);
  }
}

}  // namespace
