// Device textures: creation, on-demand making, uploads, binding, freeing and the render-target stack.
#include "runner/graphics_api/TexturesM.h"

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/ImageDecoders.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zb::gfx;

// Keeps every texture as a record in one linked list, separate from the device texture, which may
// be made later or released and made again. DeviceTexture_Ensure is the central step: binding,
// updating and targeting go through it, and it rebuilds a lacking device texture from the kept
// source bytes or else from the memory copy. The current render targets and a small stack of saved
// ones point at the same records, so freeing or flushing a record has to deal with those pointers
// first.
DeviceTexture* g_DeviceTextures = nullptr;
// A divisor for image sizes, where 1 means full size; GR_Texture_SetGlobalScale keeps it at 1 or
// more.
int g_TextureGlobalScale = 1;

namespace {

constexpr int kTargetLevels = 8;
constexpr int kTargetIndices = 4;
constexpr uint32_t kResultFail = 0x8876086Cu;  // invalid-call result code

struct TargetLevel {
    DeviceTexture* saved[kTargetIndices] = {};
};
TargetLevel s_Stack[kTargetLevels];
// Number of levels in use: entries 0 to s_Depth - 1 are live, and the next push writes at s_Depth.
int s_Depth = 0;
DeviceTexture* s_Current[kTargetIndices] = {};
// The last non-null device texture bound at any stage. It serves only to count texture switches.
Texture* s_LastBound = nullptr;

// Doubles from 1 until v is reached, so 300 gives 512 and anything up to 1 gives 1. When doubling
// would pass largest, largest itself is returned, even if it is not a power of two.
int PowerOfTwo(int v, int largest) {
    int p = 1;
    while (p < v) {
        p *= 2;
        if (p > largest) return largest;
    }
    return p;
}

int BytesPerPixel(const DeviceTexture* t) { return t->format == kTexFormatA4R4G4B4 ? 2 : 4; }

// Reserves four bytes a pixel whatever the format, zeroed, plus 16 spare bytes for alignment. Free
// memBlock, never pixels, which may point inside the block.
bool AllocMemoryCopy(DeviceTexture* t) {
    size_t bytes = size_t(t->width) * size_t(t->height) * 4 + 16;
    t->memBlock = new (std::nothrow) uint8_t[bytes]();
    if (!t->memBlock) return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(t->memBlock);
    // Moves up to the next 16-byte boundary: an address ending in 4 gets 16 - 4 = 12 added, and an
    // aligned one gets 16 & 15 = 0.
    t->pixels = t->memBlock + ((16 - (a & 15)) & 15);
    return true;
}

void Link(DeviceTexture* t) {
    t->next = g_DeviceTextures;
    g_DeviceTextures = t;
}

void Unlink(DeviceTexture* t) {
    // Walks the links rather than the records, so removing the head needs no special case.
    for (DeviceTexture** p = &g_DeviceTextures; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            return;
        }
}

uint32_t Expand4444(uint16_t v) {
    uint32_t a = (v >> 12) & 15, r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
    // Multiplying by 17 repeats the four bits in both halves of the byte: 15 becomes 255 and 8
    // becomes 136.
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

// Copies a block of pixels (rows of srcW pixels of the texture's format) into the device texture.
void UploadRows(DeviceTexture* t, const uint8_t* src, int srcW, int x, int y, int w, int h) {
    Texture* d = t->texture;
    if (!d || !src) return;
    // Only the right and bottom edges are clipped, so x and y must already be zero or more and lie
    // inside the texture.
    w = std::min(w, d->Width() - x);
    h = std::min(h, d->Height() - y);
    int bpp = BytesPerPixel(t);
    for (int row = 0; row < h; ++row) {
        uint32_t* out = d->Pixels() + size_t(y + row) * size_t(d->Width()) + size_t(x);
        // The source is a whole image addressed with the same x and y as the destination, not a
        // cut-out rectangle starting at its first byte.
        const uint8_t* in = src + (size_t(y + row) * size_t(srcW) + size_t(x)) * size_t(bpp);
        if (bpp == 4) {
            std::memcpy(out, in, size_t(w) * 4);
        } else {
            // Device pixels are 32 bits wide, so 16-bit pixels are widened one at a time.
            for (int i = 0; i < w; ++i) {
                uint16_t v;
                std::memcpy(&v, in + 2 * i, 2);
                out[i] = Expand4444(v);
            }
        }
    }
}

// The 16-byte minimum covers the tag and three header words, which DecodeRaw reads without
// checking the size again.
bool IsRaw(const uint8_t* data, size_t size) { return size >= 16 && std::memcmp(data, "RAW ", 4) == 0; }

uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Raw pixels of a "RAW " block in the device's order; false when the block is bad.
bool DecodeRaw(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int* w, int* h, uint32_t* format) {
    uint32_t width = Word(data + 4), height = Word(data + 8), kind = Word(data + 12);
    if (kind > 1 || width == 0 || height == 0 || width > 65536 || height > 65536) return false;
    size_t bpp = kind == 1 ? 2 : 4;
    size_t bytes = size_t(width) * size_t(height) * bpp;
    // The subtraction cannot wrap because IsRaw has already required 16 bytes.
    if (size - 16 < bytes) return false;
    out.assign(data + 16, data + 16 + bytes);
    if (kind == 1) {
        for (size_t i = 0; i < bytes; i += 2) {
            uint16_t v;
            std::memcpy(&v, &out[i], 2);
            // Turns the lowest four bits into the highest: 0x123F becomes 0xF123, which puts alpha
            // where Expand4444 looks for it.
            v = uint16_t((v >> 4) | ((v & 0xF) << 12));
            std::memcpy(&out[i], &v, 2);
        }
    } else {
        // Swaps the first and third byte of each pixel, exchanging red and blue; green and alpha
        // stay in place.
        for (size_t i = 0; i < bytes; i += 4) std::swap(out[i], out[i + 2]);
    }
    *w = int(width);
    *h = int(height);
    *format = kind == 1 ? kTexFormatA4R4G4B4 : kTexFormatA8R8G8B8;
    return true;
}

// Halves a w by h image (its pixels too, when given) once for each power of two of the global texture
// scale, while both sides are 2 or more.
void ApplyGlobalScale(int* w, int* h, uint32_t* px) {
    // At scale 4 a 100 by 60 image goes to 50 by 30 and then 25 by 15. Scale 3 halves only once,
    // because 3 / 2 is already 1.
    for (int s = g_TextureGlobalScale; s > 1; s /= 2) {
        if (*w < 2 || *h < 2) break;
        // Source and destination are the same buffer, and the call needs the old sides, so these
        // are halved only afterwards.
        if (px) Pixels_HalveBox(*w / 2, *h / 2, px, *w, *h, px);
        *w /= 2;
        *h /= 2;
    }
}

// Decodes an encoded image at the global texture scale.
bool DecodeScaled(const uint8_t* data, size_t size, std::vector<uint32_t>& px, int* w, int* h) {
    if (!Image_Decode(data, size, px, w, h)) return false;
    ApplyGlobalScale(w, h, px.data());
    // Drops the tail left over after halving in place.
    px.resize(size_t(*w) * size_t(*h));
    return true;
}

bool MakeDeviceTexture(DeviceTexture* t, int w, int h) {
    t->texture = g_GfxDevice ? g_GfxDevice->CreateTexture(w, h, t->renderTarget) : nullptr;
    return t->texture != nullptr;
}

bool IsSavedTarget(const DeviceTexture* t) {
    for (int l = 0; l < s_Depth; ++l)
        for (DeviceTexture* s : s_Stack[l].saved)
            if (s == t) return true;
    return false;
}

// Gives up only the device side; the record stays and DeviceTexture_Ensure can make the texture
// again. Clearing s_LastBound matters because a later texture could get the same address and its
// first bind would go uncounted.
void ReleaseDevice(DeviceTexture* t) {
    if (!t->texture) return;
    if (s_LastBound == t->texture) s_LastBound = nullptr;
    if (g_GfxDevice) g_GfxDevice->ReleaseTexture(t->texture);
    t->texture = nullptr;
}

// Makes the device texture of an encoded image at the global texture scale; false (and no device
// texture) when it cannot. A PNG at scale 1 is decoded straight into the device texture's pixels.
bool MakeFromEncoded(DeviceTexture* t, const uint8_t* data, size_t size) {
    int w = 0, h = 0;
    if (g_TextureGlobalScale <= 1 && ReadPNG_GetSize(data, size, &w, &h, false)) {
        if (!MakeDeviceTexture(t, w, h)) return false;
        if (!ReadPNG_DecodeInto(data, size, t->texture->Pixels(), w, h)) {
            // A half-made texture must not stay on the record, since DeviceTexture_Ensure takes
            // any non-null texture as finished.
            ReleaseDevice(t);
            return false;
        }
    } else {
        std::vector<uint32_t> px;
        if (!DecodeScaled(data, size, px, &w, &h) || !MakeDeviceTexture(t, w, h)) return false;
        UploadRows(t, reinterpret_cast<const uint8_t*>(px.data()), w, 0, 0, w, h);
    }
    t->width = w;
    t->height = h;
    t->format = kTexFormatA8R8G8B8;
    return true;
}

void FreeSource(DeviceTexture* t) {
    // Borrowed bytes belong to someone else; only a copy made by KeepSource is deleted.
    if (t->ownsSource) delete[] t->source;
    t->source = nullptr;
    t->sourceSize = 0;
    t->ownsSource = false;
}

// Keeps the source bytes: game data and built-in images by reference, anything else as a copy.
void KeepSource(DeviceTexture* t, const uint8_t* data, size_t size) {
    // Without a wadContains callback, everything except built-in images is copied. The record must
    // not hold a source yet, as the old pointer is overwritten without being freed.
    bool shared = InternalImages_Contains(data) || (g_GRWindow.wadContains && g_GRWindow.wadContains(data));
    if (shared) {
        t->source = const_cast<uint8_t*>(data);
        t->ownsSource = false;
    } else {
        t->source = new uint8_t[size];
        std::memcpy(t->source, data, size);
        t->ownsSource = true;
    }
    t->sourceSize = size;
}

} // namespace

// Compares addresses without following the handle, so a number that matches no linked record gives
// null instead of a bad read.
DeviceTexture* DeviceTexture_FromHandle(uintptr_t handle) {
    for (DeviceTexture* t = g_DeviceTextures; t; t = t->next)
        if (reinterpret_cast<uintptr_t>(t) == handle) return t;
    return nullptr;
}

void GR_Texture_SetGlobalScale(int scale) { g_TextureGlobalScale = scale < 1 ? 1 : scale; }

int DeviceTexture_MaxSize() {
    // With no device, or one that reports no limit, 8192 is used.
    int m = g_GfxDevice ? g_GfxDevice->MaxTextureSize() : 0;
    return m > 0 ? m : 8192;
}

DeviceTexture* DeviceTexture_Create(int width, int height, uint32_t flags, uint32_t format) {
    if (width < 1 || height < 1) return nullptr;
    bool rt = (flags & 2) != 0;
    bool onDemand = g_GROptions.texturesOnDemand;
    int largest = DeviceTexture_MaxSize();
    auto* t = new DeviceTexture;
    t->format = format;
    t->renderTarget = rt;
    // Render targets and on-demand textures keep the requested size up to the limit; others are
    // rounded up, so 300 by 200 becomes 512 by 256. Callers must therefore read the size from the
    // record.
    t->width = (rt || onDemand) ? std::min(width, largest) : PowerOfTwo(width, largest);
    t->height = (rt || onDemand) ? std::min(height, largest) : PowerOfTwo(height, largest);
    t->mipLevels = 1;
    Link(t);
    // An on-demand render target gets no memory copy, so its pixels stay null and later code has
    // to test for that.
    if (!(rt && onDemand) && !AllocMemoryCopy(t)) {
        Unlink(t);
        delete t;
        return nullptr;
    }
    // In on-demand mode the device texture stays null here until DeviceTexture_Ensure is called.
    // The record is already linked, so a failure must unlink it before deleting it.
    if (!onDemand && !MakeDeviceTexture(t, t->width, t->height)) {
        GR_LogOutput("CreateTexture failed - %08x\n", kResultFail);
        Unlink(t);
        delete[] t->memBlock;
        delete t;
        return nullptr;
    }
    t->flags |= rt ? kTexDefaultPool : kTexManagedPool;
    return t;
}

// Cheap to call repeatedly, as an existing texture returns at once. Kept source bytes win over the
// memory copy, and with neither the texture is made at the recorded size without an upload. A
// failure leaves texture null, so the next call tries again.
bool DeviceTexture_Ensure(DeviceTexture* t) {
    if (!t) return false;
    if (t->texture) return true;
    if (!g_GfxDevice) return false;
    if (t->source) {
        if (!IsRaw(t->source, t->sourceSize)) return MakeFromEncoded(t, t->source, t->sourceSize);
        std::vector<uint8_t> raw;
        int w = 0, h = 0;
        uint32_t fmt = t->format;
        if (!DecodeRaw(t->source, t->sourceSize, raw, &w, &h, &fmt) || !MakeDeviceTexture(t, w, h)) return false;
        t->width = w;
        t->height = h;
        // UploadRows chooses two or four bytes a pixel from this field, so it has to be set before
        // the upload.
        t->format = fmt;
        UploadRows(t, raw.data(), w, 0, 0, w, h);
        return true;
    }
    if (!MakeDeviceTexture(t, t->width, t->height)) {
        GR_LogOutput(t->renderTarget ? "SetupD3DTexture failed - %08x\n" : "CreateTexture failed - %08x\n", kResultFail);
        return false;
    }
    if (t->pixels) UploadRows(t, t->pixels, t->width, 0, 0, t->width, t->height);
    return true;
}

DeviceTexture* DeviceTexture_CreateFromPixels(const uint32_t* pixels, int width, int height, DeviceTextureInfo* info) {
    DeviceTexture* t = DeviceTexture_Create(width, height, 0, kTexFormatA8R8G8B8);
    if (!t) return nullptr;
    DeviceTexture_Update(t, 0, width, height, pixels);
    // Reports the record's size, which can be larger than the image: 300 by 200 may come back as
    // 512 by 256.
    if (info) {
        info->width = t->width;
        info->height = t->height;
        info->bitsPerPixel = 32;
        info->format = kTexFormatA8R8G8B8;
    }
    return t;
}

DeviceTexture* DeviceTexture_CreateFromImage(const uint8_t* data, size_t size, DeviceTextureInfo* info, uint32_t format) {
    bool onDemand = g_GROptions.texturesOnDemand;
    if (data && IsRaw(data, size)) {
        std::vector<uint8_t> raw;
        int w = 0, h = 0;
        uint32_t fmt = 0;
        if (!DecodeRaw(data, size, raw, &w, &h, &fmt)) return nullptr;
        if (info) {
            *info = DeviceTextureInfo{};
            info->width = w;
            info->height = h;
            info->format = fmt;
            info->bitsPerPixel = fmt == kTexFormatA4R4G4B4 ? 16 : 32;
        }
        // The pixels just decoded served to check the block and find its size. They are dropped
        // here, and DeviceTexture_Ensure decodes the kept source again when the texture is needed.
        if (onDemand) {
            auto* t = new DeviceTexture;
            t->format = fmt;
            t->width = w;
            t->height = h;
            t->flags = kTexManagedPool;
            KeepSource(t, data, size);
            Link(t);
            return t;
        }
        DeviceTexture* t = DeviceTexture_Create(w, h, 0, fmt);
        if (t) DeviceTexture_Update(t, 0, w, h, raw.data());
        return t;
    }
    if (!onDemand) {
        auto* t = new DeviceTexture;
        t->format = format;
        t->flags = kTexManagedPool;
        Link(t);
        // A PNG page of the loaded game data is decoded when first used (a run may never draw it):
        // the game data outlives its textures, so the record only points at it.
        int w = 0, h = 0;
        bool inGameData = data && g_GRWindow.wadContains && g_GRWindow.wadContains(data);
        if (inGameData && ReadPNG_GetSize(data, size, &w, &h, false)) {
            // Scales the size alone, without pixels, so the record already shows what decoding at
            // this scale will give: 2048 by 1024 at scale 2 becomes 1024 by 512.
            ApplyGlobalScale(&w, &h, nullptr);
            t->width = w;
            t->height = h;
            t->format = kTexFormatA8R8G8B8;
            KeepSource(t, data, size);
        } else if (data) {
            MakeFromEncoded(t, data, size);
        }
        if (info) {
            *info = DeviceTextureInfo{};
            info->width = t->width;
            info->height = t->height;
            info->format = t->format;
        }
        return t;
    }
    if (!data || size == 0) return nullptr;
    auto* t = new DeviceTexture;
    t->format = format;
    t->width = t->height = 1;
    t->flags = kTexManagedPool;
    int w = -1, h = -1;
    if (size >= 4 && Word(data) == 0x474E5089u) {
        if (ReadPNG_GetSize(data, size, &w, &h, true)) {
            t->width = w;
            t->height = h;
            t->format = kTexFormatA8R8G8B8;
        } else {
            GR_LogOutput("an error occured");
        }
    } else if (Image_GetSize(data, size, &w, &h)) {
        // A first estimate, replaced by the decoded size in MakeFromEncoded. A side of 3 at scale
        // 4 divides to 0 and is raised to 1.
        int s = std::max(g_TextureGlobalScale, 1);
        t->width = std::max(1, w / s);
        t->height = std::max(1, h / s);
        t->format = kTexFormatA8R8G8B8;
    } else {
        // The record is not linked and holds no source yet, so a plain delete is enough.
        delete t;
        return nullptr;
    }
    KeepSource(t, data, size);
    Link(t);
    if (info) {
        *info = DeviceTextureInfo{};
        info->width = t->width;
        info->height = t->height;
        info->format = t->format;
    }
    return t;
}

bool DeviceTexture_Update(DeviceTexture* t, int level, int width, int height, const void* pixels) {
    if (!t || !pixels || width < 1 || height < 1) return false;
    (void)level;  // one level only
    const auto* src = static_cast<const uint8_t*>(pixels);
    int w = std::min(width, t->width), h = std::min(height, t->height);
    int bpp = BytesPerPixel(t);
    if (t->pixels) {
        // Goes row by row because the two widths can differ: 300 pixels go into a 512-wide record,
        // and the next row starts 512 pixels on. The pixels must already be in the record's
        // format.
        for (int y = 0; y < h; ++y)
            std::memcpy(t->pixels + size_t(y) * size_t(t->width) * size_t(bpp),
                        src + size_t(y) * size_t(width) * size_t(bpp), size_t(w) * size_t(bpp));
    }
    if (!DeviceTexture_Ensure(t)) return false;
    // With a memory copy the whole of it is uploaded, including parts this update did not touch;
    // otherwise the caller's pixels go straight to the device.
    if (t->pixels) UploadRows(t, t->pixels, t->width, 0, 0, t->width, t->height);
    else UploadRows(t, src, width, 0, 0, w, h);
    return true;
}

int DeviceTexture_UploadRect(DeviceTexture* t, int x, int y, int w, int h) {
    if (!t || !t->pixels) return 0;
    // Still a success: DeviceTexture_Ensure uploads the whole memory copy when it makes the
    // texture.
    if (!t->texture) return 1;
    // The far edges are taken before x and y are clamped. With x = -10 and w = 30 the edge is 20,
    // so 20 columns remain from x = 0 and not 30.
    int x1 = std::min(x + w, t->width), y1 = std::min(y + h, t->height);
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= x1 || y >= y1) return 1;
    UploadRows(t, t->pixels, t->width, x, y, x1 - x, y1 - y);
    return 1;
}

