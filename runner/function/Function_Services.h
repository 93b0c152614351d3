// Services the built-ins need from the shell; null entries answer "not available".
#pragma once

#include <cstdint>

class CRoom;

struct FunctionServices {
  // Layer id of a room's layer by name, case-insensitive; false when none.
  bool (*layerIdByName)(CRoom* room, const char* name, int32_t* id);
};
extern FunctionServices g_FunctionServices;
