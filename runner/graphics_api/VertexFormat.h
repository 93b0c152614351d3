// Script vertex formats: the table by id, the element packing and each format's device layout.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"

// Ids of script formats carry this bit; ids without it are fixed-function vertex codes.
constexpr uint32_t kVertexFormatIdBit = 0x1000000u;

struct VertexElement {
    uint32_t offset = 0;
    int32_t type = 0;   // 1-4 floats, 5 ARGB colour, 6 four bytes
    int32_t usage = 0;  // 1 position, 2 colour, 3 normal, 4 texture coordinate, 5-14 others
    uint32_t bit = 0;   // this element's bit in a vertex's written mask
};

struct VertexFormat {
    int32_t id = 0;
    int32_t elementCount = 0;
    std::vector<VertexElement> elements;
    bool hasNative = false;          // the device layout below was made
    zb::gfx::VertexLayout native;    // what the device reads of a vertex
    bool drawable = false;           // has a position the device can read
    uint32_t fullMask = 0;
    uint32_t stride = 0;
};

// Bytes of an element type (0 for an unknown type).
uint32_t VertexFormat_TypeSize(int32_t type);
// The format of an id, or null.
VertexFormat* VertexFormat_Get(uint32_t id);
// The batcher's view of a script format: its device layout; false when it has none the device can draw.
bool VertexFormat_DeviceLayout(uint32_t id, zb::gfx::VertexLayout* layout);
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
// Builds the device layout (and hooks the batcher's lookup); false when the device refuses it.
bool VertexFormat_CreateNative(VertexFormat* format);
void VertexFormat_ReleaseNative(VertexFormat* format);
// Publishes a finished format under the next id and returns that id (the table owns it).
int32_t VertexFormat_Publish(VertexFormat* format);
// Removes and frees a format; false when the id is unknown.
bool VertexFormat_Delete(uint32_t id);
void VertexFormat_FreeAll();
