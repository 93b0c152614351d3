// Script vertex formats: ids that are never reused, tight element packing and the device layouts.
#include "runner/graphics_api/VertexFormat.h"

#include <unordered_map>

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"

namespace {

// Owns the published script formats by id. A format gathers elements first; publishing then gives
// it an id and derives the layout the device reads. Lookups go through a one-entry cache, which
// has to be cleared whenever its format is freed.
std::unordered_map<uint32_t, VertexFormat*> s_Formats;
VertexFormat* s_Cache = nullptr;
uint32_t s_Counter = 0;

} // namespace

bool VertexFormat_DeviceLayout(uint32_t id, zb::gfx::VertexLayout* layout) {
    VertexFormat* f = VertexFormat_Get(id);
    if (!f || !f->hasNative || !f->drawable) return false;
    *layout = f->native;
    return true;
}

uint32_t VertexFormat_TypeSize(int32_t type) {
    switch (type) {
    case 1: return 4;
    case 2: return 8;
    case 3: return 12;
    case 4: return 16;
    case 5:
    case 6: return 4;
    default: return 0;
    }
}

VertexFormat* VertexFormat_Get(uint32_t id) {
    if (s_Cache && uint32_t(s_Cache->id) == id) return s_Cache;
    auto it = s_Formats.find(id);
    // A miss leaves the cache null, so the next lookup searches the table again.
    s_Cache = it == s_Formats.end() ? nullptr : it->second;
    return s_Cache;
}

// Call order decides the layout: three floats, a colour and two floats land at offsets 0, 12 and
// 16, with a stride of 24. An unknown type adds 0 bytes, so the next element would share its
// offset.
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit) {
    VertexElement e;
    e.offset = format->stride;
    e.type = type;
    e.usage = usage;
    e.bit = bit;
    format->elements.push_back(e);
    format->elementCount = int32_t(format->elements.size());
    format->fullMask |= bit;
    format->stride = e.offset + VertexFormat_TypeSize(type);
}

// The device reads the first position (2 or 3 floats), colour, normal and texture coordinate; other
// elements ride along in the stride for shaders.
bool VertexFormat_CreateNative(VertexFormat* format) {
    zb::gfx::VertexLayout l;
    l.stride = int(format->stride);
    // Negative means not found yet; the first matching element wins and later ones are passed
    // over.
    l.position = -1;
    for (const VertexElement& e : format->elements) {
        int off = int(e.offset);
        if (e.usage == 1 && l.position < 0 && (e.type == 2 || e.type == 3)) {
            l.position = off;
            l.position2d = e.type == 2;
        } else if (e.usage == 2 && l.colour < 0 && e.type == 5) {
            l.colour = off;
        } else if (e.usage == 3 && l.normal < 0 && e.type == 3) {
            l.normal = off;
        } else if (e.usage == 4 && l.texcoord < 0 && e.type == 2) {
            l.texcoord = off;
        }
    }
    // Without a position (or without any element) the device has nothing to draw.
    format->drawable = l.position >= 0 && l.stride > 0;
    // The layout then holds a valid offset, and drawable alone records that there was no position.
    if (l.position < 0) l.position = 0;
    format->native = l;
    format->hasNative = true;
    return true;
}

void VertexFormat_ReleaseNative(VertexFormat* format) {
    format->hasNative = false;
    format->drawable = false;
    format->native = zb::gfx::VertexLayout{};
}

int32_t VertexFormat_Publish(VertexFormat* format) {
    // The first id is 0x1000000, the next 0x1000001. VertexFormat_FreeAll does not rewind the
    // counter.
    format->id = int32_t(kVertexFormatIdBit | s_Counter);
    ++s_Counter;
    // Registered before the layout is built, so the id stays valid even if that step fails.
    s_Formats[uint32_t(format->id)] = format;
    if (!VertexFormat_CreateNative(format)) GR_LogDebug("Could not create native vertex format\n");
    return format->id;
}

bool VertexFormat_Delete(uint32_t id) {
    auto it = s_Formats.find(id);
    if (it == s_Formats.end()) return false;
    VertexFormat* f = it->second;
    VertexFormat_ReleaseNative(f);
    // Without this, VertexFormat_Get would compare ids through a freed record.
    if (s_Cache == f) s_Cache = nullptr;
    s_Formats.erase(it);
    delete f;
    return true;
}

void VertexFormat_FreeAll() {
    for (auto& kv : s_Formats) {
        VertexFormat_ReleaseNative(kv.second);
        delete kv.second;
    }
    s_Formats.clear();
    s_Cache = nullptr;
}
