// Text state, line splitting (the "#" convention, CR/LF breaks, word wrap), measuring and the four text drawers.
#include "runner/graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Font_Main.h"
#include "runner/core/Support/Text.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Font_Default.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Services.h"

namespace {
// Draws and measures multi-line text with a current font and alignment shared by all calls. Text
// is decoded to 16-bit characters, cut into zero-terminated lines inside one buffer, either at
// line breaks or by word wrap, and each line is then placed and handed to the font. Two line
// walkers, one upright and one turned and scaled, take the font call as a function, so the four
// drawers differ only in that call and in where colour and alpha come from. Measuring uses the
// same split, so its lines match those drawn.
int32_t s_Font = -1;
int32_t s_HAlign = 0;
int32_t s_VAlign = 0;

int32_t Align(int32_t a) { return a >= 0 && a <= 2 ? a : 0; }

// Writes a 0 over each break, so lines need no copying. The last line puts its 0 at index count,
// so the buffer must hold count + 1 entries. Two equal breaks in a row give an empty line; a break
// at the very end adds none.
void SplitNoWrap(TextLines& out, uint32_t count) {
  std::vector<uint16_t>& b = out.chars;
  uint32_t start = 0;
  uint16_t previous = 0;  // the break that ended the line before, while nothing follows it yet
  while (start < count) {
    uint16_t c = b[start];
    if ((c == 10 && previous == 13) || (c == 13 && previous == 10)) {  // CR LF or LF CR is one break
      // Cleared so that a pair is swallowed once: in CR LF CR LF the second CR starts a new break,
      // giving two empty lines, not one.
      previous = 0;
      ++start;
      continue;
    }
    uint32_t j = start;
    while (j < count && b[j] != 10 && b[j] != 13) ++j;
    previous = j < count ? b[j] : 0;
    b[j] = 0;
    out.starts.push_back(start);
    start = j + 1;
  }
}

// Where the next line breaks, from start; false ends the split.
bool WrapBreak(const CFontZB* font, const std::vector<uint16_t>& b, uint32_t start, uint32_t count, int32_t width,
               uint32_t& breakAt) {
  // Leading spaces are passed over without counting towards the width.
  uint32_t pos = start;
  while (pos < count && b[pos] == 32) ++pos;
  int32_t run = 0;
  while (pos < count && run < width && b[pos] != 13) run += font ? font->GetShift(b[pos++]) : (++pos, 0);
  // The loop stops after the character that reaches the width. With shifts of 10 and width 25 it
  // reads three characters (30), so the third is given back; a run of exactly the width keeps its
  // last character.
  if (run > width) --pos;
  // Tested before the pos == start check, because a CR at the start of a line must break there and
  // not end the split.
  if (pos < count && b[pos] == 13) {
    breakAt = pos;
    return true;
  }
  // Not even one character fits, so splitting stops and the remaining text makes no line.
  if (pos == start) return false;
  if (pos == count || b[pos] == 32) {
    breakAt = pos;
    return true;
  }
  // Stopped inside a word, so go back to the space before it. For "aa bbb" with shifts of 10 and
  // width 40, pos is 4 and q goes back to 2, giving the lines "aa" and "bbb".
  uint32_t q = pos;
  while (q > start && b[q] != 32) --q;
  if (q > start) {
    breakAt = q;
    return true;
  }
  while (pos < count && b[pos] != 32) ++pos;
  breakAt = pos;
  return true;
}

void SplitWrap(const CFontZB* font, TextLines& out, uint32_t count, int32_t width) {
  std::vector<uint16_t>& b = out.chars;
  uint32_t start = 0;
  while (start < count) {
    uint32_t at = 0;
    if (!WrapBreak(font, b, start, count, width, at)) return;
    // Spaces before the break are trimmed so they do not shift centred or right-aligned lines. A
    // line with nothing left is dropped, so unlike SplitNoWrap this gives no empty lines.
    uint32_t end = at;
    while (end > start && b[end - 1] == 32) --end;
    if (end > start) {
      b[end] = 0;
      out.starts.push_back(start);
    }
    start = at + 1;
  }
}

// A negative separation means the font's line height; 0 is kept and puts the lines on top of each
// other.
int32_t Separation(const CFontZB* font, int32_t sep) { return sep < 0 ? font->GetLineHeight() : sep; }

int32_t HOffset(int32_t w) { return s_HAlign == 1 ? -(w / 2) : s_HAlign == 2 ? -w : 0; }

// Splits for drawing; false when there is no font or nothing to draw.
bool Prepare(const char* text, int32_t width, const CFontZB*& font, TextLines& lines) {
  font = GR_Text_Font();
  if (!font || !text) return false;
  GR_Text_SplitLines(font, text, width, lines);
  return lines.Count() > 0;
}

// Text-direction geometry of the transformed drawers: start point, line step, angle terms.
struct Turned {
  float x, y, sx, sy, s, c;
};

// The line step is the downward direction turned by the angle. At 90 degrees with separation 20
// and ys 1 it is about (20, 0): text runs up the screen and each next line lies to its right.
Turned TurnedStart(float x, float y, size_t n, int32_t sep, float ys, float angle) {
  float a = angle * (3.1415927f / 180.0f);
  Turned t{x, y, 0, 0, std::sin(a), std::cos(a)};
  t.sx = t.s * ys * float(sep);
  t.sy = t.c * ys * float(sep);
  float k = s_VAlign == 1 ? 0.5f : s_VAlign == 2 ? 1.0f : 0.0f;
  t.x -= float(n) * t.sx * k;
  t.y -= float(n) * t.sy * k;
  return t;
}

float TurnedOffset(int32_t w, float xs) {
  return s_HAlign == 1 ? -(float(w) * xs * 0.5f) : s_HAlign == 2 ? -(float(w) * xs) : 0.0f;
}

template <typename DrawFn>
void DrawLines(float x, float y, const char* text, int32_t sep, int32_t width, DrawFn draw) {
  const CFontZB* font = nullptr;
  TextLines lines;
  if (!Prepare(text, width, font, lines)) return;
  sep = Separation(font, sep);
  int32_t n = int32_t(lines.Count());
  float fy = y;
  if (s_VAlign == 1) fy -= float((n * sep) / 2);
  if (s_VAlign == 2) fy -= float(n * sep);
  for (int32_t k = 0; k < n; ++k) {
    // Skipped lines still count in k, so blank lines keep their height.
    if (lines.Empty(size_t(k))) continue;
    const uint16_t* line = lines.Line(size_t(k));
    draw(font, x + float(HOffset(font->GetLineWidth(line))), fy + float(k * sep), line);
  }
}

template <typename DrawFn>
void DrawLinesTurned(float x, float y, const char* text, int32_t sep, int32_t width, float xs, float ys, float angle,
                     DrawFn draw) {
  const CFontZB* font = nullptr;
  TextLines lines;
  if (!Prepare(text, width, font, lines)) return;
  sep = Separation(font, sep);
  Turned t = TurnedStart(x, y, lines.Count(), sep, ys, angle);
  for (size_t k = 0; k < lines.Count(); ++k) {
    float lx = t.x + float(k) * t.sx, ly = t.y + float(k) * t.sy;
    if (lines.Empty(k)) continue;
    const uint16_t* line = lines.Line(k);
    float off = TurnedOffset(font->GetLineWidth(line), xs);
    // The alignment offset runs along the turned text; y is subtracted because it grows downwards
    // while the angle turns anticlockwise.
    draw(font, lx + off * t.c, ly - off * t.s, line);
  }
}

// Keeps the low 24 bits only; alpha is passed separately.
int32_t DrawColourScript() { return int32_t(GR_Draw_GetColour() & 0xFFFFFFu); }
}  // namespace

