// Platforms that give way: the falling platform (drops a quarter second after a landing, comes
// back out of sight), the donuts (drop after 30 steps stood on) and the timed platform (glides
// right from the first landing and drops when its count runs out).
#include "game/common/Carry.h"
#include "game/common/Actions.h"
#include "game/common/Data.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kPlatformFallLimit = 1.5;

// vspeed held at `limit` at most.
void CapFall(Code& c, double limit) {
  if (c.get(V_vspeed) > Value(limit)) c.set(V_vspeed, limit);
}

// Falling platform: `ready` phases.
constexpr double kResting = 0, kTouched = 1, kBelowRoom = 2;
constexpr double kPlatformFallGravity = 0.05;

// Donuts.
constexpr double kDonutCount = 30;  // steps stood on before the drop
constexpr double kTremble = 2;      // steps per draw offset
constexpr double kDonutFall = 2;

// Timed platform.
constexpr double kSecond = 60;
constexpr double kDropGravity = 0.125, kDropFriction = 0.025;

// The support test: another one-way platform, block or solid under the player's feet at self's
// top. Its id, or noone.
Value Support(Code& c) {
  Value player = obj_zazev;
  double top = c.get(V_bbox_top).real();
  return c.call(F_collision_rectangle,
                {c.of(player, V_bbox_left), top - 5, c.of(player, V_bbox_right), top + 1, obj_solidtop, false, true});
}

// A falling donut leaves the carrying to another falling donut under the player that is lower,
// or at the same height with a larger id.
bool DonutCarries(Code& c, const Value& support) {
  if (!game::Found(support)) return true;
  Value kind = c.of(support, V_object_index);
  if (!NumberIs(kind, obj_donut) && !NumberIs(kind, obj_donut_red)) return false;
  Value theirs = c.of(support, V_y), mine = c.get(V_y);
  return theirs > mine || (theirs == mine && c.of(support, V_id) > c.get(V_id));
}

}  // namespace

// obj_platform_falling

void zbl_Object_obj_platform_falling_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_falling_Create_0", self, other);
  c.set(V_ready, kResting);
}

void zbl_Object_obj_platform_falling_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_falling_Alarm_0", self, other);
  c.set(V_gravity, kPlatformFallGravity);
}

// Back at its place only while that place is out of sight; else parked below the room, tried
// again next step.
void zbl_Object_obj_platform_falling_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_falling_Alarm_1", self, other);
  c.set(V_y, c.get(V_ystart));
  if (game::OutsideView(c)) {
    c.set(V_ready, kResting);
    c.set(V_vspeed, 0);
    c.set(V_y, c.get(V_ystart));
    return;
  }
  c.set(V_y, c.get(V_room_height).real() + 64);
  c.setAlarm(1, 1);
}

void zbl_Object_obj_platform_falling_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_falling_Step_2", self, other);
  if (NumberIs(c.get(V_ready), kResting) && game::StandsOn(c)) {
    c.set(V_ready, kTouched);
    c.setAlarm(0, 15);
  }
  CapFall(c, kPlatformFallLimit);
  if (NumberIs(c.get(V_ready), kTouched) && c.get(V_bbox_top) > c.get(V_room_height)) {
    c.set(V_ready, kBelowRoom);
    c.setAlarm(1, 10);
    c.set(V_gravity, 0);
  }
  if (game::Carries(c) && !game::Found(Support(c))) game::Lift(c);
}

// obj_donut (and obj_donut_red, which runs these events)

void zbl_Object_obj_donut_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Create_0", self, other);
  c.set(V_offset, 0);
  c.set(V_shake, 0);
  c.setAlarm(1, kTremble);
}

void zbl_Object_obj_donut_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Alarm_0", self, other);
  c.set(V_vspeed, kDonutFall);
}

// The trembling tick: the draw offset flips between 1 and -1 while shaking.
void zbl_Object_obj_donut_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Alarm_1", self, other);
  if (NumberIs(c.get(V_shake), 1))
    c.set(V_offset, NumberIs(c.get(V_offset), 1) ? -1 : 1);
  else
    c.set(V_offset, 0);
  c.setAlarm(1, kTremble);
}

// At rest: trembles while stood on, else calms (a red donut only until its first touch) and
// restarts the count. Falling: carries the player unless a lower donut does.
void zbl_Object_obj_donut_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Step_2", self, other);
  if (NumberIs(c.get(V_vspeed), 0)) {
    if (game::PlayerInBand(c, 1, 0)) {
      c.set(V_shake, 1);
    } else if (NumberIs(c.get(V_sprite_index), spr_donut) || NumberIs(c.get(V_shake), 0)) {
      c.set(V_shake, 0);
      c.setAlarm(0, kDonutCount);
    }
    return;
  }
  if (game::Carries(c) && DonutCarries(c, Support(c))) game::Lift(c);
  c.set(V_shake, 0);
}

void zbl_Object_obj_donut_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_donut_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_donut_Draw_0", self, other);
  c.call(F_draw_sprite, {c.get(V_sprite_index), 0, c.get(V_x).real() + c.get(V_offset).real(), c.get(V_y)});
}

// obj_platformtimed: `time` whole seconds from the first landing, then the drop.

void zbl_Object_obj_platformtimed_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformtimed_Create_0", self, other);
  c.set(V_time, 1);
  c.set(V_ready, 0);
}

void zbl_Object_obj_platformtimed_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformtimed_Alarm_0", self, other);
  c.add(V_time, -1);
  if (c.get(V_time) > Value(0)) {
    c.setAlarm(0, kSecond);
    return;
  }
  c.set(V_gravity, kDropGravity);
  c.set(V_friction, kDropFriction);
}

// Starts at the first landing and carries a riding player along, unless a solid stands ahead.
void zbl_Object_obj_platformtimed_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformtimed_Step_2", self, other);
  if (NumberIs(c.get(V_ready), 0) && game::StandsOn(c)) {
    c.set(V_ready, 1);
    c.set(V_hspeed, 1);
    c.setAlarm(0, kSecond);
  }
  CapFall(c, kPlatformFallLimit);
  if (!game::Carries(c)) return;
  game::Lift(c);
  Value hspeed = c.get(V_hspeed);
  if (!(hspeed > Value(0))) return;
  Value player = obj_zazev;
  double ahead = c.of(player, V_bbox_right).real() + hspeed.real();
  if (game::InRect(c, ahead, c.of(player, V_bbox_top).real(), ahead, c.of(player, V_bbox_bottom).real() - 1,
                      obj_solid))
    return;
  c.setOf(player, V_x, c.of(player, V_x).real() + hspeed.real());
}

void zbl_Object_obj_platformtimed_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformtimed_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_platformtimed_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformtimed_Draw_0", self, other);
  c.call(F_draw_sprite, {c.get(V_sprite_index), 0, c.get(V_x), c.get(V_y)});
  Value time = c.get(V_time);
  if (time > Value(0)) c.call(F_draw_sprite, {spr_numbers, time, c.get(V_x).real() + 12, c.get(V_y).real() + 4});
}
