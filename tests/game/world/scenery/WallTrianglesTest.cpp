// Wall triangles: each lays its slope piece; the plain ones start one wall run for a fast player
// on the ground running into a wall or off a ledge, the inverted ones never.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

constexpr double kRampX = 96, kRampY = 128;

// The collision event is performed directly, without a game step, so the triangle sees exactly the
// speed and state set on the player.
class WallTrianglesTest : public PlayArena {
 protected:
  // Gives null when no run started. A runner left from an earlier contact would be returned too,
  // so remove it before asking again.
  CInstance* Runner(CInstance* triangle, CInstance* player) {
    game.Perform(triangle, harness::ev::kCollision, obj_zazev, player);
    return game.First(obj_wallrunner);
  }
  CInstance* Crossing(int32_t triangle, double hspeed) {
    CInstance* t = game.Create(triangle, kRampX, kRampY);
    // The player's y is 32 pixels above the floor cell at y 144, where the tests put the ground
    // under the triangle.
    CInstance* p = Player(kRampX + 8, kRampY - 16);
    // State 1 is needed for a run; 0 and 2 are refused, as a later test shows.
    game.SetVar(p, "state", 1);
    game.SetVar(p, "hspeed", hspeed);
    return Runner(t, p);
  }
};

TEST_F(WallTrianglesTest, EachTriangleLaysItsSlopePiece) {
  struct Row {
    int32_t triangle, piece;
  };
  for (const Row& r : {Row{obj_walltriangle_r, obj_slope_sr}, Row{obj_walltriangle_ir, obj_islope_sr},
                       Row{obj_walltriangle_l, obj_slope_sl}, Row{obj_walltriangle_il, obj_islope_sl}}) {
    game.Create(r.triangle, kRampX, kRampY);
    ASSERT_EQ(game.Count(r.piece), 1u) << r.triangle;
    CInstance* piece = game.First(r.piece);
    EXPECT_EQ(Num(piece, "object_index"), r.piece);
    EXPECT_EQ(Num(piece, "x"), kRampX);
    EXPECT_EQ(Num(piece, "y"), kRampY);
    Remove(r.triangle);
    Remove(r.piece);
  }
}