void DeviceTexture_Bind(int stage, DeviceTexture* t) {
    if (stage < 0 || stage >= 9 || !g_GfxDevice) return;
    Texture* dev = nullptr;
    if (t && DeviceTexture_Ensure(t)) {
        // The render surface is the texture itself here: resolving only clears the mark.
        t->flags &= ~kTexRenderedInto;
        dev = t->texture;
    }
    // A null record, or one whose texture cannot be made, clears the stage.
    if (stage < kMaxSamplers) g_GfxDevice->SetTexture(stage, dev);
    if (dev && dev != s_LastBound) {
        ++g_GRFrameStats.textureSwitches;
        s_LastBound = dev;
    }
}

void DeviceTexture_Prefetch(DeviceTexture* t) {
    if (g_GROptions.texturesOnDemand) DeviceTexture_Ensure(t);
}

// Releases the device texture but keeps the record, so pointers to it stay valid. Content drawn
// into it is not read back; it returns only as far as the source or memory copy holds it.
void DeviceTexture_Flush(DeviceTexture* t) {
    if (!t || !g_GROptions.texturesOnDemand) return;
    Batch_ForgetTexture(t);
    // Saved entries are cleared so that a later pop falls back to no target instead of making this
    // texture again.
    for (int l = 0; l < s_Depth; ++l)
        for (DeviceTexture*& s : s_Stack[l].saved)
            if (s == t) s = nullptr;
    for (int i = 0; i < kTargetIndices; ++i)
        if (s_Current[i] == t) {
            s_Current[i] = nullptr;
            // Only target 0 is reset on the device; the other indices are just forgotten here.
            if (i == 0 && g_GfxDevice) g_GfxDevice->SetRenderTarget(nullptr);
        }
    ReleaseDevice(t);
}

