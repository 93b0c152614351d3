// Dialog layout, text wrapping, drawing into a pixel buffer, and key, text and mouse input.
#include "platform/window/Dialog.h"

#include <algorithm>

namespace zb::window {
namespace {

// Turns a template in dialog units into controls in pixels, takes input into them and paints them
// into a caller's buffer. A Dialog scales its layout with the shared font when it is built, so the
// font must be set before. Keys, text and clicks move the focus, edit a field or press a button;
// the first press is final. Measuring, wrapping and drawing share one glyph lookup, so carets and
// line breaks agree with the painted text. Carets are byte offsets into UTF-8 and must stay on
// character starts.
constexpr uint32_t kFace = 0xFFF0F0F0u, kInk = 0xFF000000u, kButton = 0xFFE1E1E1u, kBorder = 0xFFADADADu;
constexpr uint32_t kEditBorder = 0xFF7A7A7Au, kAccent = 0xFF0078D7u, kWhite = 0xFFFFFFFFu;
constexpr int kEditPad = 3;

// Until a font is set this holds the default one, which has no glyphs: texts then take up 8 pixels
// a character and nothing of them is drawn.
DialogFont& FontSlot() {
  static DialogFont font;
  return font;
}

// Bytes of the UTF-8 sequence that starts with b (a stray byte counts as one).
size_t SeqLen(uint8_t b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// The mask keeps the payload bits of the first byte, then each following byte adds six. E2 82 AC
// has length 3, so the mask is 0x0F and the value grows 0x2, 0x82, 0x20AC. A sequence cut off by
// the end of the text yields the bits it has.
uint32_t Decode(const std::string& s, size_t at, size_t len) {
  uint8_t b = uint8_t(s[at]);
  if (len == 1) return b;
  uint32_t cp = b & (0xFF >> (len + 1));
  for (size_t i = 1; i < len && at + i < s.size(); ++i) cp = (cp << 6) | (uint8_t(s[at + i]) & 0x3F);
  return cp;
}

std::string Encode(uint32_t cp) {
  std::string out;
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
  else if (cp < 0x10000) out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
  else
    out += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
            char(0x80 | (cp & 0x3F))};
  return out;
}

// The glyph drawn for a character: its own, else '?'.
const DialogGlyph* GlyphOf(uint32_t cp) {
  const DialogFont& f = FontSlot();
  auto in = [&](uint32_t c) { return c >= uint32_t(f.first) && c - uint32_t(f.first) < f.glyphs.size(); };
  if (in(cp)) return &f.glyphs[cp - uint32_t(f.first)];
  if (in('?')) return &f.glyphs[uint32_t('?') - uint32_t(f.first)];
  return nullptr;
}

int Advance(uint32_t cp) {
  const DialogGlyph* g = GlyphOf(cp);
  return g ? g->advance : FontSlot().cellWidth;
}

int LineHeight() {
  const DialogGlyph* w = GlyphOf('W');
  return w && w->height ? w->height : FontSlot().cellHeight;
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += SeqLen(uint8_t(s[i]))) ++n;
  return n;
}

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The pieces of a text between line breaks; "\r\n" is one break.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back() += text[i];
    }
  }
  return out;
}

struct Rect {
  int x0, y0, x1, y1;  // x1, y1 exclusive
};

void Fill(uint32_t* px, int pw, int ph, Rect r, uint32_t colour) {
  for (int y = std::max(r.y0, 0); y < std::min(r.y1, ph); ++y)
    for (int x = std::max(r.x0, 0); x < std::min(r.x1, pw); ++x) px[size_t(y) * size_t(pw) + size_t(x)] = colour;
}

void Frame(uint32_t* px, int pw, int ph, Rect r, uint32_t colour, int thickness) {
  for (int t = 0; t < thickness; ++t) {
    Fill(px, pw, ph, {r.x0 + t, r.y0 + t, r.x1 - t, r.y0 + t + 1}, colour);
    Fill(px, pw, ph, {r.x0 + t, r.y1 - t - 1, r.x1 - t, r.y1 - t}, colour);
    Fill(px, pw, ph, {r.x0 + t, r.y0 + t, r.x0 + t + 1, r.y1 - t}, colour);
    Fill(px, pw, ph, {r.x1 - t - 1, r.y0 + t, r.x1 - t, r.y1 - t}, colour);
  }
}

