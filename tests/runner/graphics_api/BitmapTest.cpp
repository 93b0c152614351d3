// Bitmaps: TBitmap blocks and BMP reading, the frame loader and the CBitmap32 operations.
#include "runner/graphics_api/TBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pixels go in row by row from the top, so (x, y) is px[y * w + x]. The vector dies when this
// returns, so the tests rely on the bitmap holding its own copy.
std::unique_ptr<CBitmap32> Make(int w, int h, std::vector<uint32_t> px) {
    return std::unique_ptr<CBitmap32>(CBitmap32::FromARGB(px.data(), w, h));
}

} // namespace

TEST(CBitmap32, FilledIsAtLeastOnePixel) {
    // A size of 0 x 0 is raised to 1 x 1. The colour argument has red in its low byte, while the
    // stored pixel is ARGB, so 0x0000FF becomes 0xFFFF0000.
    std::unique_ptr<CBitmap32> b(CBitmap32::CBitmap32Filled(0, 0, 0x0000FF));
    EXPECT_EQ(b->GetWidth(), 1);
    EXPECT_EQ(b->GetData(nullptr)[0], 0xFFFF0000u);
}

TEST(CBitmap32, RemoveBackClearsTheBottomLeftColourAndBleeds) {
    const uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u;
    // The top row is R G R and the bottom row R R R. The bottom left pixel p[3] names the colour
    // to remove, so the five R pixels turn transparent and only G stays opaque.
    auto b = Make(3, 2, {R, G, R, R, R, R});
    b->RemoveBack();
    const uint32_t* p = b->GetData(nullptr);
    EXPECT_EQ(p[1], G);
    EXPECT_EQ(p[0], 0x0000FF00u);  // green, alpha 0, from its right neighbour
    EXPECT_EQ(p[2], 0x0000FF00u);  // from its left neighbour
    EXPECT_EQ(p[4], 0x0000FF00u);  // from above
    EXPECT_EQ(p[3], 0x00FF0000u);  // no opaque neighbour: keeps its colour
}

TEST(CBitmap32, StretchRepeatsPixels) {
    auto b = Make(2, 2, {1, 2, 3, 4});
    b->Stretch(4, 4);
    // Each source pixel becomes a 2 x 2 block with no blending: target (3, 1) reads source (1, 0),
    // which is 2.
    const uint32_t want[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    ASSERT_EQ(b->GetWidth(), 4);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b->GetData(nullptr)[i], want[i]) << i;
}

TEST(CBitmap32, BoundingBoxOfAlpha) {
    std::vector<uint32_t> px(10 * 8, 0);
    auto empty = Make(10, 8, px);
    std::unique_ptr<BitmapBBox> box(empty->GetBBox());
    // With no visible pixel the box stays inside out: left and top at the last column and row,
    // right and bottom at 0. Here left > right tells a caller that nothing was found.
    EXPECT_EQ(box->left, 9);
    EXPECT_EQ(box->top, 7);
    EXPECT_EQ(box->right, 0);
    EXPECT_EQ(box->bottom, 0);
    // Pixels (2, 3) and (6, 5) become visible. Alpha 1 is already enough to count, and right and
    // bottom are inclusive.
    px[3 * 10 + 2] = 0x01000000u;
    px[5 * 10 + 6] = 0xFF000000u;
    auto some = Make(10, 8, px);
    box.reset(some->GetBBox());
    EXPECT_EQ(box->left, 2);
    EXPECT_EQ(box->top, 3);
    EXPECT_EQ(box->right, 6);
    EXPECT_EQ(box->bottom, 5);
    // A bitmap without pixels gives a box of zeros, not the inside-out one.
    CBitmap32 invalid;
    box.reset(invalid.GetBBox());
    EXPECT_EQ(box->left + box->top + box->right + box->bottom, 0);
}

TEST(CBitmap32, SetAlphaFromSmallerBitmapChangesSharedArea) {
    auto b = Make(2, 1, {0xFFFFFFFFu, 0xFFFFFFFFu});
    auto mask = Make(1, 1, {0xFF306090u});  // (0x30 + 0x60 + 0x90) / 3 = 0x60
    // The new alpha is the mean of the mask's colour channels; the mask's own alpha, 0xFF, plays
    // no part. The colour is kept, and the pixel beyond the mask is not touched.
    b->SetAlphaFrom(*mask);
    EXPECT_EQ(b->GetData(nullptr)[0], 0x60FFFFFFu);
    EXPECT_EQ(b->GetData(nullptr)[1], 0xFFFFFFFFu);
}

TEST(CBitmap32, GradientKindZeroNeverReachesTheSecondColour) {
    // t is x / w and not x / (w - 1), so the last of four pixels stops at 0.75.
    std::unique_ptr<CBitmap32> g(CBitmap32::CBitmap32Gradient(4, 1, 0x000000, 0x0000FF, 0));
    const uint32_t* p = g->GetData(nullptr);
    // t = 0, 0.25, 0.5, 0.75 of red 255: 0, 63.75 -> 64, 127.5 -> 128, 191.25 -> 191
    EXPECT_EQ(p[0], 0xFF000000u);
    EXPECT_EQ(p[1], 0xFF400000u);
    EXPECT_EQ(p[2], 0xFF800000u);
    EXPECT_EQ(p[3], 0xFFBF0000u);
    // Kind 9 uses neither colour: both are white, yet the result is opaque black.
    std::unique_ptr<CBitmap32> other(CBitmap32::CBitmap32Gradient(2, 2, 0xFFFFFF, 0xFFFFFF, 9));
    EXPECT_EQ(other->GetData(nullptr)[3], 0xFF000000u);
}

