// XInput-type pads in slots 0-3 read through the pad layer, code translation, and the legacy joystick events.
#include "runner/function/Input/Gamepad_Devices.h"

#include <memory>

#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Input/Gamepad_Class.h"
#include "runner/function/Input/Gamepad_DInput.h"

namespace {

// Runs the pads in slots 0 to 3 from the platform's pad services and ties them to the other
// controllers and the legacy joystick events. XInput_Load must succeed before these pads are read;
// Gamepad_CreateSlots then builds them and the slot table, XInput_ScanPads settles which are
// connected, and Gamepad_Update reads those and sends vibration back. A device change refreshes
// both kinds of pad and the joystick presence. HandleJoystickEvents works apart from the pads,
// reading joysticks 1 and 2 through a service of its own and reporting event subtypes to its
// callback.
const FunctionServices& S() { return g_FunctionServices; }

struct DeviceState {
  bool loaded = false;
  bool missingReported = false;
  std::unique_ptr<CGamepad> xinput[4];
  // Bits 0 and 1 say that joysticks 1 and 2 answer; 0x10000 means they have not been asked yet.
  uint32_t presence = 0x10000;
  int32_t joystickEventsUsed = -1;  // -1 until the first HandleJoystickEvents
} s;

bool NoDirectInput() { return S().noDirectInput && S().noDirectInput(); }
bool FeatureOn() { return (g_Header.featureFlags & 4) != 0; }
bool WindowActive() { return !S().padWindowActive || S().padWindowActive(); }

bool Read(int32_t user, PadInput& state) {
  // Cleared first, so a missing service leaves zeros rather than old values.
  state = PadInput{};
  return S().padRead && S().padRead(user, &state);
}

void Lost(CGamepad& pad) {
  pad.description[0] = 0;
  pad.SetConnected(false);
}

const char* DescriptionOf(int32_t subType) {
  switch (subType) {
    case 1: return "Xbox 360 Controller (XInput STANDARD GAMEPAD)";
    case 2: return "Xbox 360 Controller (XInput WHEEL)";
    case 3: return "Xbox 360 Controller (XInput ARCADE STICK)";
    case 4: return "Xbox 360 Controller (XInput FLIGHT STICK)";
    case 5: return "Xbox 360 Controller (XInput DANCE PAD)";
    case 6: return "Xbox 360 Controller (XInput GUITAR)";
    case 8: return "Xbox 360 Controller (XInput DRUM KIT)";
    // A subtype without a text leaves the pad's description as it was, which is empty after Lost.
    default: return nullptr;
  }
}

void SetDescription(int32_t index) {
  if (!S().padSubType || !s.xinput[index]) return;
  if (const char* text = DescriptionOf(S().padSubType(index))) s.xinput[index]->SetDescription(text);
}

void UpdatePad(int32_t index, const PadInput& state) {
  CGamepad& pad = *s.xinput[index];
  float buttons[16], axes[4];
  for (int b = 0; b < 16; ++b) buttons[b] = (state.buttons >> b) & 1 ? 1.0f : 0.0f;
  // The triggers replace whatever bits 10 and 11 gave. A full trigger reads 255 / 256, just under
  // 1, and the default threshold of 0.5 is reached at 128.
  buttons[10] = float(state.leftTrigger) / 256.0f;
  buttons[11] = float(state.rightTrigger) / 256.0f;
  axes[0] = float(state.thumbLX) / 32768.0f;
  axes[1] = float(state.thumbLY) / 32768.0f;
  axes[2] = float(state.thumbRX) / 32768.0f;
  axes[3] = float(state.thumbRY) / 32768.0f;
  pad.Update(buttons, axes);
  // Sent again on each update, so a new SetVibration value takes effect at the next one. The
  // stored 0 to 1 becomes 0 to 65535.
  if (S().padVibrate)
    S().padVibrate(index, uint16_t(pad.vibrationLeft * 65535.0), uint16_t(pad.vibrationRight * 65535.0));
}

void FreeXInputPads() {
  for (auto& pad : s.xinput) {
    if (pad) Gamepad_SetSlot(Gamepad_SlotOf(pad.get()), nullptr);
    pad.reset();
  }
}

// Whether any object has a legacy joystick event.
bool JoystickEventsUsed() {
  // The first two ranges are joystick 1's directions and buttons, the last two joystick 2's; they
  // match the bases that HandleJoystickEvents passes on.
  static const int32_t kRanges[][2] = {{16, 19}, {21, 28}, {31, 34}, {36, 43}};
  size_t total = 0;
  for (const auto& r : kRanges)
    for (int32_t sub = r[0]; sub <= r[1]; ++sub) total += Object_EventList(6, sub).size();
  return total > 0;
}

bool Answers(int32_t which, JoystickState& state) {
  state = JoystickState{};
  return S().joystickState && S().joystickState(which, &state);
}

// One joystick's events: the four directions, then one event per held button 1-8.
void JoystickEvents(int32_t which, int32_t first, int32_t firstButton, void (*perform)(int32_t)) {
  JoystickState state;
  if (!Answers(which, state)) return;
  // Readings from 20000 to 44000 raise nothing. The two axes are tested separately, so a diagonal
  // performs two events; for joystick 1, axis 0 at 50000 performs 17.
  if (state.axis[0] < 20000) perform(first);
  if (state.axis[0] > 44000) perform(first + 1);
  if (state.axis[1] < 20000) perform(first + 2);
  if (state.axis[1] > 44000) perform(first + 3);
  // Bit 2, the third button, performs 21 + 2 = 23 on joystick 1, and does so on every call while
  // it is held.
  for (int32_t b = 0; b < 8; ++b)
    if ((state.buttons >> b) & 1) perform(firstButton + b);
}

}  // namespace

