// TBitmap, BitmapLoader and CBitmap32: BMP-layout blocks, frames and the 32-bit working bitmap.
#include "runner/graphics_api/TBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns image data into bitmaps and back. TBitmap owns one block, a 52-byte header laid out like
// that of a BMP file without its two signature bytes, followed by the pixel rows. BitmapLoader
// keeps such a block and hands out copies as frames. CBitmap32 holds 32-bit words with alpha in
// the top byte; it is filled from a bitmap's rows, can then lose its background, be softened,
// stretched or given new alpha, and is written out by ToTBitmap. Factories return new objects that
// the caller must delete, and unusable input gives an invalid CBitmap32, which the editing methods
// leave alone.
uint32_t Rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Wr32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Wr16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A zeroed 52-byte header for a 32-bit block of w x h.
void WriteHeader(uint8_t* b, int w, int h, int bits) {
    std::memset(b, 0, kBitmapHeaderSize);
    // Field offsets are those of a BMP file less 2: pixel offset at 8, info header size at 12,
    // width at 16, height at 20, planes at 24, bits per pixel at 26.
    Wr32(b + 8, kBitmapHeaderSize);
    Wr32(b + 12, 40);
    Wr32(b + 16, uint32_t(w));
    Wr32(b + 20, uint32_t(h));
    Wr16(b + 24, 1);
    Wr16(b + 26, uint16_t(bits));
}

} // namespace

TBitmap* TBitmap::Create() { return new TBitmap; }

// The block is freed with delete[], so one passed to SetFromBlock must come from new[].
TBitmap::~TBitmap() { delete[] block; }

int TBitmap::FormatFromBits(int bits) {
    switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 15: return 4;
    case 16: return 5;
    case 24: return 6;
    // Depths not listed, 32 and 0 among them, count as 32-bit.
    default: return 7;
    }
}

// Rows here have no padding, unlike those in a BMP file: 5 pixels of 24 bits take 15 bytes, not
// 16.
int TBitmap::StrideFor(int f, int w) {
    switch (f) {
    case 1: return w / 8;
    case 2: return w / 2;
    case 3: return w;
    case 4:
    case 5: return w * 2;
    case 6: return w * 3;
    default: return w * 4;
    }
}

// Set size and format before the first Lock: the setters recompute the stride, but a block that
// already exists keeps its size.
void TBitmap::SetWidth(int w) {
    width = w;
    ++changes;
    stride = StrideFor(format, width);
}

void TBitmap::SetHeight(int h) {
    height = h;
    ++changes;
    stride = StrideFor(format, width);
}

void TBitmap::SetPixelFormat(int f) {
    format = f;
    ++changes;
    stride = StrideFor(format, width);
}

// The block is made on the first call from the current stride and height, zeroed, with negative
// sizes counted as 0. The row isn't checked, so it must lie between 0 and height - 1.
uint8_t* TBitmap::Lock(int row, uint8_t** rowAddress, int* outStride) {
    if (!block) {
        size_t size = size_t(std::max(stride, 0)) * size_t(std::max(height, 0)) + kBitmapHeaderSize;
        block = new uint8_t[size]();
        blockSize = size;
        Wr32(block + 8, kBitmapHeaderSize);
        pixels = block + kBitmapHeaderSize;
    }
    if (rowAddress) *rowAddress = pixels + size_t(stride) * size_t(row);
    if (outStride) *outStride = stride;
    return pixels;
}

// Takes ownership of newBlock and reads size and pixel offset from its header, so these must be
// filled in. The pixels are taken as 32-bit whatever depth the header names.
void TBitmap::SetFromBlock(uint8_t* newBlock, size_t size) {
    delete[] block;
    block = newBlock;
    blockSize = size;
    width = int(Rd32(block + 16));
    height = int(Rd32(block + 20));
    format = 7;
    stride = width * 4;
    pixels = block + Rd32(block + 8);
    ++changes;
}

