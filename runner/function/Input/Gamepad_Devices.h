// The device back-ends of the gamepad slots: the XInput-type pads, code translation, legacy joystick events.
#pragma once

#include <cstdint>

// Gamepad constants.
constexpr int32_t kGpFace1 = 32769, kGpPadR = 32784, kGpAxisLH = 32785, kGpAxisRV = 32788;

// A built-in's button or axis code as a value index of the slot's layout.
int32_t Gamepad_XInputButtonIndex(int32_t slot, int32_t code);
int32_t Gamepad_XInputAxisIndex(int32_t slot, int32_t code);
int32_t DInput_ButtonIndex(int32_t code);
int32_t DInput_AxisIndex(int32_t code);

// Starts the pad layer; gamepad_is_supported reports whether it started.
void XInput_Load();
bool XInput_Loaded();
void XInput_ScanPads();
// Slots 0-3 get XInput pads; the next `directInputSlots` get the other controllers' pads.
void Gamepad_CreateSlots(int32_t directInputSlots);
// Once per step: device changes, then the readings of the other controllers and of connected XInput pads.
void Gamepad_Update();
// A device came or went: joystick presence, the XInput scan, then the other controllers.
void Gamepad_DeviceChange();
void Gamepad_Shutdown();
// Logs the missing-library message once.
void Gamepad_ReportMissingXInput();
// Forgets what the last game computed (a new game starts).
void Gamepad_ResetDevices();

// Legacy joystick events (mouse-type subtypes 16-43), performed through `perform` once per step.
void Joystick_RefreshPresence();
void HandleJoystickEvents(void (*perform)(int32_t subtype));
