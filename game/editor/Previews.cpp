// The editor's previews: placed things drawn with their offset, mirroring and extra parts, the light
// of light-giving things, and the water preview with its ripple below the water line.
#include <algorithm>
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Water.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

constexpr double kMax = 2, kNormal = 0;  // bm_max, bm_normal

double Width(Code& c) { return c.of(obj_editor, V_width).real(); }

}  // namespace

// ---------------------------------------------------------------- placed things

void zbl_Object_obj_editor_placeparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_placeparent_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_x_offset, 0);
  c.set(V_y_offset, 0);
  c.set(V_x_direct, 1);
  c.set(V_y_direct, 1);
  c.set(V_a_l, 0);
}

// The sprite offset and mirrored; the extra parts neither.
void zbl_Object_obj_editor_placeparent_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_placeparent_Draw_0", self, other);
  editor::DrawLook(c);
}

void editor::DrawLook(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  game::DrawSpriteIfAny(c, c.get(V_sprite_index), c.get(V_image_index), x + c.get(V_x_offset).real(),
                        y + c.get(V_y_offset).real(), c.get(V_x_direct).real(), c.get(V_y_direct).real(),
                        c.get(V_image_angle).real(), c.get(V_image_blend), c.get(V_image_alpha));
  for (int32_t i = 0; Value(i) < c.get(V_a_l); ++i) {
    auto part = [&](int32_t column) { return c.getAt(V_a_s, i, column); };
    game::DrawSpriteIfAny(c, part(0), part(1), x + part(2).real(), y + part(3).real(), 1, 1, 0, kWhite, part(4));
  }
}

// ---------------------------------------------------------------- placed modifiers

namespace {

// A text or destination shows its text instead of its icon while the mouse is on its cell and the
// editor is free (no window open, the pointer off the toolbar). The cell is compared first: it
// rules out all but one of a section's previews.
bool Hovered(Code& c) {
  return c.get(V_x) == c.of(obj_editor, V_xx) && c.get(V_y) == c.of(obj_editor, V_yy) &&
         game::NumberIs(c.of(obj_editor, V_ready), 0);
}

bool HasText(Code& c) { return !IsText(c.get(V_cc_text), ""); }

}  // namespace

void zbl_Object_obj_editor_modifier_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_modifier_Create_0", self, other);
  c.set(V_cc_text, "");
  c.call(F_event_inherited);
}

void zbl_Object_obj_editor_modifier_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_modifier_Draw_0", self, other);
  if (!HasText(c) || !Hovered(c)) editor::DrawLook(c);  // the parent's draw
}

// The text in the modifier's colour, its top-left corner on the cell's screen position.
void zbl_Object_obj_editor_modifier_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_modifier_Draw_64", self, other);
  if (!HasText(c) || !Hovered(c)) return;
  c.call(F_draw_set_colour, {c.get(V_image_blend)});
  c.call(F_draw_set_font, {Code::global(V_font)});
  double x = c.get(V_x).real() - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() - c.getAt(V_view_yview, 0).real();
  c.call(F_draw_text, {x, y, c.get(V_cc_text)});
  c.call(F_draw_set_colour, {kWhite});
}

// ---------------------------------------------------------------- light of light-giving things

void zbl_Object_obj_editor_light_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_light_Create_0", self, other);
  c.set(V_light_color, c.call(F_make_colour_rgb, {128, 116, 78}));
  c.set(V_light_mask, spr_megadark);
}

// Drawn into the darkness at the centre of its cell, in view pixels.
void zbl_Object_obj_editor_light_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_light_Other_24", self, other);
  double x = c.get(V_x).real() + 8 - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() + 8 - c.getAt(V_view_yview, 0).real();
  c.call(F_draw_sprite_ext, {c.get(V_light_mask), 0, x, y, 1, 1, 0, c.get(V_light_color), 1});
}

// ---------------------------------------------------------------- water preview

void zbl_Object_obj_watershader_editor_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_editor_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_height, 0);
  c.set(V_move, 0);
  c.set(V_time, c.call(F_shader_get_uniform, {sha_water, "time"}));
}

// The surface row across the section (the columns in view) and the body below it, down to the
// section's bottom.
void zbl_Object_obj_watershader_editor_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_editor_Draw_0", self, other);
  c.call(F_draw_set_blend_mode, {kMax});
  double y = c.get(V_y).real(), width = Width(c);
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  double left = c.getAt(V_view_xview, 0).real(), right = left + c.getAt(V_view_wview, 0).real();
  double first = std::max(0.0, std::floor(left / kCell)), last = std::min(width, std::ceil(right / kCell));
  for (double i = first; Value(i) < Value(last); ++i) c.call(F_draw_sprite, {sprite, frame, kCell * i, y});
  c.call(F_draw_sprite_part_ext,
         {sprite, 0, 0, 14, 1, 1, 0, y + kCell, width * kCell, c.get(V_height).real() * kCell, kWhite, 1});
  c.call(F_draw_set_blend_mode, {kNormal});
}

// The screen below the water line redrawn through the ripple shader onto the overlay.
void zbl_Object_obj_watershader_editor_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_editor_Draw_73", self, other);
  double y = c.get(V_y).real(), vy = c.getAt(V_view_yview, 0).real();
  game::Ripple(c, Value(y - 1) < Value(vy + c.getAt(V_view_hview, 0).real()), y - vy);
}
