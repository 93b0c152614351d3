// Tests of the virtual clock and the user data folder.
#include "platform/sys/Clock.h"
#include "platform/sys/SaveRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zb::sys;

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
  SetVirtualClock(true, 1000);
  EXPECT_EQ(ClockNowUs(), 1000);
  SleepUs(16667);
  EXPECT_EQ(ClockNowUs(), 17667);
  SleepUs(-5);
  AdvanceVirtualClock(-5);
  EXPECT_EQ(ClockNowUs(), 17667);
  AdvanceVirtualClock(333);
  EXPECT_EQ(ClockNowUs(), 18000);
  SetVirtualClock(false);
  int64_t a = ClockNowUs(), b = ClockNowUs();
  EXPECT_LE(a, b);
}

TEST(SaveRoot, XdgDataHomeOrHomeDefault) {
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/data/home/", 1);
  EXPECT_EQ(UserDataFolder(), "/data/home");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share");
  if (oldXdg.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  if (oldHome.empty()) unsetenv("HOME"); else setenv("HOME", oldHome.c_str(), 1);
}
