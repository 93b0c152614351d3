// Pixel programs' colour and texel stages: every primitive path runs them, their colours are blended
// like any other, and a texel copy covers every texel a draw samples.
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/SoftTestVertex.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zb::gfx;

namespace {

using soft_test::kSV;
using soft_test::SV;

// Untransformed vertex without rhw. The field order has to match the memory layout that kWV's code
// names: position, then diffuse colour, then one pair of texture coordinates.
struct WV {
    float x, y, z;
    uint32_t c;
    float u, v;
};
// kFvfXyz instead of kFvfXyzRhw sends positions through the transforms, which PerspectiveQuad
// needs to get a different w at each depth.
const VertexLayout kWV = VertexLayout::FromCode(kFvfXyz | kFvfDiffuse | kFvfTex1);

// The XOR flips red, green and blue and leaves alpha alone, so a test can work out the expected
// pixel from the plain one: 0xFF80C0FF becomes 0xFF7F3F00.
void Invert(uint32_t* c, int n, void*) {
    for (int i = 0; i < n; ++i) c[i] ^= 0x00FFFFFFu;
}

// The right and bottom bounds are exclusive, and width is the row stride of both src and dst.
// Texels outside the region keep whatever dst held, which TexelCopyCoversEverySampledTexel relies
// on.
void CopyTexels(const TexelRegion& r, int top, int bottom, void*) {
    for (int y = top; y < bottom; ++y)
        for (int x = r.rect.left; x < r.rect.right; ++x) r.dst[y * r.width + x] = r.src[y * r.width + x];
}

void Garbage(const TexelRegion& r, int top, int bottom, void*) {
    for (int y = top; y < bottom; ++y)
        for (int x = r.rect.left; x < r.rect.right; ++x) r.dst[y * r.width + x] = 0xDEADBEEFu;
}

// googletest builds a new fixture for each test, so render states and programs set in one test do
// not reach the next.
struct Programs : ::testing::Test {
    std::unique_ptr<Device> dev = CreateSoftwareDevice(16, 16);
    Texture* tex = nullptr;
    void SetUp() override {
        // With one thread draws are not split, so Record can write to its user struct without
        // locking.
        dev->SetThreadCount(1);
        dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        tex = dev->CreateTexture(8, 8, false);
        // No channel overflows: the last texel, 63, gets 0xFFFCBD7E. The 64 texels are opaque and
        // all different, so reading a wrong one changes the colour.
        for (int i = 0; i < 64; ++i) tex->Pixels()[i] = 0xFF000000u | uint32_t(i) * 0x040302u;
        dev->SetTexture(0, tex);
    }
    // Returns a copy, because the next draw overwrites the back buffer that p points into.
    std::vector<uint32_t> Frame() {
        const uint32_t* p = dev->BackBuffer()->Pixels();
        return std::vector<uint32_t>(p, p + 16 * 16);
    }
    uint32_t Px(int x, int y) { return dev->BackBuffer()->Pixels()[y * 16 + x]; }
};

// One drawing per primitive path: affine and perspective triangles, lines and points.
using Drawing = void (*)(Device&);

// rhw is 1 at each corner, so interpolation is affine. The corner (13, 9) is white and the others
// are not, which makes the colour vary over the quad.
void AffineQuad(Device& d) {
    std::vector<SV> v = {{1, 1, 0, 1, 0xFF80C0FFu, 0, 0}, {13, 1, 0, 1, 0xFF80C0FFu, 1, 0},
                         {13, 9, 0, 1, 0xFFFFFFFFu, 1, 1}, {13, 9, 0, 1, 0xFFFFFFFFu, 1, 1},
                         {1, 9, 0, 1, 0xFF80C0FFu, 0, 1}, {1, 1, 0, 1, 0xFF80C0FFu, 0, 0}};
    d.Draw(Prim::TriangleList, kSV, v.data(), 2);
}

void PerspectiveQuad(Device& d) {
    // With positions as row vectors this gives w = z and a constant z of 0.5. (3, 3, 3) lands on
    // (1, 1) after the divide and (-1, 1, 1) on (-1, 1), so the quad fills the view while w runs
    // from 1 to 3.
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0};
    d.SetTransform(TransformSlot::Projection, proj);
    std::vector<WV> v = {{-1, 1, 1, 0xFFFFFFFFu, 0, 0}, {3, 3, 3, 0xFF80FF80u, 1, 0}, {3, -3, 3, 0xFFFFFFFFu, 1, 1},
                         {3, -3, 3, 0xFFFFFFFFu, 1, 1}, {-1, -1, 1, 0xFFFFFFFFu, 0, 1}, {-1, 1, 1, 0xFFFFFFFFu, 0, 0}};
    d.Draw(Prim::TriangleList, kWV, v.data(), 2);
    // The device is shared by the cases that follow, so the perspective matrix must not stay set.
    float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.SetTransform(TransformSlot::Projection, id);
}

