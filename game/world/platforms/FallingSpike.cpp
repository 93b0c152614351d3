// The falling spike: a solid cell until the player passes below it, then it wobbles 80 steps and
// drops, hurting the player it touches, until it has left the view.
#include "game/common/Actions.h"
#include "game/common/Data.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kWobbleSteps = 80;
constexpr double kSpikeGravity = 0.25;
constexpr double kSpikeFallLimit = 4;
constexpr double kBandLeft = 72, kBandRight = 88;  // the trigger band around x

void RemoveSolid(Code& c) {
  c.with(c.get(V_mysolid), [&] { c.call(F_instance_destroy); });
}

}  // namespace

void zbl_Object_obj_fallingspike_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fallingspike_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_mysolid, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid}));
  c.set(V_ready, 0);
}

void zbl_Object_obj_fallingspike_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fallingspike_Step_0", self, other);
  if (NumberIs(c.get(V_ready), 0)) {
    if (!game::PlayerBelow(c, kBandLeft, kBandRight)) return;
    c.set(V_ready, 1);
    c.set(V_image_speed, 1);
    c.setAlarm(0, kWobbleSteps);
    return;
  }
  if (c.get(V_vspeed) > Value(kSpikeFallLimit)) c.set(V_vspeed, kSpikeFallLimit);
  game::GoneOutsideView(c);
}

// Lets go: the solid goes, the fall starts.
void zbl_Object_obj_fallingspike_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fallingspike_Alarm_0", self, other);
  RemoveSolid(c);
  c.set(V_gravity, kSpikeGravity);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_fallingspike_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fallingspike_Collision_0", self, other);
  c.with(game::kOther, [&] { c.userEvent(0); });
}

// A spike removed before it let go takes its solid with it, so no invisible wall stays behind.
void zbl_Object_obj_fallingspike_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fallingspike_Destroy_0", self, other);
  RemoveSolid(c);
}
