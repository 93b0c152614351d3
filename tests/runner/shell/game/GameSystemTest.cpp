// The system built-ins in the running program: dialogs under -headless, the GUI size and the application
// surface switch the game sets at start-up, an asynchronous dialog that waits for its answer, the clipboard,
// and the current-time variables in the date time zone.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/sys/ConsoleOut.h"
#include "platform/sys/Files.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Dialogs.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs the program without a window and checks what the system built-ins return and leave behind:
// dialogs, display set-up, clipboard, window handles and the clock variables. Each test sets
// g_React to call the built-ins from one instance's events at a chosen frame, keeps the results in
// locals, and checks most of them once Run has returned. Console text of the Release kind is
// gathered through a tap that the fixture installs for the length of a test.
double ReadVar(CInstance* self, const char* name) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out)) << name;
  // A value that is not a real reads as -1. Two failed hour reads would then differ by 0, not 5,
  // so the time zone test still fails.
  return out.Kind() == VALUE_REAL ? out.real : -1;
}

// The tap captures nothing, so its text cannot live in the fixture. The string lasts from test to
// test, which is why SetUp empties it.
std::string& ReleaseText() {
  static std::string text;
  return text;
}

class GameSystemTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    ReleaseText().clear();
    // The earlier tap is kept so that TearDown can put it back for whatever runs next in this
    // process.
    savedTap = zb::sys::g_ConsoleTap;
    zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind kind, const std::string& text) {
      if (kind == zb::sys::ConsoleKind::Release) ReleaseText() += text;
    };
  }
  void TearDown() override {
    zb::sys::g_ConsoleTap = savedTap;
    GameRunTest::TearDown();
  }
  zb::sys::ConsoleTapFn savedTap = nullptr;
};

TEST_F(GameSystemTest, ShowMessageUnderHeadlessLogsItsTextAndDoesNotBlock) {
  // Both start at values the test rejects, so a handler that never ran cannot pass.
  double question = -1;
  bool keyHeldAfter = true;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 2) return;
    // The key is down and seen as held before the message, so finding it up afterwards shows that
    // show_message cleared the key state.
    IO_OnKeyDown(65, false);
    IO_StartStep();
    EXPECT_TRUE(IO_Key_Check(65));
    RValue none = CallBuiltin(self, "show_message", {Text("Please extract#all files")});
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
    keyHeldAfter = IO_Key_Check(65);
    question = CallBuiltin(self, "show_question", {Text("Quit?")}).real;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  // The # in the message is a line break in game text, and it reaches the log as a carriage
  // return.
  EXPECT_NE(ReleaseText().find("Please extract\rall files\n"), std::string::npos) << ReleaseText();
  EXPECT_NE(ReleaseText().find("Quit?\n"), std::string::npos);
  EXPECT_FALSE(keyHeldAfter);
  EXPECT_EQ(question, 0);
  // The dialogs came up in frame 2, so reaching frame 3 shows that neither held up the run.
  EXPECT_GE(g_Frame, 3);
}

