// Enemies that run after the player's x (the hyper koopas, the porcupuffer, the monty mole): a turn
// the parent's Step makes goes off at full speed, and the chase then pulls the speed back round.
#pragma once

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace game {

// The parent's Step, with the speed before it in `prevhspeed`; a turn it makes (hspeed changed)
// goes off at `top` in the new direction.
inline void StepAndRebound(Code& c, double top) {
  Value before = c.get(V_hspeed);
  c.set(V_prevhspeed, before);
  c.call(F_event_inherited);
  Value hspeed = c.get(V_hspeed);
  if (!(hspeed == before)) c.set(V_hspeed, c.call(F_sign, {hspeed}).real() * top);
}

// How a chaser closes in on the player's x.
struct Chaser {
  double pull, top;     // the speed added a step, and the most either way
  bool stillWhenLevel;  // level with the player: no pull, its facing kept (else pulled left)
};

// With a player: hspeed pulled towards its x, the chaser facing it, then held within `top` (a speed
// past it by no more than the game's tolerance is kept). False, and nothing done, without a player.
inline bool ChaseAcross(Code& c, const Chaser& k) {
  if (!Exists(c, obj_zazev)) return false;
  Value px = c.of(obj_zazev, V_x), x = c.get(V_x);
  double side = px > x ? 1 : (!k.stillWhenLevel || px < x) ? -1 : 0;
  double hspeed = c.get(V_hspeed).real();
  if (side != 0) hspeed += side * k.pull;
  c.set(V_hspeed, HeldWithin(hspeed, k.top));
  if (side != 0) c.set(V_direct, side);
  return true;
}

}  // namespace game
