// Sprite fonts and text layout: glyph tables, line splitting, measures, and where text lands on the software device.
#include <memory>
#include <set>
#include <utility>

#include "DrawFixture.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Font_Default.h"
#include "runner/graphics/Graphics_Text.h"

namespace {

RValue Str(const char* text) {
    RValue v = RValue_Undefined();
    RValue::InitString(&v, text);
    return v;
}

uint32_t White(int, int) { return 0xFFFFFFFFu; }

struct Rect {
    int x0, y0, x1, y1;  // inclusive
};

// Fonts made from sprites whose frames are solid white blocks of 3 x 4 pixels, one per character.
struct TextTest : DrawTest {
    std::vector<std::unique_ptr<TPageEntry>> items;
    int32_t page = -1;

    void SetUp() override {
        DrawTest::SetUp();
        g_AssetServices.fontFromSprite = Font_CreateFromSprite;
        g_AssetServices.fontDelete = Font_DeleteObject;
        Font_Init();
        GR_Text_Reset();
        page = MakePage(8, 8, White);
    }
    void TearDown() override {
        Font_Init();
        GR_Text_Reset();
        DrawTest::TearDown();
    }
    // A sprite of `frames` frames, each cut from the white page; a frame item may be trimmed.
    int32_t Sprite(int frames, int w = 3, int h = 4, int xOffset = 0, int cropWidth = -1) {
        int32_t spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        int cw = cropWidth < 0 ? w : cropWidth;
        for (int i = 0; i < frames; ++i) {
            items.push_back(std::make_unique<TPageEntry>(TPageEntry{0, 0, int16_t(cw), int16_t(h), int16_t(xOffset), 0,
                                                                    int16_t(cw), int16_t(h), int16_t(w), int16_t(h),
                                                                    int16_t(page)}));
            s->entries.push_back(items.back().get());
        }
        s->frameCount = frames;
        s->width = w;
        s->height = h;
        s->radius = 8;
        s->bboxLeft = 0;
        s->bboxRight = w - 1;
        return spr;
    }
    // "ABCDEFGH", the digits, "." and "#" on 3 x 4 blocks, separation 1: every advance is 4, line height 4.
    int32_t Font(const char* map = "ABCDEFGH0123456789.#") {
        return Font_AddSpriteExt(Sprite(20), map, false, 1);
    }
    const CFontZB* Object(int32_t font) { return static_cast<const CFontZB*>(Font_Data(font)); }

