// The memory manager: seven registered pools, tagged heap blocks, the page table and the totals.
#include "runner/core/Platform/MemoryManager.h"

#include "runner/core/Platform/Allocation_Failure.h"

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/StringBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Hands out memory from seven pools of fixed block sizes or, for other sizes and before Init has
// run, from the system heap behind a 16-byte header. Freeing and resizing get only a pointer, so
// they first look it up among the registered pool pages and then look for the header's two marker
// words before it. The page table, the pools and the totals are shared behind one mutex, recursive
// because Grow and ReallocBlock allocate and free while they hold it. Memory the system refuses
// ends the process, except through TryRealloc, which gives null.
constexpr uint32_t kMagic1 = 0xDEADC0DE;
constexpr uint32_t kMagic2 = 0xBAADB00B;
constexpr uintptr_t kHeapHeader = 16;
constexpr uint32_t kAlignedOffsetLimit = 0x2000;

using Pool1 = CBucket<8, 131072, 1>;
using Pool2 = CBucket<16, 262144, 1>;
using Pool3 = CBucket<32, 262144, 1>;
using Pool4 = CBucket<64, 524288, 1>;
using Pool5 = CBucket<128, 524288, 1>;
using Pool6 = CBucket<256, 1048576, 1>;
using Pool7 = CBucket<16384, 262144, 1>;

Pool1 g_pool1;
Pool2 g_pool2;
Pool3 g_pool3;
Pool4 g_pool4;
Pool5 g_pool5;
Pool6 g_pool6;
Pool7 g_pool7;

// Init turns this on, and the next allocation sets the pools up. Blocks handed out earlier stay
// heap blocks, still recognised by their header.
bool g_poolsOn = false;
bool g_poolsSetUp = false;

// Sorted {first byte, last byte} pairs of registered pages.
uintptr_t* g_pageTable = nullptr;
// Counts pairs, not words: pair i lies at g_pageTable[2 * i] and g_pageTable[2 * i + 1].
int g_pageCount = 0;
int g_pageCapacity = 0;

// The totals count the requested bytes of heap blocks alone; neither headers nor pooled blocks are
// in them.
uint32_t g_totalBytes = 0;
uint32_t g_totalBytes2 = 0;
uint32_t g_heapBlocks = 0;
uint32_t g_totalBytes3 = 0;
uint32_t g_frame = 0;

// Built at first use, so that static initialisers can allocate, and left alive so that frees
// during static destruction can still lock it.
std::recursive_mutex& Lock() {
  static auto* mutex = new std::recursive_mutex;  // "MemoryManagerMutex", never destroyed
  return *mutex;
}

void GrowPageTable() {
  int capacity = g_pageCapacity < 16 ? 16 : g_pageCapacity * 3 / 2;
  // The table serves the allocator itself, so it comes straight from std::realloc. Its capacity
  // runs 16, 24, 36 pairs.
  void* table = std::realloc(g_pageTable, size_t(capacity) * 2 * sizeof(uintptr_t));
  if (!table) MemoryManager_OutOfMemory(size_t(capacity) * 2 * sizeof(uintptr_t));
  g_pageTable = static_cast<uintptr_t*>(table);
  g_pageCapacity = capacity;
}

bool SetUpPools() {
  if (g_poolsSetUp) return true;
  if (!g_poolsOn) return false;
  GrowPageTable();
  g_pool1.Reset(); g_pool2.Reset(); g_pool3.Reset(); g_pool4.Reset();
  g_pool5.Reset(); g_pool6.Reset(); g_pool7.Reset();
  g_poolsSetUp = true;
  return true;
}

