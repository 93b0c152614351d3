// Security: the node's mounting, drift, sweep and sighting; the spawners it wakes, and the patrols
// they send out of their doorways.
#include <gtest/gtest.h>

#include <vector>

#include "game/common/Drawing.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;
using game::kGreen;
using game::kRed;

// The position lies on the 16-pixel grid (10 and 6 cells), so neighbours can be placed by whole
// cells. A created node moves itself 8 pixels right and down, which puts its centre at (168, 104);
// the tests that aim at the centre add that 8.
constexpr double kNodeX = 160, kNodeY = 96;

class SecurityNodesTest : public PlayArena {
 protected:
  // The mounting is read straight after creation, without a step, so any solids beside the node
  // must exist before this is called.
  CInstance* Node() { return game.Create(obj_security_node, kNodeX, kNodeY); }
  // One cell below the node's row, because a patrol comes out 16 pixels above its spawner: 112 -
  // 16 = kNodeY.
  CInstance* Spawner(double x) { return game.Create(obj_security_spawner, x, kNodeY + 16); }
};

TEST_F(SecurityNodesTest, TheNodeLooksAwayFromTheSolidBesideItTheLastMatchWinning) {
  struct Cell {
    int32_t object;
    double dx, dy;  // in cells from the node's
  };
  struct Row {
    const char* what;
    std::vector<Cell> neighbours;
    double weird, angle;
  };
  // Angle 0 looks down, 90 right, 180 up and 270 left. Where two solids match, the rows expect
  // either wall to beat the floor and the right wall to beat the left.
  const Row rows[] = {
      {"none: down", {}, 0, 0},
      {"floor: up", {{obj_solid, 0, 1}}, 1, 180},
      {"left wall: right", {{obj_solid, -1, 0}}, 2, 90},
      {"right wall: left", {{obj_solid, 1, 0}}, 3, 270},
      {"floor and right wall", {{obj_solid, 0, 1}, {obj_solid, 1, 0}}, 3, 270},
      {"both walls", {{obj_solid, -1, 0}, {obj_solid, 1, 0}}, 3, 270},
      {"floor and left wall", {{obj_solid, 0, 1}, {obj_solid, -1, 0}}, 2, 90},
      {"a one-way ledge beside is no wall", {{obj_solidtop, 1, 0}}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const Cell& n : r.neighbours) game.Create(n.object, kNodeX + 16 * n.dx, kNodeY + 16 * n.dy);
    CInstance* node = Node();
    EXPECT_EQ(Num(node, "weird"), r.weird);
    EXPECT_EQ(Num(node, "image_angle"), r.angle);
    EXPECT_EQ(Num(node, "x"), kNodeX + 8);
    EXPECT_EQ(Num(node, "y"), kNodeY + 8);
    EXPECT_EQ(Num(node, "image_blend"), kGreen);
    // All three kinds go after each row, since a solid left behind would change the next node's
    // mounting.
    for (int32_t o : {obj_security_node, obj_solid, obj_solidtop}) Remove(o);
  }
}

TEST_F(SecurityNodesTest, ArrowMarkersUnderTheNodePushItEveryStep) {
  struct Row {
    int32_t marker;
    double hspeed, vspeed;  // after three steps
  };
  // Each step adds 0.0324, so three steps give 0.0972. The node drifts less than a fifth of a
  // pixel meanwhile and stays over its marker.
  const Row rows[] = {{obj_up, 0, -0.0972}, {obj_down, 0, 0.0972}, {obj_left, -0.0972, 0}, {obj_right, 0.0972, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.marker);
    game.Create(r.marker, kNodeX, kNodeY);
    CInstance* node = Node();
    game.Step(3);
    EXPECT_NEAR(Num(node, "hspeed"), r.hspeed, 1e-6);
    EXPECT_NEAR(Num(node, "vspeed"), r.vspeed, 1e-6);
    for (int32_t o : {obj_security_node, r.marker}) Remove(o);
  }
}

