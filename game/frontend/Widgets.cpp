// The widgets of the menus and the editor: buttons (plain, On/Off and fixed in the room), the text
// entry, and the editor window frame.
#include <string>

#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;
using game::kLeftButton;

namespace {

using game::DrawSprite;

// A button's End Step: hover, hold and click. A click tells every owner its notify in `note` and
// performs the owner's user event 0 with the button as other; a toggle flips first.
void ButtonEndStep(Code& c, bool toggles) {
  // Leaving the button resets the frame at once, so a mouse button released elsewhere never counts
  // as a click here.
  if (!game::MeetsHere(c, obj_cursorparent)) {
    c.set(V_image_index, 0);
    return;
  }
  // Frame 0 here means the cursor was not on the button in the step before, so the sound and the
  // hint text come once per entry. Coming back from the held frame 2 to 1 does not repeat them.
  if (game::NumberIs(c.get(V_image_index), 0)) {
    game::Play(c, snd_reload);
    c.setOf(obj_cursorparent, V_text, c.get(V_text));
  }
  c.set(V_image_index, 1);
  if (c.call(F_mouse_check_button_released, {kLeftButton}).truth()) {
    // The flip comes before the owner is told, so the owner reads the new state through other.
    if (toggles) c.set(V_toggle, c.get(V_toggle).real() > 0.5 ? 0 : 1);
    // Both are read before the with block, because inside it c reads and writes the owner's
    // variables instead of the button's.
    Value owner = c.get(V_notifyto), notify = c.get(V_notify);
    // A button whose owner was never set tells nobody.
    if (!owner.isNumber()) return;
    c.with(owner, [&] {
      c.set(V_note, notify);
      c.userEvent(0);
    });
    return;  // the owner may have destroyed this button
  }
  // Frame 1 was set above, so frame 2 lasts only while the mouse button is down over the widget.
  if (c.call(F_mouse_check_button, {kLeftButton}).truth()) c.set(V_image_index, 2);
}

}  // namespace

// ---------------------------------------------------------------- buttons

void zbl_Object_obj_button_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_Create_0", self, other);
  // The frame is the button's state (0 idle, 1 hover, 2 held), so it must not animate by itself.
  c.set(V_image_speed, 0);
  c.set(V_notify, Value());
  // An undefined owner is no number, which is what makes a click on an unaddressed button end
  // quietly.
  c.set(V_notifyto, Value());
  c.set(V_text, "");
  // -1 means no icon; any other value is drawn on the button, 3 pixels in from its corner.
  c.set(V_image, -1);
  c.set(V_frame, 0);
}

void zbl_Object_obj_button_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_Step_2", self, other);
  ButtonEndStep(c, false);
}

// Nothing in the room: a button is drawn only in the GUI layer.
void zbl_Object_obj_button_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_Draw_0", self, other);
}

void zbl_Object_obj_button_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_Draw_64", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  DrawSprite(c, c.get(V_sprite_index), c.get(V_image_index), x, y, 0.7);
  if (!game::NumberIs(c.get(V_image), -1)) DrawSprite(c, c.get(V_image), c.get(V_frame), x + 3, y + 3, 0.7);
}

void zbl_Object_obj_button_toggle_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_toggle_Create_0", self, other);
  // The inherited Create sets the fields that the shared End Step reads; the toggle adds only its
  // own state.
  c.call(F_event_inherited);
  c.set(V_toggle, 0);
}

void zbl_Object_obj_button_toggle_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_toggle_Step_2", self, other);
  ButtonEndStep(c, true);
}

void zbl_Object_obj_button_toggle_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_toggle_Draw_64", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  DrawSprite(c, spr_button_m, c.get(V_image_index), x, y, 0.7);
  c.call(F_draw_set_font, {Code::global(V_font)});
  if (c.get(V_toggle).real() > 0.5) c.call(F_draw_text, {x + 14, y + 7, "On"});
  else c.call(F_draw_text, {x + 12, y + 7, "Off"});
}

// Placed in the room: drawn where the view shows it.
void zbl_Object_obj_button_fixed_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_button_fixed_Draw_64", self, other);
  // Turns room into screen coordinates: an x of 800 with the view at 768 is drawn at 32.
  double x = c.get(V_x).real() - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() - c.getAt(V_view_yview, 0).real();
  DrawSprite(c, c.get(V_sprite_index), c.get(V_image_index), x, y, 0.7);
}

// ---------------------------------------------------------------- text entry

namespace {

// Works on key codes, not characters: 48 to 90 holds the digits and letters, 186 to 222 the
// punctuation keys, 32 the space bar. Arrows, function keys and the numeric pad fall outside.
bool Typable(double key) { return (key >= 48 && key <= 90) || (key >= 186 && key <= 222) || key == 32; }

void TellOwner(Code& c) {
  Value owner = c.get(V_notifyto);
  if (owner.isNumber()) c.userEventOf(owner, 8);
}

}  // namespace

