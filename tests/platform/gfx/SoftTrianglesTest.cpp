// Large draws shared between threads by bands of rows give the same pixels whatever the thread count.
#include "platform/gfx/GfxDevice.h"
#include "tests/platform/gfx/SoftTestVertex.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zb::gfx;

namespace {

using soft_test::kSV;
using soft_test::Lcg;
using soft_test::SV;

// Halves each channel and then sets its 0x40 bit, keeping alpha. The 0x7F7F7F mask drops the bit
// that the shift carries in from the channel above. 0x10 becomes 0x48 and 0xF0 becomes 0x78. Each
// pixel depends on itself alone, so the result is the same however the pixels are divided into
// calls.
void Brighten(uint32_t* c, int n, void*) {
    for (int i = 0; i < n; ++i) c[i] = (c[i] & 0xFF000000u) | ((c[i] >> 1) & 0x7F7F7Fu) | 0x404040u;
}

// Reads from the mirrored column, which may lie outside r.rect: with a width of 16, column 3 takes
// its texel from column 12. Writes stay inside the region and the given rows, and a row needs no
// other row, so the rows can be done in any division.
void Mirror(const TexelRegion& r, int top, int bottom, void*) {
    for (int y = top; y < bottom; ++y)
        for (int x = r.rect.left; x < r.rect.right; ++x)
            r.dst[y * r.width + x] = r.src[y * r.width + (r.width - 1 - x)] ^ 0x00FF0000u;
}

// Overlapping triangles of every size, blended, textured and vertex-coloured, then the same through
// a colour program, a texel program, the generic output path (depth test) and additive blending.
std::vector<uint32_t> Render(int threads, uint64_t* splitDraws) {
    // 133 rows do not divide evenly by 2, 3 or 8, so the shares of the threads cannot all be
    // equal.
    const int W = 181, H = 133;
    auto d = CreateSoftwareDevice(W, H);
    d->SetThreadCount(threads);
    // The device has to take the count as given, whatever the machine has; otherwise the
    // comparison would run with fewer threads than it names.
    EXPECT_EQ(d->ThreadCount(), threads);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->Clear(CLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Texture* t = d->CreateTexture(16, 16, false);
    // The texels only need to be varied and repeatable. From i = 37 on, i * 7 passes 255 and the
    // shift drops the excess, so alpha starts again from low values.
    for (int i = 0; i < 256; ++i) t->Pixels()[i] = (uint32_t(i * 7) << 24) | (uint32_t(i) * 0x030507u);
    d->SetTexture(0, t);
    d->SetSamplerState(0, SS_MAGFILTER, FILTER_LINEAR);
    d->SetSamplerState(0, SS_MINFILTER, FILTER_LINEAR);
    d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // One generator with a fixed seed serves all the scenes in turn, so each thread count gets the
    // same triangles. Adding or resizing a scene changes those after it.
    Lcg rng;
    // Sends count triangles in a single draw. They overlap and are blended, so the pixels come out
    // the same only if the triangles keep their order within each band.
    auto scene = [&](int count, float maxSize) {
        std::vector<SV> v;
        for (int i = 0; i < count; ++i) {
            // Origins run from -10 to 10 past the far sides, so some triangles are cut by the
            // target's edges. The declarators are evaluated left to right, as are the braces of SV
            // below, which fixes the order of the random numbers.
            float x = rng.Unit() * (W + 20) - 10, y = rng.Unit() * (H + 20) - 10, s = 1 + rng.Unit() * maxSize;
            for (int k = 0; k < 3; ++k)
                v.push_back(SV{x + (rng.Unit() - 0.3f) * s, y + (rng.Unit() - 0.3f) * s, rng.Unit(), 1.0f,
                               rng.Next() | 0x40000000u, rng.Unit() * 2 - 0.5f, rng.Unit() * 2 - 0.5f});
        }
        d->Draw(Prim::TriangleList, kSV, v.data(), count);
    };
    scene(400, 40);
    // A few triangles up to about 200 pixels in size reach across many rows and so across several
    // bands.
    scene(20, 200);
    PixelProgram colour;
    colour.colour = Brighten;
    d->SetPixelProgram(colour);
    scene(150, 60);
    PixelProgram texels;
    texels.texels = Mirror;
    // Setting a program replaces the whole of the previous one, so Brighten no longer runs in this
    // scene.
    d->SetPixelProgram(texels);
    scene(150, 60);
    d->SetPixelProgram(PixelProgram{});
    d->SetRenderState(RS_ZENABLE, 1);
    // The depths are random between 0 and 1, so a cleared depth of 0.6 lets part of the triangles
    // pass and stops the others.
    d->Clear(CLEAR_ZBUFFER, 0, 0.6f, 0);
    scene(200, 50);
    // Depth testing goes off again so that the additive scene is not limited by the depths just
    // written.
    d->SetRenderState(RS_ZENABLE, 0);
    d->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    scene(100, 80);
    *splitDraws = d->Stats().splitDraws;
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + W * H);
}

// The picture of one thread is the reference. Its split count must be zero, which shows that it
// really was drawn without sharing.
TEST(SoftDeviceThreads, SamePixelsWhateverTheThreadCount) {
    uint64_t split = 0;
    std::vector<uint32_t> one = Render(1, &split);
    EXPECT_EQ(split, 0u);
    for (int threads : {2, 3, 8}) {
        std::vector<uint32_t> many = Render(threads, &split);
        // Equal pictures would prove nothing if the draws had all stayed on one thread.
        EXPECT_GT(split, 0u) << threads << " threads never split a draw";
        // An assertion that stops the test, because the loop below indexes both pictures by the
        // size of one.
        ASSERT_EQ(many.size(), one.size());
        size_t diff = 0;
        // Differences are counted instead of checked one by one, so a failure gives one line and
        // not up to 24073.
        for (size_t i = 0; i < one.size(); ++i) diff += one[i] != many[i];
        EXPECT_EQ(diff, 0u) << threads << " threads";
    }
}

// Brackets the size at which a draw is shared: a triangle of about 200 pixels is not split and one
// of about 20000 is. The counter adds up over the device's life, so the second draw brings it from
// 0 to 1.
TEST(SoftDeviceThreads, SmallDrawsStayOnTheCallingThread) {
    auto d = CreateSoftwareDevice(256, 256);
    d->SetThreadCount(4);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    std::vector<SV> v = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {20, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                         {0, 20, 0, 1, 0xFFFFFFFFu, 0, 0}};
    d->Draw(Prim::TriangleList, kSV, v.data(), 1);
    EXPECT_EQ(d->Stats().splitDraws, 0u);
    v = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {200, 0, 0, 1, 0xFFFFFFFFu, 0, 0}, {0, 200, 0, 1, 0xFFFFFFFFu, 0, 0}};
    d->Draw(Prim::TriangleList, kSV, v.data(), 1);
    EXPECT_EQ(d->Stats().splitDraws, 1u);
    // This pixel is in the last row of the large triangle, so the last band has to be finished by
    // the time Draw returns and the buffer is read.
    EXPECT_EQ(d->BackBuffer()->Pixels()[199 * 256 + 0], 0xFFFFFFFFu);
}

