// What the platforms, gadgets and hazards share: rectangle tests against the player and the
// solids, a sound played once, a capped fall; standing and carrying come from game/common/Carry.h.
#pragma once


#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

namespace gadgets {

using game::Code;
using game::Value;

using game::InRect;
using game::PlayerIn;

// audio_play_sound at priority 0, not looped.
using game::Play;

// vspeed held at `limit` at most.
inline void CapFall(Code& c, double limit) {
  if (c.get(V_vspeed) > Value(limit)) c.set(V_vspeed, limit);
}

}  // namespace gadgets
