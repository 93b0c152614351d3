// The toolbar's actions: every press closes the open window and drops the brush, then opens the
// window it names, clears, saves, plays or asks to quit.
#include <string>

#include "game/common/Sound.h"
#include "game/common/Script.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

// The buttons that open a window titled with their caption.
struct Opens {
  const char* caption;
  int32_t window;
};
// A window without events of its own is the bare frame it inherits.
const Opens kWindows[] = {
    {"Control", obj_ewindow_control},  {"Tiles", obj_ewindow_tile},       {"Item", obj_ewindow_item},
    {"Block", obj_ewindow_block},      {"Enemy", obj_ewindow_enemy},      {"Warp", obj_ewindow_warp},
    {"Modifier", obj_ewindow_modifier}, {"Music", obj_ewindow_music},     {"Background", obj_ewindow_background},
    {"Sections", obj_ewindow_section}, {"Settings", obj_ewindow_settings},
};

using game::Play;

void OpenWindow(Code& c, int32_t window) {
  Play(c, snd_pistol);
  Value opened = c.call(F_instance_create, {0, 0, window});
  c.setOf(opened, V_text, c.get(V_note));
}

// The whistle only for a level that reached its file; a failed save leaves the old file and says so.
void Save(Code& c) {
  Value name = Code::global(V_levelname);
  if (c.script(zbl_Script_scr_level_save, {name}).truth()) {
    Play(c, snd_whistle);
    return;
  }
  Play(c, snd_wrong);
  c.call(F_show_message, {"Level \"" + name.text() + "\" was not saved; the file on disk is unchanged."});
}

// The document in memory is played from the section "Main", unsaved.
void Play(Code& c) {
  Play(c, snd_pistolplus);
  c.script(zbl_Script_scr_clearvars);
  Code::setGlobal(V_gamemode, 0);
  Code::setGlobal(V_section, "Main");
  c.call(F_room_goto, {rm_template});
}

}  // namespace

void zbl_Object_obj_editor_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_10", self, other);
  c.with(obj_editor_window, [&] { c.call(F_instance_destroy); });
  c.with(obj_editor_sticky, [&] { c.call(F_instance_destroy); });
  Value note = c.get(V_note);
  if (!note.isText()) return;
  std::string action = note.text();
  for (const Opens& o : kWindows)
    if (action == o.caption) return OpenWindow(c, o.window);
  if (action == "Clear Selection") {
    Play(c, snd_magic);
  } else if (action == "Save") {
    Save(c);
  } else if (action == "Play") {
    Play(c);
  } else if (action == "Quit") {
    Play(c, snd_pistol);
    c.call(F_instance_create, {0, 0, obj_ewindow_quit});
  }
}
