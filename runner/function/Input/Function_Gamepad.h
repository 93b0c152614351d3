// Registration of the gamepad, joystick and file-dialog families.
#pragma once

// Registers the gamepad and joystick built-ins, loads the controller mappings and starts the pad layer.
void Function_Gamepad_Init();
// The two halves: the registration alone, and the start (mappings, pad layer, slots) of each game.
void Function_Gamepad_Register();
void Gamepad_Start();
