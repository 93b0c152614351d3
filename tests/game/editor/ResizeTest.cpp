// Section resizing with Shift and the arrows, its repeat, the limits and what blocks a shrink, and
// the water preview rebuilt from the section's water level and colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/common/Keys.h"
#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kShift;
using game::kUp;

class ResizeTest : public EditorFixture {
 protected:
  // Shift held, the arrow pressed for one step, both released.
  void Resize(int arrow) {
    game.KeyDown(kShift);
    game.Step();
    game.Press(arrow);
    game.KeyUp(kShift);
    game.Step();
  }
  void ExpectSize(double width, double height) {
    EXPECT_EQ(EditorVar("width"), width);
    EXPECT_EQ(EditorVar("height"), height);
    EXPECT_EQ(Get("WIDTH").real(), width);
    EXPECT_EQ(Get("HEIGHT").real(), height);
  }
};

TEST_F(ResizeTest, EachArrowChangesOneEdgeWithOnePickupSound) {
  struct Case {
    int arrow;
    double width, height;
  };
  Open([&] {
    Put("WIDTH", 30);
    Put("HEIGHT", 20);
  });
  game.Record({"audio_play_sound"});
  int expected = 0;
  for (const Case& c : {Case{kRight, 31, 20}, Case{kDown, 31, 21}, Case{kLeft, 30, 21}, Case{kUp, 30, 20}}) {
    SCOPED_TRACE(c.arrow);
    Resize(c.arrow);
    ExpectSize(c.width, c.height);
    EXPECT_EQ(Played(snd_pickup), ++expected);
  }
}

TEST_F(ResizeTest, NoShrinkingBelowTwentyFourByFourteenAndNoSoundWhenRefused) {
  Open([&] {
    Put("WIDTH", 24);
    Put("HEIGHT", 14);
  });
  game.Record({"audio_play_sound"});
  Resize(kLeft);
  Resize(kUp);
  ExpectSize(24, 14);
  EXPECT_EQ(Played(snd_pickup), 0);
}

// Growing stops at the most cells a saved level may hold (10,000 across and down), without a sound;
// a level of that size saves and opens again.
TEST_F(ResizeTest, GrowingStopsWhereALevelStillOpensAgain) {
  Open([&] {
    Put("WIDTH", 9999);
    Put("HEIGHT", 9999);
  });
  game.Record({"audio_play_sound"});
  Resize(kRight);
  Resize(kDown);
  ExpectSize(10000, 10000);
  EXPECT_EQ(Played(snd_pickup), 2);
  Resize(kRight);
  Resize(kDown);
  ExpectSize(10000, 10000);
  EXPECT_EQ(Played(snd_pickup), 2);

  ASSERT_TRUE(game.Script("scr_level_save", {"t"}).truth());
  game.Script("scr_level_new");
  ASSERT_TRUE(game.Script("scr_level_load", {"t"}).truth()) << game.DebugOutput();
  EXPECT_EQ(Get("WIDTH").real(), 10000);
  EXPECT_EQ(Get("HEIGHT").real(), 10000);
}

TEST_F(ResizeTest, SomethingInTheLastColumnOrRowRefusesTheShrink) {
  struct Case {
    const char* name;
    const char* map;
    const char* cell;
    Value value;
    int arrow;
  };
  // A 30 x 20 section: column 29 and row 19 are the last.
  const Case cases[] = {
      {"tile in the last column", "TILES", "29,5", "1,1", kLeft},
      {"background tile in the last column", "TILES_BG", "29,0", "1,1", kLeft},
      {"object in the last column", "OBJECTS", "29,12", "Goomba", kLeft},
      {"marker in the last row", "MARKERS", "3,19", "Door", kUp},
      {"tile in the last row", "TILES", "0,19", "1,1", kUp},
      {"background tile in the last row", "TILES_BG", "29,19", "1,1", kUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open([&] {
      Put("WIDTH", 30);
      Put("HEIGHT", 20);
      PutCell(c.map, c.cell, c.value);
    });
    Resize(c.arrow);
    ExpectSize(30, 20);
  }
  // The column before the last does not block.
  Open([&] {
    Put("WIDTH", 30);
    Put("HEIGHT", 20);
    PutCell("OBJECTS", "28,5", "Goomba");
  });
  Resize(kLeft);
  ExpectSize(29, 20);
}

TEST_F(ResizeTest, HeldShiftRightRepeatsAfterHalfASecond) {
  Open();
  game.KeyDown(kShift);
  game.Step();
  game.KeyDown(kRight);
  game.Step();
  EXPECT_EQ(EditorVar("width"), 251);
  game.Step(29);
  EXPECT_EQ(EditorVar("width"), 251);
  EXPECT_EQ(EditorVar("delay"), 1);
  game.Step();
  EXPECT_EQ(EditorVar("width"), 252);
  EXPECT_EQ(EditorVar("delay"), 2);
  game.Step(3);
  EXPECT_EQ(EditorVar("width"), 255);
  // Letting go of Shift ends the repeat, and Shift again needs a new press of the arrow.
  game.KeyUp(kShift);
  game.Step();
  EXPECT_EQ(EditorVar("delay"), 0);
  game.KeyDown(kShift);
  game.Step(5);
  EXPECT_EQ(EditorVar("width"), 255);
  EXPECT_EQ(Get("WIDTH").real(), 255);
  game.KeyUp(kRight);
  game.KeyUp(kShift);
  game.Step();
}

TEST_F(ResizeTest, ArrowsWithShiftDoNotScroll) {
  Open({}, {400, 100});
  game.KeyDown(kShift);
  game.Step();
  game.Press(kLeft);
  game.KeyUp(kShift);
  game.Step();
  EXPECT_EQ(ViewX(), 400);
  EXPECT_EQ(EditorVar("width"), 249);
}

TEST_F(ResizeTest, LoweringBelowTheWaterLevelLowersTheWaterAndRebuildsThePreview) {
  Open([&] {
    Put("HEIGHT", 20);
    Put("WATER_LEVEL", 20);
  });
  Resize(kUp);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 19);
  ASSERT_EQ(game.Count(obj_watershader_editor), 1u);
  CInstance* water = game.First(obj_watershader_editor);
  EXPECT_EQ(game.Var(water, "y").real(), 0);
  EXPECT_EQ(game.Var(water, "height").real(), 18);
  // Growing keeps the water level and moves the preview down with the bottom.
  Resize(kDown);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 19);
  ASSERT_EQ(game.Count(obj_watershader_editor), 1u);
  EXPECT_EQ(game.Var(game.First(obj_watershader_editor), "y").real(), 16);
}

