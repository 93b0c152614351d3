// Start-up and shell steps in the assembled program: the built-in splash image, input after a restored save,
// the debugger-paused flag, the caption of a headless run, the heading of a room creation code's error and the
// report of a headless crash.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/networking/Debug_Link.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Splash.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/Shell_Services.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameShellStepsTest : public GameRunTest {
 protected:
  void TearDown() override {
    g_ErrorReport = ErrorReportState();
    GameRunTest::TearDown();
  }
  // Runs the game; `react` sees the logger's events.
  int RunLogger(std::function<void(const std::string&, CInstance*)> react, std::vector<std::string> args) {
    g_React = [react](const std::string& e, CInstance* self) {
      if (self->id == 100001) react(e, self);
    };
    return Run(args);
  }
};

// The presented frame's pixel (RGB), or 0xDEADBEEF outside it.
uint32_t PresentedPixel(int x, int y) {
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels || x < 0 || y < 0 || x >= f.width || y >= f.height) return 0xDEADBEEFu;
  const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
  return row[x] & 0xFFFFFFu;
}

// Info bit 16 shows the runner's built-in splash image (a white disc on black, fitted to the window's height
// and centred) although the bundle holds no "splash.png".
TEST_F(GameShellStepsTest, InfoBit16ShowsTheBuiltInSplashImage) {
  game.header.infoFlags |= 0x10000;
  Write();
  uint32_t centre = 0, left = 0, corner = 0;
  ASSERT_EQ(RunLogger(
                [&](const std::string& e, CInstance*) {
                  if (e != "BeginStep" || g_Frame != 1) return;
                  // A headless run skips the splash: it is shown here as a windowed start-up would.
                  ShowSplash(false, g_Header.infoFlags);
                  int w = game.header.width, h = game.header.height;
                  centre = PresentedPixel(w / 2, h / 2);
                  left = PresentedPixel(w / 2 - h / 2 - 4, h / 2);
                  corner = PresentedPixel(1, 1);
                },
                {"-testframes", "1", "-testpixels"}),
            0);
  EXPECT_EQ(centre, 0xFFFFFFu) << "the image's middle";
  EXPECT_EQ(left, 0u) << "the black bar left of the fitted image";
  EXPECT_EQ(corner, 0u);
}

// A restored save starts with no key held: a key down before the restore is not seen after it.
TEST_F(GameShellStepsTest, ARestoredSaveClearsTheInput) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  double heldBefore = -1, heldAfter = -1;
  ASSERT_EQ(RunLogger(
                [&](const std::string& e, CInstance* self) {
                  if (e == "BeginStep" && g_Frame == 1) {
                    CallBuiltin(self, "game_save", {Text("keys.sav")});
                    IO_OnKeyDown(65, false);
                  }
                  if (e == "Step" && g_Frame == 2) {
                    heldBefore = CallBuiltinReal(self, "keyboard_check", {65});
                    CallBuiltin(self, "game_load", {Text("keys.sav")});
                  }
                  if (e == "Step" && g_Frame == 3) heldAfter = CallBuiltinReal(self, "keyboard_check", {65});
                },
                {"-testframes", "3"}),
            0);
  EXPECT_EQ(heldBefore, 1) << "the key is down before the restore";
  EXPECT_EQ(heldAfter, 0) << "the restore cleared it";
  IO_Clear();
}

// A start that waits for a debugger sets the paused flag the frame reads: frames pass but no step runs.
TEST_F(GameShellStepsTest, WaitingForADebuggerRunsNoStep) {
  g_ShellServices.startUp.debuggerWantsWait = [] { return true; };
  int steps = 0, creates = 0;
  int code = RunLogger(
      [&](const std::string& e, CInstance*) {
        if (e == "BeginStep") ++steps;
        if (e == "Create") ++creates;
      },
      {"-testframes", "3"});
  g_ShellServices.startUp.debuggerWantsWait = nullptr;
  Debug_SetPaused(false);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(creates, 1) << "the first room was entered";
  EXPECT_EQ(steps, 0);
  // Without the wait, the next run steps again.
  steps = 0;
  ASSERT_EQ(RunLogger([&](const std::string& e, CInstance*) { steps += e == "BeginStep"; }, {"-testframes", "3"}), 0);
  EXPECT_EQ(steps, 3);
}

// Without a window the caption is still the game's name.
TEST_F(GameShellStepsTest, AHeadlessRunsCaptionIsTheGamesName) {
  game.header.name = "Caption Game";
  Write();
  Window_SetCaption("left over", false);
  std::string caption;
  ASSERT_EQ(RunLogger(
                [&](const std::string& e, CInstance* self) {
                  if (e != "BeginStep" || g_Frame != 1) return;
                  RValue v = CallBuiltin(self, "window_get_caption", {});
                  caption = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
                  RValue_Clear(&v);
                },
                {"-testframes", "1"}),
            0);
  EXPECT_EQ(caption, "Caption Game");
}

CInstance* s_RoomCodeSelf = nullptr;
void FailingRoomCode(CInstance* self, CInstance*) {
  s_RoomCodeSelf = self;
  CallBuiltin(self, "show_error", {Text("room code failed"), R(1)});
}

// An error raised by a room's creation code is headed with that room, not as a shader's.
TEST_F(GameShellStepsTest, ARoomCreationCodesErrorIsHeadedWithItsRoom) {
  game.rooms[0].code = game.CodeIndex("zbl_RoomCC_rm_a_Create");
  Write();
  for (size_t i = 0; i < game.codeNames.size(); ++i)
    if (game.codeNames[i] == "zbl_RoomCC_rm_a_Create") (*code)[i].event = FailingRoomCode;
  s_RoomCodeSelf = nullptr;
  EXPECT_EQ(Run({"-testframes", "2"}), 1);
  ASSERT_NE(s_RoomCodeSelf, nullptr);
  const std::string& report = g_ErrorReport.lastError;
  EXPECT_NE(report.find("\nFATAL ERROR in\nthe creation code\nof room rm_a:\n\n\nroom code failed\n"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("Shader"), std::string::npos) << report;
}

// A headless crash prints its context and reports the exception line as a runtime error (the release console's
// -output file gets the report), then ends the process with code 1.
TEST_F(GameShellStepsTest, AHeadlessCrashReportsItsExceptionAsARuntimeError) {
  std::string output = (dir / "output.txt").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    RunLogger(
        [](const std::string& e, CInstance*) {
          if (e == "BeginStep") std::raise(SIGSEGV);
        },
        {"-testframes", "2", "-output", output});
    _exit(7);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text = ReadText(output);
  EXPECT_NE(text.find("ERROR!!! :: "), std::string::npos) << text;
  EXPECT_NE(text.find("Exception happened code=0000000b address="), std::string::npos) << text;
}

}  // namespace
