// What the bros and the fire chomp throw and spit: the wrench, the hammer, the bomb and the spat
// fire. The wrench, hammer and fire hurt the player by 4 and fly on; the bomb blows up.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::GoneOutsideView;
using game::Value;

namespace {

constexpr double kPlayerHit = 4;


// Gone once the origin falls below view 0's bottom edge; the caller's step goes on.
void GoneBelowView(Code& c) {
  Value bottom = c.getAt(V_view_yview, 0).real() + c.getAt(V_view_hview, 0).real();
  if (c.get(V_y) > bottom) game::Destroy(c);
}

// A high arc: up at 4.5, pulled down by 0.2.
void Lob(Code& c) {
  c.set(V_image_speed, 0.15);
  c.set(V_gravity, 0.2);
  c.set(V_vspeed, -4.5);
}

}  // namespace

// obj_wrench: flies almost level.

void zbl_Object_obj_wrench_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wrench_Create_0", self, other);
  c.set(V_vspeed, -1);
  c.set(V_gravity, 0.01);
  c.set(V_image_speed, 0.5);
}

void zbl_Object_obj_wrench_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wrench_Step_0", self, other);
  GoneOutsideView(c);
}

void zbl_Object_obj_wrench_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wrench_Collision_0", self, other);
  game::Hit(c, game::kOther, kPlayerHit);  // the touching player
}

// obj_brohammer: mirrored for good once it flies left.

void zbl_Object_obj_brohammer_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brohammer_Create_0", self, other);
  Lob(c);
}

void zbl_Object_obj_brohammer_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brohammer_Step_0", self, other);
  GoneBelowView(c);
  if (game::Below(c.get(V_hspeed), 0)) c.set(V_image_xscale, -1);
}

void zbl_Object_obj_brohammer_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brohammer_Collision_0", self, other);
  game::Hit(c, game::kOther, kPlayerHit);  // the touching player
}

// obj_brobomb: blows up at a wall that turns it and where it lands, both in one step if both happen.

void zbl_Object_obj_brobomb_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brobomb_Create_0", self, other);
  Lob(c);
}

void zbl_Object_obj_brobomb_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brobomb_Step_0", self, other);
  GoneBelowView(c);
  game::BombFlight(c);
}

void zbl_Object_obj_brobomb_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brobomb_Collision_0", self, other);
  game::Explode(c);
}

// obj_reznor_fire: aimed at the player (anywhere without one) at 2, mirrored when it goes right.

void zbl_Object_obj_reznor_fire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_reznor_fire_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_speed, 2);
  if (game::Exists(c, obj_zazev))
    c.set(V_direction, c.call(F_point_direction, {c.get(V_x), c.get(V_y), c.of(obj_zazev, V_x), c.of(obj_zazev, V_y)}));
  else
    c.set(V_direction, c.call(F_random, {360}));
  if (game::Above(c.get(V_hspeed), 0)) c.set(V_image_xscale, -1);
}

void zbl_Object_obj_reznor_fire_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_reznor_fire_Step_0", self, other);
  GoneOutsideView(c);
}

void zbl_Object_obj_reznor_fire_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_reznor_fire_Collision_0", self, other);
  game::Hit(c, game::kOther, kPlayerHit);  // the touching player
}

void zbl_Object_obj_reznor_fire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_reznor_fire_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}
