// What many enemies share: their contract values, body pieces, the facing draw and the player's place.
#pragma once

#include <vector>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

namespace game {

// Enemies this hard or harder are left alone by every hit that tests `hardness`; stomps still count.
inline constexpr int32_t kImmuneHardness = 99;

// The contract of an enemy: its hardness and stomp rule, full health, a hit of 10 next, not hit-locked.
inline void Contract(Code& c, double hardness, double stomp, double hp) {
  c.set(V_hardness, hardness);
  c.set(V_stomp, stomp);
  c.set(V_hp, hp);
  c.set(V_maxhp, hp);
  c.set(V_damage, 10);
  c.set(V_inv, 0);
}

// The contract of a walking enemy: not hard, its stomp rule, facing left.
inline void WalkerContract(Code& c, double stomp, double hp) {
  Contract(c, 0, stomp, hp);
  c.set(V_direct, -1);
}

// The walker's contract, starting to walk two steps later and animating.
inline void StrollerContract(Code& c, double stomp, double hp) {
  WalkerContract(c, stomp, hp);
  c.setAlarm(10, 2);
  c.set(V_image_speed, 0.15);
}

// scr_make_bodyparts: one body piece of the sprite for each frame.
inline void BodyParts(Code& c, int32_t sprite, const std::vector<int>& frames) {
  std::vector<Value> args = {c.get(V_id), sprite};
  for (int f : frames) args.emplace_back(f);
  c.script(zbl_Script_scr_make_bodyparts, args);
}

// On the ground: its gravity is off.
inline bool Standing(Code& c) { return NumberIs(c.get(V_gravity), 0); }

// With a player in the room: it is higher than this instance and strictly within `reach` to either side.
inline bool PlayerHigherWithin(Code& c, double reach) {
  double x = c.get(V_x).real();
  Value px = c.of(obj_zazev, V_x);
  return px > Value(x - reach) && px < Value(x + reach) && c.of(obj_zazev, V_y) < c.get(V_y);
}

// With a player in the room: its x is at most this instance's (left of it, or level with it).
inline bool PlayerLeftOrLevel(Code& c) { return c.of(obj_zazev, V_x) <= c.get(V_x); }

}  // namespace game
