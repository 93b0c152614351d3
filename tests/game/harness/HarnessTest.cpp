// The harness itself: what every game test takes for granted about the program it runs in.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/game/harness/GameHarness.h"

namespace {

// A termination signal that reaches a test program while a game runs (a stopped run, or a kill by
// name on a shared machine) ends the program; it must not only quit the game and let the run go on.
TEST(HarnessDeathTest, ATerminationSignalEndsTheTestProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The killed program leaves its save area behind: it goes in a folder of this test's own.
  std::filesystem::path temp = std::filesystem::temp_directory_path() / ("zb_harness_" + std::to_string(::getpid()));
  std::filesystem::create_directories(temp);
  const char* before = std::getenv("TMPDIR");
  std::string saved = before ? before : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  for (int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          // A background job starts with SIGINT ignored: the signal gets the default action a program
          // started in the foreground has, before the game is made.
          std::signal(signal, SIG_DFL);
          harness::Game game;
          game.Step();
          std::raise(signal);
          game.Step(2);
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
  }
  if (before) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
  std::filesystem::remove_all(temp);
}

}  // namespace
