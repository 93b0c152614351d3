// The gamepad pad: readings, button and axis reads with threshold and dead zone, connection events; the slot table.
#include "runner/function/Input/Gamepad_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Http/Http_Requests.h"

namespace {

// Keeps two successive readings of a pad's buttons and axes as floats, and answers reads by
// comparing or rescaling them. A back-end sizes the arrays with SetCounts and then feeds Update,
// so presses and releases are differences between the two readings and last until the next Update.
// Connection changes go through SetConnected, which finds the pad's slot in the table here and
// posts an asynchronous event. The table holds plain pointers, so whoever owns a pad must clear
// its slot before deleting it.
std::vector<CGamepad*> s_Slots;

constexpr int32_t kSystemEventSubtype = 75;

bool InRange(int32_t index, const std::vector<float>& array, int32_t count) {
  return index >= 0 && index < count && size_t(index) < array.size();
}

// Leaves the axis number: 0x3001, the negative half of axis 1, gives 1. The inverted flag is not
// stripped, so a code carrying it falls out of range and reads 0.
int32_t HalfAxisIndex(int32_t code) { return code & ~(kGpHalfAxis | kGpNegativeHalf | kGpIgnored); }

}  // namespace

void Gamepad_PostSystemEvent(const char* type, int32_t slot) {
  int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, type, "pad_index", double(slot),
                                      static_cast<const char*>(nullptr));
  Async_PostMapEvent(map, kSystemEventSubtype);
}

CGamepad::CGamepad(int32_t buttonCount, int32_t axisCount) {
  SetCounts(buttonCount, axisCount);
  DebugConsole("GAMEPAD: %d axis values (last) at 0x%x\n", axisCount,
               unsigned(reinterpret_cast<uintptr_t>(previousAxes.data())));
}

void CGamepad::ClearValues() {
  // Zeroing both readings together means a button held at that moment does not count as released.
  for (std::vector<float>* a : {&previousButtons, &buttons, &axes, &previousAxes}) std::fill(a->begin(), a->end(), 0.0f);
}

// Equal counts leave both readings alone, so a back-end may call this on every poll. A changed
// count zeroes both, and a button held through the change then reads as newly pressed after the
// next Update.
void CGamepad::SetCounts(int32_t nButtons, int32_t nAxes) {
  nButtons = std::max(nButtons, 0);
  nAxes = std::max(nAxes, 0);
  if (nButtons != buttonCount || buttons.size() != size_t(nButtons)) {
    buttons.assign(size_t(nButtons), 0.0f);
    previousButtons.assign(size_t(nButtons), 0.0f);
    buttonCount = nButtons;
  }
  if (nAxes != axisCount || axes.size() != size_t(nAxes)) {
    axes.assign(size_t(nAxes), 0.0f);
    previousAxes.assign(size_t(nAxes), 0.0f);
    axisCount = nAxes;
  }
}

void CGamepad::Update(const float* newButtons, const float* newAxes) {
  // Must come before the copies below, which overwrite the last reading. The sources carry no
  // length, so they must hold at least buttonCount and axisCount floats; a null one leaves its
  // values as they were.
  previousButtons = buttons;
  if (axisCount > 0) previousAxes = axes;
  if (newButtons) std::memcpy(buttons.data(), newButtons, size_t(buttonCount) * sizeof(float));
  if (newAxes && axisCount > 0) std::memcpy(axes.data(), newAxes, size_t(axisCount) * sizeof(float));
}

void CGamepad::SetConnected(bool flag) {
  bool old = connected;
  connected = flag;
  // Compared with the old state so that repeated calls post nothing. A pad in no slot posts index
  // -1.
  if (old != flag) Gamepad_PostSystemEvent(flag ? "gamepad discovered" : "gamepad lost", Gamepad_SlotOf(this));
  if (!flag) ClearValues();
}

void CGamepad::SetDescription(const char* text) {
  if (!text || std::strncmp(text, description, sizeof description) == 0) return;
  std::strncpy(description, text, sizeof description - 1);
  description[sizeof description - 1] = 0;
}

float CGamepad::HalfAxisValue(int32_t code, const std::vector<float>& array) const {
  int32_t index = HalfAxisIndex(code);
  if (!InRange(index, array, axisCount)) return 0.0f;
  double v = array[size_t(index)], d = axisDeadZone;
  // The comparison is strict and the value is not rescaled: with a dead zone of 0.2, an axis at
  // -0.5 gives 0.5 here, while AxisValue gives about -0.375.
  if (code & kGpNegativeHalf) return v < -d ? float(std::fabs(v)) : 0.0f;
  return v > d ? float(v) : 0.0f;
}