TEST_F(GameSystemTest, TheGamesDisplaySetUpReachesTheDrawingLayer) {
  double guiWidth = -1, guiHeight = -1;
  bool drawAutomatically = true;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // The sizes and the switch are set in Create and read back in frame 2, so they must outlast
    // start-up and the whole first frame.
    if (e == "Create") {
      CallBuiltin(self, "application_surface_draw_enable", {RValue_Real(0)});
      CallBuiltin(self, "display_set_gui_size", {RValue_Real(384), RValue_Real(216)});
    }
    if (e == "BeginStep" && g_Frame == 2) {
      guiWidth = CallBuiltin(self, "display_get_gui_width", {}).real;
      guiHeight = CallBuiltin(self, "display_get_gui_height", {}).real;
      drawAutomatically = g_AppSurface.drawAutomatically;
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(guiWidth, 384);
  EXPECT_EQ(guiHeight, 216);
  EXPECT_FALSE(drawAutomatically);
}

// Headless, nobody can answer it: it is logged and stays open (the test interface answers it in GameDialogTest).
TEST_F(GameSystemTest, AnAsyncDialogUnderHeadlessIsLoggedAndWaitsForItsAnswer) {
  // The game needs a handler for event 7/63; without one, eventFrame would stay -1 even if an
  // answer were delivered.
  game.objects[0].events.push_back({7, 63, game.CodeIndex("zbl_Object_obj_logger_7_63")});
  Write();
  double id = -1;
  bool open = false;
  int eventFrame = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) id = CallBuiltin(self, "get_string_async", {Text("Name?"), Text("Mira")}).real;
    // The dialog was asked for in frame 1, so a handle other than 0 here means it has stayed open
    // over two frame changes.
    if (e == "BeginStep" && g_Frame == 3) open = GameDialogs_HandleOf(int32_t(id)) != 0;
    if (e == "Other" && g_CurrentEvent.subtype == 63) eventFrame = g_Frame;
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_GE(id, 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(eventFrame, -1);
  EXPECT_NE(ReleaseText().find(": Name?\n"), std::string::npos) << ReleaseText();
}

// The clipboard built-ins of a run without a window: nothing is on the clipboard, and only a string is taken.
TEST_F(GameSystemTest, ClipboardBuiltinsWithoutAWindow) {
  uint32_t setStringKind = 0, gotKind = 0;
  double setNumber = -1, has = -1;
  std::string got = "<unset>";
  int32_t priorityArguments = -2;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    RValue set = CallBuiltin(self, "clipboard_set_text", {Text("level 3")});
    setStringKind = set.Kind();
    RValue_Clear(&set);
    // A number is refused with a real 0, while the string above gives undefined, so the two
    // results differ in kind as well.
    setNumber = CallReal(self, "clipboard_set_text", {R(7)});
    has = CallReal(self, "clipboard_has_text", {});
    RValue text = CallBuiltin(self, "clipboard_get_text", {});
    gotKind = text.Kind();
    // An empty string may have a null text pointer, and both forms count as "". The text is copied
    // before RValue_Clear lets go of the value.
    if (gotKind == VALUE_STRING && text.str) got = text.str->text ? text.str->text : "";
    RValue_Clear(&text);
    int32_t index = -1;
    if (Function_Find("set_program_priority", &index)) priorityArguments = Function_Record(index)->argumentCount;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(setStringKind, uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(setNumber, 0);
  EXPECT_EQ(has, 0);
  EXPECT_EQ(gotKind, uint32_t(VALUE_STRING));
  EXPECT_EQ(got, "");
  EXPECT_EQ(priorityArguments, 1);
}

// Without a window the handle is the null pointer; the drawing device is there all the same, and a title has nowhere
// to go. A game that names any of the three links.
TEST_F(GameSystemTest, WindowHandlesWithoutAWindow) {
  RValue handle = RValue_Undefined(), device = RValue_Undefined(), title = RValue_Real(-1);
  void* deviceInUse = nullptr;
  std::string counts, errors = "<unset>";
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    // Clearing the report first means that errors holds only what the calls in this handler
    // reported.
    g_ErrorReport.lastError.clear();
    handle = CallBuiltin(self, "window_handle", {});
    device = CallBuiltin(self, "window_device", {});
    // The device is noted in the same frame as the built-in's answer, so the comparison does not
    // depend on what the end of the run does to g_GfxDevice.
    deviceInUse = g_GfxDevice;
    title = CallBuiltin(self, "set_application_title", {Text("Level 3")});
    for (const char* name : {"window_handle", "window_device", "set_application_title"}) {
      int32_t index = -1;
      // The argument counts are joined in list order: 0, 0 and 1 give "001", and a name that is
      // not registered would put "missing" in its place.
      counts += Function_Find(name, &index) ? std::to_string(Function_Record(index)->argumentCount) : "missing";
    }
    errors = g_ErrorReport.lastError;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(counts, "001");
  EXPECT_EQ(handle.Kind(), uint32_t(VALUE_PTR));
  EXPECT_EQ(handle.ptr, nullptr);
  EXPECT_EQ(device.Kind(), uint32_t(VALUE_PTR));
  EXPECT_NE(device.ptr, nullptr);
  EXPECT_EQ(device.ptr, deviceInUse);
  EXPECT_EQ(title.Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(errors, "");
}

// The current_ variables read the time in the date built-ins' time zone: in a local zone five hours ahead of
// UTC, date_set_timezone(1) moves current_hour back by five.
TEST_F(GameSystemTest, TheCurrentTimeVariablesFollowTheDateTimeZone) {
  const bool hadZone = zb::sys::HasEnv("TZ");
  const std::string savedZone = zb::sys::GetEnv("TZ");
  // In a TZ string the sign is reversed: -5 means five hours ahead of UTC. The C library takes up
  // the new zone at tzset.
  zb::sys::SetEnv("TZ", "ZBT-5");
  tzset();
  double localHour = -1, utcHour = -1, utcMinute = -1, localMinute = -2;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Step" || g_Frame != 1) return;
    CallBuiltinReal(self, "date_set_timezone", {0});
    // The minute is read first here and last in UTC, with both hours between them. Equal minutes
    // therefore show that the hour did not turn between the two hour reads.
    localMinute = ReadVar(self, "current_minute");
    localHour = ReadVar(self, "current_hour");
    CallBuiltinReal(self, "date_set_timezone", {1});
    utcHour = ReadVar(self, "current_hour");
    utcMinute = ReadVar(self, "current_minute");
    CallBuiltinReal(self, "date_set_timezone", {0});
  };
  // The exit code is checked only after TZ is restored, because a failing ASSERT_EQ returns at
  // once and would leave the changed zone to later tests.
  int code = Run({"-testframes", "1"});
  if (hadZone) zb::sys::SetEnv("TZ", savedZone);
  else zb::sys::UnsetEnv("TZ");
  tzset();
  ASSERT_EQ(code, 0);
  ASSERT_EQ(localMinute, utcMinute) << "the hour turned between the reads";
  // Adding 24 before the remainder covers midnight: local 2 and UTC 21 give 2 - 21 + 24 = 5, and
  // local 14 and UTC 9 give 29 % 24 = 5.
  EXPECT_EQ(int(localHour - utcHour + 24) % 24, 5) << localHour << " " << utcHour;
}

}  // namespace
