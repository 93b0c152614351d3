// Draw state, colour helpers and the pixels that primitive shapes cover.
#include "DrawFixture.h"

#include "runner/graphics/Graphics_Colour.h"


using Shapes = DrawTest;

TEST_F(Shapes, AlphaAndColourState) {
    struct { float alpha; int32_t byte; } cases[] = {{1.5f, 255}, {0.5f, 127}, {-0.2f, 0}, {1.0f, 255}};
    for (auto c : cases) {
        GR_Draw_SetAlpha(c.alpha);
        EXPECT_EQ(g_DrawAlphaByte, c.byte) << c.alpha;
        EXPECT_EQ(g_DrawColour >> 24, uint32_t(c.byte)) << c.alpha;
        EXPECT_EQ(GR_AlphaToByte(c.alpha), c.byte);
    }
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_SetColour(0x123456);  // script colour: red 0x56, blue 0x12
    EXPECT_EQ(g_DrawColour, 0x7F563412u);
    EXPECT_EQ(GR_Draw_GetColour(), 0x7F123456u);
}

TEST_F(Shapes, CirclePrecisionClampsToMultiplesOfFour) {
    struct { int in, out; } cases[] = {{30, 28}, {2, 4}, {100, 64}, {24, 24}, {7, 4}};
    for (auto c : cases) {
        GR_Draw_SetCirclePrecision(c.in);
        EXPECT_EQ(g_CirclePrecision, c.out) << c.in;
    }
}

TEST_F(Shapes, ColourHelpers) {
    EXPECT_EQ(GR_Colour_ToARGB_Byte(0x0000FF, 128), 0x80FF0000u);
    EXPECT_EQ(GR_Colour_Merge(0x000000, 0xFFFFFF, 0.5f), 0x808080);
    EXPECT_EQ(GR_Colour_ToARGB(0xFF0000, 2.0f), 0xFF0000FFu);
    EXPECT_EQ(GR_Colour_ToARGB(0x00FF00, -1.0f), 0x0000FF00u);
    EXPECT_EQ(GR_MakeColour(255, 128, 0), 33023);
    EXPECT_EQ(GR_MakeColour(300, 0, 0), 300);
}

TEST_F(Shapes, FilledRectangleCoversBothCorners) {
    GR_Draw_SetColour(0x0000FF);  // red
    GR_Draw_Rectangle(2, 3, 5, 6, false);
    ExpectRect(kRedARGB, 2, 3, 5, 6);
}

TEST_F(Shapes, RectangleCornerOrderAndSinglePixel) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(9, 8, 4, 2, false);  // given right-to-left, bottom-to-top
    ExpectRect(kRedARGB, 4, 2, 9, 8);
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    GR_Draw_Rectangle(10, 10, 10, 10, false);
    ExpectRect(kRedARGB, 10, 10, 10, 10);
}

TEST_F(Shapes, RectangleOutlineLightsCornersAndLeavesTheInside) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(2, 2, 6, 5, true);
    // The corner points make the corners lit whatever the line rule leaves out.
    for (auto c : {std::pair{2, 2}, std::pair{6, 2}, std::pair{6, 5}, std::pair{2, 5}})
        EXPECT_EQ(Px(c.first, c.second), kRedARGB) << c.first << "," << c.second;
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(Px(x, 2), kRedARGB) << x;  // top edge, left to right
    for (int y = 2; y <= 5; ++y) EXPECT_EQ(Px(6, y), kRedARGB) << y;  // right edge, downwards
    for (int y = 3; y <= 4; ++y)
        for (int x = 3; x <= 5; ++x) EXPECT_EQ(Px(x, y), kBlack) << x << "," << y;
}

TEST_F(Shapes, LinesLightFirstPixelNotLast) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Line(2, 5, 8, 5);
    ExpectRect(kRedARGB, 2, 5, 7, 5);
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    // Upwards: (5, 10) to (5, 4) with the offset, 4.5 to 3.5 on screen after the half-pixel
    // shift; the diamonds left are those of rows 10 down to 5.
    GR_Draw_Line(4, 9, 4, 3);
    ExpectRect(kRedARGB, 4, 5, 4, 10);
}

TEST_F(Shapes, PointLightsItsPixel) {
    GR_Draw_PointColour(7, 3, 0xFF0000);  // blue
    ExpectRect(kBlueARGB, 7, 3, 7, 3);
}