// A mesh of narrow and wide triangles whose inner vertices sit between pixel centres, sharing their
// vertices in both orders, drawn with additive blending: each pixel's count is how often it was covered.
std::vector<uint32_t> MeshCoverage(bool oneDraw) {
    // The size equals the last entries of xs and ys, so the mesh covers the target exactly and a
    // pixel left at zero is a gap.
    const int W = 120, H = 70;
    auto d = CreateSoftwareDevice(W, H);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    d->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    // Starting from zero in each channel makes the final value the sum of what was added.
    d->Clear(CLEAR_TARGET, 0, 1.0f, 0);
    // The columns are between 1 and 29 pixels wide, with some lines at half pixels. cols and rows
    // are one less than the number of entries and have to change with these arrays.
    const float xs[] = {0, 3, 5.5f, 9, 30, 31, 52, 70, 71.5f, 100, 120};
    const float ys[] = {0, 2.5f, 4, 21, 22.5f, 40, 41, 70};
    const int cols = 10, rows = 7;
    Lcg rng;
    auto at = [&](int x, int y) {
        bool inner = x > 0 && y > 0 && x < cols && y < rows;
        // Only inner vertices are moved, by at most 0.45 each way. The closest lines are 1 apart,
        // so neighbours stay at least 0.1 apart and no cell folds over. The outer vertices stay in
        // place to keep the target fully covered.
        float jx = inner ? (rng.Unit() - 0.5f) * 0.9f : 0, jy = inner ? (rng.Unit() - 0.5f) * 0.9f : 0;
        // One covering triangle adds 1 to each channel, so a pixel's low byte is its count.
        return SV{xs[x] + jx, ys[y] + jy, 0.5f, 1, 0x01010101u, 0, 0};
    };
    std::vector<SV> grid;
    // Each vertex is made once and then reused. Calling at for each triangle would draw new random
    // offsets, and neighbours would no longer share exact edges.
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x) grid.push_back(at(x, y));
    // A row of the grid has cols + 1 vertices, one more than its cells.
    auto g = [&](int x, int y) { return grid[size_t(y * (cols + 1) + x)]; };
    std::vector<SV> v;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // Neighbouring cells are cut along opposite diagonals, as on a chessboard. The two
            // triangles of a cell run along their common diagonal in opposite directions, so the
            // fill rule has to give its pixels to just one of them.
            if ((x + y) % 2) v.insert(v.end(), {g(x, y), g(x + 1, y), g(x + 1, y + 1), g(x, y), g(x + 1, y + 1), g(x, y + 1)});
            else v.insert(v.end(), {g(x + 1, y), g(x, y + 1), g(x, y), g(x + 1, y), g(x + 1, y + 1), g(x, y + 1)});
        }
    // A triangle reaching far outside the guard band is cut down to the part inside it.
    SV far{3.0e6f, 35, 0.5f, 1, 0x02020202u, 0, 0};
    // It hangs on the right border at x = 120, between y 21 and 22.5, and extends away from the
    // target, whose last column is 119. If cutting it down moved its left edge inwards, the added
    // 2 would show up in the count.
    v.insert(v.end(), {g(cols, 3), far, g(cols, 4)});
    const int count = int(v.size() / 3);
    if (oneDraw) {
        d->Draw(Prim::TriangleList, kSV, v.data(), count);
    } else {
        // The same triangles in the same order, but no draw can make use of a neighbour's edges,
        // so both ways must decide alike on the pixels of a shared edge.
        for (int i = 0; i < count; ++i) d->Draw(Prim::TriangleList, kSV, &v[size_t(i) * 3], 1);
    }
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + W * H);
}

