// The piranha plants: their contracts and death pieces, the emerge check and its player-clear
// rectangle, the cycle, what a resting and an exposed plant take, the mirrored drawing, the jumping
// piranha's leap and the fire piranhas' aim, frames and shots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

using arena::Runs;

// The tests share one clock: a plant is created at rest, an alarm set at creation ends that rest,
// and what the plant does next is read from its speed, its position and Out. Plants that are not
// red also need a player in the room before they come out, so many tests pin one far away merely
// to let the cycle run.
class PlantsTest : public WalkersArena {
 protected:
  // Both values must match. A resting plant fails this, so the tests use it to find the exact step
  // at which a plant becomes exposed, rather than relying on movement alone.
  bool Out(CInstance* plant) { return Num(plant, "hardness") == 0 && Num(plant, "stomp") == 1; }
};

using arena::Contract;
using arena::kUnset;

// One table serves both the creation test and the death test, so a plant added here gets both
// checks. The pairs in braces are alarm number and steps. The first alarm in each row is the rest
// that the later tests count out: 100 steps for the piranhas, 80 for the jumping ones and 140 for
// the fire ones. The last list holds the frames of the death pieces, duplicates included.
const std::vector<Contract>& PlantContracts() {
  static const std::vector<Contract> rows = {
      {obj_piranhaplant, 100, -1, kUnset, 50, {{1, 100}, {10, -1}}, 0.15, 10, {}, spr_piranha_parts, {0, 3, 3}},
      {obj_piranhaplant_down, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 3, 3}},
      {obj_piranhaplant_right, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 3, 3}},
      {obj_piranhaplant_left, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 3, 3}},
      {obj_piranhaplant_red, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 4, 4}},
      {obj_piranhaplant_down_red, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 4, 4}},
      {obj_piranhaplant_right_red, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 4, 4}},
      {obj_piranhaplant_left_red, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {0, 4, 4}},
      {obj_piranhaplant_short, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {1, 3}},
      {obj_piranhaplant_down_short, 100, -1, kUnset, 50, {{1, 100}}, 0.15, 10, {}, spr_piranha_parts, {1, 3}},
      {obj_jumppiranha, 100, -1, kUnset, 50, {{2, 80}, {10, -1}}, 0, 10, {}, spr_piranha_parts, {0, 5}},
      {obj_jumppiranha_red, 100, -1, kUnset, 50, {{2, 80}}, 0, 10, {}, spr_piranha_parts, {0, 6}},
      {obj_firepiranha, 100, -1, 135, 70, {{1, 140}, {10, -1}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 3, 3}},
      {obj_firepiranha_down, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 3, 3}},
      {obj_firepiranha_right, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 3, 3}},
      {obj_firepiranha_left, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 3, 3}},
      {obj_firepiranha_red, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 4, 4}},
      {obj_firepiranha_down_red, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 4, 4}},
      {obj_firepiranha_right_red, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 4, 4}},
      {obj_firepiranha_left_red, 100, -1, 135, 70, {{1, 140}}, 0, 10, {{"fire", -4}}, spr_piranha_parts, {2, 4, 4}},
  };
  return rows;
}

TEST_F(PlantsTest, EachCreateSetsItsContract) {
  // Guards the loop, which would otherwise pass just as well if a row were lost from the table.
  ASSERT_EQ(PlantContracts().size(), 20u);
  for (const Contract& r : PlantContracts()) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
  }
}

TEST_F(PlantsTest, EachDeathThrowsItsOwnPieces) {
  for (const Contract& r : PlantContracts()) {
    SCOPED_TRACE(r.object);
    ExpectPieces(r);
  }
}

