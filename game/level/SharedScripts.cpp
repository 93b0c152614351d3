// Scripts many objects share: picking things up, item constants and sprites, debris, an enemy's line
// of sight, lights, the counting puzzle, tiles on a section's edge, and named destinations.
#include <cmath>
#include <string>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"

using game::Code;
using game::Script;
using game::NumberIs;
using game::Value;
using game::kControl;

namespace {

constexpr double kNoTile = -1;

// Item constants and the sprites of the items they name; `object` is what the sprite becomes
// (-1: nothing), with `showSprite` for the shoes that show their own sprite.
struct CarriedItem {
  double constant;
  int32_t sprite;
  int32_t object;
  bool showSprite;
};
const CarriedItem kItems[] = {
    {3, spr_mushroom, obj_mushroom, false},
    {-14, spr_raroreshoe, obj_getshoe, false},
    {-15, spr_zavodashoe, obj_getshoe, true},
    {-16, spr_vazereshoe, obj_getshoe, true},
    {-17, spr_zudazoshoe, obj_getshoe, true},
    {-20, spr_poison, obj_poison, false},
    {-21, spr_star, obj_star, false},
    {-22, spr_key, obj_key, false},
    {-23, spr_spring, obj_spring, false},
    {-24, spr_spring_super, obj_spring_super, false},
    {-25, spr_pswitch, obj_pswitch, false},
    {-26, spr_eswitch, obj_eswitch, false},
    {-27, spr_propellerblock, obj_propellerblock, false},
    {-28, spr_beanstalk, -1, false},
};

const CarriedItem* ItemOfSprite(double sprite) {
  for (const CarriedItem& item : kItems)
    if (item.sprite == sprite) return &item;
  return nullptr;
}

const char* const kPuzzles[] = {
    "the number of bookshelves in the hallway",
    "the number of jars in the dining room",
    "the number of torches in the dining room",
    "the number of back facing chairs in the hallway",
    "the number of tables in the dining room",
    "the number of chairs in the library",
    "the number of books in each bookshelf in the library",
    "the number of jars in the hallway",
    "the number of torches in the hallway",
    "the number of tables in the hallway",
};

// A number cut to a whole number toward zero; a value that is no number stays as it is.
Value Whole(const Value& v) { return v.isNumber() ? Value(std::trunc(v.real())) : v; }

bool TileAt(Code& c, double x, double y) {
  for (double depth : {9.0, 12.0})
    if (c.call(F_tile_layer_find, {depth, x, y}).real() != kNoTile) return true;
  return false;
}

}  // namespace

// Whether the player may take something in hand now.
void zbl_Script_scr_canhold(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_canhold", self, other, result, argc, args);
  if (!Exists(s, obj_zazev)) return;
  if (!s.call(F_keyboard_check, {kControl}).truth()) return;
  Value player = obj_zazev;
  bool free = NumberIs(s.of(player, V_holding), 0) && NumberIs(s.of(player, V_isduck), 0);
  Value state = s.of(player, V_state);
  free = free && game::Below(state, 3);
  free = free && NumberIs(s.of(player, V_stompstyle), 0) && NumberIs(s.of(player, V_disablecontrols), 0);
  s.ret(free ? 1 : 0);
}

void zbl_Script_scr_constant_get_sprite(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                        RValue** args) {
  Script s("zbl_Script_scr_constant_get_sprite", self, other, result, argc, args);
  Value constant = Whole(s.arg(0));
  for (const CarriedItem& item : kItems)
    if (constant.isNumber() && constant.real() == item.constant) return s.ret(item.sprite);
  s.ret(-1);
}

void zbl_Script_scr_sprite_get_constant(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                        RValue** args) {
  Script s("zbl_Script_scr_sprite_get_constant", self, other, result, argc, args);
  Value sprite = Whole(s.arg(0));
  const CarriedItem* item = sprite.isNumber() ? ItemOfSprite(sprite.real()) : nullptr;
  s.ret(item ? item->constant : -1);
}

// Turns a released item sprite into its object at (x, y); 0 when the sprite makes nothing.
void zbl_Script_scr_sprite_make_object(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                       RValue** args) {
  Script s("zbl_Script_scr_sprite_make_object", self, other, result, argc, args);
  Value sprite = s.arg(2);
  const CarriedItem* item = sprite.isNumber() ? ItemOfSprite(sprite.real()) : nullptr;
  if (!item || item->object < 0) return;
  Value made = s.call(F_instance_create, {s.arg(0), s.arg(1), item->object});
  if (item->showSprite) s.setOf(made, V_sprite_index, item->sprite);
  s.ret(made);
}

