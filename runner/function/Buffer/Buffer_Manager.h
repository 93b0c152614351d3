// The table of buffers by index, the buffer built-ins' registration, and lookups for other subsystems.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/function/Buffer/Buffer.h"

// Reserves the lowest free slot (the table grows 0 -> 32, then doubling).
int32_t Buffer_AllocSlot();
// Null for a bad index or a free slot.
Buffer_Standard* Buffer_Get(int32_t index);
// A number given to each buffer put in the table and never to another (0: no buffer at the index). A request
// that fills a buffer later keeps it, so that a buffer made in a deleted one's slot is not taken for it.
uint64_t Buffer_Serial(int32_t index);
// The index of a new sized buffer; -1 after reporting an unknown kind (the slot is freed).
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed buffer of alignment 1 over the memory (released with the buffer when owned).
int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns);
// Puts an existing buffer in a new slot; the table owns it from then on.
int32_t Buffer_Adopt(Buffer_Standard* buffer);
void Buffer_Delete(int32_t index);
void Buffer_FreeAll();  // also forgets an open asynchronous group and its entries
// The number of slots.
int32_t Buffer_SlotCount();

// For subsystems that hold buffers of scripts (the audio host): the bytes of a buffer, its use count
// and a new grow buffer.
bool Buffer_GetBlock(int32_t index, uint8_t** data, size_t* size, size_t* usedSize);
void Buffer_SetUsedSize(int32_t index, size_t usedSize);
void Buffer_AddUse(int32_t index, int32_t delta);
int32_t Buffer_CreateSized(size_t size);

// Registers the buffer built-ins and makes the allocation lock.
void Function_Buffer_Init();
// The buffer built-ins of surfaces and vertex buffers (registered by Function_Buffer_Init).
void Function_BufferGraphics_Init();