// Each plant at (100, 200) meets the player's box, (x - 5, y + 5) to (x + 4, y + 31), just inside each
// edge of its rectangle and one pixel beyond it.
TEST_F(PlantsTest, APlainPlantWaitsWhileThePlayerMeetsTheRectangleInFrontOfIt) {
  struct Row {
    int32_t object;
    const char* axis;
    double out;             // the axis speed coming out
    double x1, y1, x2, y2;  // the rectangle
  };
  // Relative to the plant at (100, 200), the upward rectangle runs 32 to each side, 64 up and 32
  // down. The downward one starts at the plant's y and runs 96 down, and the sideways ones reach
  // 96 right, or 64 left and 32 right, with 32 above and below.
  const Row rows[] = {{obj_piranhaplant, "vspeed", -0.75, 68, 136, 132, 232},
                      {obj_piranhaplant_down, "vspeed", 0.75, 68, 200, 132, 296},
                      {obj_piranhaplant_right, "hspeed", 0.75, 100, 168, 196, 232},
                      {obj_piranhaplant_left, "hspeed", -0.75, 36, 168, 132, 232}};
  struct Probe {
    const char* what;
    double x, y;
    bool out;
  };
  CInstance* player = PinnedPlayer(300, 40);
  // The vertical speed is cleared with each move, so a fall begun in an earlier step does not
  // carry the player off the probed pixel.
  auto put = [&](double x, double y) {
    game.SetVar(player, "x", x);
    game.SetVar(player, "y", y);
    game.SetVar(player, "vspeed", 0);
  };
  for (const Row& r : rows) {
    // The box spans y + 5 to y + 31, so its centre is 18 below the player's y. For the upward
    // plant my = 184 - 18 = 166, which puts the box at 171 to 197, well inside 136 to 232. Each
    // probe therefore tests a single edge while the other axis surely overlaps.
    const double mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2 - 18;  // the box across the middle
    // Each pair differs by one pixel. With x2 = 132, a player at 137 has its left edge on 132 and
    // blocks the plant, while at 138 the edge is on 133 and the plant comes out. Touching the
    // border thus counts as being inside.
    const Probe probes[] = {{"its left edge inside", r.x2 + 5, my, false}, {"its left edge clear", r.x2 + 6, my, true},
                            {"its feet inside", mx, r.y1 - 31, false},     {"its feet clear", mx, r.y1 - 32, true},
                            {"its right edge inside", r.x1 - 4, my, false}, {"its right edge clear", r.x1 - 5, my, true},
                            {"its head inside", mx, r.y2 - 5, false},      {"its head clear", mx, r.y2 - 4, true}};
    for (const Probe& p : probes) {
      SCOPED_TRACE(testing::Message() << r.object << ": " << p.what);
      CInstance* plant = game.Create(r.object, 100, 200);
      // The rest is 100 steps, so after 99 the check is still to come and the plant must be in,
      // wherever the player is.
      game.Step(99);
      EXPECT_FALSE(Out(plant));
      put(p.x, p.y);  // where the check of the next step finds it
      game.Step();
      EXPECT_EQ(Out(plant), p.out);
      EXPECT_EQ(Num(plant, r.axis), p.out ? r.out : 0);
      // A blocked plant does not start a new rest of 100 steps. Its check fails at step 100 and
      // again at 101, and once the player has left it comes out at 102.
      if (!p.out) {
        put(p.x, p.y);
        game.Step();
        EXPECT_EQ(game.VarAt(plant, "alarm", 1).real(), 1);  // checked again every step
        EXPECT_FALSE(Out(plant));
        put(300, 40);
        game.Step();
        EXPECT_TRUE(Out(plant));
      }
      // Parks the player beyond the widest rectangle, which ends at x 196, before the next plant
      // begins its rest.
      put(300, 40);
      game.Builtin("instance_destroy", {}, plant);
    }
  }
  Remove(obj_zazev);
  CInstance* plant = game.Create(obj_piranhaplant, 100, 200);
  game.Step(300);
  EXPECT_FALSE(Out(plant));  // no player: never
}

// The red plants, a red fire piranha too, come out at the end of their rest whatever the player does.
TEST_F(PlantsTest, ARedPlantComesOutWithThePlayerInFront) {
  struct Row {
    int32_t object;
    int rest;  // steps before it comes out
  };
  // The player's box is then x 95 to 104 and y 155 to 181, inside the rectangle that holds back a
  // plain upward plant at the same place.
  PinnedPlayer(100, 150);
  for (const Row& r : {Row{obj_piranhaplant_red, 100}, Row{obj_firepiranha_red, 140}}) {
    SCOPED_TRACE(r.object);
    CInstance* plant = game.Create(r.object, 100, 200);
    game.Step(r.rest - 1);
    EXPECT_FALSE(Out(plant));
    game.Step();
    EXPECT_TRUE(Out(plant));
    game.Builtin("instance_destroy", {}, plant);
  }
}

