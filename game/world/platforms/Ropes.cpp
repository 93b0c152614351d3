// Moving ropes: a motor block with a climbable rope under it, pushed by arrows or circling, and its
// touch-start kind that runs the track once the player climbs on.
#include "game/common/Actions.h"
#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Rope.h"
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kCell;
using riding::kHumSteps;
using riding::kStopped;

namespace {

constexpr double kClimbing = 3;  // the player's state on a rope

void MakeRope(Code& c) {
  c.set(V_ropelength, 1);
  c.set(V_rope, c.call(F_instance_create, {c.get(V_x), c.get(V_y).real() + kCell, obj_movingrope_rope}));
}

// The engine restarted unless block and rope are both out of view.
void HumUnlessAllOutOfView(Code& c) {
  bool out = game::OutsideView(c);
  if (out) c.with(c.get(V_rope), [&] { out = game::OutsideView(c); });
  if (!out) riding::Hum(c);
}

// Whether the block's rope still exists.
bool HasRope(Code& c) {
  Value rope = c.get(V_rope);
  return game::Found(rope) && game::Exists(c, rope);
}

// The rope hangs under the block and keeps the block's velocity for a climbing player.
void RopeFollows(Code& c) {
  if (!HasRope(c)) return;
  Value rope = c.get(V_rope);
  c.setOf(rope, V_x, c.get(V_x));
  c.setOf(rope, V_y, c.get(V_y).real() + kCell);
  c.setOf(rope, V_xspeed, c.get(V_hspeed));
  c.setOf(rope, V_yspeed, c.get(V_vspeed));
}

}  // namespace

void zbl_Object_obj_movingrope_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Create_0", self, other);
  MakeRope(c);
  c.set(V_type, riding::kOnTrack);
  c.setAlarm(0, kHumSteps);
}

void zbl_Object_obj_movingrope_rope_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_rope_Create_0", self, other);
  c.set(V_ison, 0);
}

// The rope as long as the block says, and circling from a circle marker.
void zbl_Object_obj_movingrope_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Other_4", self, other);
  if (HasRope(c)) c.setOf(c.get(V_rope), V_image_yscale, c.get(V_ropelength));
  riding::StartCircling(c);
}

void zbl_Object_obj_movingrope_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Collision_424", self, other);
  riding::PushByArrow(c, obj_up);
}

void zbl_Object_obj_movingrope_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Collision_425", self, other);
  riding::PushByArrow(c, obj_down);
}

void zbl_Object_obj_movingrope_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Collision_426", self, other);
  riding::PushByArrow(c, obj_left);
}

void zbl_Object_obj_movingrope_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Collision_427", self, other);
  riding::PushByArrow(c, obj_right);
}

void zbl_Object_obj_movingrope_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Step_2", self, other);
  RopeFollows(c);
  riding::TurnOnCircle(c);
  riding::CarryAndPush(c, true);
}

void zbl_Object_obj_movingrope_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Alarm_0", self, other);
  HumUnlessAllOutOfView(c);
  c.setAlarm(0, kHumSteps);
}

// The block, then a piece of rope for each cell of its length, the last one the rope's end.
void zbl_Object_obj_movingrope_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_Draw_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_draw_sprite, {spr_movingrope, 0, x, y});
  double length = game::RopeLength(c, c.get(V_ropelength).real());
  for (double i = 1; i <= length; ++i) c.call(F_draw_sprite, {spr_movingrope, i == length ? 2 : 1, x, y + kCell * i});
}

// A climbing player moves with the block.
void zbl_Object_obj_movingrope_rope_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_rope_Collision_0", self, other);
  if (!NumberIs(c.of(obj_zazev, V_state), kClimbing)) {
    c.set(V_ison, 0);
    return;
  }
  c.setOf(obj_zazev, V_x, c.of(obj_zazev, V_x).real() + c.get(V_xspeed).real());
  c.setOf(obj_zazev, V_y, c.of(obj_zazev, V_y).real() + c.get(V_yspeed).real());
  c.set(V_ison, 1);
}

void zbl_Object_obj_movingrope_touch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Create_0", self, other);
  MakeRope(c);
  c.set(V_type, riding::StartType(c));
}

// Climbing the rope sets it off, with the engine.
void zbl_Object_obj_movingrope_touch_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Step_0", self, other);
  if (!(c.get(V_type) < Value(kStopped)) || !NumberIs(c.get(V_speed), 0)) return;
  if (!NumberIs(c.of(c.get(V_rope), V_ison), 1)) return;
  c.setAlarm(0, kHumSteps);
  riding::SetOff(c);
}

void zbl_Object_obj_movingrope_touch_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_424", self, other);
  riding::Steer(c, 90);
}

void zbl_Object_obj_movingrope_touch_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_425", self, other);
  riding::Steer(c, 270);
}

void zbl_Object_obj_movingrope_touch_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_426", self, other);
  riding::Steer(c, 180);
}

void zbl_Object_obj_movingrope_touch_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_427", self, other);
  riding::Steer(c, 0);
}

// Stopped for good.
void zbl_Object_obj_movingrope_touch_Collision_428(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_428", self, other);
  if (!(c.get(V_type) < Value(kStopped))) return;
  c.set(V_type, kStopped);
  c.set(V_speed, 0);
}

void zbl_Object_obj_movingrope_touch_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Collision_429", self, other);
  riding::TakeSpeed(c);
}

void zbl_Object_obj_movingrope_touch_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Step_2", self, other);
  RopeFollows(c);
  riding::CarryAndPush(c, true);
}

// The engine, the faster the rope the more often; silent once stopped.
void zbl_Object_obj_movingrope_touch_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingrope_touch_Alarm_0", self, other);
  HumUnlessAllOutOfView(c);
  Value speed = c.get(V_speed);
  if (!NumberIs(speed, 0)) c.setAlarm(0, kHumSteps / speed.real());
}
