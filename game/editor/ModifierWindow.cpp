// The editor's modifier window: item and gun modifiers, path arrows, and a text page on which a
// typed text becomes a text modifier or a destination name.
#include <string>

#include "game/common/Actions.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Catalogue.h"
#include "game/editor/EditorCells.h"

using editor::Catalogue;
using editor::Kind;
using game::Code;
using game::NumberIs;
using game::Value;
using game::kWhite;
using game::editor::MakeButton;
using game::editor::NoteText;

namespace {

constexpr double kTextTab = 3;
constexpr double kWrap = 292;  // the preview's width, as the text entry measures it
constexpr double kTextX = 57, kTextY = 66;

const Catalogue& Modifier() {
  static const Catalogue window{
      spr_editor_modifier_icons,
      {{"ITEM", "Item", "Modifier - Item", 0, 0,
        {"Morvel", "Rarore Shoe", "Zudazo Shoe", "Poison Morvel", "Star", "Key", "Spring", "Super Spring",
         "P-Switch", "E-Switch", "Propeller Block", "Beanstalk"},
        Kind::kModifier},
       {"GUN", "Gun", "Modifier - Gun", 0, 12, editor::GunNames(), Kind::kModifier},
       {"ARROW", "Arrow", "Modifier - Arrow", 0, 25,
        {"Up", "Down", "Left", "Right", "End", "Speed", "Clockwise", "Counterclockwise", "Clockwise Bottom",
         "Counterclockwise Bottom"},
        Kind::kMarker},
       // The text page has no icons: a text entry and the two buttons below.
       {"TEXT", "Text", "Modifier - Text", 6, 35, {}}}};
  return window;
}

// The text page's buttons: their key is the prefix of the value they arm.
struct TextButton {
  double y;
  const char* prefix;
  const char* label;
  int frame;
};
const TextButton kTextButtons[] = {{63, "TEXT:", "Text Modifier", 35}, {87, "DESTINATION:", "Destination Marker", 36}};

bool IsTextButton(const std::string& note) {
  for (const TextButton& b : kTextButtons)
    if (note == b.prefix) return true;
  return false;
}

Value TypedMessage(Code& c) { return c.of(c.get(V_readmessage), V_words); }

// A fresh text entry in message mode, reporting to the window, and the two buttons.
void LayOutTextPage(Code& c) {
  c.set(V_message_preview, "");
  Value reader = c.call(F_instance_create, {0, 0, obj_keyreader});
  c.set(V_readmessage, reader);
  c.setOf(reader, V_notifyto, c.get(V_id));
  c.setOf(reader, V_mode, 2);
  for (const TextButton& b : kTextButtons)
    MakeButton(c, 13, b.y, b.prefix, b.label, spr_editor_modifier_icons, b.frame);
}

// The closing steps of every press that does not keep the window.
void Close(Code& c) {
  game::Play(c, snd_pistolplus);
  c.call(F_instance_destroy);
}

// The message box: a refusal while its sound plays, else the typed text, else the prompt.
void DrawMessageBox(Code& c) {
  c.call(F_draw_sprite_ext, {spr_editor_messagebox, 0, 37, 63, 1, 1, 0, kWhite, 0.7});
  c.call(F_draw_set_font, {Code::global(V_font)});
  auto warn = [&](const char* text) {
    game::DrawColour(c, 248, 192, 40);
    c.call(F_draw_text, {kTextX, kTextY, text});
    c.call(F_draw_set_colour, {kWhite});
  };
  if (c.call(F_audio_is_playing, {snd_wrong}).truth()) return warn("Type something first!");
  if (c.call(F_string_length, {TypedMessage(c)}) > Value(0)) {
    c.call(F_draw_text, {kTextX, kTextY, c.get(V_message_preview)});
    return;
  }
  warn("Type some text!");
}

}  // namespace

void zbl_Object_obj_ewindow_modifier_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Create_0", self, other);
  c.set(V_message_preview, "");
  editor::CreateTabbedWindow(c, Modifier());
}

// Lays out the page `tab`; the text entry of an earlier text page goes first.
void zbl_Object_obj_ewindow_modifier_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Other_11", self, other);
  c.with(obj_keyreader, [&] { c.call(F_instance_destroy); });
  editor::LayOutPage(c, Modifier());
  if (NumberIs(c.get(V_tab), kTextTab)) LayOutTextPage(c);
}

// A tab switches the page; a text button arms the typed text behind its prefix, or only says
// "wrong" when nothing is typed; an icon arms its name; anything else closes.
void zbl_Object_obj_ewindow_modifier_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Other_10", self, other);
  const Catalogue& w = Modifier();
  std::string note = NoteText(c);
  if (editor::SwitchTab(c, w, note)) return game::Play(c, snd_pistolplus);
  if (IsTextButton(note)) {
    Value typed = TypedMessage(c);
    if (typed.isText() && typed.text().empty()) return game::Play(c, snd_wrong);
    editor::Arm(c, Kind::kModifier, note + typed.text());
  } else if (const editor::Page* p = w.PageOf(note)) {
    editor::Arm(c, p->kind, c.get(V_note));
  }
  Close(c);
}

// The typed text changed: its preview wrapped to the message box.
void zbl_Object_obj_ewindow_modifier_Other_18(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Other_18", self, other);
  c.set(V_message_preview, c.script(zbl_Script_string_make_width, {TypedMessage(c), kWrap}));
}

void zbl_Object_obj_ewindow_modifier_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Draw_64", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_tab), kTextTab)) DrawMessageBox(c);
}

void zbl_Object_obj_ewindow_modifier_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_modifier_Destroy_0", self, other);
  c.call(F_event_inherited);
  c.with(obj_keyreader, [&] { c.call(F_instance_destroy); });
}
