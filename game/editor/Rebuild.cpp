// The section rebuild: the section map of the level document turned into the editor room's size,
// music, background, water preview, tiles of both layers and previews of objects, markers and modifiers.
#include <string>

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

constexpr double kForeground = 9, kBackground = 12;

void Tiles(Code& c, const Value& map, double depth) {
  Walk(c, map, [&](const Value& key, const Value& value) { c.script(zbl_Script_scr_gen_tile, {key, value, depth}); });
}

// One preview per entry at its cell, dressed by the catalogue after its own Create.
void Previews(Code& c, const Value& map, int32_t object, GeneratedScriptFn dress) {
  Walk(c, map, [&](const Value& key, const Value& value) {
    game::CellPosition at = game::CellKeyPosition(c, key);
    Value preview = c.call(F_instance_create, {at.x, at.y, object});
    c.script(dress, {preview, value});
  });
}

}  // namespace

void zbl_Object_obj_editor_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_12", self, other);
  game::StopSound(c, c.get(V_music));
  c.with(obj_bganimator, [&] { c.call(F_instance_destroy); });
  Value section = c.get(V_section_data);
  // Without a section the editor shows an empty one of the default size.
  if (!IsMap(c, section)) {
    c.set(V_height, 32);
    c.set(V_width, 250);
    return;
  }
  c.set(V_height, Entry(c, section, "HEIGHT"));
  c.set(V_width, Entry(c, section, "WIDTH"));
  c.set(V_music, c.script(zbl_Script_scr_gen_music, {Entry(c, section, "MUSIC")}));
  c.setAt(V_background_index, 0, c.script(zbl_Script_scr_gen_background, {Entry(c, section, "BACKGROUND")}));
  c.userEvent(3);
  Tiles(c, Entry(c, section, "TILES"), kForeground);
  Tiles(c, Entry(c, section, "TILES_BG"), kBackground);
  Previews(c, Entry(c, section, "OBJECTS"), obj_editor_object, zbl_Script_scr_gen_object_editor);
  Previews(c, Entry(c, section, "MARKERS"), obj_editor_marker, zbl_Script_scr_gen_marker_editor);
  Previews(c, Entry(c, section, "MODIFIERS"), obj_editor_modifier, zbl_Script_scr_gen_modifier_editor);
  c.setAlarm(1, 1);
}
