// The length of a moving rope, which a level's text modifier sets and the rope draws.
#pragma once

#include "game/common/Script.h"

namespace game {

// A rope's length in cells, at most as many as the room is cells tall: a longer text would hang
// every frame's drawing.
inline double RopeLength(Code& c, double cells) {
  double most = c.get(V_room_height).real() / 16;
  return cells < most ? cells : most;
}

}  // namespace game
