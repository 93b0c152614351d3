// The editor controller: its toolbar, the view it starts at, Escape and the section's music; the
// cursor, the cell under it, what it is over, scrolling, dragging, the grid key and the view clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

// Drives the editor controller with the mouse, keys and direct events, then reads its variables,
// the view and the recorded sounds. Open() builds a new level and enters the room; after new input
// a step has to pass before the controller's state shows it. Changed section values are taken up
// by entering the room or by user event 2, which rebuilds the section in place.
class EditorTest : public EditorFixture {};

TEST_F(EditorTest, ToolbarHasFifteenButtonsThatNotifyTheController) {
  Open();
  const std::vector<std::string> labels = {"Control", "Tiles",    "Item",     "Block",           "Enemy",
                                           "Warp",    "Modifier", "Music",    "Background",      "Sections",
                                           "Settings", "Clear Selection", "Save", "Play",        "Quit"};
  std::vector<CInstance*> buttons = game.Instances(obj_button);
  ASSERT_EQ(buttons.size(), 15u);
  // Sorted by x, button i lines up with labels[i], whatever order the instances are listed in.
  std::sort(buttons.begin(), buttons.end(),
            [&](CInstance* a, CInstance* b) { return game.Var(a, "x").real() < game.Var(b, "x").real(); });
  double me = game.Var(Editor(), "id").real();
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(game.Var(buttons[i], "x").real(), 13 + 24 * double(i));
    EXPECT_EQ(game.Var(buttons[i], "y").real(), 7);
    EXPECT_EQ(game.Var(buttons[i], "text").text(), labels[i]);
    EXPECT_EQ(game.Var(buttons[i], "notify").text(), labels[i]);
    EXPECT_EQ(game.Var(buttons[i], "notifyto").real(), me);
    EXPECT_EQ(game.Var(buttons[i], "image").real(), spr_editor_top_icons);
    EXPECT_EQ(game.Var(buttons[i], "frame").real(), double(i));
  }
  EXPECT_EQ(EditorVar("grid"), 1);
  EXPECT_EQ(EditorVar("flashlight"), 128);
  EXPECT_FLOAT_EQ(game.Var(Editor(), "image_speed").real(), 0.15);
}

struct ViewCase {
  const char* name;
  double rememberX, rememberY, viewX, viewY;
};

TEST_F(EditorTest, ViewStartsAtTheRememberedPlaceClampedToTheSectionsMargins) {
  const ViewCase cases[] = {
      {"inside", 400, 100, 400, 100},
      {"far left and above", -1000, -500, -160, -120},
      // 250 x 32 cells: x up to 4000 + 160 - 384, y up to 512 + 120 - 216.
      {"far right and below", 9000, 9000, 3776, 416},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open({}, {c.rememberX, c.rememberY});
    EXPECT_EQ(ViewX(), c.viewX);
    EXPECT_EQ(ViewY(), c.viewY);
    // Taking the remembered view also clears it, which is why the restart below begins at (0, 0).
    EXPECT_EQ(game.GlobalAt("rememberview", 0).real(), 0);
    EXPECT_EQ(game.GlobalAt("rememberview", 1).real(), 0);
  }
  // Used once: the next entry (a section switch restarts the room) starts at the top left.
  game.Builtin("room_restart");
  game.Step(2);
  EXPECT_EQ(ViewX(), 0);
  EXPECT_EQ(ViewY(), 0);
}

TEST_F(EditorTest, SectionMusicStartsTheStepAfterTheRebuildAndStopsWhenTheRoomEnds) {
  // Recording has to begin before Open(), since the music's play call is made on the way into the
  // room.
  game.Record({"audio_play_sound", "audio_stop_sound"});
  Open([&] { Put("MUSIC", "Horror"); });
  double music = game.Script("scr_gen_music", {"Horror"}).real();
  EXPECT_EQ(EditorVar("music"), music);
  EXPECT_TRUE(game.Builtin("audio_is_playing", {music}).truth());
  bool looping = false;
  for (const harness::Call& call : game.Calls())
    if (call.name == "audio_play_sound" && call.args[0].real() == music)
      looping = call.args[1].real() == 99 && call.args[2].truth();
  EXPECT_TRUE(looping);
  game.GoTo(rm_mainmenu);
  EXPECT_FALSE(game.Builtin("audio_is_playing", {music}).truth());
}

