// The value-cell pool, the object table, the context stack, name copies, instance records and the other
// blocks the core takes from the system heap, on a heap that gives nothing: each grows through the memory
// manager or its heap, so the run ends with the out-of-memory report and its exit code, never with an abort,
// an exception or a write through null.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/GC.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Platform/LowFirstPool.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

void* NoHeap(size_t) { return nullptr; }

TEST(ObjectStoresMemoryDeathTest, GrowthTheHeapCannotMeetEndsWithTheReport) {
  // More than any of them holds before it must grow onto the heap.
  constexpr int32_t kMany = 100000;
  struct Case {
    const char* what;
    std::function<void()> grow;
  };
  const Case cases[] = {
      {"value cells", [] {
         for (int32_t i = 0; i < kMany; ++i) ValueCell_Alloc();
       }},
      {"object table", [] {
         static QbObjectBase* const kHeld = reinterpret_cast<QbObjectBase*>(uintptr_t(16));
         for (int32_t i = 0; i < kMany; ++i) ObjectTable_Add(kHeld);
       }},
      {"context stack", [] {
         g_ScriptModelMode = true;
         for (int32_t i = 0; i < kMany; ++i) ContextStack_Push(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          g_CoreServices.systemAlloc = NoHeap;
          c.grow();
          std::fprintf(stderr, "grew without memory\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Fatal Memory Error: Out of Memory!");
  }
}

// An object table as full as its 32-bit size allows before the next growth passes the largest block: the
// growth asks for the whole size (805,306,368 entries of 8 bytes) and ends with the report, never with a
// size cut to 32 bits and entries cleared past the block.
TEST(ObjectStoresMemoryDeathTest, ATableGrowthPastTheLargestBlockIsReportedWhole) {
  EXPECT_EXIT(
      {
        // A small block stands for the full table: only the growth's request is looked at.
        g_ObjectTable.storage = static_cast<QbObjectBase**>(MemoryManager::Alloc(64, "test", 1, true));
        g_CoreServices.systemAlloc = NoHeap;
        ::dup2(2, 1);  // the report's size line goes to the standard output
        g_ObjectTable.capacity = g_ObjectTable.count = int32_t(1) << 29;
        ObjectTable_Add(reinterpret_cast<QbObjectBase*>(uintptr_t(16)));
        std::fprintf(stderr, "grew without memory\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "Out of Memory allocating 6442450944 bytes");
}

// The text copies behind variable names and the slabs of instance records come from the system heap under
// the memory manager: a heap that gives nothing ends the run with the report.
TEST(ObjectStoresMemoryDeathTest, NamesAndRecordsTheHeapCannotGiveEndWithTheReport) {
  struct Case {
    const char* what;
    void (*make)();
  };
  const Case cases[] = {
      {"a name's copy", [] { String_Duplicate("score"); }},
      {"a slab of records", [] {
         LowFirstPool pool(64, 16, 1);
         pool.Take();
       }},
      {"the global-variable flags", [] { Variable_Global_Init(); }},
      {"a code body", [] {
         const uint8_t bytes[8] = {};
         VMBuffer body(bytes, 8, 0, 0);
       }},
      {"a console's text", [] { TErrStreamConsole console; }},
      {"a collection's marks", [] {
         g_ScriptModelMode = true;
         GC_Collect(nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          g_CoreServices.systemAlloc = NoHeap;
          c.make();
          std::fprintf(stderr, "made without memory\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(255), "Fatal Memory Error: Out of Memory!");
  }
}

}  // namespace
