// cARRAY: a growable array of pointers that doubles when full.
#pragma once

#include <cstdint>

#include "runner/core/Platform/MemoryManager.h"

template <class T>
struct cARRAY {
  T** storage = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;

  // The storage is made on the first Add, with startCapacity entries.
  explicit cARRAY(int32_t startCapacity = 32) : capacity(startCapacity) {}
  cARRAY(const cARRAY&) = delete;
  cARRAY& operator=(const cARRAY&) = delete;

  // The element, or null outside 0 .. count - 1.
  T* Get(int32_t index) const {
    if (index < 0 || index >= count) return nullptr;
    return storage[index];
  }

  void Add(T* p) {
    if (storage == nullptr) {
      // A capacity of 0 would never grow by doubling: start at 32 then.
      if (capacity <= 0) capacity = 32;
      storage = static_cast<T**>(
          MemoryManager::Alloc(size_t(capacity) * sizeof(T*), __FILE__, __LINE__, true));
    } else if (count == capacity) {
      // The capacity is counted in 32 bits: an array that would pass it is more than memory holds.
      if (capacity > INT32_MAX / 2) MemoryManager_OutOfMemory(size_t(capacity) * 2 * sizeof(T*));
      capacity *= 2;
      storage = static_cast<T**>(
          MemoryManager::Realloc(storage, size_t(capacity) * sizeof(T*), __FILE__, __LINE__));
    }
    storage[count++] = p;
  }

  bool Contains(const T* p) const {
    for (int32_t i = 0; i < count; ++i)
      if (storage[i] == p) return true;
    return false;
  }

  // Nothing when p is already an element.
  void AddUnique(T* p) {
    if (!Contains(p)) Add(p);
  }

  // Takes out the first occurrence of p, keeping the order of the rest.
  bool Remove(const T* p) {
    for (int32_t i = 0; i < count; ++i) {
      if (storage[i] != p) continue;
      for (int32_t j = i + 1; j < count; ++j) storage[j - 1] = storage[j];
      --count;
      return true;
    }
    return false;
  }

  void Clear() { count = 0; }

  // Releases the storage; the capacity stays for the next Add.
  void Free() {
    MemoryManager::Free(storage);
    storage = nullptr;
    count = 0;
  }
};
