// The game data's options in the assembled program: each lands where the code that acts on it reads
// (errors that always abort, the window colour, Alt+Enter, and the show-errors switch that -noerrors clears
// only until the data is read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Shell_Services.h"
#include "runner/shell/WindowInput.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

constexpr uint64_t kErrorsAlwaysAbort = uint64_t(1) << 21;
constexpr uint64_t kAltEnter = uint64_t(1) << 9;

class GameOptionsTest : public GameRunTest {
 protected:
  void TearDown() override {
    g_ErrorReport = ErrorReportState();
    g_AllowFullscreenSwitch = true;
    g_DisplayChangeCountdown = 0;
    g_GR_WindowColour = 0;
    GameRunTest::TearDown();
  }
  // Runs three frames; `step` runs in the logger's first Begin Step.
  int RunWith(uint64_t flags, std::function<void(CInstance*)> step, std::vector<std::string> extra = {}) {
    game.options.flags = flags;
    Write();
    g_React = [step](const std::string& e, CInstance* self) {
      if (self->id == 100001 && e == "BeginStep" && g_Frame == 1) step(self);
    };
    std::vector<std::string> args = {"-testframes", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
};

// "Errors always abort" makes a non-fatal show_error end the game at the end of its frame; without it the
// game runs on (headless: no dialog) with the error noted.
TEST_F(GameOptionsTest, ErrorsAlwaysAbortEndsTheGameOnANonFatalError) {
  const uint64_t base = zbb::Options().flags & ~kErrorsAlwaysAbort;
  struct Case {
    const char* name;
    uint64_t flags;
    int exitCode, frames;
  } cases[] = {{"option off", base, 0, 3}, {"option on", base | kErrorsAlwaysAbort, 1, 1}};
  for (const Case& c : cases) {
    g_ErrorReport = ErrorReportState();
    int code = RunWith(c.flags, [](CInstance* self) { CallBuiltin(self, "show_error", {Text("not fatal"), R(0)}); });
    EXPECT_EQ(code, c.exitCode) << c.name;
    EXPECT_EQ(g_Frame, c.frames) << c.name;
    EXPECT_EQ(g_ErrorReport.abortFlag, c.exitCode != 0) << c.name;
    EXPECT_TRUE(g_ErrorReport.errorOccurred) << c.name;
  }
}

// The options' window colour is the colour the room drawing clears with; window_set_colour changes that
// same colour, keeping its low 24 bits.
TEST_F(GameOptionsTest, TheWindowColourIsTheOneTheRoomClearsWith) {
  game.options.windowColour = 0x123456;
  double read = -1, afterSet = -1;
  uint32_t drawn = 0, drawnAfterSet = 0;
  ASSERT_EQ(RunWith(zbb::Options().flags, [&](CInstance* self) {
              read = CallBuiltinReal(self, "window_get_colour", {});
              drawn = g_GR_WindowColour & 0xFFFFFFu;
              CallBuiltinReal(self, "window_set_colour", {double(0x12345678)});
              afterSet = CallBuiltinReal(self, "window_get_colour", {});
              drawnAfterSet = g_GR_WindowColour & 0xFFFFFFu;
            }),
            0);
  EXPECT_EQ(read, double(0x123456));
  EXPECT_EQ(drawn, 0x123456u);
  EXPECT_EQ(afterSet, double(0x345678));
  EXPECT_EQ(drawnAfterSet, 0x345678u);
}

// Alt+Enter switches full screen (a display change is armed) only when the options allow it.
TEST_F(GameOptionsTest, AltEnterSwitchesOnlyWhenTheOptionsAllowIt) {
  const uint64_t base = zbb::Options().flags & ~kAltEnter;
  for (bool allowed : {false, true}) {
    int armed = -1;
    ASSERT_EQ(RunWith(allowed ? base | kAltEnter : base, [&](CInstance*) {
                auto keys = [](zb::window::EventType type) {
                  for (int vk : {164, 13}) {
                    zb::window::Event e;
                    e.type = type;
                    e.vk = vk;
                    zb::window::InjectEvent(e);
                  }
                  ProcessMessages();
                };
                g_DisplayChangeCountdown = 0;
                keys(zb::window::EventType::KeyDown);
                armed = g_DisplayChangeCountdown;
                keys(zb::window::EventType::KeyUp);
                g_DisplayChangeCountdown = 0;
              }),
              0);
    EXPECT_EQ(armed, allowed ? 1 : 0) << (allowed ? "allowed" : "not allowed");
  }
}

// -noerrors clears the show-errors switch for what is reported before the game data is read; reading the data
// sets it again.
TEST_F(GameOptionsTest, NoErrorsHoldsOnlyUntilTheGameDataIsRead) {
  static bool s_BeforeLoad = true;
  static bool (*s_Load)() = nullptr;
  s_Load = g_ShellServices.startUp.loadGameData;
  g_ShellServices.startUp.loadGameData = [] {
    s_BeforeLoad = g_ErrorReport.showErrors;
    return s_Load();
  };
  for (bool noErrors : {false, true}) {
    bool inGame = false;
    s_BeforeLoad = !noErrors;
    int code = RunWith(zbb::Options().flags, [&](CInstance*) { inGame = g_ErrorReport.showErrors; },
                       noErrors ? std::vector<std::string>{"-noerrors"} : std::vector<std::string>{});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s_BeforeLoad, !noErrors) << "before the data is read, -noerrors " << noErrors;
    EXPECT_TRUE(inGame) << "once the data is read, -noerrors " << noErrors;
  }
  g_ShellServices.startUp.loadGameData = s_Load;
}

}  // namespace
