// Ice blocks: solid cells with a slippery top that melt into smoke and release what was frozen in
// them (a coin, a muncher, a morvel, or nothing).
#include <utility>

#include "game/common/Actions.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

// A new object at the block's place.
Value Release(Code& c, int32_t object) { return c.call(F_instance_create, {c.get(V_x), c.get(V_y), object}); }

// The first instance's frame of the object, taken by the released one.
void SameFrameAsFirst(Code& c, const Value& released, int32_t object) {
  c.setOf(released, V_image_index, c.of(object, V_image_index));
}

void Slippery(Code& c, double xscale) {
  Value slip = Release(c, obj_slippery);
  c.set(V_myslip, slip);
  if (xscale != 1) c.setOf(slip, V_image_xscale, xscale);
}

}  // namespace

void zbl_Object_obj_icecoin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_icecoin_Create_0", self, other);
  Slippery(c, 1);
}

// The slippery strip lives as long as the block.
void zbl_Object_obj_icecoin_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_icecoin_Destroy_0", self, other);
  c.with(c.get(V_myslip), [&] { game::Destroy(c); });
}

// The melt: a coin showing the first coin's frame.
void zbl_Object_obj_icecoin_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_icecoin_Other_10", self, other);
  SameFrameAsFirst(c, Release(c, obj_coin), obj_coin);
  game::Smoke(c);
  game::Destroy(c);
}

void zbl_Object_obj_ice_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ice_Other_10", self, other);
  game::Smoke(c);
  game::Destroy(c);
}

void zbl_Object_obj_ice_big_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ice_big_Create_0", self, other);
  Slippery(c, 2);
}

// A puff on each of its four cells, nothing released.
void zbl_Object_obj_ice_big_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ice_big_Other_10", self, other);
  for (auto [dx, dy] : {std::pair{0, 0}, {16, 0}, {0, 16}, {16, 16}}) game::Smoke(c, dx, dy);
  game::Destroy(c);
}

void zbl_Object_obj_icemuncher_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_icemuncher_Other_10", self, other);
  Value muncher = Release(c, obj_muncher);
  c.setOf(muncher, V_sprite_index, spr_muncher_b);
  SameFrameAsFirst(c, muncher, obj_muncher);
  game::Smoke(c);
  game::Destroy(c);
}

void zbl_Object_obj_icemorvel_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_icemorvel_Other_10", self, other);
  c.setOf(Release(c, obj_mushroom), V_image_index, 1);
  game::Smoke(c);
  game::Destroy(c);
}
