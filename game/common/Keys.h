// The keyboard keys (vk_*) and mouse buttons (mb_*) the game reads.
#pragma once

#include <cstdint>

namespace game {

inline constexpr int32_t kEnter = 13, kShift = 16, kControl = 17, kAlt = 18, kSpace = 32;
inline constexpr int32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
inline constexpr int32_t kLeftButton = 1, kRightButton = 2, kMiddleButton = 3;

}  // namespace game