// Pool of a request, or null when the request goes to the heap.
void* AllocPooled(uint32_t size, uint32_t* blockSize) {
  // The smallest block that fits is taken: 20 bytes get a 32-byte block. Above 256 only a request
  // of exactly 16384 is pooled; 257 or 16383 bytes go to the heap.
  if (size <= 8) { *blockSize = 8; return g_pool1.AllocBlock(); }
  if (size <= 16) { *blockSize = 16; return g_pool2.AllocBlock(); }
  if (size <= 32) { *blockSize = 32; return g_pool3.AllocBlock(); }
  if (size <= 64) { *blockSize = 64; return g_pool4.AllocBlock(); }
  if (size <= 128) { *blockSize = 128; return g_pool5.AllocBlock(); }
  if (size <= 256) { *blockSize = 256; return g_pool6.AllocBlock(); }
  if (size == 16384) { *blockSize = 16384; return g_pool7.AllocBlock(); }
  return nullptr;
}

// Searches the pairs as one flat ascending array, so an odd index means the address lies inside a
// page. With pages 0x1000-0x1FFF and 0x3000-0x3FFF, 0x1010 lands on 0x1FFF at index 1, a hit;
// 0x2500 lands on 0x3000 at index 2, a miss. A page's own first byte also misses, since the page
// begins with its bookkeeping, whose second pointer names the owning pool.
CBucketBase* FindPool(const void* p) {
  if (g_pageCount == 0) return nullptr;
  auto key = reinterpret_cast<uintptr_t>(p);
  uintptr_t* end = g_pageTable + 2 * g_pageCount;
  uintptr_t* it = std::lower_bound(g_pageTable, end, key);
  if (it == end || ((it - g_pageTable) & 1) == 0) return nullptr;
  auto* page = reinterpret_cast<void**>(*(it - 1));
  return static_cast<CBucketBase*>(page[1]);
}

// The bytes before a pointer may be read (a foreign pointer's are a sanitizer red zone).
bool Readable(uintptr_t address, size_t bytes) {
#if defined(ZB_SANITIZE)
  return __asan_region_is_poisoned(reinterpret_cast<void*>(address), bytes) == nullptr;
#else
  (void)address;
  (void)bytes;
  return true;
#endif
}

uint32_t Word(uintptr_t address) { return *reinterpret_cast<const uint32_t*>(address); }

bool IsHeapBlock(const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  // The lower bound on the address keeps the subtraction from wrapping for tiny values.
  if (a < kHeapHeader || !Readable(a - 12, 8)) return false;
  return Word(a - 12) == kMagic1 && Word(a - 8) == kMagic2;
}

// Recognises a pointer moved forward inside a heap block: the word before it holds the distance
// with the top bit set. A distance of 48 reads 0x80000030, and the markers must then stand before
// the address 48 bytes back. The word is handed out with its top bit still set.
bool IsAlignedBlock(const void* p, uint32_t* offsetWord) {
  auto a = reinterpret_cast<uintptr_t>(p);
  if (a < kHeapHeader || !Readable(a - 4, 4)) return false;
  uint32_t w = Word(a - 4);
  if ((w & 0x80000000u) == 0) return false;
  uint32_t offset = w & 0x7FFFFFFFu;
  if (offset >= kAlignedOffsetLimit || a < offset + kHeapHeader) return false;
  if (!Readable(a - offset - 12, 8)) return false;
  if (Word(a - offset - 12) != kMagic1 || Word(a - offset - 8) != kMagic2) return false;
  if (offsetWord) *offsetWord = w;
  return true;
}

}  // namespace

int g_BucketCheckedBlocks = 0;
bool g_BucketCorrupt = false;

namespace {
// Kept per thread because the new handler runs on the thread whose allocation failed, so another
// thread's failure cannot replace the size.
thread_local size_t t_LastFailure = 0;
}  // namespace

void Allocation_NoteFailure(size_t size) { t_LastFailure = size; }
size_t Allocation_LastFailure() { return t_LastFailure; }

// Does not return, and callers count on that: they use their pointer without a further check.
// std::_Exit runs no destructors or exit handlers, which might allocate again, and need not flush
// streams, hence the flushes before it.
void MemoryManager_OutOfMemory(size_t size) {
  if (g_CoreServices.outOfMemoryBox) g_CoreServices.outOfMemoryBox("Out of Memory!", "Fatal Memory Error");
  std::printf("Out of Memory allocating %zu bytes\n", size);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(-1);
}

