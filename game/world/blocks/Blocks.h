// What the block families share: sounds, rectangle tests against the player, and the bump of a
// block made in place of another.
#pragma once

#include "game/common/BlockBump.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Shards.h"

namespace blocks {

using game::Code;
using game::Value;

using game::Play;

using game::PlayerIn;

// A `sprout` that names no item: a question block gives a coin, a note block nothing.
inline constexpr double kNothing = -1;

// The player strikes the strip along the underside (the block's bottom row and the one below) in a jump.
inline bool JumpedAtUnderside(Code& c) {
  game::Box b = game::BoxOf(c);
  return PlayerIn(c, b.left, b.bottom, b.right, b.bottom + 1) && game::NumberIs(c.of(obj_zazev, V_state), 2);
}

// The other instance, a player, came up into this block from below in this step.
inline bool CameUpFromBelow(Code& c) {
  Value vspeed = c.of(game::kOther, V_vspeed);
  return game::Below(vspeed, 0) && c.of(game::kOther, V_bbox_top) > Value(c.get(V_bbox_bottom).real() + vspeed.real());
}

// A bumpable block at rest on a solid of its own cell, animating at that speed; gives the solid.
inline Value AtRest(Code& c, double imageSpeed) {
  c.set(V_image_speed, imageSpeed);
  c.set(V_ready, 0);
  Value solid = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid});
  c.set(V_mysolid, solid);
  return solid;
}

// Stops a bouncing block back on its cell.
inline void PutBack(Code& c) {
  c.set(V_vspeed, 0);
  c.set(V_y, c.get(V_ystart));
}

// An object made at this instance's position, already bouncing and holding `sprout`; with `hit` its
// user event 0 (what comes out at the bump) runs too.
inline Value BouncingInPlace(Code& c, int32_t object, const Value& sprout, bool hit) {
  Value made = c.call(F_instance_create, {c.get(V_x), c.get(V_y), object});
  c.with(made, [&] {
    game::StartBounce(c);
    c.set(V_sprout, sprout);
    if (hit) c.userEvent(0);
  });
  return made;
}

}  // namespace blocks
