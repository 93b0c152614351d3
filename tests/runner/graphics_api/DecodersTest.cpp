// Image decoders on small images made here with the same libraries, and on corrupt bytes.
#include "GfxFixture.h"

#include "runner/graphics_api/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

// Collects an encoded PNG in memory. libpng hands it back to the write callback through its io
// pointer.
struct PngOut {
    std::vector<uint8_t> bytes;
};

// libpng calls this many times for one image, a piece of a chunk at a time, so the bytes are
// appended.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* o = static_cast<PngOut*>(png_get_io_ptr(png));
    o->bytes.insert(o->bytes.end(), data, data + n);
}
// Nothing is buffered, so there is nothing to do, but the function must exist: with a null flush
// libpng may use its own, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// Writes a PNG of the given colour type and depth; rows hold packed samples.
std::vector<uint8_t> MakePng(int w, int h, int colourType, int depth, const std::vector<uint8_t>& samples,
                             const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {}) {
    PngOut out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must be set before the first call that
    // can fail in writing. The caller then gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes their chunks. The
    // transparency list may be shorter than the palette; the entries it does not reach are opaque.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    // Taken from the sample count, so it fits any depth: eight 1-bit pixels are one byte. The
    // samples must divide evenly among the rows.
    size_t rowBytes = samples.size() / size_t(h);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(samples.data() + size_t(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Gives the pixels as ARGB, or an empty vector when decoding fails. The reader's pixels are copied
// before ReadPNG_Free releases them, and that call is made after a failure too, so the next decode
// starts clear.
std::vector<uint32_t> DecodePng(const std::vector<uint8_t>& data, int* w, int* h, bool scaled = false) {
    uint32_t* p = ReadPNG_FromMemory(data.data(), data.size(), w, h, scaled);
    std::vector<uint32_t> out;
    if (p) out.assign(p, p + size_t(*w) * size_t(*h));
    ReadPNG_Free();
    return out;
}

std::vector<uint8_t> MakeJpeg(int w, int h, const std::vector<uint8_t>& rgb) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors. The standard one ends the program on a fatal error, so rgb must hold w * h * 3
    // bytes.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer and size 0 make jpeg_mem_dest allocate with malloc and grow as needed. The
    // memory then belongs to the caller, hence std::free at the end.
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines moves next_scanline forward, which is what ends the loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(c.next_scanline) * size_t(w) * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // Copied only after jpeg_finish_compress, which writes out the last bytes and settles mem and
    // size.
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* o = static_cast<std::vector<uint8_t>*>(gif->UserData);
    o->insert(o->end(), data, data + n);
    // giflib takes a count other than n as a failed write.
    return n;
}

// A GIF of w x h with an 8-entry palette (entry i = grey i * 32) and a graphic control block.
std::vector<uint8_t> MakeGif(int w, int h, const std::vector<uint8_t>& indices, int transparent) {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    GifColorType colours[8];
    for (int i = 0; i < 8; ++i) colours[i] = GifColorType{uint8_t(i * 32), uint8_t(i * 32), uint8_t(i * 32)};
    ColorMapObject* map = GifMakeMapObject(8, colours);
    EGifPutScreenDesc(gif, w, h, 3, 0, map);
    // A negative index leaves the control block out, so the image has no transparent colour.
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = transparent;
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The extension applies to the image that follows it, so it has to come before the image
        // descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    // No local colour map is given, so the indices refer to the screen's map.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + size_t(y) * size_t(w)), w);
    EGifCloseFile(gif, &err);
    // giflib made its own copy of the map for the screen, so closing the file does not free this
    // one.
    GifFreeMapObject(map);
    return out;
}

} // namespace

using Decoders = GfxTest;

TEST_F(Decoders, PngColourTypesBecomeArgb) {
    int w = 0, h = 0;
    // RGBA
    auto rgba = MakePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xFF});
    auto px = DecodePng(rgba, &w, &h);
    ASSERT_EQ(px.size(), 2u);
    // Samples lie as red, green, blue, alpha; the result has alpha on top, so 10 20 30 40 becomes
    // 0x40102030.
    EXPECT_EQ(px[0], 0x40102030u);
    EXPECT_EQ(px[1], 0xFFFF0080u);
    // RGB: opaque
    px = DecodePng(MakePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), &w, &h);
    ASSERT_EQ(px.size(), 1u);
    EXPECT_EQ(px[0], 0xFF010203u);
    // Grey: opaque with equal channels; 1-bit grey expands to bytes.
    px = DecodePng(MakePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7F}), &w, &h);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[1], 0xFF7F7F7Fu);
    px = DecodePng(MakePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0x80}), &w, &h);
    ASSERT_EQ(px.size(), 8u);
    // The sample byte 0x80 has only its top bit set, which is the leftmost pixel. A 1-bit sample
    // of 1 must widen to 255 and not stay 1.
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[1], 0xFF000000u);
    // Grey with alpha.
    px = DecodePng(MakePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x50, 0x60}), &w, &h);
    ASSERT_EQ(px.size(), 1u);
    EXPECT_EQ(px[0], 0x60505050u);
    // Palette without and with a transparency chunk.
    std::vector<png_color> pal = {{255, 0, 0}, {0, 0, 255}};
    px = DecodePng(MakePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, pal), &w, &h);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[1], 0xFF0000FFu);
    // The one transparency entry covers palette index 0; index 1 has none and stays opaque.
    px = DecodePng(MakePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, pal, {0x20}), &w, &h);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0], 0x20FF0000u);
    EXPECT_EQ(px[1], 0xFF0000FFu);
}

