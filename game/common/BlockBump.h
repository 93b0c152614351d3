// The bump of a block: the player's head, a block bumper or an explosion knocks a block at rest up,
// and what it holds comes out.
#pragma once

#include "game/common/Script.h"
#include "game/common/Sound.h"

namespace game {

// The bounce of a bumped block: up at 2 pixels a step, the block parent's Alarm 0 brings it down.
inline void StartBounce(Code& c) {
  c.set(V_ready, 1);
  c.set(V_vspeed, -2);
  c.setAlarm(0, 4);
}

// In the block's context: with `sound` the bump sound first, then the bounce and the block's hit
// (user event 0).
inline void BumpBlock(Code& c, bool sound) {
  if (sound) Play(c, snd_bump);
  StartBounce(c);
  c.userEvent(0);
}

}  // namespace game
