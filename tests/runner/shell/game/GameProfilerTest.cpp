// The profiler and the debugger's dialog bracket in the assembled program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/function/Function_Services.h"
#include "runner/networking/Debug_Link.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameProfilerTest : public GameRunTest {};

TEST_F(GameProfilerTest, ProfileDumpWritesTheReportAtTheEndOfTheRun) {
  // Data built for debugging (header byte 0 set) keeps the profiler off.
  std::string skipped = (dir / "skipped.txt").string();
  EXPECT_EQ(Run({"-testframes", "2", "-profiledump", skipped, "0"}), 0);
  EXPECT_FALSE(std::filesystem::exists(skipped));
  game.header.debug = 0;
  Write();
  std::string report = (dir / "profile.txt").string();
  EXPECT_EQ(Run({"-testframes", "5", "-profiledump", report, "0"}), 0);
  std::ifstream in(report);
  ASSERT_TRUE(in.good()) << "no report at " << report;
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  EXPECT_NE(text.find("(Win32)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Frame Count:                   5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[DoAStep]"), std::string::npos) << text;
  // The runner's own stages, each a mark of its own: once a step, the step events' stage once for each of
  // the three step events. Times are 0 on the virtual clock.
  for (const char* row : {"[HandleCollision]                                  0.000        0.000        1.000\n",
                          "[HandleAlarm]                                      0.000        0.000        1.000\n",
                          "[HandleStep]                                       0.000        0.000        3.000\n",
                          "[HandleOther]                                      0.000        0.000        1.000\n",
                          "[SoundTick]                                        0.000        0.000        1.000\n"})
    EXPECT_NE(text.find(row), std::string::npos) << row << text;
  // The game's own (natively compiled) code shows under its code names.
  EXPECT_NE(text.find("\nzbl_Object_obj_logger_3_0 "), std::string::npos) << text;
  EXPECT_FALSE(Profiler::Created()) << "shut down with the run";
}

TEST_F(GameProfilerTest, WithoutTheSwitchNothingIsMeasured) {
  bool active = false;
  g_React = [&](const std::string&, CInstance*) { active |= g_ProfilerOn; };
  EXPECT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_FALSE(active);
}

// A dialog shown while a debugger is connected runs inside the link's modal bracket.
bool g_ModalDuringDialog = false;
int32_t RecordingBox(const char*, bool) {
  g_ModalDuringDialog = Debug_ModalThreadRunning();
  return 1;
}

TEST_F(GameProfilerTest, DialogsOfAConnectedDebuggerRunInTheModalBracket) {
  struct Case {
    bool connected;
    bool modal;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    g_ModalDuringDialog = false;
    bool answered = false, modalAfter = true;
    g_React = [&](const std::string& e, CInstance* self) {
      if (e != "BeginStep" || answered) return;
      g_FunctionServices.dialogBox = RecordingBox;
      Debug_SetConnected(c.connected);
      RValue yes = CallBuiltin(self, "show_question", {RValue_Real(1)});
      answered = yes.real == 1;
      modalAfter = Debug_ModalThreadRunning();
      Debug_SetConnected(false);
    };
    EXPECT_EQ(Run({"-testframes", "2"}), 0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(g_ModalDuringDialog, c.modal) << c.connected;
    EXPECT_FALSE(modalAfter);
  }
}

}  // namespace
