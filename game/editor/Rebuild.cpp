// The section rebuild: the section map of the level document turned into the editor room's size,
// music, background, water preview, tiles of both layers and previews of objects, markers and modifiers.
#include <string>

#include "game/common/Script.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

constexpr double kForeground = 9, kBackground = 12;

// Calls handle(key, value) for every entry of the map, in the map's order.
template <class Handle>
void Walk(Code& c, const Value& map, Handle handle) {
  for (Value key = c.call(F_ds_map_find_first, {map}); !key.isUndefined(); key = c.call(F_ds_map_find_next, {map, key}))
    handle(key, c.call(F_ds_map_find_value, {map, key}));
}

struct Cell {
  double x, y;
};

// A cell key's top-left pixel: the column is what comes before the first comma, the row what comes
// after it with any further commas dropped; each read as its leading number.
Cell KeyPixel(Code& c, const Value& key) {
  std::string column, row;
  bool comma = false;
  for (char ch : key.text()) {
    if (ch == ',') comma = true;
    else (comma ? row : column) += ch;
  }
  return {c.call(F_real, {column}).real() * kCell, c.call(F_real, {row}).real() * kCell};
}

void Tiles(Code& c, const Value& map, double depth) {
  Walk(c, map, [&](const Value& key, const Value& value) { c.script(zbl_Script_scr_gen_tile, {key, value, depth}); });
}

// One preview per entry at its cell, dressed by the catalogue after its own Create.
void Previews(Code& c, const Value& map, int32_t object, GeneratedScriptFn dress) {
  Walk(c, map, [&](const Value& key, const Value& value) {
    Cell at = KeyPixel(c, key);
    Value preview = c.call(F_instance_create, {at.x, at.y, object});
    c.script(dress, {preview, value});
  });
}

}  // namespace

void zbl_Object_obj_editor_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_12", self, other);
  c.call(F_audio_stop_sound, {c.get(V_music)});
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
