// The rex that is squashed once, the spike that throws spike balls, the hoopster that climbs, and
// the ninji that hops where it stands.
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kWhite;

// ---------------------------------------------------------------------------------------------
// obj_rex

void zbl_Object_obj_rex_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rex_Create_0", self, other);
  game::StrollerContract(c, 0, 80);
}

// Left with 1 to 40 hit points, the tall rex is squashed once: half as tall, twice as fast, its
// feet where they were.
void zbl_Object_obj_rex_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rex_Other_10", self, other);
  c.call(F_event_inherited);
  Value hp = c.get(V_hp);
  if (!(hp > Value(0) && hp <= Value(40) && NumberIs(c.get(V_sprite_index), spr_rex))) return;
  c.add(V_y, 16);
  c.set(V_sprite_index, spr_rex2);
  c.set(V_mask_index, spr_enemymask);
  c.set(V_hspeed, c.get(V_hspeed).real() * 2);
}

void zbl_Object_obj_rex_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rex_Other_11", self, other);
  game::BodyParts(c, spr_rex_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_rex_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rex_Draw_0", self, other);
  game::FacingDraw(c);
}

// ---------------------------------------------------------------------------------------------
// obj_spike

namespace {

constexpr double kKeepAway = 32;

// Standing, with a player more than 32 pixels to either side.
bool MayThrow(Code& c) {
  if (!NumberIs(c.get(V_gravity), 0) || !game::Exists(c, obj_zazev)) return false;
  Value px = c.of(obj_zazev, V_x);
  double x = c.get(V_x).real();
  return px < Value(x - kKeepAway) || px > Value(x + kKeepAway);
}

}  // namespace

void zbl_Object_obj_spike_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Create_0", self, other);
  game::StrollerContract(c, 0, 60);
  c.setAlarm(0, 100);
}

// The throw check: stops and raises a spike ball, or tries again next step.
void zbl_Object_obj_spike_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Alarm_0", self, other);
  if (!MayThrow(c)) {
    c.setAlarm(0, 1);
    return;
  }
  c.set(V_sprite_index, spr_spike_throw);
  c.set(V_image_index, 0);
  c.set(V_image_speed, 0.05);
  c.set(V_hspeed, 0);
  Value x = c.call(F_round, {c.get(V_x).real() - 8});
  Value ball = c.call(F_instance_create, {x, c.get(V_y), obj_spikeball});
  c.setOf(ball, V_dir, c.get(V_direct));
  c.setAlarm(1, 52);
}

// Walks on the way it faced.
void zbl_Object_obj_spike_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Alarm_1", self, other);
  c.set(V_hspeed, c.get(V_direct).real() / 2);
  c.setAlarm(0, 200);
  c.set(V_sprite_index, spr_spike);
  c.set(V_image_speed, 0.15);
}

// The throw holds its last frame.
void zbl_Object_obj_spike_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Other_7", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_spike_throw)) return;
  c.set(V_image_speed, 0);
  c.set(V_image_index, 2);
}

void zbl_Object_obj_spike_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Other_11", self, other);
  game::BodyParts(c, spr_spike_parts, {0, 1, 2});
}

void zbl_Object_obj_spike_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spike_Draw_0", self, other);
  game::FacingDraw(c);
}

// ---------------------------------------------------------------------------------------------
// obj_hoopster

void zbl_Object_obj_hoopster_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hoopster_Create_0", self, other);
  game::WalkerContract(c, 0, 30);
  c.set(V_direct, 1);
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, -0.75);
}

// Climbs up until its top row leaves the climbable, then down (twice as fast) until its bottom row does.
void zbl_Object_obj_hoopster_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hoopster_Step_0", self, other);
  Value vspeed = c.get(V_vspeed);
  game::Box b = game::BoxOf(c);
  if (vspeed < Value(0) && !game::InRect(c, b.left, b.top - 1, b.right, b.top - 1, obj_climb)) {
    c.set(V_vspeed, 1.5);
    c.set(V_direct, -1);
  } else if (vspeed > Value(0) && !game::InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_climb)) {
    c.set(V_vspeed, -0.75);
    c.set(V_direct, 1);
  }
}

void zbl_Object_obj_hoopster_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hoopster_Other_11", self, other);
  game::BodyParts(c, spr_hoopster_parts, {0, 1, 1});
}

// Upright climbing up; upside down over the same cell climbing down.
void zbl_Object_obj_hoopster_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hoopster_Draw_0", self, other);
  double direct = c.get(V_direct).real();
  double y = c.call(F_round, {c.get(V_y)}).real() + 8 - 8 * direct;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), c.get(V_x), y, 1, direct, 0, kWhite, 1});
}

// ---------------------------------------------------------------------------------------------
// obj_ninji_red

void zbl_Object_obj_ninji_red_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ninji_red_Create_0", self, other);
  game::WalkerContract(c, 0, 30);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 50);
  c.set(V_hopcount, 0);
}

// One hop every 100 steps: three low ones, then a high one.
void zbl_Object_obj_ninji_red_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ninji_red_Alarm_0", self, other);
  c.add(V_y, -1);
  double hops = c.get(V_hopcount).real();
  if (Value(hops) > Value(2)) {
    c.set(V_vspeed, -5);
    c.set(V_hopcount, 0);
  } else {
    c.set(V_vspeed, -3);
    c.set(V_hopcount, hops + 1);
  }
  c.set(V_image_index, 1);
  c.setAlarm(0, 100);
}

// Standing shows frame 0; it always faces the player (left when level with it).
void zbl_Object_obj_ninji_red_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ninji_red_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_gravity), 0)) c.set(V_image_index, 0);
  if (game::Exists(c, obj_zazev)) c.set(V_direct, c.of(obj_zazev, V_x) > c.get(V_x) ? 1 : -1);
}

void zbl_Object_obj_ninji_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ninji_red_Other_11", self, other);
  game::BodyParts(c, spr_ninji_parts, {0, 1, 1, 2, 2});
}

void zbl_Object_obj_ninji_red_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ninji_red_Draw_0", self, other);
  game::FacingDraw(c);
}
