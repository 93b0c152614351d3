// The rockets (straight, arc and homing) and the grenade: what the rocket launchers, the grenade
// launcher and the war bros fire. Both end in one obj_explosion at (x - 8, y - 8).
#include "game/common/Actions.h"
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kRed;
using game::kWhite;

namespace {

constexpr double kStraightGravity = 0.008, kArcGravity = 0.15;
constexpr double kHomingTurn = 4, kStallSpeed = 0.5;

bool Armed(Code& c) { return c.is(V_delay, 1); }

// Keeps the flight's own gravity while aloft; on a floor the physics parent's 0 stands.
void KeepGravity(Code& c, double gravity) {
  if (!NumberIs(c.get(V_gravity), 0)) c.set(V_gravity, gravity);
}

}  // namespace

// obj_rocket

void zbl_Object_obj_rocket_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Create_0", self, other);
  c.set(V_gravity, kStraightGravity);
  c.set(V_delay, 0);
  c.setAlarm(0, 12);
  game::Play(c, snd_rocket);
}

void zbl_Object_obj_rocket_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Alarm_0", self, other);
  c.set(V_delay, 1);
}

// A wall that turns it back, or a floor it rests on, sets it off.
void zbl_Object_obj_rocket_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Step_0", self, other);
  Value before = c.get(V_hspeed);
  c.set(V_prevhspeed, before);
  c.call(F_event_inherited);
  bool landed = NumberIs(c.get(V_gravity), 0) && c.get(V_vspeed) >= Value(0);
  if (!(c.get(V_hspeed) == before) || landed)
    c.userEvent(0);
  else
    KeepGravity(c, kStraightGravity);
}

// Once armed, every enemy sets it off, whatever its hardness.
void zbl_Object_obj_rocket_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Collision_290", self, other);
  if (Armed(c)) c.userEvent(0);
}

void zbl_Object_obj_rocket_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Collision_0", self, other);
  if (Armed(c)) c.userEvent(0);
}

// Explodes once, however many causes meet in one step.
void zbl_Object_obj_rocket_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_Other_10", self, other);
  if (Exists(c, c.get(V_id))) game::Explode(c, -8, -8);
}

// obj_rocket_angle: a lob that rises at 3 and falls under 0.15.

void zbl_Object_obj_rocket_angle_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_angle_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_gravity, kArcGravity);
  c.set(V_vspeed, -3);
}

void zbl_Object_obj_rocket_angle_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_angle_Step_0", self, other);
  c.call(F_event_inherited);
  KeepGravity(c, kArcGravity);
}

// Drawn turned to its flight (the homing rocket too).
void zbl_Object_obj_rocket_angle_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_angle_Draw_0", self, other);
  Value x = c.call(F_round, {c.get(V_x)}), y = c.call(F_round, {c.get(V_y)});
  c.call(F_draw_sprite_ext, {spr_rocket, 0, x, y, 1, 1, c.get(V_direction), kWhite, 1});
}

// obj_rocket_homing: with a live target it flies straight, turning up to 4 degrees a step towards
// the middle of the target's box; a ceiling that stalls it sets it off.
void zbl_Object_obj_rocket_homing_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocket_homing_Step_0", self, other);
  c.call(F_event_inherited);
  Value target = c.get(V_lockon);
  if (!Exists(c, target)) return;
  c.set(V_gravity, 0);
  double tx = (c.of(target, V_bbox_left).real() + c.of(target, V_bbox_right).real()) / 2;
  double ty = (c.of(target, V_bbox_top).real() + c.of(target, V_bbox_bottom).real()) / 2;
  Value towards = c.call(F_point_direction, {c.get(V_x), c.get(V_y), tx, ty});
  c.script(zbl_Script_turn_towards_direction, {towards, kHomingTurn});
  if (c.get(V_speed) < Value(kStallSpeed)) c.userEvent(0);
}

// obj_grenade: flies, bounces and rolls as a body part (its Step); armed after 16 steps, blinks
// from 150 and goes off at 200.

void zbl_Object_obj_grenade_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Create_0", self, other);
  Value toss = c.call(F_random, {2}).real() - 2;
  c.set(V_vspeed, toss);
  c.set(V_prevvspeed, toss);
  c.set(V_delay, 0);
  c.setAlarm(0, 150);
  c.setAlarm(1, 200);
  c.setAlarm(2, 16);
  c.set(V_friction, 0.02);
}

void zbl_Object_obj_grenade_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Alarm_0", self, other);
  c.set(V_image_blend, NumberIs(c.get(V_image_blend), kWhite) ? kRed : kWhite);
  c.setAlarm(0, 7);
}

void zbl_Object_obj_grenade_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Alarm_1", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_grenade_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Alarm_2", self, other);
  c.set(V_delay, 1);
}

// Enemies of hardness 99 and more do not set it off.
void zbl_Object_obj_grenade_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Collision_290", self, other);
  if (Armed(c) && Code::compareOf(c.other, V_hardness, game::kImmuneHardness) < 0) c.userEvent(0);
}

void zbl_Object_obj_grenade_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Collision_0", self, other);
  if (Armed(c)) c.userEvent(0);
}

void zbl_Object_obj_grenade_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenade_Other_10", self, other);
  game::Explode(c, -8, -8);
}
