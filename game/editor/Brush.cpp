// The editor's brush (obj_editor_sticky): its armed state, its preview, placing with the left button
// (one entry, a tile stamp or a fill) and erasing with the right (one entry or a flood of equal tiles).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/editor/Editor.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::editor::CellKey;
using game::editor::NumberText;
using game::kLeftButton;
using game::kRightButton;
using game::kShift;
using game::kWhite;

namespace {

constexpr int32_t kLetterC = 67;

// Placing and erasing act only once the brush has waited out its arming press and while the
// editor has no window open and the cursor is off the toolbar.
bool MayAct(Code& c) { return NumberIs(c.get(V_ready), 0) && NumberIs(c.of(obj_editor, V_ready), 0); }

struct SectionSize {
  double width;   // in pixels
  double height;  // in pixels
  bool Holds(double px, double py) const {
    return Value(px) > Value(-1) && Value(py) > Value(-1) && Value(px) < Value(width) && Value(py) < Value(height);
  }
};

SectionSize EditedSection(Code& c) {
  return {c.of(obj_editor, V_width).real() * 16, c.of(obj_editor, V_height).real() * 16};
}

using game::Play;

// The tile of the layer at the point, when there is one: the room and the document could disagree.
void DeleteTileAt(Code& c, const Value& depth, double x, double y) {
  Value tile = c.call(F_tile_layer_find, {depth, x, y});
  if (!NumberIs(tile, -1)) c.call(F_tile_delete, {tile});
}

// What a tile brush holds and where it writes.
struct TileBrush {
  Value map;
  Value depth;
  double tileX, tileY;  // pixels in bg_tiles
  double cellsX, cellsY;
};

TileBrush HeldTiles(Code& c) {
  return {c.get(V_current_map), c.get(V_tile_depth), c.get(V_tile_x).real(), c.get(V_tile_y).real(),
          c.get(V_mtt_x).real(), c.get(V_mtt_y).real()};
}

void LayTile(Code& c, const TileBrush& b, double left, double top, double px, double py) {
  c.call(F_tile_add, {bg_tiles, left, top, 16, 16, px, py, b.depth});
  c.call(F_ds_map_add, {b.map, CellKey(px, py), NumberText(left / 16) + "," + NumberText(top / 16)});
}

// The held region, laid from the brush's cell to the right and down; taken cells and cells past
// the section's right or bottom edge are skipped one by one.
void Stamp(Code& c, const TileBrush& b, double x, double y, const SectionSize& s) {
  for (int i = 0; Value(i) < Value(b.cellsX); ++i) {
    for (int j = 0; Value(j) < Value(b.cellsY); ++j) {
      double px = x + 16 * i, py = y + 16 * j;
      if (MapHas(c, b.map, CellKey(px, py)) || !(Value(px) < Value(s.width)) || !(Value(py) < Value(s.height)))
        continue;
      LayTile(c, b, b.tileX + 16 * i, b.tileY + 16 * j, px, py);
    }
  }
}

// Probes of a fill or flood spread from the brush's cell: each stands on a cell; `visit` says whether
// it goes on, in which case it leaves three probes behind and moves on itself, else it ends. Each
// pass visits the probes alive when it starts, newest first; probes made during a pass wait for the
// next. Probes are plain positions: as instances, every pass would also walk the ones already ended,
// which the room keeps until the step's stage ends.
enum class Spread { Orthogonal, Diagonal };

struct Probe {
  double x, y;
  bool alive;
};

template <class Visit>
void RunProbes(double x, double y, Spread spread, Visit visit) {
  std::vector<Probe> probes = {{x, y, true}};
  while (!probes.empty()) {
    for (size_t i = probes.size(); i-- > 0;) {
      double wx = probes[i].x, wy = probes[i].y;
      if (!visit(wx, wy)) {
        probes[i].alive = false;
        continue;
      }
      if (spread == Spread::Orthogonal) {
        probes.push_back({wx - 16, wy, true});
        probes.push_back({wx + 16, wy, true});
        probes.push_back({wx, wy - 16, true});
        probes[i].y = wy + 16;
      } else {
        probes.push_back({wx - 16, wy - 16, true});
        probes.push_back({wx - 16, wy + 16, true});
        probes.push_back({wx + 16, wy - 16, true});
        probes[i].x = wx + 16;
        probes[i].y = wy + 16;
      }
    }
    std::erase_if(probes, [](const Probe& p) { return !p.alive; });
  }
}

// The cells a fill has laid in this run, so that probes coming back to them need not ask the map:
// those cells hold an entry now. Only whole cells inside the section are kept.
class LaidCells {
 public:
  explicit LaidCells(const SectionSize& s)
      : columns_(Cells(s.width)), rows_(Cells(s.height)), laid_(size_t(columns_) * size_t(rows_)) {}
  bool Has(double x, double y) const {
    size_t i;
    return CellIndex(x, y, &i) && laid_[i];
  }
  void Mark(double x, double y) {
    size_t i;
    if (CellIndex(x, y, &i)) laid_[i] = 1;
  }