    std::set<std::pair<int, int>> Lit() {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Px(x, y) != kBlack) lit.insert({x, y});
        return lit;
    }
    static std::set<std::pair<int, int>> Cover(const std::vector<Rect>& rects) {
        std::set<std::pair<int, int>> out;
        for (const Rect& r : rects)
            for (int y = r.y0; y <= r.y1; ++y)
                for (int x = r.x0; x <= r.x1; ++x) out.insert({x, y});
        return out;
    }
    std::vector<std::string> Split(const char* text, int32_t width) {
        TextLines lines;
        GR_Text_SplitLines(GR_Text_Font(), text, width, lines);
        std::vector<std::string> out;
        for (size_t k = 0; k < lines.Count(); ++k) {
            std::string s;
            for (const uint16_t* c = lines.Line(k); *c; ++c) s += char(*c);
            out.push_back(s);
        }
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST_F(TextTest, SplittingFollowsTheBreakHashAndWrapRules) {
    GR_Text_SetFont(Font());
    struct Case {
        const char* text;
        int32_t width;
        Lines lines;
    } cases[] = {
        {"", -1, {}},
        {"A#B", -1, {"A", "B"}},
        {"A\\#B", -1, {"A#B"}},
        {"A\r\nB", -1, {"A", "B"}},
        {"A\n\rB", -1, {"A", "B"}},
        {"A\nB", -1, {"A", "B"}},
        {"A\n\nB", -1, {"A", "", "B"}},
        {"A\r\rB", -1, {"A", "", "B"}},
        {"A\n", -1, {"A"}},
        {"\nB", -1, {"", "B"}},
        {"\n", -1, {""}},
        {"A B", 10000000, {"A B"}},
        // Wrapping: only a carriage return ends a line; a line feed is a glyph.
        {"A\nB", 100, {"A\nB"}},
        {"A\rB", 100, {"A", "B"}},
        {"A#B", 100, {"A", "B"}},
        {"AB CDEFGH", 13, {"AB", "CDEFGH"}},   // the long word stands unbroken on its own line
        {"AB CD EF", 20, {"AB CD", "EF"}},     // 20 holds "AB CD" (20) exactly
        {"AB   CD", 10, {"AB", "  CD"}},       // trailing spaces trimmed, leading ones kept
        {"AB", 3, {}},                         // not even the first glyph fits
        {"AB CD", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.width), c.lines) << "text '" << c.text << "' width " << c.width;
}

TEST_F(TextTest, SpriteFontGlyphTables) {
    // Non-proportional, separation 2 over a 16-pixel sprite: every shift 18, every offset 0; the map is cut to the
    // frame count and a space is appended with the widest shift.
    const CFontZB* wide = Object(Font_AddSpriteExt(Sprite(2, 16, 5), "XYZ", false, 2));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GlyphCount(), 3);
    for (uint16_t c : {uint16_t('X'), uint16_t('Y'), uint16_t(' ')}) {
        ASSERT_NE(wide->GetGlyph(c), nullptr) << c;
        EXPECT_EQ(wide->GetGlyph(c)->shift, 18) << c;
        EXPECT_EQ(wide->GetGlyph(c)->offset, 0) << c;
    }
    EXPECT_EQ(wide->GetGlyph('Z'), nullptr);
    EXPECT_EQ(wide->GetLineHeight(), 5);
    EXPECT_EQ(wide->First(), 32);

    // Proportional: the trimmed item (x offset 1, 2 wide) of a 6-wide sprite gives shift 2 + 1 and offset -1.
    const CFontZB* narrow = Object(Font_AddSpriteExt(Sprite(2, 6, 4, 1, 2), "a ", true, 1));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->GetGlyph('a')->shift, 3);
    EXPECT_EQ(narrow->GetGlyph('a')->offset, -1);
    EXPECT_EQ(narrow->GetGlyph(' ')->shift, 3);  // a space of the map keeps its own frame's extent
    EXPECT_EQ(narrow->GlyphCount(), 2);

    // A missing character measures as the substitute glyph when the font has one, else as nothing.
    const CFontZB* sub = Object(Font_AddSpriteExt(Sprite(2, 5, 4), "A\xE2\x96\xAF", false, 0));
    const uint16_t ab[] = {'A', 'Q', 0};
    EXPECT_EQ(sub->GetLineWidth(ab), 10);
    EXPECT_EQ(wide->GetLineWidth(ab), 0);
    EXPECT_EQ(sub->GetLineWidth(nullptr), 0);
}

TEST_F(TextTest, MeasuresThroughTheBuiltins) {
    Call("draw_set_font", {R(Font())});
    struct Case {
        const char* fn;
        const char* text;
        double sep, width, expected;
    } cases[] = {
        {"string_width", "", 0, 0, 0},
        {"string_height", "", 0, 0, 0},
        {"string_width", "ABC", 0, 0, 12},
        {"string_width", "A#BCD", 0, 0, 12},  // "#" breaks the line for the measure too
        {"string_width", "A\\#B", 0, 0, 12},
        {"string_height", "AB", 0, 0, 4},
        {"string_height", "A#B", 0, 0, 8},
        {"string_height_ext", "A#B", 20, -1, 24},
        {"string_height_ext", "A#B", -1, -1, 8},
        {"string_width_ext", "AB CDEFGH", -1, 13, 24},
        {"string_height_ext", "AB CDEFGH", 10, 13, 14},
        {"string_width_ext", "AB", -1, 3, 0},
    };
    for (const Case& c : cases) {
        RValue s = Str(c.text);
        RValue r = std::string(c.fn).find("_ext") != std::string::npos ? Call(c.fn, {s, R(c.sep), R(c.width)})
                                                                       : Call(c.fn, {s});
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.fn;
        EXPECT_EQ(r.real, c.expected) << c.fn << " '" << c.text << "'";
        RValue_Clear(&s);
    }
}

