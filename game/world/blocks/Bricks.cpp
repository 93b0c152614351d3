// Blocks that break or give way: the gray blocks and what breaks each, the plain brick, the
// coloured bricks the player pulls out, and the flip block.
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/world/blocks/Blocks.h"

using blocks::Play;
using game::Code;
using game::NumberIs;
using game::Value;
using game::kControl;

namespace {

// A gray block breaking with the bump sound first.
void BumpAndBreak(Code& c) {
  Play(c, snd_bump);
  c.userEvent(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Gray blocks

void zbl_Object_obj_starblock_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_starblock_Step_0", self, other);
  game::Box b = game::BoxOf(c);
  if (game::InRect(c, b.left - 2, b.top - 2, b.right + 2, b.bottom + 2, obj_invincibility)) BumpAndBreak(c);
}

void zbl_Object_obj_hammerblock_Collision_339(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerblock_Collision_339", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_bombblock_Collision_381(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombblock_Collision_381", self, other);
  BumpAndBreak(c);
}

// Only a moving shell beside the block breaks it, through the bumper its hit made.
void zbl_Object_obj_shellblock_Collision_385(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_shellblock_Collision_385", self, other);
  game::Box b = game::BoxOf(c);
  Value shell = game::RectFind(c, b.left - 4, b.top, b.right + 4, b.bottom, obj_shell);
  if (game::Found(shell) && !NumberIs(c.of(shell, V_hspeed), 0)) c.userEvent(0);
}

void zbl_Object_obj_switchblock_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_switchblock_Step_0", self, other);
  game::Box b = game::BoxOf(c);
  if (!blocks::PlayerIn(c, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1)) return;
  if (NumberIs(c.of(obj_levelmanager, V_switchon), 1)) BumpAndBreak(c);
}

// Broken by the shoe's rider falling onto it, who bounces off.
void zbl_Object_obj_raroreblock_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_raroreblock_Step_0", self, other);
  if (!NumberIs(Code::global(V_vuruz), 2) || !game::Exists(c, obj_zazev)) return;
  Value vspeed = c.of(obj_zazev, V_vspeed);
  if (!game::Above(vspeed, 0)) return;
  Value at = {c.get(V_y).real() - 2.5 * vspeed.real()};
  if (!game::MeetsAt(c, c.get(V_x), at, obj_zazev)) return;
  c.userEventOf(obj_zazev, 1);
  BumpAndBreak(c);
}

// ---------------------------------------------------------------------------------------------
// Brick: breaks four steps into its bump.

namespace {

// At rest on a solid marked as a brick's, for the shots that pass through bricks.
void BrickAtRest(Code& c, double imageSpeed) { c.setOf(blocks::AtRest(c, imageSpeed), V_sprite_index, spr_brick); }

}  // namespace

void zbl_Object_obj_brick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brick_Create_0", self, other);
  BrickAtRest(c, 0.15);
}

void zbl_Object_obj_brick_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_brick_Alarm_0", self, other);
  Play(c, snd_break);
  game::Shards(c, -1);
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// Coloured bricks: Control pressed on or beside one pulls it out into the player's hands.

namespace {

void Coloured(Code& c, double imageSpeed, int32_t throwsprite) {
  c.set(V_image_speed, imageSpeed);
  c.set(V_throwsprite, throwsprite);
}

}  // namespace

void zbl_Object_obj_bluebrick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bluebrick_Create_0", self, other);
  Coloured(c, 0.15, spr_bluebrick_th);
}

void zbl_Object_obj_redbrick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_redbrick_Create_0", self, other);
  Coloured(c, 0.15, spr_redbrick_th);
}

void zbl_Object_obj_greenbrick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_greenbrick_Create_0", self, other);
  Coloured(c, 0.15, spr_greenbrick_th);
}

void zbl_Object_obj_bombbrick_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbrick_Create_0", self, other);
  Coloured(c, 0.15, spr_bombbrick_th);
}

void zbl_Object_obj_grenadeblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenadeblock_Create_0", self, other);
  Coloured(c, 0, spr_bomb);
}

void zbl_Object_obj_mblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mblock_Create_0", self, other);
  Coloured(c, 0, spr_mblock);
}

void zbl_Object_obj_bluebrick_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bluebrick_Step_0", self, other);
  if (!c.call(F_keyboard_check_pressed, {kControl}).truth()) return;
  game::Box b = game::BoxOf(c);
  if (!blocks::PlayerIn(c, b.left - 2, b.top - 1, b.right + 2, b.bottom - 2)) return;
  if (!c.script(zbl_Script_scr_canhold).truth()) return;
  Value player = obj_zazev;
  Value brick = c.call(F_instance_create, {c.of(player, V_x), c.of(player, V_y).real() + 16, obj_thrownbrick});
  Value sprite = c.get(V_throwsprite);
  c.with(brick, [&] {
    c.set(V_sprite_index, sprite);
    c.userEvent(15);
  });
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------------------------------------
// Flip block: spins through at least eight animation cycles after its bump, passable meanwhile.

void zbl_Object_obj_flipblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flipblock_Create_0", self, other);
  BrickAtRest(c, 0);
  c.set(V_flips, 0);
}

void zbl_Object_obj_flipblock_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flipblock_Alarm_1", self, other);
  blocks::PutBack(c);
  c.set(V_image_speed, 0.15);
  c.set(V_flips, 8);
  c.with(c.get(V_mysolid), [&] { c.call(F_instance_destroy); });
}

// Solid again at the first cycle's end past the count that finds the player out of the cell.
void zbl_Object_obj_flipblock_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flipblock_Other_7", self, other);
  Value flips = c.get(V_flips);
  if (game::Above(flips, 0)) c.set(V_flips, flips.real() - 1);
  if (game::Above(c.get(V_flips), 0)) return;
  if (game::MeetsHere(c, obj_zazev)) return;
  c.set(V_image_index, 0);
  BrickAtRest(c, 0);
}
