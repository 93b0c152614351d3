// What the editor controller draws: the cell highlight, grid, shade outside the section and its
// outline in the room; the toolbar backdrop; the cursor and tooltip on top; the flashlight and its wheel.
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Actions.h"
#include "game/common/Script.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

// Draws the editor's overlays in layers and keeps the flashlight's brightness. The Draw event
// works in room coordinates, painting highlight, grid, shade and outline in that order, so that
// the shade covers whatever the grid leaves outside the section. The toolbar backdrop, cursor and
// tooltip come in later events. The wheel handlers change `flashlight`, which the light's event
// turns into a grey. Both the highlight and the light are left out unless `ready` is 0.
constexpr double kViewWidth = 384, kViewHeight = 216;
constexpr double kFlashlightMax = 128, kFlashlightStep = 8;

void Rectangle(Code& c, double x1, double y1, double x2, double y2) {
  c.call(F_draw_rectangle, {x1, y1, x2, y2, false});
}

// Red while the right button erases, else green.
void Highlight(Code& c) {
  if (!game::NumberIs(c.get(V_ready), 0)) return;
  if (c.call(F_mouse_check_button, {kRightButton}).truth()) game::DrawColour(c, 255, 0, 0);
  else game::DrawColour(c, 0, 128, 0);
  c.call(F_draw_set_alpha, {0.4});
  double xx = c.get(V_xx).real(), yy = c.get(V_yy).real();
  // The far corner is 15 pixels on, not 16, because the rectangle includes its corner pixels: a
  // cell at 32 covers 32 to 47.
  Rectangle(c, xx, yy, xx + 15, yy + 15);
  // Alpha is shared draw state, so without this reset the shade and outline drawn next would come
  // out faint too.
  c.call(F_draw_set_alpha, {1});
}

// Everything the view shows outside the section, darkened.
void Shade(Code& c, double vx, double vy, double vw, double vh, double right, double bottom) {
  game::DrawColour(c, 48, 48, 48);
  if (Value(vx + kViewWidth) > Value(right)) Rectangle(c, right, vy, vx + vw, vy + vh);
  if (Value(vy + kViewHeight) > Value(bottom)) Rectangle(c, vx, bottom, vx + vw, vy + vh);
  if (Value(vx) < Value(0)) Rectangle(c, vx, vy, 0, vy + vh);
  if (Value(vy) < Value(0)) Rectangle(c, vx, vy, vx + vw, 0);
}

// Moves the brightness by one notch and holds it within 0 to 128: a step up from 128 gives 136 and
// is cut back to 128.
void Wheel(Code& c, double change) {
  double light = c.get(V_flashlight).real() + change;
  if (light > kFlashlightMax) light = kFlashlightMax;
  if (light < 0) light = 0;
  c.set(V_flashlight, light);
}

}  // namespace

void zbl_Object_obj_editor_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Draw_0", self, other);
  double vx = c.getAt(V_view_xview, 0).real(), vy = c.getAt(V_view_yview, 0).real();
  double vw = c.getAt(V_view_wview, 0).real(), vh = c.getAt(V_view_hview, 0).real();
  double right = c.get(V_width).real() * kCell, bottom = c.get(V_height).real() * kCell;
  Highlight(c);
  // The grid's origin is snapped down to a cell boundary, so its lines stay on the room's cells
  // while the view scrolls: with 16-pixel cells, a view at 100 draws from 96.
  if (c.get(V_grid).truth())
    c.call(F_draw_background, {bg_grid, std::floor(vx / kCell) * kCell, std::floor(vy / kCell) * kCell});
  Shade(c, vx, vy, vw, vh, right, bottom);
  // The shade leaves its dark grey as the current colour, so white is set again before the
  // outline.
  c.call(F_draw_set_colour, {kWhite});
  c.call(F_draw_rectangle, {0, 0, right, bottom, true});
}

void zbl_Object_obj_editor_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Draw_64", self, other);
  c.call(F_draw_sprite_ext, {spr_editor_top, 0, kBarLeft, kBarTop, 1, 1, 0, kWhite, 0.7});
}

// The cursor, still on frame 1 while a brush is armed, and the hovered button's tooltip.
void zbl_Object_obj_editor_Draw_75(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Draw_75", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  Value frame = c.call(F_instance_exists, {obj_editor_sticky}).truth() ? Value(1) : c.get(V_image_index);
  c.call(F_draw_sprite, {spr_target, frame, x, y});
  if (!game::MeetsAt(c, x, y, obj_button)) return;
  // The font has to be set before the width is measured, since string_width uses the current one.
  c.call(F_draw_set_font, {Code::global(V_font)});
  Value text = c.get(V_text);
  // `room` is the furthest left edge that keeps the text two pixels inside the view. In a view 384
  // wide, a text of 100 gives 282, so a cursor at 300 draws it there instead of at 308.
  double tx = x + 8, room = c.getAt(V_view_wview, 0).real() - c.call(F_string_width, {text}).real() - 2;
  if (Value(tx) > Value(room)) tx = room;
  c.call(F_draw_text, {tx, y + 8, text});
}

// The light around the cursor in a dark section.
void zbl_Object_obj_editor_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_24", self, other);
  if (!game::NumberIs(c.get(V_ready), 0)) return;
  // The same value goes into all three channels, giving a neutral grey from black at 0 to mid-grey
  // at 128.
  double light = c.get(V_flashlight).real();
  c.call(F_draw_sprite_ext, {spr_megadark, 0, c.get(V_x), c.get(V_y), 1, 1, 0,
                             c.call(F_make_colour_rgb, {light, light, light}), 1});
}

void zbl_Object_obj_editor_Mouse_60(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Mouse_60", self, other);
  Wheel(c, kFlashlightStep);
}

void zbl_Object_obj_editor_Mouse_61(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Mouse_61", self, other);
  Wheel(c, -kFlashlightStep);
}
