// The profiler's call tree, its frame accounting, the text report and the block for the debugger.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/Clock.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Platform/Timer.h"

namespace {

class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zb::sys::SetVirtualClock(true, 1000000);
    Timer_Init();
    dir = std::filesystem::temp_directory_path() / ("zb_profiler_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    Profiler::Shutdown();
    zb::sys::SetVirtualClock(false);
    std::filesystem::remove_all(dir);
  }
  static void Wait(int64_t us) { zb::sys::AdvanceVirtualClock(us); }
  // A mark of `us` microseconds.
  static void Mark(int32_t kind, int32_t id, int64_t us) {
    Profiler::Push(kind, id);
    Wait(us);
    Profiler::Pop();
  }
  std::string Report() const {
    std::ifstream in(dir / "report.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ReportFile() const { return (dir / "report.txt").string(); }
  std::filesystem::path dir;
};

TEST_F(ProfilerTest, OneCallerGivesOneEntryEachPlaceAndOneRowInTheReport) {
  Profiler::Init(ReportFile(), 0, false, "/games/g.win", 6);
  ASSERT_TRUE(Profiler::Created());
  Profiler::BeginFrame();
  EXPECT_TRUE(g_ProfilerOn);
  Profiler::BeginStep();
  Profiler::Push(Profiler::kStage, 4);  // two parents of the same stage mark
  Mark(Profiler::kStage, 0, 300);
  Profiler::Pop();
  Profiler::Push(Profiler::kStage, 12);
  Mark(Profiler::kStage, 0, 100);
  Profiler::Pop();
  // A recursion is a chain of entries of one key.
  Profiler::Push(Profiler::kStage, 8);
  Profiler::Push(Profiler::kStage, 8);
  Wait(50);
  Profiler::Pop();
  Profiler::Pop();
  Profiler::EndStep();
  Profiler::Push(Profiler::kStage, 10);  // still open at the report: not counted
  Wait(20);
  Profiler::EndFrame();
  // Root, DoAStep, HandleStep, HandleCollision, DrawRoom, HandleCollision, HandleAlarm, HandleAlarm,
  // HandleOther.
  ASSERT_EQ(Profiler::EntryCount(), 9);
  int32_t collisions = 0, alarms = 0;
  for (int32_t i = 0; i < Profiler::EntryCount(); ++i) {
    const Profiler::Entry* e = Profiler::EntryAt(i);
    collisions += e->key == ((6u << 28) | 0);
    alarms += e->key == ((6u << 28) | 8);
  }
  EXPECT_EQ(collisions, 2);
  EXPECT_EQ(alarms, 2);
  Profiler::FinalDump();
  std::string report = Report();
  EXPECT_EQ(report.rfind("/games/g.win (Linux)\n", 0), 0u) << report;
  EXPECT_NE(report.find("Frame Count:                   1\n"), std::string::npos) << report;
  size_t collisionRow = report.find("[HandleCollision]");
  ASSERT_NE(collisionRow, std::string::npos) << report;
  EXPECT_EQ(report.find("[HandleCollision]", collisionRow + 1), std::string::npos) << "merged into one row";
  // 400 us over one frame and two calls: 0.400 ms a frame, 0.200 ms a call.
  EXPECT_NE(report.find("0.400        0.200        2.000"), std::string::npos) << report;
  // An open mark has its row but no calls and no time.
  size_t open = report.find("[HandleOther]");
  ASSERT_NE(open, std::string::npos) << report;
  std::string row = report.substr(open, report.find('\n', open) - open);
  EXPECT_EQ(row.substr(51, 5), "0.000") << row;
  EXPECT_EQ(row.substr(row.size() - 6), " 0.000") << row;
  EXPECT_NE(report.find("CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME"),
            std::string::npos);
}

TEST_F(ProfilerTest, RowsAreSortedByTimeAndNamesFallBackToUnknown) {
  Profiler::Init(ReportFile(), 0, false, "g", 99);
  Profiler::BeginFrame();
  Mark(Profiler::kStage, 17, 10);
  Mark(Profiler::kStage, 20, 500);
  Mark(Profiler::kCode, 123456, 100);
  Mark(Profiler::kBuiltin, 99999999, 5);
  Profiler::EndFrame();
  Profiler::Dump();
  std::string report = Report();
  EXPECT_EQ(report.rfind("g (?)\n", 0), 0u);
  size_t sync = report.find("[RoomSpeedSync]"), unknown = report.find("<?>"), sound = report.find("[SoundTick]");
  ASSERT_NE(unknown, std::string::npos) << report;
  EXPECT_LT(sync, unknown);
  EXPECT_LT(unknown, sound);
}

// A report before any frame (and a row of a mark still open) prints zeros, not the forms of 0 / 0.
TEST_F(ProfilerTest, AReportWithoutAFramePrintsZeros) {
  Profiler::Init(ReportFile(), 0, false, "g", 6);
  Profiler::Push(Profiler::kStage, Profiler::kStageHandleStep);
  Profiler::Dump();
  std::string report = Report();
  EXPECT_NE(report.find("Average frame time(ms):        0.00\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Average step time(ms):         0.00\n"), std::string::npos) << report;
  EXPECT_NE(report.find("[HandleStep]                                       0.000        0.000        0.000\n"),
            std::string::npos) << report;
  EXPECT_EQ(report.find("nan"), std::string::npos) << report;
  EXPECT_EQ(report.find("inf"), std::string::npos) << report;
}

void F_ProfiledBuiltin(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { r = RValue_Real(1); }
void ProfiledEvent(CInstance*, CInstance*) {}

// The runner's own places mark their work: the box and collision stages, natively compiled code by
// its code index and built-ins called by index.
TEST_F(ProfilerTest, TheRunnersPlacesMarkStagesCodeAndBuiltins) {
  auto savedServices = g_CoreServices.profiler;
  g_CoreServices.profiler.push = Profiler::Push;
  g_CoreServices.profiler.pop = Profiler::Pop;
  int32_t builtin = -1;
  if (!Function_Find("profiled_builtin", &builtin)) Function_Add("profiled_builtin", F_ProfiledBuiltin, 0, 0);
  ASSERT_TRUE(Function_Find("profiled_builtin", &builtin));
  const LinkCodeEntry codes[2] = {{"first", LINK_CODE_EVENT, ProfiledEvent, nullptr},
                                  {"second", LINK_CODE_EVENT, ProfiledEvent, nullptr}};
  LinkCodeTable savedTable = g_LinkCodeTable;
  g_LinkCodeTable = LinkCodeTable{codes, 2, -1};
  Profiler::Init("", 0, false, "g", 6);
  Profiler::SetEnabled(true);
  Profiler::BeginFrame();
  ASSERT_TRUE(g_ProfilerOn);
  CInstance a(0, 0, 100900, -1, false), b(0, 0, 100901, -1, false);
  a.Compute_BoundingBox(false);
  a.CollisionInstance(&b, false);
  LinkCode_Run(codes[1], &a, &a, nullptr, 0, nullptr);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(&a, &a, &result, 0, builtin, nullptr);
  Profiler::EndFrame();
  g_LinkCodeTable = savedTable;
  g_CoreServices.profiler = savedServices;
  auto key = [](uint32_t kind, uint32_t id) { return (kind << 28) | id; };
  std::vector<uint32_t> keys;
  for (int32_t i = 1; i < Profiler::EntryCount(); ++i) keys.push_back(Profiler::EntryAt(i)->key);
  // The collision test works out the boxes it compares: a box mark under the collision mark.
  EXPECT_EQ(keys, (std::vector<uint32_t>{key(6, 2), key(6, 1), key(6, 2), key(1, 1), key(0, uint32_t(builtin))}));
  EXPECT_EQ(result.real, 1);
}

TEST_F(ProfilerTest, ReportsFollowTheIntervalAndAFailedOpenTriesAgain) {
  Profiler::Init(ReportFile(), 2, false, "g", 0);
  auto frame = [] {
    Profiler::BeginFrame();
    Wait(1000);
    Profiler::EndFrame();
  };
  frame();  // the first frame only sets the time of the last report
  EXPECT_FALSE(std::filesystem::exists(ReportFile()));
  Wait(1999000);
  frame();  // 2,000,000 us after: not more than the interval
  EXPECT_FALSE(std::filesystem::exists(ReportFile()));
  Wait(10);
  frame();
  EXPECT_TRUE(std::filesystem::exists(ReportFile()));
  EXPECT_NE(Report().find("Frame Count:                   3\n"), std::string::npos) << Report();
  // A folder in the way: the report fails, the counters stay.
  Profiler::Init((dir / "missing" / "r.txt").string(), 1, false, "g", 0);
  frame();
  Wait(1000001);
  frame();
  EXPECT_EQ(Profiler::Frames(), 2);
}

TEST_F(ProfilerTest, SwitchesTakeTheActiveFlagOffAtOnce) {
  Profiler::Init("", 0, false, "g", 0);
  EXPECT_EQ(Profiler::BeginFrame(), 0);
  EXPECT_FALSE(g_ProfilerOn) << "without a file it waits for the debugger";
  Profiler::SetEnabled(true);
  Profiler::BeginFrame();
  EXPECT_TRUE(g_ProfilerOn);
  Profiler::SetPaused(true);
  EXPECT_FALSE(g_ProfilerOn);
  Profiler::EndFrame();
  Profiler::BeginFrame();
  EXPECT_FALSE(g_ProfilerOn);
  Profiler::SetPaused(false);
  Profiler::BeginFrame();
  EXPECT_TRUE(g_ProfilerOn);
  Profiler::SetEnabled(false);
  EXPECT_FALSE(g_ProfilerOn);
}

TEST_F(ProfilerTest, TheDebuggerBlockCarriesTheTreeAndTheFrameRecordsThenResets) {
  Profiler::Init("", 0, false, "g", 0);
  Profiler::SetEnabled(true);
  MemoryBuffer b;
  Profiler::WriteDebuggerData(&b);  // no frame yet
  EXPECT_EQ(b.Position(), 4);

  Profiler::BeginFrame();
  Wait(100);
  Profiler::EndFrame();
  MemoryBuffer rootOnly;
  Profiler::WriteDebuggerData(&rootOnly);
  rootOnly.Seek(0, 0);
  EXPECT_EQ(Buffer_ReadInt32Item(&rootOnly), 1);  // frames
  for (int i = 0; i < 3; ++i) Buffer_ReadFloatItem(&rootOnly);
  EXPECT_EQ(Buffer_ReadInt32Item(&rootOnly), 1) << "the root alone, and no entries";
  EXPECT_EQ(Buffer_ReadUInt32Item(&rootOnly), 1u) << "frame records follow";
  EXPECT_EQ(Buffer_ReadUInt32Item(&rootOnly), 100u) << "the frame's time";

  Profiler::BeginFrame();
  Mark(Profiler::kCode, 7, 250);
  Profiler::EndFrame();
  MemoryBuffer full;
  Profiler::WriteDebuggerData(&full);
  full.Seek(0, 0);
  EXPECT_EQ(Buffer_ReadInt32Item(&full), 1);
  EXPECT_FLOAT_EQ(Buffer_ReadFloatItem(&full), 0.25f);
  Buffer_ReadFloatItem(&full);
  Buffer_ReadFloatItem(&full);
  ASSERT_EQ(Buffer_ReadInt32Item(&full), 2);
  const uint32_t root[] = {0, 0, 0, 1, uint32_t(-1)};
  const uint32_t code[] = {100007, 1, 250, uint32_t(-1), uint32_t(-1)};
  for (uint32_t w : root) EXPECT_EQ(Buffer_ReadUInt32Item(&full), w);
  for (uint32_t w : code) EXPECT_EQ(Buffer_ReadUInt32Item(&full), w);
  EXPECT_EQ(Buffer_ReadUInt32Item(&full), 1u);
  // One frame record: time, step, count, then per entry its number, frame time and links.
  const uint32_t record[] = {250, 0, 2, 0, 0, (0xFFFFu << 16) | 1u, 100007, 250, 0xFFFFFFFFu};
  for (uint32_t w : record) EXPECT_EQ(Buffer_ReadUInt32Item(&full), w);
  EXPECT_EQ(Profiler::Frames(), 0) << "collecting resets the counters";
  EXPECT_EQ(Profiler::EntryCount(), 1);
}

// On the real clock the marks read a cheaper clock than the core's; the figures handed out are still
// microseconds: a 20 ms mark reads at least 20 ms and no more than the time measured around the frame,
// and a thousand short marks inside it do not add their bookkeeping to it.
TEST_F(ProfilerTest, OnTheRealClockMarksAreMeasuredInMicroseconds) {
  zb::sys::SetVirtualClock(false);
  Timer_Init();
  Profiler::Init("", 0, false, "g", 6);
  Profiler::SetEnabled(true);
  auto start = std::chrono::steady_clock::now();
  Profiler::BeginFrame();
  Profiler::Push(Profiler::kCode, 7);
  for (int i = 0; i < 1000; ++i) {
    Profiler::Push(Profiler::kBuiltin, 3);
    Profiler::Pop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Profiler::Pop();
  Profiler::EndFrame();
  double outer = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  MemoryBuffer b;
  Profiler::WriteDebuggerData(&b);
  b.Seek(0, 0);
  ASSERT_EQ(Buffer_ReadInt32Item(&b), 1);
  float frameMs = Buffer_ReadFloatItem(&b);
  EXPECT_GE(frameMs, 20.0f);
  EXPECT_LE(frameMs, outer / 1000.0);
  Buffer_ReadFloatItem(&b);
  Buffer_ReadFloatItem(&b);
  ASSERT_EQ(Buffer_ReadInt32Item(&b), 3);
  uint32_t times[3], calls[3];
  for (int e = 0; e < 3; ++e) {
    Buffer_ReadUInt32Item(&b);
    calls[e] = Buffer_ReadUInt32Item(&b);
    times[e] = Buffer_ReadUInt32Item(&b);
    Buffer_ReadInt32Item(&b);
    Buffer_ReadInt32Item(&b);
  }
  EXPECT_EQ(calls[1], 1u);
  EXPECT_EQ(calls[2], 1000u);
  EXPECT_GE(times[1], 20000u);
  EXPECT_LE(double(times[1]), outer);
  EXPECT_LE(times[2], times[1] - 20000u) << "the short marks fit in the time outside the sleep";
}

}  // namespace
