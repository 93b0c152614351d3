// The monty mole's burrow: hidden until the player comes near and higher, then a dirt patch that
// bursts 80 steps later and lets the mole leap out.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr double kMoleReach = 80;  // the player strictly within this much to either side shows it
constexpr double kEmergeSteps = 80;

struct Shard {
  double dx, direction;
};
constexpr Shard kShards[] = {{8, 45}, {0, 135}, {0, 225}, {8, 315}};

bool PlayerNearAndHigher(Code& c) { return game::Exists(c, obj_zazev) && game::PlayerHigherWithin(c, kMoleReach); }

void Burst(Code& c) {
  game::Play(c, snd_break);
  double x = c.get(V_x).real();
  Value y = c.get(V_y);
  for (const Shard& s : kShards) {
    Value shard = c.call(F_instance_create, {x + s.dx, y, obj_shard});
    c.setOf(shard, V_direction, s.direction);
    c.setOf(shard, V_sprite_index, spr_shard_m);
  }
}

}  // namespace

void zbl_Object_obj_montymole_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montymole_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  double x = c.get(V_x).real() + 8, y = c.get(V_y).real() + 20;
  if (game::PositionMeets(c, x, y, obj_solidtop)) c.set(V_sprite_index, spr_montymole_dirt2);
}

void zbl_Object_obj_montymole_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montymole_Step_0", self, other);
  if (c.get(V_visible).truth() || !PlayerNearAndHigher(c)) return;
  c.set(V_visible, true);
  c.setAlarm(0, kEmergeSteps);
}

// The dirt bursts and the mole leaps out: a ground burrow is gone, a wall burrow keeps a still frame.
void zbl_Object_obj_montymole_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montymole_Alarm_0", self, other);
  Burst(c);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::NumberIs(c.get(V_sprite_index), spr_montymole_dirt2)) {
    c.call(F_instance_create, {x, y + 16, obj_montyjump});
    game::Destroy(c);
    return;
  }
  c.call(F_instance_create, {x, y, obj_montyjump});
  c.set(V_sprite_index, spr_montymole_jump);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 1);
}
