// Dialogs without a window: text wrapping, fitting a dialog to its text, keys, typing and clicks, the
// drawn picture, and the register of open dialogs with its answers.
#include "platform/window/Dialog.h"
#include "platform/window/Dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zb::window;

namespace {

// Drives dialogs without a window: they are built from templates, given keys, characters and mouse
// positions, and drawn into a pixel buffer that the tests sample. SetUp installs a made-up font of
// fixed 8 x 13 cells, so that line breaks, control sizes and pixel positions can be worked out by
// hand. The last test goes through the register instead, where a press reaches a callback by the
// dialog's handle and modal answers wait in a queue.
constexpr uint32_t kInk = 0xFF000000u, kAccent = 0xFF0078D7u, kWhite = 0xFFFFFFFFu, kGrey = 0xFFADADADu;

// A font of 8 x 13 cells, 32 to a row; each glyph a pattern of its own, the space empty.
DialogFont TestFont() {
  DialogFont f;
  f.width = 256;
  f.height = 52;
  f.alpha.assign(size_t(f.width * f.height), 0);
  // Codes 32 to 136 give 105 glyphs, which need four rows of 32 and so the height of 52. For 'A'
  // (65) i is 33, which puts its cell at u = 8, v = 13.
  for (int c = 32; c < 137; ++c) {
    int i = c - 32, u = (i % 32) * 8, v = (i / 32) * 13;
    f.glyphs.push_back({uint8_t(u), uint8_t(v), 8, 13});
    // The space still has a glyph, so it takes up width, but it leaves no ink for InkIn to find.
    if (c == ' ') continue;
    // The pattern keeps clear of the cell's edges, so ink found in one 13-pixel row belongs to
    // that line of text and not to its neighbour.
    for (int y = 2; y < 12; ++y)
      for (int x = 1; x < 7; ++x)
        if ((x + y + c) % 3 == 0) f.alpha[size_t((v + y) * f.width + u + x)] = 255;
  }
  return f;
}

class DialogTest : public ::testing::Test {
 protected:
  // Templates are laid out in font cells, so the font has to be set before a test builds a dialog.
  void SetUp() override { Dialog_SetFont(TestFont()); }
  static std::vector<uint32_t> Picture(const Dialog& d) {
    std::vector<uint32_t> px(size_t(d.width * d.height), 0);
    d.Draw(px.data());
    return px;
  }
  static uint32_t At(const Dialog& d, const std::vector<uint32_t>& px, int x, int y) {
    return px[size_t(y * d.width + x)];
  }
  // Whether any pixel of the rows [y0, y1) within [x0, x1) is ink.
  static bool InkIn(const Dialog& d, const std::vector<uint32_t>& px, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(d, px, x, y) == kInk) return true;
    return false;
  }
  static std::vector<uint32_t> Crop(const Dialog& d, const std::vector<uint32_t>& px, const DialogControl& c) {
    std::vector<uint32_t> out;
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) out.push_back(At(d, px, x, y));
    return out;
  }
};

TEST_F(DialogTest, TextWrapsAtBreaksThenSpacesThenCharacters) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {""}},
      {"one two three", {"one two", "three"}},
      {"a\rb\r\nc\nd", {"a", "b", "c", "d"}},
      {"\r", {"", ""}},
      {"abcdefghijklm", {"abcdefghij", "klm"}},
      {"abc      ", {"abc"}},
      {"ab cdefghijklmnop", {"ab", "cdefghijkl", "mnop"}},
  };
  // 80 pixels hold ten characters. "one two three" breaks at the last space that fits, "\r\n"
  // counts as one break, spaces at the end vanish, and the 14-letter word moves to a new line
  // before it is cut after ten.
  for (const Case& c : cases) EXPECT_EQ(Dialog_WrapText(c.text, 80), c.lines) << c.text;
}

