// Memory manager: pool choice, heap headers and totals, re-allocation rules, foreign pointers.
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Code/Console.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises the memory manager through its static functions: which pool or heap block a size gets,
// how blocks grow, what the totals count, and what happens when a request cannot be met. The
// totals, the free lists, the console pointers and the hooks in g_CoreServices are shared by the
// whole process. Tests therefore compare totals with values read just before, and put back or
// clear whatever they install. Cases that end the process run as death tests outside this fixture,
// so those that allocate call Init themselves.
class MemoryManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { MemoryManager::Init(); }
};

// Collects what is written to it; put in a console's place for the length of the object.
struct CapturedConsole : tagIConsole {
  // A reference to the global console pointer itself, so assigning to it redirects output and the
  // destructor can undo that.
  tagIConsole*& slot;
  tagIConsole* saved;
  std::string text;
  // The old pointer is saved in the initializer list, before the body overwrites the slot.
  explicit CapturedConsole(tagIConsole*& s) : slot(s), saved(s) { slot = this; }
  // The text goes away with the object, so a test that needs it later must copy it out before the
  // scope closes.
  ~CapturedConsole() override { slot = saved; }
  void Output(const char* format, ...) override {
    // One call keeps at most 511 characters; anything longer is cut.
    char buf[512];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    text += buf;
  }
};

bool IsZero(const void* p, size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// The sizes sit on both sides of each boundary checked. Small requests round up to a power of two,
// so 65 takes a 128-byte block, up to 256; 257 goes to the heap. 16384 has a pool of its own that
// takes only that exact size: 16383 and 16385 are both heap blocks.
TEST_F(MemoryManagerTest, SizeChoosesPoolOrHeap) {
  struct Case {
    uint32_t size;
    uint32_t pool;  // 0: heap block
  };
  const Case cases[] = {{1, 8},     {8, 8},       {9, 16},      {16, 16},     {17, 32},
                        {64, 64},   {65, 128},    {200, 256},   {256, 256},   {257, 0},
                        {4096, 0},  {16383, 0},   {16384, 16384}, {16385, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* p = MemoryManager::Alloc(c.size, "test", 1, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemoryManager::PooledBlockSize(p), c.pool);
    // IsAllocated answers for heap blocks only, so a live pooled block gives false.
    EXPECT_EQ(MemoryManager::IsAllocated(p), c.pool == 0);
    // A pooled block is aligned to its pool's size, not to the request: 200 bytes come at a
    // multiple of 256.
    if (c.pool) { EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.pool, 0u); }
    std::memset(p, 0xAB, c.size);
    MemoryManager::Free(p);
  }
  // A request for nothing gives null, even when clearing is asked for.
  EXPECT_EQ(MemoryManager::Alloc(0, "test", 1, true), nullptr);
}

TEST_F(MemoryManagerTest, HeapBlockHeaderAndTotals) {
  uint32_t before = MemoryManager::TotalBytes();
  uint32_t blocks = MemoryManager::HeapBlockCount();
  auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(257, "test", 1, true));
  uint32_t header[4];
  // The header is the 16 bytes right before the pointer handed out: the size asked for, two fixed
  // marks and a zero word. That last word lies four bytes before the block, where an aligned block
  // inside a heap block keeps its offset word.
  std::memcpy(header, p - 16, sizeof header);
  EXPECT_EQ(header[0], 257u);
  EXPECT_EQ(header[1], 0xDEADC0DEu);
  EXPECT_EQ(header[2], 0xBAADB00Bu);
  EXPECT_EQ(header[3], 0u);
  EXPECT_TRUE(IsZero(p, 257));
  // The total grows by the 257 bytes asked for; the header is not counted.
  EXPECT_EQ(MemoryManager::TotalBytes(), before + 257);
  EXPECT_EQ(MemoryManager::HeapBlockCount(), blocks + 1);
  MemoryManager::Free(p);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
  EXPECT_EQ(MemoryManager::HeapBlockCount(), blocks);

  void* pooled = MemoryManager::Alloc(100, "test", 1, false);
  // Pooled blocks do not show in the total, neither when taken nor when freed.
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
  MemoryManager::Free(pooled);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST_F(MemoryManagerTest, ClearZeroesTheWholePooledBlock) {
  auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(32, "test", 1, false));
  std::memset(p, 0x55, 32);
  MemoryManager::Free(p);
  // 17 bytes come from the same 32-byte pool, so the block still full of 0x55 is reused. Clearing
  // only the request would leave bytes 17 to 31 dirty.
  auto* q = static_cast<unsigned char*>(MemoryManager::Alloc(17, "test", 1, true));
  EXPECT_EQ(q, p);  // the freed block is on top of the free list
  ZB_UNPOISON(q, 32);  // the sanitizer build guards the bytes past the request
  EXPECT_TRUE(IsZero(q, 32));
  MemoryManager::Free(q);
}

