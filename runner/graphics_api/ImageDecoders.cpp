// PNG (libpng), JPEG (libjpeg) and GIF (giflib) decoding from memory, box halving and the built-in images.
#include "runner/graphics_api/ImageDecoders.h"

#include "runner/graphics_api/DebugFont.h"

#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/TexturesM.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

// Images larger than this are refused rather than allocated.
bool SizeOk(uint64_t w, uint64_t h) { return w > 0 && h > 0 && w <= 32768 && h <= 32768 && w * h <= (uint64_t(1) << 28); }

// Everything PngRun allocates hangs off this struct rather than off its locals. An error jump out
// of libpng therefore loses nothing, and DestroyPng can release whatever had been made by then.
struct PNGReadState {
    bool error = false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t cursor = 0;
    int width = 0, height = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint32_t* pixels = nullptr;
    png_bytep* rows = nullptr;
};

// The one decode held between ReadPNG_FromMemory and ReadPNG_Free; null means that none is held.
PNGReadState* s_Png = nullptr;

void PNG_ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* st = static_cast<PNGReadState*>(png_get_io_ptr(png));
    // The cursor starts at 8 with size at least 8 and moves only by counts checked here, so the
    // unsigned subtraction cannot wrap. png_error does not return.
    if (count > st->size - st->cursor) png_error(png, "read past the end of the data");
    std::memcpy(out, st->data + st->cursor, count);
    st->cursor += count;
}

// Works from any stage of PngRun, because members not yet made are still null. Pixels that the
// caller supplied are never stored in the state, so they are not freed here. Nulling the members
// makes a second call harmless.
void DestroyPng(PNGReadState* st) {
    if (st->png) png_destroy_read_struct(&st->png, st->info ? &st->info : nullptr, st->endInfo ? &st->endInfo : nullptr);
    std::free(st->pixels);
    delete[] st->rows;
    st->png = nullptr;
    st->info = st->endInfo = nullptr;
    st->pixels = nullptr;
    st->rows = nullptr;
}

void Quiet(png_structp, png_const_charp message) { GR_LogDebug("libpng: %s\n", message); }
// libpng requires that its error handler not return; the jump lands at the setjmp in PngRun, which
// then gives false.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    GR_LogDebug("libpng: %s\n", message);
    png_longjmp(png, 1);
}

// Header and transformations; with `decode` the whole image too, into `into` when given (which must
// hold intoWidth by intoHeight pixels: a different size fails) or else into pixels of its own.
bool PngRun(PNGReadState* st, bool decode, uint32_t* into = nullptr, int intoWidth = 0, int intoHeight = 0) {
    if (st->size < 8 || png_sig_cmp(st->data, 0, 8) != 0) {
        GR_LogDebug("Not a PNG");
        return false;
    }
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, PngError, Quiet);
    if (!st->png) return false;
    st->info = png_create_info_struct(st->png);
    st->endInfo = png_create_info_struct(st->png);
    if (!st->info || !st->endInfo) return false;
    // Any later libpng error comes back here. Nothing is released at this point: each caller runs
    // DestroyPng on the state after a failure.
    if (setjmp(png_jmpbuf(st->png))) return false;
    // The signature was already compared above, so reading starts after its 8 bytes and
    // png_set_sig_bytes tells libpng not to expect them again.
    st->cursor = 8;
    png_set_read_fn(st->png, st, PNG_ReadFromMemory);
    png_set_sig_bytes(st->png, 8);
    png_read_info(st->png, st->info);
    int type = png_get_color_type(st->png, st->info);
    int depth = png_get_bit_depth(st->png, st->info);
    bool trns = false;
    // A palette image with a tRNS chunk gets its alpha from the palette expansion below; one
    // without it needs the 0xFF filler byte instead.
    if (type == PNG_COLOR_TYPE_PALETTE) trns = png_get_valid(st->png, st->info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st->png);
    // Low-depth grey is expanded and 16-bit channels reduced so every image gives 4 bytes a pixel.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(st->png);
    if (depth == 16) png_set_strip_16(st->png);
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY || (type == PNG_COLOR_TYPE_PALETTE && !trns))
        png_set_add_alpha(st->png, 0xFF, PNG_FILLER_AFTER);
    png_uint_32 w = 0, h = 0;
    int bd, ct, il, cm, fm;
    png_get_IHDR(st->png, st->info, &w, &h, &bd, &ct, &il, &cm, &fm);
    if (!SizeOk(w, h)) return false;
    st->width = int(w);
    st->height = int(h);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st->png);
    // Swapped to B, G, R, A in memory, which a little-endian machine reads as 0xAARRGGBB. Grey
    // images have three equal channels after the expansion, so they need no swap.
    if (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA || type == PNG_COLOR_TYPE_PALETTE)
        png_set_bgr(st->png);
    if (il != PNG_INTERLACE_NONE) png_set_interlace_handling(st->png);
    // The transformations must all be requested before this call; only after it does
    // png_get_rowbytes report the row size of the converted output.
    png_read_update_info(st->png, st->info);
    if (!decode) return true;
    size_t rowBytes = png_get_rowbytes(st->png, st->info);
    // Confirms that the conversions really gave 4 bytes a pixel. The row pointers below and the
    // size of the caller's buffer both depend on it.
    if (rowBytes != size_t(w) * 4) return false;
    uint32_t* out = into;
    if (into && (st->width != intoWidth || st->height != intoHeight)) return false;
    // Kept in the state before any row is read, so that an error in the middle of the image still
    // leaves the block reachable for DestroyPng.
    if (!into) out = st->pixels = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), 4));
    st->rows = new png_bytep[h];
    if (!out) return false;
    // libpng gets all the row addresses at once because an interlaced image is filled in several
    // passes over the same rows.
    for (png_uint_32 i = 0; i < h; ++i) st->rows[i] = reinterpret_cast<png_bytep>(out) + size_t(i) * rowBytes;
    png_read_image(st->png, st->rows);
    return true;
}

