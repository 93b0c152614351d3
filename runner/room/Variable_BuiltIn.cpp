// Built-in variable registration order, the shared value conversions and the state the variables keep.
#include "runner/room/Variable_BuiltIn.h"

#include <cmath>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Convert.h"

int32_t g_CurrentRoomIndex = -1;
BuiltinState g_BuiltinState;

double BuiltinValue_Real(const RValue* v) { return v->Kind() == VALUE_REAL ? v->real : RValue_ToReal(v); }

int32_t BuiltinValue_Round(double d) {
  // Halves to even (the default rounding mode), then the low 32 bits.
  return int32_t(uint32_t(uint64_t(Real_TruncateToInt64(std::nearbyint(d)))));
}

void Variable_BuiltIn_RegisterAll() {
  Variable_BuiltIn_Init();
  Variable_BuiltIn_RegisterInstance();
  Variable_BuiltIn_RegisterGlobal();
}
