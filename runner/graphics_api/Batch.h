// The vertex batcher: every primitive goes through it; consecutive compatible requests share a draw call.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

struct DeviceTexture;

// One vertex buffer with its bookkeeping (memory here; the device draws from it).
struct DeviceVertexBuffer {
    DeviceVertexBuffer* prev = nullptr;
    DeviceVertexBuffer* next = nullptr;
    uint32_t flags = 0;        // bit 0 locked, 1 dynamic, 2 used this frame, 3 byte-addressed
    uint8_t* data = nullptr;   // the buffer's memory
    uint32_t format = 0;
    int stride = 0;
    int lockStart = 0;
    int position = 0;
    int capacity = 0;
    uint8_t* lockPointer = nullptr;
    uint64_t lastUsedFrame = 0;

    static DeviceVertexBuffer* Create(uint32_t format, int capacity, uint32_t flags);
    uint8_t* Lock();
    void Unlock();
    void WriteAll(const void* bytes, int size);
    void Release();
    int SizeBytes() const { return (flags & 8) ? capacity : capacity * stride; }
};

enum : uint32_t { kVBLocked = 1, kVBDynamic = 2, kVBUsed = 4, kVBBytes = 8 };

uint32_t Batch_FormatFromSize(uint32_t layout);
int Batch_FormatStride(uint32_t code);

// The two fixed vertex layouts: 16 bytes (position, ARGB colour) and 24 bytes (and texture coordinates).
struct BatchVertex16 {
  float x, y, z;
  uint32_t c;
};
struct BatchVertex24 {
  float x, y, z;
  uint32_t c;
  float u, v;
};
static_assert(sizeof(BatchVertex16) == 16 && sizeof(BatchVertex24) == 24, "the batcher's vertex sizes");

void* BatchAllocVerts(int primType, DeviceTexture* texture, uint32_t layout, int count);
void BatchFlush();
void BatchUnallocVerts(int count);
int BatchMaxVerts();
int BatchMaxBytes();
void BatchDrawVertexBuffer(int primType, int vertexCount, int start, uint32_t layout, DeviceTexture* texture,
                           DeviceVertexBuffer* buffer);
void BatchEndFrame();
void BatchFreeAll();
// The vertex-feeding method: 0 ring buffer, 1 many buffers, 2 system memory.
void Batch_SetMethod(int method);
// The base-texture stage (that of the current shader's base sampler; 0 without a shader).
void Batch_SetBaseTextureStage(int stage);

// Inspection for tests.
// The vertices of the pending request and their count (null and 0 when none is pending).
const uint8_t* Batch_PendingVertices(int* count);
void Batch_ForgetTexture(DeviceTexture* texture);
int Batch_RingCapacity();
int Batch_SystemCapacity();
uint64_t Batch_FrameCount();
DeviceVertexBuffer* Batch_FirstBuffer();
