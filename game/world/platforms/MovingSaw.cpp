// The moving saw: a block pushed by arrows or circling, whose blade above it hurts the player, and
// which carries a player on it and shoves one in its way.
#include <algorithm>
#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using riding::kHumSteps;

namespace {

constexpr double kBlade = 28;  // rows of blade above the block

}  // namespace

void zbl_Object_obj_movingsaw_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Create_0", self, other);
  c.set(V_type, riding::kOnTrack);
  c.setAlarm(0, kHumSteps);
}

void zbl_Object_obj_movingsaw_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Other_4", self, other);
  riding::StartCircling(c);
}

void zbl_Object_obj_movingsaw_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Collision_424", self, other);
  riding::PushByArrow(c, obj_up);
}

void zbl_Object_obj_movingsaw_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Collision_425", self, other);
  riding::PushByArrow(c, obj_down);
}

void zbl_Object_obj_movingsaw_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Collision_426", self, other);
  riding::PushByArrow(c, obj_left);
}

void zbl_Object_obj_movingsaw_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Collision_427", self, other);
  riding::PushByArrow(c, obj_right);
}

void zbl_Object_obj_movingsaw_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Alarm_0", self, other);
  if (!game::OutsideView(c)) riding::Hum(c);
  c.setAlarm(0, kHumSteps);
}

// Turning on its circle, the blade's hit, then carrying and pushing the player.
void zbl_Object_obj_movingsaw_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingsaw_Step_2", self, other);
  riding::TurnOnCircle(c);
  game::Box b = game::BoxOf(c);
  double y = c.get(V_y).real();
  // The blade's rows and the carrying band and pushing strip lie in one box around the saw.
  double reach = std::fabs(c.get(V_hspeed).real());
  if (!riding::PlayerNear(c, reach, std::max(5.0, b.top - (y - kBlade)))) return;
  if (game::PlayerIn(c, b.left, y - kBlade, b.right, y - 1)) c.userEventOf(obj_zazev, 0);
  riding::CarryAndPush(c, true);
}
