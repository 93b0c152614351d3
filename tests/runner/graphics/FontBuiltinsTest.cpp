// Font built-ins: properties of present and missing fonts, fonts from sprites and files, replacing, deleting, settings.
#include <memory>
#include <string>
#include <vector>

#include "DrawFixture.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics_api/TBitmap.h"

namespace {

// Runs the font built-ins through Call and checks their answers, the glyph records behind them and
// the exact reports they make. SetUp connects the font services, resets the fonts and makes one
// white texture page; Sprite builds frames on that page, and the tests turn such sprites, or a
// font file, into fonts. Object then reaches the font behind a returned index. Values that need
// releasing go into held, which TearDown clears.
uint32_t White(int, int) { return 0xFFFFFFFFu; }

// A result that is not a string becomes a marker text, so a comparison fails with a readable
// message instead of reading the wrong kind of value.
std::string Text(const RValue& v) {
    const char* t = v.Kind() == VALUE_STRING ? RValue_GetText(&v) : nullptr;
    return t ? t : "<not a string>";
}

struct FontBuiltinsTest : DrawTest {
    // Sprites keep raw pointers to these entries. Each entry has its own allocation, so its
    // address holds while the vector grows, and the vector is destroyed after TearDown has freed
    // the sprite table.
    std::vector<std::unique_ptr<TPageEntry>> items;
    std::vector<RValue> held;
    int32_t page = -1;

    void SetUp() override {
        DrawTest::SetUp();
        LoadSave_Reset();
        LoadSave_SetGamePath("/usr/share/fonts/truetype/dejavu/game.win");  // the bundle is the font folder
        g_AssetServices.fontFromSprite = Font_CreateFromSprite;
        g_AssetServices.fontFromFile = Font_CreateFromFile;
        g_AssetServices.fontDelete = Font_DeleteObject;
        Font_Init();
        GR_Text_Reset();
        // The page has to come after the base SetUp, which starts the device and clears the
        // texture table.
        page = MakePage(8, 8, White);
    }
    void TearDown() override {
        for (RValue& v : held) RValue_Clear(&v);
        Font_Init();
        GR_Text_Reset();
        // The antialias flag and the cache size are process-wide, so values set by one test would
        // otherwise reach the next.
        g_FontAddAntialias = true;
        g_FontDynamicTextureSize = 1024;
        LoadSave_Reset();
        DrawTest::TearDown();
    }
    // The copy in held is the one TearDown clears, so callers pass the string on and do not clear
    // it themselves.
    RValue S(const char* text) {
        RValue v = RValue_Undefined();
        RValue::InitString(&v, text);
        held.push_back(v);
        return v;
    }
    RValue Keep(RValue v) {
        held.push_back(v);
        return v;
    }
    double Real(const char* name, std::vector<RValue> args) {
        RValue r = Keep(Call(name, std::move(args)));
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        // The odd value stands in for a result of the wrong kind. It matches no expected answer
        // here, so the caller's own comparison fails as well.
        return r.Kind() == VALUE_REAL ? r.real : -12345;
    }
    // A sprite of `frames` frames of w x 4 white pixels.
    int32_t Sprite(int frames, int w = 3) {
        int32_t spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        for (int i = 0; i < frames; ++i) {
            // The frames are all built from the same values and look alike, so tests tell them
            // apart by frame number and not by pixels.
            items.push_back(std::make_unique<TPageEntry>(
                TPageEntry{0, 0, int16_t(w), 4, 0, 0, int16_t(w), 4, int16_t(w), 4, int16_t(page)}));
            s->entries.push_back(items.back().get());
        }
        s->frameCount = frames;
        s->width = w;
        s->height = 4;
        // The right edge is inclusive: a sprite 3 wide ends at column 2.
        s->bboxRight = w - 1;
        return spr;
    }
    const CFontZB* Object(double font) { return static_cast<const CFontZB*>(Font_Data(int32_t(font))); }
};

TEST_F(FontBuiltinsTest, SettingsStartAtTheirDefaultsAndSettersLeaveTheResultAlone) {
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 1);
    EXPECT_EQ(Real("font_get_dynamic_texture_size", {}), 1024);
    RValue r = Call("font_add_enable_aa", {R(0.4)});
    // Call hands in an undefined result, so finding it still undefined shows that the setter wrote
    // nothing.
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    r = Call("font_set_dynamic_texture_size", {R(256)});
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 0);  // 0.4 is not above 0.5
    EXPECT_EQ(Real("font_get_dynamic_texture_size", {}), 256);
    Call("font_add_enable_aa", {R(0.6)});
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 1);
}

