// The editor's music, background and section windows: a section's tune and backdrop, and the list
// of sections with creating, deleting and switching to them.
#include <cmath>
#include <string>
#include <vector>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kAlignCentre;
using game::kAlignLeft;
using game::kWhite;
using game::editor::DestroyButtonsBelow;
using game::editor::GridX;
using game::editor::GridY;
using game::editor::MakeButton;
using game::editor::NoteText;
using game::editor::SectionData;

namespace {

// Runs three editor windows whose buttons name the window as their owner; each window's Other_10
// handler then acts on the text in `note`. The music and background windows apply the choice at
// once, store its name in the shown section's map and close. The section window works on the
// global level map instead: it reads a typed name from a key reader it creates, and adds or
// deletes entries. After a change it either lists the sections again or restarts the room, which
// is also how it switches section.
constexpr double kMaxSections = 75;

// A name's position is also its icon frame and grid place, so inserting one in the middle shifts
// the icons after it. The name itself is what the section map stores and what the music script
// receives.
const std::vector<const char*>& Tunes() {
  static const std::vector<const char*> names = {"Sick",  "Dubstep", "Cool",  "Horror",  "Techno",   "Dark",
                                                 "Drop",  "Cave",    "Edge",  "Corrupt", "Dirty",    "Hardcore",
                                                 "WubWub", "Frost",  "Airship", "Dramatic", "Fort",  "Smithy"};
  return names;
}

// As with the tunes, position selects the icon and the name is the stored value. The 25 names fill
// one row of 15 and ten places of a second.
const std::vector<const char*>& Backdrops() {
  static const std::vector<const char*> names = {
      "Wall",         "Red Wall", "Clouds",  "Red Clouds",  "Cave",      "Blue Cave", "Dungeon",
      "Red Dungeon",  "Desert",   "Desert Bricks", "Crypt Bricks", "Snow", "Cold Storage", "Mountain",
      "Factory",      "Metal",    "Ghost House",   "Ice",       "Forest",  "Red Forest", "Pipes",
      "Storm",        "Cabin",    "Volcano", "Fort"};
  return names;
}

// The frame, then one icon button per choice in rows of 15.
void CreateChoices(Code& c, const std::vector<const char*>& names, int32_t icons) {
  c.call(F_event_inherited);
  // Set after the inherited event, so that the parent's Create cannot overwrite it.
  c.set(V_image_index, 1);
  // The index chooses both place and icon: number 15 starts the second row at (13, 87) with frame
  // 15.
  for (int i = 0; i < int(names.size()); ++i) MakeButton(c, GridX(i), GridY(i), names[i], names[i], icons, i);
}

}  // namespace

// ---------------------------------------------------------------- music and background

void zbl_Object_obj_ewindow_music_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_music_Create_0", self, other);
  CreateChoices(c, Tunes(), spr_editor_music_icons);
}

// A tune: another one than the editor's replaces it in the section and in the speakers.
void zbl_Object_obj_ewindow_music_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_music_Other_10", self, other);
  game::Play(c, snd_pistolplus);
  Value note = c.get(V_note);
  if (NoteText(c) == "CLOSE") {
    c.call(F_instance_destroy);
    return;
  }
  // The old tune is read before the editor's field is overwritten, as it is needed for the
  // comparison and to stop the sound.
  Value old = c.of(obj_editor, V_music);
  Value music = c.script(zbl_Script_scr_gen_music, {note});
  c.setOf(obj_editor, V_music, music);
  // Picking the tune that is already set leaves the map alone and lets the music play on without
  // restarting.
  if (!(music == old)) {
    c.call(F_ds_map_replace, {SectionData(c), "MUSIC", note});
    game::StopSound(c, old);
    game::PlayLooping(c, music, 99);
  }
  c.call(F_instance_destroy);
}

void zbl_Object_obj_ewindow_background_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_background_Create_0", self, other);
  CreateChoices(c, Backdrops(), spr_editor_background_icons);
}

// A backdrop: always shown afresh and written, any running animation dropped first.
void zbl_Object_obj_ewindow_background_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_background_Other_10", self, other);
  game::Play(c, snd_pistolplus);
  Value note = c.get(V_note);
  if (NoteText(c) == "CLOSE") {
    c.call(F_instance_destroy);
    return;
  }
  c.with(obj_bganimator, [&] { c.call(F_instance_destroy); });
  c.setAt(V_background_index, 0, c.script(zbl_Script_scr_gen_background, {note}));
  c.call(F_ds_map_replace, {SectionData(c), "BACKGROUND", note});
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------- sections

