// The autoscroller: travels along the path markers with the view on it and keeps the player in view.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kSqueezeDamage = 25;  // the whole health bar
constexpr double kAboveTop = 48;
constexpr double kEdge = 6;

// A solid on the vertical line at x, from two pixels below the player's top to 30 below its origin.
bool SolidOnLine(Code& c, double x, double top, double y) {
  return game::InRect(c, x, top + 2, x, y + 30, obj_solid, true);
}

void Turn(CInstance* self, CInstance* other, const char* name, double direction) {
  Code c(name, self, other);
  c.set(V_direction, direction);
}

}  // namespace

void zbl_Object_obj_autoscroll_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_autoscroll_Create_0", self, other);
  c.set(V_speed, 0.5);
}

// Stops when the player has died; holds the player near the top; squeezes and catches it at the edges.
void zbl_Object_obj_autoscroll_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_autoscroll_Step_0", self, other);
  if (!Exists(c, obj_zazev)) {
    if (Exists(c, obj_deadzazev)) c.set(V_speed, 0);
    return;
  }
  double viewX = c.getAt(V_view_xview, 0).real(), viewY = c.getAt(V_view_yview, 0).real();
  double viewW = c.getAt(V_view_wview, 0).real(), viewH = c.getAt(V_view_hview, 0).real();
  Value player = obj_zazev;
  if (c.of(player, V_y) < Value(viewY - kAboveTop)) c.setOf(player, V_y, viewY - kAboveTop);
  if (!game::NumberIs(c.of(obj_levelmanager, V_barrier), 0)) return;
  double px = c.of(player, V_x).real(), py = c.of(player, V_y).real(), top = c.of(player, V_bbox_top).real();
  bool squeezedLeft = Value(px) < Value(viewX + kEdge) && SolidOnLine(c, px + 5, top, py);
  bool squeezedRight = Value(px) > Value(viewX + viewW - kEdge) && SolidOnLine(c, px - 5, top, py);
  if (squeezedLeft || squeezedRight) return game::Hit(c, obj_zazev, kSqueezeDamage);
  if (Value(top) > Value(viewY + viewH)) {
    c.with(obj_zazev, [&] {
      c.set(V_y, viewY + viewH - 16);
      c.set(V_vspeed, -4);
      c.set(V_damage, kSqueezeDamage);
      c.userEvent(0);
    });
  }
}

void zbl_Object_obj_autoscroll_Collision_424(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_424", 90);
}
void zbl_Object_obj_autoscroll_Collision_425(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_425", 270);
}
void zbl_Object_obj_autoscroll_Collision_426(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_426", 180);
}
void zbl_Object_obj_autoscroll_Collision_427(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_427", 0);
}
void zbl_Object_obj_autoscroll_Collision_430(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_430", 45);
}
void zbl_Object_obj_autoscroll_Collision_431(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_431", 135);
}
void zbl_Object_obj_autoscroll_Collision_432(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_432", 225);
}
void zbl_Object_obj_autoscroll_Collision_433(CInstance* self, CInstance* other) {
  Turn(self, other, "zbl_Object_obj_autoscroll_Collision_433", 315);
}

// The end of the path: the scroll stops.
void zbl_Object_obj_autoscroll_Collision_428(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_autoscroll_Collision_428", self, other);
  c.set(V_speed, 0);
}

void zbl_Object_obj_autoscroll_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_autoscroll_Collision_429", self, other);
  c.set(V_speed, c.of(game::kOther, V_setspeed));
}
