// The tense music layer under ghosts, the level-cleared sequence, the hurting strips and the room-wide water.
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kWhite;

namespace {

constexpr double kGuiCentre = 192;
constexpr int32_t kCountStart = 540;  // nine silent seconds before the coin count
constexpr int32_t kTick = 4;

// Coins into the score, the larger steps first; every coin is worth 100.
void CountCoins(Code& c) {
  double coins = Code::global(V_coins).real();
  double taken = Value(coins) > Value(200) ? 100 : Value(coins) > Value(10) ? 10 : 1;
  Code::setGlobal(V_coins, coins - taken);
  c.add(V_score, taken * 100);
}

}  // namespace

void zbl_Object_obj_suspense_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_suspense_Create_0", self, other);
  c.set(V_suspense, -1);
  c.set(V_obj, obj_ghost);
  c.setAlarm(0, 4);
}

void zbl_Object_obj_suspense_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_suspense_Alarm_0", self, other);
  c.set(V_suspense, 0);
}

// Starts the layer when a ghost comes into view, stops it when none is left there.
void zbl_Object_obj_suspense_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_suspense_Step_2", self, other);
  double x = c.getAt(V_view_xview, 0).real(), y = c.getAt(V_view_yview, 0).real();
  double w = c.getAt(V_view_wview, 0).real(), h = c.getAt(V_view_hview, 0).real();
  bool seen = game::InRect(c, x, y, x + w, y + h, c.get(V_obj));
  if (NumberIs(c.get(V_suspense), 0)) {
    if (!seen) return;
    game::PlayLooping(c, snd_horror2, 1);
    c.set(V_suspense, 1);
  } else if (!seen) {
    game::StopSound(c, snd_horror2);
    c.set(V_suspense, 0);
  }
}

void zbl_Object_obj_suspense_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_suspense_Other_5", self, other);
  if (NumberIs(c.get(V_suspense), 1)) game::StopSound(c, snd_horror2);
}

// The goal is reached: the player is frozen, the music silenced and the goal song played.
void zbl_Object_obj_levelender_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelender_Create_0", self, other);
  c.set(V_ready, 0);
  c.with(obj_levelmanager, [&] { c.userEvent(3); });
  c.with(obj_zazev, [&] {
    c.set(V_invincible, 1);
    c.set(V_disablecontrols, 1);
  });
  c.call(F_audio_play_sound, {snd_flagsong, 1, false});
  c.setAlarm(0, kCountStart);
  Code::setGlobal(V_clear, 1);
}

// One tick of the coin count; when no coin is left, the level may be left.
void zbl_Object_obj_levelender_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelender_Alarm_0", self, other);
  if (Code::global(V_coins) <= Value(0)) {
    game::Play(c, snd_powershot);
    c.set(V_ready, 1);
    return;
  }
  game::StopSound(c, snd_coin);
  game::Play(c, snd_coin);
  c.setAlarm(0, kTick);
  CountCoins(c);
}

void zbl_Object_obj_levelender_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelender_Draw_64", self, other);
  c.call(F_draw_set_halign, {1});
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_set_colour, {c.call(F_make_colour_rgb, {248, 192, 40})});
  c.call(F_draw_text_transformed, {kGuiCentre, 36, "Level Cleared!", 2, 2, 0});
  c.call(F_draw_set_colour, {kWhite});
  c.call(F_draw_text, {kGuiCentre, 60, Code::global(V_levelname)});
  if (NumberIs(c.get(V_ready), 1)) c.call(F_draw_text, {kGuiCentre, 184, "Press any button to continue."});
  c.call(F_draw_set_halign, {0});
}

// Any key, once the count is done, leaves the level.
void zbl_Object_obj_levelender_KeyPress_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelender_KeyPress_1", self, other);
  if (NumberIs(c.get(V_ready), 1)) c.script(zbl_Script_scr_return);
}

// Hurts the player on every step of contact, unless it rides the shoe well above the strip.
void zbl_Object_obj_hurtsolid_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hurtsolid_Collision_0", self, other);
  if (NumberIs(Code::global(V_vuruz), 2) && c.of(game::kOther, V_y) <= Value(c.get(V_y).real() - 11)) return;
  c.with(game::kOther, [&] {
    c.set(V_damage, 3);
    c.userEvent(0);
  });
}

// Water over the whole room, from 96 pixels above its top.
void zbl_Object_obj_fillwater_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fillwater_Create_0", self, other);
  c.set(V_x, 0);
  c.set(V_y, -96);
  c.set(V_image_xscale, c.get(V_room_width).real() / 16);
  c.set(V_image_yscale, c.get(V_room_height).real() / 16 + 6);
}
