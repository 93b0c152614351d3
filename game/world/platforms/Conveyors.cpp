// Conveyor belts: solid cells whose running top moves the player standing on them 1 pixel a step.
#include "game/common/Data.h"

using game::Code;
using game::Value;

namespace {

// Moves the player one pixel the belt's way (`way` -1 left, 1 right) when it stands on this cell,
// nothing stands on its leading side and no other cell of the belt is under its leading corner.
void Convey(Code& c, int32_t belt, double way) {
  if (!game::NumberIs(c.get(V_image_speed), 1)) return;
  double y = c.get(V_y).real();
  if (!game::PlayerIn(c, c.get(V_bbox_left).real(), y - 1, c.get(V_bbox_right).real(), y)) return;
  Value player = obj_zazev;
  double edge = c.of(player, way < 0 ? V_bbox_left : V_bbox_right).real();
  double top = c.of(player, V_bbox_top).real(), bottom = c.of(player, V_bbox_bottom).real();
  if (game::InRect(c, edge + way, top, edge + way, bottom - 1, obj_solid)) return;
  if (game::AtPoint(c, edge, bottom + 1, belt, false, true)) return;
  c.setOf(player, V_x, c.of(player, V_x).real() + way);
}

}  // namespace

void zbl_Object_obj_conveyor_left_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_conveyor_left_Create_0", self, other);
  c.set(V_image_speed, 1);
}

void zbl_Object_obj_conveyor_left_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_conveyor_left_Step_0", self, other);
  Convey(c, obj_conveyor_left, -1);
}

void zbl_Object_obj_conveyor_right_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_conveyor_right_Create_0", self, other);
  c.set(V_image_speed, 1);
}

void zbl_Object_obj_conveyor_right_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_conveyor_right_Step_0", self, other);
  Convey(c, obj_conveyor_right, 1);
}
