// What turns round a fixed point: the roto-disc on its 80-pixel circle, and the firebars whose
// arm of fireballs turns about their pivot.
#include "game/common/Actions.h"
#include "game/world/enemies/castle/Castle.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kTurn = 1.7925;  // degrees a step: one turn in about 201 steps
constexpr double kRadius = 80;
constexpr double kDiscSpeed = 2.5;

// The arm of `balls` fireballs straight up, each as fast as it is far from the pivot.
void BuildArm(Code& c, int balls) {
  castle::CircleMarkerSense(c);
  Value ready = c.get(V_ready);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  for (int k = 1; k <= balls; ++k) {
    Value ball = c.call(F_instance_create, {x, y - 8 * k, obj_firebarball});
    c.setOf(ball, V_hspeed, 0.25 * k * ready.real());
    c.setOf(ball, V_ready, ready);
  }
}

// Clockwise on a multiple of 16 across and 32 down only.
void FirebarCreate(Code& c) {
  c.set(V_ready, castle::Snapped(c, 16, 32) ? 1 : -1);
  c.set(V_image_speed, 0.3);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_rotodisc

// Clockwise in even columns; the after-image follows 6 steps later.
void zbl_Object_obj_rotodisc_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_Create_0", self, other);
  c.set(V_ready, castle::Snapped(c, 32, 16) ? 1 : -1);
  game::Contract(c, 99, 2, 100);
  c.set(V_image_speed, 0.3);
  c.setAlarm(0, 6);
}

// A marker on its cell may change its sense; it starts at the top of its circle.
void zbl_Object_obj_rotodisc_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_Other_4", self, other);
  castle::CircleMarkerSense(c);
  c.set(V_hspeed, kDiscSpeed * c.get(V_ready).real());
  c.add(V_y, -kRadius);
}

void zbl_Object_obj_rotodisc_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_Step_0", self, other);
  c.add(V_direction, NumberIs(c.get(V_ready), 1) ? -kTurn : kTurn);
}

void zbl_Object_obj_rotodisc_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_Alarm_0", self, other);
  Value ready = c.get(V_ready);
  Value path = c.call(F_instance_create, {c.get(V_xstart), c.get(V_ystart).real() - kRadius, obj_rotodisc_path});
  c.setOf(path, V_ready, ready);
  c.setOf(path, V_hspeed, kDiscSpeed * ready.real());
}

void zbl_Object_obj_rotodisc_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kFireLight);
}

// ---------------------------------------------------------------------------------------------
// obj_firebar, obj_firebar_large

void zbl_Object_obj_firebar_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_Create_0", self, other);
  FirebarCreate(c);
}

void zbl_Object_obj_firebar_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_Other_4", self, other);
  BuildArm(c, 5);
}

void zbl_Object_obj_firebar_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

void zbl_Object_obj_firebar_large_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_large_Create_0", self, other);
  FirebarCreate(c);
}

void zbl_Object_obj_firebar_large_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_large_Other_4", self, other);
  BuildArm(c, 10);
}

void zbl_Object_obj_firebar_large_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebar_large_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}
