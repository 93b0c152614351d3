// Calls from game code: built-ins and scripts by function index (F_<name>), scripts directly.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "runner/core/Code/Builtin_Call.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Interface/Game_Code.h"

struct CInstance;

// Calls the built-in or script of a function index (an F_ slot of GameIds.h) with the values;
// the arguments stay the caller's, result gets the return value.
inline RValue* Game_Call(CInstance* self, CInstance* other, RValue* result, int32_t index,
                         std::initializer_list<RValue*> args = {}) {
  // The call only reads the pointer list.
  return CallBuiltinByIndex(self, other, result, int32_t(args.size()), index, const_cast<RValue**>(args.begin()));
}

// Calls a generated script directly (zbl_Script_<name> of GameIds.h). The return value replaces
// result after the call, so result may also be one of the arguments.
inline RValue* Game_CallScript(GeneratedScriptFn script, CInstance* self, CInstance* other, RValue* result,
                               std::initializer_list<RValue*> args = {}) {
  RValue out = RValue_Undefined();
  script(self, other, &out, int32_t(args.size()), const_cast<RValue**>(args.begin()));
  RValue_Clear(result);
  std::memcpy(static_cast<void*>(result), &out, sizeof out);
  RValue_NoteMoved(result, &out);
  return result;
}
