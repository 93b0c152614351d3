// obj_persistent, the game-wide object: start-up, the settings file and the logo; display settings,
// Alt hotkeys and screen text; the gamepad mapping; room transitions and the overlay surface.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kAlt;
using game::kBlack;
using game::kEnter;
using game::kWhite;

namespace {

constexpr double kFadeStep = 0.0666666666666667;  // a hair above 1/15: 15 frames from 0 to 1
constexpr int32_t kBack = -1;  // depth -1 marks an abort: no settings are written

bool True(const Value& v) { return v.truth(); }

// A toggle: 1 when it was 0.5 or less, else 0.
Value Toggled(const Value& v) { return v.real() <= 0.5 ? 1 : 0; }

// The frozen image of the last frame: the application surface at (0, 0) as big as view 0.
Value FreezeFrame(Code& c) {
  return c.call(F_background_create_from_surface,
                {c.get(V_application_surface), 0, 0, c.getAt(V_view_wview, 0), c.getAt(V_view_hview, 0), false, false});
}

// Reads "Settings.dat" into fullscreen, filter and vsync; false when there is none.
bool ReadSettings(Code& c) {
  if (!(c.script(zbl_Script_FS_file_exists, {"Settings.dat"}) > Value(0.5))) return false;
  Value file = c.script(zbl_Script_FS_file_text_open_read, {"Settings.dat"});
  for (int32_t var : {V_fullscreen, V_filter, V_vsync}) {
    Value line = c.script(zbl_Script_FS_file_text_read_string, {file});
    // A line that holds no number (or a library that answered with no text) reads as 0.
    c.set(var, line.isText() ? c.call(F_real, {line}) : Value(0));
  }
  c.script(zbl_Script_FS_file_text_close, {file});
  return true;
}

// The window scale by the display's size: 4, 3 or 2 times the 384 x 216 view.
double DefaultScale(Code& c) {
  double w = c.call(F_display_get_width).real(), h = c.call(F_display_get_height).real();
  if (w >= 1536 && h >= 864) return 4;
  if (w >= 1152 && h >= 648) return 3;
  return 2;
}

void Banner(Code& c, const char* text) { c.set(V_message, text); }

// Keys the gamepad mapping presses, remembered in padheld[key] so that they can be let go.
void PadPress(Code& c, int32_t key) {
  c.setAt(V_padheld, key, 1);
  c.call(F_keyboard_key_press, {key});
}
void PadRelease(Code& c, int32_t key) {
  c.setAt(V_padheld, key, 0);
  c.call(F_keyboard_key_release, {key});
}

// Lets go of every key the mapping holds down (the mapping stops, or the room changes), so no key
// stays held without a button behind it; the stick presses again if it is still pushed.
void ReleasePadKeys(Code& c) {
  for (int32_t key : {38, 40, 37, 39, 13, 88, 17, 90, 32})
    if (game::NumberIs(c.getAt(V_padheld, key), 1)) PadRelease(c, key);
  for (int i = 0; i < 4; ++i) c.setAt(V_leftstick, i, 0);
}

}  // namespace

// ---------------------------------------------------------------- start-up and the settings file

void zbl_Object_obj_persistent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Create_0", self, other);
  c.set(V_mode, 0);
  c.set(V_done, 0);
  c.set(V_back, -1);
  c.set(V_message, "");
  c.set(V_showfps, 0);
  c.set(V_activeshader, -1);
  c.script(zbl_Script_scr_init_globals);
  Code::setGlobal(V_carrieditem, game::kNoone);
  Code::setGlobal(V_carriedsprite, game::kNoone);
  Code::setGlobal(V_shallihold, 0);
  Code::setGlobal(V_levelmusic, 0);
  std::string characters;
  for (int ch = 33; ch <= 126; ++ch) characters += char(ch);
  Code::setGlobal(V_font, c.call(F_font_add_sprite_ext, {spr_spritefont, characters, true, -1}));
  Code::setGlobal(V_wdigits, c.call(F_font_add_sprite_ext, {spr_numbers, "0123456789", false, -1}));
  c.call(F_randomize);
  Value digits = c.call(F_ds_list_create);
  for (int i = 0; i <= 9; ++i) c.call(F_ds_list_add, {digits, i});
  Code::setGlobal(V_rand, digits);
  c.set(V_gamepad, c.call(F_gamepad_is_connected, {0}));
  for (int i = 0; i < 4; ++i) c.setAt(V_leftstick, i, 0);
  c.setAt(V_padheld, 255, 0);
  c.call(F_math_set_epsilon, {0.00001});
  c.call(F_application_surface_draw_enable, {false});
  c.call(F_display_set_gui_size, {384, 216});
  Code::setGlobal(V_overlaysurf, -1);
  c.call(F_audio_channel_num, {16});
}

