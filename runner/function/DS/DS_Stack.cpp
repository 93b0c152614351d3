// Stacks and queues: value storage, growth and queue compaction.
#include "runner/core/Code/QbObject.h"
#include "runner/function/DS/Support_Data_Structures.h"

// Stores stacks and queues in flat value arrays that grow to 16 slots past the current end. A
// stack works at `count`, while a queue reads at `head` and writes at `tail`. Removal only moves a
// position and returns a pointer into the storage, so the value stays owned by its slot until that
// slot is overwritten or the storage is released.
void CDS_Stack::Push(const RValue& v) {
  if (count >= capacity) {
    storage = DsStorage_Resize(storage, capacity, count + 16);
    capacity = count + 16;
  }
  storage[count].CopyFrom(v);
  ++count;
}

RValue* CDS_Stack::Pop() {
  if (count == 0) return nullptr;
  --count;
  return &storage[count];
}

RValue* CDS_Stack::Top() { return count ? &storage[count - 1] : nullptr; }

void CDS_Stack::Clear() {
  // Releases by capacity, not count, because popped values are still in their slots.
  DsStorage_ReleaseAll(storage, capacity);
  Ds_Free(storage);
  storage = nullptr;
  count = capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack& src) {
  if (&src == this) return;
  if (capacity != src.capacity) {
    DsStorage_ReleaseAll(storage, capacity);
    Ds_Free(storage);
    storage = static_cast<RValue*>(Ds_Alloc(size_t(src.capacity > 0 ? src.capacity : 1) * sizeof(RValue)));
    capacity = src.capacity;
  }
  for (int32_t i = 0; i < capacity; ++i) storage[i].CopyFrom(src.storage[i]);
  count = src.count;
}

void CDS_Stack::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (int32_t i = 0; i < count; ++i) GC_MarkValue(&storage[i], bitmap, entries);
}

void CDS_Queue::Enqueue(const RValue& v) {
  // Growth depends on `tail`, not on the number of waiting values; slots before `head` are reused
  // only after Dequeue compacts.
  if (tail >= capacity) {
    storage = DsStorage_Resize(storage, capacity, tail + 16);
    capacity = tail + 16;
  }
  storage[tail].CopyFrom(v);
  ++tail;
}

RValue* CDS_Queue::Dequeue() {
  if (head >= tail) return nullptr;
  int32_t taken = head++;
  // With tail 32, the dequeue that brings head to 17 moves slots 17 to 31 down to 0 to 14. The
  // values left are always fewer than `head`, so the copy never reaches the slot just taken, 16
  // here, and the returned pointer still shows the right value.
  if (head >= 17 && head > tail / 2) {
    int32_t left = tail - head;
    for (int32_t i = 0; i < left; ++i) storage[i].CopyFrom(storage[head + i]);
    tail = left;
    head = 0;
  }
  return &storage[taken];
}

RValue* CDS_Queue::Head() { return head < tail ? &storage[head] : nullptr; }
RValue* CDS_Queue::Tail() { return head < tail ? &storage[tail - 1] : nullptr; }

void CDS_Queue::Clear() {
  DsStorage_ReleaseAll(storage, capacity);
  Ds_Free(storage);
  storage = nullptr;
  head = tail = capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue& src) {
  if (&src == this) return;
  if (capacity != src.capacity) {
    DsStorage_ReleaseAll(storage, capacity);
    Ds_Free(storage);
    storage = static_cast<RValue*>(Ds_Alloc(size_t(src.capacity > 0 ? src.capacity : 1) * sizeof(RValue)));
    capacity = src.capacity;
  }
  // Every slot is copied, so `head` and `tail` can be taken over unchanged.
  for (int32_t i = 0; i < capacity; ++i) storage[i].CopyFrom(src.storage[i]);
  head = src.head;
  tail = src.tail;
}

void CDS_Queue::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (int32_t i = 0; i < capacity; ++i) GC_MarkValue(&storage[i], bitmap, entries);
}
