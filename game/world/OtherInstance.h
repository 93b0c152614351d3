// Reading and writing variables of an event's other instance (the 'other' target is not an object
// or an instance id, so the target reads and writes of Code do not reach it).
#pragma once

#include "game/common/Script.h"

namespace game {

inline Value OtherVar(const Code& c, int32_t var) {
  RValue out = RValue_Undefined();
  Var_Get(c.other, var, &out);
  return Value::Adopt(&out);
}

inline void SetOtherVar(const Code& c, int32_t var, const Value& v) {
  Var_Set(c.other, var, const_cast<RValue*>(v.get()));
}

}  // namespace game
