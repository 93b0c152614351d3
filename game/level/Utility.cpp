// Small scripts many objects share: the off-view test, text formatters, the homing turn, a number
// splitter and a character-range copy.
#include <cmath>
#include <string>

#include "game/common/Script.h"

using game::Code;
using game::Script;
using game::Value;

namespace {

// How far beyond view 0 an instance must lie to count as outside it.
constexpr double kViewMargin = 16;

std::string Text(Code& c, int32_t fn, std::initializer_list<Value> args) { return c.call(fn, args).text(); }

}  // namespace

// (): 1 when self's bounding box lies wholly beyond one edge of view 0 grown by 16 pixels, else 0.
void zbl_Script_outside_view(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_outside_view", self, other, result, argc, args);
  double left = s.getAt(V_view_xview, 0).real();
  double top = s.getAt(V_view_yview, 0).real();
  double right = left + s.getAt(V_view_wview, 0).real();
  double bottom = top + s.getAt(V_view_hview, 0).real();
  bool outside = s.get(V_bbox_right) < Value(left - kViewMargin) || s.get(V_bbox_left) > Value(right + kViewMargin) ||
                 s.get(V_bbox_bottom) < Value(top - kViewMargin) || s.get(V_bbox_top) > Value(bottom + kViewMargin);
  s.ret(outside ? 1 : 0);
}

// (value, digits): the value as a whole number, right-aligned in at least `digits` characters with
// leading zeros.
void zbl_Script_string_add_zeros(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_string_add_zeros", self, other, result, argc, args);
  Value padded = s.call(F_string_format, {s.arg(0), s.arg(1), 0});
  s.ret(s.call(F_string_replace_all, {padded, " ", "0"}));
}

// (text, width): the text with "#" before each word that makes the text so far wider than `width`
// in the current font. Every word keeps a blank after it.
void zbl_Script_string_make_width(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_string_make_width", self, other, result, argc, args);
  Value rest = (s.arg(0).isText() ? s.arg(0).text() : std::string()) + " ";
  Value width = s.arg(1);
  int32_t words = s.call(F_string_count, {" ", rest}).integer();
  std::string made;
  for (int32_t i = 0; i < words; ++i) {
    double blank = s.call(F_string_pos, {" ", rest}).real();
    std::string word = Text(s, F_string_copy, {rest, 1, blank - 1});
    rest = s.call(F_string_copy, {rest, blank + 1, s.call(F_string_length, {rest})});
    std::string line = made + word + " ";
    if (s.call(F_string_width, {line}) > width) line = made + "#" + word + " ";
    made = line;
  }
  s.ret(made);
}

// (target, step): turns self's direction by `step` degrees towards `target` the shorter way round,
// or onto `target` when it is within one step.
void zbl_Script_turn_towards_direction(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_turn_towards_direction", self, other, result, argc, args);
  double d = s.get(V_direction).real();
  double t = s.arg(0).real();
  double step = s.arg(1).real();
  double eps = s.call(F_math_get_epsilon).real();
  // More than one step left: the remaining angle exceeds the step by more than twice epsilon.
  auto beyondStep = [&](double remaining) { return (remaining - step) - eps > eps; };
  double turned = t;
  if (std::fabs(t - d) - 180 > eps) {  // the short way crosses 0 degrees
    if (t - 180 > eps) {
      if (beyondStep(std::fabs(t - 360 - d))) turned = d - step;
    } else {
      if (beyondStep(std::fabs(t + 360 - d))) turned = d + step;
    }
  } else if (beyondStep(std::fabs(t - d))) {
    turned = Value(t) > Value(d) ? d + step : d - step;
  }
  s.set(V_direction, turned);
}

// (text, first): of two numbers joined by a comma, the one before it when `first` is true, else the
// one after it.
void zbl_Script_string_explode(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_string_explode", self, other, result, argc, args);
  Value text = s.arg(0);
  double comma = s.call(F_string_pos, {",", text}).real();
  Value part = s.arg(1).truth()
                   ? s.call(F_string_copy, {text, 1, comma - 1})
                   : s.call(F_string_copy, {text, comma + 1, s.call(F_string_length, {text}).real() - comma});
  s.ret(s.call(F_real, {part}));
}

// (text, from, to): the characters at positions `from` to `to`, both included, counted from 1.
void zbl_Script_string_copy_improved(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_string_copy_improved", self, other, result, argc, args);
  Value text = s.arg(0);
  Value to = s.arg(2);
  // Past the last character every position reads the empty text, so the loop may stop there.
  double end = s.call(F_string_length, {text}).real() + 1;
  std::string copied;
  for (double i = s.arg(1).real(); Value(i) <= to && i < end; i += 1) copied += Text(s, F_string_char_at, {text, i});
  s.ret(copied);
}
