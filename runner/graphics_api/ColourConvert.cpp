// Colour conversions and pixel transfers between device textures, the back buffer and memory.
#include "runner/graphics_api/ColourConvert.h"

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TexturesM.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace zb::gfx;

// Converts colours between packed integers and byte triples, in RGB or HSV, and moves 32-bit
// pixels between device textures, the back buffer and plain memory. A packed colour has red in its
// low byte, while the RGB triples of the HSV functions hold blue, green and red in bytes 0, 1 and
// 2; PackRGB puts byte 0 at bits 16 to 23, which restores the packed order. The pixel transfers
// flush the batch first, so that queued drawing comes before the copy, and then clip the
// rectangle. Blocks returned by the reads come from calloc.
void MakeRGB(ColourTriple* t, uint8_t a, uint8_t b, uint8_t c) {
    t->b[0] = a;
    t->b[1] = b;
    t->b[2] = c;
}

void MakeRGBReversed(ColourTriple* t, uint8_t a, uint8_t b, uint8_t c) {
    t->b[2] = a;
    t->b[1] = b;
    t->b[0] = c;
}

uint32_t PackRGB(const ColourTriple& t) { return uint32_t(t.b[0]) << 16 | uint32_t(t.b[1]) << 8 | t.b[2]; }

namespace {

// Truncates, then clamps to 0 to 255, so callers add 0.5 to round: 84.6 + 0.5 becomes 85.
uint8_t ToByte(double v) {
    double t = std::trunc(v);
    return uint8_t(t < 0 ? 0 : (t > 255 ? 255 : t));
}

} // namespace

// The 360 degrees of hue are scaled to one byte. Pure green has mx 1, delta 1 and hue 120, and 120
// * 255 / 360 + 0.5 = 85.5 is stored as 85.
ColourTriple RGBToHSV(const ColourTriple& rgb) {
    float r = float(rgb.b[2] / 255.0), g = float(rgb.b[1] / 255.0), b = float(rgb.b[0] / 255.0);
    float mx = r, mn = r;
    if (g > mx) mx = g;
    if (g < mn) mn = g;
    if (b > mx) mx = b;
    if (b < mn) mn = b;
    float delta = mx - mn;
    float s = 0.0f, h = 0.0f;
    // Black would divide by zero here, and a grey, with delta 0, would do so in the hue step; both
    // keep hue 0.
    if (mx != 0.0f) {
        s = delta / mx;
        if (s != 0.0f) {
            if (r == mx) h = float(double(g - b) * 60.0 / double(delta));
            else if (g == mx) h = float(double(b - r) * 60.0 / double(delta) + 120.0);
            else h = float(double(r - g) * 60.0 / double(delta) + 240.0);
            // With red largest and blue above green the angle is negative: magenta gives -60,
            // which becomes 300.
            if (h < 0.0f) h = float(double(h) + 360.0);
        }
    }
    ColourTriple out;
    MakeRGB(&out, ToByte(double(h) * 255.0 / 360.0 + 0.5), ToByte(double(s) * 255.0 + 0.5),
            ToByte(double(mx) * 255.0 + 0.5));
    return out;
}

ColourTriple HSVToRGB(const ColourTriple& hsv) {
    float H = float(hsv.b[0] * 360.0 / 255.0);
    // Hue byte 255 is a full turn and means the same as 0. Left at 360, i would be 6 and the
    // default case would make magenta instead of red.
    if (H == 360.0f) H = 0.0f;
    float S = float(hsv.b[1] / 255.0), V = float(hsv.b[2] / 255.0);
    double r, g, b;
    if (S == 0.0f) {
        r = g = b = V;
    } else {
        // i is the 60 degree sector and f the way through it; p is the lowest channel, q falls and
        // t rises across the sector. Hue byte 85 gives H = 120, i = 2 and f = 0, so full S and V
        // return pure green.
        double h6 = double(H) / 60.0;
        int i = int(h6);
        double f = h6 - i;
        double p = (1.0 - S) * V, q = (1.0 - f * S) * V, t = (1.0 - (1.0 - f) * S) * V;
        switch (i) {
        case 0: r = V; g = t; b = p; break;
        case 1: r = q; g = V; b = p; break;
        case 2: r = p; g = V; b = t; break;
        case 3: r = p; g = q; b = V; break;
        case 4: r = t; g = p; b = V; break;
        default: r = V; g = p; b = q; break;
        }
    }
    ColourTriple out;
    MakeRGBReversed(&out, ToByte(r * 255.0 + 0.5), ToByte(g * 255.0 + 0.5), ToByte(b * 255.0 + 0.5));
    return out;
}

