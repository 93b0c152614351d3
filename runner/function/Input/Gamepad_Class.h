// One gamepad slot's pad (two readings of its buttons and axes, threshold, dead zone, vibration) and the slot table.
#pragma once

#include <cstdint>
#include <vector>

// Value-index flags of the gamepad codes.
constexpr int32_t kGpHalfAxis = 0x1000;      // button reads: half of an axis; axis reads: a button
constexpr int32_t kGpNegativeHalf = 0x2000;  // with kGpHalfAxis: the negative half
constexpr int32_t kGpIgnored = 0x4000;
constexpr int32_t kGpInverted = 0x8000;      // axis reads: the value negated

class CGamepad {
 public:
  CGamepad(int32_t buttonCount, int32_t axisCount);

  void ClearValues();
  void SetCounts(int32_t buttons, int32_t axes);
  // The previous reading becomes the last one; the new values are taken, as many as the counts say.
  void Update(const float* newButtons, const float* newAxes);
  // Posts "gamepad discovered" or "gamepad lost" when the state changes; a pad not connected reads zero.
  void SetConnected(bool flag);
  void SetDescription(const char* text);

  int32_t ButtonCount() const { return connected ? buttonCount : 0; }
  int32_t AxisCount() const { return connected ? axisCount : 0; }
  bool ButtonDown(int32_t code) const;
  bool ButtonPressed(int32_t code) const;
  bool ButtonReleased(int32_t code) const;
  float ButtonValue(int32_t code) const;
  float AxisValue(int32_t code) const;
  float HalfAxisValue(int32_t code, const std::vector<float>& array) const;
  void SetVibration(float left, float right);
  void SetColour(int32_t) {}

  bool connected = false;
  int32_t buttonCount = 0;
  int32_t axisCount = 0;
  std::vector<float> previousButtons, buttons, axes, previousAxes;
  float buttonThreshold = 0.5f;
  float axisDeadZone = 0.0f;
  float vibrationLeft = 0.0f, vibrationRight = 0.0f;
  char description[512] = {};

 private:
  // Button state now and before of a plain code or a half axis; false for codes out of range.
  bool ButtonStates(int32_t code, bool& now, bool& before) const;
};

// The slot table. Entries are empty (null) until a back-end puts a pad there; the table does not own them.
void Gamepad_SetCount(int32_t n);
int32_t Gamepad_Count();
CGamepad* Gamepad_Slot(int32_t slot);  // null for an empty or invalid slot
void Gamepad_SetSlot(int32_t slot, CGamepad* pad);
int32_t Gamepad_SlotOf(const CGamepad* pad);  // -1 when in no slot
// Posts "gamepad discovered" for every connected pad, in slot order (after a game restart).
void Gamepad_AnnounceConnected();
// Posts a system event map {"event_type": type, "pad_index": slot} to the asynchronous event stage.
void Gamepad_PostSystemEvent(const char* type, int32_t slot);