// Each pixel must end with a low byte of exactly 1: a shared edge filled from both sides gives 2,
// one filled from neither gives 0. Checking the single draw is enough, as the other picture has to
// equal it.
TEST(SoftDeviceMeshes, SharedEdgesCoverEachPixelOnceInOneDrawOrMany) {
    std::vector<uint32_t> one = MeshCoverage(true), many = MeshCoverage(false);
    ASSERT_EQ(one.size(), many.size());
    size_t diff = 0, twice = 0, gaps = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        diff += one[i] != many[i];
        twice += (one[i] & 0xFF) > 1;  // the far triangle's 2 only lies beyond the mesh
        gaps += (one[i] & 0xFF) == 0;
    }
    EXPECT_EQ(diff, 0u);
    EXPECT_EQ(twice, 0u);
    EXPECT_EQ(gaps, 0u);
}

} // namespace

namespace {

// Two triangles (a, b, c), (c, e, a) of an upright rectangle, in either order of its sides.
std::vector<SV> Pair(float x0, float y0, float x1, float y1, uint32_t c, float u0, float v0, float u1, float v1,
                     bool downFirst) {
    // a and c2 are opposite corners and lie on the diagonal that both triangles share. x0 may be
    // larger than x1, which mirrors the rectangle.
    SV a{x0, y0, 0.5f, 1, c, u0, v0}, c2{x1, y1, 0.5f, 1, c, u1, v1};
    // downFirst swaps b and e, which reverses the winding as well as the order of the sides. In
    // the result b is at index 1 and e at index 4, which the test of rejected pairs relies on.
    SV b = downFirst ? SV{x0, y1, 0.5f, 1, c, u0, v1} : SV{x1, y0, 0.5f, 1, c, u1, v0};
    SV e = downFirst ? SV{x1, y0, 0.5f, 1, c, u1, v0} : SV{x0, y1, 0.5f, 1, c, u0, v1};
    return {a, b, c2, c2, e, a};
}

// Draws each pair once in a single call, where it can be joined, and once as two separate calls,
// where it cannot, and compares the pictures.
TEST(SoftDeviceRectangles, AreFilledAsTheirTwoTriangles) {
    struct Case {
        float x0, y0, x1, y1, u0, v0, u1, v1;
        bool downFirst;
        uint32_t cull, addressing, filter;
    } cases[] = {
        {3, 4, 19, 20, 0, 0, 1, 1, false, CULL_NONE, ADDRESS_CLAMP, FILTER_POINT},         // a sprite, 1:1
        {2.5f, 3.25f, 40.7f, 9.9f, 0.1f, 0.2f, 0.9f, 0.7f, false, CULL_NONE, ADDRESS_CLAMP, FILTER_LINEAR},
        {30.5f, 30.5f, 5.5f, 12.5f, 1, 0, 0, 1, false, CULL_NONE, ADDRESS_WRAP, FILTER_POINT},  // mirrored, other winding
        {30, 30, 5, 12, 1, 0, 0, 1, false, CULL_NONE, ADDRESS_WRAP, FILTER_POINT},         // samples on texel edges
        {-7.3f, -2, 12.6f, 70, -0.5f, 2, 1.5f, -1, true, CULL_NONE, ADDRESS_WRAP, FILTER_LINEAR},  // past the edges
        {1, 1, 9, 9, 0, 0, 1, 1, false, CULL_CW, ADDRESS_CLAMP, FILTER_POINT},
        {1, 1, 9, 9, 0, 0, 1, 1, false, CULL_CCW, ADDRESS_CLAMP, FILTER_POINT},
        {4, 4, 4.2f, 30, 0, 0, 1, 1, false, CULL_NONE, ADDRESS_CLAMP, FILTER_POINT},       // thinner than a pixel
    };
    // Returns the picture with the number of rectangles the device joined, so the caller can tell
    // which way the pair was filled.
    auto draw = [](const Case& c, bool together) {
        auto d = CreateSoftwareDevice(48, 40);
        d->SetThreadCount(1);
        d->SetRenderState(RS_CULLMODE, c.cull);
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        d->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Texture* t = d->CreateTexture(5, 3, false);
        // The alpha of 0x80 makes blending lower the target's alpha as well, so even texel 0,
        // which is black, leaves a pixel that differs from the opaque black background.
        for (int i = 0; i < 15; ++i) t->Pixels()[i] = 0x80000000u | (uint32_t(i) * 0x10305u);
        d->SetTexture(0, t);
        for (uint32_t s : {SS_ADDRESSU, SS_ADDRESSV}) d->SetSamplerState(0, s, c.addressing);
        for (uint32_t s : {SS_MAGFILTER, SS_MINFILTER}) d->SetSamplerState(0, s, c.filter);
        std::vector<SV> v = Pair(c.x0, c.y0, c.x1, c.y1, 0xC0FFE0D0u, c.u0, c.v0, c.u1, c.v1, c.downFirst);
        if (together) {
            d->Draw(Prim::TriangleList, kSV, v.data(), 2);
        } else {
            d->Draw(Prim::TriangleList, kSV, v.data(), 1);
            // The second triangle, c2, e and a, starts at the fourth vertex.
            d->Draw(Prim::TriangleList, kSV, v.data() + 3, 1);
        }
        const uint32_t* p = d->BackBuffer()->Pixels();
        return std::make_pair(std::vector<uint32_t>(p, p + 48 * 40), d->Stats().rectangles);
    };
    for (const Case& c : cases) {
        auto [merged, rects] = draw(c, true);
        auto [apart, none] = draw(c, false);
        // This holds for both culling cases too, although they have the same winding and one of
        // them is culled, and for the strip 0.2 pixels wide: joining is counted whether or not
        // pixels result.
        EXPECT_EQ(rects, 1u) << c.x0 << "," << c.y0;
        // A call with a single triangle has nothing to be joined with.
        EXPECT_EQ(none, 0u);
        // The same pixels are drawn; colours agree except where a sample lies exactly on a texel
        // edge (only the case laid out for that has such samples).
        bool onEdges = c.x0 == 30 && c.y0 == 30;
        for (size_t i = 0; i < merged.size(); ++i) {
            // Compares drawn against not drawn, and so checks the outline even in the case whose
            // colours are left out below.
            EXPECT_EQ(merged[i] == 0xFF000000u, apart[i] == 0xFF000000u) << c.x0 << "," << c.y0 << " pixel " << i;
            if (!onEdges) {
                EXPECT_EQ(merged[i], apart[i]) << c.x0 << "," << c.y0 << " pixel " << i;
            }
        }
    }
}

// Each pair breaks one condition and keeps the others, so a check dropped from the joining would
// raise the count.
TEST(SoftDeviceRectangles, OnlyUprightRectanglesWithMatchingCornersAreJoined) {
    auto d = CreateSoftwareDevice(32, 32);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    std::vector<SV> sheared = Pair(2, 2, 20, 20, 0xFFFFFFFFu, 0, 0, 1, 1, false);
    // b moves from x = 20 to 23 while e stays, so the pair is no longer a rectangle with upright
    // sides.
    sheared[1].x += 3;  // b off the axis
    std::vector<SV> colours = Pair(2, 2, 20, 20, 0xFFFFFFFFu, 0, 0, 1, 1, false);
    colours[1].c = 0xFF00FF00u;  // one corner another colour
    std::vector<SV> texture = Pair(2, 2, 20, 20, 0xFFFFFFFFu, 0, 0, 1, 1, false);
    texture[4].u = 0.5f;  // e's u not that of a
    // The three draws go to one device and its counter adds up, so a single zero afterwards covers
    // them all.
    for (auto* v : {&sheared, &colours, &texture}) d->Draw(Prim::TriangleList, kSV, v->data(), 2);
    EXPECT_EQ(d->Stats().rectangles, 0u);
}

} // namespace

