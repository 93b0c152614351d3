// Joins the physics subsystem to the core and the rooms, and the step the game step runs in a room with a world.
#pragma once

#include <cstdint>

#include "runner/core/Code/Core_Services.h"
#include "runner/room/Room_Services.h"

class CRoom;

// What the core and the rooms call on the physics subsystem: the room's world and instance bodies,
// the phy_ variables' body, and the copy of a world (room_assign of a physics room).
PhysicsServices Physics_CoreServices();
PhysicsBodyHooks Physics_BodyServices();
void* Physics_CopyWorld(void* world);
// The motion stage of a room with a world; false when the room has none.
bool Physics_StepRoom(CRoom* room, bool anyOnPath);
// The room speed the world steps with (the game speed, truncated, in the newer room system).
int32_t Physics_RoomSpeed(const CRoom* room);
// Registers the physics built-in functions.
void Function_Physics_Init();
// The engine's assertion hook of debug mode (-debug, or the options key "Debug"): installed, the checks made
// in place of the library's assertions report the failed expression as a runtime error and the game goes on;
// removed (the default), they pass silently.
void Physics_InstallAssertHandler();
void Physics_RemoveAssertHandler();
