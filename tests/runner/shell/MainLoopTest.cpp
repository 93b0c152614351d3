// Tests of the frame procedure, the room-change codes and game switches.
#include "platform/sys/Clock.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Random.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RunState.h"
#include "runner/shell/WindowInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string g_calls;
int32_t g_speed = 30;
int32_t g_stepSetsRoom = kRoomChangeNone;
bool g_paused = false;

FrameHooks Hooks() {
  FrameHooks h;
  h.roomSpeed = [] { return &g_speed; };
  h.beginGraphicsFrame = [] { g_calls += "B"; };
  h.doStep = [] {
    g_calls += "S";
    zb::sys::AdvanceVirtualClock(5000);
    if (g_stepSetsRoom != kRoomChangeNone) g_NewRoom = g_stepSetsRoom;
  };
  h.drawVirtualKeys = [] { g_calls += "V"; };
  h.endGraphicsFrame = [](bool present) { g_calls += present ? "P" : "E"; };
  h.audioUpdate = [] { g_calls += "A"; };
  h.endGame = [] { g_calls += "[end]"; };
  h.restartGame = [] { g_calls += "[restart]"; g_NewRoom = kRoomChangeNone; };
  h.switchRoom = [](int32_t r) { g_calls += "[room" + std::to_string(r) + "]"; g_NewRoom = kRoomChangeNone; };
  h.displayUpdate = [] { g_calls += "u"; };
  h.displayReset = [] { g_calls += "r"; };
  h.debuggerPaused = [] { return g_paused; };
  h.debuggerFrame = [] { g_calls += "D"; };
  return h;
}

struct LoopFixture : ::testing::Test {
  void SetUp() override {
    zb::sys::SetVirtualClock(true, 1000000);
    g_FrameTiming = FrameTiming();
    Timing_EnterMainLoop(g_FrameTiming);
    g_calls.clear();
    g_speed = 30;
    g_stepSetsRoom = kRoomChangeNone;
    g_paused = false;
    ProcessMessages();
    ProcessMessages();  // drop quits that earlier passes left queued
    g_RunningFlag = 1;
    g_NewRoom = kRoomChangeNone;
    g_DisplayChangeCountdown = 0;
  }
  void TearDown() override {
    zb::sys::SetVirtualClock(false);
    g_RunningFlag = 0;
    g_NewRoom = kRoomChangeNone;
  }
};
}  // namespace

TEST_F(LoopFixture, FrameOrderAndPacing) {
  FrameHooks h = Hooks();
  EXPECT_EQ(MainLoop(h), 30);
  EXPECT_EQ(g_calls, "ABSVPD");
  int64_t t0 = zb::sys::ClockNowUs();
  MainLoop(h);
  EXPECT_EQ(g_FrameTiming.wait, 28333);  // 33,333 less the 5 ms step
  EXPECT_EQ(zb::sys::ClockNowUs() - t0, 33333);
  h.audioOff = true;
  g_calls.clear();
  MainLoop(h);
  EXPECT_EQ(g_calls, "BSVPD");
}

// Version-2 data paces by the game's timing source: its fixed rate, else no wait at all; the next
// target is the source's rate (its fixed rate, else one over the last frame time).
TEST_F(LoopFixture, Version2PacesByTheTimingSource) {
  FrameHooks h = Hooks();
  g_Header.version2 = true;
  g_TimingSource.SetFixedRate(25);
  EXPECT_EQ(MainLoop(h), 25);  // the room's speed of 30 is not read
  int64_t t0 = zb::sys::ClockNowUs();
  MainLoop(h);
  EXPECT_EQ(g_FrameTiming.target, 25);
  EXPECT_EQ(g_FrameTiming.wait, 35000);  // 40,000 less the 5 ms step
  EXPECT_EQ(zb::sys::ClockNowUs() - t0, 40000);
  EXPECT_EQ(g_TimingSource.elapsed, 80000u);  // two frames of 40,000 on the fixed clock

  g_TimingSource.SetFixedRate(0);
  MainLoop(h);
  EXPECT_EQ(g_FrameTiming.wait, 0);
  EXPECT_EQ(MainLoop(h), 200);  // one frame of 5 ms since the last update
  EXPECT_EQ(g_FrameTiming.wait, 0);
  g_Header.version2 = false;
  g_TimingSource = TimingSource{};
}

