// The fishbone: swims level at the height it was placed, turning at walls, enemies and slopes, and
// bobs in its drawing.
#include "game/common/Bobbing.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/world/enemies/swimmers/Swimmers.h"

using game::Code;

void zbl_Object_obj_fishbone_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Create_0", self, other);
  game::StrollerContract(c, 0, 50);
  c.set(V_hardness, 1);
  game::BobStart(c, 0);
}

void zbl_Object_obj_fishbone_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Alarm_0", self, other);
  game::BobOn(c, 0);
}

// In place of falling: turns where a slope meets the bottom corner ahead.
void zbl_Object_obj_fishbone_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Other_14", self, other);
  swimmers::TurnAtSlope(c, 0);
}

void zbl_Object_obj_fishbone_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Other_11", self, other);
  game::BodyParts(c, spr_fishbone_parts, {0, 1, 2});
}

void zbl_Object_obj_fishbone_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_fishbone_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fishbone_Draw_0", self, other);
  game::FacingDraw(c, 0, c.get(V_offset).real());
}