TEST_F(DialogTest, TemplatesAreLaidOutInFontCells) {
  Dialog d(Dialog_Template(DialogForm::InputQuery));
  EXPECT_EQ(d.width, 638);   // 319 units of a quarter of 8 px
  EXPECT_EQ(d.height, 120);  // 74 units of an eighth of 13 px
  DialogControl* ok = d.Find(1);
  ASSERT_TRUE(ok);
  EXPECT_EQ((std::vector<int>{ok->x, ok->y, ok->w, ok->h}), (std::vector<int>{410, 86, 100, 23}));
  EXPECT_EQ(Dialog(Dialog_Template(DialogForm::LoginAsync)).title, "Login");
}

TEST_F(DialogTest, LongLinesGrowTheDialogSoEveryLineShowsAndOkMovesDownAsMuch) {
  Dialog d(Dialog_Template(DialogForm::MessageAsync));
  std::string paragraph;
  // 558 pixels hold 69 characters, just enough for 14 words with the spaces between them, so 30
  // words wrap as 14, 14 and 2.
  for (int i = 0; i < 30; ++i) paragraph += "word ";  // 150 characters: three lines of the 558 px control
  std::string text = paragraph + "\r" + paragraph + "\r" + paragraph;
  int height = d.height, okY = d.Find(1)->y, staticY = d.Find(1084)->y, staticH = d.Find(1084)->h;
  // Setting the text does not resize anything here; the fit is a separate call, given the same
  // text and the buttons to move.
  d.SetText(1084, text);
  Dialog_FitText(d, text, 1084, {1});
  int grown = 12 * 13 - staticH;  // nine lines and one line under each paragraph
  EXPECT_GT(grown, 0);
  EXPECT_EQ(d.Find(1084)->h, 12 * 13);
  EXPECT_EQ(d.height, height + grown);
  EXPECT_EQ(d.Find(1)->y, okY + grown);
  EXPECT_EQ(d.Find(1084)->y, staticY);
  std::vector<uint32_t> px = Picture(d);
  const DialogControl& s = *d.Find(1084);
  // Each of the nine lines must show ink in its own row, so text cut off at the bottom would be
  // noticed; the spare lines stay below them.
  for (int line = 0; line < 9; ++line)
    EXPECT_TRUE(InkIn(d, px, s.x, s.x + s.w, s.y + line * 13, s.y + (line + 1) * 13)) << "line " << line;
  EXPECT_GE(d.Find(1)->y, s.y + s.h) << "OK stays below the text";
}

TEST_F(DialogTest, AShortQuestionShrinksTheDialog) {
  Dialog d(Dialog_Template(DialogForm::Question));
  int height = d.height, yesY = d.Find(1066)->y, noY = d.Find(1067)->y, oldH = d.Find(1068)->h;
  Dialog_FitText(d, "Quit?", 1068, {1066, 1067});
  // Two lines are 26 pixels, less than the template gives the text, so the change is negative and
  // both buttons move up by it.
  int change = 2 * 13 - oldH;  // the line and one under it
  EXPECT_LT(change, 0);
  EXPECT_EQ(d.height, height + change);
  EXPECT_EQ(d.Find(1066)->y, yesY + change);
  EXPECT_EQ(d.Find(1067)->y, noY + change);
  Dialog_FitText(d, "x", 4242, {1066});  // no such control: nothing changes
  EXPECT_EQ(d.height, height + change);
}

