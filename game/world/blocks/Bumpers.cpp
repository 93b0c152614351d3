// Short-lived hit boxes: the block bumper (bumps blocks, knocks enemies, blows up grenade blocks)
// and the shoe's stomp box.
#include "game/common/Sound.h"
#include "game/common/Enemy.h"
#include "game/common/Actions.h"
#include "game/common/BlockBump.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

using game::Play;

bool Hittable(Code& c) { return c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness); }

// A smoke puff drifting sideways in front of the player.
void Drift(Code& c, double dx, double hspeed) {
  c.setOf(game::Puff(c, c.real(V_x) + dx, c.real(V_y)), V_hspeed, hspeed);
}

}  // namespace

void zbl_Object_obj_blockbumper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockbumper_Create_0", self, other);
  c.setAlarm(0, 2);
  c.set(V_hitpoint, 0);
}

void zbl_Object_obj_blockbumper_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockbumper_Alarm_0", self, other);
  c.call(F_instance_destroy);
}

// A block reacts once: it jumps up and takes its hit.
void zbl_Object_obj_blockbumper_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockbumper_Collision_292", self, other);
  c.with(game::kOther, [&] {
    if (game::NumberIs(c.get(V_ready), 0)) game::BumpBlock(c, true);
  });
}

void zbl_Object_obj_blockbumper_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockbumper_Collision_290", self, other);
  if (Hittable(c)) c.userEventOf(game::kOther, 5);
}

void zbl_Object_obj_blockbumper_Collision_54(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blockbumper_Collision_54", self, other);
  c.with(game::kOther, [&] { game::Explode(c); });
}

void zbl_Object_obj_stomp_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stomp_Create_0", self, other);
  Drift(c, -16, -1);
  Drift(c, 0, 1);
  Play(c, snd_stomp2);
  c.set(V_image_speed, 0.5);
  c.set(V_hitpoint, 0);
}

void zbl_Object_obj_stomp_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stomp_Collision_290", self, other);
  if (Hittable(c)) c.userEventOf(game::kOther, 0);
}

void zbl_Object_obj_stomp_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_stomp_Other_7", self, other);
  c.call(F_instance_destroy);
}
