// The water of a flooded section: its surface strip and body, the glide to a new height and the
// ripple below the line; and the waterfalls, tile by tile or as a whole column.
#include <cmath>

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Water.h"

using game::Code;
using game::Value;
using game::kBlendMax;
using game::kBlendNormal;
using game::kCell;
using game::kWhite;

namespace {

constexpr double kWave = 0.15;
constexpr double kBelowRoom = 48;

// Steps one pixel towards `target` a step; on arrival it rests.
void Glide(Code& c) {
  Value target = c.get(V_target), y = c.get(V_y);
  if (target > y) {
    c.add(V_y, 1);
    c.setAlarm(0, 1);
  } else if (target < y) {
    c.add(V_y, -1);
    c.setAlarm(0, 1);
  } else {
    c.set(V_y, target);
    c.set(V_moving, 0);
  }
}

// Draws the current frame in bm_max.
void DrawAdding(Code& c, double x, double y) {
  c.call(F_draw_set_blend_mode, {kBlendMax});
  c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), x, y});
  c.call(F_draw_set_blend_mode, {kBlendNormal});
}

}  // namespace

// The box, scaled to the room, covers everything at or below the line.
void zbl_Object_obj_watershader_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_Create_0", self, other);
  c.set(V_image_speed, kWave);
  c.set(V_image_xscale, c.get(V_room_width));
  c.set(V_image_yscale, c.get(V_room_height));
  c.add(V_y, 1);
  c.set(V_move, 0);
  c.set(V_time, c.call(F_shader_get_uniform, {sha_water, "time"}));
  c.set(V_moving, 0);
  c.set(V_target, c.get(V_y));
}

// Water on the room's bottom edge waits out of sight below the room for a water-level block.
void zbl_Object_obj_watershader_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_Other_4", self, other);
  double height = c.get(V_room_height).real();
  if (!game::NumberIs(c.get(V_y), height + 1)) return;
  c.set(V_target, height + kBelowRoom);
  c.set(V_y, c.get(V_target));
}

void zbl_Object_obj_watershader_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_Alarm_0", self, other);
  Glide(c);
}

// The strip across the room and one tile past it, the body below it.
void zbl_Object_obj_watershader_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_Draw_0", self, other);
  c.call(F_draw_set_blend_mode, {kBlendMax});
  double y = c.get(V_y).real(), width = c.get(V_room_width).real();
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  for (double i = 0; i < std::floor(width / kCell) + 1; ++i) c.call(F_draw_sprite, {sprite, frame, kCell * i, y - 1});
  c.call(F_draw_sprite_part_ext, {sprite, 0, 0, 14, 1, 1, 0, y + 15, width, c.get(V_room_height), kWhite, 1});
  c.call(F_draw_set_blend_mode, {kBlendNormal});
}

void zbl_Object_obj_watershader_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watershader_Draw_73", self, other);
  double line = c.get(V_y).real() - 1, vy = c.getAt(V_view_yview, 0).real();
  game::Ripple(c, Value(line) < Value(vy + c.getAt(V_view_hview, 0).real()), line - vy);
}

// ---------------------------------------------------------------- tops and falls

void zbl_Object_obj_watertop_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_watertop_Create_0", self, other);
  c.set(V_image_speed, kWave);
}

void zbl_Object_obj_wfalltop_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wfalltop_Create_0", self, other);
  c.set(V_image_speed, kWave);
}

void zbl_Object_obj_wfall_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wfall_Create_0", self, other);
  c.set(V_image_speed, kWave);
}

void zbl_Object_obj_wfall_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wfall_Draw_0", self, other);
  DrawAdding(c, c.get(V_x).real(), c.get(V_y).real());
}

void zbl_Object_obj_bloodfall_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bloodfall_Create_0", self, other);
  c.set(V_image_speed, kWave);
}

// Near the view only: the column from its foot up to the room's top, and the splash at its foot.
void zbl_Object_obj_bloodfall_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bloodfall_Draw_0", self, other);
  Value x = c.get(V_x);
  double left = c.getAt(V_view_xview, 0).real();
  if (!(x > Value(left - kCell) && x < Value(left + c.getAt(V_view_wview, 0).real() + kCell))) return;
  double y = c.get(V_y).real();
  c.call(F_draw_set_blend_mode, {kBlendMax});
  for (double i = 0; i < std::floor(y / kCell) + 1; ++i)
    c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), x, y - kCell * i});
  c.call(F_draw_set_blend_mode, {kBlendNormal});
  c.call(F_draw_sprite, {spr_splash, c.get(V_image_index), x, y});
}
