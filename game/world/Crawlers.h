// Helpers the crawling, lurking and swimming enemies share (the rest is in game/common/Enemy.h).
#pragma once

#include <algorithm>

#include "game/common/Script.h"

namespace crawlers {

using game::Code;
using game::Value;

inline double Rounded(Code& c, int32_t var) { return c.call(F_round, {c.get(var)}).real(); }

// A rectangle given by two opposite corners in either order.
inline Value Rect(Code& c, double x1, double y1, double x2, double y2, int32_t object, bool precise) {
  return c.call(F_collision_rectangle,
                {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), object, precise, false});
}

}  // namespace crawlers
