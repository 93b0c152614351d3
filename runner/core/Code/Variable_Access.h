// Variable access by id, as generated and game code make it: of an instance, through a target, and the globals.
#pragma once

#include <cstdint>

struct CInstance;
struct RValue;

// Direct access (the caller holds the instance).
bool Variable_GetValue_Direct(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_SetValue_Direct(CInstance* inst, int32_t id, int32_t arrayIndex, RValue* value);
// A game variable (not a built-in) of the instance that holds a number (real, integer or bool): its value as a
// real, read in place. False for anything else, which the caller reads through Variable_GetValue_Direct.
bool Variable_PeekReal(CInstance* inst, int32_t id, double* out);

// By target (object index, instance id or all): reads the first instance it names, writes every one.
bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_SetValueAll(int32_t target, int32_t id, int32_t arrayIndex, RValue* value);
// A game variable (by slot id, id - 100000) of the first instance a target names: objects matched exactly on
// the pending lists, no built-ins, the instance-not-found flag untouched.
bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);

// Globals.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value);
