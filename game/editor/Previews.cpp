// The editor's previews: placed things drawn with their offset, mirroring and extra parts, the light
// of light-giving things, and the water preview with its ripple below the water line.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Water.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using game::kBlendMax;
using game::kBlendNormal;
using namespace editor;

namespace {

double EditorWidth(Code& c) { return c.of(obj_editor, V_width).real(); }

}  // namespace

// ---------------------------------------------------------------- placed things

namespace {

// A stretch of room pixels along one axis.
struct Span {
  double low, high;
  bool Overlaps(const Span& o) const { return low < o.high && o.low < high; }
};

// What view 0 shows (the editor room draws through it alone); its rows are read only when needed.
class View {
 public:
  explicit View(Code& c) : c_(c), across_(Read(V_view_xview, V_view_wview)) {}
  const Span& across() const { return across_; }
  const Span& down() {
    if (!readDown_) down_ = Read(V_view_yview, V_view_hview);
    readDown_ = true;
    return down_;
  }

 private:
  Span Read(int32_t position, int32_t size) {
    double from = c_.getAt(position, 0).real();
    return {from, from + c_.getAt(size, 0).real()};
  }
  Code& c_;
  Span across_, down_{0, 0};
  bool readDown_ = false;
};

// A sprite's size and origin. The game never changes them at run time, so each sprite is asked once.
struct Frame {
  bool exists = false;
  double width = 0, height = 0, xorigin = 0, yorigin = 0;
};
const Frame& FrameOf(Code& c, const Value& sprite) {
  static std::unordered_map<int32_t, Frame> known;
  static const Frame none;
  if (!sprite.isNumber()) return none;
  int32_t index = sprite.integer();
  auto found = known.find(index);
  if (found != known.end()) return found->second;
  Frame f;
  f.exists = c.call(F_sprite_exists, {index}).truth();
  if (f.exists) {
    f.width = c.call(F_sprite_get_width, {index}).real();
    f.height = c.call(F_sprite_get_height, {index}).real();
    f.xorigin = c.call(F_sprite_get_xoffset, {index}).real();
    f.yorigin = c.call(F_sprite_get_yoffset, {index}).real();
  }
  return known.emplace(index, f).first->second;
}

// Where an unturned sprite's pixels can land along one axis when drawn at `at` with `scale`,
// widened by a pixel for the rasteriser's rounding.
Span Reach(double at, double origin, double size, double scale) {
  double a = at - origin * scale, b = at + (size - origin) * scale;
  return {std::min(a, b) - 1, std::max(a, b) + 1};
}

// The same for a turned sprite: the box of its turned corners.
bool TurnedMeets(const Frame& f, double x, double y, double xscale, double yscale, double angle, View& view) {
  double radians = angle * M_PI / 180, cosine = std::cos(radians), sine = std::sin(radians);
  Span wide{x, x}, high{y, y};
  for (double cx : {-f.xorigin, f.width - f.xorigin})
    for (double cy : {-f.yorigin, f.height - f.yorigin}) {
      double px = x + cx * xscale * cosine + cy * yscale * sine, py = y - cx * xscale * sine + cy * yscale * cosine;
      wide = {std::min(wide.low, px), std::max(wide.high, px)};
      high = {std::min(high.low, py), std::max(high.high, py)};
    }
  return Span{wide.low - 1, wide.high + 1}.Overlaps(view.across()) && Span{high.low - 1, high.high + 1}.Overlaps(view.down());
}

// The preview's own sprite as the parent's draw places it. Across first: in a wide section most
// previews are ruled out before their vertical settings are read.
bool OwnSpriteMeets(Code& c, double x, double y, View& view) {
  const Frame& f = FrameOf(c, c.get(V_sprite_index));
  if (!f.exists) return false;
  double left = x + c.real(V_x_offset), xscale = c.real(V_x_direct);
  double angle = c.real(V_image_angle);
  if (angle == 0 && !Reach(left, f.xorigin, f.width, xscale).Overlaps(view.across())) return false;
  double top = y + c.real(V_y_offset), yscale = c.real(V_y_direct);
  if (angle != 0) return TurnedMeets(f, left, top, xscale, yscale, angle, view);
  return Reach(top, f.yorigin, f.height, yscale).Overlaps(view.down());
}

}  // namespace

bool editor::LookInView(Code& c) {
  View view(c);
  double x = c.real(V_x), y = c.real(V_y);
  if (OwnSpriteMeets(c, x, y, view)) return true;
  for (int32_t i = 0; Value(i) < c.get(V_a_l); ++i) {
    const Frame& f = FrameOf(c, c.getAt(V_a_s, i, 0));
    if (f.exists && Reach(x + c.getAt(V_a_s, i, 2).real(), f.xorigin, f.width, 1).Overlaps(view.across()) &&
        Reach(y + c.getAt(V_a_s, i, 3).real(), f.yorigin, f.height, 1).Overlaps(view.down()))
      return true;
  }
  return false;
}

void zbl_Object_obj_editor_placeparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_placeparent_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_x_offset, 0);
  c.set(V_y_offset, 0);
  c.set(V_x_direct, 1);
  c.set(V_y_direct, 1);
  c.set(V_a_l, 0);
}

// The sprite offset and mirrored; the extra parts neither. A look that misses the view is left at once.
void zbl_Object_obj_editor_placeparent_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_placeparent_Draw_0", self, other);
  if (editor::LookInView(c)) editor::DrawLook(c);
}

void editor::DrawLook(Code& c) {
  double x = c.real(V_x), y = c.real(V_y);
  game::DrawSpriteIfAny(c, c.get(V_sprite_index), c.get(V_image_index), x + c.real(V_x_offset),
                        y + c.real(V_y_offset), c.real(V_x_direct), c.real(V_y_direct),
                        c.real(V_image_angle), c.get(V_image_blend), c.get(V_image_alpha));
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

// A preview whose look misses the view draws nothing, hovered or not, so it is left at once.
void zbl_Object_obj_editor_modifier_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_modifier_Draw_0", self, other);
  if (!editor::LookInView(c)) return;
  if (!HasText(c) || !Hovered(c)) editor::DrawLook(c);  // the parent's draw
}

// The text in the modifier's colour, its top-left corner on the cell's screen position.
void zbl_Object_obj_editor_modifier_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_modifier_Draw_64", self, other);
  if (!Hovered(c) || !HasText(c)) return;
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
  c.call(F_draw_set_blend_mode, {kBlendMax});
  double y = c.get(V_y).real(), width = EditorWidth(c);
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  double left = c.getAt(V_view_xview, 0).real(), right = left + c.getAt(V_view_wview, 0).real();
  double first = std::max(0.0, std::floor(left / kCell)), last = std::min(width, std::ceil(right / kCell));
  for (double i = first; Value(i) < Value(last); ++i) c.call(F_draw_sprite, {sprite, frame, kCell * i, y});
  c.call(F_draw_sprite_part_ext,
         {sprite, 0, 0, 14, 1, 1, 0, y + kCell, width * kCell, c.get(V_height).real() * kCell, kWhite, 1});
  c.call(F_draw_set_blend_mode, {kBlendNormal});
}

// The screen below the water line redrawn through the ripple shader onto the overlay.
void zbl_Object_obj_watershader_editor_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_editor_Draw_73", self, other);
  double y = c.get(V_y).real(), vy = c.getAt(V_view_yview, 0).real();
  game::Ripple(c, Value(y - 1) < Value(vy + c.getAt(V_view_hview, 0).real()), y - vy);
}