bool ReadPNG_Decode(PNGReadState* st, bool decode) {
    bool ok = PngRun(st, decode);
    if (!ok) {
        GR_LogDebug("ReadPNG :: a PNG error occured");
        st->error = true;
    }
    return ok;
}

} // namespace

uint32_t* ReadPNG_FromMemory(const uint8_t* data, size_t size, int* width, int* height, bool scaled) {
    // While a decode is held, the data arguments are not looked at and the held image is returned
    // again. ReadPNG_Free must come before another image can be read.
    if (!s_Png) {
        s_Png = new PNGReadState;
        s_Png->data = data;
        s_Png->size = data ? size : 0;
        if (!ReadPNG_Decode(s_Png, true)) {
            // Dropping the failed state lets the next call start a new decode instead of returning
            // this one.
            ReadPNG_Free();
            *width = *height = -1;
            return nullptr;
        }
        if (scaled) {
            // One halving for each factor of two: with a scale of 4, a 100 by 60 image becomes 50
            // by 30 and then 25 by 15. It stops early once a side is below 2, since the box needs
            // two pixels each way.
            for (int s = g_TextureGlobalScale; s > 1; s /= 2) {
                if (s_Png->width < 2 || s_Png->height < 2) break;
                Pixels_HalveBox(s_Png->width / 2, s_Png->height / 2, s_Png->pixels, s_Png->width, s_Png->height,
                                s_Png->pixels);
                s_Png->width /= 2;
                s_Png->height /= 2;
            }
        }
    }
    *width = s_Png->width;
    *height = s_Png->height;
    return s_Png->pixels;
}

// Works on a state of its own, so it neither uses nor disturbs a held decode. On failure the
// caller's pixels may already be partly written.
bool ReadPNG_DecodeInto(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height) {
    PNGReadState st;
    st.data = data;
    st.size = data ? size : 0;
    bool ok = PngRun(&st, true, pixels, width, height);
    if (!ok) GR_LogDebug("ReadPNG :: a PNG error occured");
    DestroyPng(&st);
    return ok;
}

// Ends the life of the pixels that ReadPNG_FromMemory returned; calling it with nothing held does
// nothing.
void ReadPNG_Free() {
    if (!s_Png) return;
    DestroyPng(s_Png);
    delete s_Png;
    s_Png = nullptr;
}

bool ReadPNG_GetSize(const uint8_t* data, size_t size, int* width, int* height, bool scaled) {
    // A held decode answers with its present size, after any halving, whatever data is passed in.
    if (s_Png) {
        *width = s_Png->width;
        *height = s_Png->height;
        return true;
    }
    PNGReadState st;
    st.data = data;
    st.size = data ? size : 0;
    // Reads only the header and sets up the conversions; no pixel memory is allocated.
    bool ok = ReadPNG_Decode(&st, false);
    if (ok) {
        int s = scaled && g_TextureGlobalScale > 0 ? g_TextureGlobalScale : 1;
        *width = st.width / s;
        *height = st.height / s;
    } else {
        *width = *height = -1;
    }
    DestroyPng(&st);
    return ok;
}

