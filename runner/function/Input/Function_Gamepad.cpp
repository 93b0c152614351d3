// The gamepad built-ins over the slot table, and the family's registration (mappings, pad layer, slots).
#include "runner/function/Input/Function_Gamepad.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Input/Function_Joystick.h"
#include "runner/function/Input/Gamepad_Class.h"
#include "runner/function/Input/Gamepad_DInput.h"
#include "runner/function/Input/Gamepad_Devices.h"
#include "runner/function/Input/Gamepad_Mapping.h"
#include "runner/function/World/World_Support.h"

using world::SetReal;

namespace {

// Turns script calls about gamepads into reads and writes of the CGamepad that Gamepad_Slot gives
// for the device number in argument 0. With no pad there, getters answer 0 or an empty text and
// setters change nothing. Button and axis calls first translate the script's code for the slot,
// then ask the pad. Gamepad_Start fills the mapping table before it resets the devices and makes
// the pads, while registration only makes the built-ins known by name.
CGamepad* Pad(RValue* a, int32_t argc, int32_t* slot = nullptr) {
  int32_t device = Arg_GetInt32(a, argc, 0);
  if (slot) *slot = device;
  return Gamepad_Slot(device);
}

void SetText(RValue& r, const char* text) { RValue::SetString(&r, text); }

void ShowError(const char* text) {
  // The service is optional; without it a rejected value is dropped without a message.
  if (g_CoreServices.showError) g_CoreServices.showError(text, false);
}

void F_IsSupported(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, XInput_Loaded() ? 1 : 0); }
void F_DeviceCount(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, Gamepad_Count()); }

void F_IsConnected(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  // A slot can hold a pad that is not connected, so both are tested.
  SetReal(r, pad && pad->connected ? 1 : 0);
}

void F_Description(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  SetText(r, pad ? pad->description : "");
}

void F_GetThreshold(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  SetReal(r, pad ? pad->buttonThreshold : 0);
}

// Accepts 0 to 1, both ends included: 0.5 is stored, while 1.5 leaves the old threshold and shows
// the error. NaN fails both comparisons and is rejected as well. Without a pad the range is not
// looked at, so no error appears.
void F_SetThreshold(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, 0);
  CGamepad* pad = Pad(a, argc);
  float t = Arg_GetFloat(a, argc, 1);
  if (!pad) return;
  if (t >= 0 && t <= 1) pad->buttonThreshold = t;
  else ShowError("Button threshold is outside the accepted range");
}

void F_GetDeadZone(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  // A missing pad and a dead zone of 0 give the same answer; F_IsConnected tells them apart.
  SetReal(r, pad ? pad->axisDeadZone : 0);
}

// Follows the same rules as F_SetThreshold: 0 to 1 inclusive, and a rejected value leaves the old
// dead zone in place.
void F_SetDeadZone(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, 0);
  CGamepad* pad = Pad(a, argc);
  float d = Arg_GetFloat(a, argc, 1);
  if (!pad) return;
  if (d >= 0 && d <= 1) pad->axisDeadZone = d;
  else ShowError("Axis dead zone is outside the accepted range");
}

void F_ButtonCount(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  SetReal(r, pad ? pad->ButtonCount() : 0);
}

void F_AxisCount(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CGamepad* pad = Pad(a, argc);
  SetReal(r, pad ? pad->AxisCount() : 0);
}

// The pad and the translated button code of a (device, button) call.
template <class Read>
void ButtonCall(RValue& r, int32_t argc, RValue* a, Read read) {
  Gamepad_ReportMissingXInput();
  int32_t slot = 0;
  CGamepad* pad = Pad(a, argc, &slot);
  int32_t code = Arg_GetInt32(a, argc, 1);
  // The translation depends on the slot as well as the code, which is why Pad hands the slot
  // number back. The reader gets the pad by reference and is called only when there is one. The
  // cast to double lets the 0 or 1 of the checks and the value of F_ButtonValue share this path.
  SetReal(r, pad ? double(read(*pad, Gamepad_XInputButtonIndex(slot, code))) : 0);
}

void F_Check(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  ButtonCall(r, argc, a, [](const CGamepad& p, int32_t c) { return p.ButtonDown(c) ? 1 : 0; });
}
void F_CheckPressed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  ButtonCall(r, argc, a, [](const CGamepad& p, int32_t c) { return p.ButtonPressed(c) ? 1 : 0; });
}
void F_CheckReleased(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  ButtonCall(r, argc, a, [](const CGamepad& p, int32_t c) { return p.ButtonReleased(c) ? 1 : 0; });
}
void F_ButtonValue(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  // Passes the pad's value through as it is, where the three checks above reduce theirs to 0 or 1.
  ButtonCall(r, argc, a, [](const CGamepad& p, int32_t c) { return p.ButtonValue(c); });
}