// Adding 127 before the division rounds to the nearest value: black at alpha 128 over 240 gives (0
// + 240 * 127 + 127) / 255 = 120. The result is opaque whatever the alpha of the inputs.
uint32_t Blend(uint32_t dst, uint32_t src, uint8_t a) {
  auto mix = [&](int shift) {
    uint32_t d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
    return ((s * a + d * (255u - a) + 127u) / 255u) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// Draws one line of text with its top left at (x, y), clipped to a rectangle.
void DrawLine(uint32_t* px, int pw, int ph, const std::string& s, int x, int y, Rect clip, uint32_t colour) {
  const DialogFont& f = FontSlot();
  // Cutting the clip to the buffer lets the test on each pixel below also keep writes inside the
  // buffer.
  clip = {std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, pw), std::min(clip.y1, ph)};
  for (size_t i = 0; i < s.size();) {
    size_t len = SeqLen(uint8_t(s[i]));
    uint32_t cp = Decode(s, i, len);
    i += len;
    const DialogGlyph* g = GlyphOf(cp);
    if (!g) {
      x += f.cellWidth;
      continue;
    }
    for (int gy = 0; gy < g->height; ++gy)
      for (int gx = 0; gx < g->advance; ++gx) {
        int tx = g->u + gx, ty = g->v + gy, dx = x + gx, dy = y + gy;
        if (tx >= f.width || ty >= f.height || dx < clip.x0 || dx >= clip.x1 || dy < clip.y0 || dy >= clip.y1)
          continue;
        uint8_t a = f.alpha[size_t(ty) * size_t(f.width) + size_t(tx)];
        if (a) px[size_t(dy) * size_t(pw) + size_t(dx)] = Blend(px[size_t(dy) * size_t(pw) + size_t(dx)], colour, a);
      }
    x += g->advance;
  }
}

// What an edit shows: its text, or one '*' a character for a password.
std::string Shown(const DialogControl& c, size_t upTo) {
  std::string s = c.text.substr(0, std::min(upTo, c.text.size()));
  return c.password ? std::string(CodePoints(s), '*') : s;
}

// How far an edit's text is scrolled left so that its caret shows.
int EditScroll(const DialogControl& c) {
  // One pixel is held back for the caret. A field 100 wide leaves 93, so a caret at 120 scrolls
  // the text by 27 and lands on the last column inside the padding.
  int inner = c.w - 2 * kEditPad - 1;
  int caretX = Dialog_TextWidth(Shown(c, c.caret));
  return caretX > inner ? caretX - inner : 0;
}

}  // namespace

void Dialog_SetFont(DialogFont font) { FontSlot() = std::move(font); }

int Dialog_UnitsToPixelsX(int units) { return (units * FontSlot().cellWidth + 2) / 4; }
int Dialog_UnitsToPixelsY(int units) { return (units * FontSlot().cellHeight + 4) / 8; }

int Dialog_TextWidth(const std::string& text) {
  int w = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = SeqLen(uint8_t(text[i]));
    w += Advance(Decode(text, i, len));
    i += len;
  }
  return w;
}

// Fills each line character by character and breaks only when the next one does not fit. With 8
// pixel characters and a width of 40, "one two" reaches 40 at "one t"; the "w" would make 48, so
// "one" is stored, "t" moves down and the second line becomes "two".
std::vector<std::string> Dialog_WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  for (const std::string& piece : Pieces(text)) {
    std::string line;
    size_t afterSpace = std::string::npos;  // where the line may break
    int w = 0;
    for (size_t i = 0; i < piece.size();) {
      size_t len = SeqLen(uint8_t(piece[i]));
      std::string ch = piece.substr(i, len);
      int a = Advance(Decode(piece, i, len));
      i += len;
      if (ch == " ") {  // spaces may run past the edge; they are trimmed
        line += ch;
        w += a;
        afterSpace = line.size();
        continue;
      }
      // The part carried down can still be too wide with the new character; it holds no space, so
      // the second pass splits it between characters. The test for a non-blank line lets a
      // character wider than the width stand alone instead of looping forever.
      while (w + a > width && !RightTrim(line).empty()) {
        std::string rest;
        if (afterSpace != std::string::npos) rest = line.substr(afterSpace);
        lines.push_back(RightTrim(afterSpace != std::string::npos ? line.substr(0, afterSpace) : line));
        line = rest;
        afterSpace = std::string::npos;
        w = Dialog_TextWidth(line);
      }
      line += ch;
      w += a;
    }
    lines.push_back(RightTrim(line));
  }
  return lines;
}

