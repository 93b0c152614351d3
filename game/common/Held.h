// What an enemy that is carried once beaten leaves behind.
#pragma once

#include "game/common/Script.h"

namespace game {

// After its hit: beaten (no hit points left), it leaves its held form 8 pixels left of its origin,
// facing its way; on screen or off.
inline void LeaveHeldForm(Code& c, int32_t held) {
  if (c.get(V_hp) > Value(0)) return;
  Value body = c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y), held});
  c.setOf(body, V_direct, c.get(V_direct));
}

}  // namespace game
