// Script vertex buffers: table slots, growth, chunked submits into the batcher and freezing.
#include "runner/graphics_api/VertexBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/VertexFormat.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

// Owns the script vertex buffers, addressed by their position in this table; an empty slot is null
// and gets reused. A buffer is filled in memory, then either copied into the batch on each submit
// or frozen once into a device buffer, after which its memory copy is gone. Submitting and
// freezing both look up the format by submitFormatId.
std::vector<VertexBuffer*> s_Buffers;

// A frozen buffer has no memory copy, and free accepts null.
void FreeRecord(VertexBuffer* b) {
    std::free(b->data);
    if (b->device) b->device->Release();
    delete b;
}

int GroupSize(int primType) {
    switch (primType) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return 0;  // strips and fans cannot be cut
    }
}

void CopyIntoBatch(int primType, DeviceTexture* texture, uint32_t formatId, const uint8_t* src, int count,
                   uint32_t stride) {
    void* dst = BatchAllocVerts(primType, texture, formatId, count);
    // The copy is skipped unless the batch reserved room with the same stride; a different stride
    // would overrun or misplace vertices.
    if (dst && Batch_FormatStride(formatId) == int(stride)) std::memcpy(dst, src, size_t(count) * stride);
}

} // namespace

VertexBuffer* VertexBuffer_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_Buffers.size()) return nullptr;
    return s_Buffers[size_t(index)];
}

int32_t VertexBuffer_Create(uint32_t capacity) {
    size_t slot = 0;
    while (slot < s_Buffers.size() && s_Buffers[slot]) ++slot;
    // A full table starts at 32 slots and doubles, so slot, still the old size, is the first new
    // one.
    if (slot == s_Buffers.size()) s_Buffers.resize(s_Buffers.empty() ? 32 : s_Buffers.size() * 2, nullptr);
    auto* b = new VertexBuffer;
    b->capacity = capacity;
    // An empty buffer still gets one byte, because null data makes VertexBuffer_EnsureRoom refuse
    // to grow; the recorded capacity stays 0.
    b->data = static_cast<uint8_t*>(MemoryManager_SystemCallocOrReport(capacity > 0 ? capacity : 1, 1));
    s_Buffers[slot] = b;
    return int32_t(slot);
}

void VertexBuffer_Delete(int32_t index) {
    VertexBuffer* b = VertexBuffer_Get(index);
    if (!b) return;
    FreeRecord(b);
    s_Buffers[size_t(index)] = nullptr;
}

void VertexBuffer_EnsureRoom(VertexBuffer* b, uint32_t stride) {
    if (!b->data || uint64_t(b->capacity) >= uint64_t(b->writeOffset) + stride) return;
    // Example: capacity 100, offset 96 and stride 24 need 120 bytes, so it grows to 100 + 50 + 24
    // = 174. The sums are 64-bit so they cannot wrap.
    uint64_t grown = uint64_t(b->capacity) + b->capacity / 2 + stride;
    if (grown < uint64_t(b->writeOffset) + stride) grown = uint64_t(b->writeOffset) + stride;
    // The capacity is counted in 32 bits: a buffer past that is out of memory, never a size cut short.
    if (grown > UINT32_MAX) MemoryManager_OutOfMemory(size_t(grown));
    b->data = static_cast<uint8_t*>(MemoryManager_SystemReallocOrReport(b->data, size_t(grown)));
    b->capacity = uint32_t(grown);
}

bool VertexBuffer_Submit(VertexBuffer* b, int primType, DeviceTexture* texture) {
    if (b->frozen) {
        if (!VertexFormat_Get(uint32_t(b->submitFormatId))) return false;
        BatchDrawVertexBuffer(primType, b->vertexCount, 0, uint32_t(b->submitFormatId), texture, b->device);
        return true;
    }
    VertexFormat* f = VertexFormat_Get(uint32_t(b->submitFormatId));
    if (!f) return false;
    // Nothing to draw still counts as success. Drawable also guarantees a stride above 0, which
    // the divisions below need.
    if (!f->drawable || b->vertexCount <= 0 || !b->data) return true;
    const uint32_t stride = f->stride;
    // Never read past the bytes the buffer holds.
    int count = int(std::min<uint64_t>(uint64_t(b->vertexCount), b->capacity / stride));
    const uint32_t id = uint32_t(b->submitFormatId);
    if (count < BatchMaxVerts() && uint64_t(count) * stride < uint64_t(BatchMaxBytes())) {
        CopyIntoBatch(primType, texture, id, b->data, count, stride);
        return true;
    }
    int group = GroupSize(primType);
    if (group == 0) return true;
    // A chunk must hold whole primitives. If the batch took 1000 bytes, a stride of 24 would allow
    // 41 vertices, cut to 39 for triangles.
    int chunk = std::min<int>(int(uint32_t(BatchMaxBytes()) / stride), BatchMaxVerts());
    chunk -= chunk % group;
    if (chunk <= 0) return true;
    for (int first = 0; first < count; first += chunk) {
        int n = std::min(chunk, count - first);
        CopyIntoBatch(primType, texture, id, b->data + size_t(first) * stride, n, stride);
    }
    return true;
}

bool VertexBuffer_Freeze(VertexBuffer* b) {
    // Needs an ended build: a submit format is set and no format is being built.
    if (b->frozen || b->submitFormatId == -1 || b->buildingFormatId != -1) return false;
    VertexFormat* f = VertexFormat_Get(uint32_t(b->submitFormatId));
    if (!f) return false;
    DeviceVertexBuffer* d = DeviceVertexBuffer::Create(uint32_t(b->submitFormatId), b->vertexCount, 0);
    if (!d) return false;
    d->WriteAll(b->data, int(std::min<uint32_t>(b->writeOffset, b->capacity)));
    b->device = d;
    b->frozen = 1;
    // The memory copy is freed after the device buffer exists, so a failed creation leaves the
    // buffer usable.
    std::free(b->data);
    b->data = nullptr;
    return true;
}

void VertexBuffer_ReleaseAllFrozen() {
    for (VertexBuffer* b : s_Buffers)
        if (b && b->device) {
            b->device->Release();
            // Cleared so that FreeRecord does not release it a second time.
            b->device = nullptr;
        }
}

void VertexBuffer_FreeAll() {
    for (VertexBuffer*& b : s_Buffers)
        if (b) {
            FreeRecord(b);
            b = nullptr;
        }
    s_Buffers.clear();
}
