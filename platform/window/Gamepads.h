// Game controllers and joysticks: XInput-type pads by user index 0..3, the other joysticks, the two legacy joysticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::window {

// One reading of a pad in the XInput layout: button bits, triggers 0..255, thumbs with y up.
struct PadReading {
  uint16_t buttons = 0;
  uint8_t leftTrigger = 0, rightTrigger = 0;
  int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

// Bits of PadReading::buttons.
enum : uint16_t {
  kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008,
  kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftThumb = 0x0040, kPadRightThumb = 0x0080,
  kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200,
  kPadA = 0x1000, kPadB = 0x2000, kPadX = 0x4000, kPadY = 0x8000,
};

// Starts the controller layer (SDL's controller database, SDL_GAMECONTROLLERCONFIG honoured);
// false when it cannot start. Every call is matched by one Pads_Stop.
bool Pads_Start();
void Pads_Stop();
// Brings the devices' states up to date (once per step, before reading) and looks for attached and
// removed devices; true when the set changed since the last call.
bool Pads_DevicesChanged();
// The pad at an XInput user index, opening newly attached XInput-type controllers into free
// indexes; false when no pad is there.
bool Pads_Read(int user, PadReading& out);
// The pad's kind as an XInput capability sub-type (1 gamepad, 2 wheel ...); 0 when unknown or absent.
int Pads_SubType(int user);
// Motor speeds 0..65535; renewed by every call.
void Pads_Vibrate(int user, uint16_t left, uint16_t right);
// Whether a controller with this vendor and product counts as an XInput device.
bool Pads_IsXInputId(uint16_t vendor, uint16_t product);

// The other joysticks (gamepad slots 4-11), each known by an id that stays unique for the run.
struct JoystickDevice {
  int32_t id = -1;
  uint16_t vendor = 0, product = 0;
  std::string name;         // the instance's name
  std::string productName;  // the product's name
};
// What a joystick offers: SDL's counts of axes, buttons and hats.
struct JoystickObjects {
  int axes = 0, buttons = 0, hats = 0;
};
// One reading in the fixed device-state layout: axes X, Y, Z, Rx, Ry, Rz, slider 0 and slider 1 (SDL axes
// 0-7) in -1000..1000, four point-of-view values in hundredths of degrees (0xFFFF centred), button bytes
// (0x80 held). Byte offsets: axis n at 4n, point of view n at 32 + 4n, button n at 48 + n.
struct JoystickReading {
  int32_t axis[8] = {};
  uint32_t pov[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t buttons[128] = {};
};
// Every attached joystick, in SDL's device order (XInput-type ones included; see Joysticks_IsXInputType).
std::vector<JoystickDevice> Joysticks_List();
// Whether an attached joystick with this vendor and product is of SDL's Xbox 360 or Xbox One type.
bool Joysticks_IsXInputType(uint16_t vendor, uint16_t product);
// Opens a listed joystick and gives its counts; false when it is gone. Every open is matched by one close.
bool Joysticks_Open(int32_t id, JoystickObjects& out);
void Joysticks_Close(int32_t id);
// The opened joystick's state as of the last Pads_DevicesChanged; false once it is detached.
bool Joysticks_Read(int32_t id, JoystickReading& out);

// Legacy joysticks 1 and 2: the first and second attached joystick.
struct JoystickCaps {
  std::string name;
  int axes = 0;
  int buttons = 0;
  uint32_t flags = 0;  // 1 z, 2 r, 4 u, 8 v, 16 point of view
};
struct JoystickPos {
  uint32_t axis[6] = {32767, 32767, 32767, 32767, 32767, 32767};  // x y z r u v, 0..65535
  uint32_t buttons = 0;                                           // bit n: button n+1
  uint32_t pov = 65535;                                           // hundredths of degrees, 65535 centred
};
bool Joystick_Caps(int which, JoystickCaps& out);
bool Joystick_Read(int which, JoystickPos& out);

}  // namespace zb::window
