// The built-in default font: made once from the built-in image and glyph table, used when no font is set.
#include "runner/graphics/Font_Default.h"

#include <memory>
#include <vector>

#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/TexturesM.h"

namespace {
std::unique_ptr<CFontZB> s_Default;

// One coverage byte per pixel of the one-bit image.
std::vector<uint8_t> AlphaMap() {
  std::vector<uint8_t> alpha(size_t(kDefaultFontImageWidth) * size_t(kDefaultFontImageHeight));
  for (int32_t y = 0; y < kDefaultFontImageHeight; ++y)
    for (int32_t x = 0; x < kDefaultFontImageWidth; ++x)
      alpha[size_t(y * kDefaultFontImageWidth + x)] = (kDefaultFontImage[y][x / 32] >> (x % 32) & 1) ? 255 : 0;
  return alpha;
}
}  // namespace

const CFontZB* Font_CreateDefault() {
  if (s_Default) return s_Default.get();
  std::vector<uint8_t> alpha = AlphaMap();
  // Without a texture (no device) the font still measures; it draws nothing.
  int32_t id = GR_Texture_CreateFromAlphaMap(kDefaultFontImageWidth, kDefaultFontImageHeight, alpha.data());
  s_Default = std::make_unique<CFontZB>(kDefaultFontGlyphs, kDefaultFontFirst, kDefaultFontLast, id,
                                        kDefaultFontImageWidth, kDefaultFontImageHeight);
  return s_Default.get();
}

void Font_FreeDefault() { s_Default.reset(); }
