// The vase: shattered into three shards by the first touch of the player or a ghost.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;

void zbl_Object_obj_vase_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vase_Collision_0", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_vase_Collision_169(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vase_Collision_169", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_vase_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vase_Other_10", self, other);
  game::Play(c, snd_shatter);
  game::BodyParts(c, spr_vase_parts, {0, 1, 2});
  game::Destroy(c);
}
