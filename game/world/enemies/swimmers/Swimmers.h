// Helpers the swimming enemies share (the rest is in game/common/Enemy.h).
#pragma once

#include "game/common/Data.h"
#include "game/common/Script.h"

namespace swimmers {

using game::Code;
using game::Value;

// Turns back where a slope meets the bottom corner ahead, looked for `lead` steps of the motion
// beyond the box.
inline void TurnAtSlope(Code& c, double lead) {
  game::Box b = game::BoxOf(c);
  Value hspeed = c.get(V_hspeed);
  double reach = hspeed.real() * lead;
  auto slope = [&](double x) {
    return game::AtPoint(c, x + reach, b.bottom, obj_slopeparent, true);
  };
  bool ahead = (game::Above(hspeed, 0) && slope(b.right)) || (game::Below(hspeed, 0) && slope(b.left));
  if (ahead) c.set(V_hspeed, -hspeed.real());
}

}  // namespace swimmers
