// Argument rules and reported errors of the sprite, background, path, texture and surface built-ins.
#include "DrawFixture.h"

#include "runner/assets/Background_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Sprite.h"

#include <memory>

namespace {

uint32_t White(int, int) { return 0xFFFFFFFFu; }

// One white 4 x 4 sprite (origin 0, 0) and the version-2 flag put back after each test.
struct Asserting : DrawTest {
    // The texture page, the page entry and the sprite are linked: the sprite points to item, and
    // item names the page. A test can therefore change item and see the effect in the next draw.
    int32_t page = -1;
    TPageEntry item{};
    int32_t spr = -1;
    CSprite* s = nullptr;
    bool savedV2 = false;

    void SetUp() override {
        DrawTest::SetUp();
        // The flag is global and outlives the test, so its value is kept before a test can change
        // it.
        savedV2 = g_Header.version2;
        page = MakePage(4, 4, White);
        // Without a page the sprite would be useless. A failure here skips the test body, but
        // TearDown still runs.
        ASSERT_GE(page, 0);
        item = TPageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};
        spr = Sprite_New();
        s = Sprite_Data(spr);
        s->frameCount = 1;
        // Holds the address of the fixture's member, so item must live as long as the sprite is
        // used.
        s->entries = {&item};
        s->width = s->height = 4;
        s->radius = 3;
    }
    void TearDown() override {
        g_Header.version2 = savedV2;
        DrawTest::TearDown();
    }
};

} // namespace

TEST_F(Asserting, DrawSelfTurnsTheStoredBlendBackIntoAScriptColour) {
    CInstance inst(8, 8, 100001, -1, false);
    inst.spriteIndex = spr;
    inst.imageBlend = 0xFF0000;  // script red, held with red and blue exchanged
    Call("draw_self", {}, &inst);
    // The 4 by 4 sprite covers pixels 8 to 11, so (9, 9) lies inside it.
    EXPECT_EQ(Px(9, 9), kRedARGB);
    // The drawing instance is set back to null after the call, so no pointer to the local inst
    // remains.
    EXPECT_EQ(g_GR_DrawingInstance, nullptr);
    inst.spriteIndex = spr + 7;
    Call("draw_self", {}, &inst);
    EXPECT_TRUE(Reports::Has("Trying to draw non-existing sprite."));
}

TEST_F(Asserting, BackgroundsAreSpritesUnderTheVersionTwoRuntime) {
    g_Header.version2 = true;
    // Under the flag the sprite's index is accepted where a background is expected, and the white
    // sprite is drawn.
    Call("draw_background", {R(spr), R(20), R(20)});
    EXPECT_EQ(Px(21, 21), 0xFFFFFFFFu);
    EXPECT_FALSE(Reports::Has("Trying to draw non-existing background."));
    // A vector sprite standing in for a background is not refused by the part form.
    s->kind = 1;
    Call("draw_background_part", {R(spr), R(0), R(0), R(2), R(2), R(0), R(0)});
    EXPECT_FALSE(Reports::Has("draw_sprite_part: not supported for vector sprites"));
    s->kind = 0;
    g_Header.version2 = false;
    // Without it the index names a background, and there is none.
    const char* forms[] = {"draw_background", "draw_background_tiled", "draw_background_stretched"};
    for (const char* name : forms) {
        // The forms share one message, so a report from the previous form would otherwise satisfy
        // the check.
        Reports::Lines().clear();
        Call(name, {R(spr), R(0), R(0), R(4), R(4)});
        EXPECT_TRUE(Reports::Has("Trying to draw non-existing background.")) << name;
    }
}

TEST_F(Asserting, SpriteKindChecksOfThePosAndPartForms) {
    struct { const char* name; int kind; int argc; const char* text; } cases[] = {
        {"draw_sprite_pos", 1, 11, "draw_sprite_pos: not supported for vector sprites"},
        {"draw_sprite_pos", 2, 11, "draw_sprite_pos: not supported for skeleton based sprites"},
        {"draw_sprite_part_ext", 1, 12, "draw_sprite_part_ext: not supported for vector sprites"},
        {"draw_sprite_part_ext", 2, 12, "draw_sprite_part_ext: not supported for skeleton based sprites"},
        {"draw_sprite_general", 1, 16, "draw_sprite_general: not supported for vector sprites"},
        {"draw_sprite_part", 2, 8, "draw_sprite_part: not supported for skeleton based sprites"},
    };
    // Kind 1 is a vector sprite and kind 2 a skeleton sprite. The kind is looked at before
    // anything is drawn, and the message carries the name of the built-in that was called.
    for (auto& c : cases) {
        Reports::Lines().clear();
        s->kind = c.kind;
        // Every argument is 1 except the first, which is the sprite. The values do not matter,
        // since the call has to stop at the kind check.
        std::vector<RValue> args(size_t(c.argc), R(1));
        args[0] = R(spr);
        Call(c.name, args);
        EXPECT_TRUE(Reports::Has(c.text)) << c.name << " " << c.kind;
    }
    // Back to a plain bitmap sprite, as SetUp left it.
    s->kind = 0;
    EXPECT_EQ(Px(1, 1), kBlack);  // nothing was drawn
}

