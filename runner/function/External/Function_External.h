// The external-call built-ins: external_define, external_call and external_free with their numbered forms.
#pragma once

// Registers them unless `restricted` (the game data's or the command line's restricted mode); `callsOff`
// is the -ext switch. Definitions of an earlier pass of the runner are forgotten.
void Function_External_Init(bool restricted, bool callsOff);
