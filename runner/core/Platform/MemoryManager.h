// The runner's memory manager: tagged allocation, pooled small blocks, never-shrinking re-allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "runner/core/Code/Core_Services.h"

#if defined(ZB_SANITIZE)
#include <sanitizer/asan_interface.h>
#define ZB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZB_POISON(p, n) ((void)(p), (void)(n))
#define ZB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

class MemoryManager {
 public:
  // The largest block: a heap block records its size in 32 bits.
  static constexpr size_t kMaxBlock = 0xFFFFFFEFu;
  // Size 0 gives null. With clear the first size bytes (a pooled block: the whole block) are zeroed.
  // A size past kMaxBlock, or one the system cannot give, ends the run with the out-of-memory report.
  static void* Alloc(size_t size, const char* file, int line, bool clear);
  // Never shrinks; bytes past the old size are zero. Sizes as Alloc.
  static void* Realloc(void* p, size_t size, const char* file, int line);
  // Realloc for sizes a game chooses: a heap request the system cannot meet (or past kMaxBlock) gives
  // null (the caller reports it to the game) instead of the out-of-memory report, and p stays as it was.
  static void* TryRealloc(void* p, size_t size, const char* file, int line);
  // Re-allocation for blocks that grow step by step: a block that holds size bytes comes back
  // unchanged; one that must move is replaced by a block of at least 3/2 of its old size, so
  // repeated growth copies a bounded multiple of the final size. Bytes past the old block are
  // zero. *capacity gets the bytes the result may use (the whole block). Null like Realloc.
  static void* Grow(void* p, size_t size, uint32_t* capacity, const char* file, int line);
  static void Free(void* p);
  // True for a heap block (or aligned block) of the manager; pooled blocks give false.
  static bool IsAllocated(void* p);
  // Switches the pools on, makes the lock, installs the out-of-memory handler.
  static void Init();
  static void PrintTotal();
  static void NextFrame();
  // The calling thread's stack as text (C-heap copy), or null when nothing was captured.
  static char* CaptureBackTrace();

  // Diagnostics.
  static uint32_t TotalBytes();
  static uint32_t HeapBlockCount();
  static uint32_t FrameCount();
  static bool PoolsOn();
  // Block size of the pool that owns p, or 0 when p is not a pooled block.
  static uint32_t PooledBlockSize(const void* p);
};

// Code_Main's own wrappers.
inline void* Code_AllocMemory(size_t size) { return MemoryManager::Alloc(size, "Code_Main", 1293, false); }
inline void* Code_ReallocMemory(void* p, size_t size) { return MemoryManager::Realloc(p, size, "Code_Main", 1298); }
inline void Code_FreeMemory(void* p) { MemoryManager::Free(p); }

// Allocation labels; they record nothing.
inline void MemoryTag_Begin(const char* /*label*/) {}
inline void MemoryTag_End() {}

[[noreturn]] void MemoryManager_OutOfMemory(size_t size);

// Blocks from the system heap under the manager (freed with std::free): one the system cannot give ends the
// run with the out-of-memory report. Alloc and Calloc take the heap through g_CoreServices.systemAlloc;
// Calloc's count times size is checked for overflow.
void* MemoryManager_SystemAllocOrReport(size_t bytes);
void* MemoryManager_SystemCallocOrReport(size_t count, size_t size);
void* MemoryManager_SystemReallocOrReport(void* p, size_t bytes);


// Enters a registered pool page into the manager's page table (CBucket with Registered = 1).
void MemoryManager_RegisterPage(void* page, size_t bytes);

class CBucketBase {
 public:
  virtual ~CBucketBase() = default;
  virtual int Reset() = 0;
  virtual void CheckFreeList() = 0;
  virtual uint32_t BlockSize() const = 0;
  virtual bool FreeBlock(void* block) = 0;
};

// Counters of CheckFreeList.
extern int g_BucketCheckedBlocks;
extern bool g_BucketCorrupt;

// A pool of equal blocks. Pages: word 0 the next page, word 1 the owning pool, blocks from
// the first multiple of BlockSize after the two words; PageBytes / BlockSize - 1 blocks each.
template <uint32_t BlockSizeT, uint32_t PageBytes, int Registered>
class CBucket : public CBucketBase {
 public:
  static constexpr size_t kHeader = 2 * sizeof(void*);
  static constexpr size_t kPageAlloc = PageBytes + BlockSizeT + kHeader;
  static constexpr uint32_t kBlocksPerPage = PageBytes / BlockSizeT - 1;

  void* pages = nullptr;
  void* freeList = nullptr;
  int32_t used = 0;
  int32_t free = 0;

  int Reset() override {
    pages = nullptr;
    freeList = nullptr;
    used = 0;
    return 0;
  }

  void CheckFreeList() override {
    for (void* b = freeList; b;) {
      ++g_BucketCheckedBlocks;
      if (!OwnsBlock(b)) {
        g_BucketCorrupt = true;
        __builtin_trap();
      }
      ZB_UNPOISON(b, sizeof(void*));
      void* next = *static_cast<void**>(b);
      ZB_POISON(b, BlockSizeT);
      b = next;
    }
  }

  uint32_t BlockSize() const override { return BlockSizeT; }

  bool FreeBlock(void* block) override {
    if (!Registered && !OwnsBlock(block)) return false;
#if defined(ZB_SANITIZE)
    // The first byte of a block in use is addressable: freeing a free block reports here.
    (void)*static_cast<volatile char*>(block);
    ZB_UNPOISON(block, BlockSizeT);
#endif
    *static_cast<void**>(block) = freeList;
    ZB_POISON(block, BlockSizeT);
    freeList = block;
    --used;
    ++free;
    return true;
  }

  // Pops a block, adding a page when the free list is empty.
  void* AllocBlock() {
    if (!freeList) AddPage();
    void* b = freeList;
    ZB_UNPOISON(b, BlockSizeT);
    freeList = *static_cast<void**>(b);
    --free;
    ++used;
    return b;
  }

  bool OwnsBlock(const void* block) const {
    auto p = reinterpret_cast<uintptr_t>(block);
    for (void* page = pages; page; page = *static_cast<void**>(page)) {
      auto start = reinterpret_cast<uintptr_t>(page) + kHeader;
      if (p >= start && p < start + PageBytes) return true;
    }
    return false;
  }

 private:
  void AddPage() {
    void* page = ::operator new(kPageAlloc, std::nothrow);
    if (!page) MemoryManager_OutOfMemory(kPageAlloc);
    auto* bytes = static_cast<unsigned char*>(page);
    std::memset(bytes + kHeader, 0x78, kPageAlloc - kHeader);
    static_cast<void**>(page)[0] = pages;
    static_cast<void**>(page)[1] = this;
    pages = page;
    uintptr_t first = (reinterpret_cast<uintptr_t>(page) + kHeader + BlockSizeT - 1) / BlockSizeT * BlockSizeT;
    // Pushed in address order, so the highest block is handed out first.
    for (uint32_t i = 0; i < kBlocksPerPage; ++i) {
      void* b = reinterpret_cast<void*>(first + uintptr_t(i) * BlockSizeT);
      *static_cast<void**>(b) = freeList;
      freeList = b;
      ++free;
    }
    ZB_POISON(reinterpret_cast<void*>(first), size_t(kBlocksPerPage) * BlockSizeT);
    if (Registered) MemoryManager_RegisterPage(page, kPageAlloc);
  }
};
