// Lava and quicksand: lava hits the player for its whole health in every step of contact and
// lights the dark; quicksand slows a fall to half a pixel a step and lets a fresh jump hop out.
#include "game/common/Actions.h"
#include "game/common/Keys.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kShift;

namespace {

constexpr double kLavaDamage = 25;
constexpr double kLavaAnimation = 0.15;
constexpr double kHop = -3.85;
constexpr double kSinkLimit = 0.5;

Value LavaLight(Code& c) { return c.call(F_make_colour_rgb, {64, 40, 16}); }

}  // namespace

void zbl_Object_obj_lava_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lava_Create_0", self, other);
  c.set(V_image_speed, kLavaAnimation);
}

// The hit clears the player's invincibility first, so it always lands.
void zbl_Object_obj_lava_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lava_Collision_0", self, other);
  c.with(game::kOther, [&] {
    c.set(V_damage, kLavaDamage);
    c.set(V_invincible, 0);
    c.userEvent(0);
  });
}

void zbl_Object_obj_lava_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lava_Other_24", self, other);
  game::EmitLight(c, spr_megadark, LavaLight(c));
}

// One light over every second cell of the top row, from the first.
void zbl_Object_obj_lava_stretch_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lava_stretch_Other_24", self, other);
  Value colour = LavaLight(c), width = c.get(V_image_xscale);
  double x = c.get(V_x).real() + 8 - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() + 8 - c.getAt(V_view_yview, 0).real();
  for (double i = 0; Value(i) < width; i += 2)
    c.call(F_draw_sprite_ext, {spr_megadark, 0, x + 16 * i, y, 1, 1, 0, colour, 1});
}

// Only the top row is drawn.
void zbl_Object_obj_lava_stretch_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lava_stretch_Draw_0", self, other);
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index), width = c.get(V_image_xscale);
  double x = c.get(V_x).real();
  for (double i = 0; Value(i) < width; ++i) c.call(F_draw_sprite, {sprite, frame, x + 16 * i, c.get(V_y)});
}

void zbl_Object_obj_quicksand_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quicksand_Create_0", self, other);
  c.set(V_image_speed, kLavaAnimation);
}

// Sand under sand shows no surface.
void zbl_Object_obj_quicksand_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quicksand_Other_4", self, other);
  double x = c.get(V_x).real() + 8, y = c.get(V_y).real() - 8;
  if (game::PositionMeets(c, x, y, obj_quicksand)) c.set(V_sprite_index, spr_quicksand2);
}

// A fresh jump press hops out; a fall is slowed to half a pixel a step.
void zbl_Object_obj_quicksand_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quicksand_Collision_0", self, other);
  Value player = game::kOther;
  c.setOf(player, V_stompstyle, 0);
  if (!NumberIs(c.of(player, V_jumpnow), 1) && c.call(F_keyboard_check_pressed, {kShift}).truth()) {
    game::Play(c, snd_jump);
    c.setOf(player, V_vspeed, kHop);
    c.setOf(player, V_jumpnow, 1);
    c.call(F_keyboard_clear, {kShift});
  }
  if (c.of(player, V_vspeed) > Value(kSinkLimit)) c.setOf(player, V_vspeed, kSinkLimit);
}

// The surface row, and the sand below it in every lower row; all cells show one frame.
void zbl_Object_obj_quicksand_stretch_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quicksand_stretch_Draw_0", self, other);
  Value frame = c.get(V_image_index), width = c.get(V_image_xscale), depth = c.get(V_image_yscale);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  for (double i = 0; Value(i) < width; ++i) {
    c.call(F_draw_sprite, {spr_quicksand, frame, x + 16 * i, y});
    for (double j = 1; Value(j) < depth; ++j) c.call(F_draw_sprite, {spr_quicksand2, frame, x + 16 * i, y + 16 * j});
  }
}
