// Unscaled upright sprites, whose rows are copied and blended a block of texels at a time, give the
// pixels of the generic output path (an always-passing stencil that keeps its values sends every
// pixel there).
#include "platform/gfx/GfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zb::gfx;

namespace {

// Position already in target pixels. The fields must stay in the order of kSV's layout code, as
// the device reads the array as raw memory.
struct SV {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};
const VertexLayout kSV = VertexLayout::FromCode(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);

constexpr int kW = 40, kH = 30;      // target
// The sides are not powers of two, so texel steps such as 1/20 are not exact in floating point.
constexpr int kTexW = 20, kTexH = 12;  // texture page

// w and h serve both as size on the target and as size on the page, which is what makes a sprite
// unscaled. Positions and texels may lie outside either one.
struct Sprite {
    const char* what;
    int x, y, w, h;  // on the target
    int tx, ty;      // first texel on the page
    uint32_t tint;
    bool blend;
    bool scissor;  // clip to (5, 4)-(33, 25)
};

// Builds a new device and the same scene on each call, so two calls with the same sprite differ
// only in the path their pixels take.
std::vector<uint32_t> Draw(const Sprite& s, bool generic) {
    auto d = CreateSoftwareDevice(kW, kH);
    d->SetThreadCount(1);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->Clear(CLEAR_TARGET | CLEAR_STENCIL, 0, 1.0f, 0);
    // A target whose pixels all differ, alpha included.
    for (int i = 0; i < kW * kH; ++i) d->BackBuffer()->Pixels()[i] = uint32_t(i) * 0x9E3779B1u;
    Texture* t = d->CreateTexture(kTexW, kTexH, false);
    // Texels of every alpha, clear, opaque and in between: mixed on the top rows, in runs of four
    // below.
    for (int i = 0; i < kTexW * kTexH; ++i) {
        // Below the sixth row the columns of a row go 0-3 clear, 4-7 opaque, 8-11 at 0x70, 12-15
        // clear and 16-19 opaque, so a block may be uniform or straddle a change, depending on
        // where the sprite starts.
        const uint32_t run[3] = {0u, 255u, 0x70u};
        uint32_t a = i < kTexW * 6 ? (i % 5 == 0 ? 0u : (i % 5 == 1 ? 255u : uint32_t(i * 37) & 0xFF))
                                   : run[(i % kTexW) / 4 % 3];
        t->Pixels()[i] = a << 24 | ((uint32_t(i) * 0x2F1B0Du) & 0xFFFFFFu);
    }
    d->SetTexture(0, t);
    // Clamping makes sprites that reach past the page repeat its edge texels, which the cases
    // around the page edges depend on.
    for (uint32_t st : {SS_ADDRESSU, SS_ADDRESSV}) d->SetSamplerState(0, st, ADDRESS_CLAMP);
    d->SetRenderState(RS_ALPHABLENDENABLE, s.blend ? 1 : 0);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    if (s.scissor) {
        d->SetRenderState(RS_SCISSORTESTENABLE, 1);
        d->SetScissorRect(Rect{5, 4, 33, 25});
    }
    if (generic) {
        d->SetRenderState(RS_STENCILENABLE, 1);
        d->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    }
    float x0 = float(s.x), y0 = float(s.y), x1 = float(s.x + s.w), y1 = float(s.y + s.h);
    // Dividing by the page size keeps one texel per pixel: tx 1 with w 17 gives u from 0.05 to 0.9
    // across 17 pixels.
    float u0 = float(s.tx) / kTexW, v0 = float(s.ty) / kTexH;
    float u1 = float(s.tx + s.w) / kTexW, v1 = float(s.ty + s.h) / kTexH;
    SV a{x0, y0, 0.5f, 1, s.tint, u0, v0}, b{x1, y0, 0.5f, 1, s.tint, u1, v0};
    SV c{x1, y1, 0.5f, 1, s.tint, u1, v1}, e{x0, y1, 0.5f, 1, s.tint, u0, v1};
    std::vector<SV> v = {a, b, c, c, e, a};
    d->Draw(Prim::TriangleList, kSV, v.data(), 2);
    // The two triangles must have been joined into one rectangle in either mode; otherwise the
    // comparison would not be about sprites.
    EXPECT_EQ(d->Stats().rectangles, 1u) << s.what;
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + kW * kH);
}

TEST(SoftDeviceSprites, UnscaledSpritesMatchTheGenericOutputPath) {
    // Widths of 1, 2, 3, 5, 13 and 16 leave different remainders after whole blocks. The page edge
    // cases step over the limit by a known amount: tx 12 plus 9 columns ends at 21, one past the
    // 20 columns.
    const Sprite cases[] = {
        {"inside, blended", 7, 6, 16, 9, 2, 1, 0xFFFFFFFFu, true, false},
        {"inside, copied", 7, 6, 16, 9, 2, 1, 0xFFFFFFFFu, false, false},
        {"tinted, blended", 3, 2, 13, 10, 0, 0, 0xC0FF8040u, true, false},
        {"tinted, copied", 3, 2, 13, 10, 0, 0, 0x80FF8040u, false, false},
        {"tint with no alpha", 3, 2, 13, 10, 0, 0, 0x00FFFFFFu, true, false},
        {"black tint", 3, 2, 13, 10, 0, 0, 0xFF000000u, true, false},
        {"clipped left", -6, 5, 17, 7, 1, 2, 0xFFE0D0C0u, true, false},
        {"clipped right", 30, 5, 17, 7, 1, 2, 0xFFE0D0C0u, true, false},
        {"clipped top", 9, -4, 11, 9, 3, 0, 0xFFFFFFFFu, true, false},
        {"clipped bottom", 9, 26, 11, 9, 3, 0, 0xFFFFFFFFu, true, false},
        {"scissored on every side", 1, 1, 38, 27, 0, 0, 0xFFFFFFFFu, true, true},
        {"right and bottom page edges", 12, 14, 9, 5, 11, 7, 0xF0FFFFFFu, true, false},
        {"one texel past the page's right edge", 12, 14, 9, 5, 12, 6, 0xFFFFFFFFu, true, false},
        {"past the page's right edge", 12, 14, 9, 5, 15, 7, 0xFFFFFFFFu, true, false},
        {"past the page's bottom edge", 12, 14, 9, 5, 2, 10, 0xFFFFFFFFu, true, false},
        {"before the page's left edge", 12, 14, 9, 5, -3, 2, 0xFFFFFFFFu, true, false},
        {"one pixel", 20, 20, 1, 1, 19, 11, 0xFFFFFFFFu, true, false},
        {"two columns", 20, 10, 2, 6, 7, 3, 0x90FFFFFFu, true, false},
        {"three columns", 20, 10, 3, 6, 7, 3, 0xFFFFFFFFu, false, false},
        {"five columns", 20, 10, 5, 6, 7, 3, 0xFFFFFFFFu, true, false},
    };
    for (const Sprite& s : cases) {
        std::vector<uint32_t> fast = Draw(s, false), generic = Draw(s, true);
        // differ goes up only for unequal pixels, so first keeps the index of the first mismatch
        // and stays -1 when there is none.
        int differ = 0, first = -1;
        for (size_t i = 0; i < fast.size(); ++i)
            if (fast[i] != generic[i] && differ++ == 0) first = int(i);
        // The index is turned back into column and row; index 85 is (5, 2) on the 40 pixel wide
        // target.
        EXPECT_EQ(differ, 0) << s.what << ": first at (" << first % kW << ", " << first / kW << ")";
    }
}

} // namespace