void Lines(Device& d) {
    std::vector<SV> v = {{0.5f, 3.5f, 0, 1, 0xFFFFFFFFu, 0, 0.4f}, {14.5f, 3.5f, 0, 1, 0xFF808080u, 1, 0.4f},
                         {2.5f, 0.5f, 0, 1, 0xFFFFFFFFu, 0.3f, 0}, {2.5f, 15.5f, 0, 1, 0xFFFFFFFFu, 0.3f, 1}};
    d.Draw(Prim::LineList, kSV, v.data(), 2);
}

// Two points well apart give two separate pixels, the least that passes the caller's check for
// more than one drawn pixel.
void Points(Device& d) {
    std::vector<SV> v = {{5, 5, 0, 1, 0xFFFFFFFFu, 0.6f, 0.6f}, {9, 2, 0, 1, 0xFF40FF40u, 0.1f, 0.9f}};
    d.Draw(Prim::PointList, kSV, v.data(), 2);
}

TEST_F(Programs, ColourStageRunsOnEveryPrimitivePath) {
    struct Case {
        const char* name;
        Drawing draw;
    } cases[] = {{"affine", AffineQuad}, {"perspective", PerspectiveQuad}, {"lines", Lines}, {"points", Points}};
    for (const Case& c : cases) {
        // The previous case left Invert set; an empty program is needed for the reference picture.
        dev->SetPixelProgram(PixelProgram{});
        dev->Clear(CLEAR_TARGET, 0xFF000000u, 1, 0);
        c.draw(*dev);
        std::vector<uint32_t> plain = Frame();
        PixelProgram p;
        p.colour = Invert;
        dev->SetPixelProgram(p);
        dev->Clear(CLEAR_TARGET, 0xFF000000u, 1, 0);
        c.draw(*dev);
        std::vector<uint32_t> inverted = Frame();
        int drawn = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            // A pixel is skipped only if it is background in both pictures. One that is drawn
            // white and inverts to black is still compared, and so is one the stage missed, which
            // then fails.
            if (plain[i] == 0xFF000000u && inverted[i] == 0xFF000000u) continue;
            ++drawn;
            EXPECT_EQ(inverted[i], plain[i] ^ 0x00FFFFFFu) << c.name << " pixel " << i;
        }
        // Without this a drawing that produced nothing would pass, as no pixel would have been
        // compared.
        EXPECT_GT(drawn, 1) << c.name;
    }
}

// Shows that the program runs before the blend. Run after it, F0 + 10, E0 + 20 and C0 + 30 would
// come to FF, FF and F0 and invert to 00, 00 and 0F.
TEST_F(Programs, ProgramColoursGoThroughTheBlendState) {
    // Removes the texture bound in SetUp, so the source colour is the vertex colour alone.
    dev->SetTexture(0, nullptr);
    PixelProgram p;
    p.colour = Invert;
    dev->SetPixelProgram(p);
    dev->Clear(CLEAR_TARGET, 0xFF102030u, 1, 0);
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    dev->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    std::vector<SV> v = {{0, 0, 0, 1, 0xFFF0E0C0u, 0, 0}, {4, 0, 0, 1, 0xFFF0E0C0u, 0, 0},
                         {0, 4, 0, 1, 0xFFF0E0C0u, 0, 0}};
    dev->Draw(Prim::TriangleList, kSV, v.data(), 1);
    // Inverted source (0F, 1F, 3F) at alpha 255 added to (10, 20, 30); alpha 255 + 255 saturates.
    EXPECT_EQ(Px(1, 1), 0xFF1F3F6Fu);
    EXPECT_EQ(Px(8, 8), 0xFF102030u);
}