// Codes 32769 to 32784 become buttons 0 to 15; others pass unchanged.
int32_t DInput_ButtonIndex(int32_t code) { return code >= 32769 && code <= 32784 ? code - 32769 : code; }

int32_t DInput_AxisIndex(int32_t code) { return code >= 32785 && code <= 32788 ? code - 32785 : code; }

int32_t Gamepad_XInputButtonIndex(int32_t slot, int32_t code) {
  if (code < 32768) return code;
  if (slot >= 4) return DInput_ButtonIndex(code);
  // gp_face1 ... gp_padr in the XInput layout.
  static const int32_t kIndex[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
  // The seventh and eighth codes lead to 10 and 11, where UpdatePad stores the trigger values.
  // Codes outside the range fall back to button 0.
  return code >= kGpFace1 && code <= kGpPadR ? kIndex[code - kGpFace1] : 0;
}

int32_t Gamepad_XInputAxisIndex(int32_t slot, int32_t code) {
  if (code < 32768) return code;
  if (slot >= 4) return DInput_AxisIndex(code);
  // The y axes grow upwards in the XInput layout; the constants read them inverted.
  static const int32_t kAxis[4] = {0, 1 | 0x8000, 2, 3 | 0x8000};
  // 0x8000 is the inverted flag, which AxisValue strips before negating the value. The flagged
  // result is itself not below 32768, so a code must not be translated twice.
  return code >= kGpAxisLH && code <= kGpAxisRV ? kAxis[code - kGpAxisLH] : 0;
}

void XInput_Load() {
  // A failed start is tried again on the next call; a successful one is not repeated.
  if (!s.loaded) s.loaded = S().padStart && S().padStart();
}

bool XInput_Loaded() { return s.loaded; }

void XInput_ScanPads() {
  if (!s.loaded || !FeatureOn()) return;
  for (int32_t i = 0; i < 4; ++i) {
    CGamepad* pad = s.xinput[i].get();
    if (!pad) continue;
    PadInput state;
    if (Read(i, state)) {
      // Only a change of state sets the description and posts an event, so rescanning with the
      // same pads attached stays quiet.
      if (!pad->connected) {
        pad->SetConnected(true);
        SetDescription(i);
      }
    } else if (pad->connected) {
      Lost(*pad);
    } else {
      pad->SetConnected(false);
    }
  }
}

void Gamepad_CreateSlots(int32_t directInputSlots) {
  // The old pads leave their slots before the table changes size and new ones take their place.
  FreeXInputPads();
  Gamepad_SetCount(directInputSlots + 4);
  for (int32_t i = 0; i < 4; ++i) {
    s.xinput[i] = std::make_unique<CGamepad>(16, 4);
    Gamepad_SetSlot(i, s.xinput[i].get());
  }
  if (!NoDirectInput()) DInput_AssignPads(directInputSlots);
  // Comes last, so that a pad found now already has its slot and the event carries the right
  // index.
  XInput_ScanPads();
}

void Gamepad_DeviceChange() {
  Joystick_RefreshPresence();
  XInput_ScanPads();
  if (!NoDirectInput()) DInput_RescanDevices();
}

void Gamepad_Update() {
  // Handled before polling, so devices that are gone have left the list by the time it is read.
  if (s.loaded && S().padRefresh && S().padRefresh()) Gamepad_DeviceChange();
  if (!NoDirectInput()) DInput_PollDevices();
  // An inactive window holds back only the XInput pads; the other controllers have been polled by
  // now.
  if (!s.loaded || !FeatureOn() || !WindowActive()) return;
  for (int32_t i = 0; i < 4; ++i) {
    CGamepad* pad = s.xinput[i].get();
    if (!pad || !pad->connected) continue;
    PadInput state;
    if (Read(i, state)) UpdatePad(i, state);
    else Lost(*pad);
  }
}

void Gamepad_Shutdown() {
  FreeXInputPads();
  // Devices return their pads before the pool is deleted, and the table is emptied only after the
  // pads have left it.
  DInput_Shutdown();
  DInput_FreePadPool();
  Gamepad_SetCount(0);
  if (s.loaded && S().padStop) S().padStop();
  s.loaded = false;
}

void Gamepad_ReportMissingXInput() {
  if (s.loaded || s.missingReported) return;
  ErrorConsole("!!!!! %s not found. Gamepad support disabled", "xinput1_3.dll");
  s.missingReported = true;
}

void Gamepad_ResetDevices() {
  s.missingReported = false;
  s.presence = 0x10000;
  s.joystickEventsUsed = -1;
}

void Joystick_RefreshPresence() {
  // Does nothing until HandleJoystickEvents has found that some object uses these events, so games
  // without them never query the joysticks here.
  if (s.joystickEventsUsed != 1) return;
  JoystickState state;
  s.presence = (s.presence & ~3u) | (Answers(1, state) ? 1u : 0u) | (Answers(2, state) ? 2u : 0u);
}

void HandleJoystickEvents(void (*perform)(int32_t subtype)) {
  if (NoDirectInput() || !perform) return;
  // Counted once and remembered until Gamepad_ResetDevices sets it back to -1.
  if (s.joystickEventsUsed < 0) s.joystickEventsUsed = JoystickEventsUsed() ? 1 : 0;
  if (s.joystickEventsUsed == 0) return;
  if (s.presence & 0x10000) {
    s.presence &= ~0x10000u;
    // Asks the joysticks on the first call only; later changes arrive through
    // Gamepad_DeviceChange.
    Joystick_RefreshPresence();
  }
  if ((s.presence & 3) == 0) return;
  if (s.presence & 1) JoystickEvents(1, 16, 21, perform);
  if (s.presence & 2) JoystickEvents(2, 31, 36, perform);
}
