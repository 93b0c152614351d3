// The marker catalogue: editor previews and the live objects of a played section.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// One marker value with the object it makes and that object's position. Cells are 16 pixels, so
// key 3,10 means 3 * 16 = 48 and 10 * 16 = 160 before a marker's own shift.
struct PlayRow {
  const char* name;
  int32_t object;
  double x, y;  // where key 3,10 puts it
};

// Written from the catalogue: the cell (48, 160), doors 16 lower, warp cannons 16 to the right.
const PlayRow kPlay[] = {
    {"Warp Top", obj_warptop, 48, 160},          {"Warp Bottom", obj_warpbottom, 48, 160},
    {"Warp Left", obj_warpleft, 48, 160},        {"Warp Right", obj_warpright, 48, 160},
    {"Door", obj_door, 48, 176},                 {"Locked Door", obj_door_locked, 48, 176},
    {"Hidden Door", obj_door_hidden, 48, 176},   {"Hidden Locked Door", obj_door_hidden_locked, 48, 176},
    {"Bomb Door", obj_door_bomb, 48, 176},       {"Death Door", obj_door_death, 48, 176},
    {"Warp Marker", obj_postchange, 48, 160},    {"Warp Cannon", obj_warpcannon, 64, 160},
    {"Diagonal Warp Cannon", obj_giantwarpcannon, 64, 160},
    {"Up", obj_up, 48, 160},                     {"Down", obj_down, 48, 160},
    {"Left", obj_left, 48, 160},                 {"Right", obj_right, 48, 160},
    {"End", obj_endmarker, 48, 160},             {"Speed", obj_speedmarker, 48, 160},
    {"Clockwise", obj_clockwise, 48, 160},       {"Counterclockwise", obj_cclockwise, 48, 160},
    {"Clockwise Bottom", obj_clockwiseb, 48, 160}, {"Counterclockwise Bottom", obj_cclockwiseb, 48, 160},
};

// The fixture only moves the game into rm_template, with no section entered, because the tests
// call the marker scripts directly.
class MarkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.GoTo(rm_template);
  }
  // Every instance in the room, by id, so a test sees what a call added.
  size_t Total() { return game.Instances(-3).size(); }
  harness::Game game;
};

TEST_F(MarkersTest, EveryMarkerMakesItsObjectAtItsPlace) {
  for (const PlayRow& row : kPlay) {
    // Objects from earlier rows stay in the room, so the count is compared with the one just
    // before the call.
    size_t before = game.Count(row.object);
    game.Script("scr_gen_marker_level", {"3,10", row.name});
    std::vector<CInstance*> made = game.Instances(row.object);
    // This has to stop the test on failure, because front() on an empty list would be undefined.
    ASSERT_EQ(made.size(), before + 1) << row.name;
    CInstance* last = made.front();  // the one made last is iterated first
    EXPECT_EQ(game.Var(last, "x").real(), row.x) << row.name;
    EXPECT_EQ(game.Var(last, "y").real(), row.y) << row.name;
  }
}

TEST_F(MarkersTest, CellKeysAndValuesThatAreNoMarker) {
  struct Case {
    const char* key;
    double x, y;
  };
  // A missing or non-numeric part reads as 0, so "3" lands in row 0 and "x,2" in column 0. Only
  // the first comma separates: in "3,1,0" the rest reads as 10, giving y 160.
  for (const Case& c : {Case{"3", 48, 0}, Case{"3,1,0", 48, 160}, Case{",5", 0, 80}, Case{"", 0, 0},
                        Case{"x,2", 0, 32}}) {
    // Each case adds another obj_up, so the new one is found as the instance that was not in the
    // earlier list.
    std::vector<CInstance*> before = game.Instances(obj_up);
    game.Script("scr_gen_marker_level", {c.key, "Up"});
    CInstance* up = nullptr;
    for (CInstance* i : game.Instances(obj_up))
      if (std::find(before.begin(), before.end(), i) == before.end()) up = i;
    ASSERT_NE(up, nullptr) << c.key;
    EXPECT_EQ(game.Var(up, "x").real(), c.x) << c.key;
    EXPECT_EQ(game.Var(up, "y").real(), c.y) << c.key;
  }
  // The whole room is counted, not one object type, so a wrong match to any marker would show.
  size_t before = Total();
  // Names must match exactly: a different case, a trailing space, an empty string and a mere
  // prefix all make nothing, and neither does the number below.
  for (const char* value : {"door", "Door ", "", "Warp"}) game.Script("scr_gen_marker_level", {"1,1", value});
  game.Script("scr_gen_marker_level", {"1,1", 3});
  EXPECT_EQ(Total(), before);
}

// What the preview of one marker value should hold: sprite, frame, drawing offsets and an optional
// second sprite. attachedDy is compared only when attached is not -1.
struct EditorRow {
  const char* name;
  int32_t sprite;
  double frame, xOffset, yOffset;
  int32_t attached;  // -1 none
  double attachedDy;
};

