// The vertex batcher with its ring-buffer, many-buffers and system-memory methods.
#include "runner/graphics_api/Batch.h"

#include "runner/core/Code/Profiler.h"

#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/VertexFormat.h"

#include <algorithm>
#include <cstring>

using namespace zb::gfx;

namespace {

// The type, texture and layout of the queued request, which a new request must match to join it.
// Type -1 means nothing is queued.
int s_PendingType = -1;
DeviceTexture* s_PendingTex = nullptr;
uint32_t s_PendingLayout = 0;
int s_Stride = 0;
// Set while the queued request must not grow, and whenever nothing is queued.
bool s_NoAppend = true;
uint8_t* s_Base = nullptr;
DeviceVertexBuffer* s_Current = nullptr;
DeviceVertexBuffer* s_Ring = nullptr;
int s_RingCap = 294912;
uint8_t* s_SysArray = nullptr;
int s_SysCap = 294912;
// Vertices, not bytes, queued in the system-memory array.
int s_SysPending = 0;
int s_MinVerts = 16384;
// Starting at 10 lets the frame - 7 stamp on new buffers stay above zero; the counter is unsigned
// and would wrap.
uint64_t s_FrameCount = 10;
int s_BuffersCreated = 0;
int64_t s_TotalBytes = 0;
int s_Method = 0;
int s_BaseStage = 0;
// The list holds the buffers StartRequest creates; one made directly through Create is not in it.
DeviceVertexBuffer* s_Head = nullptr;
DeviceVertexBuffer* s_Tail = nullptr;

void Link(DeviceVertexBuffer* b) {
    b->prev = s_Tail;
    b->next = nullptr;
    if (s_Tail) s_Tail->next = b;
    else s_Head = b;
    s_Tail = b;
}

void Unlink(DeviceVertexBuffer* b) {
    if (b->prev) b->prev->next = b->next;
    else if (s_Head == b) s_Head = b->next;
    if (b->next) b->next->prev = b->prev;
    else if (s_Tail == b) s_Tail = b->prev;
    b->prev = b->next = nullptr;
}

bool LayoutOf(uint32_t code, VertexLayout* out) {
    if (code & kVertexFormatIdBit) return VertexFormat_DeviceLayout(code, out);
    *out = VertexLayout::FromCode(code);
    return out->stride > 0;
}

Prim PrimOf(int type) { return (type >= 2 && type <= 6) ? Prim(type) : Prim::PointList; }

void Submit(int type, int n, uint32_t code, const uint8_t* data) {
    Prim p = PrimOf(type);
    // The device draws whole primitives, so too few vertices for one means no draw and no count in
    // the statistics.
    int prims = PrimitiveCount(p, n);
    if (prims < 1) return;
    VertexLayout layout;
    if (!LayoutOf(code, &layout)) return;
    g_GfxDevice->Draw(p, layout, data, prims);
    ++g_GRFrameStats.drawCalls;
}

} // namespace

// Turns the three fixed sizes into format codes whose stride is that same size, such as 0x142 for
// 12 + 4 + 8 = 24. Any other value is taken to be a code already.
uint32_t Batch_FormatFromSize(uint32_t layout) {
    switch (layout) {
    case 16: return 0x42;
    case 24: return 0x142;
    case 36: return 0x152;
    default: return layout;
    }
}

int Batch_FormatStride(uint32_t code) {
    if (code & 0x1000000u) {
        VertexLayout l;
        return LayoutOf(code, &l) ? l.stride : 0;
    }
    int s = 0;
    if (code & 0x2) s += 12;
    if (code & 0x4) s += 16;
    if (code & 0x10) s += 12;
    if (code & 0x40) s += 4;
    if (code & 0x100) s += 8;
    return s;
}

DeviceVertexBuffer* DeviceVertexBuffer::Create(uint32_t format, int capacity, uint32_t flags) {
    auto* b = new DeviceVertexBuffer;
    b->format = format;
    // Format 0 gives stride 0, which is fine for the ring because its capacity is in bytes.
    b->stride = Batch_FormatStride(format);
    b->flags = flags & (kVBDynamic | kVBBytes);
    b->capacity = capacity;
    size_t bytes = size_t(b->SizeBytes());
    // At least one byte is allocated, so data is never null, and the memory starts zeroed.
    b->data = new uint8_t[bytes > 0 ? bytes : 1]();
    ++s_BuffersCreated;
    s_TotalBytes += int64_t(bytes);
    return b;
}