void DeviceTexture_Free(DeviceTexture* t) {
    if (!t) return;
    Batch_ForgetTexture(t);
    // Unlike a flush, a free is refused while a saved level points at the record, because popping
    // that level would follow a deleted pointer. A current target may be freed, and is detached
    // below.
    if (IsSavedTarget(t)) {
        GR_ShowErrorTrace("Cannot free this surface - call surface_reset_target before calling surface_free\n");
        return;
    }
    for (int i = 0; i < kTargetIndices; ++i)
        if (s_Current[i] == t) {
            s_Current[i] = nullptr;
            if (i == 0 && g_GfxDevice) g_GfxDevice->SetRenderTarget(nullptr);
        }
    ReleaseDevice(t);
    FreeSource(t);
    delete[] t->memBlock;
    Unlink(t);
    delete t;
}

void DeviceTexture_FreeAll() {
    while (g_DeviceTextures) {
        DeviceTexture* t = g_DeviceTextures;
        g_DeviceTextures = t->next;
        ReleaseDevice(t);
        FreeSource(t);
        delete[] t->memBlock;
        delete t;
    }
    // Stale pointers can remain in s_Stack, but no level is live now and a push overwrites all its
    // slots before they are read.
    s_Depth = 0;
    for (auto& c : s_Current) c = nullptr;
    s_LastBound = nullptr;
}