TEST_F(EditorTest, RebuildStopsTheOldMusicAndStartsTheNewOneAStepLater) {
  Open();
  double sick = EditorVar("music");
  ASSERT_TRUE(game.Builtin("audio_is_playing", {sick}).truth());
  Put("MUSIC", "Horror");
  game.Builtin("event_user", {2}, Editor());
  // The rebuild changes the variable at once, but the sound starts in the next step; in between
  // neither tune plays.
  double horror = EditorVar("music");
  EXPECT_FALSE(game.Builtin("audio_is_playing", {sick}).truth());
  EXPECT_FALSE(game.Builtin("audio_is_playing", {horror}).truth());
  game.Step();
  EXPECT_TRUE(game.Builtin("audio_is_playing", {horror}).truth());
}

TEST_F(EditorTest, EscapeClosesTheWindowDropsTheBrushAndAlwaysPlaysMagic) {
  Open();
  game.Record({"audio_play_sound"});
  game.Press(27);
  EXPECT_EQ(Played(snd_magic), 1);
  game.Create(obj_ewindow_settings, 0, 0);
  game.Create(obj_editor_sticky, 0, 0);
  game.Step();
  // Drops the first press from the log, so the count of 1 below belongs to the second.
  game.ClearCalls();
  game.Press(27);
  EXPECT_EQ(game.Count(obj_editor_window), 0u);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
  EXPECT_EQ(Played(snd_magic), 1);
  // The window's buttons went with it: only the toolbar is left.
  EXPECT_EQ(game.Count(obj_button), 15u);
}

TEST_F(EditorTest, CursorGivesTheCellUnderTheMouseWithFloor) {
  struct Case {
    const char* name;
    double viewX, viewY;
    int mouseX, mouseY;
    double xx, yy;
  };
  // A room position is view plus mouse. For -100 + 99 = -1, floor(-1 / 16) * 16 gives -16, where
  // rounding towards zero would give 0; in the same way -17 gives -32 and -33 gives -48.
  const Case cases[] = {
      {"room (37, 70)", 0, 0, 37, 70, 32, 64},
      {"room x -1", -100, 0, 99, 100, -16, 96},
      {"room (-17, -33)", -100, -100, 83, 67, -32, -48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open({}, {c.viewX, c.viewY});
    game.MouseMove(c.mouseX, c.mouseY);
    game.Step();
    EXPECT_EQ(EditorVar("x"), c.mouseX);
    EXPECT_EQ(EditorVar("y"), c.mouseY);
    EXPECT_EQ(EditorVar("xx"), c.xx);
    EXPECT_EQ(EditorVar("yy"), c.yy);
  }
}

TEST_F(EditorTest, ReadyTellsLevelToolbarAndOpenWindowApart) {
  Open();
  struct Case {
    int x, y;
    double ready;
  };
  // 0 is the level and 1 the toolbar. The last button starts at (349, 7), so (373, 31) is 24
  // pixels on in both directions and still counts as toolbar.
  for (const Case& c : {Case{192, 108, 0}, Case{50, 15, 1}, Case{373, 31, 1}, Case{200, 40, 0}}) {
    game.MouseMove(c.x, c.y);
    game.Step();
    EXPECT_EQ(EditorVar("ready"), c.ready) << c.x << "," << c.y;
  }
  game.Create(obj_ewindow_settings, 0, 0);
  game.MouseMove(192, 108);
  game.Step();
  EXPECT_EQ(EditorVar("ready"), 2);
}

struct ScrollCase {
  const char* name;
  int mouseX, mouseY;
  std::vector<int> keys;
  double dx, dy;
};

TEST_F(EditorTest, ArrowsAndEdgeBandsScrollOnePaceEachWay) {
  // The pace is 5 pixels a step, or 15 with Ctrl (17). A band and an arrow for the same side do
  // not add up, and opposite arrows cancel.
  const ScrollCase cases[] = {
      {"left band", 3, 108, {}, -5, 0},
      {"left band with Ctrl", 3, 108, {17}, -15, 0},
      {"left band and Left", 3, 108, {37}, -5, 0},
      {"Left and Right cancel", 192, 108, {37, 39}, 0, 0},
      {"right band", 380, 108, {}, 5, 0},
      {"top band", 192, 2, {}, 0, -5},
      {"bottom band with Ctrl", 192, 213, {17}, 0, 15},
      {"Down", 192, 108, {40}, 0, 5},
      {"outside the window on the left", -8, 108, {}, 0, 0},
  };
  Open();
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case far from the clamps, -160 and 3776 across and -120 and 416 down, so they
    // cannot cut the two steps short.
    game.SetGlobalAt("view_xview", 0, 400);
    game.SetGlobalAt("view_yview", 0, 200);
    // The mouse maps through the view as last drawn.
    game.Step();
    for (int k : c.keys) game.KeyDown(k);
    game.MouseMove(c.mouseX, c.mouseY);
    game.Step(2);
    EXPECT_EQ(ViewX(), 400 + 2 * c.dx);
    EXPECT_EQ(ViewY(), 200 + 2 * c.dy);
    // The room stays open between cases, so a key left down or a mouse left in a band would scroll
    // the next one.
    for (int k : c.keys) game.KeyUp(k);
    game.MouseMove(192, 108);
    game.Step();
  }
}

