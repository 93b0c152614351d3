// The main menu: the level list with search, scrolling and Randomize, the New Level dialog, and the
// level entries with their Play and Edit buttons.
#include <string>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::ViewX;
using game::ViewY;
using game::kControl;
using game::kDown;
using game::kUp;
using game::kWhite;

namespace {

// The mode decides what the shared controls mean: in list mode the typed text filters the levels
// and the "RANDOM" button shuffles them, in dialog mode the text is the new level's name and the
// same button creates it.
constexpr int32_t kListMode = 0, kDialogMode = 1;

// The type is tested first, so a note that is not text matches no action.
bool IsNote(const Value& note, const char* text) { return note.isText() && note.text() == text; }

// A fixed button in the room, owned by `owner`.
Value FixedButton(Code& c, double x, double y, int32_t sprite, const char* notify, const Value& owner) {
  Value button = c.call(F_instance_create, {x, y, obj_button_fixed});
  c.setOf(button, V_sprite_index, sprite);
  c.setOf(button, V_notify, notify);
  c.setOf(button, V_notifyto, owner);
  return button;
}

// The typed text lives in the key reader instance, not in the menu, so V_readkeys must hold a live
// reader before this is called.
Value Words(Code& c) { return c.of(c.get(V_readkeys), V_words); }
// Only the text is emptied here; a caller that also needs the full column back runs user event 1
// itself.
void ClearWords(Code& c) { c.setOf(c.get(V_readkeys), V_words, ""); }

using game::DrawSprite;

}  // namespace

// ---------------------------------------------------------------- the menu

void zbl_Object_obj_mainmenu_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Create_0", self, other);
  c.set(V_mode, kListMode);
  c.set(V_error, "");
  if (!c.call(F_audio_is_playing, {Beat}).truth()) c.setAlarm(0, 2);
  Value document = Code::global(V_leveldata), list = Code::global(V_level_list);
  if (game::IsMap(c, document)) c.call(F_ds_map_destroy, {document});
  // No level is open now: the next document's maps may take the freed numbers, and a load or new
  // level would otherwise destroy them as the "old" level.
  Code::setGlobal(V_leveldata, game::kNoone);
  // The global is overwritten on the next line, so the previous list has to be freed first or its
  // handle would be lost.
  if (game::IsStructure(c, list, game::kDsTypeList)) c.call(F_ds_list_destroy, {list});
  Code::setGlobal(V_level_list, c.script(zbl_Script_scr_level_get_levels));
  Value me = c.get(V_id);
  FixedButton(c, 13, 7, spr_button_l, "NEW", me);
  FixedButton(c, 288, 7, spr_button_l, "RANDOM", me);
  Value reader = c.call(F_instance_create, {0, 0, obj_keyreader});
  c.setOf(reader, V_notifyto, me);
  c.set(V_readkeys, reader);
  // The first build of the column comes only now because it reads the mode, the level list and the
  // reader's words, which all have to be set before it.
  c.userEvent(1);
  Code::setGlobal(V_section, "Main");
  Code::setGlobal(V_challenge, 0);
  Code::setGlobalAt(V_rememberview, 0, 0);
  Code::setGlobalAt(V_rememberview, 1, 0);
  Code::setGlobal(V_powerup, 1);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_mainmenu_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Alarm_0", self, other);
  game::PlayLooping(c, Beat, 99);
}

// Rebuilds the column of level entries (not while the New Level dialog is open).
void zbl_Object_obj_mainmenu_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Other_11", self, other);
  // While the dialog is open the typed text is a level name, and filtering by it would empty the
  // column behind the dialog.
  if (game::NumberIs(c.get(V_mode), kDialogMode)) return;
  // Each entry's Destroy event takes its own Play and Edit buttons along, so the rebuild leaves no
  // buttons of the old column behind.
  c.with(obj_mainmenu_level, [&] { c.call(F_instance_destroy); });
  Value list = Code::global(V_level_list);
  std::string search = Words(c).text();
  // Both the search and the names are lowered, so the match ignores case and may fall anywhere in
  // the name; string_pos counts from 1 and gives 0 for no match.
  Value lowerSearch = c.call(F_string_lower, {search});
  double size = c.call(F_ds_list_size, {list}).real();
  int skipped = 0;
  for (int i = 0; i < size; ++i) {
    Value name = c.call(F_ds_list_find_value, {list, i});
    bool shown = search.empty() || c.call(F_string_pos, {lowerSearch, c.call(F_string_lower, {name})}).real() != 0;
    if (!shown) {
      ++skipped;
      continue;
    }
    // Subtracting the skipped names closes the gaps: with one name filtered out before it, index 3
    // lands in row 2, at y = 36 + 32 * 2 = 100.
    Value entry = c.call(F_instance_create, {10, 36 + 32 * (i - skipped), obj_mainmenu_level});
    // The entry's Create has already run inside instance_create and put a placeholder in the name,
    // so the real one is set afterwards.
    c.setOf(entry, V_name, name);
  }
}