// Debris: one obj_bodypart per frame argument, from the middle of the instance's box.
void zbl_Script_scr_make_bodyparts(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                   RValue** args) {
  Script s("zbl_Script_scr_make_bodyparts", self, other, result, argc, args);
  Value source = s.arg(0);
  if (!Exists(s, source)) return;
  for (int32_t i = 2; i < s.count(); ++i) {
    double left = s.of(source, V_bbox_left).real(), right = s.of(source, V_bbox_right).real();
    double top = s.of(source, V_bbox_top).real(), bottom = s.of(source, V_bbox_bottom).real();
    Value piece = s.call(F_instance_create, {left + (right - left) / 2, top + (bottom - top) / 2, obj_bodypart});
    s.setOf(piece, V_sprite_index, s.arg(1));
    s.setOf(piece, V_image_index, s.arg(i));
    s.setOf(piece, V_speed, s.of(piece, V_speed).real() + s.of(source, V_speed).real());
  }
}

// Whether the enemy faces the player with no solid top or slope on the line between them.
void zbl_Script_scr_enemy_sees_player(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                      RValue** args) {
  Script s("zbl_Script_scr_enemy_sees_player", self, other, result, argc, args);
  Value enemy = s.arg(0);
  if (!Exists(s, obj_zazev) || !Exists(s, enemy)) return;
  Value player = obj_zazev;
  Value direct = s.of(enemy, V_direct);
  Value px = s.of(player, V_x), ex = s.of(enemy, V_x);
  bool facing = (NumberIs(direct, 1) && px > ex) || (NumberIs(direct, -1) && px < ex);
  if (!facing) return;
  Value y1 = s.of(enemy, V_bbox_top).real() + 2, y2 = s.of(player, V_bbox_top).real() + 2;
  for (int32_t blocker : {obj_solidtop, obj_slopeparent})
    if (s.call(F_collision_line, {ex, y1, px, y2, blocker, false, false}).real() != game::kNoone) return;
  s.ret(1);
}

// Draws one light into the light manager's view-sized surface.
void zbl_Script_scr_emit_light(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_emit_light", self, other, result, argc, args);
  Value inst = s.arg(0);
  double cx, cy;
  if (game::NumberIs(inst, s.get(V_id).real())) {  // the usual caller, lighting itself: its box in one read
    game::Box b = game::BoxOf(s);
    cx = (b.left + b.right) / 2;
    cy = (b.top + b.bottom) / 2;
  } else {
    cx = (s.of(inst, V_bbox_left).real() + s.of(inst, V_bbox_right).real()) / 2;
    cy = (s.of(inst, V_bbox_top).real() + s.of(inst, V_bbox_bottom).real()) / 2;
  }
  game::DrawLight(s, cx, cy, s.arg(1), s.arg(2));
}

void zbl_Script_scr_countpuzz(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_countpuzz", self, other, result, argc, args);
  Value n = Whole(s.arg(0));
  if (n.isNumber() && n.real() >= 0 && n.real() <= 9) s.ret(kPuzzles[int(n.real())]);
}

// Whether a tile lies in the section's last column (rows 0 to height, one below the section).
void zbl_Script_scr_check_tiles_right(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                      RValue** args) {
  Script s("zbl_Script_scr_check_tiles_right", self, other, result, argc, args);
  double width = s.arg(0).real(), height = s.arg(1).real();
  for (double row = 0; row <= height; ++row)
    if (TileAt(s, (width - 1) * 16, row * 16)) return s.ret(1);
}

// Whether a tile lies in the section's last row (columns 0 to width).
void zbl_Script_scr_check_tiles_down(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                     RValue** args) {
  Script s("zbl_Script_scr_check_tiles_down", self, other, result, argc, args);
  double width = s.arg(0).real(), height = s.arg(1).real();
  for (double column = 0; column <= width; ++column)
    if (TileAt(s, column * 16, (height - 1) * 16)) return s.ret(1);
}

// The id of the first destination modifier named so, or noone.
void zbl_Script_scr_find_marker(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_find_marker", self, other, result, argc, args);
  Value name = s.arg(0), found = game::kNoone;
  s.with(obj_cc_dest, [&]() -> bool {
    Value text = s.get(V_cc_text);
    if (text.isText() && name.isText() && text.text() == name.text()) {
      found = s.get(V_id);
      return false;
    }
    return true;
  });
  s.ret(found);
}
