// The music, background and section windows: their grids, applying a choice, and creating,
// deleting and switching sections with every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/editor/BrushWindowsFixture.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Creates the choice and section windows directly, sends them a choice and checks what changes in
// the section map, the editor, the sounds and the room. A window's buttons carry its id in
// notifyto, and Buttons() finds them by it; Press() delivers a choice without the mouse, by
// setting note and running user event 0. Closing a window or switching sections is checked after a
// further step. The section window also takes a typed name, kept in a key reader that it points
// to.
struct ShownButton {
  double id, x, y;
  std::string notify;
  double image, frame, sprite;
};

class ChoiceWindowTest : public brushwindows::BrushWindowsFixture {
 protected:
  // Skips the toolbar, so it sets by hand the window's title and ready 2, the editor's value while
  // a window is open. It does not step.
  CInstance* Open(int32_t object, const char* label) {
    CInstance* w = game.Create(object, 0, 0);
    game.SetVar(w, "text", label);
    game.SetVar(Editor(), "ready", 2);
    return w;
  }
  // Takes only the buttons that report to this window and returns copies, which stay usable after
  // the instances are gone.
  std::vector<ShownButton> Buttons(CInstance* w) {
    std::vector<ShownButton> out;
    double id = game.Var(w, "id").real();
    for (CInstance* b : game.Instances(obj_button)) {
      Value owner = game.Var(b, "notifyto");
      // notifyto need not hold a number, so that is checked before real().
      if (!owner.isNumber() || owner.real() != id) continue;
      out.push_back({game.Var(b, "id").real(), game.Var(b, "x").real(), game.Var(b, "y").real(),
                     game.Var(b, "notify").text(), game.Var(b, "image").real(), game.Var(b, "frame").real(),
                     game.Var(b, "sprite_index").real()});
    }
    // Ids grow as instances are created, so this is creation order, which the tests index by.
    std::sort(out.begin(), out.end(), [](const ShownButton& a, const ShownButton& b) { return a.id < b.id; });
    return out;
  }
  void Press(CInstance* w, const std::string& key) {
    game.SetVar(w, "note", key);
    game.Builtin("event_user", {0}, w);
  }
  int Count(const char* builtin, double firstArg) { return harness::CountCalls(game, builtin, firstArg); }
  Value SectionValue(const char* key) { return game.Builtin("ds_map_find_value", {game.Var(Editor(), "section_data"), key}); }
};

// ---------------------------------------------------------------- music and background

TEST_F(ChoiceWindowTest, TheChoiceGrids) {
  struct Case {
    int32_t object;
    int32_t icons;
    size_t count;
    std::vector<std::string> secondRow;
  };
  // A row holds 15 icons, so 18 tunes leave 3 for the second row and 25 backdrops leave 10.
  const Case cases[] = {
      {obj_ewindow_music, spr_editor_music_icons, 18, {"Dramatic", "Fort", "Smithy"}},
      {obj_ewindow_background, spr_editor_background_icons, 25,
       {"Metal", "Ghost House", "Ice", "Forest", "Red Forest", "Pipes", "Storm", "Cabin", "Volcano", "Fort"}},
  };
  for (const Case& k : cases) {
    CInstance* w = Open(k.object, "Window");
    EXPECT_EQ(game.Var(w, "image_index").real(), 1);
    EXPECT_EQ(game.Var(w, "num_options").real(), 0);
    std::vector<ShownButton> icons;
    for (const ShownButton& b : Buttons(w))
      if (b.notify != "CLOSE") icons.push_back(b);
    ASSERT_EQ(icons.size(), k.count);
    for (size_t i = 0; i < k.count; ++i) {
      EXPECT_EQ(icons[i].frame, double(i));
      EXPECT_EQ(icons[i].image, k.icons);
      EXPECT_EQ(icons[i].x, 13 + 24 * (i % 15));
    }
    for (size_t i = 0; i < k.secondRow.size(); ++i) {
      EXPECT_EQ(icons[15 + i].notify, k.secondRow[i]);
      EXPECT_EQ(icons[15 + i].y, 87);
    }
    Press(w, "CLOSE");
    game.Step();
    EXPECT_EQ(WindowButtons(), 0u);
  }
}

