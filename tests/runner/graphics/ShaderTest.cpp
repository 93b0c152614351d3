// Shaders: the native stand-ins of the game's shaders, uniforms, and what is refused.
#include "DrawFixture.h"

#include <memory>

#include "runner/assets/Sprite_Class.h"

namespace {

const char* const kSources[8] = {"", "", "", "", "", "", "vs", "ps"};

struct Shaders : DrawTest {
    int32_t invert = -1, water = -1, other = -1, empty = -1;
    void SetUp() override {
        DrawTest::SetUp();
        invert = Shader_Add("sha_invert", 1, kSources);
        water = Shader_Add("sha_water", 1, kSources);
        other = Shader_Add("sha_custom", 1, kSources);
        const char* const none[8] = {};
        empty = Shader_Add("sha_blur", 1, none);
        for (int32_t i : {invert, water, other, empty}) Shader_Compile(Shader_Data(i));
    }
};

} // namespace

TEST_F(Shaders, OnlyTheGameShadersCompile) {
    EXPECT_EQ(Call("shader_is_compiled", {R(invert)}).real, 1.0);
    EXPECT_EQ(Call("shader_is_compiled", {R(water)}).real, 1.0);
    EXPECT_EQ(Call("shader_is_compiled", {R(other)}).real, 0.0);
    EXPECT_FALSE(Shader_Data(empty)->compiled);  // no sources for this target
    Call("shader_is_compiled", {R(40)});
    EXPECT_TRUE(Reports::Has("Illegal shader handle"));
}

TEST_F(Shaders, InvertTurnsTheDrawnColour) {
    GR_Draw_SetColour(0x0000FF);  // red
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    Call("shader_set", {R(invert)});
    EXPECT_EQ(Call("shader_current", {}).real, double(invert));
    GR_Draw_Rectangle(5, 0, 8, 3, false);
    Call("shader_reset", {R(0)});
    EXPECT_EQ(Px(1, 1), kRedARGB);        // drawn before the shader
    EXPECT_EQ(Px(6, 1), 0xFF00FFFFu);     // red inverted: cyan
    EXPECT_EQ(Px(10, 1), kBlack);         // nothing drawn there stays as it was
    EXPECT_EQ(Call("shader_current", {}).real, -1.0);
}

TEST_F(Shaders, SettingTheCurrentShaderAgainChangesNothing) {
    F_ShaderSet(invert);
    EXPECT_FALSE(Shader_Changed());
    F_ShaderSet(invert);
    EXPECT_FALSE(Shader_Changed());
    EXPECT_EQ(Shader_Current(), Shader_Data(invert));
    F_ShaderReset();
    F_ShaderSet(-1);  // none while none is current
    EXPECT_EQ(Shader_Current(), nullptr);
}

TEST_F(Shaders, WaterUniformTimeIsFoundAndSet) {
    RValue name;
    RValue::InitString(&name, "time");
    RValue h = Call("shader_get_uniform", {R(water), name});
    EXPECT_EQ(h.real, 0.0);
    RValue_Clear(&name);
    RValue::InitString(&name, "nothing");
    EXPECT_EQ(Call("shader_get_uniform", {R(water), name}).real, -1.0);
    RValue_Clear(&name);
    F_ShaderSet(water);
    Call("shader_set_uniform_f", {R(0), R(12.5)});
    EXPECT_EQ(Shader_Current()->uniforms[0].values[0], 12.5f);
    F_ShaderReset();
}

TEST_F(Shaders, CommittingAFailedShaderReportsItsError) {
    F_ShaderSet(other);
    EXPECT_TRUE(Reports::Has("FATAL:shader compiler not available"));
    F_ShaderReset();
}

TEST_F(Shaders, TargetChangesUnderAShaderKeepTheEffectOnBothTargets) {
    int32_t s = GR_Surface_Create(4, 4, -1);
    GR_Draw_SetColour(0x0000FF);  // red
    F_ShaderSet(invert);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Rectangle(0, 0, 1, 1, false);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    GR_Draw_Rectangle(10, 10, 11, 11, false);
    F_ShaderReset();
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), g_GfxDevice->BackBuffer());
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
    EXPECT_EQ(Px(10, 10), 0xFF00FFFFu);
    EXPECT_EQ(Px(12, 12), kBlack);
    EXPECT_EQ(Call("surface_getpixel", {R(s), R(0), R(0)}).real, double(0xFFFF00));  // cyan as a script colour
}

namespace {

// A 5 x 5 white block on rows and columns 3 to 7 of a 12 x 12 page, transparent black around it.
uint32_t ClearBlock(int x, int y) { return (x >= 3 && x <= 7 && y >= 3 && y <= 7) ? 0xFFFFFFFFu : 0u; }
uint32_t OpaqueBlock(int x, int y) { return ClearBlock(x, y) | kBlack; }
// Red = column, green = 40 x row, alpha 0.
uint32_t Columns(int x, int y) { return uint32_t(x) << 16 | uint32_t(40 * y) << 8; }

// Sprites of one frame cut from texture pages, drawn with their top-left corner at the position given.
struct ShaderPixels : Shaders {
    std::vector<std::unique_ptr<TPageEntry>> items;
    int32_t Sprite(int32_t page, int x, int y, int w, int h) {
        items.push_back(std::make_unique<TPageEntry>(TPageEntry{int16_t(x), int16_t(y), int16_t(w), int16_t(h), 0, 0,
                                                                int16_t(w), int16_t(h), int16_t(w), int16_t(h),
                                                                int16_t(page)}));
        int32_t spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        s->frameCount = 1;
        s->entries = {items.back().get()};
        s->width = w;
        s->height = h;
        return spr;
    }
    void AlphaBlend(bool on) { g_States.SetRenderState(12, on ? 1 : 0); }
};

} // namespace