// The entries stand in the order of DialogForm, whose value is the index. Within a form the order
// of the controls is the order the focus steps through.
const DialogTemplate& Dialog_Template(DialogForm form) {
  using K = ControlKind;
  static const DialogTemplate kForms[] = {
      {"Zorbit", 319, 74, 2,
       {{1, K::Button, "OK", 205, 53, 50, 14, true, false, false},
        {2, K::Button, "Cancel", 262, 53, 50, 14, false, false, false},
        {1061, K::Edit, "", 17, 27, 282, 14, false, false, false},
        {1055, K::Static, "Prompt", 17, 16, 248, 8, false, false, false}}},
      {"Zorbit", 319, 74, 1067,
       {{1066, K::Button, "Yes", 60, 53, 50, 14, true, false, false},
        {1067, K::Button, "No", 211, 53, 50, 14, false, false, false},
        {1068, K::Static, "Prompt", 17, 16, 286, 30, false, false, true}}},
      {"Dialog", 316, 92, 1,
       {{1, K::Button, "OK", 259, 71, 50, 14, true, false, false},
        {1084, K::Static, "Static", 17, 14, 279, 51, false, false, false}}},
      {"Login", 197, 82, 2,
       {{1, K::Button, "OK", 7, 61, 50, 14, true, false, false},
        {2, K::Button, "Cancel", 140, 61, 50, 14, false, false, false},
        {1070, K::Edit, "", 55, 20, 124, 14, false, false, false},
        {1062, K::Edit, "", 55, 38, 123, 14, false, true, false},
        {1068, K::Static, "Username", 14, 20, 38, 12, false, false, false},
        {1069, K::Static, "Password", 15, 39, 38, 12, false, false, false}}},
  };
  return kForms[int(form)];
}

// Sizes are converted once here, so a later font change does not move the controls. Without an
// edit or a default button the focus stays at -1.
Dialog::Dialog(const DialogTemplate& t)
    : title(t.title), width(Dialog_UnitsToPixelsX(t.w)), height(Dialog_UnitsToPixelsY(t.h)), escapeId_(t.escapeId) {
  for (const ControlTemplate& ct : t.controls) {
    DialogControl c;
    c.id = ct.id;
    c.kind = ct.kind;
    c.text = ct.text;
    c.x = Dialog_UnitsToPixelsX(ct.x);
    c.y = Dialog_UnitsToPixelsY(ct.y);
    c.w = Dialog_UnitsToPixelsX(ct.w);
    c.h = Dialog_UnitsToPixelsY(ct.h);
    c.isDefault = ct.isDefault;
    c.password = ct.password;
    c.centred = ct.centred;
    controls.push_back(c);
  }
  // The first edit takes the focus; without one, the default button.
  for (size_t i = 0; i < controls.size() && focus_ < 0; ++i)
    if (controls[i].kind == ControlKind::Edit) focus_ = int(i);
  for (size_t i = 0; i < controls.size() && focus_ < 0; ++i)
    if (controls[i].isDefault) focus_ = int(i);
}

DialogControl* Dialog::Find(int id) {
  for (DialogControl& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

void Dialog::SetText(int id, const std::string& text) {
  DialogControl* c = Find(id);
  if (!c) return;
  c->text.clear();
  if (c->kind != ControlKind::Edit) {
    c->text = text;
    return;
  }
  // The caret must go back first: the text is now empty, and inserting past its end would throw.
  // Insert then applies the length limit and leaves the caret after the text.
  c->caret = 0;
  Insert(*c, text);
}

std::string Dialog::Text(int id) const {
  for (const DialogControl& c : controls)
    if (c.id == id) return c.text;
  return std::string();
}

bool Dialog::Focus(int id) {
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].id == id && controls[i].kind != ControlKind::Static) {
      focus_ = int(i);
      return true;
    }
  return false;
}

int Dialog::FocusedId() const { return focus_ >= 0 ? controls[size_t(focus_)].id : 0; }

// Only the first press counts, and nothing here clears it, so a dialog gives one answer. An id
// that is unknown or not a button changes nothing.
void Dialog::Press(int id) {
  if (pressed_) return;
  for (const DialogControl& c : controls)
    if (c.id == id && c.kind == ControlKind::Button) pressed_ = id;
}