void F_AxisValue(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Gamepad_ReportMissingXInput();
  int32_t slot = 0;
  CGamepad* pad = Pad(a, argc, &slot);
  int32_t code = Arg_GetInt32(a, argc, 1);
  // Axis codes have their own translation, apart from the one for buttons, so this does not go
  // through ButtonCall.
  SetReal(r, pad ? double(pad->AxisValue(Gamepad_XInputAxisIndex(slot, code))) : 0);
}

void F_SetVibration(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Gamepad_ReportMissingXInput();
  // The result is set before the pad is looked up, so the call answers 0 with or without a pad.
  SetReal(r, 0);
  CGamepad* pad = Pad(a, argc);
  float left = Arg_GetFloat(a, argc, 1), right = Arg_GetFloat(a, argc, 2);
  if (pad) pad->SetVibration(left, right);
}

void F_SetColour(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Gamepad_ReportMissingXInput();
  SetReal(r, 0);
  CGamepad* pad = Pad(a, argc);
  uint32_t c = uint32_t(Arg_GetInt32(a, argc, 1));
  if (!pad) return;
  // Used for the log line only: swaps the lowest and third bytes, keeps the middle one and sets
  // bit 24. A colour of 0x112233 is logged as 0x1332211, while the pad gets the unswapped value.
  uint32_t shown = ((c & 0xFF) + 0x100) * 0x10000 + ((c >> 16) & 0xFF) + (c & 0xFF00);
  ErrorConsole("setting pad color to 0x%x\n", shown);
  pad->SetColour(int32_t(c));
}

void F_AddMappingString(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  const char* text = Arg_GetString(a, argc, 0);
  // A text that cannot be parsed is only logged; the script gets no result from this call, unlike
  // the file version below, which returns what the loader answers.
  if (!GamepadMapping_AddFromString(text)) ReleaseConsole("Unable to parse mapping string - %s\n", text ? text : "");
}

void F_AddMappingFile(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, GamepadMapping_AddFromFile(Arg_GetString(a, argc, 0)));
}

void F_GetMappings(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetText(r, GamepadMapping_List().c_str()); }

void RegisterBuiltins() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  // The number is the argument count given to Function_Add. Both spellings of the colour call lead
  // to the same function.
  static const Entry kTable[] = {
      {"gamepad_is_supported", F_IsSupported, 0},
      {"gamepad_get_device_count", F_DeviceCount, 0},
      {"gamepad_is_connected", F_IsConnected, 1},
      {"gamepad_get_description", F_Description, 1},
      {"gamepad_get_button_threshold", F_GetThreshold, 1},
      {"gamepad_set_button_threshold", F_SetThreshold, 2},
      {"gamepad_get_axis_deadzone", F_GetDeadZone, 1},
      {"gamepad_set_axis_deadzone", F_SetDeadZone, 2},
      {"gamepad_button_count", F_ButtonCount, 1},
      {"gamepad_button_check", F_Check, 2},
      {"gamepad_button_check_pressed", F_CheckPressed, 2},
      {"gamepad_button_check_released", F_CheckReleased, 2},
      {"gamepad_button_value", F_ButtonValue, 2},
      {"gamepad_axis_count", F_AxisCount, 1},
      {"gamepad_axis_value", F_AxisValue, 2},
      {"gamepad_set_vibration", F_SetVibration, 3},
      {"gamepad_set_color", F_SetColour, 2},
      {"gamepad_set_colour", F_SetColour, 2},
      {"gamepad_add_hardware_mapping_from_string", F_AddMappingString, 1},
      {"gamepad_add_hardware_mapping_from_file", F_AddMappingFile, 1},
      {"gamepad_get_hardware_mappings", F_GetMappings, 0},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}

void LoadMappings() {
  // Emptied first, so a start for another game does not build on the mappings of the one before,
  // including those its scripts added.
  GamepadMapping_Clear();
  const char* builtIn = GamepadMapping_BuiltInText();
  GamepadMapping_AddFromText(builtIn, std::strlen(builtIn));
  // The sources are added in a fixed order: the built-in text, this file, then the environment
  // variable. Keep it when adding a source, since later entries meet a table that already holds
  // the earlier ones.
  GamepadMapping_AddFromFile("gamecontrollerdb.txt");
  // getenv gives null when the variable is not set, and the step is then skipped.
  if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG")) GamepadMapping_AddFromString(env);
}

}  // namespace

// Can run again for each game without registering the built-ins a second time. Mappings that
// scripts add later come after this whole sequence.
void Gamepad_Start() {
  LoadMappings();
  Gamepad_ResetDevices();
  XInput_Load();
  // The pad pool and the slots are made at the end of the family's start: the window's creation has no
  // device step here.
  DInput_CreatePadPool();
  DInput_Init();
}

void Function_Gamepad_Register() {
  RegisterBuiltins();
  Function_Joystick_Init();
}

void Function_Gamepad_Init() {
  Function_Gamepad_Register();
  Gamepad_Start();
}
