// The bullet launchers (plain, side and homing) and the bullets they fire: every 200 steps, from
// 100 steps on, a bullet at the launcher unless the player stands right at it.
#include "game/common/Actions.h"
#include "game/common/Armoured.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr double kBulletSpeed = 1.5;
constexpr double kHomingTurn = 0.05;
constexpr int kHomingCap = 3;

// With a player not within 32 before to 48 after the launcher on the axis (bounds included).
bool PlayerInRange(Code& c, int32_t axis) {
  if (!game::Exists(c, obj_zazev)) return false;
  Value player = c.of(obj_zazev, axis);
  double at = c.get(axis).real();
  return !(player >= Value(at - 32) && player <= Value(at + 48));
}

// A shot when the player is in range: the sound, a puff and the bullet; in every case again 200
// steps later.
void FireWhenInRange(Code& c, int32_t axis, int32_t bullet, bool allowed = true) {
  if (allowed && PlayerInRange(c, axis)) {
    game::Play(c, snd_thwomp);
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), bullet});
  }
  c.setAlarm(0, 200);
}

// 1 when the player exists and its coordinate on the axis compares as asked with this one's.
double Towards(Code& c, int32_t axis, bool atOrAfter) {
  if (!game::Exists(c, obj_zazev)) return -1;
  Value player = c.of(obj_zazev, axis), mine = c.get(axis);
  return (atOrAfter ? player >= mine : player <= mine) ? 1 : -1;
}

// The bullets' contract and their wait behind the tiles.
void BulletContract(Code& c) {
  game::ArmouredContract(c, 20);
  c.setAlarm(0, 12);
}

}  // namespace

// The launchers

void zbl_Object_obj_bulletbill_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_Create_0", self, other);
  c.setAlarm(0, 100);
}

void zbl_Object_obj_bulletbill_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_Alarm_0", self, other);
  FireWhenInRange(c, V_x, obj_bullet);
}

void zbl_Object_obj_bulletbill_side_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_side_Create_0", self, other);
  c.setAlarm(0, 100);
}

void zbl_Object_obj_bulletbill_side_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_side_Alarm_0", self, other);
  FireWhenInRange(c, V_y, obj_bullet_side);
}

void zbl_Object_obj_bulletbill_homing_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_homing_Create_0", self, other);
  c.setAlarm(0, 100);
}

// Silent while three homing bullets fly.
void zbl_Object_obj_bulletbill_homing_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bulletbill_homing_Alarm_0", self, other);
  bool room = c.call(F_instance_number, {obj_bullet_homing}).real() < kHomingCap;
  FireWhenInRange(c, V_x, obj_bullet_homing, room);
}

// obj_bullet: flies level towards the player's side (left without a player).

void zbl_Object_obj_bullet_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_Create_0", self, other);
  BulletContract(c);
  double direct = Towards(c, V_x, true);
  c.set(V_direct, direct);
  c.set(V_image_speed, 0);
  c.set(V_hspeed, kBulletSpeed * direct);
}

// Out from behind the tiles.
void zbl_Object_obj_bullet_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_Alarm_0", self, other);
  c.set(V_depth, 0);
}

void zbl_Object_obj_bullet_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_Step_0", self, other);
  game::GoneOutsideView(c);
}

void zbl_Object_obj_bullet_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_Other_11", self, other);
  game::BodyParts(c, spr_bulletbill_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_bullet_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_Draw_0", self, other);
  game::CellFacingDraw(c);
}

// obj_bullet_side: flies up towards a player level with it or above, else down.

void zbl_Object_obj_bullet_side_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_side_Create_0", self, other);
  BulletContract(c);
  double direct = Towards(c, V_y, false);
  c.set(V_direct, direct);
  c.set(V_vspeed, -kBulletSpeed * direct);
}

// The same four pieces as the plain bullet's.
void zbl_Object_obj_bullet_side_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_side_Other_11", self, other);
  game::BodyParts(c, spr_bulletbill_parts, {0, 1, 2, 2});
}

// Drawn facing up, flipped about its middle when flying down.
void zbl_Object_obj_bullet_side_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_side_Draw_0", self, other);
  double direct = c.get(V_direct).real();
  double y = c.call(F_round, {c.get(V_y)}).real() + 8 - 8 * direct;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), c.get(V_x), y, 1, direct, 0, 16777215, 1});
}

// obj_bullet_homing: steers towards the player's x. It faces the way it starts to fly until its
// steering gives it a side, so that it is drawn facing somewhere before then.

void zbl_Object_obj_bullet_homing_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_homing_Create_0", self, other);
  BulletContract(c);
  c.set(V_image_speed, 0.15);
  double direct = Towards(c, V_x, true);
  c.set(V_hspeed, kBulletSpeed * direct);
  c.set(V_direct, direct);
}

// The same four pieces as the plain bullet's.
void zbl_Object_obj_bullet_homing_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_homing_Other_11", self, other);
  game::BodyParts(c, spr_bulletbill_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_bullet_homing_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bullet_homing_Step_0", self, other);
  game::GoneOutsideView(c);
  if (!game::Exists(c, obj_zazev)) return;
  if (c.of(obj_zazev, V_x) > c.get(V_x)) {
    c.add(V_hspeed, kHomingTurn);
    c.set(V_direct, 1);
  }
  if (c.of(obj_zazev, V_x) < c.get(V_x)) {
    c.add(V_hspeed, -kHomingTurn);
    c.set(V_direct, -1);
  }
  c.set(V_hspeed, game::HeldWithin(c.get(V_hspeed).real(), kBulletSpeed));
}
