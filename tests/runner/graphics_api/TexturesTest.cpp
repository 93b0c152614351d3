// Device textures, raw images, the render-target stack and pixel transfers.
#include "GfxFixture.h"

#include "runner/graphics_api/ColourConvert.h"

#include <cstring>

using namespace zb::gfx;

using Textures = GfxTest;

namespace {

// Follows device textures from creation to freeing: size rules, raw images, use as render targets,
// pixel transfers and making them again on demand. Tests change a texture through the API and then
// look at its flags and at texture->Pixels(); those that push or set targets first open a frame. A
// texture record belongs to the test, which hands it back with DeviceTexture_Free. Raw builds the
// input images: the four bytes "RAW ", then width, height and kind as little-endian 32-bit
// numbers, 16 bytes in all, followed by the pixels.
std::vector<uint8_t> Raw(uint32_t w, uint32_t h, uint32_t kind, const std::vector<uint8_t>& px) {
    std::vector<uint8_t> d = {'R', 'A', 'W', ' '};
    for (uint32_t v : {w, h, kind})
        for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
    d.insert(d.end(), px.begin(), px.end());
    return d;
}

} // namespace

TEST_F(Textures, SizesRoundUpToPowersOfTwoExceptTargets) {
    DeviceTexture* t = DeviceTexture_Create(100, 60, 0, kTexFormatA8R8G8B8);
    ASSERT_NE(t, nullptr);
    // 100 goes up to 128 and 60 to 64, in the record as well as in the device texture.
    EXPECT_EQ(t->width, 128);
    EXPECT_EQ(t->height, 64);
    EXPECT_EQ(t->texture->Width(), 128);
    EXPECT_TRUE(t->flags & kTexManagedPool);
    DeviceTexture* big = DeviceTexture_Create(9000, 2, 0, kTexFormatA8R8G8B8);
    ASSERT_NE(big, nullptr);
    // 9000 is above the limit, so the width is held at the largest size instead of being rounded
    // up.
    EXPECT_EQ(big->width, DeviceTexture_MaxSize());
    // Flag 2 asks for a render target, which keeps its exact size and lives in the default pool.
    DeviceTexture* rt = DeviceTexture_Create(100, 60, 2, kTexFormatA8R8G8B8);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->width, 100);
    EXPECT_TRUE(rt->flags & kTexDefaultPool);
    // A handle is the record's address as an integer. It is looked up among the live textures, so
    // a made-up number or the handle of a freed texture gives null.
    EXPECT_EQ(DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(rt)), rt);
    EXPECT_EQ(DeviceTexture_FromHandle(12345), nullptr);
    DeviceTexture_Free(t);
    DeviceTexture_Free(big);
    DeviceTexture_Free(rt);
    EXPECT_EQ(DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(rt)), nullptr);
}

TEST_F(Textures, RawImagesSwapChannelsAndRejectShortData) {
    // Kind 0: bytes R, G, B, A.
    DeviceTexture* t = DeviceTexture_CreateFromImage(Raw(1, 1, 0, {0x11, 0x22, 0x33, 0x44}).data(), 20, nullptr, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture->Pixels()[0], 0x44112233u);
    // Kind 1: 16-bit R, G, B, A nibbles (0x1234 = R1 G2 B3 A4) become A, R, G, B.
    DeviceTextureInfo info;
    // The length is the 16-byte header and one 2-byte pixel, stored low byte first: 0x34, 0x12 is
    // 0x1234.
    DeviceTexture* q = DeviceTexture_CreateFromImage(Raw(1, 1, 1, {0x34, 0x12}).data(), 18, &info, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(info.format, kTexFormatA4R4G4B4);
    // The nibbles R1 G2 B3 A4 are reordered to 0x4123, and each is then doubled to a full byte:
    // 44, 11, 22, 33.
    EXPECT_EQ(q->texture->Pixels()[0], 0x44112233u);
    // A 4 by 4 image of kind 0 needs 64 bytes of pixels and has 3.
    auto shortRaw = Raw(4, 4, 0, {1, 2, 3});
    EXPECT_EQ(DeviceTexture_CreateFromImage(shortRaw.data(), shortRaw.size(), nullptr, 0), nullptr);
    // The four bytes would be enough for one pixel, so it is the kind, 2, that is refused.
    auto badKind = Raw(1, 1, 2, {1, 2, 3, 4});
    EXPECT_EQ(DeviceTexture_CreateFromImage(badKind.data(), badKind.size(), nullptr, 0), nullptr);
    DeviceTexture_Free(t);
    DeviceTexture_Free(q);
}

TEST_F(Textures, RenderTargetStackPushesPopsAndRefuses) {
    DeviceTexture* a = DeviceTexture_Create(4, 4, 2, kTexFormatA8R8G8B8);
    ASSERT_TRUE(GR_D3D_StartFrame());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(GR_D3D_PushRenderTarget());
    // The stack holds eight targets; a refused push leaves the depth unchanged.
    EXPECT_FALSE(GR_D3D_PushRenderTarget());
    EXPECT_EQ(GR_D3D_RenderTargetDepth(), 8);
    GR_D3D_PopAllRenderTargets();
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    ASSERT_TRUE(GR_D3D_SetRenderTarget(0, a));
    // This call accepts a at index 0 but not at index 1.
    EXPECT_FALSE(GR_D3D_SetRenderTarget(1, a));
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), a->texture);
    EXPECT_TRUE(a->flags & kTexRenderedInto);
    // A pushed target (saved by a second push) cannot be freed.
    ASSERT_TRUE(GR_D3D_PushRenderTarget());
    // The call is refused with an error trace and the record stays alive, which is why a can still
    // be used below.
    DeviceTexture_Free(a);
    EXPECT_TRUE(GfxLog::Has("TRACE:Cannot free this surface - call surface_reset_target before calling surface_free\n"));
    EXPECT_TRUE(GR_D3D_PopRenderTarget());
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), a->texture);
    EXPECT_TRUE(GR_D3D_PopRenderTarget());
    EXPECT_EQ(g_GfxDevice->GetRenderTarget(), g_GfxDevice->BackBuffer());
    // Both pushes have been undone, so there is nothing left to pop and the back buffer stays
    // bound.
    EXPECT_FALSE(GR_D3D_PopRenderTarget());
    GR_D3D_EndFrame(false);
    // The texture is off the stack now and this second call can free it.
    DeviceTexture_Free(a);
}

