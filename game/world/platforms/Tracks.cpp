// Riders on marker tracks: the moving platform (accelerated by arrows, or circling) and the touch
// platform (steered by arrows, started by the player, stopped at an end marker, then falling).
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;
using riding::kStopped;

namespace {

// Added to the fall speed each step, so a platform falling from rest reaches kTrackFallLimit after
// 30 steps (30 × 0.05 = 1.5).
constexpr double kTrackFallGravity = 0.05;
constexpr double kTrackFallLimit = 1.5;
// Steps a platform rests at its end marker before gravity sets in.
constexpr double kStopSteps = 60;

}  // namespace

void zbl_Object_obj_platform_moving_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Create_0", self, other);
  // Set before the room start event, where StartCircling may replace it with a circling type.
  c.set(V_type, riding::kOnTrack);
}

// A circle marker under the platform at room start makes it circle for ever.
void zbl_Object_obj_platform_moving_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Other_4", self, other);
  riding::StartCircling(c);
}

// Collision events repeat on each step of overlap, so the push is applied again for as long as the
// platform crosses the arrow.
void zbl_Object_obj_platform_moving_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_424", self, other);
  riding::PushByArrow(c, obj_up);
}

void zbl_Object_obj_platform_moving_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_425", self, other);
  riding::PushByArrow(c, obj_down);
}

void zbl_Object_obj_platform_moving_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_426", self, other);
  riding::PushByArrow(c, obj_left);
}

void zbl_Object_obj_platform_moving_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Collision_427", self, other);
  riding::PushByArrow(c, obj_right);
}

void zbl_Object_obj_platform_moving_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_moving_Step_2", self, other);
  // End Step comes after the engine has moved the platform, so the new direction counts from the
  // next step's movement.
  riding::TurnOnCircle(c);
  // Wraps vertically only, once the platform is 16 pixels beyond the room's top or bottom edge.
  c.call(F_move_wrap, {false, true, 16});
  riding::CarryPlayer(c, true);
}

// The start direction from the arrow under the platform: up, else down, else left, else right.
void zbl_Object_obj_platform_touch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Create_0", self, other);
  // The result, 0 to 3, stays below kStopped, which marks the platform as not yet ended. SetOff
  // later turns it into an angle: over a down arrow the type is 2, giving 270.
  c.set(V_type, riding::StartType(c));
}

void zbl_Object_obj_platform_touch_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Alarm_0", self, other);
  c.set(V_gravity, kTrackFallGravity);
}

// Starts when the player stands on it, falls no faster than 1.5, and carries the player.
void zbl_Object_obj_platform_touch_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Step_2", self, other);
  Value type = c.get(V_type);
  // The type test keeps a player standing on an ended platform from setting it off again; the
  // speed test keeps a moving one from being reset to its start direction.
  if (type < Value(kStopped) && NumberIs(c.get(V_speed), 0) && riding::StandsOn(c)) riding::SetOff(c);
  // Limited to ended platforms, so one still on its track and heading down at a marker's speed of
  // 2 keeps that speed.
  if (NumberIs(type, kStopped) && c.get(V_vspeed) > Value(kTrackFallLimit)) c.set(V_vspeed, kTrackFallLimit);
  riding::CarryPlayer(c, true);
}

// Steer ignores a platform at speed 0, so one waiting on its start arrow stays put until the
// player steps on.
void zbl_Object_obj_platform_touch_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_424", self, other);
  riding::Steer(c, 90);
}

void zbl_Object_obj_platform_touch_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_425", self, other);
  riding::Steer(c, 270);
}

void zbl_Object_obj_platform_touch_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_426", self, other);
  riding::Steer(c, 180);
}

void zbl_Object_obj_platform_touch_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_427", self, other);
  riding::Steer(c, 0);
}

void zbl_Object_obj_platform_touch_Collision_428(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_428", self, other);
  // The platform rests on the marker and keeps colliding with it; without this return the alarm
  // would be set back to 60 each step and the fall would never begin.
  if (!(c.get(V_type) < Value(kStopped))) return;
  c.set(V_type, kStopped);
  c.set(V_speed, 0);
  c.setAlarm(0, kStopSteps);
}

void zbl_Object_obj_platform_touch_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Collision_429", self, other);
  // Only the speed changes; the heading stays as the last arrow or SetOff left it.
  riding::TakeSpeed(c);
}

// The engine raises this event once the platform is outside the room, which ends a fall.
void zbl_Object_obj_platform_touch_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platform_touch_Other_0", self, other);
  c.call(F_instance_destroy);
}