TEST_F(FontBuiltinsTest, FontAddSpriteMapsConsecutiveCodesToFrames) {
    // Code 48 is '0', so frames 0 to 9 become the ten digits.
    double font = Real("font_add_sprite", {R(Sprite(10)), R(48), R(0), R(1)});
    const CFontZB* f = Object(font);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 10; ++i) {
        const FontGlyph* g = f->GetGlyph(uint16_t('0' + i));
        ASSERT_NE(g, nullptr) << i;
        // For a glyph made from a sprite, w holds the frame number and not a width: here it runs
        // from 0 to 9 although each frame is 3 pixels wide.
        EXPECT_EQ(g->w, i) << "digit " << i << " draws its own frame";
    }
    EXPECT_EQ(f->GetGlyph('9' + 1), nullptr) << "no glyph past the frames";
    EXPECT_EQ(f->GlyphCount(), 11);  // the ten digits and the appended space
}

// Frames kept as images (no page items) give each glyph the width of its own drawn pixels.
TEST_F(FontBuiltinsTest, ProportionalGlyphsOfImageFramesTakeEachFramesOwnExtent) {
    int32_t spr = Sprite_New();
    CSprite* s = Sprite_Data(spr);
    const int columns[2][2] = {{1, 2}, {0, 4}};  // opaque columns of each 6-pixel frame
    for (const auto& c : columns) {
        std::vector<uint32_t> argb(6 * 4, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = c[0]; x <= c[1]; ++x) argb[size_t(y * 6 + x)] = 0xFFFFFFFFu;
        s->frames.emplace_back(CBitmap32::FromARGB(argb.data(), 6, 4));
    }
    s->frameCount = 2;
    s->width = 6;
    s->height = 4;
    // The box spans the full 6 columns, so the narrower extents expected below can come only from
    // the pixels of each frame.
    s->bboxRight = 5;
    const CFontZB* f = Object(Real("font_add_sprite", {R(spr), R(48), R(1), R(1)}));
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 2; ++i) {
        const FontGlyph* g = f->GetGlyph(uint16_t('0' + i));
        ASSERT_NE(g, nullptr) << i;
        // Drawn width plus a separation of 1. Columns 1 to 2 give 2 + 1 = 3, and columns 0 to 4
        // give 5 + 1 = 6.
        EXPECT_EQ(g->shift, columns[i][1] - columns[i][0] + 1 + 1) << "glyph " << i;
        // The offset takes back the empty columns on the left, so the first glyph gets -1 and the
        // second 0.
        EXPECT_EQ(g->offset, -columns[i][0]) << "glyph " << i;
    }
}

TEST_F(FontBuiltinsTest, PropertiesOfPresentAndMissingFonts) {
    Reports::Lines().clear();  // the device's start-up lines
    // The order of these three adds matters: the expected names __newfont0 and __newfont1 follow
    // the slot numbers. The third font is deleted again to stand for a slot that was once used,
    // while index 40 was never used at all.
    double sprite = Real("font_add_sprite_ext", {R(Sprite(3)), S("abc"), R(1), R(2)});
    double file = Real("font_add", {S("DejaVuSans.ttf"), R(9), R(1), R(0), R(-5), R(300)});
    double gone = Real("font_add_sprite", {R(Sprite(1)), R(65), R(0), R(0)});
    EXPECT_EQ(Real("font_delete", {R(gone)}), 1);
    struct Case {
        const char* fn;
        double font;
        double real;        // for the real results
        const char* text;   // for the text results (null when real)
    } cases[] = {
        {"font_exists", sprite, 1, nullptr},
        {"font_exists", file, 1, nullptr},
        {"font_exists", gone, 0, nullptr},
        {"font_exists", -1, 0, nullptr},
        {"font_get_name", sprite, 0, "__newfont0"},
        {"font_name", file, 0, "__newfont1"},
        {"font_get_name", gone, 0, "<undefined>"},
        {"font_get_name", 40, 0, "<undefined>"},
        {"font_get_fontname", file, 0, "DejaVuSans.ttf"},
        {"font_get_fontname", sprite, 0, ""},
        {"font_get_fontname", gone, 0, ""},
        {"font_get_size", file, 9, nullptr},
        {"font_get_size", gone, 0, nullptr},
        {"font_get_bold", file, 1, nullptr},
        {"font_get_italic", file, 0, nullptr},
        {"font_get_bold", 40, 0, nullptr},
        {"font_get_first", file, 0, nullptr},     // -5 is kept as 0
        {"font_get_last", file, 255, nullptr},    // 300 is kept as 255
        {"font_get_first", sprite, 32, nullptr},  // the appended space is the smallest code
        {"font_get_last", sprite, 36, nullptr},   // first + 4 glyphs
        {"font_get_first", gone, -1, nullptr},
        {"font_get_last", -3, -1, nullptr},
    };
    for (const Case& c : cases) {
        RValue r = Keep(Call(c.fn, {R(c.font)}));
        // An empty expected text is still a non-null pointer, so those rows are compared as
        // strings and not as numbers.
        if (c.text) {
            EXPECT_EQ(Text(r), c.text) << c.fn << " " << c.font;
        } else {
            ASSERT_EQ(r.Kind(), VALUE_REAL) << c.fn;
            EXPECT_EQ(r.real, c.real) << c.fn << " " << c.font;
        }
    }
    EXPECT_EQ(Reports::Lines(), std::vector<std::string>{}) << "queries report nothing";
}

