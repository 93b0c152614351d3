// Surfaces: ids, the target stack with its saved viewport, drawing a surface, pixel reads and the unbalanced stack.
#include "DrawFixture.h"

#include <memory>

#include "runner/graphics_api/TBitmap.h"


using Surfaces = DrawTest;

// The id of a freed surface is not handed out again: after b is freed, the next surface gets c +
// 1. An old id held by a game therefore cannot come to mean a different surface, and asking for
// its width gives -1.
TEST_F(Surfaces, IdsOnlyGrow) {
    int32_t a = GR_Surface_Create(4, 4, -1), b = GR_Surface_Create(4, 4, -1), c = GR_Surface_Create(4, 4, -1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    GR_Surface_Free(b, false);
    EXPECT_FALSE(GR_Surface_Exists(b));
    int32_t d = GR_Surface_Create(4, 4, -1);
    EXPECT_EQ(d, c + 1);
    EXPECT_EQ(GR_Surface_GetWidth(b), -1);
    EXPECT_EQ(GR_Surface_GetWidth(d), 4);
}

// The 4 x 3 surface should cover x 10 to 13 and y 20 to 22. The checks take pixels just inside and
// just outside those limits, and the single blue pixel shows that the surface is drawn neither
// mirrored nor upside down.
TEST_F(Surfaces, DrawnIntoThenDrawnAtAPosition) {
    int32_t s = GR_Surface_Create(4, 3, -1);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Clear(0xFF0000FFu);  // red
    GR_Draw_SetColour(0xFF0000);
    GR_Draw_Rectangle(0, 0, 0, 0, false);  // one blue pixel at the surface's top-left
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), g_GfxDevice->BackBuffer());
    GR_Surface_Draw(s, 10, 20);
    EXPECT_EQ(Px(10, 20), kBlueARGB);
    for (auto p : {std::pair{11, 20}, std::pair{13, 20}, std::pair{10, 22}, std::pair{13, 22}})
        EXPECT_EQ(Px(p.first, p.second), kRedARGB) << p.first << "," << p.second;
    for (auto p : {std::pair{9, 20}, std::pair{14, 20}, std::pair{10, 19}, std::pair{10, 23}})
        EXPECT_EQ(Px(p.first, p.second), kBlack) << p.first << "," << p.second;
}

// Setting a surface that is already the target still adds a stack entry, though the device is not
// switched again. The first reset therefore leaves the same target and its 8-pixel viewport in
// place, and only the second brings back the viewport saved before the first set.
TEST_F(Surfaces, SameTargetTwiceNeedsTwoResets) {
    int32_t s = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    EXPECT_EQ(g_Transform.vpW, 8);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    EXPECT_EQ(GR_Surface_StackDepth(), 28);
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 1);  // one device target only
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_CurrentTarget(0), s);
    EXPECT_EQ(g_Transform.vpW, 8);
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_CurrentTarget(0), -1);
    EXPECT_EQ(g_Transform.vpW, kSize);  // the saved viewport is back
    EXPECT_EQ(g_Transform.viewW, float(kSize));
    EXPECT_FALSE(GR_Surface_ResetTarget());  // empty stack
}

// A refused target leaves nothing on the stack, so the caller owes no reset for it.
TEST_F(Surfaces, MissingSurfacesAreRefused) {
    EXPECT_FALSE(GR_Surface_SetTarget(0, 77));
    EXPECT_FALSE(GR_Surface_SetTarget(4, 0));
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_FALSE(GR_Surface_DrawPart(77, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1));
    EXPECT_TRUE(Reports::Has("Trying to use non-existing surface."));
}

// Eight nested targets fit and the ninth is refused. The surfaces have to differ, because setting
// the same one again takes no further place on the device's stack.
TEST_F(Surfaces, DeviceStackFullIsReported) {
    int32_t ids[9];
    for (int32_t& id : ids) id = GR_Surface_Create(2, 2, -1);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(GR_Surface_SetTarget(0, ids[i])) << i;
    EXPECT_FALSE(GR_Surface_SetTarget(0, ids[8]));
    EXPECT_TRUE(Reports::Has(
        "surface stack is full - ensure surface_reset_target() is called for each surface_set_target()."));
}