TEST_F(Decoders, PngScaleHalvesWhileItCan) {
    std::vector<uint8_t> big(256 * 128 * 4, 0x80);
    auto png = MakePng(256, 128, PNG_COLOR_TYPE_RGB_ALPHA, 8, big);
    // Scale 4 means two halvings: 256 x 128 to 128 x 64 to 64 x 32.
    g_TextureGlobalScale = 4;
    int w = 0, h = 0;
    auto px = DecodePng(png, &w, &h, true);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(px[0], 0x80808080u);
    // Reading the size alone must agree with the decoder at the same scale, because textures take
    // their size from it before the pixels exist.
    ASSERT_TRUE(ReadPNG_GetSize(png.data(), png.size(), &w, &h, true));
    EXPECT_EQ(w, 64);
    std::vector<uint8_t> small(3 * 3 * 4, 0xFF);
    // Scale 4 asks for two halvings, but 3 x 3 becomes 1 x 1 after the first and cannot go lower.
    DecodePng(MakePng(3, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, small), &w, &h, true);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(Decoders, TextureScaleNeverDividesByZero) {
    GR_Texture_SetGlobalScale(0);
    EXPECT_EQ(g_TextureGlobalScale, 1);
    g_TextureGlobalScale = 0;  // even when set behind the setter's back
    auto png = MakePng(4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<uint8_t>(32, 1));
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPNG_GetSize(png.data(), png.size(), &w, &h, true));
    // A scale of 0 acts as 1, so the image keeps its 4 x 2 = 8 pixels.
    EXPECT_EQ(w, 4);
    EXPECT_EQ(DecodePng(png, &w, &h, true).size(), 8u);
}

TEST_F(Decoders, HalveBoxAveragesFourPixels) {
    uint32_t px[4] = {0x00000000u, 0x04040404u, 0x08080808u, 0x0F0F0F0Fu};
    // The same array is source and target, so halving must work in place.
    Pixels_HalveBox(1, 1, px, 2, 2, px);
    EXPECT_EQ(px[0], 0x06060606u);  // (0 + 4 + 8 + 15) / 4 = 6.75, floored
}