namespace {

// Depth-tested triangles, flat, shaded and textured, each drawn twice; with `viaStencil`
// an always-passing stencil that keeps its values sends every pixel through the generic output path.
std::vector<uint32_t> RenderDepth(uint32_t zFunc, bool zWrite, bool blend, bool viaStencil) {
    const int W = 97, H = 71;
    auto d = CreateSoftwareDevice(W, H);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    // A cleared depth of 0.5 is in the middle of the random depths, so less and greater tests both
    // have pixels that pass and pixels that fail.
    d->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF203040u, 0.5f, 0);
    Texture* t = d->CreateTexture(8, 8, false);
    for (int i = 0; i < 64; ++i) t->Pixels()[i] = 0x80000000u | (uint32_t(i) * 0x040302u);
    d->SetRenderState(RS_ZENABLE, 1);
    d->SetRenderState(RS_ZFUNC, zFunc);
    d->SetRenderState(RS_ZWRITEENABLE, zWrite ? 1 : 0);
    d->SetRenderState(RS_ALPHABLENDENABLE, blend ? 1 : 0);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    if (viaStencil) {
        d->SetRenderState(RS_STENCILENABLE, 1);
        d->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    }
    // The fixed seed gives both paths the same triangles; only the stencil state tells the two
    // calls apart.
    Lcg rng;
    // Each set is drawn twice in other colours: the second pass meets depths equal to its own.
    for (int kind = 0; kind < 3; ++kind) {
        // Kind 0 has one colour for the whole set, kind 1 a colour for each vertex, and kind 2 one
        // colour with the texture.
        d->SetTexture(0, kind == 2 ? t : nullptr);
        std::vector<SV> v;
        for (int i = 0; i < 30; ++i) {
            float x = rng.Unit() * W, y = rng.Unit() * H, s = 4 + rng.Unit() * 30;
            for (int k = 0; k < 3; ++k)
                v.push_back(SV{x + (rng.Unit() - 0.5f) * s, y + (rng.Unit() - 0.5f) * s, rng.Unit(), 1.0f, 0,
                               rng.Unit(), rng.Unit()});
        }
        // The positions and depths are reused unchanged, so where the first pass wrote its depth
        // the second meets an equal one. This is what separates CMP_LESS from CMP_LESSEQUAL and
        // exercises CMP_NOTEQUAL.
        for (int pass = 0; pass < 2; ++pass) {
            // The OR keeps alpha at 0x60 or more, so a flat set stays visible when blended. Kind 1
            // takes this number too without using it, which still moves the generator on.
            uint32_t flat = rng.Next() | 0x60000000u;
            for (SV& p : v) p.c = kind == 1 ? rng.Next() : flat;
            // The 30 must equal the number of triangles pushed above.
            d->Draw(Prim::TriangleList, kSV, v.data(), 30);
        }
    }
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + W * H);
}

