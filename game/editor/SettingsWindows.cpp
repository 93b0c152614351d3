// The settings window (darkness, rain, water level and colour of the section, each written at once)
// and the quit window that leaves for the main menu without saving.
#include <string>

#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Editor.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::Value;
using game::kAlignCentre;
using game::kAlignLeft;
using game::editor::SectionData;
using namespace editor;

namespace {

// The four options in the order the window keeps them, with their section keys.
const char* const kKeys[] = {"DARKNESS", "RAIN", "WATER_LEVEL", "WATER_COLOR"};
enum Option { kDark = 0, kRain = 1, kLevel = 2, kColour = 3 };

Value GetOption(Code& c, int32_t i) { return c.getAt(V_option, i); }

// Stores an option in the window and in the section.
void Store(Code& c, int32_t i, const Value& v) {
  c.setAt(V_option, i, v);
  c.call(F_ds_map_replace, {SectionData(c), kKeys[i], v});
}

Value MakeButton(Code& c, int32_t object, double x, double y, const char* notify) {
  Value button = c.call(F_instance_create, {x, y, object});
  c.setOf(button, V_notifyto, c.get(V_id));
  c.setOf(button, V_notify, notify);
  return button;
}

void ArrowButton(Code& c, double x, double y, const char* notify, int32_t icon) {
  Value button = MakeButton(c, obj_button, x, y, notify);
  c.setOf(button, V_image, icon);
  c.setOf(button, V_frame, 0);
}

void Toggle(Code& c, int32_t i) { Store(c, i, game::NumberIs(GetOption(c, i), 0) ? 1 : 0); }

// The water level moves by one within 0 and the section's height; a level that is no number is
// left alone.
void StepWater(Code& c, int32_t change) {
  Value level = GetOption(c, kLevel);
  if (!level.isNumber()) return;
  if (change < 0 ? !(level > Value(0)) : !(level < c.of(obj_editor, V_height))) return;
  Store(c, kLevel, level.real() + change);
  c.userEventOf(obj_editor, 3);
}

// Right: Blue, Green, Red, Blue; left the other way; anything else becomes Blue.
void StepColour(Code& c, bool right) {
  Value colour = GetOption(c, kColour);
  const char* next = "Blue";
  if (right) {
    if (IsText(colour, "Green")) next = "Red";
    else if (IsText(colour, "Blue")) next = "Green";
  } else {
    if (IsText(colour, "Blue")) next = "Red";
    else if (IsText(colour, "Red")) next = "Green";
  }
  Store(c, kColour, next);
  c.userEventOf(obj_editor, 3);
}

using game::DrawSprite;

// One row: its box, bar, icon (a sprite, or the darkness tile when none) and label.
void Row(Code& c, double y, double bar, int32_t icon, const char* label) {
  DrawSprite(c, spr_button, 0, 13, y, 0.7);
  DrawSprite(c, spr_editor_option, bar, 37, y, 0.7);
  if (icon < 0) c.call(F_draw_background_part, {bg_tiles, 160, 496, 16, 16, 16, y + 3});
  else c.call(F_draw_sprite, {icon, 0, 16, y + 3});
  c.call(F_draw_text, {44, y + 7, label});
}

}  // namespace

// ---------------------------------------------------------------- settings

void zbl_Object_obj_ewindow_settings_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_settings_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_index, 3);
  Value section = SectionData(c);
  for (int32_t i = 0; i < 4; ++i) c.setAt(V_option, i, Entry(c, section, kKeys[i]));
  c.setOf(MakeButton(c, obj_button_toggle, 329, 63, "DARK"), V_toggle, GetOption(c, kDark));
  c.setOf(MakeButton(c, obj_button_toggle, 329, 87, "RAIN"), V_toggle, GetOption(c, kRain));
  ArrowButton(c, 281, 111, "WATER_DEC", spr_left);
  ArrowButton(c, 349, 111, "WATER_INC", spr_right);
  ArrowButton(c, 281, 135, "COLOR_DEC", spr_left);
  ArrowButton(c, 349, 135, "COLOR_INC", spr_right);
}

void zbl_Object_obj_ewindow_settings_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_settings_Other_10", self, other);
  c.call(F_event_inherited);
  Value note = c.get(V_note);
  if (IsText(note, "DARK")) Toggle(c, kDark);
  else if (IsText(note, "RAIN")) Toggle(c, kRain);
  else if (IsText(note, "WATER_DEC")) StepWater(c, -1);
  else if (IsText(note, "WATER_INC")) StepWater(c, 1);
  else if (IsText(note, "COLOR_DEC")) StepColour(c, false);
  else if (IsText(note, "COLOR_INC")) StepColour(c, true);
}

void zbl_Object_obj_ewindow_settings_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_settings_Draw_64", self, other);
  c.call(F_event_inherited);
  c.call(F_draw_set_font, {Code::global(V_font)});
  Row(c, 63, 0, -1, "Pitch Black Darkness");
  Row(c, 87, 0, spr_wfalltop, "Rain Storm");
  Row(c, 111, 1, spr_watertop, "Water Level");
  Row(c, 135, 1, spr_watertop_r, "Water Color");
  DrawSprite(c, spr_button_m, 0, 305, 111, 0.7);
  DrawSprite(c, spr_button_m, 0, 305, 135, 0.7);
  c.call(F_draw_set_halign, {kAlignCentre});
  c.call(F_draw_text, {326, 118, GetOption(c, kLevel)});
  c.call(F_draw_text, {326, 142, GetOption(c, kColour)});
  c.call(F_draw_set_halign, {kAlignLeft});
}

// ---------------------------------------------------------------- quit

// Its own Create: the message as the title and a Quit button in place of Close.
void zbl_Object_obj_ewindow_quit_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_quit_Create_0", self, other);
  c.set(V_num_options, 0);
  c.set(V_text, "Are you sure? All unsaved changes will be lost!");
  c.set(V_image_speed, 0);
  Value button = MakeButton(c, obj_button, 349, 39, "QUIT");
  c.setOf(button, V_text, "Quit");
  c.setOf(button, V_image, spr_editor_top_icons);
  c.setOf(button, V_frame, 14);
}

void zbl_Object_obj_ewindow_quit_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_quit_Other_10", self, other);
  if (!IsText(c.get(V_note), "QUIT")) return;
  game::Play(c, snd_pistolplus);
  c.call(F_room_goto, {rm_mainmenu});
}