ColourTriple ColourToHSV(uint32_t colour) {
    ColourTriple rgb;
    MakeRGBReversed(&rgb, uint8_t(colour & 0xFF), uint8_t(colour >> 8 & 0xFF), uint8_t(colour >> 16 & 0xFF));
    return RGBToHSV(rgb);
}

uint32_t HSVToColour(const ColourTriple& hsv) {
    return PackRGB(HSVToRGB(hsv));
}

// Blends the three low bytes and leaves the top byte 0. An amount of 0 gives c1 and 1 gives c2;
// keep it in that range, since it is not clamped and a sum above 255 is cut to its low eight bits.
// Bytes 0 and 255 at 0.5 make 127.5, stored as 128.
uint32_t MergeColour(uint32_t c1, uint32_t c2, float amount) {
    float u = 1.0f - amount;
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        double v = double((c1 >> s) & 0xFF) * double(u) + double((c2 >> s) & 0xFF) * double(amount);
        long long r = std::llrint(v);  // nearest, halves to even
        out |= (uint32_t(r) & 0xFF) << s;
    }
    return out;
}

namespace {

// Zeroed, so the part of a block that no copy reaches has colour and alpha 0.
uint32_t* NewBlock(int w, int h) {
    return static_cast<uint32_t*>(std::calloc(size_t(w) * size_t(h), 4));
}

// Copies a w x h rectangle at (x, y) of a device texture into the block's top-left (row pitch bw).
void CopyOut(const Texture* t, int x, int y, int w, int h, uint32_t* block, int bw) {
    for (int r = 0; r < h; ++r)
        std::memcpy(block + size_t(r) * size_t(bw), t->Pixels() + size_t(y + r) * size_t(t->Width()) + size_t(x),
                    size_t(w) * 4);
}

} // namespace

uint32_t* GR_D3D_ReadScreenPixels(int boundWidth, int boundHeight, int x, int y, int* width, int* height) {
    BatchFlush();
    if (!g_GfxDevice) return nullptr;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // With a bound of 640, x = 600 and a width of 100, 40 columns are left.
    int w = std::min(*width, boundWidth - x), h = std::min(*height, boundHeight - y);
    if (w <= 0 || h <= 0) return nullptr;
    Texture* src;
    DeviceTexture* surface = GR_D3D_CurrentTarget(0);
    if (surface) {
        if (!DeviceTexture_Ensure(surface)) return nullptr;
        src = surface->texture;
    } else {
        src = g_GfxDevice->BackBuffer();
    }
    // Cut to the real source as well. The caller's width and height are overwritten with the
    // outcome, which is also the row pitch of the block.
    w = std::min(w, src->Width() - x);
    h = std::min(h, src->Height() - y);
    *width = w;
    *height = h;
    if (w <= 0 || h <= 0) return nullptr;
    uint32_t* block = NewBlock(w, h);
    if (!block) return nullptr;
    CopyOut(src, x, y, w, h, block, w);
    return block;
}