void Pixels_HalveBox(int nw, int nh, uint32_t* dst, int w, int h, const uint32_t* src) {
    if (nw <= 0 || nh <= 0 || w < 2 || h < 2) return;
    // The steps are 16.16 fixed point, and the 64-bit shift keeps large sizes from overflowing.
    // For w = 5 and nw = 2 the step is 163840, or 2.5, so the boxes start at columns 0 and 2.
    uint32_t stepX = uint32_t((uint64_t(w) << 16) / uint64_t(nw)), stepY = uint32_t((uint64_t(h) << 16) / uint64_t(nh));
    uint64_t fy = 0;
    for (int y = 0; y < nh; ++y, fy += stepY) {
        // Stopping at h - 2, and at w - 2 for columns, keeps the second row and column of the 2 by
        // 2 box inside the source.
        int sy = std::min(int(fy >> 16), h - 2);
        uint64_t fx = 0;
        for (int x = 0; x < nw; ++x, fx += stepX) {
            int sx = std::min(int(fx >> 16), w - 2);
            const uint32_t* p0 = src + size_t(sy) * size_t(w) + size_t(sx);
            const uint32_t* p1 = p0 + w;
            uint32_t out = 0;
            for (int s = 0; s < 32; s += 8) {
                // Each channel is summed on its own, at most 1020, so nothing carries into its
                // neighbour. The division rounds down: 10, 11, 12 and 13 add up to 46 and give 11.
                uint32_t sum = ((p0[0] >> s) & 0xFF) + ((p0[1] >> s) & 0xFF) + ((p1[0] >> s) & 0xFF) + ((p1[1] >> s) & 0xFF);
                out |= (sum / 4) << s;
            }
            // When halving in place, this index is never beyond the source pixels just read, and
            // later boxes start further on, so no unread source pixel is overwritten.
            dst[size_t(y) * size_t(nw) + size_t(x)] = out;
        }
    }
}

namespace {

// mgr has to stay the first member: libjpeg hands back only a pointer to it, and JpegErrorExit
// casts that to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    // The library's own message where its standard manager puts it; the decode then gives no image.
    std::fprintf(stderr, "%s\n", text);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops the library's warnings; they do not stop a decode.
void JpegOutput(j_common_ptr) {}

// pub has to stay first, because the callbacks cast cinfo->src back to this type.
struct JpegSource {
    jpeg_source_mgr pub;
    bool truncated;
};

const JOCTET kFakeEoi[2] = {0xFF, JPEG_EOI};

void SrcInit(j_decompress_ptr) {}
void SrcTerm(j_decompress_ptr) {}
// At the end of the data: an end-of-image marker, and the decode is marked as failed.
boolean SrcFill(j_decompress_ptr cinfo) {
    // The whole input is handed over at the start, so a request for more means that the data ran
    // out. Returning TRUE with a marker lets the decoder run to its end instead of suspending.
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->truncated = true;
    src->pub.next_input_byte = kFakeEoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}
void SrcSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    // A skip past the end uses up the 2-byte marker again and again. Skipping 10 with 4 left goes
    // 10, 6, 4, 2 and then ends with an empty buffer; truncated is set, so the image is refused.
    while (size_t(count) > src->pub.bytes_in_buffer) {
        count -= long(src->pub.bytes_in_buffer);
        SrcFill(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

} // namespace

uint32_t* JPEG_Decode(const uint8_t* data, size_t size, int* width, int* height) {
    if (!data || size == 0) return nullptr;
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    // Both pointers change after setjmp, and without volatile their values would be indeterminate
    // after the jump; the error path could then free the wrong thing.
    uint32_t* volatile block = nullptr;
    JSAMPLE* volatile row = nullptr;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegOutput;
    // Reached from JpegErrorExit at any later stage. Buffers not yet allocated are still null, and
    // freeing null does nothing. width and height are left unwritten.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(block);
        delete[] row;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    src.pub.next_input_byte = data;
    src.pub.bytes_in_buffer = size;
    src.pub.init_source = SrcInit;
    src.pub.fill_input_buffer = SrcFill;
    src.pub.skip_input_data = SrcSkip;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = SrcTerm;
    src.truncated = false;
    cinfo.src = &src.pub;
    int r;
    // A stream holding only tables is read past, and its tables stay in cinfo for the image that
    // follows.
    while ((r = jpeg_read_header(&cinfo, FALSE)) == JPEG_HEADER_TABLES_ONLY) {
    }
    if (r == JPEG_SUSPENDED || src.truncated) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);
    int w = int(cinfo.output_width), h = int(cinfo.output_height), comps = cinfo.output_components;
    if (!SizeOk(uint64_t(w), uint64_t(h))) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    row = new JSAMPLE[size_t(comps) * size_t(w)];
    block = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!block) {
        jpeg_destroy_decompress(&cinfo);
        delete[] row;
        return nullptr;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row};
        int y = int(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        uint32_t* out = block + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* p = row + size_t(x) * size_t(comps);
            // Packs into 0xAARRGGBB. A grey sample 0x80 times 0x010101 is 0x808080, giving
            // 0xFF808080; R, G, B of 0x12, 0x34, 0x56 give 0xFF123456.
            switch (comps) {
            case 1: out[x] = 0xFF000000u | uint32_t(p[0]) * 0x010101u; break;
            case 3: out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; break;
            case 4: out[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; break;
            default: break;
            }
        }
    }
    // Taken before jpeg_finish_decompress, so running out of data while that call looks for the
    // end marker does not reject an image whose rows were all read.
    bool truncated = src.truncated;
    if (!truncated) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete[] row;
    if (truncated) {
        std::free(block);
        return nullptr;
    }
    *width = w;
    *height = h;
    return block;
}

