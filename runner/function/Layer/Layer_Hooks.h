// The layer manager as the room, core and built-in services reach it (filled in by the wiring).
#pragma once

#include <cstdint>

#include "runner/room/Room_Services.h"

// The room module's layer hooks, each on the layer manager.
RoomLayerHooks Layer_RoomHooks();
// An instance's deactivated flag changed: its element moves to its place (the core's instance hook).
void Layer_InstanceActiveChanged(CInstance* inst);
// The id of a room's layer by name, case-insensitive; false when none.
bool Layer_IdByName(CRoom* room, const char* name, int32_t* id);
// Registers every layer, background, sprite, tilemap and tile built-in.
void Function_Layer_Init();
