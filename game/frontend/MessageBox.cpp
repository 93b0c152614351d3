// The message box: portraits, the speaker's name and the message typed out page by page; Shift
// completes, turns and closes, and the listener is told when the last page is dismissed.
#include <algorithm>
#include <string>

#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kRed;
using game::kShift;
using game::kWhite;

namespace {

constexpr double kPageHeight = 54, kPageWidth = 292;

const char* const kNames[] = {"Durian", "Blackberry", "Cashew", "Raspberry",
                              "Pistachio", "Tangerine", "Gooseberry", "Rhubarb"};

bool MonsterSpeaks(Code& c) { return NumberIs(c.get(V_sel), 1) && NumberIs(c.get(V_spk), 8); }

double Length(Code& c, const Value& text) { return c.call(F_string_length, {text}).real(); }

void Freeze(Code& c, bool frozen) {
  c.with(obj_zazev, [&] {
    c.set(V_invincible, frozen ? 1 : 0);
    if (frozen) c.setAlarm(3, -1);
    c.set(V_disablecontrols, frozen ? 1 : 0);
    c.set(V_skidnow, frozen ? 2 : 0);
  });
}

}  // namespace

void zbl_Object_obj_messagebox_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Create_0", self, other);
  c.set(V_msg, "No message set!");
  c.set(V_listener, c.get(V_id));
  c.set(V_spk, -1);
  c.set(V_sel, -1);
  c.set(V_showing, 0);
  c.set(V_name, "");
  c.with(obj_slider, [&] { c.call(F_instance_destroy); });
  Freeze(c, true);
  game::StopSound(c, snd_skid);
  c.setAlarm(0, 1);
}

// Opens the message: its sound, the wrapped text, the first page and the speaker's name.
void zbl_Object_obj_messagebox_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Alarm_0", self, other);
  if (!MonsterSpeaks(c)) {
    bool book = NumberIs(c.get(V_spk), 9) && NumberIs(c.get(V_sel), -1);
    game::Play(c, book ? snd_book : snd_message);
  }
  c.call(F_draw_set_font, {Code::global(V_font)});
  c.set(V_text, c.script(zbl_Script_string_make_width, {c.get(V_msg), kPageWidth}));
  c.set(V_new_text, "");
  c.userEvent(0);
  c.set(V_showing, 1);
  Value sel = c.get(V_sel);
  if (NumberIs(sel, -1)) {
    c.set(V_name, "");
    return;
  }
  double k = NumberIs(sel, 0) ? Code::global(V_powerup).real() : c.get(V_spk).real() + 1;
  int who = int(k);
  c.set(V_name, (double(who) == k && who >= 1 && who <= 8) ? kNames[who - 1] : "Monster");
}

// Cuts a page out of `text`: the longest start whose height stays within the page.
void zbl_Object_obj_messagebox_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Other_10", self, other);
  c.call(F_draw_set_font, {Code::global(V_font)});
  Value text = c.get(V_text);
  double length = Length(c, text);
  for (double i = 1; i <= length; ++i) {
    Value start = c.call(F_string_copy, {text, 1, std::min(i + 1, length)});
    if (c.call(F_string_height, {start}) > Value(kPageHeight)) {
      c.set(V_new_text, c.call(F_string_copy, {text, i + 1, length - i}));
      c.set(V_text, c.call(F_string_copy, {text, 1, i}));
      break;
    }
  }
  c.set(V_a, 0);
  c.setAlarm(1, 1);
}

// The typing sound (the monster roars once instead).
void zbl_Object_obj_messagebox_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Alarm_1", self, other);
  if (!NumberIs(c.get(V_showing), 1)) return;
  if (MonsterSpeaks(c)) {
    game::Play(c, snd_roar);
    return;
  }
  if (c.get(V_a) <= Value(Length(c, c.get(V_text)))) {
    game::Play(c, snd_rapidfire);
    c.setAlarm(1, 6);
  }
}

void zbl_Object_obj_messagebox_Draw_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Draw_64", self, other);
  c.call(F_draw_set_font, {Code::global(V_font)});
  auto sprite = [&](int32_t spr, double frame, double x, double y, double xscale, double alpha) {
    c.call(F_draw_sprite_ext, {spr, frame, x, y, xscale, 1, 0, kWhite, alpha});
  };
  sprite(spr_box_dialouge, 0, 30, 136, 1, 0.8);
  sprite(spr_box_portrait, NumberIs(c.get(V_sel), 0) ? 1 : 0, 80, 57, 1, 0.8);
  sprite(spr_portrait, Code::global(V_powerup).real() - 1, 81, 58, 1, 1);
  Value spk = c.get(V_spk);
  if (!NumberIs(spk, -1) && !NumberIs(spk, 9)) {
    sprite(spr_box_portrait, NumberIs(c.get(V_sel), 1) ? 1 : 0, 243, 57, 1, 0.8);
    sprite(spr_portrait, spk.real(), 303, 58, -1, 1);
  }
  c.call(F_draw_text_transformed, {46, 124, c.get(V_name), 2, 2, 0});
  if (MonsterSpeaks(c)) c.call(F_draw_set_colour, {kRed});
  if (NumberIs(c.get(V_showing), 1)) {
    Value text = c.get(V_text);
    if (c.get(V_a) <= Value(Length(c, text))) c.add(V_a, 1);
    c.call(F_draw_text, {46, 141, c.call(F_string_copy, {text, 1, c.get(V_a)})});
  }
  c.call(F_draw_set_colour, {kWhite});
}

// Shift: completes the page being typed, turns to the next, or dismisses the last.
void zbl_Object_obj_messagebox_KeyPress_16(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_KeyPress_16", self, other);
  if (!NumberIs(c.get(V_showing), 1)) return;
  double length = Length(c, c.get(V_text));
  if (c.get(V_a) <= Value(length)) {
    c.set(V_a, length + 1);
    return;
  }
  Value rest = c.get(V_new_text);
  if (rest.isText() && rest.text().empty()) {
    c.call(F_keyboard_clear, {kShift});
    c.set(V_showing, 0);
    Value listener = c.get(V_listener);
    // A listener that is gone cannot close the box: it closes itself so the player is not left frozen.
    if (!c.call(F_instance_exists, {listener}).truth()) {
      c.call(F_instance_destroy);
      return;
    }
    c.userEventOf(listener, 15);
    return;
  }
  c.set(V_text, rest);
  c.set(V_new_text, "");
  c.userEvent(0);
}

void zbl_Object_obj_messagebox_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Other_25", self, other);
  c.call(F_instance_destroy);
}

// The player is free again.
void zbl_Object_obj_messagebox_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_messagebox_Destroy_0", self, other);
  Freeze(c, false);
}