namespace {

struct GifCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int GIF_ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* c = static_cast<GifCursor*>(gif->UserData);
    if (count <= 0) return 0;
    // A short count at the end of the data is how giflib learns that the input ran out. pos never
    // passes size, so the subtraction cannot wrap.
    size_t n = std::min(size_t(count), c->size - c->pos);
    std::memcpy(out, c->data + c->pos, n);
    c->pos += n;
    return int(n);
}

} // namespace

uint32_t* GIF_Decode(const uint8_t* data, size_t size, int* width, int* height) {
    if (!data || size == 0) return nullptr;
    GifCursor cursor{data, size, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&cursor, GIF_ReadFromMemory, &err);
    if (!gif) return nullptr;
    uint32_t* block = nullptr;
    // DGifSlurp reads every frame, but only the first is drawn, on a canvas of the logical
    // screen's size.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && SizeOk(uint64_t(gif->SWidth), uint64_t(gif->SHeight))) {
        const SavedImage& img = gif->SavedImages[0];
        int transparent = -1;
        for (int i = 0; i < img.ExtensionBlockCount; ++i) {
            const ExtensionBlock& e = img.ExtensionBlocks[i];
            // This is the graphic control block: bit 0 of its flags says that a transparent index
            // exists, and byte 3 holds it. With several such blocks the last one wins.
            if (e.Function == 0xF9 && e.ByteCount == 4 && (e.Bytes[0] & 1)) transparent = e.Bytes[3];
        }
        // The global colour map, else the image's own; the raster is read only where the image lies.
        const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : img.ImageDesc.ColorMap;
        int w = gif->SWidth, h = gif->SHeight;
        // Zeroed memory leaves the canvas outside the image's rectangle fully transparent.
        block = static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), 4));
        if (block && map && img.RasterBits) {
            const GifImageDesc& d = img.ImageDesc;
            for (int y = 0; y < d.Height; ++y) {
                int Y = d.Top + y;
                if (Y < 0 || Y >= h) continue;
                for (int x = 0; x < d.Width; ++x) {
                    int X = d.Left + x;
                    // Clips the frame to the canvas while the raster index keeps the frame's full
                    // width. With Left 2, Width 12 and a canvas 10 wide, x from 0 to 7 lands in
                    // columns 2 to 9 and the rest is skipped.
                    if (X < 0 || X >= w) continue;
                    int idx = img.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
                    uint32_t c = 0;
                    // An index beyond the colour map stays black rather than reading past the map.
                    // A transparent index keeps its colour and gets zero alpha.
                    if (idx < map->ColorCount) {
                        const GifColorType& g = map->Colors[idx];
                        c = uint32_t(g.Red) << 16 | uint32_t(g.Green) << 8 | g.Blue;
                    }
                    block[size_t(Y) * size_t(w) + size_t(X)] = c | (idx == transparent ? 0u : 0xFF000000u);
                }
            }
            *width = w;
            *height = h;
        } else {
            std::free(block);
            block = nullptr;
        }
    }
    DGifCloseFile(gif, &err);
    return block;
}

