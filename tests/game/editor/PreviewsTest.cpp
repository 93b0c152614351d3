// The editor's previews: placed things drawn offset and mirrored with unmirrored extra parts, the
// light of light-giving things, and the water preview's rows and ripple pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

class PreviewsTest : public EditorFixture {
 protected:
  // The recorded calls of one built-in whose first argument is `first`.
  std::vector<harness::Call> CallsOf(const char* name, double first) {
    std::vector<harness::Call> out;
    for (const harness::Call& call : game.Calls())
      if (call.name == name && !call.args.empty() && call.args[0].real() == first) out.push_back(call);
    return out;
  }
  static std::vector<double> Numbers(const harness::Call& call) {
    std::vector<double> out;
    for (const Value& v : call.args) out.push_back(v.real());
    return out;
  }
};

TEST_F(PreviewsTest, PlacedThingStartsPlainAndDrawsOffsetMirroredWithUnmirroredParts) {
  Open();
  CInstance* preview = game.Create(obj_editor_marker, 64, 32);
  EXPECT_EQ(game.Var(preview, "image_speed").real(), 0);
  EXPECT_EQ(game.Var(preview, "x_offset").real(), 0);
  EXPECT_EQ(game.Var(preview, "y_offset").real(), 0);
  EXPECT_EQ(game.Var(preview, "x_direct").real(), 1);
  EXPECT_EQ(game.Var(preview, "y_direct").real(), 1);
  EXPECT_EQ(game.Var(preview, "a_l").real(), 0);

  // "NPC Durian": sprite 0 moved 8 right and mirrored, three speech-bubble parts of sprite 438.
  CInstance* npc = game.Create(obj_editor_object, 64, 32);
  game.Script("scr_gen_object_editor", {game.Var(npc, "id"), "NPC Durian"});
  game.SetVar(npc, "image_alpha", 0.5);
  game.Record({"draw_sprite_ext"});
  game.Step();
  std::vector<harness::Call> main = CallsOf("draw_sprite_ext", 0);
  ASSERT_EQ(main.size(), 1u);
  std::vector<double> a = Numbers(main[0]);
  EXPECT_EQ(a[2], 72);
  EXPECT_EQ(a[3], 32);
  EXPECT_EQ(a[4], -1);
  EXPECT_EQ(a[5], 1);
  EXPECT_FLOAT_EQ(a[8], 0.5);
  const double parts[3][4] = {{45, -4, 12, 0.8}, {47, 4, 12, 0.8}, {34, 11, 12, 0.8}};
  std::vector<harness::Call> drawn = CallsOf("draw_sprite_ext", 438);
  ASSERT_EQ(drawn.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    std::vector<double> p = Numbers(drawn[row]);
    EXPECT_EQ(p[1], parts[row][0]);
    EXPECT_EQ(p[2], 64 + parts[row][1]);
    EXPECT_EQ(p[3], 32 + parts[row][2]);
    EXPECT_EQ(p[4], 1);
    EXPECT_EQ(p[5], 1);
    EXPECT_EQ(p[7], 16777215);
    EXPECT_FLOAT_EQ(p[8], parts[row][3]);
  }
}

// Names the catalogue does not know (a later version's): the preview keeps no sprite and draws
// nothing, every frame, without an error.
TEST_F(PreviewsTest, UnknownNamesDrawNothing) {
  Open([&] {
    PutCell("OBJECTS", "5,5", "Flying Teapot");
    PutCell("MARKERS", "7,5", "TELEPORT:");
  });
  game.Record({"draw_sprite_ext"});
  game.Step(3);
  std::vector<CInstance*> previews = game.Instances(obj_editor_placeparent);
  ASSERT_EQ(previews.size(), 2u);
  for (CInstance* p : previews) EXPECT_LT(game.Var(p, "sprite_index").real(), 0);
  for (const harness::Call& call : game.Calls()) EXPECT_GE(call.args.at(0).real(), 0);
  EXPECT_TRUE(game.Errors().empty());
}

