// The harness itself: what every game test takes for granted about the program it runs in.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/game/harness/GameHarness.h"

namespace {

// A termination signal that reaches a test program while a game runs (a stopped run, or a kill by
// name on a shared machine) ends the program; it must not only quit the game and let the run go on.
TEST(HarnessDeathTest, ATerminationSignalEndsTheTestProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          harness::Game game;
          game.Step();
          std::raise(signal);
          game.Step(2);
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
  }
}

}  // namespace
