// The toolbar's actions, pressed with the mouse: windows, Clear Selection, Save, Play and Quit.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

// Toolbar buttons are 24 pixels apart from x 13 at y 7, so button 10 (Settings) is clicked at x
// 253 and button 14 (Quit) at x 349.
class ToolbarTest : public EditorFixture {
 protected:
  // Presses toolbar button i.
  void Tool(int i) { Press(13 + 24 * i, 7); }
};

TEST_F(ToolbarTest, WindowButtonsOpenTheirWindowTitledWithTheCaption) {
  struct Case {
    int button;
    int32_t window;
    const char* title;
  };
  // The index is the button's place on the toolbar. Buttons 11 to 14 are absent because they are
  // not plain window openers with a caption as title; the other tests deal with them.
  const Case cases[] = {
      {0, obj_ewindow_control, "Control"}, {1, obj_ewindow_tile, "Tiles"},
      {2, obj_ewindow_item, "Item"},       {3, obj_ewindow_block, "Block"},
      {4, obj_ewindow_enemy, "Enemy"},     {5, obj_ewindow_warp, "Warp"},
      {6, obj_ewindow_modifier, "Modifier"}, {7, obj_ewindow_music, "Music"},
      {8, obj_ewindow_background, "Background"}, {9, obj_ewindow_section, "Sections"},
      {10, obj_ewindow_settings, "Settings"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    game.Record({"audio_play_sound"});
    // Escape closes whatever the last case opened, so the toolbar is free again.
    game.Press(27);
    // Drops the sounds recorded while closing the last window, so the single snd_pistol belongs to
    // this click.
    game.ClearCalls();
    Tool(c.button);
    // The count on obj_editor_window takes in the specific window objects, so one means that no
    // earlier window is still open.
    ASSERT_EQ(game.Count(obj_editor_window), 1u);
    CInstance* window = game.First(c.window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(game.Var(window, "x").real(), 0);
    EXPECT_EQ(game.Var(window, "y").real(), 0);
    EXPECT_EQ(game.Var(window, "text").text(), c.title);
    EXPECT_EQ(Played(snd_pistol), 1);
  }
}

// The second request goes to the editor as a note, not as a click. A different id with a count of
// one proves that the old window was replaced, not kept or joined by another.
TEST_F(ToolbarTest, PressingTilesAgainReplacesTheOpenWindow) {
  Open();
  Tool(1);
  double first = game.Var(game.First(obj_ewindow_tile), "id").real();
  // The toolbar still answers under an open window (the window frame does not cover it).
  game.Builtin("event_user", {0}, [&] {
    // The lambda is an argument of the call, so the note is written before the event runs.
    game.SetVar(Editor(), "note", "Tiles");
    return Editor();
  }());
  ASSERT_EQ(game.Count(obj_editor_window), 1u);
  EXPECT_NE(game.Var(game.First(obj_ewindow_tile), "id").real(), first);
}

// The notes are matched by exact case: "tiles" and "SAVE" count as unknown. Even so they close the
// window and drop the brush, just without the sound.
TEST_F(ToolbarTest, ClearSelectionAndUnknownNotesOnlyCloseAndDisarm) {
  struct Case {
    const char* note;
    int magic;
  };
  Open();
  for (const Case& c : {Case{"Clear Selection", 1}, Case{"tiles", 0}, Case{"SAVE", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.note);
    // Made anew for each case, so the zero counts below are the work of this note.
    game.Create(obj_ewindow_settings, 0, 0);
    game.Create(obj_editor_sticky, 0, 0);
    game.Record({"audio_play_sound"});
    game.ClearCalls();
    game.SetVar(Editor(), "note", c.note);
    game.Builtin("event_user", {0}, Editor());
    EXPECT_EQ(game.Count(obj_editor_window), 0u);
    EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
    EXPECT_EQ(Played(snd_magic), c.magic);
    // Rules out any other sound as well, since nothing but audio_play_sound is recorded.
    EXPECT_EQ(game.Calls().size(), size_t(c.magic));
    EXPECT_EQ(game.Room(), rm_editor);
  }
}

TEST_F(ToolbarTest, SaveDropsTheBrushWritesTheLevelAndWhistles) {
  Open([&] { PutCell("TILES", "10,3", "2,3"); });
  game.Create(obj_editor_sticky, 0, 0);
  game.Record({"audio_play_sound"});
  Tool(12);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
  // The key is searched for with its quotes, as it stands in the JSON.
  EXPECT_NE(game.ReadSave("Level/t.json").find("\"10,3\""), std::string::npos);
  EXPECT_EQ(Played(snd_whistle), 1);
  EXPECT_EQ(Played(snd_wrong), 0);
}

// A refused name must leave the earlier file untouched, play snd_wrong instead of the whistle, and
// show a message containing "not saved"; the rest of the wording is free.
TEST_F(ToolbarTest, FailedSaveKeepsTheOldFileAndSaysSo) {
  Open();
  game.WriteSave("Level/t.json", "old");
  // A name that cannot be a file name is refused before anything is written.
  game.SetGlobal("levelname", "../t");
  game.Record({"audio_play_sound", "show_message"});
  Tool(12);
  EXPECT_EQ(game.ReadSave("Level/t.json"), "old");
  EXPECT_EQ(Played(snd_whistle), 0);
  EXPECT_EQ(Played(snd_wrong), 1);
  bool told = false;
  for (const harness::Call& call : game.Calls())
    if (call.name == "show_message") told = call.args[0].text().find("not saved") != std::string::npos;
  EXPECT_TRUE(told);
}

// Play must work on the document in memory and begin in Main, even while another section is being
// edited. No level file exists afterwards.
TEST_F(ToolbarTest, PlayStartsTheUnsavedDocumentInMainFromAnySection) {
  Open([&] {
    game.Script("scr_level_add_section", {"Cave"});
    game.SetGlobal("section", "Cave");
  });
  // Makes sure that the editor really opened on Cave; otherwise the later check for Main would
  // prove nothing.
  ASSERT_EQ(game.Var(Editor(), "section_data").real(),
            game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Cave"}).real());
  // Leftovers of an earlier run, set to values that differ from the reset ones so that the reset
  // can be seen.
  game.SetGlobal("gamemode", 1);
  game.SetGlobal("checkpoint_x", 64);
  game.Record({"audio_play_sound"});
  Tool(13);
  game.Step(2);
  EXPECT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(game.Global("gamemode").real(), 0);
  EXPECT_EQ(game.Global("checkpoint_x").real(), -4);  // scr_clearvars ran
  EXPECT_EQ(Played(snd_pistolplus), 1);
  EXPECT_EQ(game.ReadSave("Level/t.json"), "");
}

// Unlike the window buttons, Quit does not write its caption over the window's title, which holds
// a question.
TEST_F(ToolbarTest, QuitOnlyOpensTheQuitWindowAndLeavesItsTitleAlone) {
  Open();
  Tool(14);
  ASSERT_EQ(game.Count(obj_editor_window), 1u);
  CInstance* quit = game.First(obj_ewindow_quit);
  ASSERT_NE(quit, nullptr);
  EXPECT_NE(game.Var(quit, "text").text(), "Quit");
  // More steps than the two that the room changes elsewhere are given, so a room change started by
  // the click would show here.
  game.Step(3);
  EXPECT_EQ(game.Room(), rm_editor);
}

}  // namespace