// With the view at (64, 32), 384 x 216: a look reaching a pixel into the view is drawn even when its
// cell is outside; one that misses the view makes no drawing call at all.
TEST_F(PreviewsTest, OnlyLooksReachingIntoTheViewAreDrawn) {
  struct Case {
    const char* map;
    const char* value;
    int column, row;
    double sprite, xOffset;  // the main sprite, drawn this far right of the cell's corner
    bool drawn;
    double angle = 0;
  };
  // A flamethrower spans x - 5 to x + 33, the mirrored "NPC Durian" x - 8 to x + 24, a star its cell.
  const Case cases[] = {
      {"MODIFIERS", "Flamethrower", 28, 6, spr_flamethrower, 8, true},   // 443 < 448, the right edge
      {"MODIFIERS", "Flamethrower", 29, 6, spr_flamethrower, 8, false},  // from 459
      {"MODIFIERS", "Flamethrower", 2, 8, spr_flamethrower, 8, true},    // to 65 > 64, the left edge
      {"MODIFIERS", "Flamethrower", 1, 8, spr_flamethrower, 8, false},   // to 49
      {"MODIFIERS", "Flamethrower", 29, 4, spr_flamethrower, 8, true, 180},  // turned about x + 8: from 447
      {"MODIFIERS", "Flamethrower", 3, 11, spr_flamethrower, 8, true, 90},     // anticlockwise: x + 7 to x + 24
      {"MODIFIERS", "Flamethrower", 3, 12, spr_flamethrower, 8, false, -90},   // clockwise: x - 8 to x + 9
      {"MODIFIERS", "Star", 10, 15, spr_star, 0, true},          // from 240 < 248, the bottom edge
      {"MODIFIERS", "Star", 10, 16, spr_star, 0, false},
      {"MODIFIERS", "Star", 12, 0, spr_star, 0, false},  // to 16, above the top edge
      {"OBJECTS", "NPC Durian", 3, 10, spr_player_durian_walk, 8, true},  // to 72
      {"OBJECTS", "NPC Durian", 2, 10, spr_player_durian_walk, 8, false},
      {"OBJECTS", "NPC Durian", 28, 10, spr_player_durian_walk, 8, true},  // from 440
      {"OBJECTS", "NPC Durian", 29, 10, spr_player_durian_walk, 8, false},
  };
  Open(
      [&] {
        for (const Case& k : cases) PutCell(k.map, std::to_string(k.column) + "," + std::to_string(k.row), k.value);
      },
      {64, 32});
  ASSERT_EQ(ViewX(), 64);
  ASSERT_EQ(ViewY(), 32);
  for (CInstance* preview : game.Instances(obj_editor_placeparent))
    for (const Case& k : cases)
      if (game.Var(preview, "x").real() == k.column * 16 && game.Var(preview, "y").real() == k.row * 16)
        game.SetVar(preview, "image_angle", k.angle);
  game.Record({"draw_sprite_ext"});
  game.ClearCalls();
  game.Step();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.value) + " at " + std::to_string(k.column) + "," + std::to_string(k.row));
    double x = k.column * 16.0, y = k.row * 16.0;
    auto drawnAt = [&](double sprite, double at, double aty) {
      int n = 0;
      for (const harness::Call& call : game.Calls())
        n += call.args[0].real() == sprite && call.args[2].real() == at && call.args[3].real() == aty;
      return n;
    };
    EXPECT_EQ(drawnAt(k.sprite, x + k.xOffset, y), k.drawn ? 1 : 0);
    // The speech-bubble parts of an NPC go with it.
    if (k.sprite == spr_player_durian_walk) {
      for (double partX : {-4, 4, 11}) EXPECT_EQ(drawnAt(spr_spritefont, x + partX, y + 12), k.drawn ? 1 : 0) << partX;
    }
  }
  EXPECT_TRUE(game.Errors().empty());
}