 private:
  static int64_t Cells(double pixels) { return pixels > 0 && pixels < 1e7 ? int64_t(pixels / 16) : 0; }
  bool CellIndex(double x, double y, size_t* i) const {
    double col = x / 16, row = y / 16;
    if (col != std::floor(col) || row != std::floor(row)) return false;
    if (col < 0 || row < 0 || col >= double(columns_) || row >= double(rows_)) return false;
    *i = size_t(row) * size_t(columns_) + size_t(col);
    return true;
  }
  int64_t columns_, rows_;
  std::vector<char> laid_;
};

// Lays the region's top-left tile on every free cell of the section reachable from the brush.
void Fill(Code& c, const TileBrush& b, double x, double y, const SectionSize& s, Spread spread) {
  Play(c, snd_magic);
  LaidCells laid(s);
  RunProbes(x, y, spread, [&](double wx, double wy) {
    // Outside cells never take a tile, whatever the map holds, so the bounds go first.
    if (!s.Holds(wx, wy) || laid.Has(wx, wy) || MapHas(c, b.map, CellKey(wx, wy))) return false;
    LayTile(c, b, b.tileX, b.tileY, wx, wy);
    laid.Mark(wx, wy);
    return true;
  });
}

// Removes every cell reachable from the brush's cell whose entry equals the start cell's.
void FloodFill(Code& c, const TileBrush& b, double x, double y, Spread spread) {
  Play(c, snd_magic);
  Value start = c.call(F_ds_map_find_value, {b.map, CellKey(x, y)});
  RunProbes(x, y, spread, [&](double wx, double wy) {
    std::string key = CellKey(wx, wy);
    if (!MapHas(c, b.map, key) || !(c.call(F_ds_map_find_value, {b.map, key}) == start)) return false;
    DeleteTileAt(c, b.depth, wx, wy);
    c.call(F_ds_map_delete, {b.map, key});
    return true;
  });
}

// An object, modifier or marker: its preview at the cell, dressed by the catalogue, then the entry.
void PlaceNamed(Code& c, int32_t preview, GeneratedScriptFn look, double x, double y, const std::string& key) {
  Value name = c.get(V_o_name);
  Value inst = c.call(F_instance_create, {x, y, preview});
  c.script(look, {inst, name});
  c.call(F_ds_map_add, {c.get(V_current_map), key, name});
}

void DestroyAt(Code& c, double x, double y, int32_t object) {
  c.with(c.call(F_instance_position, {x, y, object}), [&] { c.call(F_instance_destroy); });
}

}  // namespace

void zbl_Object_obj_editor_sticky_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Create_0", self, other);
  c.set(V_mode, 0);
  c.set(V_tile_x, 0);
  c.set(V_tile_y, 0);
  c.set(V_tile_depth, 9);
  c.set(V_mtt_x, 1);
  c.set(V_mtt_y, 1);
  c.set(V_o_name, "");
  c.set(V_x_offset, 0);
  c.set(V_y_offset, 0);
  c.set(V_x_direct, 1);
  c.set(V_y_direct, 1);
  c.set(V_a_l, 0);
  c.set(V_current_map, game::kNoone);
  c.set(V_ready, 1);
  c.setAlarm(0, 5);
  c.set(V_image_speed, 0);
}