TEST_F(Decoders, CorruptPngsFailWithTheirMessages) {
    int w = 0, h = 0;
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ReadPNG_FromMemory(junk, sizeof(junk), &w, &h, false), nullptr);
    // A failed read sets the width to -1, so sizes from an earlier image do not linger.
    EXPECT_EQ(w, -1);
    EXPECT_TRUE(GfxLog::Has("Not a PNG"));
    EXPECT_TRUE(GfxLog::Has("ReadPNG :: a PNG error occured"));
    std::vector<uint8_t> img(16 * 16 * 4, 0x33);
    auto png = MakePng(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, img);
    // Cut short, and with the image data damaged.
    for (size_t cut : {size_t(8), size_t(20), png.size() / 2, png.size() - 13}) {
        // The cuts fall after the 8-byte signature, inside the header chunk, midway, and 13 bytes
        // from the end. The last one drops the 12-byte end chunk and one byte of the checksum
        // before it, so even nearly complete data is refused.
        EXPECT_EQ(ReadPNG_FromMemory(png.data(), cut, &w, &h, false), nullptr) << cut;
        // The size needs only the header, so a longer cut could still succeed here. Limiting it to
        // 20 bytes keeps the end inside the header chunk.
        EXPECT_FALSE(ReadPNG_GetSize(png.data(), std::min(cut, size_t(20)), &w, &h, false)) << cut;
    }
    auto broken = png;
    // The signature and header chunk take 33 bytes, so starting at 40 leaves the size readable and
    // damages what follows.
    for (size_t i = 40; i < broken.size() - 20; i += 3) broken[i] ^= 0x5A;
    EXPECT_EQ(ReadPNG_FromMemory(broken.data(), broken.size(), &w, &h, false), nullptr);
    EXPECT_EQ(ReadPNG_FromMemory(nullptr, 0, &w, &h, false), nullptr);
    // The state is free again: a good image still decodes.
    auto px = DecodePng(png, &w, &h);
    EXPECT_EQ(px.size(), 256u);
}

TEST_F(Decoders, JpegWithThreeComponentsIsOpaque) {
    // One flat colour keeps the loss small, so the result can be compared with a tolerance of 3
    // per channel.
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    auto jpg = MakeJpeg(16, 8, rgb);
    int w = 0, h = 0;
    uint32_t* px = JPEG_Decode(jpg.data(), jpg.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(px[i] >> 24, 0xFFu);
        EXPECT_NEAR(int(px[i] >> 16 & 0xFF), 200, 3);
        EXPECT_NEAR(int(px[i] >> 8 & 0xFF), 100, 3);
        EXPECT_NEAR(int(px[i] & 0xFF), 50, 3);
    }
    // The decoder's pixels belong to the caller and are released with this call.
    Image_FreePixels(px);
    // Corrupt and truncated data give none, and the program goes on.
    for (size_t cut : {size_t(2), size_t(30), jpg.size() / 2, jpg.size() - 2})
        EXPECT_EQ(JPEG_Decode(jpg.data(), cut, &w, &h), nullptr) << cut;
    // A fatal error: the library's message on the standard error stream, as its own error manager writes it.
    const std::vector<uint8_t> notJpeg = {0x12, 0x34, 0x56, 0x78};
    // Only this one decode is captured, so messages from the truncated images above do not mix in.
    testing::internal::CaptureStderr();
    EXPECT_EQ(JPEG_Decode(notJpeg.data(), notJpeg.size(), &w, &h), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not a JPEG file: starts with 0x12 0x34\n");
    // Starts with the two bytes of a real JPEG, so it gets past the check that refused the bytes
    // before it and has to fail later.
    std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37, 0x00, 0x00};
    EXPECT_EQ(JPEG_Decode(junk.data(), junk.size(), &w, &h), nullptr);
    auto broken = jpg;
    // Starts at 2 to keep the opening marker whole; the damage falls on the tables and headers
    // behind it.
    for (size_t i = 2; i < 200 && i < broken.size(); i += 2) broken[i] = 0xFF;
    EXPECT_EQ(JPEG_Decode(broken.data(), broken.size(), &w, &h), nullptr);
}

TEST_F(Decoders, GifTransparentIndexGivesAlphaZero) {
    std::vector<uint8_t> idx = {0, 5, 5, 7, 1, 5};
    auto gif = MakeGif(3, 2, idx, 5);
    int w = 0, h = 0;
    uint32_t* px = GIF_Decode(gif.data(), gif.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[0], 0xFF000000u);
    // Index 5 is grey 5 * 32 = 160 = 0xA0. A transparent pixel keeps its palette colour and loses
    // only its alpha.
    EXPECT_EQ(px[1], 0x00A0A0A0u);
    EXPECT_EQ(px[3], 0xFFE0E0E0u);
    EXPECT_EQ(px[5], 0x00A0A0A0u);
    Image_FreePixels(px);
    auto opaque = MakeGif(3, 2, idx, -1);
    px = GIF_Decode(opaque.data(), opaque.size(), &w, &h);
    ASSERT_NE(px, nullptr);
    // The same index is opaque once there is no control block to name it transparent.
    EXPECT_EQ(px[1], 0xFFA0A0A0u);
    Image_FreePixels(px);
    for (size_t cut : {size_t(3), size_t(13), gif.size() / 2})
        EXPECT_EQ(GIF_Decode(gif.data(), cut, &w, &h), nullptr) << cut;
}