TEST_F(Textures, TargetIsResolvedWhenNextBound) {
    DeviceTexture* a = DeviceTexture_Create(4, 4, 2, kTexFormatA8R8G8B8);
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_PushRenderTarget();
    GR_D3D_SetRenderTarget(0, a);
    GR_D3D_Clear(0x00FF00FFu, 1.0f, 0, 1);  // script colour: red and blue bytes exchanged
    GR_D3D_PopRenderTarget();
    // Popping does not clear the mark; it stays until the texture is bound for drawing.
    EXPECT_TRUE(a->flags & kTexRenderedInto);
    // Red and blue are both FF here, so the word reads the same after they are exchanged.
    EXPECT_EQ(a->texture->Pixels()[0], 0x00FF00FFu);
    DeviceTexture_Bind(0, a);
    EXPECT_FALSE(a->flags & kTexRenderedInto);
    GR_D3D_EndFrame(false);
    DeviceTexture_Free(a);
}

TEST_F(Textures, ReadAndWritePixelsClipToTheTexture) {
    DeviceTexture* t = DeviceTexture_Create(100, 100, 2, kTexFormatA8R8G8B8);
    std::vector<uint32_t> fill(100 * 100, 0xFF123456u);
    GR_Texture_WritePixels(t, 0, 0, 100, 100, fill.data());
    // Writing pixels marks a target in the same way as drawing into it.
    EXPECT_TRUE(t->flags & kTexRenderedInto);
    // Five columns and five rows of this block lie inside the texture. The block keeps the
    // requested 10 by 10 layout, and the part outside is filled with 0.
    uint32_t* block = GR_Texture_ReadPixels(t, 95, 95, 10, 10);
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(block[y * 10 + x], (x < 5 && y < 5) ? 0xFF123456u : 0u) << x << "," << y;
    // The block was allocated by the read and belongs to the caller.
    GR_FreePixelBlock(block);
    // Column 100 is one past the last, so there is no overlap and no block to free.
    EXPECT_EQ(GR_Texture_ReadPixels(t, 100, 0, 4, 4), nullptr);
    // Negative positions are taken as 0 on both axes.
    uint32_t two[2] = {1, 2};
    // The position is moved to 0 without skipping source pixels: the 2 lands in column 1.
    // GR_Surface_Copy differs, since it cuts off the part before 0.
    GR_Texture_WritePixels(t, -5, -5, 2, 1, two);
    EXPECT_EQ(t->texture->Pixels()[1], 2u);
    DeviceTexture_Free(t);
}