void TBitmap::Assign(const IBitmap* other) {
    // The own block goes first, so other must be a different object.
    delete[] block;
    block = nullptr;
    pixels = nullptr;
    blockSize = 0;
    const auto* o = dynamic_cast<const TBitmap*>(other);
    // Another kind of IBitmap can't be copied; the block is gone by then, while width and height
    // keep their old values.
    if (!o) return;
    width = o->width;
    height = o->height;
    if (o->block) {
        block = new uint8_t[o->blockSize];
        std::memcpy(block, o->block, o->blockSize);
        blockSize = o->blockSize;
        // The pixels keep their distance from the start of the block, whatever offset the header
        // gives.
        pixels = block + (o->pixels - o->block);
        // The depth is read from the two header bytes, low byte first, not from the format of
        // other: 24 gives 6, 32 gives 7.
        format = FormatFromBits(int(block[26] | block[27] << 8));
        stride = StrideFor(format, width);
    }
    ++changes;
}

// Size and format stay, so the next Lock makes a new zeroed block of the same shape.
void TBitmap::Release() {
    delete[] block;
    block = nullptr;
    pixels = nullptr;
    blockSize = 0;
    ++changes;
}

// The input is checked and the new block finished before any member changes, so a false return
// leaves the bitmap as it was.
bool TBitmap::LoadFromStream(const uint8_t* data, size_t size) {
    if (!data || size < 2 + kBitmapHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
    const uint8_t* h = data + 2;  // the block starts after the signature
    size_t hsize = size - 2;
    uint32_t offset = Rd32(h + 8);
    int32_t w = int32_t(Rd32(h + 16)), ht = int32_t(Rd32(h + 20));
    int bits = h[26] | h[27] << 8;
    // A height below zero, which BMP uses for rows stored top first, is refused too. The offset
    // counts from the signature and must be at least 2 for the subtraction below.
    if (w <= 0 || ht <= 0 || w > 65536 || ht > 65536 || offset < 2) return false;
    int fmt = FormatFromBits(bits);
    // File rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31)
    // / 32 * 4 = 16 bytes.
    size_t rowBytes = (size_t(w) * size_t(bits) + 31) / 32 * 4;
    size_t pixStart = size_t(offset) - 2;
    // The first test must come first, as it keeps hsize - pixStart from wrapping below zero.
    if (pixStart > hsize || rowBytes * size_t(ht) > hsize - pixStart) return false;
    // 8-bit images are widened to 32 bits, so no colour table has to be kept.
    int outFmt = fmt == 3 ? 7 : fmt;
    int outStride = StrideFor(outFmt, w);
    size_t newSize = kBitmapHeaderSize + size_t(outStride) * size_t(ht);
    auto* nb = new uint8_t[newSize]();
    std::memcpy(nb, h, kBitmapHeaderSize);
    Wr32(nb + 8, kBitmapHeaderSize + 2);
    if (fmt == 3) {
        // 8-bit: each index takes its entry of the colour table after the 40-byte header.
        Wr16(nb + 26, 32);
        const uint8_t* table = h + kBitmapHeaderSize;
        // The table has at most 256 entries of 4 bytes and ends where the pixels start, so a short
        // table isn't read past its end.
        size_t tableBytes = std::min<size_t>(1024, pixStart > kBitmapHeaderSize ? pixStart - kBitmapHeaderSize : 0);
        for (int y = 0; y < ht; ++y) {
            // BMP stores the bottom row first; ht - 1 - y turns that round, so row 0 of the block
            // is the top one.
            const uint8_t* src = h + pixStart + rowBytes * size_t(ht - 1 - y);
            uint8_t* dst = nb + kBitmapHeaderSize + size_t(outStride) * size_t(y);
            for (int x = 0; x < w; ++x) {
                size_t e = size_t(src[x]) * 4;
                uint8_t b = 0, g = 0, r = 0;
                // An index past the end of the table gives opaque black. Three bytes are enough,
                // since the fourth of an entry isn't used.
                if (e + 3 <= tableBytes) {
                    b = table[e];
                    g = table[e + 1];
                    r = table[e + 2];
                }
                dst[4 * x] = b;
                dst[4 * x + 1] = g;
                dst[4 * x + 2] = r;
                dst[4 * x + 3] = 255;
            }
        }
    } else {
        // Drops the padding of the file row: for 5 pixels of 24 bits, 15 of the 16 bytes are
        // copied.
        size_t copy = std::min(size_t(outStride), rowBytes);
        for (int y = 0; y < ht; ++y)
            std::memcpy(nb + kBitmapHeaderSize + size_t(outStride) * size_t(y), h + pixStart + rowBytes * size_t(ht - 1 - y),
                        copy);
    }
    delete[] block;
    block = nb;
    blockSize = newSize;
    pixels = nb + kBitmapHeaderSize;
    width = w;
    height = ht;
    format = outFmt;
    stride = outStride;
    ++changes;
    return true;
}

// Copies the pixels, so the caller keeps its array; null leaves the image zeroed. The header must
// be complete because SetFromBlock later reads the size from it.
BitmapLoader* BitmapLoader::Create(const uint32_t* pixels, int width, int height) {
    auto* l = new BitmapLoader;
    l->blockSize = kBitmapHeaderSize + size_t(width) * size_t(height) * 4;
    l->block = new uint8_t[l->blockSize]();
    WriteHeader(l->block, width, height, 32);
    if (pixels) std::memcpy(l->block + kBitmapHeaderSize, pixels, size_t(width) * size_t(height) * 4);
    l->frameCount = 1;
    return l;
}

TBitmap* BitmapLoader::GetFrame(int index) const {
    if (index < 0 || index >= frameCount) return nullptr;
    // Each call needs its own copy, because SetFromBlock hands the block to the new TBitmap, which
    // frees it.
    auto* copy = new uint8_t[blockSize];
    std::memcpy(copy, block, blockSize);
    TBitmap* b = TBitmap::Create();
    b->SetFromBlock(copy, blockSize);
    return b;
}

void CBitmap32::Allocate(int w, int h) {
    delete[] pixels_;
    width_ = w;
    height_ = h;
    // The byte count is an int, so w * h * 4 has to stay below 2^31. The pixels start as zero,
    // which is transparent black.
    dataSize_ = w * h * 4;
    pixels_ = new uint32_t[size_t(w) * size_t(h)]();
    valid_ = 1;
}

// A deep copy, so both objects can free their own pixels. An invalid source gives an invalid copy
// that still carries its width and height.
CBitmap32::CBitmap32(const CBitmap32& other) {
    valid_ = other.valid_;
    width_ = other.width_;
    height_ = other.height_;
    if (other.valid_ && other.pixels_) {
        dataSize_ = other.dataSize_;
        pixels_ = new uint32_t[size_t(width_) * size_t(height_)];
        std::memcpy(pixels_, other.pixels_, size_t(dataSize_));
    } else {
        valid_ = 0;
    }
}

CBitmap32* CBitmap32::CBitmap32Part(const CBitmap32& src, int x, int y, int w, int h) {
    auto* b = new CBitmap32;
    // Negative positions and empty sizes give an invalid bitmap.
    if (!src.valid_ || x < 0 || y < 0 || w <= 0 || h <= 0 || src.width_ < x + w || src.height_ < y + h) return b;
    b->Allocate(w, h);
    // Row by row, because the source rows are longer than w: with x = 2, y = 1 and a source width
    // of 10, the first row starts at word 12.
    for (int r = 0; r < h; ++r)
        std::memcpy(b->pixels_ + size_t(r) * size_t(w), src.pixels_ + size_t(y + r) * size_t(src.width_) + size_t(x),
                    size_t(w) * 4);
    return b;
}

CBitmap32* CBitmap32::CBitmap32Filled(int w, int h, uint32_t colour) {
    auto* b = new CBitmap32;
    b->Allocate(std::max(w, 1), std::max(h, 1));
    // Script colours have red in the low byte, the pixels here have blue there, so the two are
    // swapped: 0x0000FF becomes 0xFFFF0000.
    uint32_t c = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    std::fill(b->pixels_, b->pixels_ + size_t(b->width_) * size_t(b->height_), c);
    return b;
}

// The words are copied unchanged, alpha included.
CBitmap32* CBitmap32::FromARGB(const uint32_t* pixels, int w, int h) {
    auto* b = new CBitmap32;
    if (!pixels || w <= 0 || h <= 0) return b;
    b->Allocate(w, h);
    std::memcpy(b->pixels_, pixels, size_t(w) * size_t(h) * 4);
    return b;
}

// Reads 24-bit and 32-bit bitmaps (formats 6 and 7) and makes each pixel opaque, even when the
// source has an alpha byte.
CBitmap32* CBitmap32::CBitmap32Opaque(IBitmap* bitmap, bool removeBack, bool smooth) {
    auto* b = new CBitmap32;
    int f = bitmap ? bitmap->GetPixelFormat() : 0;
    if (f != 6 && f != 7) return b;
    int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return b;
    b->Allocate(w, h);
    int bpp = f == 6 ? 3 : 4;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = nullptr;
        int stride = 0;
        bitmap->Lock(y, &row, &stride);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x) * size_t(bpp);
            // The bytes lie in the order blue, green, red; a fourth byte is skipped through bpp.
            b->pixels_[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
        bitmap->Unlock();
    }
    if (removeBack) {
        b->RemoveBack();
        // Smoothing works outward from transparent pixels, and with alpha forced to 255 only
        // RemoveBack can have made some.
        if (smooth) b->SmoothEdges();
    }
    return b;
}

