// Bitmaps in a BMP memory layout (TBitmap), the frame loader (BitmapLoader) and the 32-bit working bitmap (CBitmap32).
#pragma once

#include <cstddef>
#include <cstdint>

// Declares bitmap types for two jobs: TBitmap holds an image behind the IBitmap interface, and
// CBitmap32 holds 32-bit pixels in a buffer of its own for image work. BitmapLoader keeps a block
// of its own and hands out TBitmap objects by frame index. Several static CBitmap32 makers start
// from an IBitmap, and ToTBitmap goes back the other way. Buffers are held by raw pointers, so the
// destructors and copy rules decide who frees what.
class IBitmap {
public:
    virtual ~IBitmap() = default;
    // Reads a BMP file image (from its "BM" signature); false when it is not one or is malformed.
    virtual bool LoadFromStream(const uint8_t* data, size_t size) = 0;
    virtual void SetWidth(int w) = 0;
    virtual int GetWidth() const = 0;
    virtual void SetHeight(int h) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetPixelFormat(int format) = 0;
    virtual int GetPixelFormat() const = 0;
    virtual uint8_t* Lock(int row, uint8_t** rowAddress, int* stride) = 0;
    virtual void Unlock() = 0;
    virtual void Assign(const IBitmap* other) = 0;
    virtual void Release() = 0;
    virtual int GetFlags() const = 0;
    virtual void SetFromBlock(uint8_t* block, size_t size) = 0;
};

constexpr int kBitmapHeaderSize = 52;

struct TBitmap : IBitmap {
    uint8_t* block = nullptr;
    int flags = 0;
    uint8_t* pixels = nullptr;
    size_t blockSize = 0;
    int format = 7;
    int width = 0, height = 0;
    int stride = 0;
    int changes = -1;

    static TBitmap* Create();
    ~TBitmap() override;
    bool LoadFromStream(const uint8_t* data, size_t size) override;
    void SetWidth(int w) override;
    int GetWidth() const override { return width; }
    void SetHeight(int h) override;
    int GetHeight() const override { return height; }
    void SetPixelFormat(int f) override;
    int GetPixelFormat() const override { return format; }
    uint8_t* Lock(int row, uint8_t** rowAddress, int* outStride) override;
    // Does nothing for a TBitmap, so ending a Lock changes no state here; another IBitmap type may
    // still need the call.
    void Unlock() override {}
    void Assign(const IBitmap* other) override;
    void Release() override;
    int GetFlags() const override { return flags; }
    void SetFromBlock(uint8_t* newBlock, size_t size) override;

    static int FormatFromBits(int bits);
    static int StrideFor(int format, int width);
};

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsMultiFrame() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual TBitmap* GetFrame(int index) const = 0;
};

struct BitmapLoader : IBitmapLoader {
    uint8_t* block = nullptr;
    size_t blockSize = 0;
    int frameCount = 1;

    static BitmapLoader* Create(const uint32_t* pixels, int width, int height);
    // The block must be null or come from new[], because it is released with delete[].
    ~BitmapLoader() override { delete[] block; }
    // Stays false whatever frameCount holds.
    bool IsMultiFrame() const override { return false; }
    int GetFrameCount() const override { return frameCount; }
    TBitmap* GetFrame(int index) const override;
};

struct BitmapBBox {
    int left, top, right, bottom;
};

class CBitmap32 {
public:
    CBitmap32() = default;
    // Declared by hand because the destructor deletes pixels_: a memberwise copy would leave two
    // bitmaps deleting the same buffer.
    CBitmap32(const CBitmap32& other);
    // Deleted because a memberwise assignment would share one buffer between two owners and also
    // lose the buffer already held here.
    CBitmap32& operator=(const CBitmap32& other) = delete;
    virtual ~CBitmap32() { delete[] pixels_; }

    static CBitmap32* CBitmap32Part(const CBitmap32& source, int x, int y, int w, int h);
    static CBitmap32* CBitmap32Filled(int w, int h, uint32_t colour);
    static CBitmap32* CBitmap32Opaque(IBitmap* bitmap, bool removeBack, bool smooth);
    static CBitmap32* CBitmap32FromPixels(IBitmap* bitmap, bool removeBack, bool smooth);
    static CBitmap32* CBitmap32FromImage(IBitmap* bitmap, bool removeBack, bool smooth);
    static CBitmap32* CBitmap32FromImageAlpha(IBitmap* bitmap, bool removeBack, bool smooth, bool keepAlpha);
    static CBitmap32* CBitmap32Gradient(int w, int h, uint32_t c1, uint32_t c2, int kind);
    // A bitmap over a copy of width x height ARGB pixels.
    static CBitmap32* FromARGB(const uint32_t* pixels, int w, int h);

    bool IsValid() const { return valid_ != 0; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // Hands out the bitmap's own buffer, not a copy: it dies with the bitmap and the caller must
    // not delete it. It is null for a default-constructed bitmap, and dataSize may be null when
    // the size is not wanted.
    uint32_t* GetData(int* dataSize) const {
        if (dataSize) *dataSize = dataSize_;
        return pixels_;
    }
    void SetAlphaFrom(const CBitmap32& other);
    void Stretch(int newW, int newH);
    BitmapBBox* GetBBox() const;
    TBitmap* ToTBitmap() const;
    void RemoveBack();
    void BleedTransparent();
    void SmoothEdges();

private:
    void Allocate(int w, int h);

    // Zero until something sets it, so a default-constructed bitmap answers false from IsValid.
    uint8_t valid_ = 0;
    int width_ = 0, height_ = 0;
    int dataSize_ = 0;
    uint32_t* pixels_ = nullptr;
};

// Per channel: c1 × (1 − t) + c2 × t rounded to nearest (halves to even), of script colours.
uint32_t MergeColourRounded(uint32_t c1, uint32_t c2, double t);