TEST_F(Decoders, EncodedImagesBecomeTextures) {
    auto png = MakePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<uint8_t>(24, 0xCC));
    DeviceTextureInfo info;
    DeviceTexture* t = DeviceTexture_CreateFromImage(png.data(), png.size(), &info, kTexFormatA8R8G8B8);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(info.width, 3);
    // Pixel 5 is the last of the 3 x 2 image.
    EXPECT_EQ(t->texture->Pixels()[5], 0xCCCCCCCCu);
    DeviceTexture_Free(t);
    // Begins like a PNG but has the wrong bytes after that.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0};
    t = DeviceTexture_CreateFromImage(junk, sizeof(junk), &info, kTexFormatA8R8G8B8);
    // A failed decode still gives a record, just without a texture, so callers must test
    // t->texture and free the record all the same.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->texture, nullptr);
    DeviceTexture_Free(t);
}

// Pages of the loaded game data wait for their first use; anything else is made at once. Either way
// the texture holds what the PNG reader gives for the image at the global texture scale.
TEST_F(Decoders, GameDataPagesAreDecodedWhenFirstUsedToTheSamePixels) {
    // Static, so that the lambda below can reach it without capturing anything.
    static std::vector<uint8_t> s_Wad;
    g_GRWindow.wadContains = [](const void* p) {
        auto* b = static_cast<const uint8_t*>(p);
        // Game data is recognised by address alone: a pointer counts when it lies inside the
        // vector, whatever the bytes are.
        return !s_Wad.empty() && b >= s_Wad.data() && b < s_Wad.data() + s_Wad.size();
    };
    std::vector<uint8_t> gradient(5 * 3 * 4);
    // 37 is odd, so the 60 bytes are all different, and a pixel or channel in the wrong place
    // shows up.
    for (size_t i = 0; i < gradient.size(); ++i) gradient[i] = uint8_t(i * 37 + 11);
    const std::vector<png_color> pal = {{0xFF, 0, 0}, {0, 0x80, 0xFF}};
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        int scale;
    } cases[] = {
        {"rgba", MakePng(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, gradient), 1},
        {"palette with transparency", MakePng(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, pal, {0x20}), 1},
        {"grey", MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7F, 0xFF}), 1},
        {"rgba at half scale", MakePng(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, gradient), 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_TextureGlobalScale = c.scale;
        int w = 0, h = 0;
        // The plain reader's result at the same scale is the reference for both ways of loading.
        std::vector<uint32_t> want = DecodePng(c.png, &w, &h, true);
        ASSERT_FALSE(want.empty());
        for (bool inGameData : {false, true}) {
            SCOPED_TRACE(inGameData ? "game data" : "other bytes");
            // For the other bytes the vector is left empty, so the hook says no to the pointer
            // into c.png.
            s_Wad = inGameData ? c.png : std::vector<uint8_t>{};
            const std::vector<uint8_t>& bytes = inGameData ? s_Wad : c.png;
            DeviceTextureInfo info;
            DeviceTexture* t = DeviceTexture_CreateFromImage(bytes.data(), bytes.size(), &info, kTexFormatA8R8G8B8);
            ASSERT_NE(t, nullptr);
            // The size is known at once in both cases, although a game data page has not been
            // decoded yet.
            EXPECT_EQ(info.width, w);
            EXPECT_EQ(info.height, h);
            // A game data page must still be without a texture here, and other bytes must already
            // have one.
            EXPECT_EQ(t->texture == nullptr, inGameData);
            // Binding is the first use, so this is where a waiting page is decoded.
            DeviceTexture_Bind(0, t);
            ASSERT_NE(t->texture, nullptr);
            EXPECT_EQ(t->width, w);
            EXPECT_EQ(t->height, h);
            ASSERT_EQ(t->texture->Width(), w);
            ASSERT_EQ(t->texture->Height(), h);
            EXPECT_EQ(std::vector<uint32_t>(t->texture->Pixels(), t->texture->Pixels() + want.size()), want);
            DeviceTexture_Free(t);
        }
    }
    // A page whose header reads but whose pixels do not gives no texture when used, and says so again
    // at the next use.
    std::vector<uint8_t> cut = cases[0].png;
    // Takes off the 12-byte end chunk and 8 bytes of the chunk before it. The header stays whole,
    // so the record can be made.
    cut.resize(cut.size() - 20);
    s_Wad = cut;
    DeviceTexture* bad = DeviceTexture_CreateFromImage(s_Wad.data(), s_Wad.size(), nullptr, kTexFormatA8R8G8B8);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(DeviceTexture_Ensure(bad));
    EXPECT_FALSE(DeviceTexture_Ensure(bad));
    EXPECT_EQ(bad->texture, nullptr);
    DeviceTexture_Free(bad);
    // Cleared only after the record is freed, as a waiting page came from these bytes.
    s_Wad.clear();
    // g_GRWindow is global and outlives the test, so the hook is taken down again.
    g_GRWindow.wadContains = nullptr;
}

