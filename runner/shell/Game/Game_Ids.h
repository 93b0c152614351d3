// The run's id counters and id tables in one place: what a save holds of them, what a restore raises,
// and the reset at the end of a game, so that the next game of the process hands out the ids a fresh
// process would.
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

void GameIds_Write(IBuffer* buffer);
// Reads the two words; false when the buffer holds fewer than eight bytes.
bool GameIds_Read(IBuffer* buffer, SavedIdCounters* saved);
// Puts a save's counters in place for its restored rooms: the last tile id becomes at least the
// largest tile id the rooms hold (a save whose instances lie above its last instance id is refused
// before this, and restored layers raise the layer counter as they are read).
void GameIds_Restore(const SavedIdCounters& saved, const std::vector<CRoom*>& rooms);
// The end of a game: the layer globals with their element, room-data and run-time id counters, the
// particle types and systems, the physics fixtures and joints.
void GameIds_Reset();
