// The value-cell pool, the object table and the context stack on a system heap that gives nothing: each
// grows through the memory manager, so the run ends with the out-of-memory report and its exit code,
// never with an abort or a write through null.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/QbObject.h"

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

}  // namespace