// Unlike CBitmap32Opaque, this copies whole words and so keeps the source alpha, which is why it
// takes format 7 alone.
CBitmap32* CBitmap32::CBitmap32FromPixels(IBitmap* bitmap, bool removeBack, bool smooth) {
    auto* b = new CBitmap32;
    if (!bitmap || bitmap->GetPixelFormat() != 7) return b;
    int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return b;
    b->Allocate(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = nullptr;
        int stride = 0;
        bitmap->Lock(y, &row, &stride);
        std::memcpy(b->pixels_ + size_t(y) * size_t(w), row, size_t(w) * 4);
        bitmap->Unlock();
    }
    if (removeBack) {
        b->RemoveBack();
        if (smooth) b->SmoothEdges();
    }
    return b;
}

CBitmap32* CBitmap32::CBitmap32FromImage(IBitmap* bitmap, bool removeBack, bool smooth) {
    int f = bitmap ? bitmap->GetPixelFormat() : 0;
    if (f == 6 || f == 7) return CBitmap32Opaque(bitmap, removeBack, smooth);
    TBitmap copy;
    // Assign derives the format from the header's depth, which may turn out to be 6 or 7; if not,
    // CBitmap32Opaque returns an invalid bitmap.
    if (bitmap) copy.Assign(bitmap);
    return CBitmap32Opaque(&copy, removeBack, smooth);
}

