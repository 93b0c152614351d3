// The built-in default font: its glyph table, measures and the pixels it draws when no font is set.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include <unistd.h>

#include "DrawFixture.h"
#include "runner/assets/Font_Main.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Font_Default.h"
#include "runner/graphics/Graphics_Text.h"

namespace {

// Each image row is packed into 32-bit words with the leftmost pixel in the lowest bit, so x = 37
// reads bit 5 of word 1. The shift binds tighter than the mask, which leaves 0 or 1.
bool Ink(int x, int y) { return kDefaultFontImage[y][x / 32] >> (x % 32) & 1; }

struct DefaultFontTest : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        Font_Init();
        GR_Text_Reset();
        // White text makes every inked pixel differ from kBlack, the value Lit() tests against.
        GR_Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        GR_Text_Reset();
        Font_Init();
        DrawTest::TearDown();
    }
    // Collects coordinates and drops colours, so a drawn picture compares directly with a union of
    // GlyphInk() sets.
    std::set<std::pair<int, int>> Lit() {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Px(x, y) != kBlack) lit.insert({x, y});
        return lit;
    }
    // The ink of the glyph of `code` as drawn with its top-left at (x, y).
    static std::set<std::pair<int, int>> GlyphInk(char code, int x, int y) {
        // A table row holds x, y, width and height of the glyph's cell in the image, and rows
        // follow the codes from the first one: 'A' (65) is row 65 - 32 = 33.
        const uint8_t* g = kDefaultFontGlyphs[code - kDefaultFontFirst];
        std::set<std::pair<int, int>> out;
        for (int gy = 0; gy < g[3]; ++gy)
            for (int gx = 0; gx < g[2]; ++gx)
                if (Ink(g[0] + gx, g[1] + gy)) out.insert({x + gx, y + gy});
        return out;
    }
};

TEST_F(DefaultFontTest, TheTableCoversEveryCodeInsideTheImageWithoutOverlaps) {
    const CFontZB* f = GR_Text_Font();
    ASSERT_NE(f, nullptr) << "no font set: the default font answers";
    EXPECT_EQ(f->Name(), "debug");
    EXPECT_EQ(f->Size(), 10);
    EXPECT_EQ(f->First(), 32);
    EXPECT_EQ(f->Last(), 136);
    // Both ends count: 136 - 32 + 1 = 105.
    EXPECT_EQ(f->GlyphCount(), 105);
    EXPECT_EQ(f->GetLineHeight(), 8);
    // Holds the pixels claimed by the glyphs so far; an insert that reports the pixel as already
    // present means two cells overlap.
    std::set<std::pair<int, int>> used;
    for (int i = 0; i < kDefaultFontCount; ++i) {
        const uint8_t* g = kDefaultFontGlyphs[i];
        // These two stop the test on failure, because the loops below index the image with the
        // same numbers.
        ASSERT_LE(g[0] + g[2], kDefaultFontImageWidth) << i;
        ASSERT_LE(g[1] + g[3], kDefaultFontImageHeight) << i;
        for (int y = g[1]; y < g[1] + g[3]; ++y)
            for (int x = g[0]; x < g[0] + g[2]; ++x) EXPECT_TRUE(used.insert({x, y}).second) << "code " << 32 + i;
        // No ink on the ring around a glyph: the half-texel border of its quad samples nothing.
        for (int y = g[1] - 1; y <= g[1] + g[3]; ++y)
            for (int x = g[0] - 1; x <= g[0] + g[2]; ++x) {
                // True on the one-pixel frame only: a cell at x = 10 of width 5 is scanned from 9
                // to 15, and columns 9 and 15 are ring.
                bool ring = y < g[1] || y == g[1] + g[3] || x < g[0] || x == g[0] + g[2];
                // A cell in the first column or row has no neighbour on that side, and a negative
                // index would read outside the array.
                if (ring && x >= 0 && y >= 0) {
                    EXPECT_FALSE(Ink(x, y)) << "code " << 32 + i << " at " << x << "," << y;
                }
            }
        const FontGlyph* glyph = f->GetGlyph(uint16_t(32 + i));
        ASSERT_NE(glyph, nullptr);
        // Advance equals cell width with no offset, so characters sit edge to edge; the drawing
        // test places its 'A' at 3 + hw on that ground.
        EXPECT_EQ(glyph->shift, g[2]);
        EXPECT_EQ(glyph->offset, 0);
    }
}

TEST_F(DefaultFontTest, TextWithoutAFontMeasuresAndDrawsInTheDefaultFont) {
    int aw = kDefaultFontGlyphs['A' - 32][2], hw = kDefaultFontGlyphs['H' - 32][2];
    RValue text = RValue_Undefined();
    // '#' breaks the line, giving "HA" over "H": the width is that of the longer line and the
    // height is 2 * 8 = 16.
    RValue::InitString(&text, "HA#H");
    EXPECT_EQ(Call("string_width", {text}).real, hw + aw);
    EXPECT_EQ(Call("string_height", {text}).real, 16);
    Call("draw_text", {R(3), R(4), text});
    RValue_Clear(&text);
    std::set<std::pair<int, int>> expected = GlyphInk('H', 3, 4);
    for (auto p : GlyphInk('A', 3 + hw, 4)) expected.insert(p);
    // The second line starts one line height down, at 4 + 8 = 12.
    for (auto p : GlyphInk('H', 3, 12)) expected.insert(p);
    // Without this, two empty sets would compare equal and a draw that produced nothing would
    // pass.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Lit(), expected);
}

TEST_F(DefaultFontTest, ACharacterWithoutAGlyphIsSkippedAndTheFontIsMadeOnce) {
    const CFontZB* f = GR_Text_Font();
    // 0x2603 lies outside the font's 32 to 136; the final 0 ends the text.
    const uint16_t with[] = {'A', 0x2603, 'B', 0};
    const uint16_t without[] = {'A', 'B', 0};
    EXPECT_EQ(f->GetLineWidth(with), f->GetLineWidth(without));
    // Compares addresses: a repeated request must return the same object, not an equal copy.
    EXPECT_EQ(GR_Text_Font(), f);
    GR_Text_SetFont(0);  // no such font: still the default
    EXPECT_EQ(GR_Text_Font(), f);
}

// The committed glyph data is what the generator makes from the project's pixel glyphs.
TEST(DefaultFontData, CommittedSourceMatchesGenerator) {
    const std::string src = ZB_SOURCE_DIR_PATH;
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's output.
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("zb_DefaultFontData." + std::to_string(::getpid()) + ".cpp")).string();
    const std::string cmd = "python3 " + src + "/tools/fontdata/make_default_font.py " + out + " > /dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "generator could not run";
    // Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an
    // empty string.
    auto slurp = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    const std::string made = slurp(out);
    std::remove(out.c_str());
    // Catches a generator that reported success but wrote nothing.
    EXPECT_FALSE(made.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
    EXPECT_TRUE(made == slurp(src + "/runner/graphics/Font_DefaultData.cpp"))
        << "run tools/fontdata/make_default_font.py and commit its output";
}

}  // namespace