// Two sets without a reset stand for a frame that ended unbalanced. Unwinding has to empty both
// the surface stack and the device's own, or the next frame would go on drawing into the old
// surface.
TEST_F(Surfaces, UnwindAfterAnUnbalancedFrameLeavesTheStackUsable) {
    int32_t s = GR_Surface_Create(4, 4, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Surface_UnwindStack();
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 0);
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), g_GfxDevice->BackBuffer());
    // The next frame sets and resets as usual.
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    EXPECT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

// Freeing pops the surface off the stack first, so the device is not left drawing into a target
// that no longer exists.
TEST_F(Surfaces, FreeingTheCurrentTargetPopsFirst) {
    int32_t s = GR_Surface_Create(4, 4, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Surface_Free(s, false);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), g_GfxDevice->BackBuffer());
}

TEST_F(Surfaces, GetPixelsOutsideIsTransparentBlack) {
    int32_t s = GR_Surface_Create(4, 4, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Draw_Clear(0xFF00FF00u);  // green
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // The four pixels asked for are x = -2 to 1. The first two lie left of the surface and read as
    // 0, alpha included, and the last two are its columns 0 and 1. The caller owns the returned
    // bitmap.
    std::unique_ptr<TBitmap> b(GR_Surface_GetPixels(s, -2, 0, 4, 1));
    ASSERT_NE(b, nullptr);
    uint8_t* row = nullptr;
    int stride = 0;
    b->Lock(0, &row, &stride);
    b->Unlock();
    ASSERT_NE(row, nullptr);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(row);
    EXPECT_EQ(px[0], 0u);
    EXPECT_EQ(px[1], 0u);
    EXPECT_EQ(px[2], 0xFF00FF00u);
    EXPECT_EQ(px[3], 0xFF00FF00u);
}

TEST_F(Surfaces, BuiltinsReadPixelsAndCheckSizes) {
    RValue id = Call("surface_create", {R(4), R(4)});
    int32_t s = int32_t(id.real);
    Call("surface_set_target", {R(s)});
    Call("draw_clear", {R(255)});  // red
    Call("surface_reset_target", {});
    EXPECT_EQ(Call("surface_getpixel", {R(s), R(1), R(1)}).real, 255.0);
    // The ext form adds alpha in the top byte: 255 for red plus 255 times 2^24 for full alpha. The
    // plain form above leaves alpha out.
    EXPECT_EQ(Call("surface_getpixel_ext", {R(s), R(1), R(1)}).real, 255.0 + 255.0 * 16777216.0);
    Call("surface_resize", {R(s), R(8193), R(4)});
    EXPECT_TRUE(Reports::Has("Invalid surface dimensions"));
    // The refused resize before this left the surface usable, and a successful one keeps its id.
    EXPECT_EQ(Call("surface_resize", {R(s), R(8), R(2)}).real, 1.0);
    EXPECT_EQ(Call("surface_get_width", {R(s)}).real, 8.0);
    // Even a report marked FATAL returns to the caller here, so the calls after it still run.
    Call("surface_create", {R(0), R(4)});
    EXPECT_TRUE(Reports::Has("FATAL:Can't create a surface with either a width or height of 0"));
    RValue tex = Call("surface_get_texture", {R(s)});
    EXPECT_EQ(tex.Kind(), VALUE_PTR);
    Call("draw_surface", {R(999), R(0), R(0)});
    EXPECT_TRUE(Reports::Has("Trying to use non-existing surface."));
}

// The source's half alpha would show any blending: mixed over the empty surface, its blue would
// drop from 255 to about 128, but the exact source value is expected. Pixel (0, 0) lies outside
// the copied area, x 1 to 2 and y 2 to 3, and stays 0. The copy must also leave the target stack
// as it found it.
TEST_F(Surfaces, CopyPlacesTheSourceWithoutBlending) {
    int32_t src = GR_Surface_Create(2, 2, -1), dst = GR_Surface_Create(4, 4, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, src));
    GR_Draw_Clear(0x80FF0000u);  // half-transparent blue
    GR_Surface_ResetTarget();
    Call("surface_copy", {R(dst), R(1), R(2), R(src)});
    EXPECT_EQ(Call("surface_getpixel_ext", {R(dst), R(1), R(2)}).real, double(0x80FF0000u));
    EXPECT_EQ(Call("surface_getpixel_ext", {R(dst), R(0), R(0)}).real, 0.0);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}
