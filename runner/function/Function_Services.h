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
};
extern FunctionServices g_FunctionServices;
