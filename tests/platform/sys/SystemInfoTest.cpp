// Machine queries: processor counts, memory and its load are within what a running machine can have.
#include <gtest/gtest.h>

#include <thread>

#include "platform/sys/SystemInfo.h"

TEST(SystemInfoTest, CountsAndMemoryAreThoseOfARunningMachine) {
  int cores = 0, logical = 0;
  zb::sys::ProcessorCounts(cores, logical);
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, logical);
  unsigned hardware = std::thread::hardware_concurrency();
  if (hardware > 0) { EXPECT_EQ(unsigned(logical), hardware); }
  EXPECT_GT(zb::sys::PhysicalMemory(), 1u << 20);
  int load = zb::sys::MemoryLoad();
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
}

TEST(SystemInfoTest, KernelVersionIsMajorTimes65536PlusMinor) {
  int32_t v = zb::sys::KernelVersion();
  EXPECT_GE(v / 65536, 2);
  EXPECT_LT(v % 65536, 1000);
}