TEST_F(Decoders, BuiltInImagesAreFoundByIndex) {
    const std::vector<uint8_t>& table = InternalImages_Default();
    InternalImages_Set(table.data(), table.size());
    DeviceTexture* t = DeviceTexture_CreateFromInternalImage(2);  // the disk
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->Width(), 64);
    // The texel in the middle, at (32, 32), is opaque white, while the corner is transparent.
    EXPECT_EQ(t->texture->Pixels()[32 * 64 + 32], 0xFFFFFFFFu);
    EXPECT_EQ(t->texture->Pixels()[0] >> 24, 0u);
    EXPECT_TRUE(InternalImages_Contains(table.data() + 200));
    // &table is the address of the vector object, not of the bytes it holds, so it lies outside
    // the table.
    EXPECT_FALSE(InternalImages_Contains(&table));
    // Past the table: the loader is given no data, which leaves a record without a texture.
    DeviceTexture* none = DeviceTexture_CreateFromInternalImage(18);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->texture, nullptr);
    DeviceTexture_Free(none);
    DeviceTexture_Free(t);
    // A table whose count or offsets run past its size is read only as far as it goes.
    std::vector<uint8_t> bad = {200, 0, 0, 0, 16, 0, 0, 0, 0xF0, 0xFF, 0, 0};
    // The table claims 200 entries in 12 bytes, and its one entry points to 0xFFF0, far past the
    // end.
    InternalImages_Set(bad.data(), bad.size());
    DeviceTexture* none2 = DeviceTexture_CreateFromInternalImage(0);
    ASSERT_NE(none2, nullptr);
    EXPECT_EQ(none2->texture, nullptr);
    DeviceTexture_Free(none2);
    // The vector dies with the test, so the table set from it has to be dropped first.
    InternalImages_Set(nullptr, 0);
}

// Starts the device with its own settings. Under them an encoded image is expected to wait for its
// first use wherever its bytes lie, not only in game data.
struct DecodersOnDemand : GfxTest {
    void SetUp() override { Start(GRDeviceKind::Software, true); }
};

TEST_F(DecodersOnDemand, PngIsSizedFromItsHeaderAndDecodedWhenBound) {
    auto png = MakePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<uint8_t>(24, 0x7E));
    DeviceTexture* t = DeviceTexture_CreateFromImage(png.data(), png.size(), nullptr, kTexFormatA8R8G8B8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    // The size is already known from the header, but no pixels have been decoded.
    EXPECT_EQ(t->texture, nullptr);
    png.assign(png.size(), 0);  // the record keeps its own copy
    DeviceTexture_Bind(0, t);
    ASSERT_NE(t->texture, nullptr);
    // The bind must both decode the image and put the new texture on slot 0 of the device.
    EXPECT_EQ(g_GfxDevice->GetTexture(0), t->texture);
    EXPECT_EQ(t->texture->Pixels()[5], 0x7E7E7E7Eu);
    DeviceTexture_Flush(t);
    // After the flush the record must be able to supply its pixels again. They can only come from
    // the record, since png now holds zeros.
    DeviceTexture_Prefetch(t);
    EXPECT_EQ(t->texture->Pixels()[0], 0x7E7E7E7Eu);
    DeviceTexture_Free(t);
}
