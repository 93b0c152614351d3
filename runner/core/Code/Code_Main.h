// Code entries and the code table, the link record's code-table entries, and running an entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/core/Interface/Game_Code.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Core_Services.h"

struct CInstance;
struct VMBuffer;

// Kind of a generated function: which signature its code-table entry carries.
enum LinkCodeKind : int32_t { LINK_CODE_EVENT = 0, LINK_CODE_SCRIPT = 1 };

// One entry of the link record's code table, in code-index order: an event entry sets
// `event`, a script entry `script`; the other stays null.
struct LinkCodeEntry {
  const char* name;
  int32_t kind;
  GeneratedEventFn event;
  GeneratedScriptFn script;
};
inline bool LinkCode_Bound(const LinkCodeEntry& e) {
  return e.kind == LINK_CODE_SCRIPT ? e.script != nullptr : e.event != nullptr;
}

// The code table new code entries bind to; the loader's link binding sets it from the link record.
// firstMissing: the first code index, since the table was set, that had no entry (-1 none).
struct LinkCodeTable {
  const LinkCodeEntry* entries = nullptr;
  int32_t count = 0;
  int32_t firstMissing = -1;
};
extern LinkCodeTable g_LinkCodeTable;

// Runs a bound code-table entry: an event with (self, other), a script with (self, other,
// result, argc, args). An unbound entry runs nothing.
void LinkCode_Run(const LinkCodeEntry& entry, CInstance* self, CInstance* other, RValue* result, int32_t argc,
                  RValue** args);

// Whether the calling thread's machine stack is too near its end to start more code on it: code that
// recurses through the runner (script_execute, bytecode frames) stops here, keeping room for the deepest
// built-in and the error report.
bool Code_MachineStackShort();
// Reports that code `name` did not start for want of stack: "Stack overflow detected - <name>" through
// the runtime-error reporter (which ends the run unless errors are caught or ignored).
void Code_StackOverflow(const char* name);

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

int32_t Code_Add(int32_t index, uint8_t secondKind);
CCode* Code_Get(int32_t tableIndex);
int32_t Code_Count();
void Code_FreeAll();
CCode* Code_ListHead();
int32_t Code_ListCount();

bool Code_ExecuteInner(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
bool Code_Evaluate(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t argc);
// Code_Execute of an entry whose result nobody reads (an event's handler), without arguments.
bool Code_ExecuteDiscarding(CInstance* self, CInstance* other, CCode* code);
// The same; the usual entry, bound to a generated event, runs straight from here while the profiler is off.
inline bool Code_RunHandler(CInstance* self, CInstance* other, CCode* code) {
  const LinkCodeEntry* entry = code ? code->compiled : nullptr;
  if (entry && g_CodeRunning && !g_ProfilerOn && (code->kind == CODE_KIND_CODE || code->kind == CODE_KIND_CODE2) &&
      entry->kind != LINK_CODE_SCRIPT && entry->event) {
    g_ErrorFlag = false;
    entry->event(self, other);
    Profiler_Pop();  // as LinkCode_Run does: the handler may have switched the profiler on
    return true;
  }
  return Code_ExecuteDiscarding(self, other, code);
}
void Code_EmptyFinaliser();
