// Fonts from font files: glyph records from the face, the glyph cache, and where their glyphs land on the device.
#include <set>
#include <utility>

#include "DrawFixture.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Font_Main.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Graphics_Text.h"

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FileFontTest : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        LoadSave_Reset();
        LoadSave_SetGamePath(std::string(kFontDir) + "game.win");  // the bundle is the font folder
        g_AssetServices.fontFromFile = Font_CreateFromFile;
        g_AssetServices.fontDelete = Font_DeleteObject;
        Font_Init();
        GR_Text_Reset();
        GR_Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        Font_Init();
        GR_Text_Reset();
        g_FontDynamicTextureSize = 1024;
        LoadSave_Reset();
        DrawTest::TearDown();
    }
    const CFontZB* Add(int32_t size, int32_t first = 32, int32_t last = 126) {
        int32_t i = Font_AddFile("DejaVuSans.ttf", size, false, false, first, last);
        GR_Text_SetFont(i);
        return static_cast<const CFontZB*>(Font_Data(i));
    }
};

TEST_F(FileFontTest, GlyphRecordsComeFromTheFace) {
    const CFontZB* f = Add(10);
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->GlyphCount(), 95);
    EXPECT_GT(f->GetLineHeight(), 10);
    const FontGlyph* i = f->GetGlyph('I');
    ASSERT_NE(i, nullptr);
    EXPECT_GT(i->shift, 0);
    EXPECT_GT(i->h, 0);
    const uint16_t two[] = {'I', 'I', 0};
    EXPECT_EQ(f->GetLineWidth(two), 2 * i->shift);
    EXPECT_EQ(GR_Text_Width("II", -1, -1), 2 * i->shift);
    EXPECT_EQ(GR_Text_Height("I#I", -1, -1), 2 * f->GetLineHeight());
    ASSERT_NE(f->GetGlyph(' '), nullptr);
    EXPECT_GT(f->GetGlyph(' ')->shift, 0);
}

TEST_F(FileFontTest, RangeIsClampedAndMissingFilesGiveAnEmptyFont) {
    CFontZB clamped("DejaVuSans.ttf", 8, false, false, -5, 300);
    EXPECT_EQ(clamped.First(), 0);
    EXPECT_EQ(clamped.Last(), 255);
    CFontZB missing("no-such-font.ttf", 8, false, false, 32, 126);
    EXPECT_EQ(missing.GlyphCount(), 0);
    EXPECT_EQ(missing.GetGlyph('A'), nullptr);
    const uint16_t a[] = {'A', 0};
    EXPECT_EQ(missing.GetLineWidth(a), 0);
    missing.DrawLine(2, 2, a, 0xFFFFFF, 1.0f);
    EXPECT_EQ(Primitives(), 0u);
}

TEST_F(FileFontTest, AGlyphIsDrawnInsideItsBoxAtThePen) {
    const CFontZB* f = Add(12);
    ASSERT_NE(f, nullptr);
    const FontGlyph g = *f->GetGlyph('H');
    GR_Text_Draw(5, 4, "H", -1, -1);
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (Px(x, y) != kBlack) {
                ++lit;
                EXPECT_GE(x, 5 + g.offset) << x << "," << y;
                EXPECT_LT(x, 5 + g.offset + g.w) << x << "," << y;
                EXPECT_GE(y, 4) << x << "," << y;
                EXPECT_LT(y, 4 + g.h) << x << "," << y;
            }
    EXPECT_GT(lit, 2 * (g.h / 2));  // two stems at least
    EXPECT_NE(f->GetGlyph('H')->x, -1);  // now in the cache
}

TEST_F(FileFontTest, CacheSizeFollowsTheWantedGlyphsAndEvictsTheLeastRecentlyFilled) {
    // 95 wanted glyphs: the side halves from 1024 while the texture would hold more than 380 cells.
    const CFontZB* f = Add(10);
    ASSERT_NE(f, nullptr);
    DeviceTexture* t = GR_Texture_GetDeviceTexture(f->Texture());
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->width, 1024);
    EXPECT_EQ(t->width, t->height);
    // A 32-pixel cache has room for very few cells: drawing more distinct glyphs evicts the earliest.
    g_FontDynamicTextureSize = 32;
    const CFontZB* small = Add(10, 32, 126);
    ASSERT_NE(small, nullptr);
    std::vector<const FontGlyph*> glyphs;
    for (char c : std::string("ABCDEFGH")) glyphs.push_back(small->GetGlyph(uint16_t(c)));  // looking up caches
    GR_Text_Draw(0, 0, "ABCDEFGH", -1, -1);
    int cached = 0;
    for (const FontGlyph* g : glyphs) cached += g->x != -1;
    EXPECT_GE(cached, 1);
    EXPECT_LT(cached, 8);
    EXPECT_NE(glyphs.back()->x, -1);   // the last drawn stays
    EXPECT_EQ(glyphs.front()->x, -1);  // the first was evicted
}

TEST_F(FileFontTest, ReusingACellDrawnThisFrameFlushesFirst) {
    // The same text through a roomy cache and through a cache that reuses cells within the line must look the same.
    auto frame = [&](int32_t side) {
        g_FontDynamicTextureSize = side;
        Add(10);
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        GR_Text_Draw(1, 4, "AVHT", -1, -1);
        std::vector<uint32_t> px;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) px.push_back(Px(x, y));
        return px;
    };
    std::vector<uint32_t> roomy = frame(1024), tight = frame(32);
    EXPECT_EQ(roomy, tight);
    EXPECT_NE(roomy, std::vector<uint32_t>(size_t(kSize * kSize), kBlack));
}

// The row a glyph starts at is the whole-pixel ceiling of the ascender less the bearing, not the difference of
// their separate ceilings. FreeType grid-fits both under hinting, so the installed fonts give whole pixels only;
// fractional values are what an unhinted outline gives.
TEST(FileFontRowTest, AGlyphStartsAtTheCeilingOfAscenderLessBearing) {
    struct Case {
        int64_t ascender, bearingY;
        int32_t row;
    };
    const Case cases[] = {
        {11 * 64, 9 * 64, 2},  // whole pixels
        {700, 650, 1},         // 10.94 and 10.16 pixels: both round up to 11
        {704, 620, 2},         // 11 and 9.69
        {690, 600, 2},         // 10.78 and 9.38
        {700, 700, 0},         // the glyph's top on the ascender
        {700, 760, 0},         // a glyph reaching above the ascender starts at the top row
        {700, -100, 13},       // a glyph wholly below the baseline
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font_GlyphTopRow(c.ascender, c.bearingY), c.row) << c.ascender << " " << c.bearingY;
}

} // namespace
