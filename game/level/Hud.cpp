// The level manager's heads-up display (health, ammunition, score, coins, run meter, low-health overlay) and its Enter
// key, which opens the pause menu.
#include <string>

#include "game/common/Drawing.h"
#include "game/common/Health.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kAlignLeft;
using game::kAlignRight;
using game::kAlt;
using game::kEnter;
using game::kFullHealth;
using game::kWhite;

namespace {

constexpr double kBarWidth = 182, kBarHeight = 7;

void DrawHudSprite(Code& c, int32_t sprite, const Value& frame, double x, double y, const Value& alpha) {
  c.call(F_draw_sprite_ext, {sprite, frame, x, y, 1, 1, 0, kWhite, alpha});
}

// The left part of a bar sprite, `width` pixels wide.
void BarPart(Code& c, int32_t sprite, double width, double x, double y, double alpha) {
  c.call(F_draw_sprite_part_ext, {sprite, 0, 0, 0, width, kBarHeight, x, y, 1, 1, kWhite, alpha});
}

std::string Text(Code& c, const Value& v) { return c.call(F_string, {v}).text(); }

// The bar frame, and the ammunition gauge and its text while a gun is carried.
void DrawBars(Code& c) {
  Value ammo = Code::global(V_ammo);
  if (NumberIs(ammo, 0)) {
    DrawHudSprite(c, spr_healthbar, 0, 2, 4, 1);
  } else {
    Value maxammo = c.get(V_maxammo);
    DrawHudSprite(c, spr_healthbar, 1, 2, 4, 1);
    // A gun without a full load to divide by shows an empty gauge.
    double share = maxammo.isNumber() && maxammo.real() != 0 ? ammo.real() / maxammo.real() : 0;
    BarPart(c, spr_healthbar_gray, share * kBarWidth, 6, 19, 0.7);
    c.call(F_draw_text, {13, 23, "Ammo: " + Text(c, ammo) + "/" + Text(c, maxammo)});
  }
  Value health = c.get(V_health);
  BarPart(c, spr_healthbar_red, health.real() / kFullHealth * kBarWidth, 6, 7, 1);
  c.call(F_draw_text, {13, 2, "Health: " + Text(c, health) + "/25"});
}

// Score and coins right-aligned on x = 380, the coin icon just left of the coin count.
void DrawCounts(Code& c) {
  c.call(F_draw_set_halign, {kAlignRight});
  c.call(F_draw_text, {380, 4, c.script(zbl_Script_string_add_zeros, {c.get(V_score), 8})});
  std::string coins = Text(c, Code::global(V_coins));
  double width = c.call(F_string_width, {coins}).real();
  DrawHudSprite(c, spr_coinhud, 0, 366 - width, 16, 1);
  c.call(F_draw_text, {380, 16, coins});
}

}  // namespace

void zbl_Object_obj_levelmanager_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Draw_64", self, other);
  if (NumberIs(c.get(V_heart), 1)) DrawHudSprite(c, spr_bloodoverlay, 0, 0, 0, c.get(V_beat));
  c.call(F_draw_set_font, {Code::global(V_font)});
  DrawBars(c);
  DrawCounts(c);
  DrawHudSprite(c, spr_pmeter, c.get(V_pmeter), 303, 203, 1);
  c.call(F_draw_set_halign, {kAlignLeft});
}

// Pauses, unless Alt is held (Alt+Enter is the window's) or the level is being finished.
void zbl_Object_obj_levelmanager_KeyPress_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_KeyPress_13", self, other);
  if (c.call(F_keyboard_check, {kAlt}).truth()) return;
  if (c.call(F_instance_exists, {obj_levelender}).truth()) return;
  c.call(F_instance_create, {0, 0, obj_pausemenu});
  // The menu closes on Enter: the press that opened it must not reach it.
  c.call(F_keyboard_clear, {kEnter});
}
