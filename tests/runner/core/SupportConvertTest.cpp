// The checked conversion of real numbers to 32-bit integers.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/core/Support/Support_Convert.h"

// Doubles inside the int32 range lose their fraction toward zero, so -1.9 gives -1. Beyond either
// end the nearer limit comes back, infinities included: 3e9 gives INT32_MAX. NaN has no nearer
// limit and gives 0.
TEST(SupportConvert, TruncatesInsideAndSaturatesOutside) {
  struct Case {
    double v;
    int32_t want;
  };
  const Case cases[] = {
      {0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {3e9, INT32_MAX},
      {-1e300, INT32_MIN},
      {INFINITY, INT32_MAX},
      {-INFINITY, INT32_MIN},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Real_ToInt32Clamped(c.v), c.want) << c.v;
}
