// Scenery and fixed hazards: the zoda houses, the vine, the muncher and jelectro with their hurting
// parts, and the zoda corpse that bursts into pieces.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;

namespace {

constexpr double kSceneryAnimation = 0.15;

// Animates, and adds a hurting part at the own place moved by dy.
void HurtingBlock(Code& c, int32_t hurt, double dy) {
  c.set(V_image_speed, kSceneryAnimation);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y).real() + dy, hurt});
}

}  // namespace

// The frame the catalogue chose stays.
void zbl_Object_obj_zodahouse_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zodahouse_Create_0", self, other);
  c.set(V_image_speed, 0);
}

void zbl_Object_obj_zodacorpse_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zodacorpse_Create_0", self, other);
  game::BodyParts(c, spr_zoda_parts, {0, 1, 2, 2, 3, 3});
  game::BodyParts(c, spr_organs, {0, 1, 2, 3, 4, 4});
  game::Destroy(c);
}

void zbl_Object_obj_vine_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vine_Create_0", self, other);
  c.set(V_image_speed, kSceneryAnimation);
}

// The hurting line lies on the row just above the muncher's top.
void zbl_Object_obj_muncher_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_muncher_Create_0", self, other);
  HurtingBlock(c, obj_hurtsolid, -16);
}

// The hurting square reaches one pixel past the cell on every side.
void zbl_Object_obj_jelectro_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jelectro_Create_0", self, other);
  HurtingBlock(c, obj_hurtsolid2, 0);
}