// The search text changed.
void zbl_Object_obj_mainmenu_Other_18(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Other_18", self, other);
  // A new search can leave a much shorter column, so the view returns to the top, where its first
  // match is. In the dialog the rebuild that follows returns at once.
  c.setAt(V_view_yview, 0, 0);
  c.userEvent(1);
}

// A header button: New Level / Cancel ("NEW"), Randomize / Create ("RANDOM").
void zbl_Object_obj_mainmenu_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Other_10", self, other);
  if (IsNote(c.get(V_note), "NEW")) {
    game::Play(c, snd_pistolplus);
    if (game::NumberIs(c.get(V_mode), kListMode)) {
      // The search is dropped and the full column rebuilt before the mode changes, because the
      // rebuild does nothing in dialog mode. With no search the column is already complete.
      if (!Words(c).text().empty()) {
        ClearWords(c);
        c.userEvent(1);
      }
      c.set(V_mode, kDialogMode);
    } else {
      // Cancelling needs no rebuild: the column was left unfiltered when the dialog opened. The
      // unfinished name is cleared so that it does not become a search.
      c.set(V_mode, kListMode);
      ClearWords(c);
    }
  }
  if (!IsNote(c.get(V_note), "RANDOM")) return;
  if (game::NumberIs(c.get(V_mode), kListMode)) {
    // The shuffle changes the global list itself, so later searches keep the new order until the
    // menu is created again and reads the levels anew.
    c.call(F_ds_list_shuffle, {Code::global(V_level_list)});
    c.setAt(V_view_yview, 0, 0);
    c.userEvent(1);
    game::Play(c, snd_magic);
    return;
  }
  // Create.
  std::string name = Words(c).text();
  if (name.empty()) return game::Refuse(c, "Level must have a name!");
  if (c.script(zbl_Script_FS_file_exists, {"Level/" + name + ".json"}) > Value(0.5)) {
    // The header shows its hint or error only while there are no typed words, so the refused name
    // is cleared first.
    ClearWords(c);
    return game::Refuse(c, "Level already exists!");
  }
  game::StopSound(c, Beat);
  game::Play(c, snd_pistolplus);
  Code::setGlobal(V_levelname, name);
  c.script(zbl_Script_scr_level_new);
  c.call(F_room_goto, {rm_editor});
}

// The pointer follows the mouse; the column scrolls with the arrows, the wheel and the edges.
void zbl_Object_obj_mainmenu_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Step_2", self, other);
  c.set(V_x, c.get(V_mouse_x));
  c.set(V_y, c.get(V_mouse_y));
  // The background moves with the view, so it appears to stand still while the column scrolls.
  c.setAt(V_background_y, 0, c.getAt(V_view_yview, 0));
  c.set(V_mvmnt, c.call(F_keyboard_check, {kControl}).truth() ? 15 : 5);
  Value y = c.get(V_y);
  double vy = ViewY(c), vh = c.getAt(V_view_hview, 0).real(), step = c.get(V_mvmnt).real();
  double wheelUp = c.call(F_mouse_wheel_up).truth() ? 1 : 0, wheelDown = c.call(F_mouse_wheel_down).truth() ? 1 : 0;
  // The top edge counts as a band of less than 8 pixels on either side of the view's top. A wheel
  // notch adds 10 to the step: 15 pixels normally, 25 with Control held.
  if (c.call(F_keyboard_check, {kUp}).truth() || (Value(vy - 8) < y && y < Value(vy + 8)) || wheelUp > 0)
    vy -= step + 10 * wheelUp;
  // This is the lower scroll limit: going down needs an entry on the vertical line x = 192,
  // somewhere between 192 pixels below the view's top and its bottom. It is measured after any
  // upward move of this step.
  bool entryBelow =
      game::RectFind(c, 192, vy + 192, 192, vy + vh, obj_mainmenu_level).real() != game::kNoone;
  if ((c.call(F_keyboard_check, {kDown}).truth() || (Value(vy + vh - 8) < y && y < Value(vy + vh + 8)) ||
       wheelDown > 0) &&
      entryBelow)
    vy += step + 10 * wheelDown;
  // Clamping comes after both moves: from 3, a step of 5 up gives -2, which becomes 0.
  if (Value(vy) < Value(0)) vy = 0;
  c.setAt(V_view_yview, 0, vy);
}

void zbl_Object_obj_mainmenu_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Draw_0", self, other);
  c.call(F_draw_background, {bg_bonus, 0, ViewY(c)});
}

void zbl_Object_obj_mainmenu_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Draw_64", self, other);
  // Subtracting the view turns room positions into GUI ones, so the header scrolls away with the
  // column: at a view y of 100 the bar is drawn at -96.
  double vx = ViewX(c), vy = ViewY(c);
  DrawSprite(c, spr_editor_top, 0, 10 - vx, 4 - vy, 0.7);
  DrawSprite(c, spr_box_level_filter, 0, 98 - vx, 7 - vy, 0.7);
}

