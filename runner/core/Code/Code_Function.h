// Built-in function registry and the call of a built-in by index from generated code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runner/core/Code/Builtin_Call.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Core_Services.h"

struct CInstance;

using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

struct FunctionRecord {
  char name[64];
  TRoutine function;
  int32_t argumentCount;
  uint8_t flag;
  // It works on self as an instance (see Function_RequireInstance).
  uint8_t needsInstance;
  int32_t useWord;
};

constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_SCRIPT_EXECUTE = 499999;
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;

void Function_Add(const char* name, TRoutine function, int32_t argumentCount, uint8_t flag);
void Function_Replace(const char* name, TRoutine function);
bool Function_Find(const char* name, int32_t* index);
TRoutine Function_GetRoutine(int32_t index);
const FunctionRecord* Function_Record(int32_t index);
// Every call path hands a built-in at least its registered number of argument slots: the
// slots past argc are undefined (argc itself is passed on unchanged).
int32_t Function_ArgumentSlots(const FunctionRecord* record, int32_t argc);
void Function_PadArguments(RValue* args, int32_t argc, int32_t slots);
// Runs a built-in's routine by the same rule when it is reached through a function value:
// `registered` is its registered argument count; the passed slots get back what it left in them.
// `index` is its place in the table (-1 for other natives): while it runs it is the current built-in, as
// on the other call paths (its name, argument count and the routines shared by several names read that).
void Function_RunPadded(TRoutine function, int32_t registered, int32_t index, RValue& result, CInstance* self,
                        CInstance* other, int32_t argc, RValue* args);
// Marks the named built-ins as working on self as an instance: called with a self that is a script object
// (code running on the global object or a struct) they report an error and do nothing. A name that no
// built-in has is kept for Function_TakeUnknownRequired: start-up fails on it, so a renamed built-in
// cannot lose its guard.
void Function_RequireInstance(std::initializer_list<const char*> names);
// The names given to Function_RequireInstance that were not registered, joined by ", " (empty when
// none); the list is emptied.
std::string Function_TakeUnknownRequired();
// False, after the error report, when the built-in cannot run on self.
bool Function_SelfRefused(const FunctionRecord* record, CInstance* self);
inline bool Function_SelfFits(const FunctionRecord* record, CInstance* self) {
  return !record->needsInstance || !Function_SelfRefused(record, self);
}
int32_t Function_Count();
int32_t Function_Capacity();
void Function_Free();


// The built-in being run, and the arguments of the running script.
extern const FunctionRecord* g_CurrentBuiltin;
extern RValue* g_CurrentArguments;
extern int32_t g_CurrentArgumentCount;

// A locals object of a script call: `slots` unset cells, class name "Locals".
struct QbObjectBase;
QbObjectBase* AllocLocalsObject(int32_t slots);
