// The explosion every bomb, rocket, grenade and exploding brick makes: 30 steps of bumping blocks,
// hitting enemies and hurting the player it overlaps.
#include "game/common/Actions.h"
#include "game/common/BlockBump.h"
#include "game/common/Enemy.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kPlayerHit = 3;

}  // namespace

void zbl_Object_obj_explosion_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_explosion_Create_0", self, other);
  if (!game::OutsideView(c)) game::Play(c, snd_explode);
  c.setAlarm(0, 30);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_explosion_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_explosion_Alarm_0", self, other);
  c.call(F_instance_destroy);
}

// A block at rest is bumped, again each time it is back at rest within the blast.
void zbl_Object_obj_explosion_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_explosion_Collision_292", self, other);
  c.with(game::kOther, [&] {
    if (NumberIs(c.get(V_ready), 0)) game::BumpBlock(c, true);
  });
}

// An enemy is hit with the damage it already holds.
void zbl_Object_obj_explosion_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_explosion_Collision_290", self, other);
  if (c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness)) c.userEventOf(game::kOther, 0);
}

void zbl_Object_obj_explosion_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_explosion_Collision_0", self, other);
  game::Hit(c, game::kOther, kPlayerHit);
}