// For JPEG_Decode and GIF_Decode results, which come from calloc. Pixels from ReadPNG_FromMemory
// belong to the held state and go through ReadPNG_Free.
void Image_FreePixels(uint32_t* pixels) { std::free(pixels); }

bool Image_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int* width, int* height) {
    if (!data || size < 4) return false;
    int w = 0, h = 0;
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) {
        // ReadPNG_GetSize would answer with the held image's size rather than this one's.
        if (s_Png) return false;  // a read is in progress
        // Straight into the caller's pixels: no second buffer to fill and copy.
        if (!ReadPNG_GetSize(data, size, &w, &h, false)) return false;
        pixels.resize(size_t(w) * size_t(h));
        if (!ReadPNG_DecodeInto(data, size, pixels.data(), w, h)) return false;
    } else {
        uint32_t* p = nullptr;
        // The size check at the top guarantees the 4 bytes that these signatures need. "GIF8"
        // matches both GIF87a and GIF89a; anything else leaves p null.
        if (data[0] == 0xFF && data[1] == 0xD8) p = JPEG_Decode(data, size, &w, &h);
        else if (std::memcmp(data, "GIF8", 4) == 0) p = GIF_Decode(data, size, &w, &h);
        if (!p) return false;
        pixels.assign(p, p + size_t(w) * size_t(h));
        Image_FreePixels(p);
    }
    *width = w;
    *height = h;
    return true;
}

bool Image_GetSize(const uint8_t* data, size_t size, int* width, int* height) {
    // A PNG costs only a header read; the other formats are decoded in full and their pixels
    // thrown away.
    if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0) return ReadPNG_GetSize(data, size, width, height, false);
    std::vector<uint32_t> px;
    return Image_Decode(data, size, px, width, height);
}

namespace {

// Borrowed, not copied: the table given to InternalImages_Set must outlive its use here.
const uint8_t* s_Table = nullptr;
size_t s_TableSize = 0;
uint32_t s_Count = 0;
size_t s_SumSizes = 0;

// memcpy because an address in the table need not be aligned for a 32-bit read; the value is in
// the machine's own byte order.
uint32_t Rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Entry(uint32_t index, const uint8_t** data, size_t* size) {
    if (!s_Table || index >= s_Count) return false;
    // The pairs follow the 4-byte count, so entry 2 has its size at byte 20 and its offset at byte
    // 24.
    uint32_t sz = Rd32(s_Table + 4 + 8 * size_t(index)), off = Rd32(s_Table + 8 + 8 * size_t(index));
    // Testing the offset first keeps the subtraction from wrapping. In a table of 100 bytes,
    // offset 90 with size 20 fails because only 10 bytes remain.
    if (off > s_TableSize || sz > s_TableSize - off) return false;
    *data = s_Table + off;
    *size = sz;
    return true;
}

} // namespace

void InternalImages_Set(const uint8_t* table, size_t tableSize) {
    s_Table = table;
    s_TableSize = table ? tableSize : 0;
    s_Count = 0;
    s_SumSizes = 0;
    if (!table || tableSize < 4) return;
    uint32_t n = Rd32(table);
    // Limits the count to the pairs that fit, so that Entry never reads a pair beyond the table:
    // 36 bytes hold at most (36 - 4) / 8 = 4.
    if (n > (tableSize - 4) / 8) n = uint32_t((tableSize - 4) / 8);
    s_Count = n;
    for (uint32_t i = 0; i < n; ++i) s_SumSizes += Rd32(table + 4 + 8 * size_t(i));
}

DeviceTexture* DeviceTexture_CreateFromInternalImage(int index) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A bad index or entry still goes through DeviceTexture_CreateFromImage, but with no data.
    if (index < 0 || !Entry(uint32_t(index), &data, &size)) return DeviceTexture_CreateFromImage(nullptr, 0, nullptr, 0);
    return DeviceTexture_CreateFromImage(data, size, nullptr, 0);
}

bool InternalImages_Contains(const void* address) {
    if (!s_Table) return false;
    auto a = reinterpret_cast<uintptr_t>(address), b = reinterpret_cast<uintptr_t>(s_Table);
    return a >= b && a < b + s_SumSizes;
}

