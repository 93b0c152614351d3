// The note blocks: plain, yellow and warp, each with its hidden form. A landing player is launched;
// a jump from below bumps the block; an item leaves when the block is back in place.
#include "game/common/Actions.h"
#include "game/world/blocks/Blocks.h"

using blocks::Play;
using blocks::kNothing;
using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kLaunch = -5.2;
constexpr double kHighLaunch = -6.7;
constexpr double kSproutSpeed = 0.5;

// Shift is still held from the bounce that the player's own user event 1 has just made.
bool JumpHeld(Code& c) { return NumberIs(c.get(V_jumpnow), 1); }

// The plain launch: the spring sound only with Shift held.
void PlainLaunch(Code& c) {
  c.with(obj_zazev, [&] {
    game::PlayerBounce(c, kLaunch);
    if (JumpHeld(c)) Play(c, snd_spring);
  });
}

// The hidden kind, jumped into from below, becomes the visible one already bumped.
void Reveal(Code& c, int32_t visible, const Value& sprout) {
  if (!blocks::CameUpFromBelow(c)) return;
  blocks::BouncingInPlace(c, visible, sprout, false);
  c.call(F_instance_destroy);
}

}  // namespace

void zbl_Object_obj_noteblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_Create_0", self, other);
  c.set(V_sprout, kNothing);
  blocks::AtRest(c, 0.15);
}

// A jump from below bumps it; a player on top pushes it down and is launched.
void zbl_Object_obj_noteblock_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_Step_0", self, other);
  if (!NumberIs(c.get(V_ready), 0)) return;
  // Both strips below lie in this one: mostly no player is near, and one query tells.
  game::Box near = game::BoxOf(c);
  if (!blocks::PlayerIn(c, near.left, near.top - 1, near.right, near.bottom + 1)) return;
  if (blocks::JumpedAtUnderside(c)) {
    game::StartBounce(c);
    return;
  }
  game::Box b = game::BoxOf(c);
  if (!blocks::PlayerIn(c, b.left, b.top - 1, b.right, b.top)) return;
  c.set(V_ready, 1);
  c.set(V_vspeed, 2);
  c.setAlarm(2, 4);
  Play(c, snd_bump);
  c.userEvent(1);
}

void zbl_Object_obj_noteblock_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_Alarm_2", self, other);
  c.setAlarm(1, 4);
  c.set(V_vspeed, -2);
}

// Back in place: the item leaves, downwards when the block comes back up from a push.
void zbl_Object_obj_noteblock_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_Alarm_1", self, other);
  c.set(V_y, c.get(V_ystart));
  c.set(V_ready, 0);
  Value sprout = c.get(V_sprout);
  if (!NumberIs(sprout, kNothing)) {
    Value item = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_powerupsprout});
    Value sprite = c.script(zbl_Script_scr_constant_get_sprite, {sprout});
    bool pushed = NumberIs(c.get(V_vspeed), -2);
    c.with(item, [&] {
      c.set(V_sprite_index, sprite);
      if (NumberIs(c.get(V_vspeed), -kSproutSpeed) && pushed) c.set(V_vspeed, kSproutSpeed);
    });
    c.set(V_sprout, kNothing);
  }
  c.set(V_vspeed, 0);
}

void zbl_Object_obj_noteblock_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_Other_11", self, other);
  PlainLaunch(c);
}

void zbl_Object_obj_noteblock_yellow_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_yellow_Other_11", self, other);
  c.with(obj_zazev, [&] {
    game::PlayerBounce(c, kLaunch);
    if (!JumpHeld(c)) return;
    Play(c, snd_superspring);
    c.set(V_vspeed, kHighLaunch);
  });
}

// With Shift held on a warp room's cell the player leaves the section by the launch.
void zbl_Object_obj_noteblock_warp_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_warp_Other_11", self, other);
  Value room = c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_warproom});
  if (!game::Found(room)) {
    PlainLaunch(c);
    return;
  }
  Value dest = c.of(room, V_my_dest), section = c.of(room, V_my_section);
  c.with(obj_zazev, [&] {
    game::PlayerBounce(c, kLaunch);
    if (!JumpHeld(c)) return;
    Play(c, snd_spring);
    Value launched = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_warpnoteblock});
    Value direct = c.get(V_direct), holding = c.get(V_holding);
    c.with(launched, [&] {
      c.set(V_direct, direct);
      c.set(V_holding, holding);
      c.set(V_my_dest, dest);
      c.set(V_my_section, section);
    });
    c.call(F_instance_destroy);
  });
}

// ---------------------------------------------------------------------------------------------
// Hidden note blocks

void zbl_Object_obj_noteblock_hidden_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_hidden_Create_0", self, other);
  c.set(V_sprout, kNothing);
}

void zbl_Object_obj_noteblock_hidden_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_noteblock_hidden_Collision_0", self, other);
  Reveal(c, obj_noteblock, c.get(V_sprout));
}

void zbl_Object_obj_yellownoteblock_hidden_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_yellownoteblock_hidden_Collision_0", self, other);
  Reveal(c, obj_noteblock_yellow, kNothing);
}

void zbl_Object_obj_warpnoteblock_hidden_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpnoteblock_hidden_Collision_0", self, other);
  Reveal(c, obj_noteblock_warp, kNothing);
}
