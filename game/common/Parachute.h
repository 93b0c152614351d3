// What an enemy under a parachute does: sinks, lands once on a floor's top or a slope facing the
// player, and unfolds into its walking form.
#pragma once

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace game {

// Gone once its top has sunk below the room.
inline void SinkOut(Code& c) {
  if (c.get(V_bbox_top) > c.get(V_room_height)) c.call(F_instance_destroy);
}

// Stands on the top of the floor it overlaps (other), then lands.
inline void LandOnTop(Code& c) {
  c.set(V_y, c.of(kOther, V_y).real() - 16);
  c.userEvent(15);
}

// The landing, once: still, showing the sprite, facing the player's side (left without a player),
// unfolding 8 steps later.
inline void Land(Code& c, int32_t sprite) {
  if (!NumberIs(c.get(V_ready), 0)) return;
  c.set(V_ready, 1);
  c.set(V_vspeed, 0);
  c.setAlarm(0, 8);
  c.set(V_sprite_index, sprite);
  c.set(V_image_speed, 0);
  bool right = Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= c.get(V_x);
  c.set(V_image_xscale, right ? 1 : -1);
}

// Replaced by its walking form where it is, with its hit points, moving at `speed` the way it faces.
inline void Unfold(Code& c, int32_t object, double speed) {
  Value walker = c.call(F_instance_create, {c.get(V_x), c.get(V_y), object});
  c.setOf(walker, V_hspeed, c.get(V_image_xscale).real() * speed);
  c.setOf(walker, V_hp, c.get(V_hp));
  c.call(F_instance_destroy);
}

}  // namespace game