TEST_F(ChoiceWindowTest, AnotherTuneReplacesTheSectionsMusicAndPlaysLooping) {
  // The tune the editor holds as current; choosing another has to stop this one.
  game.SetVar(Editor(), "music", Sick);
  game.Record({"audio_play_sound", "audio_stop_sound", "ds_map_replace"});
  Press(Open(obj_ewindow_music, "Music"), "Horror");
  game.Step();
  EXPECT_EQ(SectionValue("MUSIC").text(), "Horror");
  EXPECT_EQ(game.Var(Editor(), "music").real(), snd_horror);
  EXPECT_EQ(Count("audio_stop_sound", Sick), 1);
  ASSERT_EQ(Count("audio_play_sound", snd_horror), 1);
  for (const harness::Call& call : game.Calls())
    if (call.name == "audio_play_sound" && call.args[0].real() == snd_horror) {
      EXPECT_EQ(call.args[1].real(), 99);
      EXPECT_TRUE(call.args[2].truth());
    }
  EXPECT_EQ(Count("audio_play_sound", snd_pistolplus), 1);
  EXPECT_EQ(game.Count(obj_ewindow_music), 0u);
}

TEST_F(ChoiceWindowTest, TheSameTuneChangesNothingButCloses) {
  // The editor holds Horror as its tune while the section map still says Sick. Choosing Horror
  // writes nothing, so what counts as the same tune goes by the editor's music variable and not by
  // the map.
  game.SetVar(Editor(), "music", snd_horror);
  game.Record({"audio_play_sound", "audio_stop_sound", "ds_map_replace"});
  for (const char* key : {"Horror", "CLOSE"}) {
    // Each key gets its own log, so a single recorded call means no stop, no new tune and no write
    // to the map.
    game.ClearCalls();
    Press(Open(obj_ewindow_music, "Music"), key);
    game.Step();
    EXPECT_EQ(SectionValue("MUSIC").text(), "Sick") << key;
    EXPECT_EQ(game.Calls().size(), 1u) << key;  // the click alone
    EXPECT_EQ(Count("audio_play_sound", snd_pistolplus), 1) << key;
    EXPECT_EQ(game.Count(obj_ewindow_music), 0u);
  }
}

// The old animation stops; an animated backdrop starts its own.
TEST_F(ChoiceWindowTest, ABackdropIsShownAndWrittenEveryTimeAndStopsAnAnimation) {
  struct Case {
    const char* name;
    int32_t background;
    size_t animators;
  };
  // Wall comes twice to show that choosing the backdrop already shown still writes it.
  for (Case k : {Case{"Ice", bg_ice_0, 1}, Case{"Wall", bg_classic, 0}, Case{"Wall", bg_classic, 0}}) {
    // Stands for the previous backdrop's animation. With Ice the count must end at 1, so the old
    // animator is gone and one new one runs; with Wall it must end at 0.
    game.Create(obj_bganimator, 0, 0);
    // A value that no case uses, so a skipped write would be noticed.
    game.Builtin("ds_map_replace", {game.Var(Editor(), "section_data"), "BACKGROUND", "x"});
    Press(Open(obj_ewindow_background, "Background"), k.name);
    game.Step();
    EXPECT_EQ(SectionValue("BACKGROUND").text(), k.name);
    EXPECT_EQ(game.GlobalAt("background_index", 0).real(), k.background) << k.name;
    EXPECT_EQ(game.Count(obj_bganimator), k.animators) << k.name;
    EXPECT_EQ(game.Count(obj_ewindow_background), 0u);
  }
}

// ---------------------------------------------------------------- sections

class SectionWindowTest : public ChoiceWindowTest {
 protected:
  CInstance* OpenSections() { return Open(obj_ewindow_section, "Sections"); }
  CInstance* Window() { return game.First(obj_ewindow_section); }
  // readkeys holds the id of the window's key reader, whose words are the typed text. Setting them
  // skips the keyboard, and a section window has to be open.
  void TypeName(const std::string& name) { game.SetVar(game.ById(game.Var(Window(), "readkeys").real()), "words", name); }
  std::string Typed() { return game.Var(game.ById(game.Var(Window(), "readkeys").real()), "words").text(); }
  void AddSections(int n) {
    for (int i = 0; i < n; ++i) game.Script("scr_level_add_section", {"Extra" + std::to_string(i)});
  }
  // Sections are the keys of leveldata, so a new level counts 1, for Main.
  double Sections() { return game.Builtin("ds_map_size", {game.Global("leveldata")}).real(); }
  // Tells them by height: the close button is at y 39 and the two commands are at 63, while the
  // section rows start at 87.
  std::vector<ShownButton> SectionButtons() {
    std::vector<ShownButton> out;
    for (const ShownButton& b : Buttons(Window()))
      if (b.y > 80) out.push_back(b);
    return out;
  }
};

