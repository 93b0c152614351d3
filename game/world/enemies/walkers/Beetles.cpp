// The armoured walkers: the buster beetle that lifts blue bricks and throws them, and the nokobon
// that leaves its bomb behind when killed.
#include "game/common/Armoured.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"

using game::Box;
using game::BoxOf;
using game::Code;
using game::Value;

namespace {

// A blue brick on the line two steps' walk ahead of the body.
bool BrickAhead(Code& c) {
  double hspeed = c.get(V_hspeed).real();
  if (hspeed == 0) return false;
  Box b = BoxOf(c);
  double x = (hspeed > 0 ? b.right : b.left) + 2 * hspeed;
  return game::InRect(c, x, b.top, x, b.bottom - 1, obj_bluebrick);
}

// Stops and sends a lift for the brick into the cell directly ahead.
void Lift(Code& c) {
  c.set(V_hspeed, 0);
  double direct = c.get(V_direct).real();
  Value lift = c.call(F_instance_create, {c.get(V_x).real() + 16 * direct - 8, c.get(V_y), obj_busterpickup});
  Value me = c.get(V_id);
  c.with(lift, [&] {
    c.set(V_hspeed, -direct);
    c.set(V_parent, me);
  });
  c.set(V_sprite_index, spr_busterbeetle_throw);
}

}  // namespace

void zbl_Object_obj_busterbeetle_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterbeetle_Create_0", self, other);
  game::ArmouredWalker(c, 60);
}

void zbl_Object_obj_busterbeetle_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterbeetle_Step_0", self, other);
  if (BrickAhead(c)) Lift(c);
  c.call(F_event_inherited);
}

// The lift has thrown the brick and set the facing: walk on towards the player.
void zbl_Object_obj_busterbeetle_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterbeetle_Other_25", self, other);
  c.set(V_sprite_index, spr_busterbeetle);
  c.set(V_hspeed, c.get(V_direct).real() / 2);
}

void zbl_Object_obj_busterbeetle_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterbeetle_Other_11", self, other);
  game::BodyParts(c, spr_bombbeetle_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_busterbeetle_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterbeetle_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_nokobon_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nokobon_Create_0", self, other);
  game::ArmouredWalker(c, 60);
}

// A killing hit leaves the lit bomb where the body began, on screen or off it.
void zbl_Object_obj_nokobon_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nokobon_Other_10", self, other);
  c.call(F_event_inherited);
  if (!(c.get(V_hp) <= Value(0))) return;
  Value bomb = c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y).real() - 2, obj_bobomb_hold});
  c.setOf(bomb, V_sprite_index, spr_nokobon_bomb);
}

void zbl_Object_obj_nokobon_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nokobon_Other_11", self, other);
  game::BodyParts(c, spr_nokobon_parts, {0, 1, 1});
}

void zbl_Object_obj_nokobon_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nokobon_Draw_0", self, other);
  game::FacingDraw(c);
}
