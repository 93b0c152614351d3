// What the armoured shots and walkers share: their contract, their mirrored draw, leaving the view.
#pragma once

#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

namespace game {

// Armoured, stompable, full health, a hit of 10 next, not hit-locked.
inline void ArmouredContract(Code& c, double hp) { Contract(c, 1, 0, hp); }

// A walker's contract, armoured: facing left, walking two steps later, animating.
inline void ArmouredWalker(Code& c, double hp) {
  StrollerContract(c, 0, hp);
  c.set(V_hardness, 1);
}

// The current frame mirrored about the middle of its 16-pixel cell by `direct`, moved by dx.
inline void CellFacingDraw(Code& c, double dx = 0) { FacingDraw(c, 8 - 8 * c.get(V_direct).real() + dx); }

}  // namespace game