TEST_F(PlantsTest, EachDirectionRunsTheCycleAndComesHomeExactly) {
  struct Row {
    int32_t object;
    const char* axis;
    double out;  // the axis speed coming out
  };
  const Row rows[] = {{obj_piranhaplant, "vspeed", -0.75},
                      {obj_piranhaplant_down, "vspeed", 0.75},
                      {obj_piranhaplant_right, "hspeed", 0.75},
                      {obj_piranhaplant_left, "hspeed", -0.75},
                      {obj_piranhaplant_short, "vspeed", -0.75},
                      {obj_piranhaplant_down_red, "vspeed", 0.75}};
  PinnedPlayer(300, 20);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* plant = game.Create(r.object, 100, 150);
    // Alarms set by a lower-numbered alarm's event run a step early: out 42, rest 99 (a stage per alarm
    // number would give 43 and 100), a cycle of 283 (286).
    const Runs want = {{0, 99}, {r.out, 42}, {0, 99}, {-r.out, 43}, {0, 99}, {r.out, 42}, {0, 1}};
    // The runs pair a speed with the number of consecutive steps it lasted, and add up to the 425
    // steps traced. The last run, a single step, shows that the second cycle has begun to retreat
    // on time.
    EXPECT_EQ(Trace(plant, r.axis, 425), want);
    game.Builtin("instance_destroy", {}, plant);
  }
  // Going out takes 42 steps of 0.75, or 31.5 pixels, but coming back takes 43, or 32.25. Speed
  // alone would leave the plant 0.75 off, a drift that would grow with each cycle, so the exact
  // start must be restored. The fractional start also shows that it is not rounded.
  CInstance* plant = game.Create(obj_piranhaplant_left, 100.5, 150.5);
  game.Step(100 + 42 + 99 + 43);
  EXPECT_EQ(Num(plant, "x"), 100.5);
  EXPECT_EQ(Num(plant, "y"), 150.5);
  EXPECT_FALSE(Out(plant));
}

TEST_F(PlantsTest, ARestingPlantIgnoresContactBumpsAndBlocks) {
  CInstance* plant = game.Create(obj_piranhaplant, 100, 150);
  CInstance* player = Player(100, 120);
  // Health equals the plant's contact damage of 10, so a single hit would show as a change.
  game.SetGlobal("health", 10);
  game.Perform(plant, harness::ev::kCollision, obj_zazev, player);
  CInstance* block = game.Create(obj_blockparent, 92, 182);
  game.SetVar(block, "vspeed", -2);
  game.Perform(plant, harness::ev::kCollision, obj_blockparent, block);
  game.Create(obj_blockbumper, 92, 160);
  // With the player gone, the step brings in the bumper's contact alone and cannot add another
  // touch to the health read below.
  game.Builtin("instance_destroy", {}, player);
  game.Step();
  EXPECT_EQ(Num(plant, "hp"), 50);
  EXPECT_EQ(game.Global("health").real(), 10);
}

TEST_F(PlantsTest, AnExposedPlantIsHurtOnlyByTheShoe) {
  struct Row {
    bool shoe;
    double hp;  // after one stomp
  };
  // A shoe stomp takes 40 of the 50 hp, so the first leaves 10 and the second destroys the plant.
  // The plain stomp leaves all 50, and that plant has to be removed by hand.
  for (const Row& r : {Row{false, 50}, Row{true, 10}}) {
    SCOPED_TRACE(r.shoe);
    PinnedPlayer(300, 20);
    CInstance* plant = game.Create(obj_piranhaplant, 100, 150);
    Value id = Id(plant);
    game.Step(100);
    ASSERT_TRUE(Out(plant));
    Stomp(plant, 1, r.shoe);
    EXPECT_EQ(Num(plant, "hp"), r.hp);
    if (r.shoe) {
      Stomp(plant, 1, true);
      EXPECT_FALSE(Exists(id));
    }
    Remove(obj_piranhaplant);
    Remove(obj_solid);
  }
}

