// The blargg's eye: on a fixed cycle it rises out of the lava, looks, sinks, and a leaping blargg
// bursts out after it.
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;

namespace {

// y at a height below the placed position.
void Below(Code& c, double by) { c.set(V_y, c.get(V_ystart).real() + by); }

}  // namespace

void zbl_Object_obj_blargg_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Create_0", self, other);
  c.add(V_y, 20);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 60);
}

void zbl_Object_obj_blargg_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Alarm_0", self, other);
  c.set(V_vspeed, -1);
  c.setAlarm(1, 16);
}

void zbl_Object_obj_blargg_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Alarm_1", self, other);
  c.set(V_vspeed, 0);
  Below(c, 4);
  c.set(V_image_speed, 0.05);
  c.setAlarm(2, 30);
}

void zbl_Object_obj_blargg_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Alarm_2", self, other);
  c.set(V_vspeed, 1);
  c.set(V_image_speed, 0);
  c.setAlarm(3, 16);
}

void zbl_Object_obj_blargg_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Alarm_3", self, other);
  Below(c, 20);
  c.set(V_vspeed, 0);
  c.setAlarm(4, 30);
}

void zbl_Object_obj_blargg_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_Alarm_4", self, other);
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_blargg_jump});
  game::Play(c, snd_blargg);
  c.setAlarm(0, 200);
}