namespace {

// Alpha (0..1) of the built-in particle shapes at (x, y) in -1..1.
double ShapeAlpha(int shape, double x, double y) {
    double r = std::sqrt(x * x + y * y);
    double a = std::atan2(y, x);
    switch (shape) {
    case 1: return (std::fabs(x) < 0.1 && std::fabs(y) < 0.1) ? 1 : 0;               // pixel
    case 2: return r < 0.95 ? 1 : 0;                                                  // disk
    case 3: return (std::fabs(x) < 0.9 && std::fabs(y) < 0.9) ? 1 : 0;              // square
    case 4: return (std::fabs(y) < 0.08) ? 1 - std::fabs(x) : 0;                     // line
    // The cosine term peaks every 72 degrees, giving five points: the edge lies at radius 0.9 on a
    // point and at 0.35 midway between two.
    case 5: return r < 0.35 + 0.55 * std::pow(std::fabs(std::cos(2.5 * a)), 4) ? 1 : 0;  // star
    case 6: return (r > 0.8 && r < 0.95) ? 1 : 0;                                    // circle
    // Full at radius 0.7, fading to nothing at 0.45 and 0.95.
    case 7: return std::max(0.0, 1 - std::fabs(r - 0.7) / 0.25);                     // ring
    case 8: return std::max(0.0, 1 - r);                                             // sphere
    case 9: return std::max(0.0, 1 - r) * std::max(0.0, 1 - r);                      // flare
    case 10: return std::max(0.0, 1 - std::fabs(y) * 6 - std::fabs(x) * 0.8);        // spark
    // The sine varies the fall-off around the centre in seven lobes; the cloud below does the same
    // with five softer ones.
    case 11: return std::max(0.0, 1 - r * (0.8 + 0.2 * std::sin(7 * a)));            // explosion
    case 12: return std::max(0.0, 1 - r * (0.85 + 0.15 * std::sin(5 * a + 1)));     // cloud
    case 13: return 0.6 * std::max(0.0, 1 - r);                                      // smoke
    case 14: return (std::fabs(x) < 0.08 || std::fabs(y) < 0.08 || std::fabs(x - y) < 0.1 || std::fabs(x + y) < 0.1) && r < 0.9 ? 1 : 0;  // snow
    // Shape 0 ends up here and gives a solid square.
    default: return 1;
    }
}

// Writes a 16-byte header (tag, width, height, zero) and then 4 bytes a pixel, so a 64 by 64 image
// takes 16400 bytes.
void AppendRaw(std::vector<uint8_t>& out, int w, int h, int shape) {
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'A', 'W', ' '});
    put(uint32_t(w));
    put(uint32_t(h));
    put(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples at pixel centres, which keeps the shapes symmetric: at width 64 the first
            // and last columns are at -0.984375 and 0.984375.
            double fx = (x + 0.5) / w * 2 - 1, fy = (y + 0.5) / h * 2 - 1;
            double a = std::clamp(ShapeAlpha(shape, fx, fy), 0.0, 1.0);
            // The colour is white throughout and the shape lives in the alpha alone, rounded to
            // nearest: 0.5 becomes 128.
            out.insert(out.end(), {255, 255, 255, uint8_t(a * 255 + 0.5)});  // R, G, B, A
        }
}

} // namespace

const std::vector<uint8_t>& InternalImages_Default() {
    // Built once, on the first call, and kept until the program ends, so pointers into it stay
    // valid meanwhile.
    static std::vector<uint8_t> table = [] {
        std::vector<std::vector<uint8_t>> images(18);
        for (int i = 0; i <= 14; ++i) AppendRaw(images[size_t(i)], 64, 64, i);
        DebugFont_AppendImage(images[15]);
        AppendRaw(images[16], 64, 64, 8);
        AppendRaw(images[17], 128, 128, 2);
        std::vector<uint8_t> t;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) t.push_back(uint8_t(v >> (8 * i)));
        };
        put(18);
        // The first image follows the count and the 18 pairs, at byte 148; the second is at 148 +
        // 16400 = 16548. The 18 here, in the count and in the vector's size must change together.
        uint32_t off = 4 + 18 * 8;
        for (auto& im : images) {
            put(uint32_t(im.size()));
            put(off);
            off += uint32_t(im.size());
        }
        for (auto& im : images) t.insert(t.end(), im.begin(), im.end());
        return t;
    }();
    return table;
}
