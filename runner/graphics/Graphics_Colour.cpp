// Colour, matrix and PNG helpers shared by the drawing code.
#include "runner/graphics/Graphics_Colour.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <png.h>

#include "runner/graphics_api/GraphicsLog.h"

namespace {
// Building a std::string from a null pointer is undefined, so null becomes an empty name, which
// write_png_file then refuses.
std::string KeepName(const char* name) { return name ? std::string(name) : std::string(); }
} // namespace


// Clamps first, then truncates rather than rounds: 0.5 gives 127.5 and so 127, and only 1.0 or
// more gives 255.
int32_t GR_AlphaToByte(float alpha) {
    if (alpha > 1.0f) alpha = 1.0f;
    if (alpha < 0.0f) alpha = 0.0f;
    return int32_t(alpha * 255.0f);
}

// Swaps the outer channels: a script colour has red in its low byte, the device word has blue
// there. 0x0000FF with alpha 255 becomes 0xFFFF0000. Bits 24 and up of the script colour are
// dropped.
uint32_t GR_Colour_ToARGB_Byte(int32_t colour, int32_t alphaByte) {
    uint32_t c = uint32_t(colour);
    return uint32_t(alphaByte) << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The colour is already in device order, so nothing is swapped and only the top byte changes.
uint32_t GR_Colour_SetAlpha(uint32_t deviceColour, int32_t alphaByte) {
    return (deviceColour & 0xFFFFFFu) | uint32_t(alphaByte) << 24;
}

int32_t GR_Colour_Merge(int32_t c1, int32_t c2, float amount) {
    int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        float a = float((c1 >> shift) & 0xFF), b = float((c2 >> shift) & 0xFF);
        // The mask keeps a channel from spilling into its neighbour, since amount is not clamped.
        // Blending 0 with 255 at 0.5 gives 127.5, which becomes 128 in the default rounding mode.
        int32_t v = int32_t(std::nearbyint(b * amount + a * (1.0f - amount))) & 0xFF;
        out |= v << shift;
    }
    return out;
}

namespace {
void WriteBlock(png_structp png, png_bytep data, png_size_t length) {
    // png_error does not return: it jumps back to the setjmp in WriteStages, which logs the stage
    // and reports failure.
    auto* f = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, f) != length) png_error(png, "write failed");
}
// Nothing needs flushing here, because write_png_path closes the file and checks that the close
// succeeded.
void FlushNothing(png_structp) {}

// Runs the libpng stages; false (with the stage's line) when one fails.
bool WriteStages(std::FILE* f, const uint8_t* pixels, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        GR_LogDebug("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        GR_LogDebug("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so a jump back never skips its construction and it is destroyed in the
    // ordinary way on return.
    std::vector<png_bytep> rows(size_t(height > 0 ? height : 0));
    // Both locals change after setjmp and are read after a jump back; without volatile their
    // values would then be indeterminate.
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, f, WriteBlock, FlushNothing);
        stage = "[write_png_file] Error during writing header\n";
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        stage = "[write_png_file] Error during writing bytes";
        // Rows are tightly packed at 4 bytes a pixel, so with a width of 100 row 2 starts at byte
        // 800.
        for (int32_t i = 0; i < height; ++i)
            rows[size_t(i)] = const_cast<png_bytep>(pixels + size_t(i) * size_t(width) * 4);
        png_write_image(png, rows.data());
        stage = "[write_png_file] Error during end of write";
        png_write_end(png, nullptr);
        ok = true;
    } else {
        GR_LogDebug("%s", stage);
    }
    // Success and failure both come through here, so the png structures are released once on
    // either path.
    png_destroy_write_struct(&png, &info);
    return ok;
}
} // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1) return false;
    std::string path = g_GRServices.mapSaveName ? g_GRServices.mapSaveName(name) : KeepName(name);
    return !path.empty() && write_png_path(path, pixels, width, height);
}

bool write_png_path(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1 || path.empty()) return false;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code form does not throw on a filesystem error; if the folder could not be made,
    // the open below fails instead.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = WriteStages(f, pixels, width, height);
    // Buffered bytes may reach the disk only at the close, so a failing close also makes the
    // result false.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}
