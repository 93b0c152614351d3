// Tests of the virtual clock and the user data folder.
#include "platform/sys/Clock.h"
#include "platform/sys/SaveRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace zb::sys;

// Checks the virtual clock and its calendar, the choice of user data folder, the crash handler and
// stack capture. The virtual clock and the environment are shared by the whole process, so the
// tests that change them put them back at their end. The crash happens in a forked child, which
// the parent judges by its piped output and exit status.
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

TEST(Clock, CalendarOfTheVirtualClock) {
  // One microsecond short of two seconds, so the calendar must round down to 1.
  SetVirtualClock(true, 1999999);
  EXPECT_EQ(CalendarSeconds(), kVirtualCalendarStart + 1);
  SetVirtualClock(true, -1);  // just before the start: the last second of 1999
  // Needs rounding towards minus infinity; plain integer division would turn -1 microsecond into
  // second 0.
  EXPECT_EQ(CalendarSeconds(), kVirtualCalendarStart - 1);
  CalendarTime t = CalendarNow();
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.weekday, 5);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  SetVirtualClock(false);
  EXPECT_NEAR(double(CalendarSeconds()), double(std::time(nullptr)), 2.0);
}

TEST(SaveRoot, XdgDataHomeOrHomeDefault) {
  // Copied into strings because the setenv calls below may invalidate what getenv returned.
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

#include "platform/sys/StackTrace.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(CrashHandler, HeadlessCrashPrintsAndExitsWithOne) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], 1);
    InstallCrashHandlers(true, [] { (void)!write(1, "stack here\n", 11); });
    raise(SIGSEGV);
    // Reached only if the signal did not end the process; 7 keeps that apart from the expected 1.
    _exit(7);
  }
  // While the parent holds a write end, read would not report the end of the pipe and the loop
  // would hang.
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  // rfind from position 0 tests for a prefix, so whatever follows "code=" is left open.
  EXPECT_EQ(out.rfind("\nException detected during headless!\nZBL stack frame is!\nstack here\nException happened code=", 0), 0u)
      << out;
}

TEST(StackNames, CaptureGivesNames) {
  auto names = CaptureStackNames(0, 8);
  ASSERT_FALSE(names.empty());
  EXPECT_FALSE(names[0].empty());
}