// Walks the controls in a circle past static texts; the added n keeps the index from going
// negative. With four controls, the last one static, a step forward from 2 tries 3 and lands on 0,
// and a step back from 0 tries 3 and lands on 2.
int Dialog::NextFocus(int from, int step) const {
  int n = int(controls.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from < 0 ? 0 : from) + step * k % n + n) % n;
    if (controls[size_t(i)].kind != ControlKind::Static) return i;
  }
  return from;
}

bool Dialog::KeyDown(int vk, bool shift) {
  if (pressed_) return false;
  const DialogControl* focused = focus_ >= 0 ? &controls[size_t(focus_)] : nullptr;
  switch (vk) {
    case 9:
      focus_ = NextFocus(focus_, shift ? -1 : 1);
      return true;
    case 13:
      if (focused && focused->kind == ControlKind::Button) Press(focused->id);
      else
        for (const DialogControl& c : controls)
          if (c.isDefault) Press(c.id);
      return true;
    case 27:
      Press(escapeId_);
      return true;
    case 32:
      if (focused && focused->kind == ControlKind::Button) Press(focused->id);
      return true;
    default:
      return focused && focused->kind == ControlKind::Edit && EditKey(controls[size_t(focus_)], vk);
  }
}

bool Dialog::EditKey(DialogControl& c, int vk) {
  // Steps back over continuation bytes (10xxxxxx) to the byte that starts the character: from 2 in
  // C3 A9 it passes A9 and returns 0.
  auto prev = [&](size_t at) {
    while (at > 0 && (uint8_t(c.text[at - 1]) & 0xC0) == 0x80) --at;
    return at > 0 ? at - 1 : 0;
  };
  auto next = [&](size_t at) { return at < c.text.size() ? at + SeqLen(uint8_t(c.text[at])) : at; };
  switch (vk) {
    case 8:
      if (c.caret == 0) return false;
      {
        size_t from = prev(c.caret);
        c.text.erase(from, c.caret - from);
        c.caret = from;
      }
      return true;
    case 46:
      if (c.caret >= c.text.size()) return false;
      c.text.erase(c.caret, next(c.caret) - c.caret);
      return true;
    case 37: c.caret = prev(c.caret); return true;
    case 39: c.caret = std::min(next(c.caret), c.text.size()); return true;
    case 36: c.caret = 0; return true;
    case 35: c.caret = c.text.size(); return true;
    default: return false;
  }
}

// Takes whole characters up to the limit and drops the rest. With 4095 held, a two-byte letter
// followed by "a" adds only the two bytes. Taking the smaller count before subtracting keeps the
// unsigned room from wrapping.
bool Dialog::Insert(DialogControl& c, const std::string& utf8) {
  size_t room = kDialogEditLimit - std::min(kDialogEditLimit, CodePoints(c.text));
  size_t bytes = 0;
  for (size_t n = 0; bytes < utf8.size() && n < room; ++n) bytes += SeqLen(uint8_t(utf8[bytes]));
  bytes = std::min(bytes, utf8.size());
  c.text.insert(c.caret, utf8.substr(0, bytes));
  c.caret += bytes;
  return bytes > 0;
}