// The garbage draw fills the copy and the copy draw refreshes only its own region. A texel sampled
// outside that region still holds 0xDEADBEEF and makes the picture differ from the plain one.
TEST_F(Programs, TexelCopyCoversEverySampledTexel) {
    struct Case {
        const char* name;
        uint32_t addressing, filter;
        float u0, v0, u1, v1;
    } cases[] = {
        {"inside, point", ADDRESS_WRAP, FILTER_POINT, 0.25f, 0.25f, 0.5f, 0.75f},
        {"inside, linear", ADDRESS_WRAP, FILTER_LINEAR, 0.3f, 0.1f, 0.6f, 0.4f},
        {"wrapping", ADDRESS_WRAP, FILTER_LINEAR, -0.7f, 0.5f, 1.8f, 2.2f},
        {"mirroring", ADDRESS_MIRROR, FILTER_POINT, -1.0f, -0.5f, 0.5f, 1.5f},
        {"clamped beyond the edges", ADDRESS_CLAMP, FILTER_LINEAR, -2.0f, 1.2f, -1.0f, 3.0f},
        {"clamped edge strip", ADDRESS_CLAMP, FILTER_POINT, 0.9f, 0.0f, 1.0f, 1.0f},
    };
    // The quad covers the whole 16 x 16 target without blending, so the frame needs no clear
    // between draws.
    for (const Case& c : cases) {
        for (uint32_t s : {SS_ADDRESSU, SS_ADDRESSV}) dev->SetSamplerState(0, s, c.addressing);
        for (uint32_t s : {SS_MAGFILTER, SS_MINFILTER}) dev->SetSamplerState(0, s, c.filter);
        std::vector<SV> v = {{0, 0, 0, 1, 0xFFFFFFFFu, c.u0, c.v0}, {16, 0, 0, 1, 0xFFFFFFFFu, c.u1, c.v0},
                             {16, 16, 0, 1, 0xFFFFFFFFu, c.u1, c.v1}, {16, 16, 0, 1, 0xFFFFFFFFu, c.u1, c.v1},
                             {0, 16, 0, 1, 0xFFFFFFFFu, c.u0, c.v1}, {0, 0, 0, 1, 0xFFFFFFFFu, c.u0, c.v0}};
        dev->SetPixelProgram(PixelProgram{});
        dev->Draw(Prim::TriangleList, kSV, v.data(), 2);
        std::vector<uint32_t> plain = Frame();
        // Leave rubbish in every texel of the copy, then draw through a plain copy of the region.
        PixelProgram garbage;
        garbage.texels = Garbage;
        dev->SetPixelProgram(garbage);
        // The coordinates run from -1 to 2 on both axes, three repeats of the texture, so the
        // region spans the whole texture although the triangle is only a pixel in size.
        std::vector<SV> all = {{0, 0, 0, 1, 0, -1, -1}, {1, 0, 0, 1, 0, 2, -1}, {0, 1, 0, 1, 0, -1, 2}};
        for (uint32_t s : {SS_ADDRESSU, SS_ADDRESSV}) dev->SetSamplerState(0, s, ADDRESS_WRAP);
        dev->Draw(Prim::TriangleList, kSV, all.data(), 1);
        // The case's own addressing must be back before the copy draw, or it would sample other
        // texels than the plain draw did.
        for (uint32_t s : {SS_ADDRESSU, SS_ADDRESSV}) dev->SetSamplerState(0, s, c.addressing);
        PixelProgram copy;
        copy.texels = CopyTexels;
        dev->SetPixelProgram(copy);
        dev->Draw(Prim::TriangleList, kSV, v.data(), 2);
        EXPECT_EQ(Frame(), plain) << c.name;
    }
}

// Records the region and rows a texel stage is asked for.
struct Asked {
    Rect rect;
    // -1 can never be a real row, so it marks a stage that was not called.
    int top = -1, bottom = -1;
};

// The program's user pointer must lead to an Asked. A later call overwrites an earlier one, so
// this suits draws that call the stage once.
void Record(const TexelRegion& r, int top, int bottom, void* user) {
    auto* a = static_cast<Asked*>(user);
    a->rect = r.rect;
    a->top = top;
    a->bottom = bottom;
    CopyTexels(r, top, bottom, nullptr);
}

TEST_F(Programs, TexelStageIsAskedOnlyForTheTexelsADrawReaches) {
    for (uint32_t s : {SS_ADDRESSU, SS_ADDRESSV}) dev->SetSamplerState(0, s, ADDRESS_CLAMP);
    Asked asked;
    PixelProgram p;
    p.texels = Record;
    p.user = &asked;
    dev->SetPixelProgram(p);
    // u 0.25 to 0.5 and v 0.5 to 0.75 of 8 texels: columns 2 to 4, rows 4 to 6, with two texels of slack.
    std::vector<SV> v = {{0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.5f}, {4, 0, 0, 1, 0xFFFFFFFFu, 0.5f, 0.5f},
                         {0, 4, 0, 1, 0xFFFFFFFFu, 0.25f, 0.75f}};
    dev->Draw(Prim::TriangleList, kSV, v.data(), 1);
    // The far bounds are exclusive: right is 4 + 2 + 1 = 7, while bottom would be 6 + 2 + 1 = 9
    // and is cut to the texture's 8 rows.
    EXPECT_EQ(asked.rect.left, 0);
    EXPECT_EQ(asked.rect.right, 7);
    EXPECT_EQ(asked.rect.top, 2);
    EXPECT_EQ(asked.rect.bottom, 8);
    EXPECT_EQ(asked.top, 2);
    EXPECT_EQ(asked.bottom, 8);
    // Without a texture there is nothing to read: the stage is not run.
    asked = Asked{};
    // The program is still set and its pointer still leads to asked, which was reset in place, so
    // a call would show up here.
    dev->SetTexture(0, nullptr);
    dev->Draw(Prim::TriangleList, kSV, v.data(), 1);
    EXPECT_EQ(asked.top, -1);
}

} // namespace
