// Room transitions: ending and starting rooms, switching, restarting and ending the game, carried instances.
#pragma once

#include <cstdint>

struct CInstance;
struct CCode;
class CRoom;

// What the transitions call in other subsystems; null entries are skipped.
struct RoomTransitionHooks {
  bool (*runCode)(CCode* code, CInstance* self, CInstance* other) = nullptr;  // null: Code_Execute
  bool (*extensionsInit)() = nullptr;     // false: stop without a room
  bool (*extensionsFinal)() = nullptr;    // false: skip the rest of the clean-up
  void (*clearInput)() = nullptr;         // all input, at game start
  void (*clearVirtualKeys)() = nullptr;
  void (*clearEffects)() = nullptr;       // the built-in effect particle systems
  // Version-2 room end: particle systems leave the room's layers, those made for the room go.
  void (*particlesRoomEnd)() = nullptr;
  void (*sizeWindowForRoom)(CRoom* room) = nullptr;
  void (*defaultCursor)() = nullptr;
  void (*resetTextureInterpolation)() = nullptr;  // back to the game's option
  void (*stopAllSounds)() = nullptr;
  void (*resetDrawState)() = nullptr;
  void (*resetDrawColour)() = nullptr;    // back to the game's default, at a version-2 restart
  void (*resetRenderStates)() = nullptr;
  void (*collectGarbage)() = nullptr;
  void (*rebuildEventLists)() = nullptr;
  void (*recordSwitch)(const char* roomName) = nullptr;  // into an open input recording
  void (*memoryReport)() = nullptr;
  bool (*gcEnabled)() = nullptr;          // room creation code runs on the global object
  CInstance* (*globalObject)() = nullptr;
  bool (*debuggerWantsWait)() = nullptr;
  // Called right after a room's creation code ran with -headless (the process then ends).
  void (*headlessAfterRoomCode)() = nullptr;
};

// The room whose creation code is running (-1: none); the error report heads its errors with it.
extern int32_t g_RoomCodeRunning;

void StartRoom(int32_t index, bool gameStart);
void EndRoom(bool gameEnd);
void SwitchRoom(int32_t index);
void RestartGame();
void EndGame();
void FreeCarriedInstances();
// The live state of a room (null when it has none).
CRoom* Game_RoomState(int32_t index);