TEST_F(PlantsTest, DownAndLeftPlantsAreDrawnMirroredOverTheirMasks) {
  struct Row {
    int32_t object;
    double x, y, xscale, yscale;
  };
  // At (100.5, 150.5): round halves to even, so 100 and 150.
  const Row rows[] = {{obj_piranhaplant_down, 100.5, 182, 1, -1},
                      {obj_piranhaplant_down_short, 100.5, 182, 1, -1},
                      {obj_piranhaplant_left, 132, 150.5, -1, 1},
                      {obj_piranhaplant_left_red, 132, 150.5, -1, 1},
                      {obj_firepiranha_down, 100.5, 182, 1, -1},
                      {obj_firepiranha_left_red, 132, 150.5, -1, 1}};
  game.Record({"draw_sprite_ext"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* plant = game.Create(r.object, 100.5, 150.5);
    game.ClearCalls();
    game.Step();
    int drawn = 0;
    for (const harness::Call& c : game.Calls()) {
      if (c.name != "draw_sprite_ext" || c.args[0].real() != Num(plant, "sprite_index")) continue;
      ++drawn;
      EXPECT_EQ(c.args[2].real(), r.x);
      EXPECT_EQ(c.args[3].real(), r.y);
      EXPECT_EQ(c.args[4].real(), r.xscale);
      EXPECT_EQ(c.args[5].real(), r.yscale);
    }
    EXPECT_EQ(drawn, 1);
    game.Builtin("instance_destroy", {}, plant);
  }
}

// The jumping piranha

TEST_F(PlantsTest, TheJumpingPiranhaLeapsEvery238Steps) {
  PinnedPlayer(300, 20);
  CInstance* p = game.Create(obj_jumppiranha, 100, 200);
  // 119 steps sinking and 79 resting again: a stage per alarm number would give 120 and 80, a cycle of 240.
  const Runs want = {{0, 79}, {-3, 40}, {1, 119}, {0, 79}, {-3, 1}};
  EXPECT_EQ(Trace(p, "vspeed", 318), want);
  game.Builtin("instance_destroy", {}, p);
  p = game.Create(obj_jumppiranha, 100, 200);
  game.Step(79 + 40);
  EXPECT_EQ(Num(p, "y"), 80);  // 120 above its start
  EXPECT_EQ(Num(p, "image_speed"), 0);
  game.Step();
  EXPECT_FLOAT_EQ(Num(p, "image_speed"), 0.15);
  game.Step(119);
  EXPECT_EQ(Num(p, "y"), 200);
  EXPECT_EQ(Num(p, "image_speed"), 0);
  EXPECT_FALSE(Out(p));
}

TEST_F(PlantsTest, ABlockedJumpingPiranhaChecksAgain80StepsLaterButTheRedOneLeaps) {
  struct Row {
    int32_t object;
    bool player;
    int leap;  // the step of the first leap, 0: none in 300 steps
  };
  // The failed checks at steps 80, 160, 240 (80, 161, 242 with a stage per alarm number).
  const Row rows[] = {{obj_jumppiranha, true, 0}, {obj_jumppiranha, false, 0}, {obj_jumppiranha_red, true, 80}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object * 10 + r.player);
    if (r.player) PinnedPlayer(100, 150);
    CInstance* p = game.Create(r.object, 100, 200);
    std::vector<int> homes;
    int leap = 0;
    for (int step = 1; step <= 300 && leap == 0; ++step) {
      game.Step();
      if (Num(p, "vspeed") < 0) leap = step;
      if (step > 1 && game.VarAt(p, "alarm", 2).real() == 79 && leap == 0) homes.push_back(step);
    }
    EXPECT_EQ(leap, r.leap);
    if (r.leap == 0) { EXPECT_EQ(homes, (std::vector<int>{81, 161, 241})); }
    Remove(r.object);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

// Fire piranhas

TEST_F(PlantsTest, AFirePiranhaShootsTwiceWhileOutFromItsDirectionsShotPoint) {
  struct Row {
    int32_t object;
    const char* axis;
    double out, dx, dy;
  };
  const Row rows[] = {{obj_firepiranha, "vspeed", -0.75, 0, -1},
                      {obj_firepiranha_down, "vspeed", 0.75, 0, 17},
                      {obj_firepiranha_right, "hspeed", 0.75, 25, -8},
                      {obj_firepiranha_left_red, "hspeed", -0.75, 7, -8}};
  PinnedPlayer(300, 20);
  game.Record({"instance_create"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* plant = game.Create(r.object, 100, 150);
    std::vector<int> shots;
    Runs runs;
    for (int step = 1; step <= 500; ++step) {
      game.ClearCalls();
      game.Step();
      double v = Num(plant, r.axis);
      if (runs.empty() || runs.back().first != v)
        runs.push_back({v, 1});
      else
        ++runs.back().second;
      // A shot is the plant's instance_create of a ball (the ball may be gone by the step's end).
      for (const harness::Call& call : game.Calls()) {
        if (call.args.at(2).real() != obj_plantfire) continue;
        shots.push_back(step);
        EXPECT_EQ(call.args.at(0).real(), Num(plant, "x") + r.dx);
        EXPECT_EQ(call.args.at(1).real(), Num(plant, "y") + r.dy);
        // The ball flies on and would burn the pinned player: only how it starts matters here.
        if (CInstance* ball = game.ById(Num(plant, "fire"))) {
          EXPECT_EQ(Num(ball, "direction"), Num(plant, "direct"));
          game.Builtin("instance_destroy", {}, ball);
        }
      }
    }
    // Out at 140, fully out at 182, shots 59 and 118 steps later, home after 129 + 43, out again
    // 139 later: a cycle of 353 (a stage per alarm number would give 43, 60, 120, 130, 140 and 356).
    EXPECT_EQ(shots, (std::vector<int>{241, 300}));
    const Runs want = {{0, 139}, {r.out, 42}, {0, 129}, {-r.out, 43}, {0, 139}, {r.out, 8}};
    EXPECT_EQ(runs, want);
    Remove(obj_plantfire);
    game.Builtin("instance_destroy", {}, plant);
  }
}

TEST_F(PlantsTest, AFirePiranhaAimsAtThePlayersQuarterWithItsDirectionsFrames) {
  struct Row {
    int32_t object;
    double playerX, playerY;
    double direct, frame;
  };
  const Row rows[] = {
      {obj_firepiranha, 60, 150, 135, 2},        {obj_firepiranha, 140, 260, 315, 6},
      {obj_firepiranha, 100, 200, 135, 2},       {obj_firepiranha, 140, 150, 45, 0},
      {obj_firepiranha, 60, 260, 225, 4},        {obj_firepiranha_down, 60, 150, 135, 4},
      {obj_firepiranha_down, 140, 260, 315, 0},  {obj_firepiranha_right, 60, 150, 135, 4},
      {obj_firepiranha_right, 140, 260, 315, 0}, {obj_firepiranha_left, 60, 150, 135, 2},
      {obj_firepiranha_left, 140, 260, 315, 6},  {obj_firepiranha_left_red, 140, 150, 45, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.object) + " " + std::to_string(r.playerX) + "," + std::to_string(r.playerY));
    PinnedPlayer(r.playerX, r.playerY);
    CInstance* plant = game.Create(r.object, 100, 200);
    game.Step();
    EXPECT_EQ(Num(plant, "direct"), r.direct);
    EXPECT_EQ(Num(plant, "image_index"), r.frame);
    game.Builtin("instance_destroy", {}, plant);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(PlantsTest, WithoutAPlayerAFirePiranhaKeepsItsAngleAndStaysIn) {
  CInstance* plant = game.Create(obj_firepiranha, 100, 200);
  game.Step(300);
  EXPECT_EQ(Num(plant, "direct"), 135);
  EXPECT_EQ(Num(plant, "image_index"), 2);
  EXPECT_FALSE(Out(plant));
  EXPECT_EQ(game.Count(obj_plantfire), 0u);
}

TEST_F(PlantsTest, AFirePiranhaShowsTheOddFrameWhileItOverlapsItsLastFireball) {
  PinnedPlayer(60, 100);
  CInstance* plant = game.Create(obj_firepiranha, 100, 200);
  game.Step();
  EXPECT_EQ(Num(plant, "image_index"), 2);
  CInstance* ball = game.Create(obj_plantfire, 100, 199);
  game.SetVar(plant, "fire", Id(ball));
  game.Step();
  EXPECT_EQ(Num(plant, "image_index"), 3);
  game.SetVar(ball, "x", 300);
  game.Step();
  EXPECT_EQ(Num(plant, "image_index"), 2);
}

}  // namespace
