// The blooper: sinks slowly, bounces lightly off floors and ceilings, and in water below the player
// pushes itself up towards it in strokes.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kGravity = 0.15, kFriction = 0.01;
constexpr double kSinkCap = 1;
constexpr double kBurstSteps = 20, kPauseSteps = 40;

// A floor (one-way tops and slopes too) under it while it sinks, or a solid over it while it rises.
void TurnAtFloorOrCeiling(Code& c) {
  game::Box b = game::BoxOf(c);
  Value vspeed = c.get(V_vspeed);
  if (game::Above(vspeed, 0)) {
    double l = b.left + 2, r = b.right - 2, t = b.bottom, u = b.bottom + 1;
    if (game::InRect(c, l, t, r, u, obj_solidtop) || game::InRect(c, l, t, r, u, obj_slopeparent)) c.set(V_vspeed, -0.5);
  } else if (game::Below(vspeed, 0) && game::InRect(c, b.left + 2, b.top - 1, b.right - 2, b.top, obj_solid)) {
    c.set(V_vspeed, 0.5);
  }
}

// Ready, in water and lower than the player.
bool Strokes(Code& c) {
  if (!game::NumberIs(c.get(V_ready), 0)) return false;
  if (!game::MeetsHere(c, obj_swim)) return false;
  return game::Exists(c, obj_zazev) && c.get(V_y) > c.of(obj_zazev, V_y);
}

void Stroke(Code& c) {
  c.set(V_ready, 1);
  c.set(V_gravity, 0);
  c.set(V_friction, 0);
  c.set(V_hspeed, c.of(obj_zazev, V_x) < Value(c.get(V_x).real() + 8) ? -1 : 1);
  c.set(V_vspeed, -2);
  c.setAlarm(0, kBurstSteps);
}

}  // namespace

void zbl_Object_obj_blooper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Create_0", self, other);
  game::Contract(c, 0, 0, 40);
  c.set(V_image_speed, 0.15);
  c.set(V_gravity, kGravity);
  c.set(V_friction, kFriction);
  c.set(V_ready, 0);
}

void zbl_Object_obj_blooper_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Alarm_0", self, other);
  c.set(V_gravity, kGravity);
  c.set(V_friction, kFriction);
  c.set(V_hspeed, c.get(V_hspeed).real() / 2);
  c.setAlarm(1, kPauseSteps);
}

void zbl_Object_obj_blooper_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Alarm_1", self, other);
  c.set(V_ready, 0);
}

// In place of falling: bounces, caps its sinking and strokes.
void zbl_Object_obj_blooper_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Other_14", self, other);
  TurnAtFloorOrCeiling(c);
  if (game::Above(c.get(V_vspeed), kSinkCap)) c.set(V_vspeed, kSinkCap);
  if (Strokes(c)) Stroke(c);
}

void zbl_Object_obj_blooper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Other_11", self, other);
  game::BodyParts(c, spr_blooper_parts, {0, 1});
}

void zbl_Object_obj_blooper_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blooper_Other_0", self, other);
  game::Destroy(c);
}
