// Text drawing: the current font and alignments, splitting a text into lines, measuring and drawing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFontZB;

// The lines of one text: a buffer of 16-bit characters with a 0 at each line end, and each line's start.
struct TextLines {
  std::vector<uint16_t> chars;
  std::vector<uint32_t> starts;
  size_t Count() const { return starts.size(); }
  const uint16_t* Line(size_t k) const { return chars.data() + starts[k]; }
  bool Empty(size_t k) const { return chars[starts[k]] == 0; }
};

// Wrap widths at or above this (and any below 0) turn wrapping off.
constexpr int32_t kTextNoWrap = 10000000;

void GR_Text_SetFont(int32_t font);
void GR_Text_SetHAlign(int32_t align);
void GR_Text_SetVAlign(int32_t align);
int32_t GR_Text_GetFont();
int32_t GR_Text_GetHAlign();
int32_t GR_Text_GetVAlign();
// Font -1, both alignments 0, draw colour opaque black and alpha 1, the default font freed (when the game ends).
void GR_Text_Reset();
void GR_Text_Shutdown();
// The font an operation uses: the current font's object, else the built-in default font.
const CFontZB* GR_Text_Font();

// Splits a UTF-8 text ("#" is a line break in the legacy runtime) with the font's advances for wrapping.
void GR_Text_SplitLines(const CFontZB* font, const char* text, int32_t width, TextLines& out);
// A separation below 0 is the font's line height; a wrap width below 0 turns wrapping off.
int32_t GR_Text_Width(const char* text, int32_t sep, int32_t width);
int32_t GR_Text_Height(const char* text, int32_t sep, int32_t width);
void GR_Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xs, float ys,
                             float angle);
void GR_Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, int32_t c1, int32_t c2,
                        int32_t c3, int32_t c4, float alpha);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xs, float ys,
                                   float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