namespace {

// The name typed into the window's text field.
std::string TypedName(Code& c) {
  // A value that is not a text counts as an empty name, which both creating and deleting refuse.
  Value words = c.of(c.get(V_readkeys), V_words);
  return words.isText() ? words.text() : std::string();
}

void ClearTyped(Code& c) { c.setOf(c.get(V_readkeys), V_words, ""); }

// A refused action, the typed name cleared first when it is of no use.
void RefuseTyped(Code& c, const char* message, bool clearField) {
  // The window draws typed words in preference to a refusal, so the message can show only once the
  // field is empty.
  if (clearField) ClearTyped(c);
  game::Refuse(c, message);
}

// The section buttons again, after the document changed.
void Relist(Code& c) {
  ClearTyped(c);
  // The line at 80 lies between the fixed buttons at 39 and 63, which stay, and the section
  // buttons, whose first row is at 87.
  DestroyButtonsBelow(c, 80);
  // User event 1 is the Other_11 handler below, which builds the list from the map.
  c.userEvent(1);
}

bool HasSection(Code& c, const std::string& name) {
  return game::MapHas(c, Code::global(V_leveldata), name);
}

// Returns false when refused.
bool DeleteSection(Code& c, const std::string& name) {
  if (name.empty()) return RefuseTyped(c, "Type something first!", false), false;
  // Main has to stay, because deleting the section being shown falls back to it.
  if (name == "Main") return RefuseTyped(c, "Cannot delete Main!", true), false;
  if (!HasSection(c, name)) return RefuseTyped(c, "Section does not exist!", true), false;
  Value doc = Code::global(V_leveldata);
  // The section's own map is destroyed while its entry can still be looked up; removing the key
  // first would lose the handle and leak the map.
  c.call(F_ds_map_destroy, {game::Entry(c, doc, name)});
  c.call(F_ds_map_delete, {doc, name});
  Value current = Code::global(V_section);
  if (current.isText() && current.text() == name) {
    // The shown section's map is gone, so the editor moves to Main and restarts the room instead
    // of refreshing the list.
    Code::setGlobal(V_section, "Main");
    c.call(F_room_restart);
  } else {
    Relist(c);
  }
  return true;
}

// Adds an empty-handed request's refusal first, then checks for duplicates and the limit, so the
// script runs only for a new name. The new section is listed but not switched to.
bool CreateSection(Code& c, const std::string& name) {
  if (name.empty()) return RefuseTyped(c, "Type something first!", false), false;
  if (HasSection(c, name)) return RefuseTyped(c, "Section already exists!", true), false;
  // Checked before adding, so 75 is the most this allows: at 74 one more fits, at 75 it is
  // refused.
  if (c.call(F_ds_map_size, {Code::global(V_leveldata)}) >= Value(kMaxSections))
    return RefuseTyped(c, "Too many sections!", true), false;
  c.script(zbl_Script_scr_level_add_section, {name});
  Relist(c);
  return true;
}

}  // namespace

void zbl_Object_obj_ewindow_section_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_section_Create_0", self, other);
  c.set(V_num_options, 0);
  c.set(V_text, "");
  c.set(V_image_speed, 0);
  // Command notes begin with a question mark, while section buttons send their bare key; the press
  // handler takes whatever is not a command as a section to open.
  MakeButton(c, 349, 39, "?CLOSE", "Close", spr_editor_top_icons, 14);
  Value del = MakeButton(c, 13, 63, "?DELETE SECTION", "Delete Section", spr_check_x, 1);
  // MakeButton has no sprite argument, so the different button shape is set on the finished
  // instance.
  c.setOf(del, V_sprite_index, spr_button_l);
  Value add = MakeButton(c, 288, 63, "?CREATE SECTION", "Create Section", spr_check_x, 0);
  c.setOf(add, V_sprite_index, spr_button_l);
  c.set(V_readkeys, c.call(F_instance_create, {0, 0, obj_keyreader}));
  c.set(V_error, "");
  c.userEvent(1);
}

// One button per section of the document, in the map's key order.
void zbl_Object_obj_ewindow_section_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_section_Other_11", self, other);
  Value doc = Code::global(V_leveldata);
  Value key = c.call(F_ds_map_find_first, {doc});
  int i = 0;
  for (; !key.isUndefined(); ++i) {
    bool main = key.isText() && key.text() == "Main";
    MakeButton(c, GridX(i), GridY(i, 87), key, key, spr_editor_top_icons, main ? 13 : 9);
    key = c.call(F_ds_map_find_next, {doc, key});
  }
  // After the loop `i` is the number of sections, so the frame is the number of rows less one: 15
  // sections give 0, 16 give 1 and 75 give 4.
  c.set(V_image_index, std::floor((i - 1) / 15.0));
}

void zbl_Object_obj_ewindow_section_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_section_Other_10", self, other);
  std::string note = NoteText(c);
  if (note == "?DELETE SECTION") {
    // A refusal returns here, so the confirming sound at the end plays only for actions that went
    // through.
    if (!DeleteSection(c, TypedName(c))) return;
  } else if (note == "?CREATE SECTION") {
    if (!CreateSection(c, TypedName(c))) return;
  } else if (note == "?CLOSE") {
    c.call(F_instance_destroy);
  } else {
    Code::setGlobal(V_section, c.get(V_note));
    c.call(F_room_restart);
  }
  // Destroying the window or asking for a room restart does not end the running event, so this
  // line is reached in those cases too.
  game::Play(c, snd_pistolplus);
}

void zbl_Object_obj_ewindow_section_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_section_Destroy_0", self, other);
  c.call(F_event_inherited);
  // The key reader is a separate instance made in Create, and would outlive the window if it were
  // not destroyed here.
  c.with(obj_keyreader, [&] { c.call(F_instance_destroy); });
}

// The frame, then the text box: the typed name, or the last refusal while its sound plays, or a hint.
void zbl_Object_obj_ewindow_section_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_section_Draw_64", self, other);
  c.call(F_event_inherited);
  c.call(F_draw_sprite_ext, {spr_box_level_filter, 0, 98, 63, 1, 1, 0, kWhite, 0.7});
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_set_halign, {kAlignCentre});
  Value words = c.of(c.get(V_readkeys), V_words);
  if (c.call(F_string_length, {words}) > Value(0)) {
    c.call(F_draw_text, {192, 70, words});
  } else {
    game::DrawColour(c, 248, 192, 40);
    // The refusal has no timer of its own: once the sound ends, the hint takes its place.
    bool refused = c.call(F_audio_is_playing, {snd_wrong}).truth();
    c.call(F_draw_text, {192, 70, refused ? c.get(V_error) : Value("Type a section name!")});
    c.call(F_draw_set_colour, {kWhite});
  }
  // Alignment is shared draw state; left centred, it would shift texts drawn later that expect the
  // left edge.
  c.call(F_draw_set_halign, {kAlignLeft});
}
