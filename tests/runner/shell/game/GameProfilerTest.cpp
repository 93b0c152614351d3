// The profiler and the debugger's dialog bracket in the assembled program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/function/Function_Services.h"
#include "runner/networking/Debug_Link.h"
#include "runner/shell/DebugOverlay.h"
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

// The frame wait, motion, the settling of instance changes, the mouse stage, the batch flush, the frame draw
// and each view's room draw are runner stages of their own in a profile of a few frames.
TEST_F(GameProfilerTest, EveryStageOfTheFrameShowsInTheReport) {
  game.header.debug = 0;
  Write();
  std::string report = (dir / "stages.txt").string();
  g_React = [&](const std::string& e, CInstance* self) {
    if (e == "Draw" && self->id == 100001) {
      RValue r = CallBuiltin(self, "draw_text", {RValue_Real(0), RValue_Real(0), Text("probe")});
      RValue_Clear(&r);
    }
  };
  ASSERT_EQ(Run({"-testframes", "5", "-profiledump", report, "0"}), 0);
  std::ifstream in(report);
  ASSERT_TRUE(in.good()) << "no report at " << report;
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  for (const char* stage : {"[RoomSpeedSync] ", "[HandleInstanceMovement] ", "[UpdateActiveLists] ", "[HandleMouse] ",
                            "[GraphicsFlush] ", "[DrawRoom] ", "[DrawTheRoom] "})
    EXPECT_NE(text.find(std::string("\n") + stage), std::string::npos) << stage << text;
  // Once a frame each: the wait (a room of speed 30 waits its 33.333 ms on the virtual clock), motion, the mouse
  // stage, the frame draw and the room draw (no views).
  for (const char* row : {"[RoomSpeedSync]                                    33.333       33.333       1.000\n",
                          "[HandleInstanceMovement]                           0.000        0.000        1.000\n",
                          "[HandleMouse]                                      0.000        0.000        1.000\n",
                          "[DrawRoom]                                         0.000        0.000        1.000\n",
                          "[DrawTheRoom]                                      0.000        0.000        1.000\n"})
    EXPECT_NE(text.find(row), std::string::npos) << row << text;
  // The last frame's overlay marks: its wait, the text its Draw event drew, the background scroll.
  std::vector<std::string> marks;
  for (int i = 0; i < DebugOverlay_MarksUsed(); ++i) marks.push_back(DebugOverlay_Mark(i)->name);
  for (const char* mark : {"TimingWait", "Text", "Scroll"})
    EXPECT_NE(std::find(marks.begin(), marks.end(), mark), marks.end()) << mark << ::testing::PrintToString(marks);
  const TimingMark* first = DebugOverlay_MarksUsed() > 1 ? DebugOverlay_Mark(1) : nullptr;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "TimingWait") << "the wait opens the frame";
  EXPECT_EQ(first->colour, 0xFF804040u);
}

// The renderer's frame, sprite drawing, the per-pixel test and the particle update are stages of their own: a
// profile of a few frames that draws sprites, tests precise masks and runs a particle system shows each under its
// stage id in the tree and under its name in the report.
TEST_F(GameProfilerTest, TheFrameSpritesMasksAndParticlesAreStagesOfTheirOwn) {
  game.header.debug = 0;
  zbb::Object box = BoxObject(game);  // precise 8 x 8 masks, no Draw event: drawn by the room
  const int32_t boxIndex = int32_t(game.objects.size());
  box.events.push_back({4, boxIndex, game.CodeIndex("zbl_Object_obj_box_4_" + std::to_string(boxIndex))});
  game.objects.push_back(box);
  zbb::RoomInstance plain, scaled;
  plain.object = scaled.object = boxIndex;
  plain.id = 100004, plain.x = 40, plain.y = 20;  // drawn unscaled: the simple draw
  scaled.id = 100005, scaled.x = 44, scaled.y = 20, scaled.xscale = 2;  // scaled: the full draw; overlaps the first
  game.rooms[0].instances.push_back(plain);
  game.rooms[0].instances.push_back(scaled);
  game.header.lastInstanceId = 100005;
  Write();
  std::string report = (dir / "drawn.txt").string();
  std::map<uint32_t, uint64_t> calls;  // key -> calls, read in the last frame
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") CallBuiltinReal(self, "part_system_create", {});  // updated by the step
    if (e == "BeginStep" && g_Frame == 5) {
      for (int32_t i = 0; i < Profiler::EntryCount(); ++i)
        if (const Profiler::Entry* entry = Profiler::EntryAt(i)) calls[entry->key] += entry->calls;
    }
  };
  ASSERT_EQ(Run({"-testframes", "5", "-profiledump", report, "0"}), 0);
  std::ifstream in(report);
  ASSERT_TRUE(in.good()) << "no report at " << report;
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  struct Stage {
    int32_t id;
    const char* row;  // once a frame, or as often as the frame does it
  };
  for (Stage st : {Stage{25, "[Start_Frame]                                      0.000        0.000        1.000\n"},
                   Stage{26, "[End_Frame]                                        0.000        0.000        1.000\n"},
                   Stage{11, "[ParticleSystem_UpdateAll]                         0.000        0.000        1.000\n"},
                   Stage{3, "[PreciseCollision]                                 0.000        0.000        "},
                   Stage{15, "[SpriteDraw]                                       0.000        0.000        1.000\n"},
                   Stage{16, "[SpriteDrawSimple]                                 0.000        0.000        1.000\n"}}) {
    EXPECT_NE(text.find(std::string("\n") + st.row), std::string::npos) << st.row << text;
    EXPECT_GT(calls[(uint32_t(Profiler::kStage) << 28) | uint32_t(st.id)], 0u) << "no mark of stage " << st.id;
  }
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