void GR_Text_SetFont(int32_t font) { s_Font = Font_Exists(font) ? font : -1; }
void GR_Text_SetHAlign(int32_t align) { s_HAlign = Align(align); }
void GR_Text_SetVAlign(int32_t align) { s_VAlign = Align(align); }
int32_t GR_Text_GetFont() { return s_Font; }
int32_t GR_Text_GetHAlign() { return s_HAlign; }
int32_t GR_Text_GetVAlign() { return s_VAlign; }

void GR_Text_Reset() {
  s_Font = -1;
  s_HAlign = s_VAlign = 0;
  GR_Draw_SetColour(0);
  GR_Draw_SetAlpha(1.0f);
  Font_FreeDefault();
}

void GR_Text_Shutdown() { GR_Text_Reset(); }

const CFontZB* GR_Text_Font() {
  // Checked again on every use, since the font may have gone after GR_Text_SetFont accepted it;
  // the default font then takes over.
  const CFontZB* font = Font_Exists(s_Font) ? static_cast<const CFontZB*>(Font_Data(s_Font)) : nullptr;
  return font ? font : Font_CreateDefault();
}

void GR_Text_SplitLines(const CFontZB* font, const char* text, int32_t width, TextLines& out) {
  if (!text) return;
  if (width < 0) width = kTextNoWrap;
  out.chars.clear();
  out.starts.clear();
  std::string copy(text);
  // Changes the text in place, hence the private copy, and gives the number of characters to
  // decode below.
  int32_t count = String_HashToNewline(copy.data());
  const char* p = copy.c_str();
  out.chars.reserve(size_t(count) + 1);
  for (int32_t i = 0; i < count; ++i) out.chars.push_back(uint16_t(UTF8_GetChar(&p)));
  out.chars.push_back(0);
  if (count <= 0) return;
  if (width >= kTextNoWrap)
    SplitNoWrap(out, uint32_t(count));
  else
    SplitWrap(font, out, uint32_t(count), width);
}