TEST_F(LoopFixture, RoomChangeCodes) {
  FrameHooks h = Hooks();
  g_stepSetsRoom = 3;
  MainLoop(h);
  EXPECT_EQ(g_calls, "ABSVE[room3]D");  // not presented while a room change is pending
  g_calls.clear();
  g_stepSetsRoom = kRoomChangeRestart;
  MainLoop(h);
  EXPECT_EQ(g_calls, "ABSVP[end][restart]D");
  EXPECT_EQ(g_RunningFlag, 1);
  g_calls.clear();
  g_stepSetsRoom = kRoomChangeEndGame;
  EXPECT_EQ(MainLoop(h), 60);
  EXPECT_EQ(g_calls, "ABSVP");  // stops at once: no debugger work
  EXPECT_EQ(g_RunningFlag, 0);
  g_RunningFlag = 1;
  g_NewRoom = kRoomChangeNone;
  g_stepSetsRoom = kRoomChangeNone;
  h.gameSwitchRequested = [] { return true; };
  MainLoop(h);
  EXPECT_EQ(g_NewRoom, kRoomChangeAbort);
  EXPECT_EQ(g_RunningFlag, 0);
}

TEST_F(LoopFixture, StoppedRunningFlagPausedDebuggerAndDisplayCountdown) {
  FrameHooks h = Hooks();
  g_RunningFlag = 0;
  EXPECT_EQ(MainLoop(h), 60);
  EXPECT_EQ(g_calls, "");
  g_RunningFlag = 1;
  g_paused = true;
  MainLoop(h);
  EXPECT_EQ(g_calls, "AD");  // paced and serviced, no step, nothing presented
  g_paused = false;
  g_calls.clear();
  g_DisplayChangeCountdown = 3;
  MainLoop(h);
  MainLoop(h);
  MainLoop(h);
  EXPECT_EQ(g_calls, "AuBSVPDAuBSVPDArBSVPD");
  EXPECT_EQ(g_DisplayChangeCountdown, 0);
  g_speed = 0;
  MainLoop(h);
  EXPECT_EQ(g_speed, 1);  // corrected in the room
}

TEST_F(LoopFixture, MainLoopStopsAfterTestFramesAndOnQuit) {
  FrameHooks h = Hooks();
  g_PointerBlock[0] = PointerRecord{0x80000003u, 7, 8, 0, 0};
  EXPECT_EQ(RunMainLoop(h, 5), 5);
  EXPECT_EQ(g_RunningFlag, 0);
  EXPECT_EQ(g_PointerBlockCopy[0].x, 7);  // the frame's copy of the pointer block
  g_RunningFlag = 1;
  g_stepSetsRoom = kRoomChangeEndGame;
  EXPECT_EQ(RunMainLoop(h, -1), 1);
}

TEST(GameSwitch, SwitchAndReturnCommandLines) {
  LoadSave_Reset();
  g_RestartFlag = 0;
  g_GameSwitch = GameSwitchState();
  g_GameSwitch.requested = true;
  g_GameSwitch.otherGame = "/games/other.win";
  g_GameSwitch.returnPath = "/games/main.win";
  g_GameSwitch.launcherSaveFolder = "/data/Main/";
  std::string cl = "old", noExit, exitPath = "/games/main.win";
  PrepareGameSwitch(cl, noExit);
  EXPECT_EQ(cl, "-game \"/games/other.win\" -exit \"/games/main.win\"");
  EXPECT_EQ(g_RestartFlag, 1);
  EXPECT_TRUE(g_GameSwitchFlag);
  EXPECT_EQ(GetSavePrePend(), "/data/Main/");

  // The launched game may write into the launcher's folder (recorded by the launch)...
  LoadSave_SetGameName("Other");
  LoadSave_SetSavePrefix("/data/Other/");
  LoadSave_SetParentFolder("/data/Main/");
  EXPECT_EQ(LoadSave_SaveFileName("/data/Main/scores.ini"), "/data/Main/scores.ini");
  g_RestartFlag = 0;
  g_ErrorReport.abortFlag = true;
  PrepareGameSwitch(cl, exitPath);
  EXPECT_EQ(cl, "-game \"/games/main.win\"");
  EXPECT_EQ(exitPath, "");  // used once
  EXPECT_EQ(g_RestartFlag, 1);
  EXPECT_FALSE(g_ErrorReport.abortFlag);
  EXPECT_FALSE(g_GameSwitchFlag);
  EXPECT_EQ(GetSavePrePend(), "");
  // ...until the return to the launcher withdraws that permission.
  LoadSave_SetSavePrefix("/data/Other/");
  EXPECT_EQ(LoadSave_SaveFileName("/data/Main/scores.ini"), "");

  g_RestartFlag = 0;
  PrepareGameSwitch(cl, exitPath);
  EXPECT_EQ(g_RestartFlag, 0);
  g_ErrorReport = ErrorReportState();
  LoadSave_Reset();
}
