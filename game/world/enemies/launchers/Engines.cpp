// The engines: invisible jets that blow a flame every 3 steps for 100 steps, then rest 100, in
// their direction (left, right, up, down).
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

// One flame at the engine, moving at 6 along the speed given, behind the tiles for its first steps.
void Flame(Code& c, int32_t speed, double by) {
  Value flame = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_flamethrower_fire});
  c.setOf(flame, speed, by);
  c.setOf(flame, V_depth, 10);
}

// A burst 100 steps away, the next cycle 200.
void Cycle(Code& c) {
  c.setAlarm(0, 100);
  c.setAlarm(1, 200);
}

}  // namespace

void zbl_Object_obj_engine_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_engine_Create_0", self, other);
  Cycle(c);
}

void zbl_Object_obj_engine_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_engine_Alarm_1", self, other);
  Cycle(c);
}

void zbl_Object_obj_engine_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_engine_Alarm_0", self, other);
  c.userEvent(0);
  c.setAlarm(0, 3);
}

void zbl_Object_obj_engine_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_engine_Other_10", self, other);
  Flame(c, V_hspeed, -6);
}

void zbl_Object_obj_engine2_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_engine2_Other_10", self, other);
  Flame(c, V_hspeed, 6);
}

void zbl_Object_obj_vengine_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vengine_Other_10", self, other);
  Flame(c, V_vspeed, -6);
}

void zbl_Object_obj_vengine2_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vengine2_Other_10", self, other);
  Flame(c, V_vspeed, 6);
}
