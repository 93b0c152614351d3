// Shared helpers of the resource built-in families: results, reports and the family registrations.
#pragma once

#include <cstdint>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"

namespace resource {

struct Entry {
  const char* name;
  TRoutine fn;
  int32_t argc;
};

inline void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}
inline void SetText(RValue& result, const char* text) { RValue::SetString(&result, text ? text : ""); }

// A runtime error in its non-fatal form.
void ReportError(const char* text);
// A line on the debug console.
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// n > 0: the argument as a whole number, set when above 0.
inline bool FlagPositive(RValue* args, int32_t argc, int32_t k) { return Arg_GetInt32(args, argc, k) > 0; }

void RegisterTable(const Entry* table, int32_t count);

void Function_Sprite_Register(bool version2);
void Function_Background_Register();
void Function_Script_Register();
void Function_Path_Register();
void Function_Object_Register(bool version2);
void Function_Room_Register(bool version2);
void Function_Asset_Register();

}  // namespace resource
