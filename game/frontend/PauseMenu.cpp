// The pause menu: the frozen, blurred picture and Continue, Restart Level and the way back.
#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kAlt;
using game::kEnter;
using game::kShift;
using game::kWhite;

namespace {

// Both ways out of the menu come here, because a background created at run time outlives the
// instance that made it.
void DeleteFrozenPicture(Code& c) {
  if (c.call(F_background_exists, {c.get(V_back)}).truth()) c.call(F_background_delete, {c.get(V_back)});
}

}  // namespace

void zbl_Object_obj_pausemenu_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_Create_0", self, other);
  // Keeps the last rendered frame, since the instances deactivated next stop drawing themselves.
  c.set(V_back, c.call(F_background_create_from_surface, {c.get(V_application_surface), 0, 0, 640, 480, false, false}));
  // The argument true spares this menu. obj_persistent is woken again because it puts the
  // application surface on screen and handles the Alt hotkeys and the gamepad.
  c.call(F_instance_deactivate_all, {true});
  c.call(F_instance_activate_object, {obj_persistent});
  game::Play(c, snd_pause);
  c.set(V_menu_choice, 0);
  c.setAt(V_menu, 0, "Continue");
  c.setAt(V_menu, 1, "Restart Level");
  // Only the label depends on the mode: entry 2 runs scr_return either way.
  c.setAt(V_menu, 2, game::NumberIs(Code::global(V_gamemode), 0) ? "Return to Editor" : "Return to Main Menu");
}

void zbl_Object_obj_pausemenu_KeyPress_40(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_KeyPress_40", self, other);
  // The choice stays within 0 to 2 without wrapping; at the last entry the key does nothing, not
  // even a sound.
  if (!(c.get(V_menu_choice) < Value(2))) return;
  c.add(V_menu_choice, 1);
  game::Play(c, snd_reload);
}

void zbl_Object_obj_pausemenu_KeyPress_38(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_KeyPress_38", self, other);
  if (!(c.get(V_menu_choice) > Value(0))) return;
  c.add(V_menu_choice, -1);
  game::Play(c, snd_reload);
}

void zbl_Object_obj_pausemenu_KeyPress_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_KeyPress_13", self, other);
  // Alt+Enter is the fullscreen toggle in obj_persistent and must not resume the game as well.
  if (c.call(F_keyboard_check, {kAlt}).truth()) return;
  // Enter resumes whichever entry is highlighted; only Shift acts on the choice.
  c.userEvent(0);
  c.call(F_keyboard_clear, {kEnter});
}

void zbl_Object_obj_pausemenu_KeyPress_16(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_KeyPress_16", self, other);
  Value choice = c.get(V_menu_choice);
  if (game::NumberIs(choice, 0)) {
    c.userEvent(0);
    c.call(F_keyboard_clear, {kShift});
    return;
  }
  // The level manager was deactivated with the rest, and `with` reaches only active instances.
  // Event 2, 1 is its Alarm 1, run at once.
  c.call(F_instance_activate_object, {obj_levelmanager});
  c.with(obj_levelmanager, [&] { c.call(F_event_perform, {2, 1}); });
  DeleteFrozenPicture(c);
  // Stops everything before the confirming sound, which would otherwise be cut off too.
  c.call(F_audio_stop_all);
  game::Play(c, snd_pistolplus);
  if (game::NumberIs(choice, 1)) {
    Code::setGlobal(V_section, "Main");
    c.script(zbl_Script_scr_clearvars);
    c.call(F_room_restart);
  } else {
    c.script(zbl_Script_scr_return);
  }
}

// Resume.
void zbl_Object_obj_pausemenu_Other_10(CInstance* self, CInstance* other) {
  // Wakes the world, then frees the picture while this instance still holds its id.
  Code c("zbl_Object_obj_pausemenu_Other_10", self, other);
  c.call(F_instance_activate_all);
  DeleteFrozenPicture(c);
  game::Play(c, snd_pause);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_pausemenu_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_Draw_0", self, other);
  if (!c.call(F_background_exists, {c.get(V_back)}).truth()) return;
  c.call(F_draw_enable_alphablend, {false});
  c.call(F_shader_set, {sha_blur});
  // Drawn at the view's corner, so the picture fills the screen wherever the view has scrolled.
  c.call(F_draw_background, {c.get(V_back), c.getAt(V_view_xview, 0), c.getAt(V_view_yview, 0)});
  c.call(F_shader_reset);
  c.call(F_draw_enable_alphablend, {true});
}

void zbl_Object_obj_pausemenu_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pausemenu_Draw_64", self, other);
  c.call(F_draw_set_halign, {1});
  c.call(F_draw_set_alpha, {0.7});
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_sprite_ext, {spr_pause, 0, 192, 108, 1, 1, 0, kWhite, 0.8});
  Value highlight = c.call(F_make_colour_rgb, {248, 192, 40});
  for (int i = 0; i < 3; ++i) {
    // Rows fall at y 88, 104 and 120, around the panel's centre at 108.
    c.call(F_draw_set_colour, {game::NumberIs(c.get(V_menu_choice), i) ? highlight : Value(kWhite)});
    c.call(F_draw_text, {192, 88 + 16 * i, c.getAt(V_menu, i)});
  }
  // Draw state is shared: left as it was, obj_persistent's banner would come out centred and
  // faded.
  c.call(F_draw_set_colour, {kWhite});
  c.call(F_draw_set_halign, {0});
  c.call(F_draw_set_alpha, {1});
}
