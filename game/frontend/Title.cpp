// The title screen: one of four scenes, the blinking prompt, the menu music and the bloom shader.
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kAlt;

namespace {

// viewX is the key of a row: the Room Start code compares it with the view position it has just
// set. backgroundY counts only where moveBackground is true, so its 0 in the other rows moves
// nothing.
struct Scene {
  double viewX;
  int32_t background;  // -1: unchanged
  bool moveBackground;
  double backgroundY;
  int red, green, blue;
  bool panser;
};
// The scenes stand 768 apart in one room. Each position offered to F_choose needs a row here, or
// the background and ambient light stay as they were.
const Scene kScenes[] = {
    {0, -1, false, 0, 32, 32, 64, false},
    {768, bg_snow, true, -192, 40, 48, 128, false},
    {1536, bg_desert, true, -400, 32, 32, 64, false},
    {2304, bg_castlewall, false, 0, 111, 0, 15, true},
};

}  // namespace

void zbl_Object_obj_titlescreen_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Create_0", self, other);
  // At 0 the prompt starts hidden and first shows when alarm 0 fires.
  c.set(V_blink, 0);
  c.setAlarm(0, 7);
  // Unlike alarm 0, this one is not set again when it fires, so music and shader start once.
  c.setAlarm(1, 2);
  c.call(F_keyboard_unset_map);
}

void zbl_Object_obj_titlescreen_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Other_4", self, other);
  c.setAt(V_view_xview, 0, c.call(F_choose, {0, 768, 1536, 2304}));
  Value viewX = c.getAt(V_view_xview, 0);
  for (const Scene& s : kScenes) {
    if (!(viewX == Value(s.viewX))) continue;
    if (s.background >= 0) c.setAt(V_background_index, 0, s.background);
    if (s.moveBackground) c.setAt(V_background_y, 0, s.backgroundY);
    c.setOf(obj_lightmanager, V_ambientlight, c.call(F_make_colour_rgb, {s.red, s.green, s.blue}));
    // 2608 is 304 to the right of this scene's view edge at 2304.
    if (s.panser) c.call(F_instance_create, {2608, 128, obj_panser_green});
    break;
  }
}

void zbl_Object_obj_titlescreen_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Alarm_0", self, other);
  // Flips 0 and 1 every 7 steps, so a full blink takes 14.
  c.set(V_blink, c.get(V_blink).real() <= 0.5 ? 1 : 0);
  c.setAlarm(0, 7);
}

void zbl_Object_obj_titlescreen_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Alarm_1", self, other);
  game::PlayLooping(c, Beat, 99);
  c.setOf(obj_persistent, V_activeshader, sha_bloom);
}

// The glow around the logo, drawn into the light manager's surface.
void zbl_Object_obj_titlescreen_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Other_24", self, other);
  c.call(F_draw_sprite_ext, {spr_titlevignette, 0, 78, 16, 1, 1, 0, c.call(F_make_colour_rgb, {128, 116, 78}), 1});
}

void zbl_Object_obj_titlescreen_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_Draw_64", self, other);
  c.call(F_draw_set_halign, {1});
  c.call(F_draw_set_font, {Code::global(V_font)});
  if (c.get(V_blink).real() > 0.5) c.call(F_draw_text, {192, 148, "Press Start/Enter"});
  // Alignment is shared drawing state; left at 1 it would centre text drawn later.
  c.call(F_draw_set_halign, {0});
}

void zbl_Object_obj_titlescreen_KeyPress_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_titlescreen_KeyPress_13", self, other);
  // Alt+Enter must not start the game.
  if (c.call(F_keyboard_check, {kAlt}).truth()) return;
  game::Play(c, snd_pistolplus);
  c.call(F_room_goto, {rm_mainmenu});
}

// The solid top under the first scene's floor sits 0.9 lower.
void zbl_RoomCC_rm_title_1674_Create(CInstance* self, CInstance* other) {
  Code c("zbl_RoomCC_rm_title_1674_Create", self, other);
  c.add(V_y, 0.9);
}