TEST_F(FontBuiltinsTest, MissingSpritesAndFontsReportAndAnswerAsTheTablesSay) {
    int32_t spr = Sprite(2);
    double font = Real("font_add_sprite", {R(spr), R(65), R(0), R(0)});
    // No sprite 77 or font 50 is created here. A failed add answers -1, while a failed replace or
    // delete answers 0. When both the font and the sprite are missing, both are reported, the font
    // first.
    struct Case {
        const char* fn;
        std::vector<double> args;
        int mapAt;  // the argument that is a character map, -1 none
        double result;
        std::vector<std::string> reports;
    } cases[] = {
        {"font_add_sprite", {77, 65, 0, 0}, -1, -1, {"Trying to create font from non-existing sprite."}},
        {"font_add_sprite_ext", {77, 0, 0, 0}, 1, -1, {"Trying to create font from non-existing sprite."}},
        {"font_replace_sprite", {50, double(spr), 65, 0, 0}, -1, 0, {"Trying to replace non-existing font."}},
        {"font_replace_sprite",
         {50, 77, 65, 0, 0},
         -1,
         0,
         {"Trying to replace non-existing font.", "Trying to replace font from non-existing sprite."}},
        {"font_replace_sprite_ext",
         {font, 77, 0, 0, 0},
         2,
         0,
         {"Trying to replace font from non-existing sprite."}},
        {"font_delete", {50}, -1, 0, {"Trying to delete non-existing font."}},
        {"font_delete", {-1}, -1, 0, {"Trying to delete non-existing font."}},
    };
    for (const Case& c : cases) {
        // Clearing for each row lets the exact list be compared, which also catches extra reports
        // and a wrong order.
        Reports::Lines().clear();
        std::vector<RValue> args;
        // The number at mapAt is just a placeholder: in the font_add_sprite_ext row, argument 1 is
        // passed as the string "AB" instead of 0.
        for (size_t k = 0; k < c.args.size(); ++k)
            args.push_back(int(k) == c.mapAt ? S("AB") : R(c.args[k]));
        EXPECT_EQ(Real(c.fn, args), c.result) << c.fn;
        EXPECT_EQ(Reports::Lines(), c.reports) << c.fn;
    }
    EXPECT_EQ(Font_Number(), 1) << "a failed add appends no font";
}

TEST_F(FontBuiltinsTest, ReplacingAndDeletingChangeTheSlotInPlace) {
    double font = Real("font_add_sprite", {R(Sprite(2)), R(65), R(0), R(0)});
    ASSERT_NE(Object(font)->GetGlyph('A'), nullptr);
    EXPECT_EQ(Real("font_replace_sprite_ext", {R(font), R(Sprite(3, 5)), S("xyz"), R(0), R(1)}), 1);
    // The font is looked up again after a replacement, because the index stays the same while the
    // object behind it may not.
    const CFontZB* f = Object(font);
    EXPECT_EQ(f->GetGlyph('A'), nullptr) << "the old map is gone";
    ASSERT_EQ(f->GetGlyph('z')->code, 'z');
    // The new sprite is 5 wide and the separation is 1, so the glyph advances 6.
    EXPECT_EQ(f->GetGlyph('z')->shift, 6);
    EXPECT_EQ(Real("font_replace_sprite", {R(font), R(Sprite(1)), R(48), R(0), R(0)}), 1);
    EXPECT_EQ(Object(font)->GetGlyph('0')->code, '0');
    EXPECT_EQ(Real("font_delete", {R(font)}), 1);
    EXPECT_EQ(Real("font_exists", {R(font)}), 0);
    // The first delete emptied the slot, so the same index now counts as missing: the answer turns
    // from 1 to 0 and a report is made.
    EXPECT_EQ(Real("font_delete", {R(font)}), 0);
    EXPECT_TRUE(Reports::Has("Trying to delete non-existing font."));
}

}  // namespace