void zbl_Object_obj_persistent_Other_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_2", self, other);
  std::string library = c.get(V_working_directory).text() + "\\nsfs.dll";
  if (!c.call(F_file_exists, {library}).truth()) {
    c.call(F_show_message, {"Please extract all files before running the game."});
    c.set(V_depth, kBack);
    c.call(F_game_end);
    return;
  }
  c.setAlarm(8, 1);
  c.script(zbl_Script_FS_init);
  c.setAlarm(8, -1);
  if (!ReadSettings(c)) {
    c.set(V_fullscreen, 0);
    c.set(V_filter, DefaultScale(c));
    c.set(V_vsync, 0);
  }
  c.setAlarm(5, 1);
  game::Play(c, snd_zovivufall);
  c.setAlarm(7, 1);
  c.setAlarm(4, 200);
}

void zbl_Object_obj_persistent_Other_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_3", self, other);
  if (game::NumberIs(c.get(V_depth), kBack)) return;
  Value file = c.script(zbl_Script_FS_file_text_open_write, {"Settings.dat"});
  for (int32_t var : {V_fullscreen, V_filter, V_vsync})
    c.script(zbl_Script_FS_file_text_write_string, {file, c.call(F_string, {c.get(var)})});
  c.script(zbl_Script_FS_file_text_close, {file});
}

// Binding the library did not come back.
void zbl_Object_obj_persistent_Alarm_8(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_8", self, other);
  c.call(F_show_message, {"Failed to load nsfs.dll. Aborting!"});
  c.set(V_depth, kBack);
  c.call(F_game_end);
}

// ---------------------------------------------------------------- the logo

// Enter skips the panel showing (not the fade); re-armed each step while the logo room lasts.
void zbl_Object_obj_persistent_Alarm_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_7", self, other);
  if (!game::NumberIs(c.get(V_room), rm_logo)) return;
  if (c.alarm(4) > Value(1) && c.call(F_keyboard_check_pressed, {kEnter}).truth() &&
      !c.call(F_keyboard_check, {kAlt}).truth()) {
    c.setAlarm(4, 1);
    c.call(F_audio_stop_all);
  }
  if (game::NumberIs(c.get(V_room), rm_logo)) c.setAlarm(7, 1);
}

void zbl_Object_obj_persistent_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_4", self, other);
  if (game::NumberIs(c.getAt(V_view_xview, 0), 384)) {
    c.call(F_room_goto, {rm_title});
    return;
  }
  c.userEvent(0);
  c.setAlarm(6, 15);
}

void zbl_Object_obj_persistent_Alarm_6(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_6", self, other);
  c.setAt(V_view_xview, 0, 384);
  game::Play(c, snd_powershot);
  c.setAlarm(4, 150);
}

// ---------------------------------------------------------------- display settings and hotkeys

// Applies the display settings. A scale larger than the display can hold sizes the window at the
// largest that fits, while the chosen scale stays what Settings.dat keeps; a scale of 0 leaves the
// window as it is.
void zbl_Object_obj_persistent_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_11", self, other);
  c.call(F_display_reset, {0, c.get(V_vsync)});
  double viewW = c.getAt(V_view_wview, 0).real(), viewH = c.getAt(V_view_hview, 0).real();
  double displayW = c.call(F_display_get_width).real(), displayH = c.call(F_display_get_height).real();
  double scale = c.get(V_filter).real();
  if (viewW > 0 && viewH > 0 && displayW > 0 && displayH > 0) {
    double fits = std::max(1.0, std::floor(std::min(displayW / viewW, displayH / viewH)));
    scale = std::min(scale, fits);
  }
  c.call(F_window_set_size, {viewW * scale, viewH * scale});
  c.setAlarm(2, 1);
}

void zbl_Object_obj_persistent_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_2", self, other);
  c.call(F_window_center);
}

