// The room the runner is running and the list of the game's rooms.
#pragma once

#include <cstdint>

struct CRoom;

// The room being run (room subsystem's record).
extern CRoom* g_CurrentRoom;
void SetRunRoom(CRoom* room);

// The room list; rooms are destroyed through the room subsystem's hook.
struct RoomList {
  int32_t length = 0;
  CRoom** storage = nullptr;
  void SetLength(int32_t n);
};
extern RoomList g_RoomList;
