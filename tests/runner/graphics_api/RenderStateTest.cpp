// The render-state cache: change flags, translation to the device, the state stack and the setters.
#include "GfxFixture.h"

using namespace zb::gfx;

using RenderStates = GfxTest;

// Tests g_States, the cache between the GR_ setters and the device. A value set there is compared
// with the applied one and kept as a pending change; BatchFlush translates pending values and
// sends them on. Tests therefore flush first when they need a settled start, and again before they
// look at the device. Cache states are addressed by plain numbers, such as 6 and 7 for the blend
// factors, and device states by the RS_ and SS_ names.
TEST_F(RenderStates, ChangingAStateAndBackLeavesNothingPending) {
    BatchFlush();
    EXPECT_FALSE(g_States.Pending());
    g_States.SetRenderState(6, 2);
    EXPECT_TRUE(g_States.Pending());
    g_States.SetRenderState(6, 5);  // the applied value
    EXPECT_FALSE(g_States.Pending());
    // Interpolation is 0 or 1, so 1 minus the remembered value is always the other one, whichever
    // the start-up chose.
    g_States.SetSamplerState(3, 0, 1u - g_Remembered.interpolation[3]);
    EXPECT_TRUE(g_States.Pending());
    g_States.SetSamplerState(3, 0, g_Remembered.interpolation[3]);
    EXPECT_FALSE(g_States.Pending());
    // With nothing pending the next allocation appends to the batch.
    DrawQuad(g_WhiteTexture, 0, 0, 2, 2);
    g_States.SetRenderState(6, 2);
    g_States.SetRenderState(6, 5);
    DrawQuad(g_WhiteTexture, 2, 0, 4, 2);
    // Counted after both quads are queued, so the one extra draw comes from the flush itself.
    uint64_t before = DeviceDraws();
    BatchFlush();
    EXPECT_EQ(DeviceDraws(), before + 1);
}

TEST_F(RenderStates, StatesAreTranslatedWhenFlushed) {
    g_States.SetRenderState(8, 1);   // cull clockwise
    g_States.SetRenderState(9, 99);  // bad comparison -> always
    g_States.SetRenderState(6, 0);   // bad factor -> zero
    // Five bits are set, but the device has four colour channels: 0x1F is cut to 0xF.
    g_States.SetRenderState(24, 0x1F);
    g_States.SetSamplerState(7, 0, 1);
    g_States.SetSamplerState(7, 2, 1);
    // The setters above touch just the cache; the device still has its old cull mode until the
    // flush.
    EXPECT_NE(g_GfxDevice->GetRenderState(RS_CULLMODE), CULL_CW);
    BatchFlush();
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_CULLMODE), CULL_CW);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_ZFUNC), CMP_ALWAYS);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_SRCBLEND), BLEND_ZERO);
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(g_GfxDevice->GetSamplerState(7, SS_MAGFILTER), FILTER_LINEAR);
    EXPECT_EQ(g_GfxDevice->GetSamplerState(7, SS_ADDRESSU), ADDRESS_CLAMP);
}

TEST_F(RenderStates, SeparateAlphaStatesStayInTheCache) {
    BatchFlush();
    uint32_t before = g_GfxDevice->GetRenderState(RS_SEPARATEALPHABLENDENABLE);
    g_States.SetRenderState(33, 1);
    g_States.SetRenderState(34, 2);
    // A flush with states 33 and 34 changed must leave the device's separate alpha switch as it
    // was, while the cache still returns the new value.
    BatchFlush();
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_SEPARATEALPHABLENDENABLE), before);
    EXPECT_EQ(g_States.GetRenderState(34), 2u);
    // Nothing in this test writes state 36 or sampler stage 8, and both read as 0.
    EXPECT_EQ(g_States.GetRenderState(36), 0u);
    EXPECT_EQ(g_States.GetSamplerState(8, 0), 0u);
}

TEST_F(RenderStates, StackOverflowAndUnderflowAreReported) {
    g_States.SetRenderState(10, 1);
    g_States.PushStates();  // the first saved set holds 1
    // With the push above this makes 33 pushes. The sets holding 1 to 32 fill the stack; the one
    // holding 33 is refused and reported, and the depth stays at 32.
    for (int i = 2; i <= 33; ++i) {
        g_States.SetRenderState(10, uint32_t(i));
        g_States.PushStates();
    }
    EXPECT_TRUE(GfxLog::Has("GPU state stack has run out of space\n"));
    EXPECT_EQ(g_States.StackDepth(), 32);
    for (int i = 0; i < 32; ++i) g_States.PopStates();
    EXPECT_FALSE(GfxLog::Has("Attempting to drop below bottom of GPU state stack\n"));
    // 77 was never saved. The pop on the empty stack reports the error and still restores the
    // bottom set, so the state reads 1 afterwards and not 77.
    g_States.SetRenderState(10, 77);
    g_States.PopStates();
    EXPECT_TRUE(GfxLog::Has("Attempting to drop below bottom of GPU state stack\n"));
    EXPECT_EQ(g_States.GetRenderState(10), 1u);
}

TEST_F(RenderStates, BlendModesAndSetters) {
    // Mode 7 is not a known mode and gets the same factors as mode 0.
    struct {
        int mode;
        uint32_t src, dst;
    } cases[] = {{1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {0, 5, 6}, {7, 5, 6}};
    for (auto c : cases) {
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(g_States.GetRenderState(6), c.src) << c.mode;
        EXPECT_EQ(g_States.GetRenderState(7), c.dst) << c.mode;
        // The alpha factors in states 34 and 35 follow the colour factors.
        EXPECT_EQ(g_States.GetRenderState(34), c.src);
        EXPECT_EQ(g_States.GetRenderState(35), c.dst);
    }
    GR_SetColourWriteEnable(true, false, true, false);
    // The first flag is bit 0 and the third is bit 2: 1 + 4 = 5.
    EXPECT_EQ(g_States.GetRenderState(24), 5u);
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(40);
    EXPECT_TRUE(GR_GetAlphaTest());
    EXPECT_EQ(GR_GetAlphaTestRef(), 40u);
    GR_Texture_SetRepeat(true);
    EXPECT_TRUE(GR_Texture_GetRepeat());
    // Address value 0 repeats and 1 clamps. The general setter reaches stage 5 as well, and the
    // Ext setter below then changes that stage by number.
    EXPECT_EQ(g_States.GetSamplerState(5, 3), 0u);
    GR_Texture_SetRepeatExt(5, false);
    EXPECT_EQ(g_States.GetSamplerState(5, 3), 1u);
    GR_Texture_SetInterpolation(false);
    EXPECT_FALSE(GR_Texture_GetInterpolation());
    EXPECT_EQ(g_States.GetSamplerState(6, 1), 0u);
}

TEST_F(RenderStates, ForceAllResendsEveryState) {
    // Leaves nothing pending, so an ordinary flush would have no reason to send the two states
    // changed below.
    BatchFlush();
    // The device forgets its states (as after a reset).
    g_GfxDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
    g_GfxDevice->SetSamplerState(7, SS_ADDRESSV, ADDRESS_MIRROR);
    // The cache was bypassed and still believes its values are applied; ForceAll sends them
    // regardless of the change flags.
    g_States.ForceAll();
    EXPECT_EQ(g_GfxDevice->GetRenderState(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(g_GfxDevice->GetSamplerState(7, SS_ADDRESSV), ADDRESS_CLAMP);  // repeat is off at start
}