void zbl_Object_obj_persistent_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_3", self, other);
  c.set(V_message, "");
}

void zbl_Object_obj_persistent_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_5", self, other);
  c.call(F_window_set_fullscreen, {c.get(V_fullscreen)});
  c.userEvent(1);
}

// Alt held: the first hotkey pressed this step.
void zbl_Object_obj_persistent_Keyboard_18(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Keyboard_18", self, other);
  auto pressed = [&](int32_t key) { return c.call(F_keyboard_check_pressed, {key}).truth(); };
  auto toggle = [&](int32_t var) {
    c.set(var, Toggled(c.get(var)));
    return c.get(var).real() > 0.5;
  };
  if (pressed(115)) {
    c.call(F_game_end);
  } else if (pressed(82)) {
    c.call(F_audio_stop_all);
    c.script(zbl_Script_scr_init_globals);
    c.call(F_keyboard_unset_map);
    Banner(c, "Restart Game");
    c.call(F_room_goto, {rm_title});
  } else if (pressed(kEnter)) {
    Banner(c, toggle(V_fullscreen) ? "Fullscreen" : "Windowed");
    c.userEvent(1);
  } else if (pressed(86)) {
    Banner(c, toggle(V_vsync) ? "VSync On" : "VSync Off");
    c.userEvent(1);
  } else if (pressed(71)) {
    bool on = toggle(V_gamepad);
    Banner(c, on ? "Gamepad On" : "Gamepad Off");
    if (!on) ReleasePadKeys(c);
  } else if (pressed(70)) {
    toggle(V_showfps);
  } else {
    const char* const scales[] = {"1X Scale", "2X Scale", "3X Scale", "4X Scale"};
    int chosen = 0;
    for (int k = 1; k <= 4 && !chosen; ++k)
      if (pressed(48 + k)) chosen = k;
    if (!chosen) return;
    c.set(V_filter, chosen);
    Banner(c, scales[chosen - 1]);
    c.userEvent(1);
  }
  c.setAlarm(3, 60);
}

// The room image, drawn by this object alone (the runner's own drawing of it is off).
void zbl_Object_obj_persistent_Draw_74(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Draw_74", self, other);
  c.call(F_draw_enable_alphablend, {false});
  bool shaded = !game::NumberIs(c.get(V_activeshader), -1);
  if (shaded) c.call(F_shader_set, {c.get(V_activeshader)});
  c.call(F_draw_surface, {c.get(V_application_surface), 0, 0});
  if (shaded) c.call(F_shader_reset);
  c.call(F_draw_enable_alphablend, {true});
}

// The fade of a transition, then the banner and the frame-rate line.
void zbl_Object_obj_persistent_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Draw_64", self, other);
  if (c.get(V_done) < Value(1)) {
    c.add(V_done, kFadeStep);
    double done = c.get(V_done).real();
    c.call(F_draw_set_alpha, {game::NumberIs(c.get(V_mode), 0) ? 1 - done : done});
    c.call(F_draw_set_colour, {kBlack});
    c.call(F_draw_rectangle, {0, 0, 5000, 5000, false});
    c.call(F_draw_set_alpha, {1});
    c.call(F_draw_set_colour, {kWhite});
  }
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_text, {2, 2, c.get(V_message)});
  if (True(c.get(V_showfps))) {
    std::string line = "FPS: " + c.call(F_string, {c.get(V_fps)}).text() + " Max FPS: " +
                       c.call(F_string, {c.get(V_fps_real)}).text();
    c.call(F_draw_text, {2, 206, line});
  }
}

// ---------------------------------------------------------------- the gamepad mapping

