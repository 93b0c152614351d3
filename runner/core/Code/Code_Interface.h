// The fixed interface that generated game code uses: values, variables by id, built-ins by index, with, frames, errors.
#pragma once

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/core/Code/With.h"

struct CInstance;

// An object event or creation code: zbl_Object_<object>_<event>_<number>(self, other).
using GeneratedEventFn = void (*)(CInstance* self, CInstance* other);
// A script: zbl_Script_<name>(self, other, result, argument count, arguments).
using GeneratedScriptFn = void (*)(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);
