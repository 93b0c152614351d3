// The debug font: its glyph table and built-in image 15.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "runner/graphics_api/DebugFont.h"
#include "runner/graphics_api/ImageDecoders.h"

namespace {

// The "RAW " image 15 of the built-in table: its size and the alpha of each texel.
struct FontPicture {
  uint32_t w = 0, h = 0;
  // Points into the built-in table and is not owned, so it is good only as long as that table.
  const uint8_t* rgba = nullptr;
  // A texel has 4 bytes with alpha last. There is no range check, so x and y must lie inside the
  // picture.
  uint8_t Alpha(int x, int y) const { return rgba[(size_t(y) * w + size_t(x)) * 4 + 3]; }
};

FontPicture Picture() {
  const std::vector<uint8_t>& table = InternalImages_Default();
  FontPicture p;
  uint32_t off = 0;
  // A 4-byte head is followed by entries of 8 bytes, whose second half is the image's offset from
  // the start of the table. For entry 15 that is byte 4 + 120 + 4 = 128.
  std::memcpy(&off, table.data() + 4 + 15 * 8 + 4, 4);
  const uint8_t* image = table.data() + off;
  EXPECT_EQ(std::memcmp(image, "RAW ", 4), 0);
  std::memcpy(&p.w, image + 4, 4);
  std::memcpy(&p.h, image + 8, 4);
  // The texels start after 16 bytes, of which the tag, width and height fill the first 12.
  p.rgba = image + 16;
  return p;
}

int OpaqueTexels(const FontPicture& p, const DebugGlyph& g) {
  int n = 0;
  // The advance serves as the cell's width too, so the columns run from u to u + advance - 1.
  for (int y = g.v; y < g.v + g.height; ++y)
    for (int x = g.u; x < g.u + g.advance; ++x) n += p.Alpha(x, y) == 255;
  return n;
}

TEST(DebugFontTest, EveryGlyphHasItsOwnCellInTheFontPicture) {
  FontPicture p = Picture();
  ASSERT_EQ(p.w, uint32_t(kDebugFontWidth));
  ASSERT_EQ(p.h, uint32_t(kDebugFontHeight));
  std::set<std::pair<int, int>> cells;
  int total = 0;
  for (int c = kDebugFontFirst; c <= kDebugFontLast; ++c) {
    const DebugGlyph* g = DebugFont_Glyph(c);
    ASSERT_NE(g, nullptr) << c;
    EXPECT_LE(g->u + g->advance, kDebugFontWidth) << c;
    EXPECT_LE(g->v + g->height, kDebugFontHeight) << c;
    // insert reports false when an earlier character already has a cell with the same corner.
    EXPECT_TRUE(cells.insert({g->u, g->v}).second) << "cell shared by " << c;
    int opaque = OpaqueTexels(p, *g);
    total += opaque;
    if (c == ' ') EXPECT_EQ(opaque, 0);
    else EXPECT_GT(opaque, 0) << c;
  }
  // Nothing is drawn outside the cells.
  int everywhere = 0;
  for (uint32_t y = 0; y < p.h; ++y)
    for (uint32_t x = 0; x < p.w; ++x) everywhere += p.Alpha(int(x), int(y)) == 255;
  // A stray opaque texel outside the cells raises only everywhere, while one that two cells share
  // is counted twice in total. Either alone breaks the equality.
  EXPECT_EQ(everywhere, total);
  EXPECT_EQ(DebugFont_Glyph('@')->height + 2, 15);
  // Codes on both sides of the table's range must give null and not a neighbouring glyph.
  for (int c : {0, 9, 31, 137, 255}) EXPECT_EQ(DebugFont_Glyph(c), nullptr) << c;
}

TEST(DebugFontTest, GlyphsDifferFromEachOther) {
  FontPicture p = Picture();
  std::set<std::vector<uint8_t>> shapes;
  // Space is left out because it has no opaque texel to compare.
  for (int c = 33; c <= 126; ++c) {
    const DebugGlyph* g = DebugFont_Glyph(c);
    // Holds the alpha values row by row without the cell's size, so two glyphs clash when these
    // sequences are equal.
    std::vector<uint8_t> shape;
    for (int y = g->v; y < g->v + g->height; ++y)
      for (int x = g->u; x < g->u + g->advance; ++x) shape.push_back(p.Alpha(x, y));
    // GCC 12 at -O2 reports an impossible memcmp bound in the vectors' inlined compare here: a false -Wstringop-overread.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
    EXPECT_TRUE(shapes.insert(shape).second) << "character " << c << " looks like another";
#pragma GCC diagnostic pop
  }
}

}  // namespace
