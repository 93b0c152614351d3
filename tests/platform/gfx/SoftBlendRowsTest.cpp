// Blend modes drawn through the software device's row blends give the same bytes as its per-pixel
// output path: the same scene is drawn again with an always-passing alpha test, which takes the
// per-pixel path and changes nothing else.
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/SoftTestVertex.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zb::gfx;

namespace {

using soft_test::kSV;
using soft_test::Lcg;
using soft_test::SV;

// Random colours with the extremes that rounding and capping go wrong on: every fifth colour is
// opaque, every seventh clear, every eleventh has full and empty channels.
uint32_t Colour(Lcg& rng, int i) {
    uint32_t c = rng.Next();
    if (i % 5 == 0) c |= 0xFF000000u;
    if (i % 7 == 0) c &= 0x00FFFFFFu;
    if (i % 11 == 0) c = (c & 0xFF00FF00u) | 0x00FF0000u;
    return c;
}

struct BlendCase {
    uint32_t src, dst;
    bool separate;
    uint32_t srcA, dstA;
};

std::vector<SV> Quad(float x0, float y0, float x1, float y1, uint32_t c, float u0, float v0, float u1, float v1) {
    return {SV{x0, y0, 0.5f, 1, c, u0, v0}, SV{x1, y0, 0.5f, 1, c, u1, v0}, SV{x1, y1, 0.5f, 1, c, u1, v1},
            SV{x1, y1, 0.5f, 1, c, u1, v1}, SV{x0, y1, 0.5f, 1, c, u0, v1}, SV{x0, y0, 0.5f, 1, c, u0, v0}};
}

void Darken(uint32_t* c, int n, void*) {
    for (int i = 0; i < n; ++i) c[i] = (c[i] & 0xFF000000u) | ((c[i] >> 1) & 0x7F7F7Fu);
}

const int kW = 97, kH = 61, kTexW = 64, kTexH = 16;

// Every kind of span the device draws, over a noisy target, inside a scissor rectangle that cuts
// through them; with `perPixel` the alpha test is on but always passes.
std::vector<uint32_t> Render(const BlendCase& b, bool perPixel) {
    auto d = CreateSoftwareDevice(kW, kH);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    Lcg rng;
    uint32_t* px = d->GetRenderTarget()->Pixels();
    for (int i = 0; i < kW * kH; ++i) px[i] = Colour(rng, i);
    Texture* t = d->CreateTexture(kTexW, kTexH, false);
    for (int i = 0; i < kTexW * kTexH; ++i) t->Pixels()[i] = Colour(rng, i + 3);
    d->SetTexture(0, t);
    d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RS_SRCBLEND, b.src);
    d->SetRenderState(RS_DESTBLEND, b.dst);
    d->SetRenderState(RS_SEPARATEALPHABLENDENABLE, b.separate);
    d->SetRenderState(RS_SRCBLENDALPHA, b.srcA);
    d->SetRenderState(RS_DESTBLENDALPHA, b.dstA);
    d->SetRenderState(RS_BLENDFACTOR, 0x7F30C0FFu);
    d->SetRenderState(RS_ALPHATESTENABLE, perPixel);
    d->SetRenderState(RS_ALPHAFUNC, CMP_ALWAYS);
    d->SetRenderState(RS_SCISSORTESTENABLE, 1);
    d->SetScissorRect(Rect{3, 2, kW - 5, kH - 3});
    auto draw = [&](const std::vector<SV>& v) { d->Draw(Prim::TriangleList, kSV, v.data(), int(v.size() / 3)); };
    const float u = 1.0f / kTexW, v = 1.0f / kTexH;
    // Texels one to one, plain and tinted, with widths that leave a remainder of every size.
    draw(Quad(-2, 0, 62, 16, 0xFFFFFFFFu, 0, 0, 1, 1));
    draw(Quad(40, 10, 101, 26, 0xC080FF40u, 0, 0, 61 * u, 1));
    draw(Quad(5, 20, 12, 36, 0x80FFFFFFu, 3 * u, 0, 10 * u, 1));
    // Stretched and filtered, then wrapped beyond the texture.
    d->SetSamplerState(0, SS_MAGFILTER, FILTER_LINEAR);
    draw(Quad(0, 28, 70, 50, 0xFFFFFFFFu, 0, 0, 1, 1));
    d->SetSamplerState(0, SS_MAGFILTER, FILTER_POINT);
    draw(Quad(20, 30, 90, 61, 0xFF40C0FFu, -0.5f, -1, 1.7f, 2.3f));
    // Untextured: one colour, and colours interpolated over a triangle.
    d->SetTexture(0, nullptr);
    draw(Quad(-3, 45, 99, 58, 0x9060A0F0u, 0, 0, 0, 0));
    std::vector<SV> tri = {SV{10, 5, 0.5f, 1, 0x00FF0000u, 0, 0}, SV{95, 20, 0.5f, 1, 0xFF00FF80u, 0, 0},
                           SV{30, 60, 0.5f, 1, 0x8000FFFFu, 0, 0}};
    draw(tri);
    // Colours through a colour program.
    d->SetTexture(0, t);
    PixelProgram program;
    program.colour = Darken;
    d->SetPixelProgram(program);
    draw(Quad(30, 3, 80, 40, 0xFFFFFFFFu, 0, 0, 50 * u, 37 * v));
    d->SetPixelProgram(PixelProgram{});
    return std::vector<uint32_t>(px, px + kW * kH);
}

