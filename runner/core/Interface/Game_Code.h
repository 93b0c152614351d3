// Signatures of the generated functions and the link-record pairs whose ids the load fills.
#pragma once

#include <cstdint>

struct CInstance;
struct RValue;

// An object event, time-line moment, room or instance creation code:
// zbl_Object_<object>_<event>_<number>(self, other).
using GeneratedEventFn = void (*)(CInstance* self, CInstance* other);
// A script: zbl_Script_<name>(self, other, result, argument count, arguments).
// The arguments stay the caller's; the script writes its return value into result.
using GeneratedScriptFn = void (*)(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args);

// {name, id}: a variable of the link record. Before the load id is the game's own numbering
// (-1 a built-in variable); the load rewrites it to the id that variable access takes.
struct LinkVariablePair {
  const char* name;
  int32_t id;
};

// {name, index}: a function the game calls; the load writes the index that calls take
// (a built-in's position, script + 100000, extension + 500000).
struct LinkFunctionPair {
  const char* name;
  int32_t index;
};
