// Section resizing with Shift and the arrows (with its half-second repeat) up to the most cells a
// level may hold, the size written back to the section, and the water preview rebuilt from the
// section's water level and colour.
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using namespace editor;

namespace {

constexpr double kMinWidth = 24, kMinHeight = 14;
constexpr double kRepeatWait = 30;

// Pressed this step, or held while repeating.
bool Triggered(Code& c, int32_t key) {
  if (c.call(F_keyboard_check_pressed, {key}).truth()) return true;
  return game::NumberIs(c.get(V_delay), 2) && c.call(F_keyboard_check, {key}).truth();
}

// Whether a placed preview meets the segment from (x1, y1) to (x2, y2).
bool PreviewOn(Code& c, double x1, double y1, double x2, double y2) {
  return game::InRect(c, x1, y1, x2, y2, obj_editor_placeparent);
}

// The last column may go when the section is wider than the least and the column is empty.
bool LastColumnFree(Code& c, double width, double height) {
  if (!(Value(width) > Value(kMinWidth))) return false;
  double x = (width - 1) * kCell;
  if (PreviewOn(c, x, 0, x, height * kCell)) return false;
  return !c.script(zbl_Script_scr_check_tiles_right, {width, height}).truth();
}

bool LastRowFree(Code& c, double width, double height) {
  if (!(Value(height) > Value(kMinHeight))) return false;
  double y = (height - 1) * kCell;
  if (PreviewOn(c, 0, y, width * kCell, y)) return false;
  return !c.script(zbl_Script_scr_check_tiles_down, {width, height}).truth();
}

double SectionWidth(Code& c) { return c.get(V_width).real(); }
double SectionHeight(Code& c) { return c.get(V_height).real(); }

void ShrinkWidth(Code& c) {
  if (!LastColumnFree(c, SectionWidth(c), SectionHeight(c))) return;
  c.set(V_width, SectionWidth(c) - 1);
  c.userEvent(1);
}

void ShrinkHeight(Code& c) {
  if (!LastRowFree(c, SectionWidth(c), SectionHeight(c))) return;
  c.set(V_height, SectionHeight(c) - 1);
  Value section = c.get(V_section_data);
  Value level = Entry(c, section, "WATER_LEVEL");
  if (level.isNumber() && level > c.get(V_height))
    c.call(F_ds_map_replace, {section, "WATER_LEVEL", c.get(V_height)});
  c.userEvent(3);
  c.userEvent(1);
}

// A section grows only while it stays within what a saved level may hold: a larger one would be
// written but never open again.
bool RoomToGrow(double cells) { return Value(cells) < Value(game::kMostCells); }

void GrowWidth(Code& c) {
  if (!RoomToGrow(SectionWidth(c))) return;
  c.set(V_width, SectionWidth(c) + 1);
  c.userEvent(1);
}

void GrowHeight(Code& c) {
  if (!RoomToGrow(SectionHeight(c))) return;
  c.set(V_height, SectionHeight(c) + 1);
  c.userEvent(3);
  c.userEvent(1);
}

}  // namespace

namespace editor {

void ResizeKeys(Code& c) {
  if (Triggered(c, kLeft)) ShrinkWidth(c);
  if (Triggered(c, kRight)) GrowWidth(c);
  if (Triggered(c, kUp)) ShrinkHeight(c);
  if (Triggered(c, kDown)) GrowHeight(c);
}

void ResizeReleaseCheck(Code& c) {
  if (game::NumberIs(c.get(V_delay), 0)) return;
  for (int32_t key : {kUp, kDown, kLeft, kRight, kShift}) {
    if (c.call(F_keyboard_check_released, {key}).truth()) {
      c.set(V_delay, 0);
      c.setAlarm(0, 0);
      return;
    }
  }
}

}  // namespace editor

// The size written back to the section; the first resize starts the wait before repeating.
void zbl_Object_obj_editor_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_11", self, other);
  game::Play(c, snd_pickup);
  Value section = c.get(V_section_data);
  c.call(F_ds_map_replace, {section, "HEIGHT", c.get(V_height)});
  c.call(F_ds_map_replace, {section, "WIDTH", c.get(V_width)});
  if (game::NumberIs(c.get(V_delay), 0)) {
    c.set(V_delay, 1);
    c.setAlarm(0, kRepeatWait);
  }
}

void zbl_Object_obj_editor_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Alarm_0", self, other);
  if (game::NumberIs(c.get(V_delay), 1) && c.call(F_keyboard_check, {kShift}).truth()) c.set(V_delay, 2);
}

// The water preview: its surface row (water level) cells above the section's bottom.
void zbl_Object_obj_editor_Other_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_13", self, other);
  c.with(obj_watershader_editor, [&] { c.call(F_instance_destroy); });
  Value section = c.get(V_section_data);
  if (!IsMap(c, section)) return;
  Value level = Entry(c, section, "WATER_LEVEL");
  if (!level.isNumber() || !(level > Value(0))) return;
  Value water = c.call(F_instance_create, {0, (SectionHeight(c) - level.real()) * kCell, obj_watershader_editor});
  c.setOf(water, V_height, level.real() - 1);
  Value colour = Entry(c, section, "WATER_COLOR");
  int32_t sprite = IsText(colour, "Red") ? spr_watertop_r : IsText(colour, "Green") ? spr_watertop_g : spr_watertop;
  c.setOf(water, V_sprite_index, sprite);
}