// Returns the write pointer at the current position and remembers that position as the start of
// the run. It does not advance; the caller moves position as it reserves vertices. A second call
// while locked returns the same pointer.
uint8_t* DeviceVertexBuffer::Lock() {
    if (flags & kVBLocked) return lockPointer;
    lockStart = position;
    // Byte-addressed buffers are not marked as used, so BatchEndFrame leaves the ring's position
    // alone.
    if (!(flags & kVBBytes) && !(flags & kVBUsed)) flags |= kVBUsed;
    size_t offset = (flags & kVBBytes) ? size_t(position) : size_t(position) * size_t(stride);
    lockPointer = data + offset;
    flags |= kVBLocked;
    return lockPointer;
}

void DeviceVertexBuffer::Unlock() {
    if (!(flags & kVBLocked)) return;
    flags &= ~kVBLocked;
    lockPointer = nullptr;
}

void DeviceVertexBuffer::WriteAll(const void* bytes, int size) {
    if ((flags & kVBLocked) || bytes == nullptr || size <= 0) return;
    size = std::min(size, SizeBytes());
    std::memcpy(data, bytes, size_t(size));
}

void DeviceVertexBuffer::Release() {
    // Both shared pointers are cleared before the memory goes, so the next request cannot write
    // into a freed buffer. The object deletes itself, so the caller's pointer is dead afterwards.
    if (s_Current == this) s_Current = nullptr;
    if (s_Ring == this) s_Ring = nullptr;
    Unlink(this);
    delete[] data;
    delete this;
}

namespace {
// A new request: the pending one drawn, then room for `count` vertices of the new kind.
[[gnu::noinline]] void* StartRequest(int primType, DeviceTexture* texture, uint32_t layout, int count) {
    // Must come first: drawing the old request still needs the old type, texture, layout and
    // stride that the next lines overwrite.
    BatchFlush();
    s_PendingType = primType;
    s_PendingTex = texture;
    s_PendingLayout = layout;
    uint32_t code = Batch_FormatFromSize(layout);
    s_Stride = Batch_FormatStride(code);
    int bytes = s_Stride * count;
    uint8_t* p;
    if (s_Method == 2) {
        // The array can be thrown away without copying because the flush has already submitted its
        // contents.
        if (bytes > s_SysCap) {
            delete[] s_SysArray;
            s_SysArray = nullptr;
            while (s_SysCap < bytes) s_SysCap *= 2;
        }
        if (!s_SysArray) s_SysArray = new uint8_t[size_t(s_SysCap)]();
        s_Base = s_SysArray;
        p = s_SysArray + size_t(s_Stride) * size_t(s_SysPending);
        s_SysPending += count;
    } else {
        if (s_Method == 0) {
            if (bytes > s_RingCap) {
                // Release also clears s_Ring, which makes the code below create the larger one. A
                // request of 300000 bytes doubles the capacity from 294912 to 589824.
                if (s_Ring) s_Ring->Release();
                while (s_RingCap < bytes) s_RingCap *= 2;
            }
            if (!s_Ring) {
                s_Ring = DeviceVertexBuffer::Create(0, s_RingCap, kVBDynamic | kVBBytes);
                Link(s_Ring);
                s_Ring->lastUsedFrame = s_FrameCount - 7;
            }
            s_Current = s_Ring;
            // A request is never split across the end of the ring; if it does not fit in the rest,
            // it starts again at the front.
            if (s_Ring->position + bytes > s_Ring->capacity) s_Ring->position = 0;
        } else {
            s_Current = nullptr;
            // Takes a buffer of the same format with enough room that has rested for more than
            // four frames: one last used in frame 20 is free again in frame 25.
            for (DeviceVertexBuffer* b = s_Head; b; b = b->next)
                if (b->format == code && b->capacity - b->position >= count && b->lastUsedFrame + 4 < s_FrameCount) {
                    s_Current = b;
                    break;
                }
            if (!s_Current) {
                s_Current = DeviceVertexBuffer::Create(code, std::max(count, s_MinVerts), kVBDynamic);
                Link(s_Current);
                // The old stamp makes a new buffer pass the age test at once, so its remaining
                // space can serve other requests in this frame.
                s_Current->lastUsedFrame = s_FrameCount - 7;
            }
        }
        s_Base = s_Current->Lock();
        DeviceVertexBuffer* b = s_Current;
        bool byteAddr = (b->flags & kVBBytes) != 0;
        p = byteAddr ? s_Base + (b->position - b->lockStart) : s_Base + size_t(b->position - b->lockStart) * size_t(s_Stride);
        // The space is reserved before the caller has written it, so the vertices must be filled
        // in before the next flush.
        b->position += byteAddr ? bytes : count;
    }
    s_NoAppend = primType == 3 || primType == 5 || primType == 6;
    return p;
}
} // namespace