void* MemoryManager_SystemAllocOrReport(size_t bytes) {
  // Zero bytes are asked for as one, since the system may answer a zero request with null, which
  // would pass for a failure.
  void* p = g_CoreServices.systemAlloc(bytes > 0 ? bytes : 1);
  if (!p) MemoryManager_OutOfMemory(bytes);
  return p;
}

void* MemoryManager_SystemCallocOrReport(size_t count, size_t size) {
  // Catches a product that would wrap: with 64-bit sizes, 2^61 elements of 8 bytes multiply to 0,
  // but 2^61 exceeds SIZE_MAX / 8 and is reported.
  if (size != 0 && count > SIZE_MAX / size) MemoryManager_OutOfMemory(SIZE_MAX);
  void* p = MemoryManager_SystemAllocOrReport(count * size);
  std::memset(p, 0, count * size);
  return p;
}

void* MemoryManager_SystemReallocOrReport(void* p, size_t bytes) {
  // A resize to zero could free the block and return null, so at least one byte is requested.
  void* grown = std::realloc(p, bytes > 0 ? bytes : 1);
  if (!grown) MemoryManager_OutOfMemory(bytes);
  return grown;
}

void MemoryManager_RegisterPage(void* page, size_t bytes) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Growing first leaves room for the memmove below, which shifts the later pairs up by one to
  // keep the addresses sorted for FindPool.
  if (g_pageCount + 1 >= g_pageCapacity) GrowPageTable();
  auto first = reinterpret_cast<uintptr_t>(page);
  int at = 0;
  while (at < g_pageCount && g_pageTable[2 * at] < first) ++at;
  std::memmove(g_pageTable + 2 * (at + 1), g_pageTable + 2 * at,
               size_t(g_pageCount - at) * 2 * sizeof(uintptr_t));
  g_pageTable[2 * at] = first;
  // The end is inclusive, so adjoining pages never share a value in the table.
  g_pageTable[2 * at + 1] = first + bytes - 1;
  ++g_pageCount;
}

namespace {

// Alloc; with mayFail a heap request the system refuses gives null instead of the report.
void* AllocBlock(size_t size, bool clear, bool mayFail) {
  if (size == 0) return nullptr;
  // This test comes before the size is narrowed to 32 bits for the pools and the header.
  if (size > MemoryManager::kMaxBlock) {
    if (mayFail) return nullptr;
    MemoryManager_OutOfMemory(size);
  }
  void* result;
  {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (SetUpPools()) {
      uint32_t blockSize = 0;
      if (void* block = AllocPooled(uint32_t(size), &blockSize)) {
        // The whole block is cleared, not just the requested bytes, because Grow may later open
        // the rest to the caller.
        if (clear) std::memset(block, 0, blockSize);
        // The sanitizer build only lets the requested bytes be touched.
        ZB_POISON(static_cast<char*>(block) + size, blockSize - size);
        return block;
      }
    }
    // Free returns this memory with std::free, so systemAlloc has to supply memory that std::free
    // accepts.
    void* raw = g_CoreServices.systemAlloc(size + kHeapHeader);
    if (!raw) {
      if (mayFail) return nullptr;
      MemoryManager_OutOfMemory(size);
    }
    auto* header = static_cast<uint32_t*>(raw);
    header[0] = uint32_t(size);
    header[1] = kMagic1;
    header[2] = kMagic2;
    // The last header word lies right before the caller's bytes, where IsAlignedBlock looks for a
    // top bit; zero keeps a plain heap block from matching.
    header[3] = 0;
    g_totalBytes += uint32_t(size);
    g_totalBytes2 += uint32_t(size);
    g_totalBytes3 += uint32_t(size);
    ++g_heapBlocks;
    result = static_cast<char*>(raw) + kHeapHeader;
  }
  // Clearing can happen outside the lock, as no other thread knows the block yet.
  if (clear) std::memset(result, 0, size);
  return result;
}

}  // namespace