TEST_F(TextTest, AlignmentAndLineBreaksPlaceGlyphsWhereTheLayoutSays) {
    int32_t font = Font();
    // Each glyph is a 3 x 4 block; advances are 4. draw_text_ext with separation 6 at (16, 14).
    struct Case {
        int halign, valign;
        const char* text;
        std::vector<Rect> glyphs;
    } cases[] = {
        {0, 0, "AB", {{16, 14, 18, 17}, {20, 14, 22, 17}}},
        {0, 0, "A#B C", {{16, 14, 18, 17}, {16, 20, 18, 23}, {24, 20, 26, 23}}},
        {0, 0, "A\\#", {{16, 14, 18, 17}, {20, 14, 22, 17}}},  // an escaped hash is drawn as a glyph
        {1, 0, "AB#C", {{12, 14, 14, 17}, {16, 14, 18, 17}, {14, 20, 16, 23}}},  // widths 8 and 4: -4, -2
        {2, 0, "AB#C", {{8, 14, 10, 17}, {12, 14, 14, 17}, {12, 20, 14, 23}}},
        {0, 1, "A#B", {{16, 8, 18, 11}, {16, 14, 18, 17}}},    // middle: up (2 x 6) / 2
        {0, 1, "A#B#C", {{16, 5, 18, 8}, {16, 11, 18, 14}, {16, 17, 18, 20}}},  // (3 x 6) / 2 = 9
        {0, 2, "A#B", {{16, 2, 18, 5}, {16, 8, 18, 11}}},      // bottom: up 2 x 6
        {0, 0, "#B", {{16, 20, 18, 23}}},                     // an empty line still takes its place
        {0, 0, "", {}},
    };
    Call("draw_set_font", {R(font)});
    Call("draw_set_colour", {R(0xFFFFFF)});
    for (const Case& c : cases) {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Call("draw_set_halign", {R(c.halign)});
        Call("draw_set_valign", {R(c.valign)});
        RValue s = Str(c.text);
        Call("draw_text_ext", {R(16), R(14), s, R(6), R(-1)});
        RValue_Clear(&s);
        EXPECT_EQ(Lit(), Cover(c.glyphs)) << "'" << c.text << "' halign " << c.halign << " valign " << c.valign;
    }
}

TEST_F(TextTest, DrawTextUsesTheFontLineHeightAndTheTextOfAnyValue) {
    Call("draw_set_font", {R(Font())});
    Call("draw_set_colour", {R(0xFFFFFF)});
    RValue s = Str("A#B");
    Call("draw_text", {R(2), R(3), s});
    RValue_Clear(&s);
    EXPECT_EQ(Lit(), Cover({{2, 3, 4, 6}, {2, 7, 4, 10}}));

    // Middle alignment moves up by (3 x 5) / 2 truncated: 7, not 7.5.
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_set_valign", {R(1)});
    RValue three = Str("A#B#C");
    Call("draw_text_ext", {R(2), R(14), three, R(5), R(-1)});
    RValue_Clear(&three);
    EXPECT_EQ(Lit(), Cover({{2, 7, 4, 10}, {2, 12, 4, 15}, {2, 17, 4, 20}}));
    Call("draw_set_valign", {R(0)});

    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_text", {R(2), R(3), R(3.5)});  // "3.50": four glyphs
    EXPECT_EQ(Lit(), Cover({{2, 3, 4, 6}, {6, 3, 8, 6}, {10, 3, 12, 6}, {14, 3, 16, 6}}));
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_text", {R(2), R(3), R(12)});  // "12"
    EXPECT_EQ(Lit(), Cover({{2, 3, 4, 6}, {6, 3, 8, 6}}));
}

