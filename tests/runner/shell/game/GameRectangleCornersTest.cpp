// Rectangle queries of the running game take their two corners in any order: the same answer for every order,
// against box masks, per-pixel masks and a turned per-pixel mask.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Variable_Access.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// A 16 x 16 picture, opaque but for a hole in columns 3-8, rows 5-12.
zbb::Sprite Holed(const char* name, const char* mask) {
  zbb::Sprite s = SquareSprite(name, 16);
  // The pixels are stored row by row, so the hole runs from index 5 * 16 + 3 = 83 to 12 * 16 + 8 =
  // 200: 48 pixels in six columns and eight rows.
  for (int y = 5; y <= 12; ++y)
    for (int x = 3; x <= 8; ++x) s.frames[0].px[size_t(y) * 16 + size_t(x)] = 0;
  s.maskKind = mask;
  // Reads the mask kind set just above, so the two fields agree: 1 for "precise", 0 for "rect".
  s.collisionKind = s.maskKind == "precise" ? 1 : 0;
  return s;
}

class GameRectangleCornersTest : public GameRunTest {};

TEST_F(GameRectangleCornersTest, EveryCornerOrderGivesTheSameAnswer) {
  game.sprites.push_back(Holed("spr_holed", "precise"));
  game.sprites.push_back(Holed("spr_holed_box", "rect"));
  // Taken before the objects are added, so it is the index of obj_holed, and firstObject + 1 is
  // obj_holed_box.
  const int32_t firstObject = int32_t(game.objects.size());
  for (int k = 0; k < 2; ++k) {
    zbb::Object o;
    o.name = k == 0 ? "obj_holed" : "obj_holed_box";
    // The holed sprites are the last two in the list: size - 2 is the per-pixel one, size - 1 the
    // box one.
    o.sprite = int32_t(game.sprites.size()) - 2 + k;
    game.objects.push_back(o);
  }
  Write();

  struct Row {
    const char* name;
    int who;  // 0 per-pixel mask at (100, 100), 1 box mask at (200, 100), 2 per-pixel turned by 90 at (300, 100)
    float left, top, right, bottom;
    bool precise, box;  // collision_rectangle's answer with prec true and false
  };
  // At (100, 100) the hole covers x 103 to 109 and y 105 to 113, so a right side of 107.6 stays
  // inside while 109.6 reaches the opaque column 9. The quarter turn sends local (x, y) to (y,
  // -x): the hole then covers x 305 to 313 and y 91 to 97, and a bottom of 99.4 reaches the opaque
  // column 0.
  const Row rows[] = {
      {"inside the hole", 0, 104.4f, 106.2f, 107.6f, 110.7f, false, true},
      {"the hole and its right edge", 0, 104.4f, 106.2f, 109.6f, 110.7f, true, true},
      {"over the top-left corner", 0, 90.5f, 90.5f, 101.2f, 101.4f, true, true},
      {"right of the box", 0, 117, 100, 130, 115, false, false},
      {"a single pixel of the hole", 0, 105, 107, 105, 107, false, true},
      {"a column through the hole", 0, 105, 90, 105, 120, true, true},
      {"where the box mask has its hole", 1, 204.4f, 106.2f, 207.6f, 110.7f, true, true},
      {"inside the turned hole", 2, 306.4f, 92.3f, 309.6f, 95.6f, false, true},
      {"the turned hole and its bottom edge", 2, 306.4f, 92.3f, 309.6f, 99.4f, true, true},
      {"where the hole was before the turn", 2, 304.4f, 106.2f, 307.6f, 110.7f, false, false},
  };

  std::map<std::string, std::string> seen;  // row and query -> the answers of the four orders
  std::map<std::string, double> firstOrder;
  // An ASSERT in the callback would leave just the callback, so a set-up failure is noted here and
  // checked after the run.
  std::string setUp;
  g_React = [&](const std::string& e, CInstance* self) {
    // One instance in one step asks the questions, so a key gets exactly one answer per corner
    // order.
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    double ids[3];
    const float at[3] = {100, 200, 300};
    // Instances 0 and 2 share the per-pixel object. They stand 200 pixels apart, so no row's
    // rectangle touches both and a list query finds at most one.
    for (int k = 0; k < 3; ++k) ids[k] = CallBuiltinReal(self, "instance_create", {at[k], 100, double(firstObject + (k == 1))});
    CInstance* turned = CInstance_FindByIdFast(int32_t(ids[2]));
    if (!turned) {
      setUp = "no turned instance";
      return;
    }
    RValue angle = RValue_Real(90);
    if (!Variable_SetValue_Direct(turned, Variable_BuiltIn_Find("image_angle"), ARRAY_INDEX_WHOLE, &angle))
      setUp = "image_angle not set";
    const double list = CallBuiltinReal(self, "ds_list_create", {});
    const double grid = CallBuiltinReal(self, "mp_grid_create", {0, 0, 100, 50, 4, 4});
    for (const Row& r : rows) {
      const double object = firstObject + (r.who == 1);
      const double corners[4][4] = {{r.left, r.top, r.right, r.bottom},
                                    {r.right, r.top, r.left, r.bottom},
                                    {r.left, r.bottom, r.right, r.top},
                                    {r.right, r.bottom, r.left, r.top}};
      for (const auto& c : corners) {
        // The key leaves out the corner order, so the four answers to a query gather in one
        // string, such as "-4 -4 -4 -4" for a miss.
        auto ask = [&](const std::string& query, double value) {
          std::string key = std::string(r.name) + ": " + query;
          seen[key] += (seen[key].empty() ? "" : " ") + std::to_string(int64_t(value));
          if (&c == &corners[0]) firstOrder[key] = value;
        };
        for (int precise = 1; precise >= 0; --precise) {
          const std::string p = precise ? " prec" : "";
          ask("collision_rectangle of the instance" + p,
              CallBuiltinReal(self, "collision_rectangle", {c[0], c[1], c[2], c[3], ids[r.who], double(precise), 0}));
          ask("collision_rectangle of the object" + p,
              CallBuiltinReal(self, "collision_rectangle", {c[0], c[1], c[2], c[3], object, double(precise), 0}));
          // Hits of the query before must not stay in the list that the next one fills.
          CallBuiltinReal(self, "ds_list_clear", {list});
          ask("collision_rectangle_list" + p,
              CallBuiltinReal(self, "collision_rectangle_list",
                              {c[0], c[1], c[2], c[3], object, double(precise), 0, list, 1}));
          // The ellipse within a rectangle can miss what the rectangle hits, so its answers are
          // compared between orders but have no expected value in the rows.
          ask("collision_ellipse" + p,
              CallBuiltinReal(self, "collision_ellipse", {c[0], c[1], c[2], c[3], ids[r.who], double(precise), 0}));
        }
        // Without the clearing, cells blocked by the first order would still be counted for the
        // others and hide an order that adds nothing.
        CallBuiltinReal(self, "mp_grid_clear_all", {grid});
        CallBuiltinReal(self, "mp_grid_add_rectangle", {grid, c[0], c[1], c[2], c[3]});
        int blocked = 0;  // the rectangles lie in rows 22-30
        for (int col = 0; col < 100; ++col)
          for (int row = 20; row < 33; ++row)
            blocked += CallBuiltinReal(self, "mp_grid_get_cell", {grid, double(col), double(row)}) < 0;
        ask("mp_grid_add_rectangle's cells", blocked);
      }
      // A hit is answered with the instance's id, which is known only at run time, so it is kept
      // for the checks after the run.
      firstOrder[std::string(r.name) + ": id"] = ids[r.who];
    }
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  ASSERT_EQ(setUp, "");
  // If the callback never got to its queries, the loop below would have nothing to compare and
  // would pass.
  ASSERT_FALSE(seen.empty());

  for (const auto& [key, answers] : seen) {
    std::istringstream in(answers);
    std::string first, other;
    in >> first;
    while (in >> other) EXPECT_EQ(other, first) << key << " (every corner order: " << answers << ")";
  }
  for (const Row& r : rows) {
    const std::string name = r.name;
    const double id = firstOrder[name + ": id"];
    // -4 is the engine's "noone", the answer when nothing is hit.
    EXPECT_EQ(firstOrder[name + ": collision_rectangle of the instance prec"], r.precise ? id : -4) << name;
    EXPECT_EQ(firstOrder[name + ": collision_rectangle of the instance"], r.box ? id : -4) << name;
    EXPECT_EQ(firstOrder[name + ": collision_rectangle_list prec"], r.precise ? 1 : 0) << name;
    EXPECT_GT(firstOrder[name + ": mp_grid_add_rectangle's cells"], 0) << name;
  }
}

}  // namespace