void zbl_Object_obj_persistent_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Step_0", self, other);
  if (!True(c.get(V_gamepad))) return;
  struct Stick {
    int32_t latch;
    double axis;  // gp_axislv or gp_axislh
    bool negative;
    int32_t key;
  };
  const Stick sticks[] = {{0, 32786, true, 38}, {1, 32786, false, 40}, {2, 32785, true, 37}, {3, 32785, false, 39}};
  for (const Stick& s : sticks) {
    auto axis = [&] { return c.call(F_gamepad_axis_value, {0, s.axis}); };
    bool held = game::NumberIs(c.getAt(V_leftstick, s.latch), 1);
    if (!held) {
      if (s.negative ? axis() <= Value(-0.5) : axis() >= Value(0.5)) {
        c.setAt(V_leftstick, s.latch, 1);
        PadPress(c, s.key);
      }
    } else if (s.negative ? axis() > Value(-0.5) : axis() < Value(0.5)) {
      c.setAt(V_leftstick, s.latch, 0);
      PadRelease(c, s.key);
    }
  }
  struct Button {
    double button;
    int32_t key;
  };
  auto map = [&](std::initializer_list<Button> buttons) {
    for (const Button& b : buttons) {
      if (c.call(F_gamepad_button_check_pressed, {0, b.button}).truth())
        PadPress(c, b.key);
      else if (c.call(F_gamepad_button_check_released, {0, b.button}).truth())
        PadRelease(c, b.key);
    }
  };
  map({{32781, 38}, {32782, 40}, {32783, 37}, {32784, 39}, {32778, kEnter}});
  if (game::NumberIs(c.get(V_room), rm_template)) map({{32769, 88}, {32770, 17}, {32771, 90}, {32772, 32}});
}

// ---------------------------------------------------------------- transitions and the overlay

// Starts a transition: freezes the frame and the world (unless one runs), then fades to black.
void zbl_Object_obj_persistent_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_10", self, other);
  if (game::NumberIs(c.get(V_mode), 0)) {
    if (c.call(F_background_exists, {c.get(V_back)}).truth()) c.call(F_background_delete, {c.get(V_back)});
    c.set(V_back, FreezeFrame(c));
    c.call(F_instance_deactivate_all, {true});
  }
  c.set(V_done, 0);
  c.set(V_mode, 1);
  c.setAlarm(0, 15);
}

void zbl_Object_obj_persistent_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_5", self, other);
  ReleasePadKeys(c);
  c.set(V_mode, 1);
  // A frozen image still held (a transition cut short) is freed before a new one is taken.
  if (c.call(F_background_exists, {c.get(V_back)}).truth()) c.call(F_background_delete, {c.get(V_back)});
  c.set(V_back, FreezeFrame(c));
  c.setAlarm(1, 1);
  Value overlay = Code::global(V_overlaysurf);
  if (c.call(F_surface_exists, {overlay}).truth()) {
    c.call(F_surface_free, {overlay});
    Code::setGlobal(V_overlaysurf, -1);
  }
}

void zbl_Object_obj_persistent_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Other_4", self, other);
  if (game::NumberIs(c.get(V_mode), 1)) c.userEvent(0);
}

// The new room's first step: only this object and a level-start banner stay active.
void zbl_Object_obj_persistent_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_1", self, other);
  c.call(F_instance_deactivate_all, {true});
  c.call(F_instance_activate_object, {obj_zazevstart});
}

// The middle of a transition: the world comes back unless a level-start banner holds it.
void zbl_Object_obj_persistent_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Alarm_0", self, other);
  c.set(V_mode, 0);
  if (!c.call(F_instance_exists, {obj_zazevstart}).truth()) {
    c.set(V_done, 0);
    c.call(F_instance_activate_all);
  }
  if (c.call(F_background_exists, {c.get(V_back)}).truth()) c.call(F_background_delete, {c.get(V_back)});
}

void zbl_Object_obj_persistent_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Draw_0", self, other);
  if (c.call(F_background_exists, {c.get(V_back)}).truth()) {
    c.call(F_draw_enable_alphablend, {false});
    c.call(F_draw_background, {c.get(V_back), c.getAt(V_view_xview, 0), c.getAt(V_view_yview, 0)});
    c.call(F_draw_enable_alphablend, {true});
  }
  Value overlay = Code::global(V_overlaysurf);
  if (c.call(F_surface_exists, {overlay}).truth()) {
    c.call(F_surface_set_target, {overlay});
    c.call(F_draw_clear_alpha, {kWhite, 0});
    c.call(F_surface_reset_target);
  }
}

void zbl_Object_obj_persistent_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_persistent_Draw_73", self, other);
  Value overlay = Code::global(V_overlaysurf);
  if (c.call(F_surface_exists, {overlay}).truth())
    c.call(F_draw_surface, {overlay, c.getAt(V_view_xview, 0), c.getAt(V_view_yview, 0)});
}