TEST_F(Asserting, MissingAssetsReportAndGiveTheirResults) {
    // A missing sprite counts as no hit: the result is a bool with value 0, not undefined.
    RValue hit = Call("collision_shape", {R(spr + 3), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)});
    EXPECT_EQ(hit.Kind(), VALUE_BOOL);
    EXPECT_EQ(hit.real, 0.0);
    EXPECT_TRUE(Reports::Has("Trying to draw non-existing sprite."));

    Call("draw_path", {R(4321), R(0), R(0), R(0)});
    EXPECT_TRUE(Reports::Has("Trying to drawn non-existing path."));

    RValue none = Call("sprite_get_texture", {R(spr + 3), R(0)});
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(Reports::Has("Trying to get texture from non-existing sprite."));
    s->kind = 1;
    RValue vec = Call("sprite_get_texture", {R(spr), R(0)});
    EXPECT_EQ(vec.Kind(), VALUE_PTR);
    // A vector sprite gives the pointer value -1, whereas a missing sprite above gives undefined.
    // Script code can tell the two apart by kind.
    EXPECT_EQ(reinterpret_cast<intptr_t>(vec.ptr), -1);
    EXPECT_TRUE(Reports::Has("sprite_get_texture: not supported for vector sprites"));
    s->kind = 2;
    RValue uvs = Call("sprite_get_uvs", {R(spr), R(0)});
    EXPECT_EQ(uvs.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(Reports::Has("sprite_get_uvs: not supported for vector sprites"));
    s->kind = 0;
    Call("background_get_uvs", {R(777)});
    EXPECT_TRUE(Reports::Has("Trying to get texture from non-existing background."));
}

TEST_F(Asserting, SurfaceResizeChecksSizeThenExistence) {
    struct { int32_t w, h; const char* text; } cases[] = {
        {8193, 4, "Invalid surface dimensions"},
        {0, 4, "Invalid surface dimensions"},
        {8192, 8192, "Surface does not exist"},
    };
    // Surface 9999 does not exist in any case, so the size message for the first two shows that
    // the size is checked first. 8192 is still accepted as a size and 8193 is not.
    for (auto& c : cases) {
        Reports::Lines().clear();
        RValue r = Call("surface_resize", {R(9999), R(c.w), R(c.h)});
        EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(Reports::Has(c.text)) << c.w;
    }
    Reports::Lines().clear();
    RValue ext = Call("surface_create_ext", {R(1), R(1), R(1)});
    // The call reports that it is unsupported and gives -1, which is no surface id.
    EXPECT_EQ(ext.real, -1.0);
    EXPECT_TRUE(Reports::Has("surface_create_ext() not supported"));
}

TEST_F(Asserting, ShaderArgumentErrors) {
    Call("shader_get_name", {R(999)});
    EXPECT_TRUE(Reports::Has("FATAL:Illegal shader index 999"));
    // The second argument must be an array; a plain number is refused before any shader is
    // touched.
    Call("shader_set_uniform_f_array", {R(0), R(3)});
    EXPECT_TRUE(Reports::Has("FATAL:Illegal argument type"));
    RValue empty = RValue_Undefined();
    *RValue_ArrayElementForWrite(&empty, ARRAY_INDEX_STRIDE) = R(1);  // only row 1 has values
    ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
    // Writing at one stride creates row 1 and leaves row 0 empty. The value is then an array, but
    // its first row has no elements, which is what the count check refuses.
    ASSERT_EQ(empty.arr->rows[0].length, 0);
    Call("shader_set_uniform_i_array", {R(0), empty});
    EXPECT_TRUE(Reports::Has("FATAL:Illegal array count"));
    // The write above allocated the array, and the test owns it.
    RValue_Clear(&empty);
    // An unknown shader gives 0 along with the report, so a script can go on.
    RValue is = Call("shader_is_compiled", {R(55)});
    EXPECT_EQ(is.real, 0.0);
    EXPECT_TRUE(Reports::Has("Illegal shader handle"));
}

