// The one owner of the run's id counters (g_IdCounters) and id tables: their start from the game data, what a
// save holds of them, what a restore raises, and the reset at the end of a game, so that the next game of the
// process hands out the ids a fresh process would.
#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct IBuffer;

// The counters a save holds: the words of the rooms block after the room count.
struct SavedIdCounters {
  int32_t lastInstanceId = 0;
  int32_t lastTileId = 0;
};

// After the game data is read: the instance and tile counters start from the header's last ids.
void GameIds_Start();
void GameIds_Write(IBuffer* buffer);
// Reads the two words; false when the buffer holds fewer than eight bytes.
bool GameIds_Read(IBuffer* buffer, SavedIdCounters* saved);
// Puts a save's counters in place for its restored rooms and cameras (read before this): the instance
// counter is the save's (a save whose instances lie above it is refused before this); the tile counter
// becomes at least the largest tile id the rooms hold, and the layer and camera counters are raised above
// the restored layers and cameras.
void GameIds_Restore(const SavedIdCounters& saved, const std::vector<CRoom*>& rooms);
// The end of a game: every counter back to its start value, the layer globals too; the particle types and
// systems and the physics fixtures and joints freed.
void GameIds_Reset();
