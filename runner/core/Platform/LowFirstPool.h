// A pool of fixed-size records that hands out the free record at the lowest place first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "runner/core/Platform/MemoryManager.h"

// Records of one size from slabs, the free record at the lowest place first: records made one after another
// lie one after another, so that walks in the order they were made read memory in order. A free record is
// poisoned for the address sanitizer. Slabs come from the memory manager's system heap: a slab it cannot give
// ends the run with the out-of-memory report.
class LowFirstPool {
 public:
  LowFirstPool(size_t recordBytes, size_t alignment, int32_t slabWords)
      : recordBytes_((recordBytes + alignment - 1) / alignment * alignment), alignment_(alignment),
        words_(slabWords) {}
  // Lets go of every slab, with whatever records are still taken.
  ~LowFirstPool() {
    for (Slab& slab : slabs_) {
      ZB_UNPOISON(slab.base, recordBytes_ * SlabRecords());
      std::free(slab.block);
    }
  }
  LowFirstPool(const LowFirstPool&) = delete;
  LowFirstPool& operator=(const LowFirstPool&) = delete;

  void* Take() {
    for (size_t k = firstWithRoom_;; ++k) {
      if (k == slabs_.size()) AddSlab();
      Slab& slab = slabs_[k];
      if (slab.count == words_ * 64) continue;
      for (int32_t word = slab.firstWithRoom; word < words_; ++word) {
        if (slab.used[word] == ~uint64_t(0)) continue;
        slab.firstWithRoom = word;
        int32_t bit = __builtin_ctzll(~slab.used[word]);
        slab.used[word] |= uint64_t(1) << bit;
        ++slab.count;
        firstWithRoom_ = k;
        char* record = slab.base + size_t(word * 64 + bit) * recordBytes_;
        ZB_UNPOISON(record, recordBytes_);
        return record;
      }
    }
  }

  // Takes back a record of the pool; false (and nothing done) for any other address.
  bool Give(void* record) {
    char* at = static_cast<char*>(record);
    for (size_t k = 0; k < slabs_.size(); ++k) {
      Slab& slab = slabs_[k];
      if (at < slab.base || at >= slab.base + recordBytes_ * SlabRecords()) continue;
      size_t index = size_t(at - slab.base) / recordBytes_;
      const uint64_t bit = uint64_t(1) << (index % 64);
      if (!(slab.used[index / 64] & bit)) return true;  // already free
      slab.used[index / 64] &= ~bit;
      slab.firstWithRoom = std::min(slab.firstWithRoom, int32_t(index / 64));
      --slab.count;
      firstWithRoom_ = std::min(firstWithRoom_, k);
      ZB_POISON(record, recordBytes_);
      return true;
    }
    return false;
  }

 private:
  struct Slab {
    void* block;  // as the heap gave it
    char* base;   // its first aligned record
    std::vector<uint64_t> used;  // a bit per record
    int32_t count;
    int32_t firstWithRoom;  // every word before it is full
  };
  size_t SlabRecords() const { return size_t(words_) * 64; }
  void AddSlab() {
    const size_t bytes = recordBytes_ * SlabRecords() + alignment_ - 1;
    void* block = g_CoreServices.systemAlloc(bytes);
    if (!block) MemoryManager_OutOfMemory(bytes);
    uintptr_t at = reinterpret_cast<uintptr_t>(block);
    char* base = reinterpret_cast<char*>((at + alignment_ - 1) / alignment_ * alignment_);
    ZB_POISON(base, recordBytes_ * SlabRecords());
    slabs_.push_back({block, base, std::vector<uint64_t>(size_t(words_)), 0, 0});
  }
  size_t recordBytes_, alignment_;
  int32_t words_;
  std::vector<Slab> slabs_;  // in the order they were made
  size_t firstWithRoom_ = 0;  // every slab before it is full
};