// With keepAlpha set, a 24-bit bitmap gives an invalid result, since the alpha path accepts just
// format 7.
CBitmap32* CBitmap32::CBitmap32FromImageAlpha(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha) {
    return keepAlpha ? CBitmap32FromPixels(bitmap, removeBack, smooth) : CBitmap32FromImage(bitmap, removeBack, smooth);
}

uint32_t MergeColourRounded(uint32_t c1, uint32_t c2, double t) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        // t = 0 gives c1 and t = 1 gives c2. Channels 0 and 255 at t = 0.5 make 127.5, which
        // llrint rounds to 128. The loop ends before the top byte, so that stays 0.
        double v = double((c1 >> s) & 0xFF) * (1.0 - t) + double((c2 >> s) & 0xFF) * t;
        out |= (uint32_t(std::llrint(v)) & 0xFF) << s;
    }
    return out;
}

CBitmap32* CBitmap32::CBitmap32Gradient(int w, int h, uint32_t c1, uint32_t c2, int kind) {
    int bw = std::max(w, 1), bh = std::max(h, 1);
    std::vector<uint32_t> col(size_t(bw) * size_t(bh), 0);  // script colours
    double W = w, H = h;
    auto at = [&](int x, int y) -> uint32_t& { return col[size_t(y) * size_t(bw) + size_t(x)]; };
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            switch (kind) {
            // The divisor is the full width, so the last column stops short of c2: a width of 4
            // gives 0, 0.25, 0.5 and 0.75.
            case 0: at(x, y) = MergeColourRounded(c1, c2, x / W); break;
            case 1: at(x, y) = MergeColourRounded(c1, c2, y / H); break;
            case 2: {
                // m is the distance to the nearest edge. In an 8 x 8 image pixel (3, 3) has m = 3,
                // and 3 / 4 gives 0.75.
                double m = std::min(std::min(double(x), W - 1 - x), std::min(double(y), H - 1 - y));
                at(x, y) = MergeColourRounded(c1, c2, m / (std::min(W, H) / 2));
                break;
            }
            case 3: at(x, y) = c1 & 0xFFFFFF; break;
            case 4: at(x, y) = MergeColourRounded(c1, c2, std::min(double(x), W - 1 - x) / (W / 2)); break;
            case 5: at(x, y) = MergeColourRounded(c1, c2, std::min(double(y), H - 1 - y) / (H / 2)); break;
            default: break;
            }
        }
    if (kind == 3) {
        double r = std::min(W, H) / 2;
        // Draws ever smaller ellipses from the outside in, each over the last, so the order of i
        // matters. The corners outside the first one keep the c1 laid down above.
        for (int i = 0; i < r; ++i) {
            uint32_t c = MergeColourRounded(c1, c2, i / r);
            double rx = (W - 2 * i) / 2, ry = (H - 2 * i) / 2;
            for (int y = i; y < h - i && y < bh; ++y)
                for (int x = i; x < w - i && x < bw; ++x) {
                    double dx = (x - W / 2) / rx, dy = (y - H / 2) / ry;
                    if (dx * dx + dy * dy <= 1) at(x, y) = c;
                }
        }
    }
    TBitmap tb;
    // Format and size have to be set before the first Lock, which sizes the block by them.
    tb.SetPixelFormat(6);
    tb.SetWidth(bw);
    tb.SetHeight(bh);
    for (int y = 0; y < bh; ++y) {
        uint8_t* row = nullptr;
        int stride = 0;
        tb.Lock(y, &row, &stride);
        for (int x = 0; x < bw; ++x) {
            uint32_t c = at(x, y);
            // Script colours carry blue in bits 16 to 23, and CBitmap32Opaque expects blue as the
            // first byte.
            row[3 * x] = uint8_t(c >> 16);     // blue
            row[3 * x + 1] = uint8_t(c >> 8);  // green
            row[3 * x + 2] = uint8_t(c);       // red
        }
    }
    return CBitmap32Opaque(&tb, false, false);
}