TEST_F(EditorTest, EdgeScrollingStopsAtTheMargin) {
  Open();
  game.MouseMove(3, 108);
  // 40 steps of 5 would reach -200; the view meets the margin at step 32.
  game.Step(40);
  EXPECT_EQ(ViewX(), -160);
}

TEST_F(EditorTest, MiddleDragKeepsTheRoomPointUnderTheMouse) {
  Open({}, {400, 200});
  game.MouseMove(100, 100);
  game.Step();
  game.MouseDown(3);
  // The press alone moves nothing; it fixes the room point (500, 300) that the drag keeps.
  game.Step();
  EXPECT_EQ(ViewX(), 400);
  game.MouseMove(130, 90);
  game.Step();
  // 400 - (130 - 100) = 370 and 200 - (90 - 100) = 210, so the mouse is still on 370 + 130 = 500
  // and 210 + 90 = 300.
  EXPECT_EQ(ViewX(), 370);
  EXPECT_EQ(ViewY(), 210);
  game.MouseUp(3);
  game.Step();
}

TEST_F(EditorTest, AnOpenWindowBlocksKeysScrollingAndGridButTheClampStillHolds) {
  Open();
  game.Create(obj_ewindow_settings, 0, 0);
  game.Step();
  game.KeyDown(37);
  // (3, 2) is in both the left and the top band, and Left is held too.
  game.MouseMove(3, 2);
  game.Step(3);
  EXPECT_EQ(ViewX(), 0);
  EXPECT_EQ(ViewY(), 0);
  game.KeyUp(37);
  game.Press(32);
  EXPECT_EQ(EditorVar("grid"), 1);
  game.SetGlobalAt("view_xview", 0, -500);
  game.Step();
  EXPECT_EQ(ViewX(), -160);
}

TEST_F(EditorTest, SpaceTogglesTheGridWithASound) {
  Open();
  game.Record({"audio_play_sound"});
  game.Press(32);
  EXPECT_EQ(EditorVar("grid"), 0);
  game.Press(32);
  EXPECT_EQ(EditorVar("grid"), 1);
  EXPECT_EQ(Played(snd_chest), 2);
}

TEST_F(EditorTest, BackgroundFollowsTheViewAtHalfSpeedAndSpansTheSectionHeight) {
  // bg_classic is 256 pixels high: between the view's 216 and the 512 of 32 rows.
  Open({}, {100, 148});
  EXPECT_EQ(game.GlobalAt("background_x", 0).real(), 50);
  // The view can go down 512 - 216 = 296 and the image 512 - 256 = 256, so the image moves 256 /
  // 296 as fast: at 148, halfway, it is at 128.
  EXPECT_DOUBLE_EQ(game.GlobalAt("background_y", 0).real(), 148.0 * 256 / 296);
  // 16 rows are no taller than the image: no vertical parallax.
  Put("HEIGHT", 16);
  // The new height takes effect through the rebuild; 16 rows are 256 pixels, the image's own
  // height.
  game.Builtin("event_user", {2}, Editor());
  game.Step();
  EXPECT_EQ(game.GlobalAt("background_y", 0).real(), 0);
}

}  // namespace