void DeviceTexture_PreLoad(DeviceTexture* t) { DeviceTexture_Ensure(t); }
void DeviceTexture_SetPriority(DeviceTexture*, int) {}

// Saves the current targets without changing them. Slots at or beyond the display's target count
// are stored as null, and a ninth nested push returns false.
bool GR_D3D_PushRenderTarget() {
    if (s_Depth >= kTargetLevels) return false;
    TargetLevel& l = s_Stack[s_Depth];
    for (int i = 0; i < kTargetIndices; ++i) l.saved[i] = i < g_Display.renderTargetCount ? s_Current[i] : nullptr;
    ++s_Depth;
    return true;
}

bool GR_D3D_SetRenderTarget(int index, DeviceTexture* t) {
    // The flush comes before the switch so that drawing still queued goes to the old target.
    BatchFlush();
    if (!g_GfxDevice || !t) return false;
    if (!DeviceTexture_Ensure(t)) return false;
    if (index < 0 || index >= g_Display.renderTargetCount) return false;
    if (!g_GfxDevice->SetRenderTarget(t->texture)) return false;
    // Recorded only after the checks and the device call succeed, so a failure leaves the previous
    // entry in place.
    s_Current[index] = t;
    t->flags |= kTexRenderedInto;
    return true;
}

bool GR_D3D_PopRenderTarget() {
    if (!g_GfxDevice || s_Depth == 0) return false;
    BatchFlush();
    // Lowered first because the top level sits at s_Depth - 1: at depth 3, level 2 is restored.
    --s_Depth;
    bool ok = true;
    TargetLevel& l = s_Stack[s_Depth];
    for (int i = 0; i < g_Display.renderTargetCount && i < kTargetIndices; ++i) {
        DeviceTexture* s = l.saved[i];
        // The saved texture may have lost its device side since the push, so it is made again; if
        // that fails, the slot is restored as null.
        if (s && !DeviceTexture_Ensure(s)) s = nullptr;
        // A refusal by the device makes the result false, but the level is popped all the same.
        if (i == 0 && !g_GfxDevice->SetRenderTarget(s ? s->texture : nullptr)) ok = false;
        s_Current[i] = s;
        if (s) s->flags |= kTexRenderedInto;
        l.saved[i] = nullptr;
    }
    return ok;
}

void GR_D3D_PopAllRenderTargets() {
    while (s_Depth > 0)
        if (!GR_D3D_PopRenderTarget()) break;
}

int GR_D3D_RenderTargetDepth() { return s_Depth; }

// Forgets all levels instead of restoring them one by one, and so also empties the stack when
// there is no device.
void GR_D3D_DropRenderTargetStack() {
    BatchFlush();
    for (int l = 0; l < s_Depth; ++l)
        for (DeviceTexture*& s : s_Stack[l].saved) s = nullptr;
    s_Depth = 0;
    for (auto& c : s_Current) c = nullptr;
    if (g_GfxDevice) g_GfxDevice->SetRenderTarget(nullptr);
}

DeviceTexture* GR_D3D_CurrentTarget(int index) {
    // An index out of range gives null, the same answer as a slot with no target.
    return (index >= 0 && index < kTargetIndices) ? s_Current[index] : nullptr;
}

void GR_D3D_SetTextureBlending(bool on) {
    // Flushed first so that queued drawing keeps the old blending setting.
    BatchFlush();
    if (g_GfxDevice) g_GfxDevice->SetTextureModulate(on);
}