TEST_F(MemoryManagerTest, ReallocNeverShrinksAndClearsGrowth) {
  EXPECT_EQ(MemoryManager::Realloc(nullptr, 0, "test", 1), nullptr);
  auto* fresh = static_cast<unsigned char*>(MemoryManager::Realloc(nullptr, 10, "test", 1));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(IsZero(fresh, 10));
  MemoryManager::Free(fresh);

  auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(16, "test", 1, false));
  std::memset(p, 0x11, 16);
  // Any size that fits the 16-byte block gives the same pointer back.
  EXPECT_EQ(MemoryManager::Realloc(p, 12, "test", 1), p);
  EXPECT_EQ(MemoryManager::Realloc(p, 16, "test", 1), p);
  // 20 bytes no longer fit, so the content moves to a 32-byte block: bytes 0 to 15 are copied and
  // the new ones are zero.
  auto* q = static_cast<unsigned char*>(MemoryManager::Realloc(p, 20, "test", 1));
  ASSERT_NE(q, p);
  EXPECT_EQ(MemoryManager::PooledBlockSize(q), 32u);
  EXPECT_EQ(q[15], 0x11);
  EXPECT_TRUE(IsZero(q + 16, 4));

  // Pool to heap and heap growth keep the content and clear the rest.
  auto* r = static_cast<unsigned char*>(MemoryManager::Realloc(q, 1000, "test", 1));
  EXPECT_TRUE(MemoryManager::IsAllocated(r));
  EXPECT_EQ(r[0], 0x11);
  // The check starts at 16 although the last request was for 20 bytes, so the tail of the 32-byte
  // block must not bring stale bytes along.
  EXPECT_TRUE(IsZero(r + 16, 1000 - 16));
  // Asking for 500 leaves the block at its full 1000 bytes. The next lines rely on this: they fill
  // all 1000 and expect byte 999 to survive the growth to 3000.
  EXPECT_EQ(MemoryManager::Realloc(r, 500, "test", 1), r);
  std::memset(r, 0x22, 1000);
  auto* s = static_cast<unsigned char*>(MemoryManager::Realloc(r, 3000, "test", 1));
  EXPECT_EQ(s[999], 0x22);
  EXPECT_TRUE(IsZero(s + 1000, 2000));
  MemoryManager::Free(s);
}

// A heap that refuses what is asked: TryRealloc gives null and leaves the block and the totals as they
// were; what the heap gives it uses as Realloc does.
TEST_F(MemoryManagerTest, TryReallocGivesNullWhereTheHeapRefuses) {
  // Swaps the system allocator for one that refuses more than 100000 bytes. The destructor puts
  // the old one back even when a failed ASSERT leaves the test early.
  struct ShortHeap {
    SystemAllocFn saved = g_CoreServices.systemAlloc;
    ShortHeap() { g_CoreServices.systemAlloc = [](size_t n) { return n > 100000 ? nullptr : std::malloc(n); }; }
    ~ShortHeap() { g_CoreServices.systemAlloc = saved; }
  } shortHeap;
  EXPECT_EQ(MemoryManager::TryRealloc(nullptr, 200000, "test", 1), nullptr);
  auto* p = static_cast<unsigned char*>(MemoryManager::TryRealloc(nullptr, 1000, "test", 1));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(IsZero(p, 1000));
  std::memset(p, 0x33, 1000);
  uint32_t total = MemoryManager::TotalBytes();
  uint32_t blocks = MemoryManager::HeapBlockCount();
  // Refused by the heap, so the old block stays valid and still belongs to the caller. The next
  // request, 2^32 + 16, would be 16 if cut to 32 bits; it would then seem to fit and give p back
  // as a success.
  EXPECT_EQ(MemoryManager::TryRealloc(p, 200000, "test", 1), nullptr);
  // Past what a block's 32-bit size holds: refused as well, never a wrapped size.
  EXPECT_EQ(MemoryManager::TryRealloc(p, (size_t(1) << 32) + 16, "test", 1), nullptr);
  EXPECT_EQ(MemoryManager::TotalBytes(), total);
  EXPECT_EQ(MemoryManager::HeapBlockCount(), blocks);
  EXPECT_TRUE(MemoryManager::IsAllocated(p));
  EXPECT_EQ(p[999], 0x33);
  auto* q = static_cast<unsigned char*>(MemoryManager::TryRealloc(p, 3000, "test", 1));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[999], 0x33);
  EXPECT_TRUE(IsZero(q + 1000, 2000));
  MemoryManager::Free(q);
}