void* MemoryManager::Alloc(size_t size, const char* /*file*/, int /*line*/, bool clear) {
  return AllocBlock(size, clear, false);
}

namespace {

// Size of a block of the manager (under the lock): the pool's block size, the heap header's
// size, or an aligned block's offset word. False, with the console note, for a foreign block.
bool OldBlockSize(void* p, CBucketBase** pool, uint32_t* oldSize) {
  *pool = FindPool(p);
  if (*pool) {
    *oldSize = (*pool)->BlockSize();
  } else if (IsHeapBlock(p)) {
    *oldSize = Word(reinterpret_cast<uintptr_t>(p) - kHeapHeader);
  } else if (!IsAlignedBlock(p, oldSize)) {
    g_DebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
    return false;
  }
  return true;
}

// The bytes a fresh block may use: a pooled block is opened up to its whole size.
uint32_t WholeBlock(void* block, uint32_t requested) {
  // A 20-byte request that got a 32-byte block yields 32 here; a heap block yields just what was
  // requested.
  CBucketBase* pool = FindPool(block);
  if (!pool) return requested;
  ZB_UNPOISON(block, pool->BlockSize());
  return pool->BlockSize();
}

}  // namespace

// Resizes with spare room and reports the usable bytes in *capacity, which stays 0 when null is
// returned. New room in a fresh block is zeroed.
void* MemoryManager::Grow(void* p, size_t size, uint32_t* capacity, const char* file, int line) {
  *capacity = 0;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!p) {
    void* fresh = size == 0 ? nullptr : Alloc(size, file, line, true);
    if (fresh) *capacity = WholeBlock(fresh, uint32_t(size));
    return fresh;
  }
  CBucketBase* pool = nullptr;
  uint32_t oldSize = 0;
  if (!OldBlockSize(p, &pool, &oldSize)) return nullptr;
  if (size > kMaxBlock) MemoryManager_OutOfMemory(size);
  if (!pool && !IsHeapBlock(p)) {
    // An aligned block keeps its place and says nothing about its room.
    *capacity = uint32_t(size);
    return p;
  }
  if (oldSize >= size) {
    if (pool) ZB_UNPOISON(p, oldSize);
    *capacity = oldSize;
    return p;
  }
  // Growing by at least half keeps repeated small extensions from copying each time. A 32-byte
  // pooled block asked for 33 bytes wants 48, gets a 64-byte block and reports 64. The sum is made
  // in 64 bits so it cannot wrap.
  uint64_t want = std::max<uint64_t>(size, uint64_t(oldSize) + oldSize / 2);
  if (want > kMaxBlock) want = kMaxBlock;
  void* block = Alloc(uint32_t(want), file, line, true);
  if (!block) return nullptr;
  // The copy takes the old block's full size, including bytes the sanitizer build still has closed
  // off, so they are opened first.
  if (pool) ZB_UNPOISON(p, oldSize);
  std::memcpy(block, p, oldSize);
  Free(p);
  *capacity = WholeBlock(block, uint32_t(want));
  return block;
}

namespace {

// Unlike Grow, asks for no spare room. A null p is a plain cleared allocation, and a foreign block
// gives null and is left alone.
void* ReallocBlock(void* p, size_t size, bool mayFail) {
  if (!p) return AllocBlock(size, true, mayFail);
  std::lock_guard<std::recursive_mutex> guard(Lock());
  uint32_t oldSize;
  CBucketBase* pool = nullptr;
  if (!OldBlockSize(p, &pool, &oldSize)) return nullptr;
  // Shrinking, even to 0, keeps the block in place. A heap header keeps its old size, so growing
  // back up to it needs no move either.
  if (oldSize >= size) {
    if (pool) ZB_UNPOISON(p, size);
    return p;
  }
  void* block = AllocBlock(size, true, mayFail);
  // When the new block is refused, the old one is untouched and still belongs to the caller.
  if (!block) return nullptr;
  if (pool) ZB_UNPOISON(p, oldSize);
  std::memcpy(block, p, oldSize);
  MemoryManager::Free(p);
  return block;
}

}  // namespace

