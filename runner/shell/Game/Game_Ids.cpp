// The run's id counters: saved and restored with the rooms, and reset at the end of a game.
#include "runner/shell/Game/Game_Ids.h"

#include <algorithm>

#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Layers.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/IBuffer.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Particles/Particle_System.h"
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Joint.h"
#endif

void GameIds_Write(IBuffer* b) {
  Buffer_WriteInt32Item(b, g_LastInstanceId);
  Buffer_WriteInt32Item(b, g_LastTileId);
}

bool GameIds_Read(IBuffer* b, SavedIdCounters* saved) {
  if (b->BytesLeft() < 8) return false;
  saved->lastInstanceId = Buffer_ReadInt32Item(b);
  saved->lastTileId = Buffer_ReadInt32Item(b);
  return true;
}

void GameIds_Restore(const SavedIdCounters& saved, const std::vector<CRoom*>& rooms) {
  g_LastInstanceId = saved.lastInstanceId;
  int32_t lastTile = saved.lastTileId;
  for (const CRoom* room : rooms)
    if (room)
      for (const RoomTile& t : room->tiles) lastTile = std::max(lastTile, t.id);
  g_LastTileId = lastTile;
}

void GameIds_Reset() {
  CLayerManager::ResetGlobals();
#ifdef ZB_SHELL_HAS_GRAPHICS
  Particle_FreeAll();
#endif
#ifdef ZB_SHELL_HAS_PHYSICS
  PhysicsFixture_DeleteAll();
  PhysicsJoint_Reset();
#endif
}