TEST_F(DialogTest, EnterPressesTheDefaultEscapeCancelsAndTabMovesTheFocus) {
  struct Case {
    DialogForm form;
    std::vector<int> keys;  // a negative key is held with shift
    int pressed;
  } cases[] = {
      {DialogForm::InputQuery, {13}, 1},          {DialogForm::InputQuery, {27}, 2},
      {DialogForm::Question, {13}, 1066},         {DialogForm::Question, {27}, 1067},
      {DialogForm::MessageAsync, {13}, 1},        {DialogForm::MessageAsync, {27}, 1},
      {DialogForm::LoginAsync, {13}, 1},          {DialogForm::LoginAsync, {27}, 2},
      {DialogForm::Question, {9, 13}, 1067},      {DialogForm::Question, {9, 32}, 1067},
      {DialogForm::LoginAsync, {9, 13}, 1},       {DialogForm::LoginAsync, {-9, 13}, 2},
      {DialogForm::InputQuery, {13, 27}, 1},      {DialogForm::InputQuery, {65}, 0},
  };
  // Enter presses the focused button if there is one, otherwise the default: one Tab in the
  // question reaches the second button, but in the login form only the next edit. Shift+Tab from
  // the first edit wraps round to Cancel. After {13, 27} the first press stands.
  for (const Case& c : cases) {
    Dialog d(Dialog_Template(c.form));
    for (int k : c.keys) d.KeyDown(k < 0 ? -k : k, k < 0);
    EXPECT_EQ(d.Pressed(), c.pressed) << int(c.form) << " first key " << c.keys[0];
  }
}

TEST_F(DialogTest, EditsTakeTypingAndEditingKeys) {
  Dialog d(Dialog_Template(DialogForm::LoginAsync));
  EXPECT_EQ(d.FocusedId(), 1070);
  for (char ch : std::string("bob")) d.Char(uint16_t(ch));
  // Control characters add nothing to the text; Backspace and the like act through KeyDown
  // instead.
  for (uint16_t control : {8, 9, 13, 27, 127}) d.Char(control);
  EXPECT_EQ(d.Text(1070), "bob");
  // Backspace leaves "bo", Home moves the caret to the front, 'x' makes "xbo", and Delete takes
  // the 'b' after the caret.
  d.KeyDown(8, false);
  d.KeyDown(36, false);
  d.Char('x');
  d.KeyDown(46, false);
  EXPECT_EQ(d.Text(1070), "xo");
  d.KeyDown(35, false);
  // Characters come in as UTF-16 units: the high half has to wait for the low one, and the pair
  // becomes one character of four UTF-8 bytes, which a single Backspace removes whole.
  d.Char(0xD83D);
  d.Char(0xDE00);
  EXPECT_EQ(d.Text(1070), "xo\xF0\x9F\x98\x80");
  d.KeyDown(8, false);
  EXPECT_EQ(d.Text(1070), "xo");
  d.Char(0xDE00);  // a lone low surrogate is dropped
  EXPECT_EQ(d.Text(1070), "xo");
  // SetText cuts longer text to the limit, and with the edit full, Char reports that it took
  // nothing.
  d.SetText(1070, std::string(5000, 'a'));
  EXPECT_EQ(d.Text(1070).size(), kDialogEditLimit);
  EXPECT_FALSE(d.Char('b'));
  EXPECT_EQ(d.Pressed(), 0);
}

TEST_F(DialogTest, ClicksPressButtonsReleasedOverThemAndFocusEdits) {
  Dialog d(Dialog_Template(DialogForm::LoginAsync));
  const DialogControl ok = *d.Find(1), cancel = *d.Find(2), password = *d.Find(1062);
  d.MouseDown(password.x + 4, password.y + 4);
  EXPECT_EQ(d.FocusedId(), 1062);
  d.Char('p');
  EXPECT_EQ(d.Text(1062), "p");
  // A press needs the button to go down and come up over the same control; this one ends over
  // Cancel, so neither is pressed.
  d.MouseDown(ok.x + 5, ok.y + 5);
  d.MouseUp(cancel.x + 5, cancel.y + 5);
  EXPECT_EQ(d.Pressed(), 0) << "released away from the button pressed";
  d.MouseDown(cancel.x + 5, cancel.y + 5);
  d.MouseUp(cancel.x + 6, cancel.y + 6);
  EXPECT_EQ(d.Pressed(), 2);
}