TEST_F(SectionWindowTest, ANewLevelShowsMainAndTheCommands) {
  CInstance* w = OpenSections();
  EXPECT_EQ(game.Var(w, "image_index").real(), 0);
  EXPECT_EQ(game.Var(w, "error").text(), "");
  EXPECT_EQ(game.Count(obj_keyreader), 1u);
  auto all = Buttons(w);
  ASSERT_EQ(all.size(), 4u);
  struct Want {
    double x, y;
    const char* notify;
    int32_t sprite, image;
    double frame;
  };
  // In creation order. Commands begin with "?", while a section's button carries the bare name in
  // the same field.
  const Want want[] = {{349, 39, "?CLOSE", spr_button, spr_editor_top_icons, 14},
                       {13, 63, "?DELETE SECTION", spr_button_l, spr_check_x, 1},
                       {288, 63, "?CREATE SECTION", spr_button_l, spr_check_x, 0},
                       {13, 87, "Main", spr_button, spr_editor_top_icons, 13}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].x, want[i].x) << i;
    EXPECT_EQ(all[i].y, want[i].y) << i;
    EXPECT_EQ(all[i].notify, want[i].notify) << i;
    EXPECT_EQ(all[i].sprite, want[i].sprite) << i;
    EXPECT_EQ(all[i].image, want[i].image) << i;
    EXPECT_EQ(all[i].frame, want[i].frame) << i;
  }
}

TEST_F(SectionWindowTest, EveryRefusalHasItsMessage) {
  struct Case {
    const char* command;
    const char* typed;
    const char* message;
    const char* typedAfter;
  };
  const Case cases[] = {
      {"?DELETE SECTION", "", "Type something first!", ""},
      {"?DELETE SECTION", "Main", "Cannot delete Main!", ""},
      {"?DELETE SECTION", "Nowhere", "Section does not exist!", ""},
      {"?CREATE SECTION", "", "Type something first!", ""},
      {"?CREATE SECTION", "Main", "Section already exists!", ""},
  };
  game.Record({"audio_play_sound"});
  OpenSections();
  for (const Case& k : cases) {
    // Each case counts its own sounds: a refusal plays snd_wrong once and not the usual click.
    game.ClearCalls();
    TypeName(k.typed);
    Press(Window(), k.command);
    EXPECT_EQ(game.Var(Window(), "error").text(), k.message) << k.command << " " << k.typed;
    EXPECT_EQ(Typed(), k.typedAfter);
    EXPECT_EQ(Count("audio_play_sound", snd_wrong), 1);
    EXPECT_EQ(Count("audio_play_sound", snd_pistolplus), 0);
    EXPECT_EQ(Sections(), 1);
  }
}

TEST_F(SectionWindowTest, SeventyFiveSectionsAtMost) {
  // 73 and Main make 74, so exactly one more fits.
  AddSections(73);
  OpenSections();
  TypeName("Last");
  Press(Window(), "?CREATE SECTION");
  EXPECT_EQ(Sections(), 75);
  EXPECT_EQ(SectionButtons().size(), 75u);
  // image_index is the number of the last row, counted from 0: (75 - 1) / 15 = 4.
  EXPECT_EQ(game.Var(Window(), "image_index").real(), 4);
  TypeName("One too many");
  Press(Window(), "?CREATE SECTION");
  EXPECT_EQ(game.Var(Window(), "error").text(), "Too many sections!");
  EXPECT_EQ(Typed(), "");
  EXPECT_EQ(Sections(), 75);
}

