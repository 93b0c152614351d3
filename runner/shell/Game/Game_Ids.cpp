// The run's id counters: started from the game data, saved and restored with the rooms, reset at the end of a game.
#include "runner/shell/Game/Game_Ids.h"

#include <algorithm>
#include <mutex>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Layers.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/IBuffer.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Particles/Particle_System.h"
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Joint.h"
#endif

// Keeps the run's id counters in g_IdCounters ahead of the ids in use. They start from the header,
// travel through a save as two words that GameIds_Read must take in the order GameIds_Write put
// them, and are raised by GameIds_Restore over what the restored rooms hold.
void GameIds_Start() {
  g_IdCounters.lastInstance = g_Header.lastInstanceId;
  g_IdCounters.lastTile = g_Header.lastTileId;
}

void GameIds_Write(IBuffer* b) {
  Buffer_WriteInt32Item(b, g_IdCounters.lastInstance);
  Buffer_WriteInt32Item(b, g_IdCounters.lastTile);
}

bool GameIds_Read(IBuffer* b, SavedIdCounters* saved) {
  // Checked before either read, so a short buffer leaves saved untouched.
  if (b->BytesLeft() < 8) return false;
  saved->lastInstanceId = Buffer_ReadInt32Item(b);
  saved->lastTileId = Buffer_ReadInt32Item(b);
  return true;
}

void GameIds_Restore(const SavedIdCounters& saved, const std::vector<CRoom*>& rooms) {
  IdCounters& ids = g_IdCounters;
  ids.lastInstance = saved.lastInstanceId;
  ids.lastTile = saved.lastTileId;
  for (const CRoom* room : rooms) {
    if (!room) continue;
    // A saved 100 and a tile with id 120 give 120.
    for (const RoomTile& t : room->tiles) ids.lastTile = std::max(ids.lastTile, t.id);
    for (const CLayer* l = room->layerSet.list.first; l; l = l->next)
      ids.lastRuntimeLayer = std::max(ids.lastRuntimeLayer, l->id);
  }
#ifdef ZB_SHELL_HAS_GRAPHICS
  for (int32_t i = 0; i < g_CameraManager.Count(); ++i) {
    // This counter is the next free id, not the last used, hence the + 1; INT32_MAX is passed over
    // because adding one would overflow.
    const CCamera* c = g_CameraManager.At(i);
    if (c && c->id >= ids.nextCamera && c->id < INT32_MAX) ids.nextCamera = c->id + 1;
  }
#endif
}

void GameIds_Reset() {
  {
    // The lock covers only the replacement of the counters and is released before the frees below.
    std::lock_guard<std::mutex> lock(Http_Mutex());
    g_IdCounters = IdCounters{};
  }
  CLayerManager::ResetGlobals();
#ifdef ZB_SHELL_HAS_GRAPHICS
  Particle_FreeAll();
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  PhysicsFixture_DeleteAll();
  PhysicsJoint_Reset();
#endif
}
