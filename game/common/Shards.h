// The four shards a broken block throws up: 45 and 60 degrees from the right half of its cell, 120
// and 135 from the left.
#pragma once

#include "game/common/Script.h"

namespace game {

// A sprite below 0 leaves the shards their own.
inline void Shards(Code& c, int32_t sprite) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  const struct {
    double dx, direction;
  } kShards[] = {{8, 45}, {8, 60}, {0, 120}, {0, 135}};
  for (const auto& s : kShards) {
    Value shard = c.call(F_instance_create, {x + s.dx, y, obj_shard});
    if (sprite >= 0) c.setOf(shard, V_sprite_index, sprite);
    c.setOf(shard, V_direction, s.direction);
  }
}

}  // namespace game
