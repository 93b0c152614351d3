// Flying enemies that circle from where they start: the circle a rotation marker under them asks for.
#pragma once

#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

namespace game {

// Degrees a step on a circle that a rotation marker started.
inline constexpr double kCircleTurn = 0.89625;

// The rotation markers in the order they are looked for: the start direction and the turn (1
// clockwise, 2 counter-clockwise).
struct CircleMarker {
  int32_t marker;
  double direction, type;
};
inline constexpr CircleMarker kCircleMarkers[] = {
    {obj_clockwise, 0, 1}, {obj_cclockwise, 180, 2}, {obj_clockwiseb, 180, 1}, {obj_cclockwiseb, 0, 2}};

// On the first rotation marker its box meets: speed 1, that marker's start direction and turn as
// `type`. Elsewhere `type` 0 and speed and direction untouched.
inline void CircleFromMarker(Code& c) {
  Box b = BoxOf(c);
  for (const CircleMarker& k : kCircleMarkers) {
    if (!InRect(c, b.left, b.top, b.right, b.bottom, k.marker)) continue;
    c.set(V_speed, 1);
    c.set(V_direction, k.direction);
    c.set(V_type, k.type);
    return;
  }
  c.set(V_type, 0);
}

}  // namespace game