// Returns room for count vertices, added to the queued request when the type, texture and layout
// match and no render state change is waiting. Otherwise, or when the buffer is full, StartRequest
// draws the queue and begins a new one.
void* BatchAllocVerts(int primType, DeviceTexture* texture, uint32_t layout, int count) {
    if (count < 0) count = 0;
    if (primType == s_PendingType && texture == s_PendingTex && layout == s_PendingLayout && !g_States.Pending() &&
        !s_NoAppend) {
        if (s_Method == 2) {
            if ((s_SysPending + count) * s_Stride <= s_SysCap) {
                uint8_t* p = s_SysArray + size_t(s_Stride) * size_t(s_SysPending);
                s_SysPending += count;
                return p;
            }
        } else if (s_Current) {
            DeviceVertexBuffer* b = s_Current;
            bool bytes = (b->flags & kVBBytes) != 0;
            bool room = bytes ? b->position + s_Stride * count <= b->capacity : b->position + count <= b->capacity;
            if (room) {
                uint8_t* p = bytes ? s_Base + (b->position - b->lockStart)
                                   : s_Base + size_t(b->position - b->lockStart) * size_t(s_Stride);
                b->position += bytes ? s_Stride * count : count;
                return p;
            }
        }
    }
    return StartRequest(primType, texture, layout, count);
}


void BatchFlush() {
    // Without a device nothing is drawn and the request stays queued.
    if (!g_GfxDevice) return;
    GRStageMark mark(Profiler::kStageGraphicsFlush);
    if (s_PendingType != -1) {
        DeviceTexture_Bind(s_BaseStage, s_PendingTex);
        uint32_t code = Batch_FormatFromSize(s_PendingLayout);
        if (s_Method == 2) {
            int n = s_SysPending;
            s_SysPending = 0;
            Submit(s_PendingType, n, code, s_SysArray);
        } else if (s_Current) {
            DeviceVertexBuffer* b = s_Current;
            b->Unlock();
            if (b->flags & kVBBytes) {
                // The ring counts bytes, so 240 bytes at a stride of 24 are 10 vertices.
                int n = s_Stride > 0 ? (b->position - b->lockStart) / s_Stride : 0;
                Submit(s_PendingType, n, code, b->data + b->lockStart);
            } else {
                int n = b->position - b->lockStart;
                Submit(s_PendingType, n, b->format, b->data + size_t(b->lockStart) * size_t(b->stride));
                // Marking the buffer as full makes the next request choose another one.
                if (g_Display.oneBufferPerBatch) b->position = b->capacity;
            }
        }
        s_PendingType = -1;
        s_NoAppend = true;
        s_PendingTex = nullptr;
        s_PendingLayout = 0;
    }
    // Waiting state changes are applied only after the draw, so the queued vertices are drawn
    // under the states they were queued with. This runs even when nothing was queued.
    g_States.ApplyChanges();
}