void CBitmap32::SetAlphaFrom(const CBitmap32& other) {
    if (!valid_ || !other.valid_) return;
    // Just the area both bitmaps share is changed; the rest keeps its alpha.
    int w = std::min(width_, other.width_), h = std::min(height_, other.height_);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            uint32_t o = other.pixels_[size_t(y) * size_t(other.width_) + size_t(x)];
            uint32_t lum = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
            // The mean of the other bitmap's colours acts as a mask that can lower alpha but not
            // raise it: (90, 120, 30) gives 80, so alpha 255 drops to 80 and 50 stays 50.
            uint32_t a = std::min(p >> 24, lum);
            p = (p & 0x00FFFFFFu) | a << 24;
        }
}

void CBitmap32::Stretch(int newW, int newH) {
    if (!valid_ || (newW == width_ && newH == height_) || newW <= 0 || newH <= 0) return;
    auto* np = new uint32_t[size_t(newW) * size_t(newH)]();
    for (int y = 0; y < newH; ++y)
        for (int x = 0; x < newW; ++x) {
            // Takes the nearest source pixel by rounding down: from width 2 to 4 the columns are
            // 0, 0, 1, 1. The 64-bit product can't overflow for large sizes.
            int sx = int(int64_t(width_) * x / newW), sy = int(int64_t(height_) * y / newH);
            if (sx < width_ && sy < height_) np[size_t(y) * size_t(newW) + size_t(x)] = pixels_[size_t(sy) * size_t(width_) + size_t(sx)];
        }
    delete[] pixels_;
    pixels_ = np;
    width_ = newW;
    height_ = newH;
    dataSize_ = newW * newH * 4;
}