TEST_F(TextTest, DrawColourAndAlphaTintTheGlyphs) {
    Call("draw_set_font", {R(Font())});
    Call("draw_set_colour", {R(0x0000FF)});  // red
    RValue s = Str("A");
    Call("draw_text", {R(2), R(3), s});
    EXPECT_EQ(Px(3, 4), kRedARGB);
    Call("draw_set_alpha", {R(0.5)});
    Call("draw_set_colour", {R(0xFF0000)});  // blue, half over black
    Call("draw_text", {R(10), R(3), s});
    uint32_t p = Px(11, 4);
    EXPECT_EQ(p >> 16 & 0xFF, 0u);
    EXPECT_NEAR(double(p & 0xFF), 127.5, 1.0);
    RValue_Clear(&s);
}

TEST_F(TextTest, GradientSpreadsOverTheLineAndTakesItsAlpha) {
    Call("draw_set_font", {R(Font())});
    RValue s = Str("AB");
    // Red on the left edge, blue on the right, over the line's width of 8.
    Call("draw_text_colour", {R(2), R(3), s, R(0x0000FF), R(0xFF0000), R(0xFF0000), R(0x0000FF), R(1)});
    uint32_t left = Px(2, 4), right = Px(8, 4);
    EXPECT_GT(left >> 16 & 0xFF, left & 0xFF);
    EXPECT_GT(right & 0xFF, right >> 16 & 0xFF);
    EXPECT_EQ(Lit(), Cover({{2, 3, 4, 6}, {6, 3, 8, 6}}));
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_text_colour", {R(2), R(3), s, R(0xFFFFFF), R(0xFFFFFF), R(0xFFFFFF), R(0xFFFFFF), R(0)});
    EXPECT_TRUE(Lit().empty());
    RValue_Clear(&s);
}

TEST_F(TextTest, TransformedTextScalesAndTurns) {
    Call("draw_set_font", {R(Font())});
    Call("draw_set_colour", {R(0xFFFFFF)});
    RValue s = Str("AB");
    Call("draw_text_transformed", {R(2), R(3), s, R(2), R(2), R(0.0005)});  // draws as if unturned
    EXPECT_EQ(Lit(), Cover({{2, 3, 7, 10}, {10, 3, 15, 10}}));
    // 90 degrees counter-clockwise: the line runs up the screen, each glyph 4 wide and 3 tall.
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_text_transformed", {R(2), R(20), s, R(1), R(1), R(90)});
    EXPECT_EQ(Lit(), Cover({{2, 17, 5, 19}, {2, 13, 5, 15}}));
    // Right-aligned: the line moves back along its own direction by its width.
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    Call("draw_set_halign", {R(2)});
    Call("draw_text_ext_transformed", {R(20), R(3), s, R(-1), R(-1), R(1), R(1), R(0)});
    EXPECT_EQ(Lit(), Cover({{12, 3, 14, 6}, {16, 3, 18, 6}}));
    RValue_Clear(&s);
}

TEST_F(TextTest, FontAndAlignmentSetters) {
    int32_t font = Font();
    Call("draw_set_halign", {R(7)});
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
    Call("draw_set_valign", {R(2)});
    EXPECT_EQ(GR_Text_GetVAlign(), 2);
    Call("draw_set_valign", {R(-1)});
    EXPECT_EQ(GR_Text_GetVAlign(), 0);
    Call("draw_set_font", {R(font + 5)});
    EXPECT_EQ(GR_Text_GetFont(), -1);
    Call("draw_set_font", {R(font)});
    EXPECT_EQ(GR_Text_GetFont(), font);
    // A font deleted while current is no error: the built-in default font measures and draws instead.
    ASSERT_TRUE(Font_Delete(font));
    RValue s = Str("AB");
    EXPECT_EQ(Call("string_width", {s}).real, kDefaultFontGlyphs['A' - 32][2] + kDefaultFontGlyphs['B' - 32][2]);
    GR_Draw_SetColour(0xFFFFFF);
    Call("draw_text", {R(2), R(3), s});
    EXPECT_FALSE(Lit().empty());
    RValue_Clear(&s);
}

} // namespace
