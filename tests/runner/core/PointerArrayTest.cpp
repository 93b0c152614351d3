// Tests of the growable pointer array.
#include <gtest/gtest.h>

#include "runner/core/Platform/PointerArray.h"

// Each test fills an array with the addresses of its own locals, checks the count, capacity and
// order that result, and ends with Free.
TEST(PointerArray, AddDoublesAndGetChecksRange) {
  cARRAY<int> arr(2);
  int v[5] = {};
  EXPECT_EQ(arr.Get(0), nullptr);
  for (int i = 0; i < 5; ++i) arr.Add(&v[i]);
  EXPECT_EQ(arr.count, 5);
  // Capacity goes 2, 4, 8, because five pointers do not fit in 4.
  EXPECT_EQ(arr.capacity, 8);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(arr.Get(i), &v[i]);
  EXPECT_EQ(arr.Get(5), nullptr);
  EXPECT_EQ(arr.Get(-1), nullptr);
  arr.Free();
}

TEST(PointerArray, AddUniqueAndRemove) {
  cARRAY<int> arr;
  int a = 0, b = 0, c = 0;
  arr.Add(&a);
  arr.Add(&b);
  int32_t cap = arr.capacity;
  arr.AddUnique(&a);
  EXPECT_EQ(arr.count, 2);
  EXPECT_EQ(arr.capacity, cap);
  arr.AddUnique(&c);
  EXPECT_EQ(arr.count, 3);
  EXPECT_TRUE(arr.Remove(&a));
  EXPECT_FALSE(arr.Remove(&a));
  // Removal closes the gap and keeps the order: b moves to index 0 and c to 1.
  EXPECT_EQ(arr.Get(0), &b);
  EXPECT_EQ(arr.Get(1), &c);
  arr.Clear();
  EXPECT_EQ(arr.count, 0);
  arr.Free();
}

TEST(PointerArray, ZeroCapacityStillGrows) {
  cARRAY<int> arr(0);
  int v[40] = {};
  for (int i = 0; i < 40; ++i) arr.Add(&v[i]);
  EXPECT_EQ(arr.count, 40);
  // Doubling zero stays at zero, so growth needs another start; 64 is the first power of two that
  // holds 40.
  EXPECT_EQ(arr.capacity, 64);
  EXPECT_EQ(arr.Get(39), &v[39]);
  arr.Free();
}