void zbl_Object_obj_keyreader_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_keyreader_Create_0", self, other);
  c.set(V_words, "");
  // -1 stands for no key waiting; the End Step puts it back after each key.
  c.set(V_keyboard_lastkey, -1);
  c.set(V_mode, 0);
  c.set(V_notifyto, game::kNoone);
}

void zbl_Object_obj_keyreader_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_keyreader_Step_0", self, other);
  double key = c.get(V_keyboard_lastkey).real();
  if (key == -1) return;
  // While Ctrl (17) is held nothing is typed or erased.
  if (c.call(F_keyboard_check, {17}).truth()) return;
  std::string words = c.get(V_words).text();
  // Backspace drops the last character: "abc" has length 3, so 2 characters are copied from
  // position 1, giving "ab". Key 8 is not typable, so the code then leaves at the next test.
  if (key == 8 && !words.empty()) {
    c.set(V_words, c.call(F_string_copy, {words, 1, c.call(F_string_length, {words}).real() - 1}));
    TellOwner(c);
    game::Play(c, snd_click);
  }
  if (!Typable(key)) return;
  Value typed = c.get(V_keyboard_lastchar);
  std::string ch = typed.text();
  // The End Step parks "#" in keyboard_lastchar, so this also keeps that filler out of the text.
  if (ch == "#") return;
  std::string longer = c.get(V_words).text() + ch;
  Value mode = c.get(V_mode);
  // The mode picks the limit: 0 is a short line without the characters Windows bars from file
  // names, 1 has no limit, and any other value is a message.
  if (game::NumberIs(mode, 0)) {
    // Widths are measured in the current font, so it must be set before the text is measured.
    c.call(F_draw_set_font, {Code::global(V_font)});
    static const std::string kRefused[] = {"\\", "/", ":", "*", "?", "<", ">", "|"};
    for (const std::string& refused : kRefused)
      if (ch == refused) return;
    if (c.call(F_string_width, {longer}) >= Value(178)) return;
  } else if (!game::NumberIs(mode, 1)) {
    // A message must fit one page of the message box.
    c.call(F_draw_set_font, {Code::global(V_font)});
    // The limits apply to the wrapped text: a height of 54 or more is refused, while a width of
    // exactly 292 still passes.
    Value wrapped = c.script(zbl_Script_string_make_width, {longer, 292});
    if (c.call(F_string_height, {wrapped}) >= Value(54) || c.call(F_string_width, {wrapped}) > Value(292)) return;
  }
  // Reached only when every check has passed, so a refused character leaves the words unchanged
  // and the owner untold.
  c.set(V_words, longer);
  TellOwner(c);
  game::Play(c, snd_rapidfire);
}

void zbl_Object_obj_keyreader_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_keyreader_Step_2", self, other);
  if (game::NumberIs(c.get(V_keyboard_lastkey), -1)) return;
  // Uses up the key after Step has handled it; otherwise Step would add the same character again
  // in every frame.
  c.set(V_keyboard_lastkey, -1);
  c.set(V_keyboard_lastchar, "#");
}

// ---------------------------------------------------------------- editor window frame

void zbl_Object_obj_editor_window_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_window_Create_0", self, other);
  c.set(V_num_options, 0);
  c.set(V_text, "");
  c.set(V_image_speed, 0);
  Value close = c.call(F_instance_create, {349, 39, obj_button});
  c.setOf(close, V_notify, "CLOSE");
  // This address serves twice: a click runs the window's user event 0 (Other_10), and the window's
  // Destroy finds its buttons by it.
  c.setOf(close, V_notifyto, c.get(V_id));
  c.setOf(close, V_text, "Close");
  c.setOf(close, V_image, spr_editor_top_icons);
  c.setOf(close, V_frame, 14);
}

void zbl_Object_obj_editor_window_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_window_Other_10", self, other);
  game::Play(c, snd_pistolplus);
  Value note = c.get(V_note);
  // Any other note only plays the sound; the type is tested first because a note need not be text.
  if (note.isText() && note.text() == "CLOSE") c.call(F_instance_destroy);
}

// A window takes the buttons addressed to it along.
void zbl_Object_obj_editor_window_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_window_Destroy_0", self, other);
  // Taken before the with block, where V_id would be the id of the button being visited.
  Value me = c.get(V_id);
  c.with(obj_button, [&] {
    if (game::NumberIs(c.get(V_notifyto), me.real())) c.call(F_instance_destroy);
  });
}

// Nothing in the room: the window is drawn only in the GUI layer.
void zbl_Object_obj_editor_window_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_window_Draw_0", self, other);
}

void zbl_Object_obj_editor_window_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_window_Draw_64", self, other);
  DrawSprite(c, c.get(V_sprite_index), c.get(V_image_index), 10, 36, 0.7);
  // The number of options doubles as the frame of the top strip.
  DrawSprite(c, spr_editor_window_top, c.get(V_num_options), 13, 39, 0.7);
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.call(F_draw_text, {20, 46, c.get(V_text)});
}
