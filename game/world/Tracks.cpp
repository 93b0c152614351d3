// Riders on marker tracks: the moving platform (accelerated by arrows, or circling) and the touch
// platform (steered by arrows, started by the player, stopped at an end marker), and how a rider
// carries the player standing on it.
#include <cmath>

#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kArrowPush = 0.0324;   // acceleration per step of overlap with an arrow
constexpr double kCircleTurn = 0.89625;  // degrees per step of a circling rider
constexpr double kFallGravity = 0.05;
constexpr double kFallLimit = 1.5;
constexpr double kStopSteps = 60;

constexpr double kOnTrack = 0, kClockwise = 1, kCounterclockwise = 2;  // accelerating riders' `type`
constexpr double kStopped = 4;  // a touch platform that reached an end marker

bool Touches(Code& c, int32_t object) {
  return c.call(F_place_meeting, {c.get(V_x), c.get(V_y), object}).truth();
}

bool PlayerInBand(Code& c, double above, double below) {
  double top = c.get(V_bbox_top).real();
  Value hit = c.call(F_collision_rectangle,
                     {c.get(V_bbox_left), top - above, c.get(V_bbox_right), top + below, obj_zazev, false, false});
  return hit > Value(0.5);
}

// Moves the carried player sideways with the rider unless a solid stands on its leading edge.
void CarrySideways(Code& c) {
  Value hspeed = c.get(V_hspeed);
  if (NumberIs(hspeed, 0)) return;
  Value player = obj_zazev;
  double edge = (hspeed > Value(0) ? c.of(player, V_bbox_right) : c.of(player, V_bbox_left)).real() + hspeed.real();
  Value top = c.of(player, V_bbox_top), bottom = c.of(player, V_bbox_bottom).real() - 1;
  if (c.call(F_collision_rectangle, {edge, top, edge, bottom, obj_solid, false, false}) > Value(0.5)) return;
  c.setOf(player, V_x, c.of(player, V_x).real() + hspeed.real());
}

// A player standing on the rider's top (within 5 pixels above to 4 below it, not jumping) is put
// on the top edge and moved along.
void CarryPlayer(Code& c) {
  if (!PlayerInBand(c, 5, 4)) return;
  Value player = obj_zazev;
  if (!(c.of(player, V_y) < Value(c.get(V_y).real() - 26))) return;
  if (!(c.of(player, V_state) < Value(2))) return;
  c.setOf(player, V_y, std::ceil(c.get(V_bbox_top).real() - 32));
  CarrySideways(c);
}

// Accelerating riders: an arrow pushes a rider on the track.
void Push(Code& c, int32_t var, double by) {
  if (NumberIs(c.get(V_type), kOnTrack)) c.set(var, c.get(var).real() + by);
}

// Steering riders: a moving rider takes the arrow's direction.
void Steer(Code& c, double direction) {
  if (c.get(V_speed) > Value(0)) c.set(V_direction, direction);
}

}  // namespace

void zbl_Object_obj_platform_moving_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Create_0", self, other);
  c.set(V_type, kOnTrack);
}

// A circle marker under the platform at room start makes it circle for ever.
void zbl_Object_obj_platform_moving_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Other_4", self, other);
  struct Circle {
    int32_t marker;
    double direction, type;
  };
  for (const Circle& circle : {Circle{obj_clockwise, 0, kClockwise}, Circle{obj_cclockwise, 180, kCounterclockwise},
                               Circle{obj_clockwiseb, 180, kClockwise}, Circle{obj_cclockwiseb, 0, kCounterclockwise}}) {
    if (!Touches(c, circle.marker)) continue;
    c.set(V_speed, 1);
    c.set(V_direction, circle.direction);
    c.set(V_type, circle.type);
    return;
  }
}

void zbl_Object_obj_platform_moving_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_424", self, other);
  Push(c, V_vspeed, -kArrowPush);
}

void zbl_Object_obj_platform_moving_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_425", self, other);
  Push(c, V_vspeed, kArrowPush);
}

void zbl_Object_obj_platform_moving_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_426", self, other);
  Push(c, V_hspeed, -kArrowPush);
}

void zbl_Object_obj_platform_moving_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_427", self, other);
  Push(c, V_hspeed, kArrowPush);
}

void zbl_Object_obj_platform_moving_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Step_2", self, other);
  Value type = c.get(V_type);
  if (NumberIs(type, kClockwise)) c.add(V_direction, -kCircleTurn);
  else if (NumberIs(type, kCounterclockwise)) c.add(V_direction, kCircleTurn);
  c.call(F_move_wrap, {false, true, 16});
  CarryPlayer(c);
}

// The start direction from the arrow under the platform: up, else down, else left, else right.
void zbl_Object_obj_platform_touch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Create_0", self, other);
  double type = 0;
  if (Touches(c, obj_up)) type = 1;
  else if (Touches(c, obj_down)) type = 2;
  else if (Touches(c, obj_left)) type = 3;
  c.set(V_type, type);
}

void zbl_Object_obj_platform_touch_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Alarm_0", self, other);
  c.set(V_gravity, kFallGravity);
}

// Starts when the player stands on it, falls no faster than 1.5, and carries the player.
void zbl_Object_obj_platform_touch_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Step_2", self, other);
  Value type = c.get(V_type);
  if (type < Value(kStopped) && NumberIs(c.get(V_speed), 0) && PlayerInBand(c, 1, 0) &&
      c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 27)) {
    c.set(V_speed, 1);
    const double kStart[] = {0, 90, 270, 180};
    for (int i = 0; i < 4; ++i)
      if (NumberIs(type, i)) c.set(V_direction, kStart[i]);
  }
  if (NumberIs(type, kStopped) && c.get(V_vspeed) > Value(kFallLimit)) c.set(V_vspeed, kFallLimit);
  CarryPlayer(c);
}

void zbl_Object_obj_platform_touch_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_424", self, other);
  Steer(c, 90);
}

void zbl_Object_obj_platform_touch_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_425", self, other);
  Steer(c, 270);
}

void zbl_Object_obj_platform_touch_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_426", self, other);
  Steer(c, 180);
}

void zbl_Object_obj_platform_touch_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_427", self, other);
  Steer(c, 0);
}

void zbl_Object_obj_platform_touch_Collision_428(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_428", self, other);
  if (!(c.get(V_type) < Value(kStopped))) return;
  c.set(V_type, kStopped);
  c.set(V_speed, 0);
  c.setAlarm(0, kStopSteps);
}

void zbl_Object_obj_platform_touch_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_429", self, other);
  c.set(V_speed, c.of(game::kOther, V_setspeed));
}

void zbl_Object_obj_platform_touch_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Other_0", self, other);
  c.call(F_instance_destroy);
}
