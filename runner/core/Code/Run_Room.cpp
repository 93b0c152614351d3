// The room the runner is running and the list of the game's rooms.
#include "runner/core/Code/Run_Room.h"

#include <cstdlib>

#include "runner/core/Code/Core_Services.h"
#include "runner/core/Platform/MemoryManager.h"

CRoom* g_CurrentRoom = nullptr;
RoomList g_RoomList;

void SetRunRoom(CRoom* room) { g_CurrentRoom = room; }

void RoomList::SetLength(int32_t n) {
  if (n == length || n < 0) return;
  if (n != 0 || !storage) {
    int32_t old = length;
    if (n == 0) {
      std::free(storage);
      storage = nullptr;
    } else {
      // Rooms cut off by a shrink are destroyed rather than lost.
      for (int32_t i = n; i < old; ++i)
        if (storage[i] && g_CoreServices.roomDelete) g_CoreServices.roomDelete(storage[i]);
      storage = static_cast<CRoom**>(MemoryManager_SystemReallocOrReport(storage, size_t(n) * sizeof(CRoom*)));
      for (int32_t i = old; i < n; ++i) storage[i] = nullptr;
    }
    length = n;
    return;
  }
  for (int32_t i = 0; i < length; ++i) {
    if (storage[i] && g_CoreServices.roomDelete) g_CoreServices.roomDelete(storage[i]);
    storage[i] = nullptr;
  }
  std::free(storage);
  storage = nullptr;
  length = 0;
}

