// What the castle and track enemies share: their lights, overlap tests and the turning
// sense a circle marker on their cell gives.
#pragma once

#include "game/common/Data.h"
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

namespace castle {

using game::Code;
using game::Value;

// place_meeting with self's mask moved by (dx, dy).
inline bool Meeting(Code& c, double dx, double dy, int32_t object) {
  return game::MeetsAt(c, c.get(V_x).real() + dx, c.get(V_y).real() + dy, object);
}

// place_snapped(h, v).
inline bool Snapped(Code& c, double h, double v) { return c.call(F_place_snapped, {h, v}).truth(); }

// The turning sense a circle marker on the cell gives (clockwise first), else `ready` kept.
inline void CircleMarkerSense(Code& c) {
  if (Meeting(c, 0, 0, obj_clockwise)) {
    c.set(V_ready, 1);
  } else if (Meeting(c, 0, 0, obj_cclockwise)) {
    c.set(V_ready, -1);
  }
}

}  // namespace castle
