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
};
extern FunctionServices g_FunctionServices;