TEST_F(Shapes, HalfAlphaBlendsOverTheBackground) {
    GR_Draw_Clear(0xFF0000FFu);  // script red with alpha 255
    GR_Draw_SetAlpha(0.5f);  // byte 127
    GR_Draw_SetColour(0xFF0000);  // blue
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    uint32_t p = Px(1, 1);
    // red: 255 x 128 / 255 = 128; blue: 255 x 127 / 255 = 127
    EXPECT_EQ(p >> 16 & 0xFF, 128u);
    EXPECT_EQ(p >> 8 & 0xFF, 0u);
    EXPECT_EQ(p & 0xFF, 127u);
    EXPECT_EQ(Px(5, 5), kRedARGB);
}

TEST_F(Shapes, HealthbarBlendsMiddleAndMaxAboveHalf) {
    // 75: half-way between yellow and green: red 127.5 rounds to 128
    GR_Draw_Healthbar(0, 0, 8, 3, 75, 0xFF0000, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, false);
    uint32_t bar = 0xFF80FF00u;
    for (int x = 0; x <= 8; ++x) EXPECT_EQ(Px(x, 1), x <= 6 ? bar : kBlueARGB) << x;
    EXPECT_EQ(Px(3, 4), kBlack);
}

TEST_F(Shapes, HealthbarAtZeroDrawsOnlyTheBack) {
    uint64_t before = Primitives();
    GR_Draw_Healthbar(0, 0, 8, 3, -5, 0xFF0000, 0x0000FF, 0x00FFFF, 0x00FF00, 0, false, false);
    EXPECT_EQ(Primitives(), before);
}

TEST_F(Shapes, FilledCircleCoversItsRadius) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Circle(15, 15, 6, false);
    // Centre (16, 16) with the offset, radius 6: row 16 samples room y 16.5, so x 10 to 21 are inside.
    EXPECT_EQ(Px(16, 16), kRedARGB);
    EXPECT_EQ(Px(10, 16), kRedARGB);
    EXPECT_EQ(Px(21, 16), kRedARGB);
    EXPECT_EQ(Px(9, 16), kBlack);
    EXPECT_EQ(Px(22, 16), kBlack);
    EXPECT_EQ(Px(16, 9), kBlack);
    EXPECT_EQ(Px(20, 20), kBlack);  // inside the box, outside the circle
}

TEST_F(Shapes, ZeroLengthWideLineAndArrowDrawNothing) {
    uint64_t before = Primitives();
    GR_Draw_LineWidth(3, 3, 3, 3, 4);
    GR_Draw_Arrow(5, 5, 5, 5, 3);
    EXPECT_EQ(Primitives(), before);
}

TEST_F(Shapes, WideLineCoversItsWidth) {
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_LineWidth(2, 9, 12, 9, 4);
    // Points (3, 10) to (13, 10) widened by 2 each side: y 8 to 12, x 3 to 13 (sample centres +0.5 shift).
    ExpectRect(kRedARGB, 3, 8, 12, 11);
}

TEST_F(Shapes, PrimitiveBuilderKeepsAtMost1001Vertices) {
    GR_Prim_Begin(1, -1);
    for (int i = 0; i < 1002; ++i) GR_Prim_Vertex(float(i % 32), float(i / 32 % 32));
    EXPECT_EQ(GR_Prim_Count(), 1001);
    uint64_t before = Primitives();
    GR_Prim_End();
    EXPECT_EQ(Primitives() - before, 1001u);
}

TEST_F(Shapes, PrimitiveTriangleFillsWithVertexColours) {
    GR_Prim_Begin(4, -1);
    GR_Prim_VertexColour(0, 0, 0x00FF00, 1);
    GR_Prim_VertexColour(10, 0, 0x00FF00, 1);
    GR_Prim_VertexColour(0, 10, 0x00FF00, 1);
    GR_Prim_End();
    EXPECT_EQ(Px(1, 1), 0xFF00FF00u);
    EXPECT_EQ(Px(8, 8), kBlack);
}

TEST_F(Shapes, IllegalPrimitiveTextureIsReported) {
    GR_Prim_Begin(4, 5000);
    EXPECT_TRUE(Reports::Has("FATAL:Illegal texture supplied."));
    Reports::Lines().clear();
    GR_Prim_Begin(4, intptr_t(0x7fff12345678));  // not a known texture-page item: looked up, not read
    EXPECT_TRUE(Reports::Has("FATAL:Illegal texture supplied."));
}
