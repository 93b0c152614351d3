// The legacy joystick built-ins (joysticks 1 and 2).
#pragma once

#include <cstdint>

void Function_Joystick_Init();
// The joystick's direction as a numeric-keypad key code 97..105; 101 (centre) when it does not answer.
int32_t Joystick_Direction(int32_t id);
