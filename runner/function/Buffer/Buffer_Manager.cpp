// The buffer table: slots by index under the allocation lock.
#include "runner/function/Buffer/Buffer_Manager.h"

#include <algorithm>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/function/Buffer/Buffer_Async.h"
#include "runner/core/Platform/Mutex.h"

namespace {

// A reserved slot holds this marker until its buffer is stored.
Buffer_Standard* const kReserved = reinterpret_cast<Buffer_Standard*>(uintptr_t(1));

// Keeps the table through which scripts and other subsystems name buffers by index.
// Buffer_AllocSlot finds and reserves a slot under s_AllocLock, and Buffer_Adopt fills it and
// gives the buffer its serial; the creating functions all end there. Lookups go through
// Buffer_Get, which treats bad indices, free slots and reserved slots alike as no buffer. s_Slots
// and s_Serials must keep the same length.
std::vector<Buffer_Standard*> s_Slots;
std::vector<uint64_t> s_Serials;  // per slot: the serial of the buffer it holds
uint64_t s_LastSerial = 0;
Mutex s_AllocLock("Buffer_Alloc");

}  // namespace

int32_t Buffer_AllocSlot() {
  s_AllocLock.Lock();
  int32_t index = -1;
  for (size_t i = 0; i < s_Slots.size(); ++i) {
    if (!s_Slots[i]) {
      index = int32_t(i);
      break;
    }
  }
  if (index < 0) {
    // The old size is the index of the first new slot: with 32 slots taken, the index is 32 and
    // the table grows to 64.
    index = int32_t(s_Slots.size());
    s_Slots.resize(s_Slots.empty() ? 32 : s_Slots.size() * 2, nullptr);
    s_Serials.resize(s_Slots.size(), 0);
  }
  // The marker is not null, so another search passes over the slot before its buffer is stored.
  s_Slots[size_t(index)] = kReserved;
  s_AllocLock.Unlock();
  return index;
}

Buffer_Standard* Buffer_Get(int32_t index) {
  if (index < 0 || size_t(index) >= s_Slots.size()) return nullptr;
  Buffer_Standard* b = s_Slots[size_t(index)];
  return b == kReserved ? nullptr : b;
}

int32_t Buffer_Adopt(Buffer_Standard* buffer) {
  int32_t index = Buffer_AllocSlot();
  s_Slots[size_t(index)] = buffer;
  // Incrementing first makes the first serial 1, which leaves 0 to mean no buffer.
  s_Serials[size_t(index)] = ++s_LastSerial;
  return index;
}

// A deleted buffer's serial stays in s_Serials, so the slot is checked before the number is
// trusted.
uint64_t Buffer_Serial(int32_t index) { return Buffer_Get(index) ? s_Serials[size_t(index)] : 0; }

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment) {
  Buffer_Standard* b = nullptr;
  switch (kind) {
    case eBufferKind_Fixed: case eBufferKind_Grow: case eBufferKind_Wrap: case eBufferKind_VBuffer:
      b = new Buffer_Standard(size, kind, alignment);
      break;
    case eBufferKind_Fast:
      b = new Buffer_Fast(size, alignment);
      break;
    default:
      // The kind is checked before Buffer_Adopt runs, so an unknown one takes no slot.
      ShowRuntimeError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
      return -1;
  }
  return Buffer_Adopt(b);
}

int32_t Buffer_CreateFromMemory(void* memory, int32_t size, bool owns) {
  return Buffer_Adopt(new Buffer_Standard(memory, size, eBufferKind_Fixed, 1, owns));
}

// The use count is not looked at here; F_Delete checks it before calling.
void Buffer_Delete(int32_t index) {
  Buffer_Standard* b = Buffer_Get(index);
  if (!b) return;
  delete b;
  s_Slots[size_t(index)] = nullptr;
}

void Buffer_FreeAll() {
  BufferAsync_Reset();
  for (Buffer_Standard*& b : s_Slots) {
    if (b && b != kReserved) delete b;
    // Slots are emptied but the table keeps its size, and s_LastSerial runs on, so later buffers
    // still get new serials.
    b = nullptr;
  }
}

int32_t Buffer_SlotCount() { return int32_t(s_Slots.size()); }

bool Buffer_GetBlock(int32_t index, uint8_t** data, size_t* size, size_t* usedSize) {
  Buffer_Standard* b = Buffer_Get(index);
  if (!b) return false;
  *data = b->m_Data;
  *size = size_t(b->m_Size);
  *usedSize = size_t(b->m_UsedSize);
  return true;
}

void Buffer_SetUsedSize(int32_t index, size_t usedSize) {
  // The value is capped at m_Size, so the used part never exceeds the buffer.
  if (Buffer_Standard* b = Buffer_Get(index)) b->m_UsedSize = int32_t(std::min(usedSize, size_t(b->m_Size)));
}

void Buffer_AddUse(int32_t index, int32_t delta) {
  // The count stops at 0: a count of 1 with delta -3 gives 0. While it is above 0, F_Delete
  // refuses the buffer.
  if (Buffer_Standard* b = Buffer_Get(index)) b->m_UseCount = std::max(0, b->m_UseCount + delta);
}

int32_t Buffer_CreateSized(size_t size) {
  if (size > size_t(INT32_MAX - 1024)) return -1;
  return Buffer_Create(int32_t(size), eBufferKind_Grow, 1);
}