// A press that began before the brush was ready keeps it waiting until the button is up.
void zbl_Object_obj_editor_sticky_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Alarm_0", self, other);
  if (c.call(F_mouse_check_button, {kLeftButton}).truth()) c.setAlarm(0, 1);
  else c.set(V_ready, 0);
}

void zbl_Object_obj_editor_sticky_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Step_2", self, other);
  c.set(V_x, c.of(obj_editor, V_xx));
  c.set(V_y, c.of(obj_editor, V_yy));
}

// Left button held: place what the brush holds at its cell, never over an entry of its layer.
void zbl_Object_obj_editor_sticky_Mouse_50(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Mouse_50", self, other);
  if (!MayAct(c)) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  std::string key = CellKey(x, y);
  if (MapHas(c, c.get(V_current_map), key)) return;
  SectionSize section = EditedSection(c);
  if (!section.Holds(x, y)) return;
  Play(c, snd_rapidfire);
  Value mode = c.get(V_mode);
  if (NumberIs(mode, 0)) return PlaceNamed(c, obj_editor_object, zbl_Script_scr_gen_object_editor, x, y, key);
  if (NumberIs(mode, 1)) return PlaceNamed(c, obj_editor_modifier, zbl_Script_scr_gen_modifier_editor, x, y, key);
  if (NumberIs(mode, 2)) return PlaceNamed(c, obj_editor_marker, zbl_Script_scr_gen_marker_editor, x, y, key);
  TileBrush tiles = HeldTiles(c);
  if (c.call(F_keyboard_check, {kShift}).truth()) Fill(c, tiles, x, y, section, Spread::Orthogonal);
  else if (c.call(F_keyboard_check, {kLetterC}).truth()) Fill(c, tiles, x, y, section, Spread::Diagonal);
  else Stamp(c, tiles, x, y, section);
}

// Right button held: erase the entry of the brush's own layer at its cell, with what shows it.
void zbl_Object_obj_editor_sticky_Mouse_51(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Mouse_51", self, other);
  if (!MayAct(c)) return;
  if (c.call(F_mouse_check_button, {kLeftButton}).truth()) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  std::string key = CellKey(x, y);
  Value map = c.get(V_current_map);
  if (!MapHas(c, map, key)) return;
  Play(c, snd_click);
  Value mode = c.get(V_mode);
  if (NumberIs(mode, 0)) {
    DestroyAt(c, x, y, obj_editor_object);
    DestroyAt(c, x, y, obj_editor_light);
  } else if (NumberIs(mode, 1)) {
    DestroyAt(c, x, y, obj_editor_modifier);
  } else if (NumberIs(mode, 2)) {
    DestroyAt(c, x, y, obj_editor_marker);
  } else if (c.call(F_keyboard_check, {kShift}).truth()) {
    return FloodFill(c, HeldTiles(c), x, y, Spread::Orthogonal);
  } else if (c.call(F_keyboard_check, {kLetterC}).truth()) {
    return FloodFill(c, HeldTiles(c), x, y, Spread::Diagonal);
  } else {
    DeleteTileAt(c, c.get(V_tile_depth), x, y);
  }
  c.call(F_ds_map_delete, {map, key});
}

// The preview: hidden while a window is open, the cursor is on the toolbar or the right button erases.
void zbl_Object_obj_editor_sticky_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_sticky_Draw_0", self, other);
  if (!NumberIs(c.of(obj_editor, V_ready), 0)) return;
  if (c.call(F_mouse_check_button, {kRightButton}).truth()) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (NumberIs(c.get(V_mode), 3)) {
    c.call(F_draw_background_part, {bg_tiles, c.get(V_tile_x), c.get(V_tile_y), c.get(V_mtt_x).real() * 16,
                                    c.get(V_mtt_y).real() * 16, x, y});
    return;
  }
  editor::DrawLook(c);
}
