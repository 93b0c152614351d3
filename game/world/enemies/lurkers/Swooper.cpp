// The swooper: hangs under a ceiling, dives at a player below it and is pulled back up by an
// upward gravity until it hangs again.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Sound.h"

using game::Box;
using game::BoxOf;
using game::Code;
using game::Found;
using game::NumberIs;
using game::Value;

void zbl_Object_obj_swooper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Create_0", self, other);
  game::Contract(c, 0, 0, 40);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0.15);
  c.set(V_gravity_direction, 90);
  c.setAlarm(0, 200);
}

// Dives when the player is lower down, else looks again later.
void zbl_Object_obj_swooper_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Alarm_0", self, other);
  if (!(game::Exists(c, obj_zazev) && c.of(obj_zazev, V_y) > c.get(V_y))) {
    c.setAlarm(0, 60);
    return;
  }
  c.set(V_vspeed, 4);
  c.add(V_y, 1);
  c.set(V_sprite_index, spr_swooper_fly);
  game::Play(c, snd_swooper);
  c.setAlarm(1, 2);
}

void zbl_Object_obj_swooper_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Alarm_1", self, other);
  c.set(V_hspeed, c.get(V_direct));
}

namespace {

// Rising into a solid whose underside it has not passed by 5 px: hangs from it again.
void CatchCeiling(Code& c) {
  Box b = BoxOf(c);
  Value solid = game::RectFind(c, b.left, b.top, b.right, b.top + c.get(V_vspeed).real(), obj_solid, true);
  if (!Found(solid) || !(c.get(V_y) > Value(c.of(solid, V_bbox_bottom).real() - 5))) return;
  c.set(V_y, c.of(solid, V_bbox_bottom).real() + 1);
  c.set(V_hspeed, 0);
  c.set(V_vspeed, 0);
  c.set(V_gravity, 0);
  c.set(V_sprite_index, spr_swooper);
  c.setAlarm(0, 120);
}

bool Hanging(Code& c) {
  Box b = BoxOf(c);
  return NumberIs(c.get(V_gravity), 0) && game::InRect(c, b.left, b.top - 1, b.right, b.top, obj_solid);
}

bool FloorWithinReach(Code& c) {
  Box b = BoxOf(c);
  double reach = b.bottom + c.get(V_vspeed).real();
  return game::InRect(c, b.left, b.bottom, b.right, reach, obj_solidtop) ||
         game::InRect(c, b.left, b.bottom, b.right, reach, obj_slopeparent, true);
}

}  // namespace

// Its own vertical motion in place of the physics parent's.
void zbl_Object_obj_swooper_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Other_14", self, other);
  if (game::Below(c.get(V_vspeed), 0)) {
    CatchCeiling(c);
    if (game::Below(c.get(V_vspeed), -2)) c.set(V_vspeed, -2);
  }
  if (Hanging(c)) {
    if (game::Exists(c, obj_zazev)) c.set(V_direct, c.of(obj_zazev, V_x) > c.get(V_x) ? 1 : -1);
  } else {
    c.set(V_gravity, 0.1);
  }
  if (FloorWithinReach(c)) c.set(V_vspeed, -0.5);
}

void zbl_Object_obj_swooper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Other_11", self, other);
  game::BodyParts(c, spr_swooper_parts, {0, 1, 1});
}

void zbl_Object_obj_swooper_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_swooper_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_swooper_Draw_0", self, other);
  game::FacingDraw(c);
}