TEST_F(SecurityNodesTest, TwoAnglesSweepBetweenThemWithRestsAndOneAngleHolds) {
  struct Row {
    const char* text;
    std::vector<std::pair<int, double>> angles;  // steps after the modifier's, image_angle
  };
  // For "30,90" the angle climbs one degree a step from 30 to 90 at step 60, rests 60 steps, turns
  // back from step 121 to reach 30 at 180, and rests until 240. "90,30" begins the same way, so
  // the order of the two angles does not choose the start.
  const Row rows[] = {
      {"30,90",
       {{0, 30}, {1, 31}, {60, 90}, {61, 90}, {120, 90}, {121, 89}, {180, 30}, {181, 30}, {240, 30}, {241, 31}}},
      {"90,30", {{0, 30}, {1, 31}}},
      {"45", {{0, 45}, {100, 45}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CInstance* node = Node();
    CInstance* text = game.Create(obj_cc_text, kNodeX, kNodeY);
    game.SetVar(text, "cc_text", r.text);
    game.Step();
    int at = 0;
    for (const auto& [steps, angle] : r.angles) {
      // The step counts are measured from the modifier's step, so only the difference from the
      // last checkpoint is run.
      game.Step(steps - at);
      at = steps;
      EXPECT_EQ(Num(node, "image_angle"), angle) << "after " << steps;
    }
    Remove(obj_security_node);
  }
}

// The player's box (32 x 32 as created, its centre at x, y + 16) 56 pixels from the node's centre:
// ahead of the turned cone it is seen; beside it (64 across), where the unturned cone would look, or
// behind, it is not.
TEST_F(SecurityNodesTest, TheNodeSeesOnlyIntoItsTurnedCone) {
  struct Row {
    double angle;
    double dx, dy;  // the box's centre from the node's
    bool seen;
  };
  const Row rows[] = {{90, 56, 0, true},   {90, 56, -64, false},  {90, 0, 56, false},  {90, -56, 0, false},
                      {180, 0, -56, true}, {180, 64, -56, false}, {180, 0, 56, false},
                      {270, -56, 0, true}, {270, -56, 64, false}, {270, 0, 56, false}, {270, 56, 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.angle << " " << r.dx << "," << r.dy);
    CInstance* node = Node();
    // Set after creation, because creating the node chooses an angle from its surroundings.
    game.SetVar(node, "image_angle", r.angle);
    Player(kNodeX + 8 + r.dx, kNodeY + 8 + r.dy - 16);
    // Only the node's Step event runs, so the player is still exactly where the row put it when
    // the cone is tested.
    game.Perform(node, harness::ev::kStep, 0);
    EXPECT_EQ(Num(node, "image_blend"), r.seen ? kRed : kGreen);
    Remove(obj_security_node);
    Remove(obj_zazev);
  }
}

TEST_F(SecurityNodesTest, ASightingStopsTheNodeSoundsTheAlarmAndWakesEverySpawner) {
  game.Record({"audio_play_sound", "draw_sprite_ext"});
  CInstance* node = Node();
  // A drift to lose: the sighting must bring it to 0 and the end of the alert must give back the
  // same 0.5.
  game.SetVar(node, "hspeed", 0.5);
  std::vector<CInstance*> spawners = {Spawner(224), Spawner(256)};
  // Below the node, inside the cone that points down.
  CInstance* p = Player(kNodeX + 8, kNodeY + 48, 1);
  // The player's box reaches from y 144 to 176, so this floor holds it up in the cone.
  Floor(kNodeX - 16, kNodeX + 32, kNodeY + 80);
  game.Step();
  EXPECT_EQ(Num(node, "image_blend"), kRed);
  EXPECT_EQ(Num(node, "speed"), 0);
  EXPECT_EQ(Plays(snd_alert), 1);
  // Emptying the record makes the draw call below the first entry, and lets the last check show
  // that the alert did not sound again.
  game.ClearCalls();
  game.Perform(node, harness::ev::kDraw, 0);
  ASSERT_FALSE(game.Calls().empty());
  EXPECT_EQ(game.Calls()[0].args[0].real(), spr_security_light);
  EXPECT_EQ(game.Calls()[0].args[1].real(), 1);

  // With the player gone no new sighting can prolong the alert, so the counts below run from the
  // first one.
  game.Builtin("instance_destroy", {}, p);
  // The spawners are still unset (-1) after 59 steps and get their alarms on the 60th.
  game.Step(59);
  for (CInstance* s : spawners) EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), -1);
  game.Step();
  for (CInstance* s : spawners) {
    double alarm = game.VarAt(s, "alarm", 0).real();
    // The delay is checked as a range, 1 to 16 steps, so the two spawners need not open together.
    EXPECT_GE(alarm, 1);
    EXPECT_LE(alarm, 16);
  }
  // 60 + 179 = 239 steps after the sighting the node is still red; step 240 turns it green and
  // sets it moving.
  game.Step(179);
  EXPECT_EQ(Num(node, "image_blend"), kRed);
  game.Step();
  EXPECT_EQ(Num(node, "image_blend"), kGreen);
  EXPECT_EQ(Num(node, "hspeed"), 0.5);
  EXPECT_EQ(Plays(snd_alert), 0);
}

TEST_F(SecurityNodesTest, ASpawnerSendsAPatrolWithItsGunUnlessOneStandsInItsDoorway) {
  game.Record({"audio_play_sound"});
  CInstance* spawner = Spawner(kNodeX);
  EXPECT_EQ(Num(spawner, "gun"), spr_rocketlauncher_homing);
  // Differs from the default gun, so the patrol's gun can only match if it comes from the spawner.
  game.SetVar(spawner, "gun", spr_laser);
  Alarm(spawner, 0);
  ASSERT_EQ(game.Count(obj_warbro_patrol), 1u);
  CInstance* patrol = game.First(obj_warbro_patrol);
  EXPECT_EQ(Num(patrol, "x"), kNodeX + 8);
  EXPECT_EQ(Num(patrol, "y"), kNodeY);
  EXPECT_EQ(Num(patrol, "gun"), spr_laser);
  double sprite = Num(patrol, "sprite_index");
  EXPECT_TRUE(sprite == spr_warbro_m || sprite == spr_warbro_l) << sprite;
  EXPECT_EQ(Plays(snd_door), 1);

  // No step has run, so the first patrol still stands in the doorway: neither the patrol count nor
  // the door sound may rise.
  Alarm(spawner, 0);
  EXPECT_EQ(game.Count(obj_warbro_patrol), 1u);
  EXPECT_EQ(Plays(snd_door), 1);

  // Moving the patrol 200 pixels away clears the doorway, and the same alarm spawns again.
  game.SetVar(patrol, "x", kNodeX + 200);
  Alarm(spawner, 0);
  EXPECT_EQ(game.Count(obj_warbro_patrol), 2u);
  EXPECT_EQ(Plays(snd_door), 2);
}

}  // namespace
