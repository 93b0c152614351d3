// Transforms: view set-up, view area, depth, world stack, half-pixel shift and fog range.
#include "GfxFixture.h"

#include "runner/graphics_api/Matrix.h"

#include <cstring>

using Transforms = GfxTest;

namespace {
// Checks the matrices, areas and depth values that the transform calls leave in g_Transform, and
// the matrix builders on their own. Matrices are 16 floats used with row vectors, so translation
// sits in elements 12 to 14. The fixture does not assign g_Transform itself, so tests set back the
// 3D mode, world or half-pixel switch they change. BitsFloat reads a render state as the float
// whose bits it holds; memcpy does this without breaking the aliasing rules.
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
} // namespace

TEST_F(Transforms, ViewAreaWidensOrTurns) {
    // Without a turn, one pixel is added at the left and top: 10 becomes 9, 20 becomes 19, while
    // the right edge is 10 + 100 and the bottom 20 + 50.
    GR_SetViewArea(10, 20, 100, 50, 0);
    GRArea a = g_Transform.viewArea;
    EXPECT_EQ(a.left, 9);
    EXPECT_EQ(a.top, 19);
    EXPECT_EQ(a.right, 110);
    EXPECT_EQ(a.bottom, 70);
    // The centre stays at (50, 25), with half sizes of about 25 across and 50 down. The left edge
    // falls just under 25 and truncates to 24, and no extra pixel is added.
    GR_SetViewArea(0, 0, 100, 50, 90);
    a = g_Transform.viewArea;
    // Width and height swap; cos 90 is not quite 0, so the right edge truncates from 75.000002.
    EXPECT_EQ(a.left, 24);
    EXPECT_EQ(a.right, 75);
    EXPECT_EQ(a.top, -25);
    EXPECT_EQ(a.bottom, 75);
}

TEST_F(Transforms, DrawingDepthIsZeroIn2D) {
    F_D3DSetDepth(500);
    EXPECT_EQ(g_Transform.depth, 0.0f);
    GR_D3D_Set3DMode(true);
    // In 3D mode the depth is kept, but limited to 16000 either way.
    F_D3DSetDepth(20000);
    EXPECT_EQ(g_Transform.depth, 16000.0f);
    F_D3DSetDepth(-20000);
    EXPECT_EQ(g_Transform.depth, -16000.0f);
    EXPECT_EQ(g_States.GetRenderState(1), 1u);  // depth test wanted and 3D mode
    GR_D3D_Set3DMode(false);
    EXPECT_EQ(g_States.GetRenderState(1), 0u);
}

TEST_F(Transforms, WorldStackHolds51Matrices) {
    // Begins with an empty stack whatever was pushed before, so the count of 51 is exact.
    GR_World_StackClear();
    EXPECT_TRUE(GR_World_StackEmpty());
    EXPECT_FALSE(GR_World_StackPop());
    for (int i = 0; i < 51; ++i) {
        GR_World_SetTranslation(float(i), 0, 0);
        EXPECT_TRUE(GR_World_StackPush()) << i;
    }
    // The 52nd push is refused and must not disturb the saved matrices, which the pops below check
    // from 50 down to 0.
    EXPECT_FALSE(GR_World_StackPush());
    for (int i = 50; i >= 0; --i) {
        ASSERT_TRUE(GR_World_StackPop());
        // Element 12 is the x translation that numbered the matrix when it was pushed.
        EXPECT_EQ(g_Transform.slots[kSlotWorld][12], float(i));
    }
    EXPECT_FALSE(GR_World_StackTop());
}

TEST_F(Transforms, HalfPixelShiftIsAppliedOnceToEachProjectionGiven) {
    float m[16];
    Matrix_Identity(m);
    GR_D3D_SetTransform(kSlotProjection, m);
    // The same matrix is given again. The shift goes into the stored copy and not into m, so it
    // does not add up to -2/16.
    GR_D3D_SetTransform(kSlotProjection, m);
    // Clip space is 2 wide over 16 pixels, so half a pixel is 1/16. The y shift has the opposite
    // sign because clip y points up.
    EXPECT_FLOAT_EQ(g_Transform.slots[kSlotProjection][12], -1.0f / 16);
    EXPECT_FLOAT_EQ(g_Transform.slots[kSlotProjection][13], 1.0f / 16);
    g_Transform.halfPixel = false;
    GR_D3D_SetTransform(kSlotProjection, m);
    EXPECT_EQ(g_Transform.slots[kSlotProjection][12], 0.0f);
    g_Transform.halfPixel = true;
}

TEST_F(Transforms, ViewMapsRoomPixelsToClipSpace) {
    GR_D3D_SetView(100, 50, 16, 16, 0);
    const float* m = g_Transform.slots[kSlotWorldViewProj];
    // Room (100, 50) is the top-left corner, less half a pixel.
    float x = 100, y = 50;
    // z is 0 and the projection orthographic, so the z terms and the division by w can be left
    // out.
    float cx = x * m[0] + y * m[4] + m[12], cy = x * m[1] + y * m[5] + m[13];
    EXPECT_NEAR(cx, -1.0f - 1.0f / 16, 1e-5);
    EXPECT_NEAR(cy, 1.0f + 1.0f / 16, 1e-5);
    EXPECT_EQ(g_Transform.projectionKind, 1);
    GR_UpdateCullArea();
    // The view starts at 100 and loses one pixel, as in the view area: 99. The bottom is 50 + 16 =
    // 66.
    EXPECT_EQ(g_Transform.cullArea.left, 99);
    EXPECT_EQ(g_Transform.cullArea.bottom, 66);
    // A world translation moves the cull area the other way.
    GR_World_SetTranslation(10, 0, 0);
    GR_UpdateCullArea();
    // Vertices are moved by +10 later, so the area to compare them with before that moves by -10:
    // 99 becomes 89.
    EXPECT_EQ(g_Transform.cullArea.left, 89);
    GR_World_SetIdentity();
}

