// The player's health.
#pragma once

namespace game {

// What a fresh player has, and the most the health bar shows.
inline constexpr double kFullHealth = 25;

}  // namespace game