TEST_F(MemoryManagerTest, GrowKeepsRoomAndMovesByHalfAgain) {
  // Starts at a value that is not zero, to show that Grow writes the room even when it gives null.
  uint32_t room = 99;
  EXPECT_EQ(MemoryManager::Grow(nullptr, 0, &room, "test", 1), nullptr);
  EXPECT_EQ(room, 0u);
  auto* p = static_cast<unsigned char*>(MemoryManager::Grow(nullptr, 10, &room, "test", 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(room, 16u);  // the whole pooled block may be used
  EXPECT_TRUE(IsZero(p, 16));
  std::memset(p, 0x11, 16);
  EXPECT_EQ(MemoryManager::Grow(p, 16, &room, "test", 1), p);
  EXPECT_EQ(room, 16u);

  // A heap block that must move takes half as much again, keeps its bytes and clears the rest.
  auto* h = static_cast<unsigned char*>(MemoryManager::Alloc(1000, "test", 1, false));
  std::memset(h, 0x22, 1000);
  uint32_t before = MemoryManager::TotalBytes();
  auto* g = static_cast<unsigned char*>(MemoryManager::Grow(h, 1001, &room, "test", 1));
  ASSERT_NE(g, h);
  // Half again of the old 1000 is 1500, which covers the 1001 asked for. The total rises by only
  // 500 because the old block is freed.
  EXPECT_EQ(room, 1500u);
  EXPECT_EQ(MemoryManager::TotalBytes(), before + 500);
  EXPECT_EQ(g[999], 0x22);
  EXPECT_TRUE(IsZero(g + 1000, 500));
  // The spare room is used in place: 1500 fits, so nothing moves.
  EXPECT_EQ(MemoryManager::Grow(g, 1500, &room, "test", 1), g);
  // A request beyond half again is met exactly.
  auto* big = static_cast<unsigned char*>(MemoryManager::Grow(g, 5000, &room, "test", 1));
  // Half again of 1500 would be 2250, too little for this request.
  EXPECT_EQ(room, 5000u);
  EXPECT_EQ(big[0], 0x22);
  MemoryManager::Free(big);

  // A pooled block moves to the pool that holds half again (16 -> 24 -> the 32-byte pool).
  auto* q = static_cast<unsigned char*>(MemoryManager::Grow(p, 17, &room, "test", 1));
  EXPECT_EQ(MemoryManager::PooledBlockSize(q), 32u);
  EXPECT_EQ(room, 32u);
  EXPECT_EQ(q[15], 0x11);
  EXPECT_TRUE(IsZero(q + 16, 16));
  MemoryManager::Free(q);

  void* foreign = std::malloc(64);
  {
    CapturedConsole debug(g_DebugConsole);
    // A pointer the manager did not hand out is refused with a message and a room of 0. The block
    // is not freed, so the test still has to free it.
    EXPECT_EQ(MemoryManager::Grow(foreign, 128, &room, "test", 1), nullptr);
    EXPECT_EQ(room, 0u);
    EXPECT_EQ(debug.text, "Why are we reallocing a block that we didn't alloc?!\n");
  }
  std::free(foreign);
}

TEST_F(MemoryManagerTest, ReallocOfForeignBlockGivesNull) {
  void* foreign = std::malloc(64);
  {
    CapturedConsole debug(g_DebugConsole);
    EXPECT_EQ(MemoryManager::Realloc(foreign, 128, "test", 1), nullptr);
    EXPECT_EQ(debug.text, "Why are we reallocing a block that we didn't alloc?!\n");
  }
  EXPECT_FALSE(MemoryManager::IsAllocated(foreign));
  // Takes the place of std::free here; freeing the block again afterwards would be a double free.
  MemoryManager::Free(foreign);  // handed to the system heap
}

TEST_F(MemoryManagerTest, NullIsIgnored) {
  MemoryManager::Free(nullptr);
  EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
}

TEST_F(MemoryManagerTest, AlignedBlockInsideHeapBlockIsRecognised) {
  auto* base = static_cast<unsigned char*>(MemoryManager::Alloc(512, "test", 1, true));
  unsigned char* aligned = base + 64;
  // The top bit marks the word as an offset and the low bits say how far back the heap block
  // starts: 0x80000040 means 64 bytes before this pointer.
  uint32_t offsetWord = 0x80000000u | 64u;
  std::memcpy(aligned - 4, &offsetWord, 4);
  EXPECT_TRUE(MemoryManager::IsAllocated(aligned));
  // 512 - 64 leaves 448 bytes behind the aligned pointer, so 100 fit where they are.
  EXPECT_EQ(MemoryManager::Realloc(aligned, 100, "test", 1), aligned);
  MemoryManager::Free(aligned);  // stays allocated
  EXPECT_TRUE(MemoryManager::IsAllocated(base));
  // Only the base pointer releases the block; freeing the aligned one above had no effect on it.
  MemoryManager::Free(base);
}

TEST_F(MemoryManagerTest, FirstPageHandsOutHighestBlockFirst) {
  // A private pool shows the page layout without depending on the manager's history.
  static CBucket<64, 4096, 0> pool;  // pages are never given back
  void* a = pool.AllocBlock();
  void* b = pool.AllocBlock();
  // The first block taken lies above the second, so a fresh page is handed out from its top
  // downwards.
  EXPECT_EQ(static_cast<char*>(a) - static_cast<char*>(b), 64);
  EXPECT_EQ(pool.used, 2);
  // 4096 / 64 is 64 places, one of which is never on offer; with two blocks taken, 61 are free.
  EXPECT_EQ(pool.free, int32_t(4096 / 64 - 1 - 2));
  EXPECT_TRUE(pool.OwnsBlock(a));
  static void* outside[8];
  EXPECT_FALSE(pool.FreeBlock(outside));  // unregistered pools check their pages
  EXPECT_TRUE(pool.FreeBlock(b));
  // The block given back last is the next one taken, which also brings the free count back to 61.
  EXPECT_EQ(pool.AllocBlock(), b);
  // CheckFreeList counts the blocks it visits in this global, so it must start from zero to be
  // compared with the pool's own count.
  g_BucketCheckedBlocks = 0;
  pool.CheckFreeList();
  EXPECT_EQ(g_BucketCheckedBlocks, pool.free);
  EXPECT_FALSE(g_BucketCorrupt);
}

TEST_F(MemoryManagerTest, ManyThreadsAllocateAndFree) {
  std::vector<std::thread> threads;
  // One counter per thread, so the threads write to separate elements and need no lock; they are
  // read only after the joins.
  std::vector<int> damaged(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &damaged] {
      std::vector<std::pair<unsigned char*, uint32_t>> blocks;
      for (int i = 0; i < 2000; ++i) {
        // Sizes run from 1 to 600, so every thread mixes pooled blocks with heap blocks.
        uint32_t size = uint32_t((i * 37 + t) % 600 + 1);
        auto* p = static_cast<unsigned char*>(MemoryManager::Alloc(size, "test", 1, false));
        // Each thread has its own fill byte, 0x40 to 0x43. All 2000 blocks stay held until they
        // are checked, so a block shared by two threads would show the other's byte.
        std::memset(p, 0x40 + t, size);
        blocks.emplace_back(p, size);
      }
      // No block was handed to two threads.
      for (auto& [p, size] : blocks)
        for (uint32_t i = 0; i < size; ++i)
          if (p[i] != 0x40 + t) { ++damaged[t]; break; }
      for (auto& [p, size] : blocks) MemoryManager::Free(p);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(damaged, std::vector<int>(4, 0));
}

TEST_F(MemoryManagerTest, PrintTotalFormatsDecimalAndHex) {
  std::string out;
  {
    CapturedConsole release(g_ReleaseConsole);
    MemoryManager::PrintTotal();
    // Copied out while the capture is alive; the scope then restores the console before anything
    // is compared.
    out = release.text;
  }
  char expected[96];
  std::snprintf(expected, sizeof expected, "Total memory used = %u(0x%08x) bytes\n",
                MemoryManager::TotalBytes(), MemoryManager::TotalBytes());
  EXPECT_EQ(out, expected);
}

TEST_F(MemoryManagerTest, BackTraceTextSkipsTheCapturingFrame) {
  EXPECT_EQ(MemoryManager::CaptureBackTrace(), nullptr);  // no platform capture installed
  g_CoreServices.backTraceCapture = [](void** frames, int max) {
    for (int i = 0; i < 3 && i < max; ++i) frames[i] = reinterpret_cast<void*>(uintptr_t(0xA0 + i));
    return 3;
  };
  g_CoreServices.backTraceSymbol = [](void* address, char* name, int size) {
    if (address == reinterpret_cast<void*>(uintptr_t(0xA2))) return false;
    std::snprintf(name, size_t(size), "fn%d", int(reinterpret_cast<uintptr_t>(address) - 0xA0));
    return true;
  };
  char* text = MemoryManager::CaptureBackTrace();
  // Both hooks are cleared before the ASSERT, so a failure there cannot leave them in place for
  // later tests.
  g_CoreServices.backTraceCapture = nullptr;
  g_CoreServices.backTraceSymbol = nullptr;
  ASSERT_NE(text, nullptr);
  // Frame 0xA0 is left out and the others count down to 0. The frame without a name keeps its
  // line, with the name blank.
  EXPECT_STREQ(text, "1: fn1 - 0xA1\r\n0:  - 0xA2\r\n");
  // The text belongs to the caller and is released with the C library's free, not with the
  // manager's.
  std::free(text);
}

TEST(MemoryManagerDeathTest, OutOfMemoryReportsAndExits) {
  EXPECT_EXIT(MemoryManager_OutOfMemory(12345), ::testing::ExitedWithCode(255),
              "Fatal Memory Error: Out of Memory!");
}

// A request past the largest block (a heap block's size is 32-bit) is the out-of-memory report with the size
// asked for, whichever way it comes: never a block of the size cut to 32 bits, never null without a word.
TEST(MemoryManagerDeathTest, ARequestPastTheLargestBlockEndsWithTheReport) {
  struct Case {
    const char* what;
    size_t size;
    void (*ask)(size_t size);
  };
  // Cut to 32 bits, these sizes would look harmless: 2^32 + 16 becomes 16, and the 2^32 + 1000
  // given to Grow becomes 1000, exactly what the old block already holds.
  const Case cases[] = {
      {"alloc", (size_t(1) << 32) + 16, [](size_t n) { MemoryManager::Alloc(n, "test", 1, false); }},
      {"alloc just past", size_t(MemoryManager::kMaxBlock) + 1,
       [](size_t n) { MemoryManager::Alloc(n, "test", 1, false); }},
      {"realloc", (size_t(1) << 33) + 8,
       [](size_t n) { MemoryManager::Realloc(MemoryManager::Alloc(1000, "test", 1, true), n, "test", 1); }},
      {"realloc of null", (size_t(1) << 32) + 100, [](size_t n) { MemoryManager::Realloc(nullptr, n, "test", 1); }},
      {"grow", (size_t(1) << 32) + 1000, [](size_t n) {
         uint32_t room = 0;
         MemoryManager::Grow(MemoryManager::Alloc(1000, "test", 1, true), n, &room, "test", 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The statement runs in a child process, so redirecting its output does not touch the test
    // run. Only standard error is matched, hence the dup2. If the request returns, the child exits
    // with 0 and the expected code 255 is missed.
    EXPECT_EXIT(
        {
          MemoryManager::Init();
          ::dup2(2, 1);  // the report's size line goes to the standard output
          c.ask(c.size);
          std::fprintf(stderr, "came back\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(255),
        "Fatal Memory Error: Out of Memory!\nOut of Memory allocating " + std::to_string(c.size) + " bytes");
  }
}

#if defined(ZB_SANITIZE)
// Byte 20 is still inside the 32-byte pooled block, so only the poison laid past the request can
// catch this write. The volatile pointer keeps the compiler from dropping it.
TEST(MemoryManagerDeathTest, OverrunOfPooledRequestIsCaught) {
  MemoryManager::Init();
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile char*>(MemoryManager::Alloc(20, "test", 1, true));
        p[20] = 1;
      },
      "use-after-poison");
}

// The first Free poisons the block, and the second is stopped by the sanitizer instead of putting
// the block on the free list twice.
TEST(MemoryManagerDeathTest, DoubleFreeOfPooledBlockIsCaught) {
  MemoryManager::Init();
  EXPECT_DEATH(
      {
        void* p = MemoryManager::Alloc(40, "test", 1, true);
        MemoryManager::Free(p);
        MemoryManager::Free(p);
      },
      "use-after-poison");
}

// A freed pooled block stays in its pool's page instead of going back to the system heap, so the
// sanitizer reports poisoned memory, not a freed heap block.
TEST(MemoryManagerDeathTest, UseOfFreedPooledBlockIsCaught) {
  MemoryManager::Init();
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile char*>(MemoryManager::Alloc(24, "test", 1, true));
        MemoryManager::Free(const_cast<char*>(p));
        p[4] = 1;
      },
      "use-after-poison");
}
#endif

}  // namespace
