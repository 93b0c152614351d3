// The nipper: stands where it lands, faces the player and hops straight up when the player passes
// above it close by.
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::Standing;
using game::Value;

namespace {

constexpr double kAirGravity = 0.35;
constexpr double kNipperReach = 20;  // the player strictly within this much to either side sets off a hop
constexpr double kHop = -6;

// Standing with the player above it within reach.
bool Hops(Code& c) { return Standing(c) && game::PlayerHigherWithin(c, kNipperReach); }

}  // namespace

void zbl_Object_obj_nipper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nipper_Create_0", self, other);
  game::WalkerContract(c, 1, 50);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_nipper_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nipper_Step_0", self, other);
  c.call(F_event_inherited);
  if (Standing(c))
    c.set(V_sprite_index, spr_nipper);
  else
    c.set(V_gravity, kAirGravity);
  if (!game::Exists(c, obj_zazev)) return;
  c.set(V_direct, game::PlayerLeftOrLevel(c) ? -1 : 1);
  if (!Hops(c)) return;
  c.set(V_sprite_index, spr_nipper_jump);
  c.set(V_vspeed, kHop);
  c.add(V_y, -1);
}

void zbl_Object_obj_nipper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nipper_Other_11", self, other);
  game::BodyParts(c, spr_nipper_parts, {0, 1});
}

void zbl_Object_obj_nipper_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_nipper_Draw_0", self, other);
  game::FacingDraw(c);
}