TEST(SoftBlendRows, EveryBlendModeMatchesThePerPixelPath) {
    const uint32_t factors[] = {BLEND_ZERO,         BLEND_ONE,           BLEND_SRCCOLOR,      BLEND_INVSRCCOLOR,
                                BLEND_SRCALPHA,     BLEND_INVSRCALPHA,   BLEND_DESTALPHA,     BLEND_INVDESTALPHA,
                                BLEND_DESTCOLOR,    BLEND_INVDESTCOLOR,  BLEND_SRCALPHASAT,   BLEND_BOTHSRCALPHA,
                                BLEND_BOTHINVSRCALPHA, BLEND_BLENDFACTOR, BLEND_INVBLENDFACTOR};
    std::vector<BlendCase> cases;
    for (uint32_t f : factors)
        for (uint32_t fixed : {BLEND_ZERO, BLEND_ONE}) {
            cases.push_back({f, fixed, false, 0, 0});
            cases.push_back({fixed, f, false, 0, 0});
        }
    // Separate alpha factors: the same as the colour ones, other ones, and both-alpha modes.
    cases.push_back({BLEND_ZERO, BLEND_INVSRCCOLOR, true, BLEND_ZERO, BLEND_INVSRCCOLOR});
    cases.push_back({BLEND_ZERO, BLEND_INVSRCCOLOR, true, BLEND_ONE, BLEND_ZERO});
    cases.push_back({BLEND_SRCALPHA, BLEND_ONE, true, BLEND_ZERO, BLEND_ONE});
    cases.push_back({BLEND_ONE, BLEND_INVSRCALPHA, true, BLEND_SRCALPHASAT, BLEND_ONE});
    cases.push_back({BLEND_DESTCOLOR, BLEND_ZERO, true, BLEND_BOTHSRCALPHA, BLEND_ZERO});
    cases.push_back({BLEND_SRCALPHA, BLEND_INVSRCCOLOR, false, 0, 0});
    for (const BlendCase& b : cases) {
        std::vector<uint32_t> rows = Render(b, false), perPixel = Render(b, true);
        size_t diff = 0, first = 0;
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i] != perPixel[i]) {
                ++diff;
                first = i;
            }
        EXPECT_EQ(diff, 0u) << "blend " << b.src << " / " << b.dst << " separate " << b.separate << " " << b.srcA
                            << " / " << b.dstA << ": first at (" << first % kW << ", " << first / kW << ") "
                            << std::hex << rows[first] << " against " << perPixel[first];
    }
}

} // namespace
