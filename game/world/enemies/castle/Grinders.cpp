// The grinders: the saw wheel that rolls towards the player and off ledges, and the line grinder
// that floats where the arrow markers push it.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Sound.h"
#include "game/world/enemies/castle/Castle.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kRoll = 1.5;
constexpr double kGrindEvery = 15;

void GrinderContract(Code& c) {
  game::Contract(c, 1, 2, 60);
}

void Grind(Code& c) { game::Play(c, snd_engine); }

void Halves(Code& c) { game::BodyParts(c, spr_grinder_parts, {0, 1}); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_grinder

void zbl_Object_obj_grinder_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grinder_Create_0", self, other);
  GrinderContract(c);
  c.setAlarm(10, 2);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, kGrindEvery);
}

// Sets off towards the player (right when level with it, left without one), unless already rolling.
void zbl_Object_obj_grinder_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grinder_Alarm_10", self, other);
  if (!NumberIs(c.get(V_hspeed), 0)) return;
  bool right = game::Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= c.get(V_x);
  c.set(V_hspeed, right ? kRoll : -kRoll);
}

void zbl_Object_obj_grinder_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grinder_Alarm_0", self, other);
  Grind(c);
  c.setAlarm(0, kGrindEvery);
}

void zbl_Object_obj_grinder_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grinder_Other_11", self, other);
  Halves(c);
}

// ---------------------------------------------------------------------------------------------
// obj_linegrinder

void zbl_Object_obj_linegrinder_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Create_0", self, other);
  GrinderContract(c);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, kGrindEvery);
}

// Heard only where the view shows it.
void zbl_Object_obj_linegrinder_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Alarm_0", self, other);
  if (!game::OutsideView(c)) Grind(c);
  c.setAlarm(0, kGrindEvery);
}

// It neither falls nor walks: only the markers move it.
void zbl_Object_obj_linegrinder_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Step_0", self, other);
}

void zbl_Object_obj_linegrinder_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Collision_427", self, other);
  game::TakeArrowPush(c, obj_right);
}

void zbl_Object_obj_linegrinder_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Collision_426", self, other);
  game::TakeArrowPush(c, obj_left);
}

void zbl_Object_obj_linegrinder_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Collision_425", self, other);
  game::TakeArrowPush(c, obj_down);
}

void zbl_Object_obj_linegrinder_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Collision_424", self, other);
  game::TakeArrowPush(c, obj_up);
}

void zbl_Object_obj_linegrinder_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_linegrinder_Other_11", self, other);
  Halves(c);
}
