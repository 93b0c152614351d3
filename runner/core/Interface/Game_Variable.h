// Variables for game code, by the ids of GameIds.h (V_<name>): of an instance, a target or the globals.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Variable_Access.h"

struct CInstance;

// Element index of a whole variable; Var_GetAt and Var_SetAt take row * ARRAY_INDEX_STRIDE + column.
constexpr int32_t kWholeVariable = ARRAY_INDEX_WHOLE;

// A variable of an instance the code holds (self or other): built-in or the game's own.
inline bool Var_Get(CInstance* inst, int32_t id, RValue* out) {
  return Variable_GetValue_Direct(inst, id, ARRAY_INDEX_WHOLE, out);
}
// A game variable of the instance as a real when it holds a number, read in place; false otherwise (read it
// with Var_Get then).
inline bool Var_PeekReal(CInstance* inst, int32_t id, double* out) { return Variable_PeekReal(inst, id, out); }
inline bool Var_Set(CInstance* inst, int32_t id, RValue* value) {
  return Variable_SetValue_Direct(inst, id, ARRAY_INDEX_WHOLE, value);
}
inline bool Var_GetAt(CInstance* inst, int32_t id, int32_t index, RValue* out) {
  return Variable_GetValue_Direct(inst, id, index, out);
}
inline bool Var_SetAt(CInstance* inst, int32_t id, int32_t index, RValue* value) {
  return Variable_SetValue_Direct(inst, id, index, value);
}

// A variable through a target (an object, an instance id, or TARGET_ALL): reads the first
// instance it names, writes every one. The game's own variables are read by slot.
inline bool Target_Get(int32_t target, int32_t id, RValue* out) {
  constexpr int32_t kFirstSlotId = 100000;
  if (id >= kFirstSlotId) return Variable_GetSlotOfTarget(target, id - kFirstSlotId, ARRAY_INDEX_WHOLE, out);
  return Variable_GetValue(target, id, ARRAY_INDEX_WHOLE, out);
}
inline bool Target_Set(int32_t target, int32_t id, RValue* value) {
  return Variable_SetValueAll(target, id, ARRAY_INDEX_WHOLE, value);
}

// A global variable (global.<name>).
inline bool Global_Get(int32_t id, RValue* out) { return Variable_GetGlobal(id, ARRAY_INDEX_WHOLE, out); }
inline void Global_Set(int32_t id, RValue* value) { Variable_SetGlobal(id, ARRAY_INDEX_WHOLE, value); }