TEST_F(DialogTest, PasswordsShowStarsAndTheDefaultButtonIsMarked) {
  // Builds the same focused dialog each time and cuts out only the edit, so two pictures can
  // differ only through the password flag or the text.
  auto passwordPicture = [&](bool password, const std::string& text) {
    Dialog d(Dialog_Template(DialogForm::LoginAsync));
    d.Find(1062)->password = password;
    d.SetText(1062, text);
    d.Focus(1062);
    return Crop(d, Picture(d), *d.Find(1062));
  };
  EXPECT_EQ(passwordPicture(true, "ab"), passwordPicture(false, "**"));
  // Glyph patterns depend on the code's remainder by three: 0 for '*' (42), 1 for 'a' (97) and 2
  // for 'b' (98), so letters and stars are bound to look different.
  EXPECT_NE(passwordPicture(false, "ab"), passwordPicture(false, "**"));

  Dialog d(Dialog_Template(DialogForm::InputQuery));
  std::vector<uint32_t> px = Picture(d);
  const DialogControl &ok = *d.Find(1), &cancel = *d.Find(2), &edit = *d.Find(1061);
  // Sampled in the control's first column at half height, where its border runs.
  EXPECT_EQ(At(d, px, ok.x, ok.y + ok.h / 2), kAccent);
  EXPECT_EQ(At(d, px, cancel.x, cancel.y + cancel.h / 2), kGrey);
  EXPECT_EQ(At(d, px, edit.x, edit.y + edit.h / 2), kAccent) << "the focused edit";
  EXPECT_EQ(At(d, px, edit.x + edit.w - 2, edit.y + edit.h / 2), kWhite);
  EXPECT_TRUE(InkIn(d, px, ok.x, ok.x + ok.w, ok.y, ok.y + ok.h)) << "its caption";
}

// The register: a press is reported once, the callback may close the dialog; modal answers queue in order.
std::vector<std::pair<DialogHandle, int>> g_Pressed;
void Record(DialogHandle h, int id) {
  g_Pressed.push_back({h, id});
  // Closes the dialog while its own press is still being handled, so the register has to cope with
  // the entry going away during the callback.
  Dialogs_Close(h);
}

TEST_F(DialogTest, OpenDialogsAnswerThroughTheTestInterface) {
  g_Pressed.clear();
  DialogHandle h = Dialogs_Open(Dialog(Dialog_Template(DialogForm::InputQuery)), Record);
  DialogHandle other = Dialogs_Open(Dialog(Dialog_Template(DialogForm::MessageAsync)), Record);
  // Handles are listed in the order the dialogs were opened.
  EXPECT_EQ(Dialogs_List(), (std::vector<DialogHandle>{h, other}));
  EXPECT_FALSE(Dialogs_HasWindow(h)) << "no video here";
  EXPECT_TRUE(Dialogs_Type(h, 1061, "42"));
  EXPECT_EQ(Dialogs_Get(h)->Text(1061), "42");
  // The result tells whether the control could take the action, so a wrong kind of control gives
  // false.
  EXPECT_FALSE(Dialogs_Type(h, 1055, "x")) << "a static text takes no typing";
  EXPECT_FALSE(Dialogs_Click(h, 1061)) << "not a button";
  EXPECT_TRUE(Dialogs_Click(h, 1));
  Dialogs_Key(h, 27);  // closed: nothing more
  // One entry only: the click was recorded, and the key sent to the closed handle added no second
  // press.
  EXPECT_EQ(g_Pressed, (std::vector<std::pair<DialogHandle, int>>{{h, 1}}));
  EXPECT_EQ(Dialogs_List(), std::vector<DialogHandle>{other});
  Dialogs_CloseAll();
  EXPECT_TRUE(Dialogs_List().empty());

  Dialogs_QueueModalAnswer({1, "first"});
  Dialogs_QueueModalAnswer({2, ""});
  ModalAnswer a;
  ASSERT_TRUE(Dialogs_TakeModalAnswer(a));
  EXPECT_EQ(a.text, "first");
  ASSERT_TRUE(Dialogs_TakeModalAnswer(a));
  EXPECT_EQ(a.buttonId, 2);
  // Each take removes the oldest answer, so a third one finds the queue empty and returns false.
  EXPECT_FALSE(Dialogs_TakeModalAnswer(a));
}

}  // namespace
