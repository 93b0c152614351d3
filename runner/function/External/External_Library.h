// External library calls: the table of bound library functions, their definition, call and release.
//
// Libraries are looked up only in the game's folder (working_directory) and the program's folder, by
// absolute path; any other name is not found. A library that exports zb_library_attach(const char*)
// receives the game's save area through it each time it is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/RValue.h"
#include "runner/function/External/External_Dispatch.h"

struct DllFunctionRecord {
  std::string path;      // the resolved library path
  void* module = nullptr;  // null once the library was released
  std::string name;
  void* entry = nullptr;
  int32_t decorated = 0;  // found under "_%s@%d" instead of the plain name
  int32_t argumentCount = 0;
  int32_t argumentKinds[kExternalMaxArguments + 1] = {};  // 1: text, 0: number
  int32_t resultIsText = 0;
};

// The export a library receives the save area through, right after it is loaded.
constexpr const char* kLibraryAttachName = "zb_library_attach";

// Defines a function (the calltype is not used); its id, or -1 after a line on the debug or output console.
int32_t DLL_Define(const char* path, const char* name, int32_t calltype, int32_t argumentCount,
                   const int32_t* argumentKinds, int32_t resultIsText);
// Calls definition `id` with `argc` values into `result` (0 for a bad id, a wrong count or a released library).
void DLL_Call(int32_t id, int32_t argc, const RValue* args, RValue* result);
// Releases the library loaded from `path` (the resolved path, or a name that resolves to it).
void DLL_Free(const char* path);

// The absolute path of the library a name gives: the file in the game's folder, else in the program's
// folder; an absolute name only when it lies in one of them. Empty when not found or refused.
std::string DLL_ResolvePath(const char* path);
// The "_%s@%d" name of the second lookup: 8 bytes per number argument, 4 per text.
std::string DLL_DecoratedName(const char* name, int32_t argumentCount, const int32_t* argumentKinds);

// -ext: calls return 0 without entering the library (definitions still load and bind).
void DLL_SetCallsOff(bool off);
int32_t DLL_Count();
const DllFunctionRecord* DLL_Record(int32_t id);
// Forgets every definition and releases their libraries (a new pass of the runner, tests).
void DLL_Reset();

// The call layer of extension packages over the same table: a definition's id as the handle.
int32_t External_NativeDefine(const char* library, const char* function, int32_t convention, bool textResult,
                              int32_t argumentCount, const bool textArguments[16]);
void External_NativeCall(int32_t handle, int32_t argc, RValue* args, RValue* result);