TEST_F(PreviewsTest, LightStartsWarmAndDrawsAtItsCellCentreInViewPixels) {
  Open({}, {100, 40});
  CInstance* light = game.Create(obj_editor_light, 160, 96);
  EXPECT_EQ(game.Var(light, "light_color").real(), 128 + 116 * 256 + 78 * 65536);
  EXPECT_EQ(game.Var(light, "light_mask").real(), spr_megadark);
  game.SetVar(light, "light_color", 255);
  game.Record({"draw_sprite_ext"});
  game.Builtin("event_user", {14}, light);
  std::vector<harness::Call> drawn = CallsOf("draw_sprite_ext", spr_megadark);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Numbers(drawn[0]), (std::vector<double>{double(spr_megadark), 0, 68, 64, 1, 1, 0, 255, 1}));
}

// The top row is drawn over the columns in view only (the section is 30 columns, the view 24 wide).
TEST_F(PreviewsTest, WaterDrawsItsTopRowAcrossTheViewAndTheBodyBelow) {
  struct Case {
    const char* name;
    double level, y, bodyHeight, viewX, firstColumn;
    size_t columns;
  };
  for (const Case& c : {Case{"one row", 1, 496, 0, 0, 0, 24}, Case{"full", 32, 0, 31 * 16, 0, 0, 24},
                        Case{"scrolled", 32, 0, 31 * 16, 100, 6, 24}}) {
    SCOPED_TRACE(c.name);
    Open([&] {
      Put("WIDTH", 30);
      Put("WATER_LEVEL", c.level);
    });
    game.SetGlobalAt("view_xview", 0, c.viewX);
    game.Record({"draw_sprite", "draw_sprite_part_ext", "draw_set_blend_mode"});
    game.ClearCalls();
    game.Step();
    std::vector<harness::Call> row = CallsOf("draw_sprite", spr_watertop_r);
    ASSERT_EQ(row.size(), c.columns);
    for (size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(row[i].args[2].real(), 16.0 * (c.firstColumn + double(i)));
      EXPECT_EQ(row[i].args[3].real(), c.y);
    }
    std::vector<harness::Call> body = CallsOf("draw_sprite_part_ext", spr_watertop_r);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(Numbers(body[0]),
              (std::vector<double>{double(spr_watertop_r), 0, 0, 14, 1, 1, 0, c.y + 16, 480, c.bodyHeight, 16777215, 1}));
    // Drawn with the max blend and normal blending afterwards.
    std::vector<double> modes;
    for (const harness::Call& call : game.Calls())
      if (call.name == "draw_set_blend_mode") modes.push_back(call.args[0].real());
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes.back(), 0);
  }
}

TEST_F(PreviewsTest, RipplePassCountsWhileTheWaterLineIsInViewAndRestartsWhenItComesBack) {
  Open([&] { Put("WATER_LEVEL", 2); });  // the water line at y 480, below the first view
  CInstance* water = game.First(obj_watershader_editor);
  ASSERT_NE(water, nullptr);
  game.Step(3);
  EXPECT_EQ(game.Var(water, "move").real(), 0);
  // The overlay is made when it does not exist, screen-sized.
  Value overlay = game.Global("overlaysurf");
  ASSERT_TRUE(game.Builtin("surface_exists", {overlay}).truth());
  EXPECT_EQ(game.Builtin("surface_get_width", {overlay}).real(), 384);
  EXPECT_EQ(game.Builtin("surface_get_height", {overlay}).real(), 216);
  game.SetGlobalAt("view_yview", 0, 300);
  game.Step(4);
  EXPECT_EQ(game.Var(water, "move").real(), 4);
  game.SetGlobalAt("view_yview", 0, 0);
  game.Step();
  EXPECT_EQ(game.Var(water, "move").real(), 0);
  game.SetGlobalAt("view_yview", 0, 300);
  game.Step();
  EXPECT_EQ(game.Var(water, "move").real(), 1);
}

}  // namespace
