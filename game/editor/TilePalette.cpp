// The editor's tile palette window (obj_ewindow_tile): a scrolling view onto bg_tiles from which a
// cell or a dragged rectangle of cells arms the brush for the foreground or background tiles.
#include <algorithm>
#include <cmath>

#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kControl;
using game::kGreen;
using game::kLeftButton;
using game::kWhite;
using game::editor::MakeButton;
using game::editor::NoteText;

namespace {

constexpr int32_t kLeftArrow = 37, kUpArrow = 38, kRightArrow = 39, kDownArrow = 40;
constexpr double kMaxX = 640 - 352, kMaxY = 640 - 136;  // the view's scroll limits in bg_tiles

// The picking area of the window, in screen pixels, all bounds exclusive.
bool InPalette(double cx, double cy) { return cx > 16 && cx < 368 && cy > 66 && cy < 202; }

struct Cursor {
  double cx, cy;  // the controller's cursor
  double mx, my;  // the mouse relative to view 0
};

Cursor ReadCursor(Code& c) {
  return {c.of(obj_editor, V_x).real(), c.of(obj_editor, V_y).real(),
          c.get(V_mouse_x).real() - c.getAt(V_view_xview, 0).real(),
          c.get(V_mouse_y).real() - c.getAt(V_view_yview, 0).real()};
}

bool On(const Value& v) { return NumberIs(v, 1); }

// Arrow keys always scroll; the window's edges scroll once the cursor has been on the palette.
void ScrollPalette(Code& c, const Cursor& k) {
  double step = c.call(F_keyboard_check, {kControl}).truth() ? 15 : 5;
  c.set(V_mvmnt, step);
  bool edges = On(c.get(V_ontile));
  double x = c.get(V_x_offset).real(), y = c.get(V_y_offset).real();
  if (c.call(F_keyboard_check, {kLeftArrow}).truth() || (k.cx < 13 && edges)) x -= step;
  if (c.call(F_keyboard_check, {kRightArrow}).truth() || (k.cx > 371 && edges)) x += step;
  if (c.call(F_keyboard_check, {kUpArrow}).truth() || (k.cy < 39 && edges)) y -= step;
  if (c.call(F_keyboard_check, {kDownArrow}).truth() || (k.cy > 205 && edges)) y += step;
  c.set(V_x_offset, std::clamp(x, 0.0, kMaxX));
  c.set(V_y_offset, std::clamp(y, 0.0, kMaxY));
}

// The anchor follows the cursor cell while idle; during a drag the rectangle grows right and down.
void Track(Code& c, const Cursor& k) {
  double ex = std::floor((k.mx - 16 + c.get(V_x_offset).real()) / 16) * 16;
  double ey = std::floor((k.my - 66 + c.get(V_y_offset).real()) / 16) * 16;
  if (NumberIs(c.get(V_mtt_mode), 0)) {
    c.set(V_xx, ex);
    c.set(V_yy, ey);
    return;
  }
  c.set(V_mtt_x, std::max(1.0, (ex - c.get(V_xx).real()) / 16 + 1));
  c.set(V_mtt_y, std::max(1.0, (ey - c.get(V_yy).real()) / 16 + 1));
}

// A new brush holding the picked rectangle for the tab's layer; then the window closes.
void Pick(Code& c) {
  game::Play(c, snd_pistolplus);
  Value brush = c.call(F_instance_create, {0, 0, obj_editor_sticky});
  Value tileX = c.get(V_xx), tileY = c.get(V_yy), w = c.get(V_mtt_x), h = c.get(V_mtt_y);
  bool foreground = NumberIs(c.get(V_tab), 0);
  c.with(brush, [&] {
    c.set(V_mode, 3);
    c.set(V_tile_x, tileX);
    c.set(V_tile_y, tileY);
    c.set(V_mtt_x, w);
    c.set(V_mtt_y, h);
    c.set(V_tile_depth, foreground ? 9 : 12);
    c.set(V_current_map,
          c.call(F_ds_map_find_value, {c.of(obj_editor, V_section_data), foreground ? "TILES" : "TILES_BG"}));
  });
  c.call(F_instance_destroy);
}

}  // namespace

void zbl_Object_obj_ewindow_tile_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_tile_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_index, 5);
  c.set(V_num_options, 2);
  c.set(V_x_offset, c.of(obj_editor, V_t_x));
  c.set(V_y_offset, c.of(obj_editor, V_t_y));
  c.set(V_ontile, 0);
  c.set(V_xx, 0);
  c.set(V_yy, 0);
  c.set(V_mtt_mode, 0);
  c.set(V_mtt_x, 1);
  c.set(V_mtt_y, 1);
  c.set(V_tab, 0);
  MakeButton(c, 301, 39, "TILES", "Tiles", spr_editor_top_icons, 1);
  MakeButton(c, 325, 39, "BG TILES", "Background Tiles", spr_editor_top_icons, 8);
}

// A button: the frame sounds and closes on "CLOSE"; the tabs choose the layer.
void zbl_Object_obj_ewindow_tile_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_tile_Other_10", self, other);
  c.call(F_event_inherited);
  std::string note = NoteText(c);
  if (note == "TILES") {
    c.set(V_tab, 0);
    c.set(V_text, "Tiles");
  }
  if (note == "BG TILES") {
    c.set(V_tab, 1);
    c.set(V_text, "Background Tiles");
  }
}

void zbl_Object_obj_ewindow_tile_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_tile_Step_2", self, other);
  Cursor k = ReadCursor(c);
  bool inside = InPalette(k.cx, k.cy);
  if (NumberIs(c.get(V_ontile), 0) && inside) c.set(V_ontile, 1);
  ScrollPalette(c, k);
  Track(c, k);
  if (!inside) {
    c.set(V_mtt_mode, 0);
    c.set(V_mtt_x, 1);
    c.set(V_mtt_y, 1);
    return;
  }
  // A release first: a press and a release in one step pick the single cell.
  if (c.call(F_mouse_check_button_released, {kLeftButton}).truth()) return Pick(c);
  if (c.call(F_mouse_check_button_pressed, {kLeftButton}).truth()) c.set(V_mtt_mode, 1);
}

void zbl_Object_obj_ewindow_tile_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_tile_Draw_64", self, other);
  c.call(F_event_inherited);
  c.call(F_draw_sprite_ext, {spr_editor_tilemenu, 0, 13, 63, 1, 1, 0, kWhite, 0.7});
  double ox = c.get(V_x_offset).real(), oy = c.get(V_y_offset).real();
  c.call(F_draw_background_part, {bg_tiles, ox, oy, 352, 136, 16, 66});
  if (!InPalette(c.of(obj_editor, V_x).real(), c.of(obj_editor, V_y).real())) return;
  // The selection, clipped to the palette view.
  c.call(F_draw_set_colour, {kGreen});
  c.call(F_draw_set_alpha, {0.4});
  double tx = c.get(V_xx).real() + 16 - ox, ty = c.get(V_yy).real() + 66 - oy;
  c.call(F_draw_rectangle, {std::max(tx, 16.0), std::max(ty, 66.0),
                            std::min(tx + 16 * c.get(V_mtt_x).real() - 1, 368.0),
                            std::min(ty + 16 * c.get(V_mtt_y).real() - 1, 202.0), false});
  c.call(F_draw_set_alpha, {1});
}

// The palette opens where it was left next time.
void zbl_Object_obj_ewindow_tile_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_tile_Destroy_0", self, other);
  c.call(F_event_inherited);
  c.setOf(obj_editor, V_t_x, c.get(V_x_offset));
  c.setOf(obj_editor, V_t_y, c.get(V_y_offset));
}