TEST_F(WallTrianglesTest, AFastPlayerRunsUpTheWallOrDownTheLedge) {
  struct Row {
    const char* what;
    int32_t triangle;
    double hspeed;
    std::vector<std::pair<double, double>> solids;  // cells besides the floor under the triangle
    bool floorUnder;
    bool runs;
    // The runner's expected place, its side (1 right, -1 left) and its heading in degrees, 90 up
    // and 270 down. They are unused when no run is expected.
    double rx, ry, direct, direction;
  };
  // A run up needs a speed of at least 3 towards a solid cell one across and one up, here (112,
  // 112). A run down needs the same speed the other way, floor under the triangle at (96, 144) and
  // an empty cell beside that floor, here (80, 144). The left triangle mirrors this about x 104:
  // runs up start at x 96 or 112, runs down at 80 or 128.
  const Row rows[] = {
      {"right, up the wall", obj_walltriangle_r, 3, {{kRampX + 16, kRampY - 16}}, true, true, kRampX, kRampY - 32, 1, 90},
      {"right at 2.9", obj_walltriangle_r, 2.9, {{kRampX + 16, kRampY - 16}}, true, false, 0, 0, 0, 0},
      {"right, no wall", obj_walltriangle_r, 3, {}, true, false, 0, 0, 0, 0},
      {"right, off the ledge", obj_walltriangle_r, -3, {}, true, true, kRampX - 16, kRampY + 16, -1, 270},
      {"right, ledge at -2.9", obj_walltriangle_r, -2.9, {}, true, false, 0, 0, 0, 0},
      {"right, floor beyond the ledge", obj_walltriangle_r, -3, {{kRampX - 16, kRampY + 16}}, true, false, 0, 0, 0, 0},
      {"right, no floor under", obj_walltriangle_r, -3, {}, false, false, 0, 0, 0, 0},
      {"left, up the wall", obj_walltriangle_l, -3, {{kRampX - 16, kRampY - 16}}, true, true, kRampX + 16, kRampY - 32, -1, 90},
      {"left, wall on the wrong side", obj_walltriangle_l, -3, {{kRampX + 16, kRampY - 16}}, true, false, 0, 0, 0, 0},
      {"left, off the ledge", obj_walltriangle_l, 3, {}, true, true, kRampX + 32, kRampY + 16, 1, 270},
      {"left, floor beyond the ledge", obj_walltriangle_l, 3, {{kRampX + 16, kRampY + 16}}, true, false, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The solids have to stand before the contact, which looks for wall and floor around the
    // triangle.
    if (r.floorUnder) game.Create(obj_solid, kRampX, kRampY + 16);
    for (auto [x, y] : r.solids) game.Create(obj_solid, x, y);
    CInstance* runner = Crossing(r.triangle, r.hspeed);
    EXPECT_EQ(game.Count(obj_wallrunner), r.runs ? 1u : 0u);
    // A failed count above does not end the test, so the pointer is checked before use.
    if (r.runs && runner) {
      EXPECT_EQ(Num(runner, "x"), r.rx);
      EXPECT_EQ(Num(runner, "y"), r.ry);
      EXPECT_EQ(Num(runner, "direct"), r.direct);
      EXPECT_EQ(Num(runner, "direction"), r.direction);
    }
    // Cleared after each row, because all rows use the same cells and a leftover wall or runner
    // would change the next result.
    for (int32_t object : {obj_wallrunner, obj_zazev, obj_solid, r.triangle, obj_slopeparent}) Remove(object);
  }
}

TEST_F(WallTrianglesTest, OnlyARunningPlayerInControlStartsARun) {
  struct Row {
    const char* var;
    double value;
  };
  // Each row spoils one condition of the run up the wall at speed 3, which starts when all of them
  // hold.
  const Row rows[] = {{"state", 0}, {"state", 2}, {"holding", 1}, {"isduck", 1}, {"isswim", 1}, {"disablecontrols", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.var << " " << r.value);
    game.Create(obj_solid, kRampX + 16, kRampY - 16);
    CInstance* t = game.Create(obj_walltriangle_r, kRampX, kRampY);
    CInstance* p = Player(kRampX + 8, kRampY - 16);
    game.SetVar(p, "state", 1);
    game.SetVar(p, "hspeed", 3);
    // Set last, so that the "state" rows replace the 1 given above.
    game.SetVar(p, r.var, r.value);
    EXPECT_EQ(Runner(t, p), nullptr);
    for (int32_t object : {obj_zazev, obj_solid, obj_walltriangle_r, obj_slopeparent}) Remove(object);
  }
}

TEST_F(WallTrianglesTest, OneContactStartsOneRunAndInvertedTrianglesNone) {
  game.Create(obj_solid, kRampX + 16, kRampY - 16);
  CInstance* t = game.Create(obj_walltriangle_r, kRampX, kRampY);
  CInstance* p = Player(kRampX + 8, kRampY - 16);
  game.SetVar(p, "state", 1);
  game.SetVar(p, "hspeed", 3);
  Runner(t, p);
  // The speed is given again in case the first contact changed it; the second contact then has to
  // be refused for another reason than a slow player.
  game.SetVar(p, "hspeed", 3);
  Runner(t, p);
  EXPECT_EQ(game.Count(obj_wallrunner), 1u);
  // Otherwise Runner would return this runner for the inverted triangles.
  Remove(obj_wallrunner);
  // A player without control starts no run on any triangle, so control is given back to leave the
  // inverted shape as the reason for none.
  game.SetVar(p, "disablecontrols", 0);
  for (int32_t inverted : {obj_walltriangle_ir, obj_walltriangle_il}) {
    CInstance* i = game.Create(inverted, kRampX, kRampY);
    EXPECT_EQ(Runner(i, p), nullptr) << inverted;
  }
}

}  // namespace