TEST_F(ResizeTest, WaterPreviewStandsOnTheSectionBottomInTheWaterColour) {
  struct Case {
    const char* name;
    double level;
    Value colour;
    size_t count;
    double y, height;
    int32_t sprite;
  };
  const Case cases[] = {
      {"no water", 0, "Red", 0, 0, 0, 0},
      {"one row", 1, "Red", 1, 496, 0, spr_watertop_r},
      {"three rows", 3, "Green", 1, 464, 2, spr_watertop_g},
      {"full", 32, "Blue", 1, 0, 31, spr_watertop},
      {"unknown colour", 2, "Purple", 1, 480, 1, spr_watertop},
      {"colour not a text", 2, 7, 1, 480, 1, spr_watertop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open([&] {
      Put("WATER_LEVEL", c.level);
      Put("WATER_COLOR", c.colour);
    });
    ASSERT_EQ(game.Count(obj_watershader_editor), c.count);
    if (c.count == 0) continue;
    CInstance* water = game.First(obj_watershader_editor);
    EXPECT_EQ(game.Var(water, "x").real(), 0);
    EXPECT_EQ(game.Var(water, "y").real(), c.y);
    EXPECT_EQ(game.Var(water, "height").real(), c.height);
    EXPECT_EQ(game.Var(water, "sprite_index").real(), c.sprite);
  }
}

}  // namespace

namespace {

// The editor drawn by the software device, so surfaces can be read back.
class WaterRippleTest : public editor_test::EditorFixture {
 protected:
  WaterRippleTest() : EditorFixture(PixelOptions()) {}
  static harness::Options PixelOptions() {
    harness::Options o;
    o.pixels = true;
    return o;
  }
  double Pixel(const Value& surface, int x, int y) {
    return game.Builtin("surface_getpixel", {surface, x, y}).real();
  }
};

// Below the water line the overlay holds the screen redrawn through the ripple: the texel read for
// pixel (x, y) is column floor(x + 0.5 + 0.004 W cos(8 v + 0.08 t)), v = (y + 0.5) / H, t the
// preview's draw count.
TEST_F(WaterRippleTest, RowsBelowTheWaterLineAreShiftedByTheRipple) {
  Open([&] { Put("WATER_LEVEL", 28); });
  // The game-wide object lays the overlay over the screen at the end of the frame: without it the
  // screen keeps what the ripple read.
  game.Builtin("instance_deactivate_object", {obj_persistent});
  for (int i = 0; i < 3; ++i) game.Step();
  CInstance* water = game.First(obj_watershader_editor);
  ASSERT_NE(water, nullptr);
  const double top = game.Var(water, "y").real() - ViewY();
  const double t = game.Var(water, "move").real();
  const Value screen = game.Var(water, "application_surface");
  const Value overlay = game.Global("overlaysurf");
  const double w = game.Builtin("surface_get_width", {screen}).real();
  const double h = game.Builtin("surface_get_height", {screen}).real();
  ASSERT_GT(t, 0);
  ASSERT_LT(top, h - 8);
  int shifted = 0;
  for (int y = int(top); y < int(h); y += 7) {
    const double shift = 0.004 * w * std::cos(8 * (y + 0.5) / h + 0.08 * t);
    for (int x = 8; x < int(w) - 8; x += 3) {
      const int source = int(std::floor(x + 0.5 + shift));
      const double want = Pixel(screen, source, y);
      // Only where the neighbours differ does the shift show; elsewhere any column would do.
      if (Pixel(screen, x, y) == want) continue;
      EXPECT_EQ(Pixel(overlay, x, y), want) << "at " << x << "," << y << " shift " << shift;
      ++shifted;
    }
  }
  EXPECT_GT(shifted, 20) << "the screen below the water line has too few edges to show the ripple";
}

}  // namespace
