// The thwomp: a stone block that drops when the player passes below, crashes down, waits and
// rises back to where it hung.
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

enum Phase { kWaiting = 0, kDropping = 1, kLanded = 2, kRising = 3 };

constexpr double kBandLeft = 40, kBandRight = 72;  // the trigger band, 56 pixels either side of its centre

// Falls with the physics of every body; standing on ground, it crashes.
void DropStep(Code& c) {
  c.userEvent(4);
  if (!NumberIs(c.get(V_gravity), 0)) return;
  c.set(V_ready, kLanded);
  game::Play(c, snd_thwomp);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.call(F_instance_create, {x - 4, y + 16, obj_smoke});
  c.call(F_instance_create, {x + 20, y + 16, obj_smoke});
  c.setAlarm(0, 60);
}

// Rising, it stops once back at the height it hung at.
void RiseStep(Code& c) {
  Value ystart = c.get(V_ystart);
  if (!(c.get(V_y).real() < ystart.real() + 1)) return;
  c.set(V_ready, kWaiting);
  c.set(V_vspeed, 0);
  c.set(V_y, ystart);
}

}  // namespace

void zbl_Object_obj_thwomp_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thwomp_Create_0", self, other);
  game::Contract(c, 2, 2, 100);
  c.set(V_image_speed, 0);
  c.set(V_ready, kWaiting);
}

void zbl_Object_obj_thwomp_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thwomp_Step_0", self, other);
  Value ready = c.get(V_ready);
  if (NumberIs(ready, kWaiting)) {
    if (!game::PlayerBelow(c, kBandLeft, kBandRight)) return;
    c.set(V_ready, kDropping);
    c.set(V_image_index, 1);
  } else if (NumberIs(ready, kDropping)) {
    DropStep(c);
  } else if (NumberIs(ready, kRising)) {
    RiseStep(c);
  }
}

// The end of the pause after landing: it rises a pixel a step, calm again.
void zbl_Object_obj_thwomp_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thwomp_Alarm_0", self, other);
  c.set(V_ready, kRising);
  c.set(V_vspeed, -1);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_thwomp_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thwomp_Other_11", self, other);
  game::BodyParts(c, spr_thwomp_parts, {0, 1, 1, 2, 2});
}

void zbl_Object_obj_thwomp_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_thwomp_Other_0", self, other);
  c.call(F_instance_destroy);
}