void* MemoryManager::Realloc(void* p, size_t size, const char* /*file*/, int /*line*/) {
  return ReallocBlock(p, size, false);
}

void* MemoryManager::TryRealloc(void* p, size_t size, const char* /*file*/, int /*line*/) {
  return ReallocBlock(p, size, true);
}

void MemoryManager::Free(void* p) {
  if (!p) return;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Pools are asked before the header tests, because the bytes before a pooled block may be a
  // neighbour's data rather than a header.
  if (CBucketBase* pool = FindPool(p)) {
    if (pool->FreeBlock(p)) return;
  }
  if (IsHeapBlock(p)) {
    uint32_t size = Word(reinterpret_cast<uintptr_t>(p) - kHeapHeader);
    g_totalBytes -= size;
    g_totalBytes2 -= size;
    g_totalBytes3 -= size;
    --g_heapBlocks;
    std::free(static_cast<char*>(p) - kHeapHeader);
  } else if (IsAlignedBlock(p, nullptr)) {
    // An aligned block inside a heap block stays allocated.
  } else {
    // Whatever carries no marks is taken for plain malloc memory.
    std::free(p);
  }
}

bool MemoryManager::IsAllocated(void* p) {
  if (!p) return false;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Pooled blocks answer false although they are in use; true means a heap block or an aligned
  // pointer within one.
  if (FindPool(p)) return false;
  return IsHeapBlock(p) || IsAlignedBlock(p, nullptr);
}

void MemoryManager::Init() {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  g_poolsOn = true;
  // The handler takes no arguments, so the size reaches it through the thread's note.
  std::set_new_handler([] { MemoryManager_OutOfMemory(Allocation_LastFailure()); });
}

void MemoryManager::PrintTotal() {
  char text[96];
  std::snprintf(text, sizeof text, "Total memory used = %d(0x%08lx) bytes\n", int(g_totalBytes),
                static_cast<unsigned long>(g_totalBytes));
  g_ReleaseConsole->Output("%s", text);
}

void MemoryManager::NextFrame() {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  ++g_frame;
}

char* MemoryManager::CaptureBackTrace() {
  if (!g_CoreServices.backTraceCapture) return nullptr;
  void* frames[100];
  int count = g_CoreServices.backTraceCapture(frames, 100);
  if (count <= 0) return nullptr;
  StringBuilder text;
  for (int i = 1; i < count; ++i) {
    char name[256] = "";
    if (!g_CoreServices.backTraceSymbol || !g_CoreServices.backTraceSymbol(frames[i], name, sizeof name)) name[0] = 0;
    // The first captured frame is left out and the numbers count down: 5 frames print as 3, 2, 1,
    // 0.
    text.AppendFormat("%i: %s - 0x%0llX\r\n", count - i - 1, name,
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i])));
  }
  const char* src = text.data ? text.data : "";
  size_t n = std::strlen(src) + 1;
  // The caller owns this copy, which comes from std::malloc and so has no manager header.
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, src, n);
  return copy;
}

uint32_t MemoryManager::TotalBytes() { std::lock_guard<std::recursive_mutex> g(Lock()); return g_totalBytes; }
uint32_t MemoryManager::HeapBlockCount() { std::lock_guard<std::recursive_mutex> g(Lock()); return g_heapBlocks; }
uint32_t MemoryManager::FrameCount() { std::lock_guard<std::recursive_mutex> g(Lock()); return g_frame; }
bool MemoryManager::PoolsOn() { std::lock_guard<std::recursive_mutex> g(Lock()); return g_poolsOn; }

uint32_t MemoryManager::PooledBlockSize(const void* p) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  CBucketBase* pool = FindPool(p);
  // Zero means that the address lies in no pool page.
  return pool ? pool->BlockSize() : 0;
}

void* MemoryManager_SystemAlloc(size_t bytes) { return std::malloc(bytes); }

void MemoryManager_DefaultOutOfMemoryBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}
