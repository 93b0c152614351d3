// The spinning platform: still for 100 steps with a one-way surface to stand on, then ten turns of
// its animation without one, flinging away a player it touches.
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kStillSteps = 100;
constexpr double kTurnsAfterFirst = 9;
constexpr double kSpinSpeed = 0.5;
constexpr double kFling = 3;

// A still platform: its standing surface at its place, frame 0, the spin 100 steps away.
void LieStill(Code& c) {
  Value surface = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solidtop});
  c.set(V_myspin, surface);
  c.setOf(surface, V_mask_index, spr_spinmask);
  c.set(V_image_speed, 0);
  c.setAlarm(0, kStillSteps);
  c.set(V_spintimes, kTurnsAfterFirst);
}

}  // namespace

void zbl_Object_obj_platformspin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformspin_Create_0", self, other);
  LieStill(c);
}

void zbl_Object_obj_platformspin_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformspin_Alarm_0", self, other);
  c.with(c.get(V_myspin), [&] { c.call(F_instance_destroy); });
  c.set(V_image_speed, kSpinSpeed);
}

void zbl_Object_obj_platformspin_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformspin_Other_7", self, other);
  if (!NumberIs(c.get(V_spintimes), 0)) {
    c.add(V_spintimes, -1);
    return;
  }
  LieStill(c);
  c.set(V_image_index, 0);
}

// Flings the touching player away from the centre column (x + 24) and the platform's y.
void zbl_Object_obj_platformspin_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_platformspin_Collision_0", self, other);
  if (!NumberIs(c.get(V_image_speed), kSpinSpeed)) return;
  double column = c.get(V_x).real() + 24;
  Value level = c.get(V_y);
  c.with(game::kOther, [&] {
    c.set(V_hspeed, c.get(V_x) > Value(column) ? kFling : -kFling);
    c.set(V_vspeed, c.get(V_y) > level ? kFling : -kFling);
    c.set(V_jumpnow, 2);
  });
}
