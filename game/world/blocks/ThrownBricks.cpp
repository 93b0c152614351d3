// The thrown brick: one object for every carried block, told apart by its sprite (blue, red, green
// and bomb bricks, the M block, the bomb), and the shards a break leaves.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Actions.h"
#include "game/world/blocks/Blocks.h"

using blocks::Play;
using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kHeavyHit = 30;
constexpr double kPlayerHit = 4;

bool Is(Code& c, int32_t sprite) { return NumberIs(c.get(V_sprite_index), sprite); }
bool Bomb(Code& c) { return Is(c, spr_bomb); }
bool MBlock(Code& c) { return Is(c, spr_mblock); }
// Red and bomb bricks break on the first thing they hit.
bool Heavy(Code& c) { return Is(c, spr_redbrick_th) || Is(c, spr_bombbrick_th); }

bool Gone(Code& c) { return !game::Exists(c, c.get(V_id)); }

// A wall met: the bump, the block behind it bumped, the puff; all but a green brick break.
void AtWall(Code& c, double prevhspeed) {
  if (Bomb(c)) return c.userEvent(0);
  if (MBlock(c)) return c.set(V_hspeed, 0);
  if (!game::OutsideView(c)) Play(c, snd_bump);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_instance_create, {x + prevhspeed, y, obj_blockbumper});
  double side = prevhspeed > 0 ? 1 : prevhspeed < 0 ? -1 : 0;
  Value smoke = c.call(F_instance_create, {x + prevhspeed + 8 + side * 8, y + 8, obj_smoke});
  c.setOf(smoke, V_sprite_index, spr_shellbump);
  if (!Is(c, spr_greenbrick_th)) c.userEvent(0);
}

// On the ground: an M block turns back into a block where it lies, a bomb goes off.
void SettleOnGround(Code& c) {
  if (MBlock(c)) {
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_mblock});
    c.call(F_instance_destroy);
  } else if (Bomb(c)) {
    c.userEvent(0);
  }
}

}  // namespace

void zbl_Object_obj_thrownbrick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Create_0", self, other);
  c.set(V_image_speed, 0.5);
  c.set(V_held, 0);
  c.set(V_harmzazev, 0);
}

// Picked up: in the player's hands, breaking by itself 500 steps later (blinking from 400 on).
void zbl_Object_obj_thrownbrick_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Other_25", self, other);
  c.setOf(obj_zazev, V_holding, 2);
  c.set(V_held, 1);
  c.set(V_gravity, 0);
  c.set(V_speed, 0);
  c.set(V_depth, -4);
  if (MBlock(c)) return;
  c.setAlarm(0, 500);
  c.setAlarm(1, 400);
}

// Thrown: straight at 3 in the player's facing; a bomb and an M block in an arc.
void zbl_Object_obj_thrownbrick_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Other_12", self, other);
  c.set(V_hspeed, c.of(obj_zazev, V_direct).real() * 3);
  if (Bomb(c)) {
    c.set(V_vspeed, -3);
    Play(c, snd_bombthrow);
  } else if (MBlock(c)) {
    c.set(V_vspeed, -3);
  }
  for (game::Box b = game::BoxOf(c);
       game::InRect(c, b.left, b.bottom, b.right, b.bottom, obj_slopeparent, true);
       b = game::BoxOf(c))
    c.add(V_y, -1);
}

// Free: falls and turns at walls as every physics object; stops here once it has broken.
void zbl_Object_obj_thrownbrick_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Step_0", self, other);
  if (!NumberIs(c.get(V_held), 0)) return;
  Value prevhspeed = c.get(V_hspeed);
  c.set(V_prevhspeed, prevhspeed);
  c.userEvent(3);
  c.userEvent(4);
  if (Gone(c)) return;
  if (!(c.get(V_hspeed) == prevhspeed)) AtWall(c, prevhspeed.real());
  if (Gone(c)) return;
  if (NumberIs(c.get(V_gravity), 0)) SettleOnGround(c);
  if (Gone(c)) return;
  if (NumberIs(c.get(V_harmzazev), 0) && !game::MeetsHere(c, obj_zazev))
    c.set(V_harmzazev, 1);
}

void zbl_Object_obj_thrownbrick_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Collision_290", self, other);
  if (Bomb(c)) return game::Explode(c);
  if (!(c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness)) || MBlock(c)) return;
  bool heavy = NumberIs(c.get(V_held), 1) || Heavy(c);
  c.with(game::kOther, [&] {
    if (heavy) c.set(V_damage, kHeavyHit);
    c.userEvent(0);
  });
  if (heavy) c.userEvent(0);
}

void zbl_Object_obj_thrownbrick_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Collision_0", self, other);
  if (!NumberIs(c.get(V_harmzazev), 1)) return;
  if (Bomb(c)) return game::Explode(c);
  if (MBlock(c)) return;
  c.with(game::kOther, [&] {
    c.set(V_damage, kPlayerHit);
    c.userEvent(0);
  });
  if (!Heavy(c)) return;
  c.userEvent(0);
  c.call(F_instance_destroy);
}

// The break: four shards and the sound; a bomb brick explodes too, a bomb only explodes.
void zbl_Object_obj_thrownbrick_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Other_10", self, other);
  if (Bomb(c)) return game::Explode(c);
  if (!game::OutsideView(c)) Play(c, snd_break);
  if (Is(c, spr_bombbrick_th)) game::Explosion(c);
  game::Shards(c, spr_shard_th);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_thrownbrick_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Alarm_0", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_thrownbrick_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Alarm_1", self, other);
  c.set(V_image_alpha, 0.4);
  c.setAlarm(2, 4);
}

void zbl_Object_obj_thrownbrick_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thrownbrick_Alarm_2", self, other);
  c.set(V_image_alpha, 1);
  c.setAlarm(1, 4);
}

// ---------------------------------------------------------------------------------------------
// Shards: fly out in the direction their maker gives and fall away out of the room.

void zbl_Object_obj_shard_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shard_Create_0", self, other);
  c.set(V_gravity, 0.3);
  c.set(V_speed, 3);
  c.set(V_image_speed, 0.5);
}

void zbl_Object_obj_shard_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shard_Other_0", self, other);
  c.call(F_instance_destroy);
}
