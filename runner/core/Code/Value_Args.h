// Argument getters of built-in functions: typed reads with messages naming the built-in.
#pragma once

#include <cstdint>

struct RValue;

// The built-in being called and its argument count; the call machinery sets both around
// every built-in call. Messages print the name ("<unknown>" outside a call).
extern const char* g_CurrentBuiltinName;
extern int32_t g_CurrentBuiltinArgCount;

// Getters taking the argument count: an index at or past argc reads as undefined (which is
// the wrong kind for every getter and reports it).
double Arg_GetReal(const RValue* args, int32_t argc, int32_t index);
float Arg_GetFloat(const RValue* args, int32_t argc, int32_t index);
int32_t Arg_GetInt32(const RValue* args, int32_t argc, int32_t index);
uint32_t Arg_GetUInt32(const RValue* args, int32_t argc, int32_t index);
int64_t Arg_GetInt64(const RValue* args, int32_t argc, int32_t index);
bool Arg_GetBool(const RValue* args, int32_t argc, int32_t index);
intptr_t Arg_GetPtr(const RValue* args, int32_t argc, int32_t index);
// A string argument gives its record's own text; a number, bool, object, int32 or int64 a
// new text that stays valid until the built-in call returns (Arg_TextRelease). Never free it.
const char* Arg_GetString(const RValue* args, int32_t argc, int32_t index);
// The same, but an argument the getter rejects (after its message) reads as the empty text.
const char* Arg_GetText(const RValue* args, int32_t argc, int32_t index);

// The same, checked against g_CurrentBuiltinArgCount.
inline double Arg_GetReal(const RValue* args, int32_t index) { return Arg_GetReal(args, g_CurrentBuiltinArgCount, index); }
inline float Arg_GetFloat(const RValue* args, int32_t index) { return Arg_GetFloat(args, g_CurrentBuiltinArgCount, index); }
inline int32_t Arg_GetInt32(const RValue* args, int32_t index) { return Arg_GetInt32(args, g_CurrentBuiltinArgCount, index); }
inline uint32_t Arg_GetUInt32(const RValue* args, int32_t index) { return Arg_GetUInt32(args, g_CurrentBuiltinArgCount, index); }
inline int64_t Arg_GetInt64(const RValue* args, int32_t index) { return Arg_GetInt64(args, g_CurrentBuiltinArgCount, index); }
inline bool Arg_GetBool(const RValue* args, int32_t index) { return Arg_GetBool(args, g_CurrentBuiltinArgCount, index); }
inline intptr_t Arg_GetPtr(const RValue* args, int32_t index) { return Arg_GetPtr(args, g_CurrentBuiltinArgCount, index); }
inline const char* Arg_GetString(const RValue* args, int32_t index) { return Arg_GetString(args, g_CurrentBuiltinArgCount, index); }
inline const char* Arg_GetText(const RValue* args, int32_t index) { return Arg_GetText(args, g_CurrentBuiltinArgCount, index); }

// Texts made by Arg_GetString live until released: the call machinery takes a mark before
// a built-in runs and releases back to it when the built-in returns. Most calls make none, so
// both are a look at the count of texts held.
extern int32_t g_ArgTextCount;
void Arg_TextReleaseTo(int32_t mark);
inline int32_t Arg_TextMark() { return g_ArgTextCount; }
inline void Arg_TextRelease(int32_t mark) {
  if (g_ArgTextCount > mark) Arg_TextReleaseTo(mark);
}