TEST(CBitmap32, PartMustLieInsideTheSource) {
    auto b = Make(3, 2, {1, 2, 3, 4, 5, 6});
    // The part starts at x 1, y 1, which is index 1 * 3 + 1 = 4, so it holds 5 and 6.
    std::unique_ptr<CBitmap32> part(CBitmap32::CBitmap32Part(*b, 1, 1, 2, 1));
    ASSERT_TRUE(part->IsValid());
    EXPECT_EQ(part->GetData(nullptr)[0], 5u);
    EXPECT_EQ(part->GetData(nullptr)[1], 6u);
    // In turn: 2 + 2 runs past width 3, 1 + 2 runs past height 2, x is negative, and the width is
    // 0. Each gives an object that is not valid rather than null.
    for (auto r : {std::vector<int>{2, 0, 2, 1}, {0, 1, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}}) {
        std::unique_ptr<CBitmap32> bad(CBitmap32::CBitmap32Part(*b, r[0], r[1], r[2], r[3]));
        EXPECT_FALSE(bad->IsValid());
    }
}

TEST(CBitmap32, SmoothEdgesTakes32PerTransparentNeighbour) {
    auto b = Make(3, 1, {0x00000000u, 0xFFFFFFFFu, 0x00000000u});
    b->SmoothEdges();
    // Two transparent neighbours take 64, leaving 191. The places above and below lie outside the
    // one-row bitmap and take nothing.
    EXPECT_EQ(b->GetData(nullptr)[1] >> 24, 255u - 64u);
}

TEST(TBitmap, OpaqueConversionAndRgbaExport) {
    TBitmap t;
    t.SetPixelFormat(6);
    t.SetWidth(2);
    t.SetHeight(1);
    uint8_t* row = nullptr;
    int stride = 0;
    t.Lock(0, &row, &stride);
    // Format 6 has 3 bytes a pixel, and this row is not padded to 8.
    EXPECT_EQ(stride, 6);
    const uint8_t bgr[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    std::memcpy(row, bgr, 6);
    std::unique_ptr<CBitmap32> b(CBitmap32::CBitmap32FromImageAlpha(&t, false, false, false));
    ASSERT_TRUE(b->IsValid());
    // The bytes lie in the order blue, green, red, so 10 20 30 becomes 0xFF302010.
    EXPECT_EQ(b->GetData(nullptr)[0], 0xFF302010u);
    std::unique_ptr<TBitmap> rgba(b->ToTBitmap());
    rgba->Lock(0, &row, &stride);
    EXPECT_EQ(row[0], 0x30);  // red first
    EXPECT_EQ(row[3], 0xFF);
    // Format 7 only for pixels kept with alpha.
    std::unique_ptr<CBitmap32> none(CBitmap32::CBitmap32FromPixels(&t, false, false));
    EXPECT_FALSE(none->IsValid());
}

TEST(TBitmap, LoaderFramesAndBmpStreams) {
    uint32_t px[2] = {0x11223344u, 0x55667788u};
    std::unique_ptr<BitmapLoader> l(BitmapLoader::Create(px, 2, 1));
    EXPECT_EQ(l->GetFrameCount(), 1);
    // One frame means index 0 only; a higher index gives null.
    EXPECT_EQ(l->GetFrame(1), nullptr);
    std::unique_ptr<TBitmap> f(l->GetFrame(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetWidth(), 2);
    EXPECT_EQ(f->GetPixelFormat(), 7);
    std::unique_ptr<CBitmap32> c(CBitmap32::CBitmap32FromPixels(f.get(), false, false));
    EXPECT_EQ(c->GetData(nullptr)[1], 0x55667788u);

    // An 8-bit BMP of 2 x 2 with a two-entry colour table, rows bottom-up padded to 4 bytes.
    std::vector<uint8_t> bmp(14 + 40 + 8 + 8, 0);
    // The offsets, such as 10, are not aligned for a 32-bit write, hence memcpy. It stores in the
    // machine's byte order, which matches BMP on little-endian machines.
    auto w32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Where the pixels start: file header 14, info header 40 and colour table 8 make 62.
    w32(10, 14 + 40 + 8);
    w32(14, 40);
    w32(18, 2);
    // A positive height means the rows are stored from the bottom up.
    w32(22, 2);
    bmp[26] = 1;
    bmp[28] = 8;
    const uint8_t table[8] = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};  // red, blue
    std::memcpy(&bmp[54], table, 8);
    // Two pixels and two bytes of padding make a row of 4, so the bottom row is at 62 and the top
    // row at 66.
    bmp[62] = 0;  // bottom row: red, blue
    bmp[63] = 1;
    bmp[66] = 1;  // top row: blue, red
    bmp[67] = 0;
    TBitmap t;
    ASSERT_TRUE(t.LoadFromStream(bmp.data(), bmp.size()));
    std::unique_ptr<CBitmap32> img(CBitmap32::CBitmap32FromPixels(&t, false, false));
    ASSERT_TRUE(img->IsValid());
    const uint32_t* p = img->GetData(nullptr);
    // The rows come out top first: blue, red, then the bottom row starting with red.
    EXPECT_EQ(p[0], 0xFF0000FFu);
    EXPECT_EQ(p[1], 0xFFFF0000u);
    EXPECT_EQ(p[2], 0xFFFF0000u);
    // Truncated or foreign data is refused.
    EXPECT_FALSE(t.LoadFromStream(bmp.data(), 60));
    // The length is whole again, so only the signature is wrong here.
    bmp[0] = 'X';
    EXPECT_FALSE(t.LoadFromStream(bmp.data(), bmp.size()));
}
