// Legacy joystick built-ins: presence, capabilities, buttons, axis positions, point of view and direction.
#include "runner/function/Input/Function_Joystick.h"

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/World_Support.h"

using world::SetReal;

namespace {

// Answers the legacy joystick calls through two optional callbacks in g_FunctionServices, one for
// a stick's description and one for its current state. The script's id is reduced to 1 or 2, a
// local record is cleared and filled by the callback, and the answer is worked out from it. A
// callback that is not set counts like one that fails: most calls then answer 0, the point of view
// -1 and the direction 101.
const FunctionServices& S() { return g_FunctionServices; }

// Id 2 is the second joystick; every other id the first.
int32_t Which(RValue* a, int32_t argc) { return Arg_GetInt32(a, argc, 0) == 2 ? 2 : 1; }

bool Info(int32_t which, JoystickInfo& out) {
  // Cleared before the call, so a failing callback leaves no stale fields.
  out = JoystickInfo{};
  return S().joystickInfo && S().joystickInfo(which, &out);
}

bool State(int32_t which, JoystickState& out) {
  out = JoystickState{};
  return S().joystickState && S().joystickState(which, &out);
}

void F_Exists(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickState st;
  SetReal(r, State(Which(a, argc), st) ? 1 : 0);
}

void F_Name(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickInfo info;
  bool ok = Info(Which(a, argc), info);
  // Ends the text inside the array even if the callback filled it to the last byte; otherwise
  // reading the name could run past its end.
  info.name[sizeof info.name - 1] = 0;
  RValue::SetString(&r, ok ? info.name : nullptr);
}

void F_Axes(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickInfo info;
  SetReal(r, Info(Which(a, argc), info) ? info.axes : 0);
}

void F_Buttons(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickInfo info;
  SetReal(r, Info(Which(a, argc), info) ? info.buttons : 0);
}

void F_HasPov(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickInfo info;
  SetReal(r, Info(Which(a, argc), info) && info.flags != 0 ? 1 : 0);
}

void F_CheckButton(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t which = Which(a, argc), button = Arg_GetInt32(a, argc, 1);
  JoystickState st;
  // Buttons count from 1, so button 3 tests bit 2. The range test comes first and keeps the shift
  // between 0 and 31.
  bool down = button >= 1 && button <= 32 && State(which, st) && ((st.buttons >> (button - 1)) & 1);
  SetReal(r, down ? 1 : 0);
}

template <int Axis>
void F_Pos(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickState st;
  // Maps raw 0 to -1, 32767 to 0 and 65534 to 1. A missing stick gives 0, the same as a centred
  // axis.
  SetReal(r, State(Which(a, argc), st) ? double(st.axis[Axis]) / 32767.0 - 1.0 : 0);
}

void F_Pov(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  JoystickState st;
  if (!State(Which(a, argc), st)) return SetReal(r, -1);
  // Hundredths of a degree become whole degrees, so 9000 gives 90. A raw 65535 gives 655, which is
  // above 360 and answers -1.
  uint32_t degrees = st.pov / 100;
  SetReal(r, degrees > 360 ? -1 : double(degrees));
}

void F_Direction(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, Joystick_Direction(Arg_GetInt32(a, argc, 0)));
}

}  // namespace

int32_t Joystick_Direction(int32_t id) {
  JoystickState st;
  // 101 is also the centre result, 98 + 3, so a missing stick reads as one at rest.
  if (!State(id == 2 ? 2 : 1, st)) return 101;
  uint32_t x = st.axis[0], y = st.axis[1];
  // Low y adds 6 and high y adds 0. The limits 20000 and 44000 themselves belong to the middle on
  // both axes. With x and y both 0 the result is 97 + 6 = 103.
  int32_t row = y < 20000 ? 6 : y > 44000 ? 0 : 3;
  int32_t column = x < 20000 ? 97 : x <= 44000 ? 98 : 99;
  return column + row;
}

void Function_Joystick_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  // The six position calls are one template, with the axis index fixed here for each name.
  static const Entry kTable[] = {
      {"joystick_exists", F_Exists, 1},        {"joystick_name", F_Name, 1},
      {"joystick_axes", F_Axes, 1},            {"joystick_buttons", F_Buttons, 1},
      {"joystick_has_pov", F_HasPov, 1},       {"joystick_check_button", F_CheckButton, 2},
      {"joystick_xpos", F_Pos<0>, 1},          {"joystick_ypos", F_Pos<1>, 1},
      {"joystick_zpos", F_Pos<2>, 1},          {"joystick_rpos", F_Pos<3>, 1},
      {"joystick_upos", F_Pos<4>, 1},          {"joystick_vpos", F_Pos<5>, 1},
      {"joystick_pov", F_Pov, 1},              {"joystick_direction", F_Direction, 1},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