// Takes UTF-16 units one at a time. A high surrogate is held and changes nothing until its low
// half comes: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A low half without one
// is ignored, and an ordinary unit drops a held half.
bool Dialog::Char(uint16_t unit) {
  if (pressed_ || focus_ < 0 || controls[size_t(focus_)].kind != ControlKind::Edit) return false;
  if (unit >= 0xD800 && unit < 0xDC00) {
    highSurrogate_ = unit;
    return false;
  }
  uint32_t cp = unit;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (!highSurrogate_) return false;
    cp = 0x10000 + ((uint32_t(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  highSurrogate_ = 0;
  if (cp < 32 || cp == 127) return false;
  return Insert(controls[size_t(focus_)], Encode(cp));
}

int Dialog::At(int x, int y) const {
  for (size_t i = 0; i < controls.size(); ++i) {
    const DialogControl& c = controls[i];
    if (c.kind != ControlKind::Static && x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return int(i);
  }
  return -1;
}

bool Dialog::MouseDown(int x, int y) {
  int i = At(x, y);
  if (pressed_ || i < 0) return false;
  focus_ = i;
  DialogControl& c = controls[size_t(i)];
  if (c.kind == ControlKind::Button) {
    armed_ = i;
    return true;
  }
  // The caret goes to the character boundary nearest the click.
  int target = x - (c.x + kEditPad) + EditScroll(c);
  size_t at = 0;
  int w = 0;
  while (at < c.text.size()) {
    size_t len = SeqLen(uint8_t(c.text[at]));
    int a = c.password ? Advance('*') : Advance(Decode(c.text, at, len));
    // A click in the left half of a character puts the caret before it. With 8 pixel characters,
    // target 11 passes the first (4) and stops at the second (8 + 4 = 12), so the caret stands
    // between them.
    if (w + a / 2 >= target) break;
    w += a;
    at += len;
  }
  c.caret = std::min(at, c.text.size());
  return true;
}

// The button is pressed only when the release falls on the one that was armed; moving off it first
// cancels. The mark is cleared in either case, so a stray release later does nothing.
bool Dialog::MouseUp(int x, int y) {
  int armed = armed_;
  armed_ = -1;
  if (armed < 0 || At(x, y) != armed) return false;
  Press(controls[size_t(armed)].id);
  return true;
}

void Dialog::DrawControl(uint32_t* px, const DialogControl& c, bool focused) const {
  Rect box{c.x, c.y, c.x + c.w, c.y + c.h};
  int lineH = LineHeight();
  switch (c.kind) {
    case ControlKind::Static: {
      std::vector<std::string> lines = Dialog_WrapText(c.text, c.w);
      for (size_t i = 0; i < lines.size(); ++i) {
        int x = c.centred ? c.x + (c.w - Dialog_TextWidth(lines[i])) / 2 : c.x;
        DrawLine(px, width, height, lines[i], x, c.y + int(i) * lineH, box, kInk);
      }
      break;
    }
    case ControlKind::Button: {
      Fill(px, width, height, box, kButton);
      Frame(px, width, height, box, focused || c.isDefault ? kAccent : kBorder, focused ? 2 : 1);
      int x = c.x + (c.w - Dialog_TextWidth(c.text)) / 2, y = c.y + (c.h - lineH) / 2;
      DrawLine(px, width, height, c.text, x, y, box, kInk);
      break;
    }
    case ControlKind::Edit: {
      Fill(px, width, height, box, kWhite);
      Frame(px, width, height, box, focused ? kAccent : kEditBorder, 1);
      Rect inner{c.x + kEditPad, c.y + 1, c.x + c.w - kEditPad, c.y + c.h - 1};
      int x = inner.x0 - EditScroll(c), y = c.y + (c.h - lineH) / 2;
      DrawLine(px, width, height, Shown(c, c.text.size()), x, y, inner, kInk);
      if (focused) {
        // The width is taken from the shown text, so in a password field the caret stands after
        // the stars, not at the width of the real letters.
        int cx = x + Dialog_TextWidth(Shown(c, c.caret));
        Fill(px, width, height, {cx, std::max(y, inner.y0), cx + 1, std::min(y + lineH, inner.y1)}, kInk);
      }
      break;
    }
  }
}

// Later controls paint over earlier ones. The buffer must match the dialog's present height, which
// Dialog_FitText can change.
void Dialog::Draw(uint32_t* px) const {
  Fill(px, width, height, {0, 0, width, height}, kFace);
  for (size_t i = 0; i < controls.size(); ++i) DrawControl(px, controls[i], int(i) == focus_);
}

// Only measures: the text itself is set through SetText. Paragraphs wrapping to 2 and 1 lines take
// (2 + 1) + (1 + 1) = 5 lines, 65 pixels at a line height of 13; a control 83 high then gives -18,
// so the dialog shrinks and the listed controls move up.
void Dialog_FitText(Dialog& dialog, const std::string& text, int textControl, const std::vector<int>& moved) {
  DialogControl* c = dialog.Find(textControl);
  if (!c) return;
  // Each paragraph takes its wrapped lines plus one line of space under it.
  int lines = 0;
  for (const std::string& piece : Pieces(text)) lines += 1 + int(Dialog_WrapText(piece, c->w).size());
  int newHeight = lines * LineHeight();
  int delta = newHeight - c->h;
  c->h = newHeight;
  dialog.height += delta;
  for (int id : moved)
    if (DialogControl* m = dialog.Find(id)) m->y += delta;
}

}  // namespace zb::window
