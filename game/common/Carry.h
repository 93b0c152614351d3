// Carrying the player who stands on a moving instance (a block, a platform, a rider) and pushing the
// player it runs into.
#pragma once

#include <algorithm>
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

namespace game {

// The player meets the band from `above` pixels over the instance's top to `below` under it.
inline bool PlayerInBand(Code& c, double above, double below) {
  Box b = BoxOf(c);
  return InRect(c, b.left, b.top - above, b.right, b.top + below, obj_zazev);
}

// The player's feet are on the instance's top row, its top more than 27 pixels above self's y: a
// landing on a platform, a touch rider's start.
inline bool StandsOn(Code& c) {
  return PlayerInBand(c, 1, 0) && c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 27);
}

// A player standing on the instance: within 5 pixels above to 4 below its top, not jumping.
inline bool Carries(Code& c) {
  if (!PlayerInBand(c, 5, 4)) return false;
  if (!(c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 26))) return false;
  return c.of(obj_zazev, V_state) < Value(2);
}

// Puts the player's feet on the instance's top edge.
inline void Lift(Code& c) { c.setOf(obj_zazev, V_y, std::ceil(c.get(V_bbox_top).real() - 32)); }

// Moves the carried player sideways with the instance unless a solid stands on its leading edge.
inline void CarrySideways(Code& c) {
  Value hspeed = c.get(V_hspeed);
  if (NumberIs(hspeed, 0)) return;
  Value player = obj_zazev;
  double edge = (hspeed > Value(0) ? c.of(player, V_bbox_right) : c.of(player, V_bbox_left)).real() + hspeed.real();
  double top = c.of(player, V_bbox_top).real(), bottom = c.of(player, V_bbox_bottom).real() - 1;
  if (InRect(c, edge, top, edge, bottom, obj_solid)) return;
  c.setOf(player, V_x, c.of(player, V_x).real() + hspeed.real());
}

// A player standing on the instance is put on its top edge and, with `sideways`, moved along.
inline void CarryPlayer(Code& c, bool sideways) {
  if (!Carries(c)) return;
  Lift(c);
  if (sideways) CarrySideways(c);
}

// The player meets the strip the instance's side sweeps this step (from a pixel under its top down).
inline bool PlayerInTheWay(Code& c, double hspeed) {
  Box b = BoxOf(c);
  if (hspeed > 0) return InRect(c, b.right, b.top + 1, b.right + hspeed, b.bottom, obj_zazev);
  return InRect(c, b.left + hspeed, b.top + 1, b.left, b.bottom, obj_zazev);
}

// A player in the way of the instance's side is moved by its hspeed, walls or not.
inline void PushSideways(Code& c) {
  Value hspeed = c.get(V_hspeed);
  if (NumberIs(hspeed, 0) || !PlayerInTheWay(c, hspeed.real())) return;
  c.setOf(obj_zazev, V_x, c.of(obj_zazev, V_x).real() + hspeed.real());
}

// The player meets the instance's box grown by `side` pixels to the left and right and `above`
// pixels over its top (and reaching at least 4 under it): a player outside it is in none of the
// bands and strips above, so it is neither carried nor pushed by a speed of at most `side`.
inline bool PlayerNear(Code& c, double side, double above) {
  Box b = BoxOf(c);
  return InRect(c, b.left - side, b.top - above, b.right + side, std::max(b.bottom, b.top + 4), obj_zazev);
}

// A player standing on the instance is carried (with `sideways`, moved along too) and one in the
// way of its side pushed; one away from it is found with a single test.
inline void CarryAndPush(Code& c, bool sideways) {
  if (!PlayerNear(c, std::fabs(c.get(V_hspeed).real()), 5)) return;
  CarryPlayer(c, sideways);
  PushSideways(c);
}

}  // namespace game