// Goes through comparisons with depth writing and blending on and off, and expects the depth-only
// path to agree with the stencil route in each.
TEST(SoftDeviceDepth, DrawsWithOnlyTheDepthTestMatchTheGenericOutputPath) {
    struct Case {
        uint32_t zFunc;
        bool zWrite, blend;
    } cases[] = {{CMP_LESSEQUAL, true, true},  {CMP_LESSEQUAL, true, false}, {CMP_LESSEQUAL, false, true},
                 {CMP_LESS, true, false},      {CMP_GREATER, true, true},    {CMP_ALWAYS, false, false},
                 {CMP_NEVER, true, false},     {CMP_NOTEQUAL, true, true}};
    for (const Case& c : cases) {
        std::vector<uint32_t> fast = RenderDepth(c.zFunc, c.zWrite, c.blend, false);
        std::vector<uint32_t> generic = RenderDepth(c.zFunc, c.zWrite, c.blend, true);
        size_t diff = 0, background = 0;
        for (size_t i = 0; i < fast.size(); ++i) {
            diff += fast[i] != generic[i];
            // Counts pixels still at the clear colour. For CMP_NEVER that has to be the whole
            // picture; otherwise fewer than 6198 of the 6887 may be left, so two empty pictures
            // cannot pass as equal.
            background += fast[i] == 0xFF203040u;
        }
        EXPECT_EQ(diff, 0u) << "zfunc " << c.zFunc << " zwrite " << c.zWrite << " blend " << c.blend;
        // Something was drawn, except where the test never passes.
        if (c.zFunc == CMP_NEVER) EXPECT_EQ(background, fast.size());
        else EXPECT_LT(background, fast.size() * 9 / 10) << "zfunc " << c.zFunc;
    }
}

} // namespace

