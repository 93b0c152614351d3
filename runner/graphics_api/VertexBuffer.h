// Script vertex buffers: the table by index, the vertex builder's records, submitting and freezing.
#pragma once

#include <cstdint>

struct DeviceTexture;
struct DeviceVertexBuffer;
struct VertexFormat;

struct VertexBuffer {
    uint8_t* data = nullptr;     // memory copy of the vertices; null once frozen
    uint32_t capacity = 0;       // bytes allocated for data
    uint32_t writeOffset = 0;    // bytes written; the next vertex starts here
    uint32_t elementCounter = 0; // elements of the current vertex written by the fast writers
    uint32_t elementCount = 0;   // the building format's element count
    uint32_t writtenMask = 0;    // element bits of the current vertex written by the checked writers
    int32_t vertexCount = 0;
    uint8_t frozen = 0;
    int32_t buildingFormatId = -1;
    int32_t submitFormatId = -1;
    VertexFormat* buildingFormat = nullptr;
    DeviceVertexBuffer* device = nullptr;
};

// The record of an index, or null for a negative, too large or empty index.
VertexBuffer* VertexBuffer_Get(int32_t index);
// A new zero-filled buffer of `capacity` bytes in the first free slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
void VertexBuffer_Delete(int32_t index);
// Makes room for one more vertex of `stride` bytes: grows by half plus a stride when short.
void VertexBuffer_EnsureRoom(VertexBuffer* b, uint32_t stride);
// Draws the buffer: frozen ones from their device buffer, others copied into the batch (lists split
// into chunks the batch can take; strips and fans that do not fit draw nothing). False when the
// buffer's format is gone.
bool VertexBuffer_Submit(VertexBuffer* b, int primType, DeviceTexture* texture);
// Moves the data into a device buffer; false (nothing changed) without an ended build or a format.
bool VertexBuffer_Freeze(VertexBuffer* b);
// Releases the device buffers of all frozen buffers (renderer shutdown).
void VertexBuffer_ReleaseAllFrozen();
// Frees every buffer and empties the table.
void VertexBuffer_FreeAll();
