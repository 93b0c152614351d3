// The variables of the other instance of a collision or with-block, read and written directly.
#pragma once

#include "game/common/Script.h"

namespace game {

inline Value OtherGet(const Code& c, int32_t var) {
  RValue out = RValue_Undefined();
  Var_Get(c.other, var, &out);
  return Value::Adopt(&out);
}

inline void OtherSet(Code& c, int32_t var, const Value& v) { Var_Set(c.other, var, const_cast<RValue*>(v.get())); }

}  // namespace game
