// Registration of the steam_* built-ins, after Steam's start-up.
#pragma once

#include <cstdint>

// Starts Steam for the game's application id (0: not used), then registers every steam_* built-in.
void Function_Steam_Init(uint32_t appId);
// How many steam_* built-ins there are.
int32_t Function_Steam_Count();
