// The right-button erase without a brush: every entry the section holds at the cell under the
// cursor leaves the document and the room together, one click each.
#include <string>

#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

// What an entry of each cell map has in the room: a tile of a layer, or previews.
struct Counterpart {
  const char* map;
  double tileDepth;  // 0: no tile
  int32_t preview, light;  // -1: none
};
const Counterpart kMaps[] = {
    {"TILES", 9, -1, -1},
    {"TILES_BG", 12, -1, -1},
    {"OBJECTS", 0, obj_editor_object, obj_editor_light},
    {"MODIFIERS", 0, obj_editor_modifier, -1},
    {"MARKERS", 0, obj_editor_marker, -1},
};

std::string CellKey(Code& c) {
  return c.call(F_string, {c.get(V_xx).real() / kCell}).text() + "," +
         c.call(F_string, {c.get(V_yy).real() / kCell}).text();
}

// The tile of that layer covering the cell; a cell the room has no tile for deletes nothing.
void RemoveTile(Code& c, double depth, double x, double y) {
  Value tile = c.call(F_tile_layer_find, {depth, x, y});
  if (!game::NumberIs(tile, -1)) c.call(F_tile_delete, {tile});
}

void RemovePreview(Code& c, int32_t object, double x, double y) {
  if (object < 0) return;
  Value found = c.call(F_instance_position, {x, y, object});
  c.with(found, [&] { c.call(F_instance_destroy); });
}

}  // namespace

void zbl_Object_obj_editor_Mouse_51(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Mouse_51", self, other);
  if (!game::NumberIs(c.get(V_ready), 0) || c.call(F_instance_exists, {obj_editor_sticky}).truth()) return;
  Value section = c.get(V_section_data);
  if (!IsMap(c, section)) return;
  std::string key = CellKey(c);
  double x = c.get(V_xx).real(), y = c.get(V_yy).real();
  for (const Counterpart& m : kMaps) {
    Value map = Entry(c, section, m.map);
    if (!game::MapHas(c, map, key)) continue;
    c.call(F_ds_map_delete, {map, key});
    if (m.tileDepth > 0) RemoveTile(c, m.tileDepth, x, y);
    RemovePreview(c, m.preview, x, y);
    RemovePreview(c, m.light, x, y);
    game::Play(c, snd_click);
  }
}