// These offsets are separate from the live positions in kPlay. Doors are 16 lower in both, but a
// Warp Cannon is shifted by 8 here and by 16 there, and Warp Top is shifted only here.
const EditorRow kEditor[] = {
    {"Warp Top", spr_editor_warp_icons, 0, 8, 0, -1, 0},
    {"Warp Bottom", spr_editor_warp_icons, 1, 8, 0, -1, 0},
    {"Warp Left", spr_editor_warp_icons, 2, 0, 8, -1, 0},
    {"Warp Right", spr_editor_warp_icons, 3, 0, 8, -1, 0},
    {"Door", spr_door, 0, 0, 16, -1, 0},
    {"Locked Door", spr_door, 0, 0, 16, spr_door_lock, 12},
    {"Hidden Door", spr_door_hidden, 0, 0, 16, -1, 0},
    {"Hidden Locked Door", spr_door_hidden, 0, 0, 16, spr_door_lock, 12},
    {"Bomb Door", spr_door, 0, 0, 16, spr_door_boards, 16},
    {"Death Door", spr_door_death, 0, 0, 16, -1, 0},
    {"Warp Marker", spr_editor_warp_icons, 10, 0, 0, -1, 0},
    {"Warp Cannon", spr_editor_warp_icons, 11, 8, 0, -1, 0},
    {"Diagonal Warp Cannon", spr_editor_warp_icons, 12, 8, 8, -1, 0},
    {"Up", spr_up, 0, 0, 0, -1, 0},
    {"Down", spr_down, 0, 0, 0, -1, 0},
    {"Left", spr_left, 0, 0, 0, -1, 0},
    {"Right", spr_right, 0, 0, 0, -1, 0},
    {"End", spr_endmarker, 0, 0, 0, -1, 0},
    {"Speed", spr_speedmarker, 0, 0, 0, -1, 0},
    {"Clockwise", spr_editor_modifier_icons, 31, 0, 0, -1, 0},
    {"Counterclockwise", spr_editor_modifier_icons, 32, 0, 0, -1, 0},
    {"Clockwise Bottom", spr_editor_modifier_icons, 33, 0, 0, -1, 0},
    {"Counterclockwise Bottom", spr_editor_modifier_icons, 34, 0, 0, -1, 0},
};

// A new preview as the editor makes it: frame 0, no offsets, nothing attached.
CInstance* NewPreview(harness::Game& game) {
  CInstance* p = game.Create(obj_editor_marker, 32, 32);
  // The test for ignored values relies on these zeros, since it expects y_offset to be 0 still
  // after the call.
  for (const char* v : {"x_offset", "y_offset", "a_l"}) game.SetVar(p, v, 0);
  return p;
}

TEST_F(MarkersTest, EditorPreviewsOfEveryMarker) {
  for (const EditorRow& row : kEditor) {
    CInstance* p = NewPreview(game);
    // The script takes the preview's instance id, not the pointer the harness works with.
    game.Script("scr_gen_marker_editor", {game.Var(p, "id"), row.name});
    EXPECT_EQ(game.Var(p, "sprite_index").real(), row.sprite) << row.name;
    EXPECT_EQ(game.Var(p, "image_index").real(), row.frame) << row.name;
    EXPECT_EQ(game.Var(p, "x_offset").real(), row.xOffset) << row.name;
    EXPECT_EQ(game.Var(p, "y_offset").real(), row.yOffset) << row.name;
    EXPECT_EQ(game.Var(p, "a_l").real(), row.attached >= 0 ? 1 : 0) << row.name;
    // Without an attachment a_l is 0 and there is no a_s row to compare.
    if (row.attached < 0) continue;
    // Row 0 of a_s starts with the sprite and has its vertical offset in column 3; the other
    // columns are the same for each attachment. A Locked Door gives spr_door_lock, 0, 0, 12, 1.
    const double want[] = {double(row.attached), 0, 0, row.attachedDy, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game.VarAt(p, "a_s", 0, i).real(), want[i]) << row.name << " a_s[0, " << i << "]";
  }
}

// Another value changes nothing on the preview.
TEST_F(MarkersTest, EditorIgnoresValuesThatAreNoMarker) {
  CInstance* p = NewPreview(game);
  // The starting sprite differs from that of "Door", so if "door" were accepted the sprite would
  // become spr_door and y_offset 16, and both checks would fail.
  game.SetVar(p, "sprite_index", spr_up);
  game.Script("scr_gen_marker_editor", {game.Var(p, "id"), "door"});
  EXPECT_EQ(game.Var(p, "sprite_index").real(), spr_up);
  EXPECT_EQ(game.Var(p, "y_offset").real(), 0);
}

}  // namespace
