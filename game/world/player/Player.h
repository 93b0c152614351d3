// Helpers the player's events share: keys, comparisons under the game's tolerance, box queries and
// the ground test.
#pragma once

#include <cstdint>

#include "game/common/Actions.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"

namespace player {

using game::Code;
using game::Value;

using game::kControl;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kShift;
using game::kUp;

// Comparisons of numbers with the game's tolerance; a value that is no number is never equal.
using game::Found;
using game::NumberIs;
using game::Above;
using game::Below;
inline bool Ge(const Value& v, double n) { return v.isNumber() && v >= Value(n); }
inline bool Le(const Value& v, double n) { return v.isNumber() && v <= Value(n); }

inline bool Held(Code& c, int32_t key) { return c.call(F_keyboard_check, {key}).truth(); }
inline bool Pressed(Code& c, int32_t key) { return c.call(F_keyboard_check_pressed, {key}).truth(); }
inline bool Released(Code& c, int32_t key) { return c.call(F_keyboard_check_released, {key}).truth(); }

using game::AtPoint;
using game::InRect;
using game::MeetsAt;
using game::RectFind;

using game::Box;
using game::BoxOf;

// The row under the feet holds a one-way top (or anything under it) or, precisely, a slope.
inline bool OnGround(Code& c) {
  Box b = BoxOf(c);
  return InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_solidtop, false) ||
         InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_slopeparent, true);
}

using game::Play;

using game::Puff;

}  // namespace player
