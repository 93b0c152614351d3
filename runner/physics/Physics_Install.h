// Joins the physics subsystem to the core and the rooms, and the step the game step runs in a room with a world.
#pragma once

#include <cstdint>

class CRoom;

// Fills the core's and the room module's physics seams.
void Physics_Install();
// The motion stage of a room with a world; false when the room has none.
bool Physics_StepRoom(CRoom* room, bool anyOnPath);
// The room speed the world steps with (the game speed, truncated, in the newer room system).
int32_t Physics_RoomSpeed(const CRoom* room);
// Registers the physics built-in functions.
void Function_Physics_Init();
