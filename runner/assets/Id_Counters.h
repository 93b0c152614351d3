// Every counter a game hands ids from, in one record at its start values.
#pragma once

#include <cstdint>

// Each counter is advanced where its ids are made (the highest room-data layer id where room data is read).
// Only the shell's Game_Ids writes the record otherwise: it starts the instance and tile counters from the
// game data's header, writes those two to a save and reads them back, raises the counters above what a restore
// brings back, and at the end of a game puts the whole record back to these values, so a counter added here
// starts every game clean. Not here: the numbers of reliable datagrams and of leaderboard posts, which the
// networking starts again with its own tables.
struct IdCounters {
  int32_t lastInstance = 0;      // the last instance id handed out
  int32_t lastTile = 0;          // the last tile id handed out
  int32_t nextLayerElement = 0;  // layer elements of every room
  int32_t highestDataLayer = 0;  // the largest layer id met in room data
  int32_t lastRuntimeLayer = 0;  // the last id of a layer made at run time
  int32_t nextCamera = 0;
  int32_t nextSurface = 0;
  int32_t lastFixture = 0;       // physics fixtures
  int32_t lastJoint = 0;         // physics joints
  int32_t nextRequest = 0;       // asynchronous requests; read and advanced under the request lock
  int32_t nextVoice = 400001;    // sound voices
  int32_t nextTouchTracker = 0;  // touches followed by the gesture recogniser
  int32_t nextGesture = 0;

  bool operator==(const IdCounters&) const = default;
};
inline IdCounters g_IdCounters;
