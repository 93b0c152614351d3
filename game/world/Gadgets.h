// What the platforms, gadgets and hazards share: rectangle tests against the player and the
// solids, a sound played once, and standing the player on a platform's top edge.
#pragma once

#include <cmath>

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace gadgets {

using game::Code;
using game::Value;

// collision_rectangle (precise off, notme off) finds an instance of the object.
inline bool InRect(Code& c, double x1, double y1, double x2, double y2, int32_t object) {
  return game::Found(c.call(F_collision_rectangle, {x1, y1, x2, y2, object, false, false}));
}
inline bool PlayerIn(Code& c, double x1, double y1, double x2, double y2) {
  return InRect(c, x1, y1, x2, y2, obj_zazev);
}

// audio_play_sound at priority 0, not looped.
inline void Play(Code& c, int32_t sound) { c.call(F_audio_play_sound, {sound, 0, false}); }

// The player is in the band from `above` pixels over self's top edge to `below` under it.
inline bool PlayerOnTop(Code& c, double above, double below) {
  double top = c.get(V_bbox_top).real();
  return PlayerIn(c, c.get(V_bbox_left).real(), top - above, c.get(V_bbox_right).real(), top + below);
}

// The strip test: the player's feet on the row above self's top or on that top row.
inline bool PlayerOnStrip(Code& c) { return PlayerOnTop(c, 1, 0); }

// A landing: the player on the strip with its top more than 27 pixels above self's y.
inline bool PlayerLanded(Code& c) {
  return PlayerOnStrip(c) && c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 27);
}

// The riding test: the player's feet near self's top, its top more than 26 pixels above self's
// y, and not jumping (state below 2).
inline bool PlayerRides(Code& c) {
  return PlayerOnTop(c, 5, 4) && c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 26) &&
         c.of(obj_zazev, V_state) < Value(2);
}

// Stands every player on self's top edge (the player is 32 pixels tall, origin at its top).
inline void StandPlayerOnTop(Code& c) {
  c.setOf(obj_zazev, V_y, std::ceil(c.get(V_bbox_top).real() - 32));
}

// vspeed held at `limit` at most.
inline void CapFall(Code& c, double limit) {
  if (c.get(V_vspeed) > Value(limit)) c.set(V_vspeed, limit);
}

}  // namespace gadgets
