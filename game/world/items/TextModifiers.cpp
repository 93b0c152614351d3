// Text modifiers in play: numbers, messages, angles and destinations handed to the object on their
// cell; and the speed arrow's default speed.
#include <string>

#include "game/common/Data.h"
#include "game/common/Rope.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kTextModifierLifetime = 3;

void Remove(Code& c) { c.call(F_instance_destroy); }

// Keeps only the digits of cc_text; true when some are left.
bool DigitsOnly(Code& c, int32_t var) {
  Value digits = c.call(F_string_digits, {c.get(var)});
  c.set(var, digits);
  return digits.text() != "";
}

// The number text given to one variable of the object on the cell.
void GiveNumber(Code& c, int32_t var) {
  if (DigitsOnly(c, V_cc_text)) c.setOf(game::kOther, var, c.call(F_real, {c.get(V_cc_text)}));
  Remove(c);
}

// The cell's door or note block gets a destination marker on the modifier's row, unless it has one.
void PlaceDestination(Code& c, bool modifierRow) {
  c.with(game::kOther, [&] {
    Value x = c.get(V_x), y = c.get(V_y);
    if (game::MeetsAt(c, x, y, obj_postchange)) return;
    c.call(F_instance_create, {x, modifierRow ? c.of(game::kOther, V_y) : y, obj_postchange});
  });
}

}  // namespace

void zbl_Object_obj_cc_text_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Create_0", self, other);
  c.setAlarm(0, kTextModifierLifetime);
}

void zbl_Object_obj_cc_text_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Alarm_0", self, other);
  Remove(c);
}

// Splits the text at the first comma: cc_text before it, cc_text2 after it (later commas dropped).
void zbl_Object_obj_cc_text_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Other_10", self, other);
  std::string text = c.get(V_cc_text).text(), before, after;
  bool second = false;
  for (char ch : text) {
    if (ch == ',') second = true;
    else (second ? after : before) += ch;
  }
  c.set(V_cc_text2, after);
  c.set(V_cc_text, before);
}

void zbl_Object_obj_cc_text_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_429", self, other);
  GiveNumber(c, V_setspeed);
}

void zbl_Object_obj_cc_text_Collision_202(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_202", self, other);
  GiveNumber(c, V_time);
}

void zbl_Object_obj_cc_text_Collision_64(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_64", self, other);
  GiveNumber(c, V_digit);
}

// A rope's length, and the length of its climbable segment, at most the room's height in cells.
void zbl_Object_obj_cc_text_Collision_212(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_212", self, other);
  if (DigitsOnly(c, V_cc_text)) {
    Value length = game::RopeLength(c, c.call(F_real, {c.get(V_cc_text)}).real());
    c.setOf(game::kOther, V_ropelength, length);
    c.setOf(c.of(game::kOther, V_rope), V_image_yscale, c.of(game::kOther, V_ropelength));
  }
  Remove(c);
}

void zbl_Object_obj_cc_text_Collision_63(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_63", self, other);
  c.setOf(game::kOther, V_varmsg, c.get(V_cc_text));
  Remove(c);
}

// A lakitu patrols between the modifier and the destination it names.
void zbl_Object_obj_cc_text_Collision_122(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_122", self, other);
  Value marker = c.script(zbl_Script_scr_find_marker, {c.get(V_cc_text)});
  if (!NumberIs(marker, game::kNoone)) {
    double mine = c.get(V_x).real(), theirs = c.of(marker, V_x).real();
    c.setOf(game::kOther, V_xmin, mine < theirs ? mine : theirs);
    c.setOf(game::kOther, V_xmax, mine > theirs ? mine : theirs);
  }
  Remove(c);
}

// One angle to look along, or two to sweep between; only from the node's own start cell.
void zbl_Object_obj_cc_text_Collision_253(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_253", self, other);
  if (!(c.get(V_x) == c.of(game::kOther, V_xstart) && c.get(V_y) == c.of(game::kOther, V_ystart))) return;
  c.userEvent(0);
  bool first = DigitsOnly(c, V_cc_text);
  bool second = DigitsOnly(c, V_cc_text2);
  if (first && second) {
    double a = c.call(F_real, {c.get(V_cc_text)}).real(), b = c.call(F_real, {c.get(V_cc_text2)}).real();
    c.setOf(game::kOther, V_turn, 1);
    c.setOf(game::kOther, V_minang, a < b ? a : b);
    c.setOf(game::kOther, V_maxang, a > b ? a : b);
    c.setOf(game::kOther, V_image_angle, c.of(game::kOther, V_minang));
  } else if (first) {
    c.setOf(game::kOther, V_image_angle, c.call(F_real, {c.get(V_cc_text)}));
  }
  Remove(c);
}

void zbl_Object_obj_cc_text_Collision_278(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_278", self, other);
  PlaceDestination(c, true);
}

void zbl_Object_obj_cc_text_Collision_279(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_279", self, other);
  PlaceDestination(c, true);
}

void zbl_Object_obj_cc_text_Collision_282(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_282", self, other);
  PlaceDestination(c, true);
}

void zbl_Object_obj_cc_text_Collision_61(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_61", self, other);
  PlaceDestination(c, false);
}

void zbl_Object_obj_cc_text_Collision_62(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_62", self, other);
  PlaceDestination(c, false);
}

// "name,section": a warp to another section when the section exists, else a place in this one.
void zbl_Object_obj_cc_text_Collision_284(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cc_text_Collision_284", self, other);
  c.userEvent(0);
  Value name = c.get(V_cc_text), section = c.get(V_cc_text2);
  if (game::MapHas(c, Code::global(V_leveldata), section)) {
    Value warp = c.call(F_instance_create, {c.of(game::kOther, V_x), c.of(game::kOther, V_y), obj_warproom});
    c.with(game::kOther, [&] { c.call(F_instance_destroy); });
    c.setOf(warp, V_my_dest, name);
    c.setOf(warp, V_my_section, section);
  } else {
    Value marker = c.script(zbl_Script_scr_find_marker, {name});
    if (!NumberIs(marker, game::kNoone)) {
      c.setOf(game::kOther, V_postx, c.of(marker, V_x));
      c.setOf(game::kOther, V_posty, c.of(marker, V_y));
    }
  }
  Remove(c);
}

void zbl_Object_obj_speedmarker_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_speedmarker_Create_0", self, other);
  c.set(V_setspeed, 1);
}