int32_t GR_Text_Width(const char* text, int32_t sep, int32_t width) {
  (void)sep;
  const CFontZB* font = nullptr;
  TextLines lines;
  if (!Prepare(text, width, font, lines)) return 0;
  int32_t widest = 0;
  for (size_t k = 0; k < lines.Count(); ++k) widest = std::max(widest, font->GetLineWidth(lines.Line(k)));
  return widest;
}

// The last line counts with its full line height and only the gaps use the separation: three lines
// of height 20 with separation 15 give 20 + 2 * 15 = 50.
int32_t GR_Text_Height(const char* text, int32_t sep, int32_t width) {
  const CFontZB* font = nullptr;
  TextLines lines;
  if (!Prepare(text, width, font, lines)) return 0;
  return font->GetLineHeight() + int32_t(lines.Count() - 1) * Separation(font, sep);
}

namespace {
// The overlay's "Text" mark over one text draw.
struct TextMark {
  // The mark closes in the destructor, so it ends on every way out of a drawer; both hooks are
  // optional.
  TextMark() {
    if (g_GRServices.frame.overlayMarkBegin) g_GRServices.frame.overlayMarkBegin(0xFFFF00u, "Text");
  }
  ~TextMark() {
    if (g_GRServices.frame.overlayMarkEnd) g_GRServices.frame.overlayMarkEnd();
  }
  TextMark(const TextMark&) = delete;
  TextMark& operator=(const TextMark&) = delete;
};
}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width) {
  TextMark mark;
  // Colour and alpha are read once, so all lines of one call share them.
  int32_t colour = DrawColourScript();
  float alpha = GR_Draw_GetAlpha();
  DrawLines(x, y, text, sep, width, [&](const CFontZB* f, float lx, float ly, const uint16_t* line) {
    f->DrawLine(lx, ly, line, colour, alpha);
  });
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xs, float ys,
                             float angle) {
  TextMark mark;
  int32_t colour = DrawColourScript();
  float alpha = GR_Draw_GetAlpha();
  DrawLinesTurned(x, y, text, sep, width, xs, ys, angle,
                  [&](const CFontZB* f, float lx, float ly, const uint16_t* line) {
                    f->DrawLineTransformed(lx, ly, line, xs, ys, angle, colour, alpha);
                  });
}

// Takes four colours and alpha from the caller, ignoring the current draw colour and alpha.
void GR_Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, int32_t c1, int32_t c2,
                        int32_t c3, int32_t c4, float alpha) {
  DrawLines(x, y, text, sep, width, [&](const CFontZB* f, float lx, float ly, const uint16_t* line) {
    f->DrawLineColour(lx, ly, line, c1, c2, c3, c4, alpha);
  });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xs, float ys,
                                   float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
  DrawLinesTurned(x, y, text, sep, width, xs, ys, angle,
                  [&](const CFontZB* f, float lx, float ly, const uint16_t* line) {
                    f->DrawLineTransformedColour(lx, ly, line, xs, ys, angle, c1, c2, c3, c4, alpha);
                  });
}
