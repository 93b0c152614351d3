// A small dialog: buttons, static texts and edit fields laid out from a template, drawn into a pixel
// buffer in a bitmap font, and driven by keys, text input and mouse clicks; no window of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::window {

// The bitmap font dialogs draw with: an alpha plane and one glyph rectangle per character from `first`.
struct DialogGlyph {
  uint8_t u = 0, v = 0, advance = 0, height = 0;
};
struct DialogFont {
  std::vector<uint8_t> alpha;  // width x height, 0 transparent, 255 opaque
  int width = 0, height = 0;
  int first = 32;
  std::vector<DialogGlyph> glyphs;
  int cellWidth = 8, cellHeight = 13;  // the average character cell
};
// The font every dialog uses; set once by the program at start-up.
void Dialog_SetFont(DialogFont font);

enum class ControlKind { Button, Static, Edit };

struct DialogControl {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string text;
  int x = 0, y = 0, w = 0, h = 0;  // pixels in the dialog's client area
  bool isDefault = false;          // the button Enter presses
  bool password = false;           // an edit that shows '*'
  bool centred = false;            // a static text centred in its box
  size_t caret = 0;                // edits: byte offset in text
};

// A control of a template, in dialog units.
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, w, h;
  bool isDefault, password, centred;
};
struct DialogTemplate {
  const char* title;
  int w, h;  // dialog units
  int escapeId;  // the button Escape presses
  std::vector<ControlTemplate> controls;
};

// The program's four dialogs.
enum class DialogForm { InputQuery, Question, MessageAsync, LoginAsync };
const DialogTemplate& Dialog_Template(DialogForm form);

// Dialog units to pixels with the font's cell: horizontally a quarter cell width, vertically an eighth
// of the cell height, rounded to the nearest pixel (8 x 13 cells: x 2 px, y 1.625 px a unit).
int Dialog_UnitsToPixelsX(int units);
int Dialog_UnitsToPixelsY(int units);

// Lines of a text as drawn within a width: broken at carriage returns and line feeds, then at spaces
// (a word wider than the width is broken between characters). An empty text is one empty line.
std::vector<std::string> Dialog_WrapText(const std::string& text, int width);
// The width in pixels of one line of text.
int Dialog_TextWidth(const std::string& text);

class Dialog {
 public:
  explicit Dialog(const DialogTemplate& t);

  std::string title;
  int width = 0, height = 0;
  std::vector<DialogControl> controls;

  DialogControl* Find(int id);
  void SetText(int id, const std::string& text);
  std::string Text(int id) const;

  // Input. Returns true when it changed what is drawn.
  bool KeyDown(int vk, bool shift);
  bool Char(uint16_t unit);
  bool MouseDown(int x, int y);
  bool MouseUp(int x, int y);
  bool Focus(int id);
  int FocusedId() const;
  // The id of the button pressed (0 while none has been).
  int Pressed() const { return pressed_; }
  void Press(int id);

  // Draws the whole dialog into an ARGB buffer of width x height pixels.
  void Draw(uint32_t* pixels) const;

 private:
  bool EditKey(DialogControl& c, int vk);
  bool Insert(DialogControl& c, const std::string& utf8);
  int NextFocus(int from, int step) const;
  int At(int x, int y) const;
  void DrawControl(uint32_t* pixels, const DialogControl& c, bool focused) const;

  int escapeId_ = 0;
  int focus_ = -1;  // index into controls
  int armed_ = -1;  // the button under a mouse press
  int pressed_ = 0;
  uint16_t highSurrogate_ = 0;
};

// Fits a dialog to a text: the text control takes, per paragraph, the lines it wraps to within its width and
// one more; the dialog grows or shrinks by the change of the control's height, and the listed controls move
// down by the same amount.
void Dialog_FitText(Dialog& dialog, const std::string& text, int textControl, const std::vector<int>& moved);

// The most characters an edit holds.
constexpr size_t kDialogEditLimit = 4096;

}  // namespace zb::window
