// Shaders: the native stand-ins of the game's shaders, uniforms, and what is refused.
#include "DrawFixture.h"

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
