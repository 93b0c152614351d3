// One frame of the game: pacing, frame counting, the step between graphics frames, room changes.
#pragma once

#include <cstdint>

// The neighbours a frame calls; null entries are skipped.
struct FrameHooks {
  int32_t* (*roomSpeed)() = nullptr;          // the current room's speed, null without a room
  int64_t (*profilerBegin)() = nullptr;  // gives the profiler's bookkeeping time of the last frame
  void (*profilerEnd)() = nullptr;
  void (*audioUpdate)() = nullptr;            // skipped with -noaudio
  bool audioOff = false;
  bool (*debuggerPaused)() = nullptr;
  void (*debuggerFrame)() = nullptr;
  void (*displayUpdate)() = nullptr;          // gives the window the requested client size
  void (*displayReset)() = nullptr;           // device reset after a display change
  void (*beginGraphicsFrame)() = nullptr;
  void (*doStep)() = nullptr;
  void (*drawVirtualKeys)() = nullptr;
  void (*endGraphicsFrame)(bool present) = nullptr;
  bool (*drawEventEnabled)() = nullptr;       // draw_enable_drawevent; true when null
  bool (*gameSwitchRequested)() = nullptr;
  void (*endGame)() = nullptr;
  void (*announceGamepads)() = nullptr;
  void (*restartGame)() = nullptr;
  void (*switchRoom)(int32_t room) = nullptr;
  // The debug overlay's timing marks around the frame wait.
  void (*overlayMarkBegin)(uint32_t colour, const char* name) = nullptr;
  void (*overlayMarkEnd)() = nullptr;
};

// Runs one frame; returns the frame-rate target for the next one.
int32_t MainLoop(const FrameHooks& hooks);

// The main loop of a pass: while running, copies the pointer block, runs a frame and
// pumps messages. With `testFrames` >= 0 it stops after that many frames, and then ends the game
// unless `endAfterTestFrames` is false. Returns the frame count.
int64_t RunMainLoop(const FrameHooks& hooks, int32_t testFrames, bool endAfterTestFrames = true);
