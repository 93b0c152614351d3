// The ini built-ins: one current ini at a time, written back when it is closed or replaced.
#pragma once

// Registers the ini_* built-ins.
void Function_Ini_Init();
// Closes the current ini (writing it back when it was changed); for the game's end.
void Function_Ini_Shutdown();
