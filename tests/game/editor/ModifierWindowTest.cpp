// The modifier window, opened from the toolbar: its item, gun and arrow pages, and the text page
// on which a typed text becomes a text modifier or a destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "tests/game/editor/TextLines.h"
#include "tests/game/editor/ToolbarWindowsFixture.h"

namespace {

using harness::Value;
using toolbarwindows::Button;
using toolbarwindows::kItem;
using toolbarwindows::kModifier;
using game::kControl;
using game::kWhite;

// Drives the modifier window by pressing its buttons and typing keys, then checks what the window
// shows and which brush it arms. A test opens the window, may change page with Tab, and picks
// something with Press or Choose, after which ExpectBrush checks mode, name and layer. On the text
// page an obj_keyreader instance holds the typed text, which Words reads, while MessageBox finds
// the drawn text among the recorded calls. A test that uses MessageBox must therefore first record
// draw_text and draw_set_colour. Loops that arm a brush call Disarm before the next round.
constexpr double kPromptColour = 248 + 192 * 256 + 40 * 65536;  // (248, 192, 40)
constexpr int kBackspace = 8;

// The wrapped preview without the space the wrap leaves after its last word.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A string of spaces only comes back empty; the loop tests empty() before back(), which must not
  // be called on an empty string.
  return s;
}

class ModifierWindowTest : public toolbarwindows::ToolbarWindowsFixture {
 protected:
  CInstance* Window() { return game.First(obj_ewindow_modifier); }
  // Returns from inside the loop at the first match, so the failure is reached only when no tab
  // has the label. ADD_FAILURE does not stop the test, which then goes on with the old page.
  void Tab(const char* label) {
    for (const Button& t : Tabs(Window()))
      if (t.text == label) return Press(t.x, t.y);
    ADD_FAILURE() << "no tab " << label;
  }
  CInstance* OpenText() {
    OpenWindow(kModifier, obj_ewindow_modifier);
    Tab("Text");
    return Window();
  }
  std::string Words() {
    CInstance* reader = game.First(obj_keyreader);
    return reader ? game.Var(reader, "words").text() : std::string("<no text entry>");
  }
  // Left at an empty text and colour -1 when nothing was drawn at the box's position, so a missing
  // message cannot pass for a white one.
  struct Shown {
    std::string text;
    double colour = -1;
  };
  // The text the window's message box draws in the next frame, and its colour.
  Shown MessageBox() {
    // Old calls are dropped so that only this one step is searched. Each use of MessageBox
    // therefore also moves the game on by a frame.
    game.ClearCalls();
    game.Step();
    Shown out;
    // draw_text carries no colour of its own, so the last draw_set_colour before it in call order
    // counts, and white until one is seen.
    double colour = kWhite;
    for (const harness::Call& call : game.Calls()) {
      if (call.name == "draw_set_colour") colour = call.args[0].real();
      if (call.name == "draw_text" && call.args[0].real() == 57 && call.args[1].real() == 66)
        out = {call.args[2].text(), colour};
    }
    return out;
  }
};

TEST_F(ModifierWindowTest, ItOpensOnTheItemModifiersWithFourTabs) {
  CInstance* w = OpenWindow(kModifier, obj_ewindow_modifier);
  EXPECT_EQ(game.Var(w, "text").text(), "Modifier");
  EXPECT_EQ(game.Var(w, "image_index").real(), 0);
  EXPECT_EQ(game.Var(w, "num_options").real(), 4);
  auto icons = Icons(w);
  ASSERT_EQ(icons.size(), 12u);
  for (size_t i = 0; i < icons.size(); ++i) {
    // Icons stand 24 pixels apart, so the twelfth is at 13 + 24 * 11 = 277.
    EXPECT_EQ(icons[i].x, 13 + 24 * double(i));
    EXPECT_EQ(icons[i].y, 63);
    EXPECT_EQ(icons[i].frame, double(i));
    EXPECT_EQ(icons[i].image, spr_editor_modifier_icons);
  }
  EXPECT_EQ(icons.front().text, "Morvel");
  EXPECT_EQ(icons.back().text, "Beanstalk");
  auto tabs = Tabs(w);
  ASSERT_EQ(tabs.size(), 4u);
  // Each tab shows the first frame of its own page: 12 item icons end at frame 11, 13 gun icons at
  // 24 and 10 arrow icons at 34, which leaves 35 for the text page.
  const double xs[] = {253, 277, 301, 325}, frames[] = {0, 12, 25, 35};
  const char* keys[] = {"ITEM", "GUN", "ARROW", "TEXT"};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(tabs[k].x, xs[k]);
    EXPECT_EQ(tabs[k].frame, frames[k]);
    EXPECT_EQ(tabs[k].notify, keys[k]);
  }
  EXPECT_EQ(game.Count(obj_keyreader), 0u);
}