namespace {

// Unscaled upright sprites, whose rows are copied and blended a block of texels at a time, give the
// pixels of the generic output path (an always-passing stencil that keeps its values sends every
// pixel there).
constexpr int kW = 40, kH = 30;      // target
// The 12 rows are used in three parts: 6 with mixed alpha, 4 with runs and 2 fully opaque. The
// choice of alpha in Draw and the ty values of the cases depend on this division.
constexpr int kTexW = 20, kTexH = 12;  // texture page

// One size for target and page keeps the scale at one texel per pixel. x, y, tx and ty may be
// negative or run past the far side.
struct Sprite {
    const char* what;
    int x, y, w, h;  // on the target
    int tx, ty;      // first texel on the page
    uint32_t tint;
    bool blend;
    bool scissor;  // clip to (5, 4)-(33, 25)
};

// Both paths get their own device, filled with the same target and page, so no state carries over
// from one to the other.
std::vector<uint32_t> Draw(const Sprite& s, bool generic) {
    auto d = CreateSoftwareDevice(kW, kH);
    d->SetThreadCount(1);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->Clear(CLEAR_TARGET | CLEAR_STENCIL, 0, 1.0f, 0);
    // A target whose pixels all differ, alpha included.
    for (int i = 0; i < kW * kH; ++i) d->BackBuffer()->Pixels()[i] = uint32_t(i) * 0x9E3779B1u;
    Texture* t = d->CreateTexture(kTexW, kTexH, false);
    // Texels of every alpha, clear, opaque and in between: mixed on the top rows, in runs of four
    // below, opaque on the last two rows.
    for (int i = 0; i < kTexW * kTexH; ++i) {
        const uint32_t run[3] = {0u, 255u, 0x70u};
        // Texels 0 to 119 are mixed, 120 to 199 come in runs and the rest are opaque. In the
        // middle part column 9 gives 9 / 4 % 3 = 2, so its alpha is 0x70, and column 13 gives 0.
        uint32_t a = i < kTexW * 6    ? (i % 5 == 0 ? 0u : (i % 5 == 1 ? 255u : uint32_t(i * 37) & 0xFF))
                     : i < kTexW * 10 ? run[(i % kTexW) / 4 % 3]
                                      : 255u;
        t->Pixels()[i] = a << 24 | ((uint32_t(i) * 0x2F1B0Du) & 0xFFFFFFu);
    }
    d->SetTexture(0, t);
    // Texels asked for beyond the page come from its edge, so both paths have defined colours
    // there to agree on.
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
    // Dividing by the page size makes u advance by one texel per pixel: tx 2 with w 16 runs from
    // 0.1 to 0.9 over 16 pixels.
    float u0 = float(s.tx) / kTexW, v0 = float(s.ty) / kTexH;
    float u1 = float(s.tx + s.w) / kTexW, v1 = float(s.ty + s.h) / kTexH;
    SV a{x0, y0, 0.5f, 1, s.tint, u0, v0}, b{x1, y0, 0.5f, 1, s.tint, u1, v0};
    SV c{x1, y1, 0.5f, 1, s.tint, u1, v1}, e{x0, y1, 0.5f, 1, s.tint, u0, v1};
    std::vector<SV> v = {a, b, c, c, e, a};
    d->Draw(Prim::TriangleList, kSV, v.data(), 2);
    // Confirms that the pair was taken as a rectangle, with and without the stencil, before the
    // pixels are compared.
    EXPECT_EQ(d->Stats().rectangles, 1u) << s.what;
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + kW * kH);
}