TEST_F(SectionWindowTest, CreatingAddsAButtonAndStaysOnTheSection) {
  game.Record({"audio_play_sound"});
  // 14 and Main fill one row of 15. The 16th button starts the next row, at x 13 and y 87 + 24 =
  // 111, and image_index goes from 0 to 1.
  AddSections(14);
  OpenSections();
  EXPECT_EQ(game.Var(Window(), "image_index").real(), 0);
  TypeName("main");  // another name than "Main"
  Press(Window(), "?CREATE SECTION");
  auto buttons = SectionButtons();
  ASSERT_EQ(buttons.size(), 16u);
  EXPECT_EQ(buttons[15].x, 13);
  EXPECT_EQ(buttons[15].y, 111);
  EXPECT_EQ(game.Var(Window(), "image_index").real(), 1);
  EXPECT_TRUE(game.Builtin("ds_map_exists", {game.Global("leveldata"), "main"}).truth());
  EXPECT_EQ(Typed(), "");
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(Count("audio_play_sound", snd_pistolplus), 1);
  // Only "Main" shows the main icon, and only the exact name "Main" is kept from deletion.
  int mains = 0;
  for (const ShownButton& b : buttons) mains += b.frame == 13;
  EXPECT_EQ(mains, 1);
  TypeName("main");
  Press(Window(), "?DELETE SECTION");
  EXPECT_FALSE(game.Builtin("ds_map_exists", {game.Global("leveldata"), "main"}).truth());
  EXPECT_EQ(SectionButtons().size(), 15u);
  // The deleted section was not the one being edited, so the window stays open; deleting the
  // edited one restarts the room.
  EXPECT_EQ(game.Count(obj_ewindow_section), 1u);
}

TEST_F(SectionWindowTest, DeletingTheEditedSectionGoesBackToMain) {
  AddSections(2);
  // Changing the global is enough for the window to take Extra1 as the edited section.
  game.SetGlobal("section", "Extra1");
  OpenSections();
  game.Create(obj_editor_fill_tool, 0, 0);  // gone when the room restarts
  TypeName("Extra1");
  Press(Window(), "?DELETE SECTION");
  game.Step();
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(Sections(), 2);
  EXPECT_EQ(game.Count(obj_editor_fill_tool), 0u);
  EXPECT_EQ(game.Count(obj_ewindow_section), 0u);
  EXPECT_EQ(game.Count(obj_keyreader), 0u);
}

TEST_F(SectionWindowTest, AClickOnASectionSwitchesToIt) {
  AddSections(1);
  OpenSections();
  game.Create(obj_editor_fill_tool, 0, 0);
  // Index 1 is the button after Main. It is a copy, so its notify can still be read once the room
  // has restarted.
  ShownButton extra = SectionButtons()[1];
  SetScreen(int(extra.x) + 4, int(extra.y) + 4);
  // Goes through the mouse instead of Press(): the pointer rests on the button for a step, the
  // button is held for a step, and after the release two steps leave time for the switch.
  game.Step();
  game.MouseDown(1);
  game.Step();
  game.MouseUp(1);
  game.Step(2);
  EXPECT_EQ(game.Global("section").text(), extra.notify);
  EXPECT_EQ(game.Count(obj_editor_fill_tool), 0u);
  EXPECT_EQ(game.Count(obj_ewindow_section), 0u);
}

TEST_F(SectionWindowTest, CloseTakesTheButtonsAndTheTextField) {
  OpenSections();
  Press(Window(), "?CLOSE");
  game.Step();
  EXPECT_EQ(game.Count(obj_ewindow_section), 0u);
  // The buttons and the key reader are instances of their own, so removing the window alone would
  // leave them behind.
  EXPECT_EQ(WindowButtons(), 0u);
  EXPECT_EQ(game.Count(obj_keyreader), 0u);
}

TEST_F(SectionWindowTest, TheTextBoxShowsTheNameTheRefusalOrTheHint) {
  OpenSections();
  game.Record({"draw_text"});
  // Steps once and returns the text drawn at (192, 70), where the box writes. Other texts are
  // ignored, the last match wins, and nothing drawn there gives an empty string.
  auto shown = [&] {
    game.ClearCalls();
    game.Step();
    std::string text;
    for (const harness::Call& call : game.Calls())
      if (call.args.size() == 3 && call.args[0].real() == 192 && call.args[1].real() == 70) text = call.args[2].text();
    return text;
  };
  EXPECT_EQ(shown(), "Type a section name!");
  Press(Window(), "?DELETE SECTION");
  EXPECT_EQ(shown(), "Type something first!");
  // The refusal left the field empty, so the box shows just the new letter.
  game.Type("b");  // typing hides the message at once
  EXPECT_EQ(shown(), "b");
}

}  // namespace
