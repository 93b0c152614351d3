// Tests of process spawning and URL checks.
#include "platform/sys/Process.h"
#include "platform/sys/Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace zb::sys;

// Starts real programs and checks that arguments arrive unsplit, that exit codes come back, that a
// missing program is reported as not started, and which addresses may be opened. Here the "sh"
// after the script becomes $0, so "$@" begins with "a b;c".
TEST(Process, ArgumentsArriveWholeWithoutAShell) {
  TempDir t;
  // printf writes each argument on its own line; a shell would split or run "; touch".
  std::string marker = t / "pwned";
  auto r = SpawnProcess("/bin/sh", {"-c", "printf '%s\\n' \"$@\" > out.txt", "sh", "a b;c",
                                    "x; touch " + marker, "$(id)"},
                        t.path, true);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadText(t / "out.txt"), "a b;c\nx; touch " + marker + "\n$(id)\n");
  EXPECT_FALSE(FileExists(marker));
}

TEST(Process, WaitReportsExitCodeAndPumps) {
  int pumps = 0;
  // The sleep keeps the child alive long enough for the waiting loop to call the callback at least
  // once.
  auto r = SpawnProcess("/bin/sh", {"-c", "sleep 0.2; exit 3"}, "", true, [&] { ++pumps; });
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_GT(pumps, 0);
}

TEST(Process, MissingProgramIsNotStarted) {
  EXPECT_FALSE(SpawnProcess("/no/such/program", {}, "", true).started);
  EXPECT_FALSE(SpawnProcess("", {}, "", false).started);
}

TEST(Process, OnlyWebAndMailUrlsAreOpenable) {
  struct Case { const char* url; bool ok; };
  // The scheme is matched without regard to case, and a web address needs both slashes and
  // something after the scheme.
  const Case cases[] = {
      {"http://example.org/", true}, {"HTTPS://x.y", true}, {"mailto:a@b.c", true},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"http:", false},
      {"https:/x", false},           {"-help", false},           {"", false},
      {"ftp://x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
}