TEST_F(Transforms, OrthographicFogRangeIsNormalised) {
    GR_D3D_SetView(0, 0, 16, 16, 0);
    GR_SetFog(true, 0x0000FF, 1, 32000);
    EXPECT_EQ(g_States.GetRenderState(13), 1u);
    EXPECT_EQ(g_States.GetRenderState(16), 3u);
    // The script colour 0x0000FF is red; it is stored in device order with full alpha.
    EXPECT_EQ(g_States.GetRenderState(15), 0xFFFF0000u);
    // The start of 1 and the end of 32000 are scaled to 0 and 1, and kept as float bits in integer
    // states.
    EXPECT_EQ(BitsFloat(g_States.GetRenderState(17)), 0.0f);
    EXPECT_EQ(BitsFloat(g_States.GetRenderState(18)), 1.0f);
    GR_SetFog(false, 0, 0, 0);
    EXPECT_EQ(g_States.GetRenderState(13), 0u);
}

// The rotation about an axis normalises the axis first; a zero axis stays a zero vector.
TEST(MatrixBuilders, RotationAboutAnAxisTakesTheAxisDirectionOnly) {
    const float unit[3] = {0, 0, 1}, longer[3] = {0, 0, 5}, slanted[3] = {3, 0, 4};
    float a[16], b[16];
    Matrix_BuildRotationAxis(a, unit, 30);
    Matrix_BuildRotationAxis(b, longer, 30);
    // The bytes must match, so the axis length may not leave even a rounding difference.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    float v[3] = {3, 0, 4}, z[3] = {0, 0, 0};
    // The length of (3, 0, 4) is 5, which gives 0.6 and 0.8. The zero vector has no length to
    // divide by and is left as it is.
    Vec3_Normalise(v);
    Vec3_Normalise(z);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    EXPECT_EQ(z[0], 0.0f);
    Matrix_BuildRotationAxis(a, slanted, 90);
    EXPECT_FLOAT_EQ(a[0], 0.36f);  // x·x·(1 − cos) + cos with x = 0.6
}

TEST(MatrixBuilders, InvertGivesTheInverseOrLeavesASingularMatrix) {
    float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    std::memcpy(m, id, sizeof m);
    EXPECT_TRUE(Matrix_Invert(m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], id[i]);
    // Scales by 2 and 4, then moves by 3 and 5. The inverse scales by 0.5 and 0.25 and moves by -3
    // * 0.5 = -1.5 and -5 * 0.25 = -1.25.
    float t[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 3, 5, 0, 1};
    EXPECT_TRUE(Matrix_Invert(t));
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(t[5], 0.25f);
    EXPECT_FLOAT_EQ(t[12], -1.5f);
    EXPECT_FLOAT_EQ(t[13], -1.25f);
    // The second row is all zeros, so the determinant is 0. The call returns false and must leave
    // the matrix byte for byte as it was.
    float z[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    float keep[16];
    std::memcpy(keep, z, sizeof z);
    EXPECT_FALSE(Matrix_Invert(z));
    EXPECT_EQ(std::memcmp(z, keep, sizeof z), 0);
}

TEST_F(Transforms, TransformVertexUsesTheWorld) {
    GR_World_SetScaling(2, 3, 4);
    // The translation is applied after the scaling: x is 1 * 2 + 1 = 3. The other order would give
    // (1 + 1) * 2 = 4.
    GR_World_AddTranslation(1, 1, 1);
    float x = 1, y = 1, z = 1;
    GR_D3D_TransformVertex(&x, &y, &z);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, 5.0f);
    GR_World_SetIdentity();
}

TEST_F(Transforms, PerspectiveViewFillsTheViewAtDepthZero) {
    // Must come before GR_D3D_SetView, which picks the kind of projection from the mode: 0 here, 1
    // in 2D.
    GR_D3D_Set3DMode(true);
    GR_D3D_SetView(0, 0, 16, 16, 0);
    EXPECT_EQ(g_Transform.projectionKind, 0);
    const float* m = g_Transform.slots[kSlotWorldViewProj];
    // The bottom right corner of the view at depth 0, which should land on the clip edge, 1, apart
    // from the shift.
    float x = 16, y = 16, z = 0;
    float cx = x * m[0] + y * m[4] + z * m[8] + m[12], cw = x * m[3] + y * m[7] + z * m[11] + m[15];
    // The half-pixel shift sits in the translation row, so it is divided by w (16) too.
    EXPECT_NEAR(cx / cw, 1.0f - 1.0f / 256, 1e-5);
    GR_D3D_Set3DMode(false);
}
