// The mecha koopa and the bob-omb: armoured walkers that, once beaten, leave a form to carry.
#include "game/common/Armoured.h"
#include "game/common/Enemy.h"
#include "game/common/Held.h"
#include "game/common/Script.h"

using game::Code;

namespace {

// The enemy's own hit, then its held form once beaten.
void HitLeavingHeldForm(Code& c, int32_t held) {
  c.call(F_event_inherited);
  game::LeaveHeldForm(c, held);
}

}  // namespace

void zbl_Object_obj_mechakoopa_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_Create_0", self, other);
  game::ArmouredWalker(c, 50);
}

// Walks as every enemy does and turns back at ledges.
void zbl_Object_obj_mechakoopa_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_Step_0", self, other);
  c.call(F_event_inherited);
  c.userEvent(6);
}

void zbl_Object_obj_mechakoopa_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_Other_10", self, other);
  HitLeavingHeldForm(c, obj_mechakoopa_hold);
}

void zbl_Object_obj_mechakoopa_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_bobomb_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_Create_0", self, other);
  game::ArmouredWalker(c, 60);
}

void zbl_Object_obj_bobomb_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_Other_10", self, other);
  HitLeavingHeldForm(c, obj_bobomb_hold);
}

void zbl_Object_obj_bobomb_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_Other_11", self, other);
  game::BodyParts(c, spr_bobomb_parts, {2, 2});
}

void zbl_Object_obj_bobomb_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_Draw_0", self, other);
  game::FacingDraw(c);
}
