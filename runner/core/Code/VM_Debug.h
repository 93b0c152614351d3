// Debugger support of the bytecode machine: breakpoints, the step state, code handles, source lines and the listing.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CCode;
struct IBuffer;
struct VMBuffer;
struct VMExec;
struct tagIConsole;

// Written over a code word to stop there (opcode 0xFF, types 15 and 15, sub-code 0).
constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;
constexpr int32_t VM_BREAKPOINT_COUNT = 256;

// One breakpoint: a code entry and the offset of an instruction in it; address null marks a free entry.
struct Breakpoint {
  uint32_t saved = 0;
  uint32_t* address = nullptr;
  CCode* entry = nullptr;
  int32_t offset = -1;
  uint32_t conditionSize = 0;
  uint8_t* condition = nullptr;  // owned
};

// True when an instruction of the code starts at the offset.
bool VM_IsInstructionStart(const VMBuffer* buffer, int32_t offset);
// Adds a breakpoint at an instruction of a code entry, taking ownership of the condition bytes.
// False (condition freed) when the offset starts no instruction of the entry or the table is full;
// a second breakpoint at one place keeps the first and its saved word.
bool Breakpoint_Add(CCode* entry, int32_t offset, uint32_t conditionSize, uint8_t* condition);
const Breakpoint* Breakpoint_Find(const uint32_t* address);
void Breakpoint_Remove(CCode* entry, int32_t offset);
void Breakpoints_Clear();
void Breakpoints_Insert();
void Breakpoints_Restore();
int32_t Breakpoints_Count();
// The "VM Init" step: every entry free, the instruction counter zeroed.
void VM_DebugInit();

// The step state the debugger sets and the debug loop reads.
struct DebugStepState {
  int32_t mode = -1;  // -1 none, 0, 1 or 2
  const char* sourceText = nullptr;
  int32_t line = -1;
  int32_t depth = 0;
  uint32_t position = 0;
  bool breakRequested = false;
};
extern DebugStepState g_DebugStep;
// True while a debugger is connected: code then runs in the debug loop.
extern bool g_DebuggerConnected;
// Set once the main loop runs; the debug loop services the link only then.
extern bool g_DebugMainLoopStarted;
// Time of the link's last service (microseconds) and the debug loop's instruction counter.
extern int64_t g_DebugLastService;
extern uint32_t g_DebugInstructionCount;
// Listing of every code body before it runs, on the debug console (-listcode).
extern bool g_VMListingSwitch;

// Depth of the running code: the sum over the chain of frames of 1 + call depth.
int32_t VM_DebugDepth();
// Runs a frame in the debug loop; frees the locals when asked and they were not given.
void VM_RunDebug(VMExec* frame, RValue* result, bool freeLocals);

// Code handles: the position of an instruction in a virtual code space where every entry of the code list
// has a range of its own, in the order the entries were made. 0 is no handle.
uint32_t VMDebug_CodeHandle(const CCode* entry, int32_t offset);
// The entry and offset of a handle; false when it lies in no entry's range.
bool VMDebug_ResolveHandle(uint32_t handle, CCode** entry, int32_t* offset);

// Source lines of a code body's line table ({code offset, source position} pairs).
struct CodeDebugEntry {
  int32_t offset;
  int32_t position;
};
const CodeDebugEntry* CodeDebug_FindScript(const VMBuffer* table, int32_t offset);
// Line of the entry in the source (-1 without an entry); the section name of a "#line" directive
// goes to *section as a new malloc'd text when asked for.
int32_t CodeDebug_GetLineNumber(const CodeDebugEntry* entry, const char* source, char** section);
const char* CodeDebug_GetSourceLine(const CodeDebugEntry* entry, const char* source);

// The listing.
const char* VM_OpcodeName(uint8_t op);
const char* VM_TypeSuffix(int32_t type);
int32_t VM_ListInstruction(const char* codeName, const uint8_t* code, int32_t size, int32_t offset,
                           tagIConsole* console);
void VM_ListCode(const char* codeName, const VMBuffer* buffer, tagIConsole* console);
