// The font class of text drawing: a glyph table made from the frames of a sprite, measured and drawn line by line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DeviceTexture;
struct FontFace;
struct TPageEntry;

// One glyph: code, image position, image size, advance, pen-to-image offset. In a sprite font x and y
// are 0, w is the frame index and h the sprite's height.
struct FontGlyph {
  uint16_t code;
  int16_t x, y, w, h, shift, offset, unused;
};

class FormView;

class CFontZB {
 public:
  static constexpr uint16_t kSubstitute = 9647;  // white vertical rectangle

  CFontZB();
  // A sprite font: one glyph per character of the UTF-8 map, at most one per frame, plus a space when
  // the map has none.
  CFontZB(int32_t sprite, const char* map, bool proportional, int32_t separation);
  // The default font: glyphs first..last from a table of (x, y, width, height) on a page of the texture,
  // advance = width; the font owns the texture.
  CFontZB(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t textureId, int32_t pageWidth,
          int32_t pageHeight);
  // A font file (save area first, then the game's bundle) rasterised on demand into a glyph cache texture.
  CFontZB(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
  virtual ~CFontZB();

  void Clear();
  // A data font from its checked "FONT" record: glyph rectangles on the record's page item.
  void LoadFromChunk(const FormView& form, uint64_t record);
  // The glyph of a code, else the substitute glyph, else null.
  const FontGlyph* GetGlyph(uint16_t code) const;
  int32_t GetShift(uint16_t code) const;
  // Sum of the unscaled advances of a zero-ended text; 0 for null.
  int32_t GetLineWidth(const uint16_t* text) const;
  int32_t GetLineHeight() const { return lineHeight; }
  // Face name: the file of a file font, empty for a sprite font.
  const std::string& Name() const { return name; }
  int32_t Size() const { return size; }
  bool Bold() const { return bold; }
  bool Italic() const { return italic; }
  int32_t Sprite() const { return sprite; }
  int32_t First() const { return first; }
  int32_t Last() const { return last; }
  int32_t GlyphCount() const { return int32_t(glyphs.size()); }
  int32_t Texture() const { return texture; }
  int32_t Antialias() const { return antialias; }
  // The page item holding the glyph image (data and default fonts), else null.
  const TPageEntry* Page() const { return tpage; }
  // The script handle of the glyph image: the page item when there is one, else the own texture id.
  intptr_t GetTexture() const { return tpage ? reinterpret_cast<intptr_t>(tpage) : intptr_t(texture); }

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
  // Texture fonts: one quad per glyph from the own texture, turned by (sa, ca), colours per corner from d.
  void DrawTextureLine(float x, float y, const uint16_t* text, float xs, float ys, float angle, const int32_t c[4],
                       float alpha, bool spread) const;
  bool TextureSource(DeviceTexture*& tex, float& tw, float& th, float& ux, float& uy) const;
  bool LoadFreeType(const char* file);
  void Cache(const FontGlyph* g) const;

  std::string name;
  int32_t size = 0;
  bool bold = false, italic = false;
  int32_t first = 0, last = 0;
  int32_t sprite = -1;
  int32_t lineHeight = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t antialias = 0;
  int32_t texture = -1;            // own texture (the glyph cache of a file font)
  mutable std::vector<FontGlyph> glyphs;  // ascending code (file fonts place glyphs in the cache on lookup)
  std::unique_ptr<FontFace> face;  // file fonts: the face, its file bytes and the glyph cache
  const TPageEntry* tpage = nullptr;    // the page item of the glyph image (data and default fonts)
  std::unique_ptr<TPageEntry> ownPage;  // the default font's page item, made in memory
  float pad = 0.0f;                   // border around every glyph quad and its texture rectangle
};

// Side of the glyph cache texture that fonts added from files start from; anti-aliasing of such fonts.
extern int32_t g_FontDynamicTextureSize;
extern bool g_FontAddAntialias;

// Font services of the asset layer: fonts made from sprites and from font files, and deleting them.
// The cell row a file font's glyph bitmap starts at: max(0, ceil((ascender - bearingY) / 64)), both in 26.6
// fixed point as FreeType gives them.
int32_t Font_GlyphTopRow(int64_t ascender, int64_t bearingY);

void* Font_CreateFromFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
void* Font_CreateFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
void* Font_CreateFromRecord(const FormView& form, uint64_t record);
void Font_DeleteObject(void* font);
// Starts FreeType unless it runs; on failure logs "Error while initialising FreeType %d" and gives false.
bool Font_StartFreeType();
// Test hook: while not 0, a start reports this error code as FreeType's (a library already running stays).
extern int32_t g_FreeTypeStartError;