TEST_F(Asserting, AFrameOnADeadPageIsLoggedByName) {
    s->name = "spr_lost";
    // Page 99 does not exist. The drawer has to notice this, log the sprite's name and leave the
    // target black.
    item.tp = 99;
    Sprite_DrawSimple(s, 0, 4, 4);
    EXPECT_TRUE(Reports::Has("LOG:Error attempting to draw sprite spr_lost\n"));
    EXPECT_EQ(Px(5, 5), kBlack);
}

TEST(FloatWrapTest, WrapsIntoTheModulus) {
    // The result lies from 0 up to but not including the modulus: -0.5 wraps to 1.5 and 4 wraps to
    // 0. A modulus of 0 or less returns the value unchanged, as with 3 and -7.
    struct { float v, m, want; } cases[] = {{5.5f, 2, 1.5f}, {-0.5f, 2, 1.5f}, {3, 0, 3}, {-7, -1, -7}, {4, 2, 0}};
    for (auto c : cases) EXPECT_FLOAT_EQ(FloatWrap(c.v, c.m), c.want) << c.v << " " << c.m;
}

namespace {
std::vector<std::string> g_Tags;
// Joins kind and text, so one comparison checks both along with the order of the events.
void KeepTag(int32_t kind, const char* text) { g_Tags.push_back(std::to_string(kind) + ":" + text); }
} // namespace

TEST_F(Asserting, SurfaceEventsAreTaggedOnlyUnderTheVersionTwoRuntime) {
    g_Tags.clear();
    g_GRServices.debugTag = KeepTag;
    // Made while the flag is off, so no tag appears. Its release further down is tagged all the
    // same, because the flag is looked at when the call is made.
    int32_t quiet = int32_t(Call("surface_create", {R(2), R(2)}).real);
    EXPECT_TRUE(g_Tags.empty());
    g_Header.version2 = true;
    int32_t id = int32_t(Call("surface_create", {R(4), R(2)}).real);
    EXPECT_EQ(Call("surface_resize", {R(id), R(8), R(6)}).real, 1.0);
    Call("surface_resize", {R(id), R(0), R(6)});  // refused: no tag
    Call("surface_free", {R(id)});
    Call("surface_free", {R(quiet)});
    // TearDown of this fixture does not reset the hook itself, so the test takes it out before
    // comparing.
    g_GRServices.debugTag = nullptr;
    // Ids are handed out at run time, so the expected texts are built from the real ones.
    std::string sid = std::to_string(id), squiet = std::to_string(quiet);
    std::vector<std::string> want = {"4:Create 4x2 surface (id " + sid + ")", "4:Resize surface to 8x6 (id " + sid + ")",
                                     "4:Free surface (id " + sid + ")", "4:Free surface (id " + squiet + ")"};
    EXPECT_EQ(g_Tags, want);
}

namespace {
// Gives each 4 pixel wide frame its own colour: red for frame 0, green for 1 and blue for 2. One
// pixel then tells which frame was drawn.
uint32_t ThreeBands(int x, int) { return x < 4 ? kRedARGB : x < 8 ? 0xFF00FF00u : kBlueARGB; }
} // namespace

TEST_F(Asserting, NegativeSubImageTakesTheInstancesImageIndex) {
    int32_t bands = MakePage(12, 4, ThreeBands);
    TPageEntry frames[3];
    // Frame i starts at x 4 * i on the shared page.
    for (int i = 0; i < 3; ++i) frames[i] = TPageEntry{int16_t(4 * i), 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(bands)};
    s->frameCount = 3;
    s->entries = {&frames[0], &frames[1], &frames[2]};
    CInstance inst(0, 0, 100002, -1, false);
    // The built-in rounds image_index down (and the drawer wraps -1 to the last frame); the typed entry truncates.
    struct { float imageIndex; bool typed; uint32_t colour; } cases[] = {
        {1.7f, false, 0xFF00FF00u}, {-0.5f, false, kBlueARGB}, {-0.5f, true, kRedARGB}, {2.2f, true, kBlueARGB}};
    // For the built-in, 1.7 goes down to frame 1 and -0.5 to -1, which wraps to frame 2. The typed
    // entry turns -0.5 into 0 and 2.2 into 2.
    for (auto c : cases) {
        inst.imageIndex = c.imageIndex;
        if (c.typed)
            F_DrawSprite(&inst, spr, -1, 8, 8);
        else
            Call("draw_sprite", {R(spr), R(-1), R(8), R(8)}, &inst);
        // The draws land on the same spot, and neighbouring cases expect different colours, so a
        // draw that did nothing would show up.
        EXPECT_EQ(Px(9, 9), c.colour) << c.imageIndex << " " << c.typed;
    }
    // The frames array is local, so the sprite is pointed back at item before the array goes out
    // of scope.
    s->entries = {&item};
    s->frameCount = 1;
}