// The block keeps the requested size even when the texture covers less: 64 x 64 asked at x = 48 of
// a 64 x 64 texture fills 16 columns and leaves the other 48 zero. A rectangle wholly past the
// right or bottom edge gives null.
uint32_t* GR_Texture_ReadPixels(DeviceTexture* t, int x, int y, int width, int height) {
    BatchFlush();
    if (!t || !g_GfxDevice || width < 1 || height < 1) return nullptr;
    if (!DeviceTexture_Ensure(t)) return nullptr;
    x = std::max(x, 0);
    y = std::max(y, 0);
    int cw = std::min(width, t->texture->Width() - x), ch = std::min(height, t->texture->Height() - y);
    if (cw <= 0 || ch <= 0) return nullptr;
    uint32_t* block = NewBlock(width, height);
    if (!block) return nullptr;
    CopyOut(t->texture, x, y, cw, ch, block, width);
    return block;
}

uint32_t* GR_Texture_ReadPixels2(DeviceTexture* t, int x, int y, int width, int height) {
    return GR_Texture_ReadPixels(t, x, y, width, height);
}

void GR_Texture_WritePixels(DeviceTexture* t, int x, int y, int width, int height, const uint32_t* pixels) {
    BatchFlush();
    if (!t || !pixels || !g_GfxDevice || width <= 0 || height <= 0) return;
    if (!DeviceTexture_Ensure(t)) return;
    // A negative origin moves to 0, yet the source is still read from its first pixel.
    x = std::max(x, 0);
    y = std::max(y, 0);
    Texture* d = t->texture;
    int cw = std::min(width, d->Width() - x), ch = std::min(height, d->Height() - y);
    if (cw <= 0 || ch <= 0) return;
    for (int r = 0; r < ch; ++r)
        std::memcpy(d->Pixels() + size_t(y + r) * size_t(d->Width()) + size_t(x), pixels + size_t(r) * size_t(width),
                    size_t(cw) * 4);
    if (!(t->flags & kTexManagedPool)) t->flags |= kTexRenderedInto;
}

void GR_Surface_Copy(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int width, int height) {
    BatchFlush();
    if (!dst || !src || !g_GfxDevice) return;
    if (!DeviceTexture_Ensure(dst) || !DeviceTexture_Ensure(src)) return;
    // Cutting one side's origin moves the other's by the same amount, so pixels stay paired: sx =
    // -4, dx = 10, width 20 becomes sx = 0, dx = 14, width 16.
    if (sx < 0) { dx -= sx; width += sx; sx = 0; }
    if (sy < 0) { dy -= sy; height += sy; sy = 0; }
    if (dx < 0) { sx -= dx; width += dx; dx = 0; }
    if (dy < 0) { sy -= dy; height += dy; dy = 0; }
    width = std::min(width, dst->texture->Width() - dx);
    width = std::min(width, src->texture->Width() - sx);
    height = std::min(height, dst->texture->Height() - dy);
    height = std::min(height, src->texture->Height() - sy);
    if (width < 1 || height < 1) return;
    if (g_GfxDevice->StretchRect(src->texture, Rect{sx, sy, sx + width, sy + height}, dst->texture,
                                 Rect{dx, dy, dx + width, dy + height}, true))
        dst->flags |= kTexRenderedInto;
}

void GR_FreePixelBlock(uint32_t* block) { std::free(block); }

const char* IntToString(const char* text, int number) {
    static std::string buffer;
    buffer = text ? text : "";
    buffer += std::to_string(number);
    return buffer.c_str();
}

uint32_t Colour_SwapRedBlue(uint32_t c) {
    // 0x11223344 becomes 0x11443322; a second call undoes the first.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

void Pixels_SetOpaque(void* pixels, int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    uint8_t* p = static_cast<uint8_t*>(pixels);
    // Counted in 64 bits, because width * height and the byte offset can pass the 32-bit range.
    for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) p[i * 4 + 3] = 255;
}

void Pixels_SwapRedBlue(void* pixels, int32_t width, int32_t height) {
    if (width < 1 || height < 1) return;
    uint8_t* p = static_cast<uint8_t*>(pixels);
    for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i) {
        uint8_t t = p[i * 4];
        p[i * 4] = p[i * 4 + 2];
        p[i * 4 + 2] = t;
    }
}