TEST(SoftDeviceSprites, UnscaledSpritesMatchTheGenericOutputPath) {
    // The last two cases reach the opaque rows. With ty 7 and h 5 the sprite goes from runs into
    // rows 10 and 11, and its 17 columns are two groups of eight and one over. The copied one
    // reads only opaque rows.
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
        {"opaque rows of eight texels and more", 2, 3, 17, 5, 1, 7, 0xFFFFFFFFu, true, false},
        {"opaque rows, copied", 2, 3, 19, 2, 0, 10, 0xFFFFFFFFu, false, false},
    };
    for (const Sprite& s : cases) {
        std::vector<uint32_t> fast = Draw(s, false), generic = Draw(s, true);
        // The short circuit leaves differ alone for equal pixels, so first is set once, at the
        // first mismatch.
        int differ = 0, first = -1;
        for (size_t i = 0; i < fast.size(); ++i)
            if (fast[i] != generic[i] && differ++ == 0) first = int(i);
        EXPECT_EQ(differ, 0) << s.what << ": first at (" << first % kW << ", " << first / kW << ")";
    }
}

} // namespace

namespace {

// Draws through a one-texel white texture (untextured shapes) skip the texture and fill rows of one
// colour at once; they give the pixels of the same draws sampling a 2 x 2 texture of that colour
// through the generic output path (an always-passing stencil that keeps its values).
struct WhiteCase {
    const char* what;
    // Used for the single texel and for all four of the reference, so both textures have one
    // colour wherever they are sampled.
    uint32_t texel;
    // gouraud gives each vertex its own colour instead of one for the triangle; modulate is passed
    // to SetTextureModulate.
    bool gouraud, blend, modulate, depth;
    uint32_t alpha;  // of the vertex colours
};

// The two calls use the same seed and the same case, and so the same triangles; only the texture's
// size and the stencil differ.
std::vector<uint32_t> DrawThroughTexel(const WhiteCase& w, bool reference) {
    const int W = 61, H = 47;
    auto d = CreateSoftwareDevice(W, H);
    d->SetThreadCount(1);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 0.5f, 0);
    for (int i = 0; i < W * H; ++i) d->BackBuffer()->Pixels()[i] = uint32_t(i) * 0x9E3779B1u;
    // Two texels a side keep the reference away from the shortcut for a one-texel texture.
    int side = reference ? 2 : 1;
    Texture* t = d->CreateTexture(side, side, false);
    for (int i = 0; i < side * side; ++i) t->Pixels()[i] = w.texel;
    d->SetTexture(0, t);
    d->SetTextureModulate(w.modulate);
    d->SetRenderState(RS_ALPHABLENDENABLE, w.blend ? 1 : 0);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d->SetRenderState(RS_ZENABLE, w.depth ? 1 : 0);
    if (reference) {
        d->SetRenderState(RS_STENCILENABLE, 1);
        d->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    }
    Lcg rng;
    std::vector<SV> v;
    for (int i = 0; i < 80; ++i) {
        // Every fourth triangle may be up to 31 in size and the others up to 7, which gives both
        // long rows and rows of a few pixels.
        float x = rng.Unit() * (W + 10) - 5, y = rng.Unit() * (H + 10) - 5, s = 1 + rng.Unit() * (i % 4 ? 6 : 30);
        // Replaces the random alpha by the case's own. This number is drawn for gouraud cases too,
        // where the vertices then take three more.
        uint32_t flat = (rng.Next() & 0xFFFFFFu) | w.alpha << 24;
        for (int k = 0; k < 3; ++k)
            v.push_back(SV{x + (rng.Unit() - 0.3f) * s, y + (rng.Unit() - 0.3f) * s, rng.Unit(), 1.0f,
                           w.gouraud ? (rng.Next() & 0xFFFFFFu) | w.alpha << 24 : flat, rng.Unit(), rng.Unit()});
    }
    d->Draw(Prim::TriangleList, kSV, v.data(), 80);
    const uint32_t* p = d->BackBuffer()->Pixels();
    return std::vector<uint32_t>(p, p + W * H);
}