TEST_F(ModifierWindowTest, EachPageAndWhatItsIconsArm) {
  struct Case {
    const char* tab;
    const char* title;
    size_t icons;
    double firstFrame;
    const char* name;  // clicked
    double x;          // where it stands on row 63
    double mode;
    const char* layer;
    double sprite;  // the brush's look
  };
  // The x follows from the icon's place in its row: Star is at index 4 (13 + 96 = 109),
  // Flamethrower at 12 (13 + 288 = 301) and Speed at 5 (13 + 120 = 133).
  const Case cases[] = {
      {"Item", "Modifier - Item", 12, 0, "Star", 109, 1, "MODIFIERS", spr_star},
      {"Gun", "Modifier - Gun", 13, 12, "Flamethrower", 301, 1, "MODIFIERS", spr_flamethrower},
      {"Arrow", "Modifier - Arrow", 10, 25, "Speed", 133, 2, "MARKERS", spr_speedmarker},
  };
  game.Record({"audio_play_sound"});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    CInstance* w = OpenWindow(kModifier, obj_ewindow_modifier);
    Tab(k.tab);
    EXPECT_EQ(game.Var(w, "text").text(), k.title);
    EXPECT_EQ(game.Var(w, "image_index").real(), 0);
    auto icons = Icons(w);
    ASSERT_EQ(icons.size(), k.icons);
    EXPECT_EQ(icons.front().frame, k.firstFrame);
    EXPECT_EQ(icons.back().frame, k.firstFrame + double(k.icons) - 1);
    EXPECT_EQ(WindowButtons(), k.icons + 5);
    // Sounds recorded while opening the window and changing the page must not count towards the
    // single click sound expected below.
    game.ClearCalls();
    // The press closes the window while the loop still runs, which works because the icons were
    // collected beforehand. If no name matched, nothing would be pressed and the brush check would
    // fail.
    for (const Button& b : icons)
      if (b.text == k.name) {
        EXPECT_EQ(b.x, k.x);
        Press(b.x, b.y);
      }
    ExpectBrush(k.mode, k.name, k.layer);
    EXPECT_EQ(game.Var(game.First(obj_editor_sticky), "sprite_index").real(), k.sprite);
    EXPECT_EQ(game.Count(obj_ewindow_modifier), 0u);
    EXPECT_EQ(WindowButtons(), 0u);
    EXPECT_EQ(Played(snd_pistolplus), 1);
    Disarm();
  }
}

TEST_F(ModifierWindowTest, TheTextPageHasABoxTwoButtonsAndOneTextEntry) {
  game.Record({"draw_text", "draw_set_colour"});
  CInstance* w = OpenText();
  EXPECT_EQ(game.Var(w, "text").text(), "Modifier - Text");
  EXPECT_EQ(game.Var(w, "image_index").real(), 6);
  auto buttons = Icons(w);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].text, "Text Modifier");
  EXPECT_EQ(buttons[0].notify, "TEXT:");
  EXPECT_EQ(buttons[0].x, 13);
  EXPECT_EQ(buttons[0].y, 63);
  EXPECT_EQ(buttons[0].frame, 35);
  EXPECT_EQ(buttons[1].text, "Destination Marker");
  EXPECT_EQ(buttons[1].notify, "DESTINATION:");
  EXPECT_EQ(buttons[1].y, 87);
  EXPECT_EQ(buttons[1].frame, 36);
  // An assertion, not an expectation, because the next line reads a variable of the instance.
  ASSERT_EQ(game.Count(obj_keyreader), 1u);
  EXPECT_EQ(game.Var(game.First(obj_keyreader), "mode").real(), 2);
  Shown prompt = MessageBox();
  EXPECT_EQ(prompt.text, "Type some text!");
  // Red is in the lowest byte: 248 + 49152 + 2621440 = 2670840.
  EXPECT_EQ(prompt.colour, kPromptColour);
}

