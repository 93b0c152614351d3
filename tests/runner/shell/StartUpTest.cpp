// Tests of the start-up sequence and a whole pass with stand-in loader and game hooks.
#include "runner/shell/CommandLine.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/RunState.h"
#include "runner/shell/Runner.h"
#include "runner/shell/StartUp.h"
#include "platform/sys/Clock.h"
#include "ShellTestUtil.h"
#include "runner/shell/Shell_Services.h"

#include <gtest/gtest.h>

namespace {
// These are globals, not fixture members, so that Tap and the captureless hook lambdas can reach
// them without a fixture pointer.
std::string g_lines;
std::string g_errors;
int g_steps = 0;
// -1 never matches g_steps, which counts up from 0, so by default no step ends the game.
int g_endAfter = -1;
bool g_loadOk = true;

// Debug and error text go to separate strings, so the progress lines can be compared exactly while
// errors are only searched.
void Tap(ConsoleKind k, const std::string& t) {
  if (k == ConsoleKind::Debug) g_lines += t;
  if (k == ConsoleKind::Error) g_errors += t;
}

struct StartUpFixture : ::testing::Test {
  ShellTempDir dir;
  void SetUp() override {
    g_lines.clear();
    g_errors.clear();
    g_steps = 0;
    g_endAfter = -1;
    g_loadOk = true;
    g_ConsoleTap = Tap;
    g_ShellServices.startUp = StartUpHooks();
    g_ShellServices.startUp.loadGameData = [] { return g_loadOk; };
    // Clears the pending room change, so a request left from an earlier run cannot end this one.
    g_ShellServices.startUp.restartGame = [] { g_NewRoom = kRoomChangeNone; };
    g_ShellServices.startUp.frame.doStep = [] {
      ++g_steps;
      if (g_steps == g_endAfter) g_NewRoom = kRoomChangeEndGame;
    };
    g_ErrorReport = ErrorReportState();
    g_GameSwitch = GameSwitchState();
    g_RunningFlag = 0;
    g_CommandLine = CommandLine();  // switches such as -headless outlive a parse: start each test clean
    WriteText(dir / "game.win", "FORM");
  }
  void TearDown() override {
    g_ConsoleTap = nullptr;
    g_ShellServices.startUp = StartUpHooks();
    g_ErrorReport = ErrorReportState();
    zb::sys::SetVirtualClock(false);
    g_RunningFlag = 0;
    g_NewRoom = kRoomChangeNone;
  }
  // Taking args by value keeps the strings alive and writable until Shell_Main returns, since argv
  // points straight into them.
  int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return Shell_Main(int(argv.size()), argv.data());
  }
};
}  // namespace

TEST_F(StartUpFixture, ProgressLinesInOrderAndTestFrames) {
  // g_endAfter is still -1, so only -testframes 4 ends this run: four steps, exit code 0.
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-testframes", "4", "-game", dir / "game.win"}), 0);
  EXPECT_EQ(g_steps, 4);
  // Comparing the whole text pins both the set of progress lines and their order; an added, lost
  // or moved line fails here.
  EXPECT_EQ(g_lines,
            "Create Error Form\nGet Resolution\nCreate Window\nInit Graphics\nIO Init\nProcess Messages\nSplash!\n"
            "Start Frame\nPart Create Textures\nDebug Init Remote Interface\nVM Init\nCreate Score Form\n"
            "Create Load Form\nDo The Work\nPrepareGame()\nRun_Start\n**********************************.\n"
            "Entering main loop.\n**********************************.\n");
  EXPECT_EQ(Shell_Banner(), "Tamsil Runner v1.0(999)[r32908]");
}

TEST_F(StartUpFixture, GameEndStopsTheLoop) {
  // Without -testframes the loop has no frame limit, so the room change set in step 2 is what ends
  // it.
  g_endAfter = 2;
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-game", dir / "game.win"}), 0);
  EXPECT_EQ(g_steps, 2);
}

TEST_F(StartUpFixture, FailuresExitNonZero) {
  g_loadOk = false;
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-game", dir / "game.win"}), 1);
  EXPECT_NE(g_errors.find("Failed to load the game\n"), std::string::npos);
  EXPECT_EQ(g_steps, 0);

  g_loadOk = true;
  // Loading succeeds again here, so the exit code 1 now comes from the prepare stage.
  g_ShellServices.startUp.prepareGame = [] { return false; };
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-game", dir / "game.win"}), 1);
  // The next run must get past this stage to reach its step.
  g_ShellServices.startUp.prepareGame = nullptr;

  g_ShellServices.startUp.frame.doStep = [] {
    ++g_steps;
    ShowError("fatal in a step", true);
  };
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-game", dir / "game.win"}), 1);
  // g_steps was not reset since the first run, so 1 also shows that the failed prepare ran no
  // step.
  EXPECT_EQ(g_steps, 1);

  g_ShellServices.startUp.initGraphics = [] { return false; };
  g_steps = 0;
  // Drops the fatal error of the run before, so that the next exit code 1 comes from initGraphics
  // alone. The fatal doStep is still installed, and the zero step count shows it was not reached.
  g_ErrorReport = ErrorReportState();
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-game", dir / "game.win"}), 1);
  EXPECT_EQ(g_steps, 0);
}

TEST_F(StartUpFixture, NoWindowWithoutHeadlessIsAnError) {
  g_ShellServices.startUp.createWindow = [] { return false; };
  EXPECT_EQ(Run({"prog", "-testnowait", "-testframes", "3", "-game", dir / "game.win"}), 1);
  EXPECT_NE(g_errors.find("Cannot open the game's window"), std::string::npos);
  EXPECT_EQ(g_steps, 0);

  // Headless runs need no window.
  g_errors.clear();
  // The createWindow hook still returns false; with -headless that no longer stops the start, and
  // all three frames run.
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-testframes", "3", "-game", dir / "game.win"}), 0);
  EXPECT_EQ(g_steps, 3);
}

namespace {
// Counts start-up passes within one Shell_Main call, through the initSubsystems hook.
int g_passes = 0;
}  // namespace

// A game started with -exit goes back to that game once; the return game then ends the process.
TEST_F(StartUpFixture, ExitReturnsToTheLaunchingGameOnce) {
  WriteText(dir / "back.win", "FORM");
  g_passes = 0;
  g_ShellServices.startUp.initSubsystems = [] {
    // Guard: a loop that never ends is stopped here and shows as too many passes.
    if (++g_passes > 5) g_CommandLine.sw.exitGame.clear();
  };
  // Pass 1 runs game.win for two frames, then the switch makes back.win the game path and empties
  // exitGame. Pass 2 runs back.win and finds no return game, so the process ends after two passes.
  EXPECT_EQ(Run({"prog", "-headless", "-testnowait", "-testframes", "2", "-game", dir / "game.win", "-exit",
                 dir / "back.win"}),
            0);
  EXPECT_EQ(g_passes, 2);
  EXPECT_EQ(g_CommandLine.gamePath, dir / "back.win");
  EXPECT_EQ(g_CommandLine.sw.exitGame, "");
}
