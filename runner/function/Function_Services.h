// Services the built-ins need from the shell; null entries answer "not available".
#pragma once

#include <cstdint>

class CRoom;

struct FunctionServices {
  // Layer id of a room's layer by name, case-insensitive; false when none.
  bool (*layerIdByName)(CRoom* room, const char* name, int32_t* id);
  // Saved game state: to and from a file, into a buffer, and a load from a buffer queued for the frame's end.
  void (*gameSaveToFile)(const char* name);
  void (*gameLoadFromFile)(const char* name);
  void (*gameSaveToBuffer)(int32_t buffer);
  void (*gameQueueLoadBuffer)(int32_t buffer);
  // The frame timing source: its fixed frame rate (0 or less: real time), setting it, and its frames per second.
  double (*fixedFrameRate)();
  void (*setFixedFrameRate)(double rate);
  double (*timingFps)();
  // The output console (null: standard output); the text carries its own line end.
  void (*outputConsole)(const char* text);
  // Bit 1 of the debug overlay flags.
  void (*setDebugOverlay)(bool show);
  // Writes a debug_event text to the recording stream when one is open.
  void (*recordDebugEvent)(const char* text);
  // Seconds since 1970 of the runner's clock (null: the system calendar).
  int64_t (*calendarSeconds)();

  // The game's input state (keyboard and mouse). Tables: 0 held, 1 pressed this step, 2 released this step.
  bool (*keyState)(int32_t table, int32_t key);                    // one entry, key 0..255
  void (*clearKey)(int32_t key);                                   // live and pending entries of one key
  bool (*buttonState)(int32_t table, int32_t button, int32_t device);  // one button 1..3
  void (*clearButton)(int32_t button, int32_t device);
  bool (*wheel)(bool up, int32_t device);
  void (*clearAll)();                                              // every key and button state
  void (*processMessages)();                                       // pumps the window messages
  int32_t (*getKeyMap)(int32_t key);
  void (*setKeyMap)(int32_t key, int32_t value);
  void (*resetKeyMap)();
  // A key message made by the game itself: it reaches only the game's own input state.
  void (*injectKey)(int32_t key, bool down);
  // The key held at this moment, as the system sees it (not the step's state).
  bool (*keyHeldNow)(int32_t key);
  bool (*numLock)();
  void (*setNumLock)(bool on);
  // The last key and the last button of device 0: cleared in both live and pending state, and the pending value.
  void (*clearLastKey)();
  int32_t (*pendingLastKey)();
  void (*clearLastButton)();
  int32_t (*pendingLastButton)();
  void (*sleepMicros)(int64_t us);  // the runner's clock (virtual under test switches)
  // The command-line tokens recorded at start-up: their count and one by index (null outside).
  int32_t (*parameterCount)();
  const char* (*parameterString)(int32_t index);
};
extern FunctionServices g_FunctionServices;