TEST_F(ModifierWindowTest, ATypedTextArmsBehindThePrefixOfTheButton) {
  struct Case {
    const char* typed;
    const char* button;
    const char* armed;
  };
  // The last case shows that a single space counts as typed text and is kept behind the prefix.
  const Case cases[] = {{"Hello", "Text Modifier", "TEXT:Hello"},
                        {"A1", "Destination Marker", "DESTINATION:A1"},
                        {" ", "Text Modifier", "TEXT: "}};
  game.Record({"audio_play_sound"});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.armed);
    OpenText();
    game.Type(k.typed);
    EXPECT_EQ(Words(), k.typed);
    game.ClearCalls();
    Choose(Window(), k.button);
    ExpectBrush(1, k.armed, "MODIFIERS");
    // The window, its buttons and the text entry go in the step of the click.
    EXPECT_EQ(game.Count(obj_ewindow_modifier), 0u);
    EXPECT_EQ(WindowButtons(), 0u);
    EXPECT_EQ(game.Count(obj_keyreader), 0u);
    EXPECT_EQ(Played(snd_pistolplus), 1);
    EXPECT_EQ(Played(snd_wrong), 0);
    Disarm();
  }
}

TEST_F(ModifierWindowTest, NothingTypedOnlySaysWrongUntilTheSoundEnds) {
  game.Record({"draw_text", "draw_set_colour"});
  // One window serves both rounds, since a refused click leaves it open.
  CInstance* w = OpenText();
  for (const char* button : {"Text Modifier", "Destination Marker"}) {
    SCOPED_TRACE(button);
    Choose(w, button);
    EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
    EXPECT_EQ(game.Count(obj_ewindow_modifier), 1u);
    EXPECT_EQ(game.Count(obj_keyreader), 1u);
    EXPECT_EQ(Icons(w).size(), 2u);
    // The warning is expected to last as long as this sound, so the sound must be playing before
    // the message is read.
    ASSERT_TRUE(game.Builtin("audio_is_playing", {snd_wrong}).truth());
    Shown warning = MessageBox();
    EXPECT_EQ(warning.text, "Type something first!");
    EXPECT_EQ(warning.colour, kPromptColour);
    // A second frame shows that the warning stays and is not drawn just once.
    EXPECT_EQ(MessageBox().text, "Type something first!");
    // The sound ends (the mixer plays it in real time, so the test ends it).
    game.Builtin("audio_stop_sound", {snd_wrong});
    EXPECT_EQ(MessageBox().text, "Type some text!");
  }
}

// A refused click plays snd_wrong in place of snd_pistolplus, the sound of a click that arms a
// brush.
TEST_F(ModifierWindowTest, TheClickAloneSoundsForAnEmptyText) {
  game.Record({"audio_play_sound"});
  CInstance* w = OpenText();
  game.ClearCalls();
  Choose(w, "Text Modifier");
  EXPECT_EQ(Played(snd_wrong), 1);
  EXPECT_EQ(Played(snd_pistolplus), 0);
}

TEST_F(ModifierWindowTest, KeysThatTypeNothing) {
  game.Record({"draw_text", "draw_set_colour"});
  OpenText();
  // The preview uses # as its line break, so a typed one must not get into the text.
  game.Type("#");
  game.Press(96);   // keypad 0
  game.Press(107);  // keypad +
  game.KeyDown(kControl);
  game.Type("ab");
  game.KeyUp(kControl);
  game.Step();
  game.Press(kBackspace);  // on the empty text
  EXPECT_EQ(Words(), "");
  EXPECT_EQ(MessageBox().text, "Type some text!");
  // Typing that works afterwards shows that the keys above were ignored, not that the entry had
  // stopped listening.
  game.Type("ok");
  Shown typed = MessageBox();
  EXPECT_EQ(Trimmed(typed.text), "ok");
  EXPECT_EQ(typed.colour, kWhite);
}

