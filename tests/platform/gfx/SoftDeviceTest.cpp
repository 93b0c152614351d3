// Pixel tests of the software device against coverage, sampling and blending worked out by hand.
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/SoftTestVertex.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace zb::gfx;

namespace {

using soft_test::kSV;
using soft_test::SV;

// World-space 2D vertex: x, y, z, colour, u, v.
struct WV {
    float x, y, z;
    uint32_t c;
    float u, v;
};
// Draw gets WV arrays as raw memory, so the flags here must describe the struct exactly: three
// floats, one packed colour and two floats, 12 + 4 + 8 = 24 bytes. Adding or reordering a member
// of WV without changing this layout makes each vertex read its neighbour's data.
const VertexLayout kWV = VertexLayout::FromCode(kFvfXyz | kFvfDiffuse | kFvfTex1);

// Depth is fixed at 0.5 and the fourth value at 1, so vertices differ only in position, colour and
// texture coordinates; a test that needs another depth changes z afterwards.
SV P(float x, float y, uint32_t c = 0xFFFFFFFF, float u = 0, float v = 0) { return SV{x, y, 0.5f, 1.0f, c, u, v}; }

// Two triangles covering the rectangle (x0, y0) - (x1, y1) in screen space.
std::vector<SV> Quad(float x0, float y0, float x1, float y1, uint32_t c = 0xFFFFFFFF, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1) {
    // Both triangles run clockwise on screen (y down) and share the diagonal from (x0, y0) to (x1,
    // y1), so samples on that diagonal check that a pixel is drawn by one triangle only.
    return {P(x0, y0, c, u0, v0), P(x1, y0, c, u1, v0), P(x1, y1, c, u1, v1),
            P(x1, y1, c, u1, v1), P(x0, y1, c, u0, v1), P(x0, y0, c, u0, v0)};
}

// Each test gets a fresh 8 x 8 device. Culling is off, so winding matters only where a test turns
// it on, and the target starts opaque black, the colour Cover takes as unlit by default.
struct Fixture : ::testing::Test {
    std::unique_ptr<Device> dev = CreateSoftwareDevice(8, 8);
    void SetUp() override {
        dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        dev->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    // Reads the target bound at the moment, not the back buffer as such, so after SetRenderTarget
    // the same call looks elsewhere. Rows follow each other without padding: on the 8 wide target
    // (3, 2) is index 19. The coordinates must lie inside the target.
    uint32_t Px(int x, int y) { return dev->GetRenderTarget()->Pixels()[y * dev->GetRenderTarget()->Width() + x]; }
    // Draw counts primitives, not vertices, hence the division by three; one or two vertices left
    // over at the end are dropped.
    void DrawTris(const std::vector<SV>& v) { dev->Draw(Prim::TriangleList, kSV, v.data(), int(v.size() / 3)); }
    // The set of lit pixels as a picture of '#' and '.'.
    std::string Cover(uint32_t background = 0xFF000000u) {
        // Each row takes width + 1 characters because of the line break, 9 on the 8 wide target.
        // That is where the substr numbers in the tests come from: 27 is three rows, 36 four, 45
        // five. A pixel drawn in the background colour counts as unlit.
        std::string s;
        Texture* t = dev->GetRenderTarget();
        for (int y = 0; y < t->Height(); ++y) {
            for (int x = 0; x < t->Width(); ++x) s += Px(x, y) != background ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

using SoftDevice = Fixture;

TEST_F(SoftDevice, RectangleCoversPixelsWhoseCentresLieInsideWithTopLeftRule) {
    // Samples sit on integer coordinates: left and top edges are in, right and bottom out.
    DrawTris(Quad(1, 1, 4, 3));
    EXPECT_EQ(Cover(),
              "........\n"
              ".###....\n"
              ".###....\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");
}

TEST_F(SoftDevice, HalfPixelShiftedQuadCoversTheSamePixels) {
    // The integers between 0.5 and 3.5 are 1, 2 and 3, and those between 0.5 and 2.5 are 1 and 2.
    // No sample lies on an outer edge here, so the result does not lean on the tie rule as the
    // whole-number rectangle does.
    DrawTris(Quad(0.5f, 0.5f, 3.5f, 2.5f));
    EXPECT_EQ(Cover().substr(0, 27), "........\n.###....\n.###....\n");
}

TEST_F(SoftDevice, SharedEdgesAreBlendedOnce) {
    // Adding source and target makes a doubled pixel visible as brighter red and a gap as black;
    // the alpha of both is already full and saturates at 0xFF.
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    dev->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    uint32_t c = 0xFF200000u;  // adding twice would give 0x40 red
    // A quad split on its diagonal (samples on the diagonal), plus a second quad sharing its right edge.
    std::vector<SV> v = Quad(0, 0, 4, 4, c);
    std::vector<SV> w = Quad(4, 0, 7, 4, c);
    v.insert(v.end(), w.begin(), w.end());
    // Closes the 7 x 7 area from below: this rectangle runs from (0, 4) to (7, 7), and its top
    // edge is the bottom edge of both quads above. Its diagonal is not at 45 degrees, unlike that
    // of the first quad.
    std::vector<SV> fan = {P(0, 4, c), P(7, 4, c), P(7, 7, c), P(0, 4, c), P(7, 7, c), P(0, 7, c)};
    v.insert(v.end(), fan.begin(), fan.end());
    DrawTris(v);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Column 7 and row 7 lie on right and bottom edges with no neighbour beyond them, so
            // they must keep the background.
            uint32_t expect = (x < 7 && y < 7) ? 0xFF200000u : 0xFF000000u;
            EXPECT_EQ(Px(x, y), expect) << x << "," << y;
        }
}

TEST_F(SoftDevice, TriangleEdgesFollowTopLeftRule) {
    // Right triangle with its hypotenuse through pixel centres (k, 4 - k).
    DrawTris({P(0, 0), P(4, 0), P(0, 4)});
    // On row y the hypotenuse crosses at x = 4 - y. It is a right edge, so that sample is left
    // out: row 1 lights 0 to 2 and not 3.
    EXPECT_EQ(Cover().substr(0, 45),
              "####....\n"
              "###.....\n"
              "##......\n"
              "#.......\n"
              "........\n");
}

// One pixel of `src` drawn over `dst`. The srcA and dstA factors count only when `separate` is
// set; otherwise the colour factors also apply to alpha, which is why the first case ends with
// alpha 0xBF and the separate one with 0xFF.
struct BlendCase {
    uint32_t src, dst;
    uint32_t srcBlend, dstBlend;
    bool separate;
    uint32_t srcA, dstA;
    uint32_t expect;
};

TEST_F(SoftDevice, BlendFactorsCombineKnownColours) {
    const BlendCase cases[] = {
        // normal: a = (128*128 + 255*127 + 127) / 255 = 191, r = 128, b = 127
        {0x80FF0000u, 0xFF0000FFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, false, 0, 0, 0xBF80007Fu},
        // additive
        {0x80804020u, 0x40102030u, BLEND_ONE, BLEND_ONE, false, 0, 0, 0xC0906050u},
        // saturating add
        {0x80FF4020u, 0x40102030u, BLEND_ONE, BLEND_ONE, false, 0, 0, 0xC0FF6050u},
        // multiply: dst × src colour
        {0xFF808080u, 0xFF4080FFu, BLEND_ZERO, BLEND_SRCCOLOR, false, 0, 0, 0xFF204080u},
        // separate alpha: (128*255 + 255*127 + 127) / 255 = 255
        {0x80FF0000u, 0xFF0000FFu, BLEND_SRCALPHA, BLEND_INVSRCALPHA, true, BLEND_ONE, BLEND_INVSRCALPHA, 0xFF80007Fu},
        // subtract-like: src × 0, dst × inverse source colour
        {0xFF4080C0u, 0xFFFFFFFFu, BLEND_ZERO, BLEND_INVSRCCOLOR, false, 0, 0, 0x00BF7F3Fu},
    };
    for (const BlendCase& b : cases) {
        // With blending off the first quad stores `dst` exactly, alpha included, and wipes out the
        // previous case's result. Blending has to be back on before `src` is drawn.
        dev->SetRenderState(RS_ALPHABLENDENABLE, 0);
        DrawTris(Quad(0, 0, 1, 1, b.dst));
        dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
        dev->SetRenderState(RS_SRCBLEND, b.srcBlend);
        dev->SetRenderState(RS_DESTBLEND, b.dstBlend);
        // Set for every case, even when false, because the device keeps its states: the separate
        // alpha of one case would otherwise carry over into the next.
        dev->SetRenderState(RS_SEPARATEALPHABLENDENABLE, b.separate);
        dev->SetRenderState(RS_SRCBLENDALPHA, b.srcA);
        dev->SetRenderState(RS_DESTBLENDALPHA, b.dstA);
        DrawTris(Quad(0, 0, 1, 1, b.src));
        EXPECT_EQ(Px(0, 0), b.expect) << std::hex << b.src << " over " << b.dst;
    }
}

TEST_F(SoftDevice, TextureModulatesVertexColour) {
    Texture* t = dev->CreateTexture(1, 1, false);
    t->Pixels()[0] = 0xFF80FF40u;
    dev->SetTexture(0, t);
    // Each channel is the product of texel and vertex over 255: alpha 0xFF x 0x80 gives 0x80, red
    // 0x80 x 0xFF gives 0x80, green 0xFF x 0x80 gives 0x80, and blue 0x40 x 0 gives 0.
    DrawTris(Quad(0, 0, 1, 1, 0x80FF8000u));
    EXPECT_EQ(Px(0, 0), 0x80808000u);
    // Without modulation the vertex colour is ignored altogether, alpha too, so the texel arrives
    // unchanged.
    dev->SetTextureModulate(false);
    DrawTris(Quad(1, 0, 2, 1, 0x80FF8000u));
    EXPECT_EQ(Px(1, 0), 0xFF80FF40u);
    dev->SetTextureModulate(true);
    dev->SetTexture(0, nullptr);  // no texture samples as opaque white
    DrawTris(Quad(2, 0, 3, 1, 0x80FF8000u));
    EXPECT_EQ(Px(2, 0), 0x80FF8000u);
}

TEST_F(SoftDevice, GouraudColourIsInterpolatedAtPixelCentres) {
    // Black at x = 0 to white at x = 4: samples 0..3 read 0, 63.75, 127.5, 191.25 (floored).
    DrawTris({P(0, 0, 0xFF000000u), P(4, 0, 0xFFFFFFFFu), P(4, 1, 0xFFFFFFFFu), P(4, 1, 0xFFFFFFFFu),
              P(0, 1, 0xFF000000u), P(0, 0, 0xFF000000u)});
    EXPECT_EQ(Px(0, 0), 0xFF000000u);
    EXPECT_EQ(Px(1, 0), 0xFF3F3F3Fu);
    EXPECT_EQ(Px(2, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(Px(3, 0), 0xFFBFBFBFu);
    dev->SetRenderState(RS_SHADEMODE, SHADE_FLAT);  // first vertex's colour
    // Pixel (3, 2) lies on the top edge, close to the two white vertices, so any interpolation
    // would show up clearly there.
    DrawTris({P(0, 2, 0xFF102030u), P(4, 2, 0xFFFFFFFFu), P(4, 3, 0xFFFFFFFFu)});
    EXPECT_EQ(Px(3, 2), 0xFF102030u);
}

// Adds a 2 x 2 texture with a different colour in each texel, so a single pixel value tells which
// texels were read and how much each weighed.
struct SampleFixture : Fixture {
    Texture* tex = nullptr;
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand;
        // without it culling stays at the device's default and the target is not cleared to black.
        Fixture::SetUp();
        tex = dev->CreateTexture(2, 2, false);
        uint32_t* p = tex->Pixels();
        p[0] = 0xFFFF0000u;  // red    green
        p[1] = 0xFF00FF00u;  // blue   white
        p[2] = 0xFF0000FFu;
        p[3] = 0xFFFFFFFFu;
        dev->SetTexture(0, tex);
    }
    // Sets both filters, so the result does not depend on whether the device takes a given quad as
    // enlarged or reduced.
    void Filter(uint32_t f) {
        dev->SetSamplerState(0, SS_MAGFILTER, f);
        dev->SetSamplerState(0, SS_MINFILTER, f);
    }
    void Address(uint32_t a) {
        dev->SetSamplerState(0, SS_ADDRESSU, a);
        dev->SetSamplerState(0, SS_ADDRESSV, a);
    }
    // A 4 x 4 quad with the half-pixel shift, so pixel i samples u = (i + 0.5) / 4 * urange.
    void Draw4(float urange) { DrawTris(Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu, 0, 0, urange, urange)); }
};

TEST_F(SampleFixture, PointSamplingPicksTheTexelUnderTheSample) {
    Filter(FILTER_POINT);
    Draw4(1);
    // The four samples fall at texel coordinates 0.25, 0.75, 1.25 and 1.75, which floor to texels
    // 0, 0, 1, 1 in each direction.
    const uint32_t want[4][4] = {{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u},
                                 {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u},
                                 {0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                 {0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(x, y), want[y][x]) << x << "," << y;
}

TEST_F(SampleFixture, LinearSamplingWeighsFourTexels) {
    Filter(FILTER_LINEAR);
    // The outer samples reach half a texel beyond the texture; clamping turns those taps into edge
    // texels, where wrapping would mix in the opposite side.
    Address(ADDRESS_CLAMP);
    Draw4(1);
    // Pixel (1, 0): u texel 0.75 -> taps 0 and 1 with weights 192 and 64; rows clamp to row 0.
    EXPECT_EQ(Px(1, 0), 0xFFBF3F00u);
    // Pixel (0, 0): every tap clamps to texel (0, 0).
    EXPECT_EQ(Px(0, 0), 0xFFFF0000u);
    // Pixel (1, 1): taps 0 and 1 on both rows with weights 192 / 64 each way:
    // r = (255*192*192 + 255*64*64) >> 16 = 159, g = (255*64*192 + 255*64*64) >> 16 = 63,
    // b = (255*192*64 + 255*64*64) >> 16 = 63.
    EXPECT_EQ(Px(1, 1), 0xFF9F3F3Fu);
}

TEST_F(SampleFixture, WrapAndClampAddressing) {
    Filter(FILTER_POINT);
    Address(ADDRESS_WRAP);
    // Wrapping takes the texel index modulo 2, so the row reads texels 0, 1, 0, 1.
    Draw4(2);  // texel coordinates 0.5, 1.5, 2.5, 3.5
    EXPECT_EQ(Px(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(1, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(2, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(3, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(2, 2), 0xFFFF0000u);
    Address(ADDRESS_CLAMP);
    Draw4(2);
    // Coordinates 2.5 and 3.5 are past the end and both stay on texel 1: green in the top row,
    // white in the corner.
    EXPECT_EQ(Px(2, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(3, 3), 0xFFFFFFFFu);
    // Linear with wrap at pixel (0, 0) reaches across to the far texels:
    // r = (0*64*64 + 255*192*64... ) worked out as 159, g 63, b 63.
    Filter(FILTER_LINEAR);
    // The sample lies at texel 0.25 each way, so the taps are texel -1, wrapped to 1, with weight
    // 64 and texel 0 with weight 192. Red comes from the red and white texels, 255 * (192*192 +
    // 64*64) >> 16 = 159; green from the green and white ones, 255 * (64*192 + 64*64) >> 16 = 63,
    // and blue likewise.
    Address(ADDRESS_WRAP);
    Draw4(1);
    EXPECT_EQ(Px(0, 0), 0xFF9F3F3Fu);
}

TEST_F(SoftDevice, LinesLightTheFirstPixelAndNotTheLast) {
    // The second line runs right to left, so the pixel it leaves out is the left one, (1, 6). The
    // end of the diagonal, (3, 6), is lit all the same, because it lies on that line.
    std::vector<SV> v = {P(1, 1), P(5, 1), P(5, 6), P(1, 6), P(0, 3), P(3, 6)};
    dev->Draw(Prim::LineList, kSV, v.data(), 3);
    EXPECT_EQ(Cover(),
              "........\n"
              ".####...\n"   // (1,1) -> (5,1): 1..4
              "........\n"
              "#.......\n"   // (0,3) -> (3,6): diagonal 0..2
              ".#......\n"
              "..#.....\n"
              "..####..\n"   // (5,6) -> (1,6): right to left, 5..2
              "........\n");
}

TEST_F(SoftDevice, LineStripAndVerticalLines) {
    // The corner (6, 3) is left out as the end of the first segment and lit as the start of the
    // second, so a strip has no gap at its joints; only its very last point, (2, 3), stays dark.
    std::vector<SV> v = {P(6, 0), P(6, 3), P(2, 3)};
    dev->Draw(Prim::LineStrip, kSV, v.data(), 2);
    EXPECT_EQ(Cover().substr(0, 36),
              "......#.\n"
              "......#.\n"
              "......#.\n"
              "...####.\n");
}

TEST_F(SoftDevice, PointsLightThePixelWhoseCentreIsInTheUnitSquare) {
    // The unit square is centred on the point, with left and top edges in. 4.5 spans 4 to 5 and
    // takes 4; 6.6 spans 6.1 to 7.1 and takes 7.
    std::vector<SV> v = {P(2.0f, 3.0f), P(4.5f, 0.5f), P(6.6f, 6.6f)};
    dev->Draw(Prim::PointList, kSV, v.data(), 3);
    EXPECT_EQ(Cover(),
              "....#...\n"
              "........\n"
              "........\n"
              "..#.....\n"
              "........\n"
              "........\n"
              "........\n"
              ".......#\n");
}

TEST_F(SoftDevice, StripsFansAndCulling) {
    dev->SetRenderState(RS_CULLMODE, CULL_CCW);
    // Clockwise on screen (y down): drawn under counter-clockwise culling.
    DrawTris({P(0, 0), P(2, 0), P(0, 2)});
    // Counter-clockwise: culled.
    DrawTris({P(4, 0), P(4, 2), P(6, 0)});
    EXPECT_NE(Px(0, 0), 0xFF000000u);
    EXPECT_EQ(Px(4, 0), 0xFF000000u);
    // A strip keeps one winding across its triangles: both halves of the quad survive.
    std::vector<SV> strip = {P(0, 4), P(4, 4), P(0, 8), P(4, 8)};
    // Taken in plain order the second triangle, (4, 4), (0, 8), (4, 8), runs counter-clockwise, so
    // the device has to turn every second one round before it culls.
    dev->Draw(Prim::TriangleStrip, kSV, strip.data(), 2);
    EXPECT_NE(Px(0, 7), 0xFF000000u);
    EXPECT_NE(Px(3, 4), 0xFF000000u);
    std::vector<SV> fan = {P(4, 4), P(8, 4), P(8, 8), P(4, 8)};
    dev->Draw(Prim::TriangleFan, kSV, fan.data(), 2);
    // Character 36 starts row 4. The full rows show that both triangles of the strip, on the left,
    // and both of the fan, on the right, got past the culling.
    EXPECT_EQ(Cover().substr(36), "########\n########\n########\n########\n");
}

TEST_F(SoftDevice, AlphaTestDepthTestAndWriteMask) {
    dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    dev->SetRenderState(RS_ALPHAREF, 128);
    // The comparison is strict: alpha 0x80 equals the reference 128 and fails, while 0x81 is 129
    // and passes.
    DrawTris(Quad(0, 0, 1, 1, 0x80FFFFFFu));
    DrawTris(Quad(1, 0, 2, 1, 0x81FFFFFFu));
    EXPECT_EQ(Px(0, 0), 0xFF000000u);
    EXPECT_EQ(Px(1, 0), 0x81FFFFFFu);
    dev->SetRenderState(RS_ALPHATESTENABLE, 0);

    dev->SetRenderState(RS_ZENABLE, 1);
    dev->Clear(CLEAR_ZBUFFER, 0, 1.0f, 0);
    std::vector<SV> nearQ = Quad(0, 2, 2, 3, 0xFF00FF00u), farQ = Quad(0, 2, 2, 3, 0xFFFF0000u);
    for (auto& v : nearQ) v.z = 0.25f;
    for (auto& v : farQ) v.z = 0.75f;
    // The near quad goes first on purpose: without a depth test the later red one would simply
    // cover it. Against the cleared depth 1.0 the near quad passes at 0.25, and then 0.75 fails.
    DrawTris(nearQ);
    DrawTris(farQ);
    EXPECT_EQ(Px(0, 2), 0xFF00FF00u);
    dev->SetRenderState(RS_ZENABLE, 0);

    dev->SetRenderState(RS_COLORWRITEENABLE, 1);  // red only
    // Only red, 0x22, gets through; green, blue and the full alpha stay as the clear left them.
    DrawTris(Quad(0, 4, 1, 5, 0x11223344u));
    EXPECT_EQ(Px(0, 4), 0xFF220000u);
}

TEST_F(SoftDevice, StencilMasksLaterDrawing) {
    dev->Clear(CLEAR_STENCIL, 0, 1.0f, 0);
    dev->SetRenderState(RS_STENCILENABLE, 1);
    dev->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    dev->SetRenderState(RS_STENCILPASS, 3);  // replace
    dev->SetRenderState(RS_STENCILREF, 1);
    // The marking quad must leave no colour, or Cover could not tell it from what the masked quad
    // draws.
    dev->SetRenderState(RS_COLORWRITEENABLE, 0);  // stencil only
    DrawTris(Quad(1, 1, 3, 3));
    dev->SetRenderState(RS_COLORWRITEENABLE, 0xF);
    dev->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
    dev->SetRenderState(RS_STENCILPASS, 4);  // increment, saturating
    dev->SetRenderState(RS_STENCILFAIL, 2);  // zero
    // Inside the marked square the stencil equals 1, so green is drawn and the value goes up to 2.
    // Outside, the test fails and the value is set to zero, which it already was.
    DrawTris(Quad(0, 0, 4, 4, 0xFF00FF00u));
    EXPECT_EQ(Cover().substr(0, 36),
              "........\n"
              ".##.....\n"
              ".##.....\n"
              "........\n");
    // The passing pixels now hold 2: drawing with reference 1 again passes nowhere.
    dev->SetRenderState(RS_STENCILFAIL, 1);  // keep
    // Keep matters here: with zero still set for failures, this quad would wipe the 2s that the
    // next one, with reference 2, looks for.
    DrawTris(Quad(0, 0, 4, 4, 0xFFFF0000u));
    EXPECT_EQ(Px(1, 1), 0xFF00FF00u);
    dev->SetRenderState(RS_STENCILREF, 2);
    DrawTris(Quad(0, 0, 4, 4, 0xFF0000FFu));
    EXPECT_EQ(Px(1, 1), 0xFF0000FFu);
    // The pass operation is still increment, so the blue quad raised the value from 2 to 3.
    EXPECT_EQ(dev->GetRenderTarget()->Stencil()[1 * 8 + 1], 3);
    EXPECT_EQ(dev->GetRenderTarget()->Stencil()[0], 0);
}

TEST_F(SoftDevice, ScissorAndViewportLimitDrawingAndClears) {
    dev->SetRenderState(RS_SCISSORTESTENABLE, 1);
    // Rect holds two corners, with right and bottom left out, so this is columns and rows 2 to 3.
    // Viewport below holds a corner and a size instead: 6, 0, 2, 2 is columns 6 to 7 of rows 0 to
    // 1.
    dev->SetScissorRect(Rect{2, 2, 4, 4});
    DrawTris(Quad(0, 0, 8, 8, 0xFFFFFFFFu));
    // The scissor goes off before the clear, so only the viewport is left to limit it.
    dev->SetRenderState(RS_SCISSORTESTENABLE, 0);
    dev->SetViewport(Viewport{6, 0, 2, 2, 0, 1});
    dev->Clear(CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    EXPECT_EQ(Cover(),
              "......##\n"
              "......##\n"
              "..##....\n"
              "..##....\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");
}

TEST_F(SoftDevice, TransformedQuadWithHalfPixelProjection) {
    // World and view identity; projection maps pixels to clip space with the half-pixel shift.
    float proj[16] = {2.0f / 8, 0, 0, 0, 0, -2.0f / 8, 0, 0, 0, 0, 1, 0, -1.0f - 1.0f / 8, 1.0f + 1.0f / 8, 0, 1};
    // Vectors multiply from the left, so the shift sits in the last row. x = 2 becomes 0.5 - 1.125
    // = -0.625 in clip space and (-0.625 + 1) * 4 = 1.5 on screen. The quad then spans 1.5 to 3.5,
    // and pixel 2 samples the centre of the first texel.
    dev->SetTransform(TransformSlot::Projection, proj);
    Texture* t = dev->CreateTexture(2, 2, false);
    for (int i = 0; i < 4; ++i) t->Pixels()[i] = 0xFF000000u | (0x10u * uint32_t(i + 1));
    dev->SetTexture(0, t);
    std::vector<WV> v = {{2, 2, 0.5f, 0xFFFFFFFFu, 0, 0}, {4, 2, 0.5f, 0xFFFFFFFFu, 1, 0},
                         {4, 4, 0.5f, 0xFFFFFFFFu, 1, 1}, {4, 4, 0.5f, 0xFFFFFFFFu, 1, 1},
                         {2, 4, 0.5f, 0xFFFFFFFFu, 0, 1}, {2, 2, 0.5f, 0xFFFFFFFFu, 0, 0}};
    dev->Draw(Prim::TriangleList, kWV, v.data(), 2);
    // The 2 x 2 texture lands texel for texel on pixels (2..3, 2..3).
    EXPECT_EQ(Px(2, 2), 0xFF000010u);
    EXPECT_EQ(Px(3, 2), 0xFF000020u);
    EXPECT_EQ(Px(2, 3), 0xFF000030u);
    EXPECT_EQ(Px(3, 3), 0xFF000040u);
    EXPECT_EQ(Px(4, 4), 0xFF000000u);
    EXPECT_EQ(Px(1, 1), 0xFF000000u);
    // Behind the near plane (z < 0 in clip space) nothing is drawn.
    for (auto& w : v) w.z = -0.5f;
    // Without the texture a quad that was drawn by mistake would come out white. With it, the
    // pixel would get the same texel again and the check below could not notice.
    dev->SetTexture(0, nullptr);
    dev->Draw(Prim::TriangleList, kWV, v.data(), 2);
    EXPECT_EQ(Px(2, 2), 0xFF000010u);
}

TEST_F(SoftDevice, PerspectiveTexturingDividesByW) {
    // w = z; a strip from depth 1 (left edge) to depth 3 (right edge) fills the 8 x 8 target.
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0};
    // Clip z is the constant 0.5, so after division depth is 0.5 at the left and 0.17 at the
    // right, inside the 0 to 1 range, and nothing is clipped.
    dev->SetTransform(TransformSlot::Projection, proj);
    Texture* t = dev->CreateTexture(2, 1, false);
    t->Pixels()[0] = 0xFFFF0000u;
    t->Pixels()[1] = 0xFF0000FFu;
    dev->SetTexture(0, t);
    // x and y grow with the depth so that division puts them back on the target's corners: 3 / 3 =
    // 1 on the right, -1 / 1 = -1 on the left.
    std::vector<WV> v = {{-1, 1, 1, 0xFFFFFFFFu, 0, 0}, {3, 3, 3, 0xFFFFFFFFu, 1, 0},
                         {3, -3, 3, 0xFFFFFFFFu, 1, 1}, {3, -3, 3, 0xFFFFFFFFu, 1, 1},
                         {-1, -1, 1, 0xFFFFFFFFu, 0, 1}, {-1, 1, 1, 0xFFFFFFFFu, 0, 0}};
    dev->Draw(Prim::TriangleList, kWV, v.data(), 2);
    // u = 0.5 lies at screen x = 6, not at the middle (x = 4) as affine mapping would put it.
    EXPECT_EQ(Px(4, 4), 0xFFFF0000u);
    // With t = x / 8, u is t / (3 - 2t). At x = 5 that is 0.625 / 1.75 = 0.36, still the red
    // texel, where affine mapping would give 0.625 and read blue; at x = 7 it is 0.7.
    EXPECT_EQ(Px(5, 3), 0xFFFF0000u);
    EXPECT_EQ(Px(7, 4), 0xFF0000FFu);
}

// Reads stage 1 and swaps red and blue; the user pointer counts the calls.
uint32_t SwapProgram(const PixelInput& in, void* user) {
    // `user` must point to an int that outlives the drawing, since the device passes the pointer
    // back for each pixel.
    ++*static_cast<int*>(user);
    uint32_t t = SampleStage(in, 1, in.u, in.v);
    // Alpha and green stay in place while the two outer bytes trade positions: 0xFF102030 becomes
    // 0xFF302010.
    return (t & 0xFF00FF00u) | (t >> 16 & 0xFF) | (t & 0xFF) << 16;
}

// Returns a fixed colour in column 1 and the interpolated vertex colour elsewhere, so one draw
// shows that both the pixel position and the diffuse colour reach a program.
uint32_t DiffuseProgram(const PixelInput& in, void*) { return in.x == 1 ? 0xFF123456u : in.diffuse; }

TEST_F(SoftDevice, PixelProgramsReplaceTheFixedPipeline) {
    Texture* t = dev->CreateTexture(2, 1, false);
    t->Pixels()[0] = 0xFF102030u;
    t->Pixels()[1] = 0xFF405060u;
    dev->SetTexture(1, t);
    int calls = 0;
    dev->SetPixelProgram(SwapProgram, &calls);
    DrawTris(Quad(0, 0, 4, 1, 0xFF000000u, 0, 0, 1, 1));
    // One call for each covered pixel: the quad is 4 x 1, and its diagonal adds no second call.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Px(0, 0), 0xFF302010u);
    EXPECT_EQ(Px(3, 0), 0xFF605040u);
    dev->SetPixelProgram(DiffuseProgram, nullptr);
    DrawTris(Quad(0, 1, 3, 2, 0xFFABCDEFu));
    std::vector<SV> pts = {P(5, 5, 0xFF0000FFu)};
    dev->Draw(Prim::PointList, kSV, pts.data(), 1);
    EXPECT_EQ(Px(0, 1), 0xFFABCDEFu);
    EXPECT_EQ(Px(1, 1), 0xFF123456u);
    EXPECT_EQ(Px(5, 5), 0xFF0000FFu);
    // A null program brings the fixed pipeline back; pixel (1, 1), which the program forced to one
    // colour, now takes the vertex colour.
    dev->SetPixelProgram(nullptr, nullptr);
    DrawTris(Quad(0, 1, 3, 2, 0xFF00FF00u));
    EXPECT_EQ(Px(1, 1), 0xFF00FF00u);
}

TEST_F(SoftDevice, HugeTrianglesAreClippedNotOverflowed) {
    // 3e9 does not fit a signed 32-bit integer, so the triangle has to be cut down before its
    // coordinates become whole numbers. It covers the whole target, and the two far corners are
    // checked.
    DrawTris({P(-1e9f, -1e9f), P(3e9f, -1e9f), P(-1e9f, 3e9f)});
    EXPECT_EQ(Px(7, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(0, 7), 0xFFFFFFFFu);
    float proj[16] = {2.0f / 8, 0, 0, 0, 0, -2.0f / 8, 0, 0, 0, 0, 1, 0, -1.0f, 1.0f, 0, 1};
    dev->SetTransform(TransformSlot::Projection, proj);
    // The first triangle left the target white; without this clear the check of the second one
    // would pass even if it drew nothing.
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // The middle of this triangle is the origin, so all 8 x 8 pixels lie deep inside it although
    // its corners are 3e7 away.
    std::vector<WV> v = {{-3e7f, -3e7f, 0.5f, 0xFFFFFFFFu, 0, 0}, {3e7f, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                         {0, 3e7f, 0.5f, 0xFFFFFFFFu, 0, 0}};
    dev->Draw(Prim::TriangleList, kWV, v.data(), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, y), 0xFFFFFFFFu) << x << "," << y;
    // Vertices that are not numbers draw nothing.
    dev->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<WV> bad = {{nan, 0, 0.5f, 0xFFFFFFFFu, 0, 0}, {8, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                           {0, inf, 0.5f, 0xFFFFFFFFu, 0, 0}, {nan, nan, nan, 0xFFFFFFFFu, nan, nan}};
    dev->Draw(Prim::TriangleList, kWV, bad.data(), 1);
    // Three lines of a strip use all four vertices, including the last one, where every float is
    // not a number.
    dev->Draw(Prim::LineStrip, kWV, bad.data(), 3);
    dev->Draw(Prim::PointList, kWV, bad.data(), 4);
    // The same for vertices given straight in screen space, which do not go through the
    // projection.
    std::vector<SV> badS = {P(nan, 0), P(4, 4), P(0, inf)};
    DrawTris(badS);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, y), 0xFF000000u) << x << "," << y;
}

TEST_F(SoftDevice, RenderTargetsSwitchAndReadBack) {
    Texture* rt = dev->CreateTexture(4, 2, true);
    ASSERT_NE(rt, nullptr);
    ASSERT_TRUE(dev->SetRenderTarget(rt));
    // Binding a target resets the viewport to its full size, and going back to the back buffer
    // widens it to 8 again.
    EXPECT_EQ(dev->GetViewport().width, 4);
    dev->Clear(CLEAR_TARGET, 0xFF112233u, 1.0f, 0);
    DrawTris(Quad(1, 0, 2, 1, 0xFFFFFFFFu));
    ASSERT_TRUE(dev->SetRenderTarget(nullptr));
    EXPECT_EQ(dev->GetRenderTarget(), dev->BackBuffer());
    EXPECT_EQ(dev->GetViewport().width, 8);
    EXPECT_EQ(Px(0, 0), 0xFF000000u);
    EXPECT_EQ(rt->Pixels()[0], 0xFF112233u);
    EXPECT_EQ(rt->Pixels()[1], 0xFFFFFFFFu);
    // The target is 4 wide, so 4 + 1 is pixel (1, 1), just below the quad.
    EXPECT_EQ(rt->Pixels()[4 + 1], 0xFF112233u);
    // A plain texture cannot be a target.
    Texture* plain = dev->CreateTexture(2, 2, false);
    EXPECT_FALSE(dev->SetRenderTarget(plain));
    // Drawing with the target as a texture reads what was rendered into it.
    dev->SetTexture(0, rt);
    // The quad has the target's own 4 x 2 size, so each pixel reads the texel with its own
    // coordinates.
    DrawTris(Quad(0, 0, 4, 2, 0xFFFFFFFFu));
    EXPECT_EQ(Px(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(2, 1), 0xFF112233u);
    // Releasing the bound target falls back to the back buffer.
    dev->SetRenderTarget(rt);
    // The texture is bound twice at this point, as target and on stage 0. Both bindings must go,
    // or the device would keep a pointer to a released texture; `rt` may not be used after this
    // line.
    dev->ReleaseTexture(rt);
    EXPECT_EQ(dev->GetRenderTarget(), dev->BackBuffer());
    EXPECT_EQ(dev->GetTexture(0), nullptr);
}

TEST_F(SoftDevice, StretchRectCopiesAndScales) {
    Texture* a = dev->CreateTexture(2, 1, false);
    a->Pixels()[0] = 0xFF000000u;
    a->Pixels()[1] = 0xFFFFFFFFu;
    Texture* b = dev->CreateTexture(4, 1, true);
    // Pixel 1 samples at 1.5 / 2 = 0.75, in the black texel, and pixel 2 at 1.25, in the white
    // one.
    ASSERT_TRUE(dev->StretchRect(a, Rect{0, 0, 2, 1}, b, Rect{0, 0, 4, 1}, false));
    EXPECT_EQ(b->Pixels()[1], 0xFF000000u);
    EXPECT_EQ(b->Pixels()[2], 0xFFFFFFFFu);
    ASSERT_TRUE(dev->StretchRect(a, Rect{0, 0, 2, 1}, b, Rect{0, 0, 4, 1}, true));
    // Linear: pixel 1 samples texel 0.25 -> 192/64 mix of 0 and 255 = 63.
    EXPECT_EQ(b->Pixels()[1], 0xFF3F3F3Fu);
    // The source is 2 wide, so a rectangle reaching to 3 is refused rather than cut to fit.
    EXPECT_FALSE(dev->StretchRect(a, Rect{0, 0, 3, 1}, b, Rect{0, 0, 4, 1}, true));
    ASSERT_TRUE(dev->StretchRect(a, Rect{1, 0, 2, 1}, b, Rect{3, 0, 4, 1}, true));
    EXPECT_EQ(b->Pixels()[3], 0xFFFFFFFFu);
}

TEST_F(SoftDevice, PresentHandsTheFrameToTheHook) {
    DrawTris(Quad(0, 0, 1, 1, 0xFF123456u));
    int calls = 0;
    uint32_t first = 0;
    dev->SetPresentHook([&](const FrameView& f) {
        ++calls;
        first = f.pixels[0];
        EXPECT_EQ(f.width, 8);
        // The pitch is in bytes: 8 pixels of 4 bytes.
        EXPECT_EQ(f.pitch, 32);
    });
    ASSERT_TRUE(dev->Present());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first, 0xFF123456u);
    // Later drawing does not touch the presented frame.
    dev->Clear(CLEAR_TARGET, 0, 1, 0);
    // The presented frame is a copy of its own, so it still holds the pixel although the back
    // buffer has been cleared.
    EXPECT_EQ(dev->PresentedFrame().pixels[0], 0xFF123456u);
    EXPECT_TRUE(dev->ResetBackBuffer(16, 4));
    EXPECT_EQ(dev->BackBufferWidth(), 16);
    // A size of zero is refused.
    EXPECT_FALSE(dev->ResetBackBuffer(0, 4));
}

TEST_F(SoftDevice, SameInputGivesSamePixels) {
    auto render = [] {
        auto d = CreateSoftwareDevice(64, 64);
        d->SetRenderState(RS_CULLMODE, CULL_NONE);
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d->SetSamplerState(0, SS_MAGFILTER, FILTER_LINEAR);
        Texture* t = d->CreateTexture(3, 5, false);
        // Multiplying by 0x111111 gives equal channels up to 0xEE for i = 14, so the sum stays
        // below the half-transparent alpha byte.
        for (int i = 0; i < 15; ++i) t->Pixels()[i] = 0x80000000u | (uint32_t(i) * 0x111111u);
        d->SetTexture(0, t);
        std::vector<SV> v;
        for (int i = 0; i < 30; ++i) {
            // The triangles overlap and blend, so their order shows in the result, and the last
            // ones run past the right edge: 29 * 1.7 + 20.3 = 69.6 on a target 64 wide.
            float x = float(i * 1.7), y = float(i * 1.3);
            v.push_back(P(x, y, 0xFF80FF40u, 0, 0));
            v.push_back(P(x + 20.3f, y + 3.1f, 0xC0FFFFFFu, 1.7f, 0.2f));
            v.push_back(P(x + 5.9f, y + 17.2f, 0xFF0000FFu, 0.3f, 2.1f));
        }
        d->Draw(Prim::TriangleList, kSV, v.data(), int(v.size() / 3));
        // The pixels are copied out because the device is destroyed when the lambda returns.
        return std::vector<uint32_t>(d->BackBuffer()->Pixels(), d->BackBuffer()->Pixels() + 64 * 64);
    };
    EXPECT_EQ(render(), render());
}

TEST(NullDevice, KeepsSizesAndStatesButDrawsNothing) {
    auto dev = CreateNullDevice(32, 16);
    EXPECT_TRUE(dev->IsNull());
    EXPECT_EQ(dev->BackBufferWidth(), 32);
    Texture* t = dev->CreateTexture(5, 3, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 5);
    // Textures of the null device have real memory that callers can write and read back; only
    // Clear and Draw leave it alone, as the same value further down shows.
    t->Pixels()[0] = 0x12345678u;
    EXPECT_EQ(t->Pixels()[0], 0x12345678u);
    EXPECT_TRUE(dev->SetRenderTarget(t));
    EXPECT_EQ(dev->GetViewport().width, 5);
    dev->SetRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    EXPECT_EQ(dev->GetRenderState(RS_SRCBLEND), BLEND_DESTCOLOR);
    dev->Clear(CLEAR_TARGET, 0xFFFFFFFFu, 1, 0);
    std::vector<SV> v = Quad(0, 0, 5, 3);
    dev->Draw(Prim::TriangleList, kSV, v.data(), 2);
    EXPECT_EQ(t->Pixels()[0], 0x12345678u);
    // Draws are counted although nothing is rendered, and the Clear before does not count as one.
    EXPECT_EQ(dev->Stats().drawCalls, 1u);
    EXPECT_EQ(dev->CreateTexture(0, 3, false), nullptr);
    EXPECT_TRUE(dev->Present());
    // The frame has the back buffer's width, 32, although the 5 wide texture is still the bound
    // target.
    EXPECT_EQ(dev->PresentedFrame().width, 32);
}

TEST(PrimitiveCount, FollowsTheType) {
    EXPECT_EQ(PrimitiveCount(Prim::PointList, 7), 7);
    // Incomplete primitives are dropped: 7 vertices make 3 lines with one left over, or 2
    // triangles.
    EXPECT_EQ(PrimitiveCount(Prim::LineList, 7), 3);
    EXPECT_EQ(PrimitiveCount(Prim::LineStrip, 7), 6);
    EXPECT_EQ(PrimitiveCount(Prim::TriangleList, 7), 2);
    EXPECT_EQ(PrimitiveCount(Prim::TriangleStrip, 7), 5);
    // A fan of n vertices has n - 2 triangles, which would be -1 here; the count stops at 0.
    EXPECT_EQ(PrimitiveCount(Prim::TriangleFan, 1), 0);
    EXPECT_EQ(VertexLayout::FromCode(0x142).stride, 24);
    EXPECT_EQ(VertexLayout::FromCode(0x152).colour, 24);
    // -1 marks a part that the code does not contain, which an offset of 0 could not do.
    EXPECT_EQ(VertexLayout::FromCode(0x42).texcoord, -1);
}

} // namespace
