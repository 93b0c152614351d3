// The frame procedure and the room-change codes.
#include "runner/shell/MainLoop.h"

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Platform/Timer.h"
#include "runner/shell/FrameTiming.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "runner/shell/WindowInput.h"

#include <cstring>

// Runs single frames and the loop that repeats them. RunMainLoop copies the pointer block, calls
// MainLoop and pumps messages while g_RunningFlag is 1. MainLoop paces the frame, runs the step
// between the begin and end of a graphics frame, and only then acts on g_NewRoom, so a room change
// asked for during a step waits until that step is over.
int32_t MainLoop(const FrameHooks& h) {
  int64_t overhead = h.profilerBegin ? h.profilerBegin() : 0;
  int32_t* speed = h.roomSpeed ? h.roomSpeed() : nullptr;
  // The version-2 runtime paces by the game's timing source, advanced once a frame.
  bool version2 = g_Header.version2;
  if (version2) g_TimingSource.Update();
  double fixedRate = version2 ? g_TimingSource.fixedRate : 0;
  Timing_BeginFrame(g_FrameTiming, speed, version2, fixedRate, overhead, h.overlayMarkBegin, h.overlayMarkEnd);
  if (g_RunningFlag == 0) {
    if (h.profilerEnd) h.profilerEnd();
    return 60;
  }
  Timing_AfterWait(g_FrameTiming);
  if (h.audioUpdate && !h.audioOff) h.audioUpdate();
  if (!(h.debuggerPaused && h.debuggerPaused())) {
    // A countdown of 3 calls displayUpdate in two frames and displayReset in the third, then rests
    // at 0. A paused debugger holds it still.
    if (g_DisplayChangeCountdown > 1) {
      if (h.displayUpdate) h.displayUpdate();
      --g_DisplayChangeCountdown;
    } else if (g_DisplayChangeCountdown == 1) {
      if (h.displayReset) h.displayReset();
      g_DisplayChangeCountdown = 0;
    }
    if (h.beginGraphicsFrame) h.beginGraphicsFrame();
    if (g_ProfilerOn) Profiler::BeginStep();
    if (h.doStep) h.doStep();
    if (g_ProfilerOn) Profiler::EndStep();
    if (h.drawVirtualKeys) h.drawVirtualKeys();
    // A step that has picked a room (0 or above) leaves its frame unpresented.
    bool present = g_NewRoom < 0 && (!h.drawEventEnabled || h.drawEventEnabled());
    if (h.endGraphicsFrame) h.endGraphicsFrame(present);
    // Replaces a room or restart chosen in the same step, so the switch of game wins.
    if (h.gameSwitchRequested && h.gameSwitchRequested()) g_NewRoom = kRoomChangeAbort;
    switch (g_NewRoom) {
      case kRoomChangeNone:
        break;
      case kRoomChangeEndGame:
      case kRoomChangeAbort:
        g_RunningFlag = 0;
        return 60;
      case kRoomChangeRestart:
        if (h.endGame) h.endGame();
        if (h.announceGamepads) h.announceGamepads();
        if (h.restartGame) h.restartGame();
        break;
      default:
        if (g_NewRoom >= 0 && h.switchRoom) h.switchRoom(g_NewRoom);
        break;
    }
  }
  if (h.profilerEnd) h.profilerEnd();
  if (h.debuggerFrame) h.debuggerFrame();
  if (version2) return g_TimingSource.GetWholeFPS();
  // Fetched again because the restart or room switch above may have changed the current room.
  speed = h.roomSpeed ? h.roomSpeed() : nullptr;
  if (!speed) return 60;
  return *speed < 1 ? 1 : *speed;
}

int64_t RunMainLoop(const FrameHooks& hooks, int32_t testFrames, bool endAfterTestFrames) {
  int64_t frames = 0;
  if (!g_CoreServices.processMessages) g_CoreServices.processMessages = ProcessMessages;
  while (g_RunningFlag == 1) {
    // Tested before the frame, so 0 runs none and a negative count sets no limit.
    if (testFrames >= 0 && frames >= testFrames) {
      if (endAfterTestFrames) g_RunningFlag = 0;
      break;
    }
    // The frame reads this copy, while message handling writes to the original.
    std::memcpy(g_PointerBlockCopy, g_PointerBlock, sizeof g_PointerBlockCopy);
    MainLoop(hooks);
    ++frames;
    ProcessMessages();
  }
  return frames;
}