// Gives back the tail of a reservation that turned out too large. It cannot go back past the start
// of the queued run.
void BatchUnallocVerts(int count) {
    if (s_Method == 2) {
        s_SysPending = std::max(0, s_SysPending - count);
    } else if (s_Current) {
        DeviceVertexBuffer* b = s_Current;
        b->position -= (b->flags & kVBBytes) ? s_Stride * count : count;
        b->position = std::max(b->position, b->lockStart);
    }
}

int BatchMaxVerts() { return 65536; }
// This is 65536 vertices at the largest fixed size of 36 bytes.
int BatchMaxBytes() { return 2359296; }

void BatchDrawVertexBuffer(int primType, int vertexCount, int, uint32_t, DeviceTexture* texture,
                           DeviceVertexBuffer* buffer) {
    if (!buffer || vertexCount <= 0 || !g_GfxDevice) return;
    // Queued vertices are drawn first to keep the drawing order.
    BatchFlush();
    DeviceTexture_Bind(s_BaseStage, texture);
    buffer->Unlock();
    // The count is cut to what lies between the lock start and the capacity; a stride of 0 leaves
    // nothing to draw.
    vertexCount = std::min(vertexCount, buffer->stride > 0 ? buffer->capacity - buffer->lockStart : 0);
    Submit(primType, vertexCount, buffer->format, buffer->data + size_t(buffer->lockStart) * size_t(buffer->stride));
}

// Closes the frame for the buffers. A request still queued is dropped, not drawn, so BatchFlush
// has to run before this.
void BatchEndFrame() {
    for (DeviceVertexBuffer* b = s_Head; b; b = b->next) {
        if ((b->flags & kVBLocked) && b->lockPointer) b->Unlock();
        if (b->flags & kVBUsed) {
            // Buffers used this frame are rewound, and the stamp below keeps them from being
            // refilled for several frames.
            if (!(b->flags & kVBBytes)) b->position = 0;
            b->lastUsedFrame = s_FrameCount;
            b->flags &= ~kVBUsed;
        }
    }
    ++s_FrameCount;
    s_Current = nullptr;
    s_PendingType = -1;
    s_NoAppend = true;
    if (g_Display.oneBufferPerBatch) s_MinVerts = 4096;
}

// Each Release unlinks the head, which is what moves the loop on to the next buffer and ends it.
void BatchFreeAll() {
    while (s_Head) s_Head->Release();
    s_Ring = nullptr;
    s_Current = nullptr;
    delete[] s_SysArray;
    s_SysArray = nullptr;
    s_SysPending = 0;
    s_PendingType = -1;
    s_PendingTex = nullptr;
    s_NoAppend = true;
    s_RingCap = s_SysCap = 294912;
}

void Batch_SetMethod(int method) {
    if (method == s_Method) return;
    // Flushed while the old method is still set, because the flush looks for the vertices in that
    // method's storage.
    BatchFlush();
    s_Method = (method == 1 || method == 2) ? method : 0;
    s_Current = nullptr;
    s_PendingType = -1;
    s_NoAppend = true;
}
void Batch_SetBaseTextureStage(int stage) { s_BaseStage = stage; }

const uint8_t* Batch_PendingVertices(int* count) {
    *count = 0;
    if (s_PendingType == -1) return nullptr;
    if (s_Method == 2) {
        *count = s_SysPending;
        return s_SysArray;
    }
    DeviceVertexBuffer* b = s_Current;
    if (!b) return nullptr;
    if (b->flags & kVBBytes) {
        *count = s_Stride > 0 ? (b->position - b->lockStart) / s_Stride : 0;
        return b->data + b->lockStart;
    }
    *count = b->position - b->lockStart;
    return b->data + size_t(b->lockStart) * size_t(b->stride);
}
void Batch_ForgetTexture(DeviceTexture* texture) {
    // The queued vertices stay and will be drawn with a null texture bound.
    if (s_PendingTex == texture) s_PendingTex = nullptr;
}
int Batch_RingCapacity() { return s_RingCap; }
int Batch_SystemCapacity() { return s_SysCap; }
uint64_t Batch_FrameCount() { return s_FrameCount; }
DeviceVertexBuffer* Batch_FirstBuffer() { return s_Head; }
