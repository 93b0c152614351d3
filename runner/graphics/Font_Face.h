// The FreeType side of a file font: the face, the file bytes it reads from and the glyph cache texture.
#pragma once

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct FontGlyph;

// One cache cell: the glyph it holds and the frame it was last used in.
struct CacheCell {
  FontGlyph* glyph = nullptr;
  int32_t x = 0, y = 0;
  uint64_t stamp = 0;
};

struct FontFace {
  FT_Face face = nullptr;
  std::vector<uint8_t> file;
  int32_t cellW = 0, cellH = 0, texW = 0, texH = 0;
  std::vector<CacheCell> cells;
  std::vector<int32_t> order;    // cell indices, most recently filled first
  std::vector<int32_t> cellOf;   // per glyph, its cell or -1
  std::vector<uint32_t> pixels;  // system copy of the cache texture (ARGB)
  FT_Pos ascender = 0;           // 26.6 fixed point, as the size metrics give it
  ~FontFace();
};
