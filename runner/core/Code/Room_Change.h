// The room-change codes that built-ins request and the frame loop acts on at the end of a frame.
#pragma once

#include <cstdint>

constexpr int32_t kRoomChangeNone = -1;
constexpr int32_t kRoomChangeEndGame = -100;
constexpr int32_t kRoomChangeRestart = -200;
constexpr int32_t kRoomChangeLoadGame = -300;
constexpr int32_t kRoomChangeAbort = -400;
