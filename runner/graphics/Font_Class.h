// The font class of text drawing: a glyph table made from the frames of a sprite, measured and drawn line by line.
#pragma once

#include <cstdint>
#include <vector>

// One glyph: code, image position, image size, advance, pen-to-image offset. In a sprite font x and y
// are 0, w is the frame index and h the sprite's height.
struct FontGlyph {
  uint16_t code;
  int16_t x, y, w, h, shift, offset, unused;
};

class CFontZB {
 public:
  static constexpr uint16_t kSubstitute = 9647;  // white vertical rectangle

  CFontZB();
  // A sprite font: one glyph per character of the UTF-8 map, at most one per frame, plus a space when
  // the map has none.
  CFontZB(int32_t sprite, const char* map, bool proportional, int32_t separation);
  virtual ~CFontZB();

  void Clear();
  // The glyph of a code, else the substitute glyph, else null.
  const FontGlyph* GetGlyph(uint16_t code) const;
  int32_t GetShift(uint16_t code) const;
  // Sum of the unscaled advances of a zero-ended text; 0 for null.
  int32_t GetLineWidth(const uint16_t* text) const;
  int32_t GetLineHeight() const { return lineHeight; }
  int32_t Sprite() const { return sprite; }
  int32_t First() const { return first; }
  int32_t Last() const { return last; }
  int32_t GlyphCount() const { return int32_t(glyphs.size()); }

  // Colours are script colours 0xBBGGRR, alpha 0..1, angles in degrees.
  void DrawLine(float x, float y, const uint16_t* text, int32_t colour, float alpha) const;
  void DrawLineTransformed(float x, float y, const uint16_t* text, float xs, float ys, float angle, int32_t colour,
                           float alpha) const;
  void DrawLineColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                      float alpha) const;
  void DrawLineTransformedColour(float x, float y, const uint16_t* text, float xs, float ys, float angle, int32_t c1,
                                 int32_t c2, int32_t c3, int32_t c4, float alpha) const;

 private:
  const FontGlyph* Find(uint16_t code) const;
  void DrawColoured(float x, float y, const uint16_t* text, float xs, float ys, float angle, int32_t c1, int32_t c2,
                    int32_t c3, int32_t c4, float alpha, bool spacesBlend) const;
  void DrawScaled(float x, float y, const uint16_t* text, float s, float t, int32_t colour, float alpha) const;

  int32_t size = 0;
  int32_t first = 0, last = 0;
  int32_t sprite = -1;
  int32_t lineHeight = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  std::vector<FontGlyph> glyphs;  // ascending code
};

// Font services of the asset layer: fonts made from sprites, and deleting them.
void* Font_CreateFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
void Font_DeleteObject(void* font);