// Right and bottom are the last visible column and row, not one past them. The box starts inside
// out, so a fully transparent 10 x 10 image returns 9, 9, 0, 0. The caller owns the result.
BitmapBBox* CBitmap32::GetBBox() const {
    auto* b = new BitmapBBox{0, 0, 0, 0};
    if (!valid_ || width_ <= 0 || height_ <= 0) return b;
    *b = BitmapBBox{width_ - 1, height_ - 1, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (pixels_[size_t(y) * size_t(width_) + size_t(x)] >> 24) {
                b->left = std::min(b->left, x);
                b->top = std::min(b->top, y);
                b->right = std::max(b->right, x);
                b->bottom = std::max(b->bottom, y);
            }
    return b;
}

TBitmap* CBitmap32::ToTBitmap() const {
    TBitmap* t = TBitmap::Create();
    t->SetPixelFormat(7);
    t->SetWidth(width_);
    t->SetHeight(height_);
    if (!valid_) return t;
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = nullptr;
        int stride = 0;
        t->Lock(y, &row, &stride);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
            // Bits 16 to 23 go out first, the reverse of the order CBitmap32Opaque reads, so
            // reading the result back with it swaps red and blue.
            row[4 * x] = uint8_t(p >> 16);
            row[4 * x + 1] = uint8_t(p >> 8);
            row[4 * x + 2] = uint8_t(p);
            row[4 * x + 3] = uint8_t(p >> 24);
        }
    }
    return t;
}

void CBitmap32::RemoveBack() {
    if (!valid_ || width_ <= 0 || height_ <= 0) return;
    // The bottom left pixel names the background colour. Every pixel with exactly that colour
    // loses its alpha, even inside the picture.
    uint32_t back = pixels_[size_t(height_ - 1) * size_t(width_)] & 0x00FFFFFFu;
    for (int i = 0; i < width_ * height_; ++i)
        if ((pixels_[i] & 0x00FFFFFFu) == back) pixels_[i] &= 0x00FFFFFFu;
    // Cleared pixels still hold the background colour, which texture filtering would mix into the
    // visible edge.
    BleedTransparent();
}

void CBitmap32::BleedTransparent() {
    if (!valid_) return;
    // Pixels changed in this pass keep alpha 0 and so never serve as sources.
    auto px = [&](int x, int y) -> uint32_t& { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (px(x, y) >> 24) continue;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            // Takes the colour of the first visible neighbour in the order left, right, above,
            // below; a pixel without one keeps its own colour, so the bleed is one pixel deep.
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width_ || ny[k] >= height_) continue;
                uint32_t n = px(nx[k], ny[k]);
                if (n >> 24) {
                    px(x, y) = n & 0x00FFFFFFu;
                    break;
                }
            }
        }
}

// Each transparent pixel takes 32 off the alpha of the visible pixels around it, diagonals
// included, so the effect adds up: an opaque pixel touching three transparent ones ends at 255 -
// 96 = 159.
void CBitmap32::SmoothEdges() {
    if (!valid_) return;
    auto px = [&](int x, int y) -> uint32_t& { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (px(x, y) >> 24) continue;
            for (int j = std::max(0, y - 1); j <= std::min(height_ - 1, y + 1); ++j)
                for (int i = std::max(0, x - 1); i <= std::min(width_ - 1, x + 1); ++i) {
                    uint32_t a = px(i, j) >> 24;
                    // Alpha below 32 is left alone, which also prevents a wrap below zero. An
                    // opaque pixel bottoms out at 255 - 7 * 32 = 31 and so isn't taken for
                    // transparent later in the same scan.
                    if (a >= 32) px(i, j) = (px(i, j) & 0x00FFFFFFu) | (a - 32) << 24;
                }
        }
}
