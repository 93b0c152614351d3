// Item modifiers in play: the modifier on a block's, bubble's or spawner's cell hands it its item
// and goes; a brick, flip block or bump block is first replaced by a question block of its look.
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kMorvel = 3, kPoison = -20, kStar = -21, kBeanstalk = -28;

// The other instance holds the item from now on.
void Give(Code& c) {
  c.setOf(game::kOther, V_sprout, c.get(V_modify));
  c.call(F_instance_destroy);
}

// The slot of a triple block under the modifier's cell: right, middle, else left.
void GiveToTriple(Code& c) {
  Value x = c.get(V_x);
  double left = c.of(game::kOther, V_x).real();
  int slot = x == Value(left + 32) ? 2 : x == Value(left + 16) ? 1 : 0;
  Value modify = c.get(V_modify);
  c.with(game::kOther, [&] { c.setAt(V_sprout, slot, modify); });
  c.call(F_instance_destroy);
}

// The block becomes a question block that keeps its look; the modifier stays for it.
void StandIn(Code& c, int32_t sprite, bool stopped) {
  c.with(game::kOther, [&] {
    Value block = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_block});
    c.with(block, [&] {
      c.set(V_sprite_index, sprite);
      if (stopped) c.set(V_image_speed, 0);
    });
    c.call(F_instance_destroy);
  });
}

}  // namespace

void zbl_Object_obj_cc_modifier_Collision_31(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_31", self, other);
  Give(c);
}

void zbl_Object_obj_cc_modifier_Collision_35(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_35", self, other);
  Give(c);
}

void zbl_Object_obj_cc_modifier_Collision_36(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_36", self, other);
  GiveToTriple(c);
}

void zbl_Object_obj_cc_modifier_Collision_37(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_37", self, other);
  GiveToTriple(c);
}

void zbl_Object_obj_cc_modifier_Collision_38(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_38", self, other);
  Give(c);
}

void zbl_Object_obj_cc_modifier_Collision_39(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_39", self, other);
  Give(c);
}

void zbl_Object_obj_cc_modifier_Collision_48(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_48", self, other);
  StandIn(c, spr_block_bump, false);
}

void zbl_Object_obj_cc_modifier_Collision_49(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_49", self, other);
  StandIn(c, spr_brick, false);
}

void zbl_Object_obj_cc_modifier_Collision_56(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_56", self, other);
  StandIn(c, spr_flipblock, true);
}

void zbl_Object_obj_cc_modifier_Collision_57(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_57", self, other);
  Give(c);
}

void zbl_Object_obj_cc_modifier_Collision_58(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_58", self, other);
  Give(c);
}

// An item bubble takes every item but the beanstalk.
void zbl_Object_obj_cc_modifier_Collision_219(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_219", self, other);
  Value modify = c.get(V_modify);
  if (!NumberIs(modify, kBeanstalk)) {
    c.with(game::kOther, [&] {
      c.set(V_item, modify);
      c.set(V_sprite, c.script(zbl_Script_scr_constant_get_sprite, {c.get(V_item)}));
    });
  }
  c.call(F_instance_destroy);
}

// A spawner makes mushrooms, poison or stars instead of zodas; other items leave it as it is.
void zbl_Object_obj_cc_modifier_Collision_255(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_modifier_Collision_255", self, other);
  Value modify = c.get(V_modify);
  const struct {
    double item;
    int32_t object;
  } made[] = {{kMorvel, obj_mushroom}, {kPoison, obj_poison}, {kStar, obj_star}};
  for (const auto& m : made) {
    if (!NumberIs(modify, m.item)) continue;
    c.setOf(game::kOther, V_obj, m.object);
    break;
  }
  c.call(F_instance_destroy);
}