TEST_F(ModifierWindowTest, ALongTextWrapsAndStopsAtTheBoxHeight) {
  CInstance* w = OpenText();
  const std::string sentence = "the quick brown fox jumps over the lazy dog and ";
  std::string typed;
  size_t before = 0;
  // Type until a character is refused.
  for (int round = 0; round < 8; ++round) {
    game.Type(sentence);
    typed = Words();
    // Each full round adds 48 characters, so a total below 48, 96 and so on means that some were
    // refused.
    if (typed.size() < before + sentence.size()) break;
    before = typed.size();
  }
  // Also keeps typed.size() - 1 below from wrapping round on an empty text.
  ASSERT_FALSE(typed.empty());
  EXPECT_LT(typed.size(), 8 * sentence.size()) << "nothing was refused";
  EXPECT_EQ(typed.find('#'), std::string::npos);
  std::string preview = game.Var(w, "message_preview").text();
  ASSERT_NE(preview.find('#'), std::string::npos) << "the preview did not wrap";
  // string_height measures in the current font, so the font has to be set before the preview is
  // measured.
  game.Builtin("draw_set_font", {game.Global("font")});
  EXPECT_LT(game.Builtin("string_height", {preview}).real(), 54);
  EXPECT_LE(textlines::Widest(game, preview), 292);
  // Backspace still works on a full box.
  game.Press(kBackspace);
  EXPECT_EQ(Words(), typed.substr(0, typed.size() - 1));
  Choose(w, "Text Modifier");
  ExpectBrush(1, "TEXT:" + typed.substr(0, typed.size() - 1), "MODIFIERS");
}

TEST_F(ModifierWindowTest, LeavingOrReopeningTheTextPageLosesTheText) {
  game.Record({"draw_text", "draw_set_colour"});
  for (const char* away : {"Item", "Text"}) {
    SCOPED_TRACE(away);
    // The same window stays open through the tab changes, so w remains usable until Close.
    CInstance* w = OpenText();
    game.Type("Hi");
    EXPECT_EQ(Trimmed(game.Var(w, "message_preview").text()), "Hi");
    Tab(away);
    if (std::string(away) == "Item") {
      EXPECT_EQ(game.Count(obj_keyreader), 0u);
      EXPECT_EQ(Icons(w).size(), 12u);
      Tab("Text");
    }
    // Exactly one: pressing the Text tab again must not leave the old entry beside a new one.
    EXPECT_EQ(game.Count(obj_keyreader), 1u);
    EXPECT_EQ(Words(), "");
    EXPECT_EQ(game.Var(w, "message_preview").text(), "");
    EXPECT_EQ(MessageBox().text, "Type some text!");
    Choose(w, "Close");
  }
}

TEST_F(ModifierWindowTest, CloseTakesTheTextEntryAndArmsNothing) {
  game.Record({"audio_play_sound"});
  CInstance* w = OpenText();
  game.Type("Hi");
  game.ClearCalls();
  Choose(w, "Close");
  EXPECT_EQ(game.Count(obj_ewindow_modifier), 0u);
  EXPECT_EQ(game.Count(obj_keyreader), 0u);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
  EXPECT_EQ(WindowButtons(), 0u);
  // Close makes the same sound as a successful choice, so only the missing obj_editor_sticky shows
  // that nothing was armed.
  EXPECT_EQ(Played(snd_pistolplus), 1);
}

TEST_F(ModifierWindowTest, TheItemWindowsGunIsAnObjectWhereTheModifiersIsAModifier) {
  CInstance* w = OpenWindow(kItem, obj_ewindow_item);
  // Tab looks only in the modifier window, so the item window's tab is found and pressed here.
  for (const Button& t : Tabs(w))
    if (t.text == "Gun") Press(t.x, t.y);
  Choose(w, "Flamethrower");
  // The name is the same in both windows; mode and layer tell them apart, 0 on OBJECTS here and 1
  // on MODIFIERS below.
  ExpectBrush(0, "Flamethrower", "OBJECTS");
  Disarm();
  OpenWindow(kModifier, obj_ewindow_modifier);
  Tab("Gun");
  Choose(Window(), "Flamethrower");
  ExpectBrush(1, "Flamethrower", "MODIFIERS");
}

}  // namespace
