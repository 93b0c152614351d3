// Code entries and the code table, the link record of generated code, and running an entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct VMBuffer;
struct StackTraceFrame;

using CompiledCodeFn = void (*)(CInstance* self, CInstance* other);

// One generated function of the link record, in code-index order.
struct LinkCodeEntry {
  const char* name;
  CompiledCodeFn function;
};

// One built-in name the generated code calls, with the id variable the load fills.
struct LinkFunctionEntry {
  const char* name;
  int32_t* index;
};

// What the generated code hands to the runner.
struct LinkRecord {
  const LinkCodeEntry* codes;
  int32_t codeCount;
  const LinkFunctionEntry* functions;
  int32_t functionCount;
  StackTraceFrame** stackTraceHead;  // last word: the generated code's list head
};

// Binds a link record: resolves every built-in name and keeps the stack-trace head.
// False with "Error on load\nUnable to find function %s" in error when a name is unknown.
bool Link_Bind(const LinkRecord* link, char* error, size_t errorSize);
extern const LinkRecord* g_LinkRecord;

enum : int32_t { CODE_KIND_CODE = 1, CODE_KIND_CODE2 = 2, CODE_KIND_CONSTANT = 3 };
enum : int32_t { CODE_FLAG_ARGUMENTS = 1, CODE_FLAG_LOCALS_OUTLIVE = 2, CODE_FLAG_NO_LOCALS = 4 };

struct CCode {
  CCode* next = nullptr;
  int32_t kind = 0;
  char* text = nullptr;
  RValue value;
  VMBuffer* bytecode = nullptr;
  VMBuffer* locals = nullptr;
  char* textCopy = nullptr;
  const char* name = nullptr;
  int32_t index = -1;
  const LinkCodeEntry* compiled = nullptr;
  uint8_t shared = 0;
  int32_t localCount = 0;
  int32_t argCount = 0;
  int32_t codeFlags = 0;
  int32_t bytecodeLength = 0;

  CCode(int32_t index, uint8_t secondKind);
  virtual ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;
};

// Whether code may run at all (set in the compiled mode).
extern bool g_CodeEnabled;
// Number of code entries of the game data (first capacity of the table).
extern int32_t g_GameCodeCount;
// Bytecode machine entry; null until it is built: bytecode entries then report that they cannot run.
using VMExecuteFn = bool (*)(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argc);
extern VMExecuteFn g_VMExecute;
// Deletes a VMBuffer (bytecode machine); null: none are made.
using VMBufferDeleteFn = void (*)(VMBuffer* buffer);
extern VMBufferDeleteFn g_VMBufferDelete;

int32_t Code_Add(int32_t index, uint8_t secondKind);
CCode* Code_Get(int32_t tableIndex);
int32_t Code_Count();
void Code_FreeAll();
CCode* Code_ListHead();
int32_t Code_ListCount();

bool Code_ExecuteInner(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
bool Code_Evaluate(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
void Code_EmptyFinaliser();
// Size in bytes of a bytecode data type (low 4 bits).
int32_t VMType_Size(int32_t type);