TEST(SoftDeviceWhiteTexture, DrawsThroughOneWhiteTexelMatchTheSampledGenericPath) {
    // The last two cases are near misses that must not be handled as white: 0xFFFFFFFE differs
    // from it by a single bit of blue, and 0x80FF4020 changes both colour and alpha.
    const WhiteCase cases[] = {
        {"flat, opaque, copied", 0xFFFFFFFFu, false, false, true, false, 0xFF},
        {"flat, opaque, blended", 0xFFFFFFFFu, false, true, true, false, 0xFF},
        {"flat, half, blended", 0xFFFFFFFFu, false, true, true, false, 0x80},
        {"flat, clear, blended", 0xFFFFFFFFu, false, true, true, false, 0x00},
        {"flat, half, copied", 0xFFFFFFFFu, false, false, true, false, 0x80},
        {"gouraud, blended", 0xFFFFFFFFu, true, true, true, false, 0xC0},
        {"gouraud, copied", 0xFFFFFFFFu, true, false, true, false, 0xFF},
        {"texture not modulated", 0xFFFFFFFFu, false, true, false, false, 0x80},
        {"depth test", 0xFFFFFFFFu, false, true, true, true, 0xA0},
        {"gouraud with depth", 0xFFFFFFFFu, true, false, true, true, 0xFF},
        {"a texel of another colour", 0x80FF4020u, false, true, true, false, 0xFF},
        {"a texel of another colour, gouraud", 0xFFFFFFFEu, true, true, true, false, 0xFF},
    };
    for (const WhiteCase& w : cases) {
        std::vector<uint32_t> fast = DrawThroughTexel(w, false), reference = DrawThroughTexel(w, true);
        int differ = 0, first = -1, drawn = 0;
        for (size_t i = 0; i < fast.size(); ++i) {
            if (fast[i] != reference[i] && differ++ == 0) first = int(i);
            // Recomputes the starting value of the target, so the multiplier has to be the one
            // used to fill it in DrawThroughTexel.
            drawn += fast[i] != uint32_t(i) * 0x9E3779B1u;
        }
        EXPECT_EQ(differ, 0) << w.what << ": first at (" << first % 61 << ", " << first / 61 << ")";
        // With alpha 0 and blending the source adds nothing and the target keeps its value, so no
        // changed pixels can be asked for. In the other cases this rules out two untouched
        // pictures passing as equal.
        if (w.alpha != 0 || !w.blend) { EXPECT_GT(drawn, 100) << w.what; }
    }
}

} // namespace