void zbl_Object_obj_mainmenu_Draw_75(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_Draw_75", self, other);
  double vx = ViewX(c), vy = ViewY(c);
  // The captions follow the same mode that Other_10 tests, so each names what its button would do
  // now.
  bool dialog = game::NumberIs(c.get(V_mode), kDialogMode);
  c.call(F_draw_set_font, {Code::global(V_font)});
  if (dialog) {
    c.call(F_draw_text, {38 - vx, 14 - vy, "Cancel"});
    c.call(F_draw_text, {312 - vx, 14 - vy, "Create"});
  } else {
    c.call(F_draw_text, {25 - vx, 14 - vy, "New Level"});
    c.call(F_draw_text, {302 - vx, 14 - vy, "Randomize"});
  }
  c.call(F_draw_set_halign, {1});
  Value words = Words(c);
  if (c.call(F_string_length, {words}).real() > 0) {
    c.call(F_draw_text, {192 - vx, 14 - vy, words});
  } else {
    game::DrawColour(c, 248, 192, 40);
    // The refusal sound serves as the timer of the error text: once it stops playing, the usual
    // hint returns.
    Value hint = c.call(F_audio_is_playing, {snd_wrong}).truth() ? c.get(V_error)
                 : dialog                                         ? Value("Type a level name!")
                                                                  : Value("Type to search!");
    c.call(F_draw_text, {192 - vx, 14 - vy, hint});
    c.call(F_draw_set_colour, {kWhite});
  }
  c.call(F_draw_set_halign, {0});
  // The pointer is drawn last so that it lies over the header's texts.
  DrawSprite(c, spr_target, c.get(V_image_index), c.get(V_x).real() - vx, c.get(V_y).real() - vy, 1);
}

// ---------------------------------------------------------------- a level entry

void zbl_Object_obj_mainmenu_level_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_level_Create_0", self, other);
  c.set(V_name, "SET THIS TO LEVEL NAME");
  double y = c.get(V_y).real();
  Value me = c.get(V_id);
  // The entry is the owner of both buttons, which lets Destroy find them again by its id.
  FixedButton(c, 285, y + 3, spr_button_m, "PLAY", me);
  FixedButton(c, 329, y + 3, spr_button_m, "EDIT", me);
}

void zbl_Object_obj_mainmenu_level_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_level_Destroy_0", self, other);
  Value me = c.get(V_id);
  // Inside the block the current instance is a button, so the entry's id is read beforehand.
  // Buttons with another owner, such as the menu's own two, are left alone.
  c.with(obj_button, [&] {
    Value owner = c.get(V_notifyto);
    if (game::NumberIs(owner, me.real())) c.call(F_instance_destroy);
  });
}

// Play or Edit: the level is loaded and the menu left. A level that does not load stays listed.
void zbl_Object_obj_mainmenu_level_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_level_Other_10", self, other);
  Value name = c.get(V_name);
  // Loading comes before anything else changes, so after a failure the music plays on, the level
  // name global keeps its value and the menu stays open.
  if (!c.script(zbl_Script_scr_level_load, {name}).truth()) {
    game::Play(c, snd_wrong);
    c.call(F_show_message, {"Level \"" + name.text() + "\" cannot be opened: its file is missing or damaged."});
    return;
  }
  game::StopSound(c, Beat);
  game::Play(c, snd_pistolplus);
  Code::setGlobal(V_levelname, name);
  Value note = c.get(V_note);
  if (IsNote(note, "PLAY")) {
    c.script(zbl_Script_scr_clearvars);
    // Play from the menu runs in game mode 1, while the editor's Play sets 0.
    Code::setGlobal(V_gamemode, 1);
    c.call(F_room_goto, {rm_template});
  }
  if (IsNote(note, "EDIT")) c.call(F_room_goto, {rm_editor});
}

// Drawn only on the GUI layer.
void zbl_Object_obj_mainmenu_level_Draw_0(CInstance*, CInstance*) {}

void zbl_Object_obj_mainmenu_level_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_level_Draw_64", self, other);
  double vx = ViewX(c), vy = ViewY(c), y = c.get(V_y).real();
  DrawSprite(c, spr_editor_top, 0, c.get(V_x).real() - vx, y - vy, 0.7);
  DrawSprite(c, spr_box_level_name, 0, 13 - vx, y + 3 - vy, 0.7);
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_text, {20 - vx, y + 10 - vy, c.get(V_name)});
}

void zbl_Object_obj_mainmenu_level_Draw_75(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mainmenu_level_Draw_75", self, other);
  // The labels share the baseline of the level name, 10 below the entry's top: an entry at y 100
  // with the view at 64 gives 46.
  double y = c.get(V_y).real() + 10 - ViewY(c);
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_text, {294, y, "Play"});
  c.call(F_draw_text, {339, y, "Edit"});
}
