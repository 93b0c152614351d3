// Extension packages at run time: binding their functions, their init and final functions, and calls by id.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CExtensionFunction;

// The native library call layer: define returns a handle (-1 on failure); call runs it.
struct NativeCallLayer {
  int32_t (*define)(const char* library, const char* function, int32_t convention, bool textResult,
                    int32_t argumentCount, const bool textArguments[16]);
  void (*call)(int32_t handle, int32_t argc, RValue* args, RValue* result);
  // The script-object-model call of an extension function (kind 2).
  void (*callScriptFunction)(int32_t id, int32_t argc, RValue* args, RValue* result);
};
extern NativeCallLayer g_NativeCalls;

bool Extension_Prepare();
bool Extension_RunInitFunctions();
void Extension_RunFinalFunctions();
bool Extension_CallFunction(int32_t id, int32_t argc, RValue* args, RValue* result);
// Highest function id + 1 (the size of the id-indexed tables).
int32_t Extension_TableSize();
const CExtensionFunction* Extension_Function(int32_t id);
