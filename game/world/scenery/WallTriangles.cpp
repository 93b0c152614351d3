// Wall triangles: corner pieces that lay a slope piece on their cell; the two plain ones start a
// wall run for a player running fast across them into a wall or off a ledge.
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kRampRunSpeed = 2.9;

void Lay(Code& c, int32_t piece) { c.call(F_instance_create, {c.get(V_x), c.get(V_y), piece}); }

// On the ground, moving, hands free, upright, dry and in control.
bool CanRun(Code& c) {
  Value player = game::kOther;
  if (!NumberIs(c.of(player, V_state), 1)) return false;
  for (int32_t var : {V_holding, V_isduck, V_isswim, V_disablecontrols})
    if (!NumberIs(c.of(player, var), 0)) return false;
  return true;
}

bool PointMeets(Code& c, double dx, double dy, int32_t object) {
  return game::PositionMeets(c, c.get(V_x).real() + dx, c.get(V_y).real() + dy, object);
}

// One triangle's mirror: `way` 1 for the right triangle, -1 for the left one; the probes and the
// runner's place are measured from the cell's left edge.
struct Ramp {
  double way;
  double wallX;      // the cell diagonally above, into which the ramp leads
  double upX;        // the up-run runner's x
  double dropX;      // the cell diagonally below on the low side
  double downX;      // the down-run runner's x
};
constexpr Ramp kRightRamp{1, 24, 0, -8, -16};
constexpr Ramp kLeftRamp{-1, -8, 16, 24, 32};

// The runner and what it is given: `direct` (0 keeps its own) and `direction` (0 keeps its own).
void MakeRunner(Code& c, double dx, double dy, double direct, double direction) {
  Value runner = c.call(F_instance_create, {c.get(V_x).real() + dx, c.get(V_y).real() + dy, obj_wallrunner});
  c.with(runner, [&] {
    if (direct != 0) c.set(V_direct, direct);
    if (direction != 0) c.set(V_direction, direction);
  });
}

// Up the wall when running into it towards the high side; down the face when running off the
// low side over a drop.
void StartRun(Code& c, const Ramp& r) {
  if (!CanRun(c)) return;
  Value hspeed = c.of(game::kOther, V_hspeed);
  bool uphill = r.way > 0 ? hspeed > Value(kRampRunSpeed) : hspeed < Value(-kRampRunSpeed);
  bool downhill = r.way > 0 ? hspeed < Value(-kRampRunSpeed) : hspeed > Value(kRampRunSpeed);
  if (uphill && PointMeets(c, r.wallX, -8, obj_solid)) {
    MakeRunner(c, r.upX, -32, r.way > 0 ? 0 : -1, 0);
    return;
  }
  if (downhill && PointMeets(c, 8, 24, obj_solid) && !PointMeets(c, r.dropX, 24, obj_solidtop))
    MakeRunner(c, r.downX, 16, r.way > 0 ? -1 : 0, 270);
}

}  // namespace

void zbl_Object_obj_walltriangle_r_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_r_Create_0", self, other);
  Lay(c, obj_slope_sr);
}

void zbl_Object_obj_walltriangle_r_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_r_Collision_0", self, other);
  StartRun(c, kRightRamp);
}

void zbl_Object_obj_walltriangle_ir_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_ir_Create_0", self, other);
  Lay(c, obj_islope_sr);
}

void zbl_Object_obj_walltriangle_l_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_l_Create_0", self, other);
  Lay(c, obj_slope_sl);
}

void zbl_Object_obj_walltriangle_l_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_l_Collision_0", self, other);
  StartRun(c, kLeftRamp);
}

void zbl_Object_obj_walltriangle_il_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_walltriangle_il_Create_0", self, other);
  Lay(c, obj_islope_sl);
}