TEST_F(ShaderPixels, ATransparentDrawInAnInvertPassKeepsWhatWasDrawnBefore) {
    F_ShaderSet(invert);
    GR_Draw_SetColour(0x00FF00);  // green
    GR_Draw_Rectangle(2, 2, 9, 9, false);
    GR_Draw_SetAlpha(0.0f);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(4, 4, 12, 12, false);
    F_ShaderReset();
    EXPECT_EQ(Px(5, 5), 0xFFFF00FFu);  // green turned over: magenta, untouched by the later draw
    EXPECT_EQ(Px(2, 2), 0xFFFF00FFu);
    EXPECT_EQ(Px(11, 11), kBlack);     // the transparent draw leaves black black
}

TEST_F(ShaderPixels, WithBlendingOffAPassWritesTheShaderOutputAsItIs) {
    AlphaBlend(false);
    F_ShaderSet(invert);
    GR_Draw_SetColour(0x604020);  // red 20, green 40, blue 60
    GR_Draw_SetAlpha(0.5f);       // alpha byte 127
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    F_ShaderReset();
    AlphaBlend(true);
    EXPECT_EQ(Px(1, 1), 0x7FDFBF9Fu);
    EXPECT_EQ(Px(5, 5), kBlack);
}

TEST_F(ShaderPixels, AnAdditiveBlendModeSetInsideAPassAdds) {
    GR_D3D_Clear(0xFF302010u, 1.0f, 0, 1);  // the clear takes blue, green, red: ARGB FF102030
    F_ShaderSet(invert);
    Call("draw_set_blend_mode", {R(1)});  // source alpha, one
    GR_Draw_SetColour(0xC0E0F0);          // red F0, green E0, blue C0: turned over 0F, 1F, 3F
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    Call("draw_set_blend_mode", {R(0)});
    F_ShaderReset();
    EXPECT_EQ(Px(1, 1), 0xFF1F3F6Fu);  // 0F + 10, 1F + 20, 3F + 30
    EXPECT_EQ(Px(5, 5), 0xFF102030u);
}

TEST_F(ShaderPixels, WaterShiftsEachRowSidewaysAndOutputsAlphaOne) {
    int32_t page = MakePage(256, 4, Columns);
    int32_t spr = Sprite(page, 100, 0, 4, 4);  // texels 100 to 103 of the page
    F_ShaderSet(water);
    // Row r samples v = (r + 0.5) / 4; with time -12.5 the phase 8 v - 1 gives shifts of
    // 0.004 x 256 x cos(1 - 1, 3 - 1, 5 - 1, 7 - 1) = 1.02, -0.43, -0.67, 0.98 texels.
    Call("shader_set_uniform_f", {R(0), R(-12.5)});
    Call("draw_sprite", {R(spr), R(0), R(8), R(8)});
    F_ShaderReset();
    const int texel[4] = {101, 100, 99, 101};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(Px(8, 8 + r), 0xFF000000u | Columns(texel[r], r)) << "row " << r;
    EXPECT_EQ(Px(11, 8), 0xFF000000u | Columns(104, 0));
    EXPECT_EQ(Px(12, 8), kBlack);  // outside the sprite
}

TEST_F(ShaderPixels, BloomAddsAGlowAndWritesDarkTexelsAsTheyAre) {
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);  // red, what was on screen before: it must not show through
    int32_t spr = Sprite(MakePage(12, 12, ClearBlock), 0, 0, 12, 12);
    int32_t bloom = Shader_Add("sha_bloom", 1, kSources);
    Shader_Compile(Shader_Data(bloom));
    AlphaBlend(false);
    F_ShaderSet(bloom);
    Call("draw_sprite", {R(spr), R(0), R(0), R(0)});
    F_ShaderReset();
    AlphaBlend(true);
    // Each texel plus a quarter of the 5 x 5 average around it: white stays white; at (5, 8) ten
    // white texels are in reach, (2550 + 12) / 25 / 4 = 25; at (9, 5) five, 12; at (8, 8) four, 10.
    struct { int x, y; uint32_t want; } cases[] = {
        {5, 5, 0xFFFFFFFFu}, {7, 7, 0xFFFFFFFFu}, {5, 8, 0x00191919u}, {9, 5, 0x000C0C0Cu},
        {8, 8, 0x000A0A0Au}, {5, 10, 0u}, {0, 0, 0u}, {11, 11, 0u}, {12, 5, kRedARGB}};
    for (auto c : cases) EXPECT_EQ(Px(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST_F(ShaderPixels, BlurAveragesTheThreeByThreeTexelsAround) {
    int32_t spr = Sprite(MakePage(12, 12, OpaqueBlock), 0, 0, 12, 12);
    int32_t blur = Shader_Add("sha_blur", 1, kSources);
    Shader_Compile(Shader_Data(blur));
    F_ShaderSet(blur);
    Call("draw_sprite", {R(spr), R(0), R(4), R(4)});
    F_ShaderReset();
    // Drawn at (4, 4): texel (5, 7) has six white texels around it, (1530 + 4) / 9 = 170; (5, 8) three, 85.
    struct { int x, y; uint32_t want; } cases[] = {
        {9, 9, 0xFFFFFFFFu}, {9, 11, 0xFFAAAAAAu}, {9, 12, 0xFF555555u}, {9, 13, kBlack}, {11, 11, 0xFF717171u}};
    for (auto c : cases) EXPECT_EQ(Px(c.x, c.y), c.want) << c.x << "," << c.y;
}