// On false the two outputs are untouched, so the callers preset them. Reaching the threshold
// exactly counts as down.
bool CGamepad::ButtonStates(int32_t code, bool& now, bool& before) const {
  if (code < 0) return false;
  double t = buttonThreshold;
  if (code & kGpHalfAxis) {
    now = HalfAxisValue(code, axes) >= t;
    before = HalfAxisValue(code, previousAxes) >= t;
    return true;
  }
  if (!InRange(code, buttons, buttonCount)) return false;
  now = buttons[size_t(code)] >= t;
  before = previousButtons[size_t(code)] >= t;
  return true;
}

bool CGamepad::ButtonDown(int32_t code) const {
  bool now = false, before = false;
  return ButtonStates(code, now, before) && now;
}

bool CGamepad::ButtonPressed(int32_t code) const {
  bool now = false, before = false;
  return ButtonStates(code, now, before) && now && !before;
}

bool CGamepad::ButtonReleased(int32_t code) const {
  bool now = false, before = false;
  return ButtonStates(code, now, before) && !now && before;
}

float CGamepad::ButtonValue(int32_t code) const {
  if (code < 0) return 0.0f;
  if (code & kGpHalfAxis) return HalfAxisValue(code, axes);
  return InRange(code, buttons, buttonCount) ? buttons[size_t(code)] : 0.0f;
}

float CGamepad::AxisValue(int32_t code) const {
  if (code < 0) return 0.0f;
  if (code & kGpHalfAxis) {
    int32_t index = code & ~kGpHalfAxis;
    return InRange(index, buttons, buttonCount) ? buttons[size_t(index)] : 0.0f;
  }
  double s = 1;
  if (code & kGpInverted) {
    s = -1;
    code &= ~kGpInverted;
  }
  if (!InRange(code, axes, axisCount)) return 0.0f;
  double v = axes[size_t(code)], d = axisDeadZone;
  double sign = v >= 0 ? 1 : -1;
  if (d <= 0) return float(v * s);
  if (std::fabs(v) < d) return 0.0f;
  // Only values at or beyond the dead zone get here; a dead zone of 1 or more reads as full
  // deflection, as the division below would have a divisor of zero or less.
  if (d >= 1) return float(s * sign);
  // Stretches the remaining travel so the result starts at 0 on the edge of the dead zone and
  // still reaches 1: with 0.2, an axis at 0.6 gives 0.4 / 0.8 = 0.5.
  return float(s * sign * (std::fabs(v) - d) / (1 - d));
}

void CGamepad::SetVibration(float left, float right) {
  // Only stored here; Gamepad_Update sends it on for the XInput pads, and its scaling to 16 bits
  // relies on the range 0 to 1.
  vibrationLeft = left < 0 ? 0.0f : left > 1 ? 1.0f : left;
  vibrationRight = right < 0 ? 0.0f : right > 1 ? 1.0f : right;
}

void Gamepad_SetCount(int32_t n) {
  ReleaseConsole("Attempting to set gamepadcount to %d\n", n);
  if (n < 0 || size_t(n) == s_Slots.size()) return;
  // Shrinking drops the pointers past the end without deleting their pads.
  s_Slots.resize(size_t(n), nullptr);
}

int32_t Gamepad_Count() { return int32_t(s_Slots.size()); }

CGamepad* Gamepad_Slot(int32_t slot) {
  return slot >= 0 && size_t(slot) < s_Slots.size() ? s_Slots[size_t(slot)] : nullptr;
}

void Gamepad_SetSlot(int32_t slot, CGamepad* pad) {
  if (slot >= 0 && size_t(slot) < s_Slots.size()) s_Slots[size_t(slot)] = pad;
}

// A null argument would match the first empty slot, so callers pass a real pad.
int32_t Gamepad_SlotOf(const CGamepad* pad) {
  for (size_t i = 0; i < s_Slots.size(); ++i)
    if (s_Slots[i] == pad) return int32_t(i);
  return -1;
}

void Gamepad_AnnounceConnected() {
  for (size_t i = 0; i < s_Slots.size(); ++i)
    if (s_Slots[i] && s_Slots[i]->connected) Gamepad_PostSystemEvent("gamepad discovered", int32_t(i));
}