TEST_F(Textures, SurfaceCopyClipsNegativeSourcePositions) {
    DeviceTexture* src = DeviceTexture_Create(8, 1, 2, kTexFormatA8R8G8B8);
    DeviceTexture* dst = DeviceTexture_Create(8, 1, 2, kTexFormatA8R8G8B8);
    // Each pixel carries its column number, so the result shows which source column it came from.
    for (int i = 0; i < 8; ++i) src->texture->Pixels()[i] = 0xFF000000u + uint32_t(i);
    GR_Surface_Copy(dst, 1, 0, src, -3, 0, 6, 1);
    // Source column 0 goes to destination column 1 + 3, and 3 columns fewer are copied.
    const uint32_t* d = dst->texture->Pixels();
    EXPECT_EQ(d[3], 0u);
    EXPECT_EQ(d[4], 0xFF000000u);
    EXPECT_EQ(d[6], 0xFF000002u);
    // Shows that the width was cut from 6 to 3 along with the start; columns 4 to 6 are written
    // and column 7 is left alone.
    EXPECT_EQ(d[7], 0u);
    EXPECT_TRUE(dst->flags & kTexRenderedInto);
    DeviceTexture_Free(src);
    DeviceTexture_Free(dst);
}

TEST_F(Textures, UpdateAndUploadRect) {
    DeviceTexture* t = DeviceTexture_Create(2, 2, 0, kTexFormatA8R8G8B8);
    uint32_t px[4] = {1, 2, 3, 4};
    ASSERT_TRUE(DeviceTexture_Update(t, 0, 2, 2, px));
    EXPECT_EQ(t->texture->Pixels()[3], 4u);
    // Changes the record's own pixel copy; the device texture keeps 1 and 4 until an upload.
    reinterpret_cast<uint32_t*>(t->pixels)[0] = 9;
    reinterpret_cast<uint32_t*>(t->pixels)[3] = 9;
    // The rectangle covers -1 to 0 on both axes, so it is clipped to the single pixel (0, 0).
    // Pixel 3 therefore keeps its 4.
    EXPECT_EQ(DeviceTexture_UploadRect(t, -1, -1, 2, 2), 1);
    EXPECT_EQ(t->texture->Pixels()[0], 9u);
    EXPECT_EQ(t->texture->Pixels()[3], 4u);
    DeviceTexture_Free(t);
}

struct OnDemand : GfxTest {
    // Passes onDemand as true, so creating a texture makes just the record and the device texture
    // follows later.
    void SetUp() override { Start(GRDeviceKind::Software, true); }
};

TEST_F(OnDemand, FlushedTexturesAreMadeAgainFromTheirCopy) {
    DeviceTexture* t = DeviceTexture_Create(100, 60, 0, kTexFormatA8R8G8B8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 100);  // exact size on demand
    EXPECT_EQ(t->texture, nullptr);
    std::vector<uint32_t> px(100 * 60, 0xFFABCDEFu);
    DeviceTexture_Update(t, 0, 100, 60, px.data());
    // The update makes the device texture, and the record keeps a copy of the pixels.
    ASSERT_NE(t->texture, nullptr);
    // Drops the device texture but not the record or its copy, from which the bind below builds it
    // again.
    DeviceTexture_Flush(t);
    EXPECT_EQ(t->texture, nullptr);
    DeviceTexture_Bind(0, t);
    ASSERT_NE(t->texture, nullptr);
    // 5999 is the last pixel (100 * 60 - 1), so the whole copy came back.
    EXPECT_EQ(t->texture->Pixels()[5999], 0xFFABCDEFu);
    // A raw source is kept (as a copy) and decoded on first use.
    std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    DeviceTexture* r = DeviceTexture_CreateFromImage(raw.data(), raw.size(), nullptr, 0);
    // Wipes the caller's buffer; a record that kept a pointer to it would decode zeros below.
    raw.assign(raw.size(), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->texture, nullptr);
    // Makes the device texture without binding it to a stage.
    DeviceTexture_Prefetch(r);
    ASSERT_NE(r->texture, nullptr);
    EXPECT_EQ(r->texture->Pixels()[0], 0x44112233u);
    DeviceTexture_Free(t);
    DeviceTexture_Free(r);
}

TEST_F(OnDemand, UnreadablePngHeadersGiveAnEmptyRecord) {
    // Data with a PNG signature but no readable header.
    std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    DeviceTexture* bad = DeviceTexture_CreateFromImage(junk.data(), junk.size(), nullptr, 0);
    ASSERT_NE(bad, nullptr);  // a 1 x 1 record whose header could not be read
    EXPECT_TRUE(GfxLog::Has("an error occured"));
    EXPECT_EQ(bad->width, 1);
    DeviceTexture_Bind(0, bad);  // cannot be made: the stage is unbound
    EXPECT_EQ(g_GfxDevice->GetTexture(0), nullptr);
    DeviceTexture_Free(bad);
    const uint8_t notImage[] = {1, 2, 3, 4, 5};
    // These bytes carry no known signature, so not even an empty record is made, unlike the
    // damaged PNG above.
    EXPECT_EQ(DeviceTexture_CreateFromImage(notImage, sizeof(notImage), nullptr, 0), nullptr);
}
