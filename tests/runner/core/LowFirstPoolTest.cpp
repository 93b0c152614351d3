// The pool that hands out the free record at the lowest place first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runner/core/Platform/LowFirstPool.h"

namespace {

uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

// Records made one after another lie one after another, aligned, through slabs filled one by one; a record
// given back is the next one taken, the lowest first, before any later slab's.
TEST(LowFirstPool, TakesTheLowestFreeRecordOfTheFirstSlabWithRoom) {
  struct Case {
    size_t bytes, alignment, stride;
  };
  for (const Case& c : {Case{760, 64, 768}, Case{40, 8, 40}, Case{16, 16, 16}}) {
    LowFirstPool pool(c.bytes, c.alignment, 1);  // 64 records a slab
    std::vector<void*> taken;
    for (int k = 0; k < 150; ++k) taken.push_back(pool.Take());
    for (size_t k = 0; k < taken.size(); ++k) {
      EXPECT_EQ(At(taken[k]) % c.alignment, 0u) << c.bytes;
      if (k % 64) { EXPECT_EQ(At(taken[k]) - At(taken[k - 1]), c.stride) << c.bytes << " record " << k; }
    }
    EXPECT_TRUE(pool.Give(taken[100]));
    EXPECT_TRUE(pool.Give(taken[70]));
    EXPECT_TRUE(pool.Give(taken[5]));
    EXPECT_EQ(pool.Take(), taken[5]);   // the first slab before the second
    EXPECT_EQ(pool.Take(), taken[70]);  // then the lowest of the second
    EXPECT_EQ(pool.Take(), taken[100]);
    EXPECT_EQ(At(pool.Take()), At(taken[149]) + c.stride);  // all full up to there: the next place
    int outside = 0;
    EXPECT_FALSE(pool.Give(&outside));  // not the pool's: left alone
    EXPECT_EQ(At(pool.Take()), At(taken[149]) + 2 * c.stride);
  }
}
