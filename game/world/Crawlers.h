// Helpers the crawling, lurking and swimming enemies share: their enemy contract, their death
// pieces and their drawing mirrored by facing.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "game/common/Script.h"

namespace crawlers {

using game::Code;
using game::Value;

struct Contract {
  double hardness, stomp, hp;
};

// The enemy contract in its usual order: facing left, 10 damage, not invulnerable.
inline void SetContract(Code& c, const Contract& k) {
  c.set(V_hardness, k.hardness);
  c.set(V_stomp, k.stomp);
  c.set(V_direct, -1);
  c.set(V_hp, k.hp);
  c.set(V_maxhp, k.hp);
  c.set(V_damage, 10);
  c.set(V_inv, 0);
}

// One body piece of the sprite for each frame.
inline void Pieces(Code& c, int32_t sprite, std::initializer_list<int> frames) {
  std::vector<Value> args = {c.get(V_id), sprite};
  for (int f : frames) args.emplace_back(f);
  c.script(zbl_Script_scr_make_bodyparts, args);
}

inline double Rounded(Code& c, int32_t var) { return c.call(F_round, {c.get(var)}).real(); }

// The sprite at (round(x), y), mirrored when facing left.
inline void DrawFacing(Code& c) {
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), Rounded(c, V_x), c.get(V_y),
                             c.get(V_direct), 1, 0, 16777215, 1});
}

// A rectangle given by two opposite corners in either order.
inline Value Rect(Code& c, double x1, double y1, double x2, double y2, int32_t object, bool precise) {
  return c.call(F_collision_rectangle,
                {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), object, precise, false});
}

}  // namespace crawlers
