// Stack-trace frames that generated functions keep, and the call-stack texts made from them.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct TErrStreamConsole;

struct StackTraceFrame {
  StackTraceFrame* previous;
  const char* name;
  int32_t line;
};

// Address of the generated code's list head, from the link record (null: empty call stack).
extern StackTraceFrame** g_StackTraceHeadAddress;

inline StackTraceFrame* StackTrace_Head() { return g_StackTraceHeadAddress ? *g_StackTraceHeadAddress : nullptr; }

// Push on entry of a generated function; line 0 until the first statement.
inline void StackTraceFrame_Push(StackTraceFrame* frame, const char* name) {
  frame->previous = StackTrace_Head();
  frame->name = name;
  frame->line = 0;
  if (g_StackTraceHeadAddress) *g_StackTraceHeadAddress = frame;
}
// Pop on exit: the head goes back to the frame's previous.
inline void StackTraceFrame_Restore(StackTraceFrame* frame) {
  if (g_StackTraceHeadAddress) *g_StackTraceHeadAddress = frame->previous;
}

// Keeps a frame for the lifetime of a scope.
struct StackTraceScope {
  StackTraceFrame frame;
  StackTraceScope(const char* name) { StackTraceFrame_Push(&frame, name); }
  ~StackTraceScope() { StackTraceFrame_Restore(&frame); }
  StackTraceScope(const StackTraceScope&) = delete;
  StackTraceScope& operator=(const StackTraceScope&) = delete;
  void Line(int32_t line) { frame.line = line; }
};

int32_t StackTrace_Count();
// Writes "called from - ..." lines, innermost first.
void StackTrace_WriteCalledFrom(TErrStreamConsole* console);

// debug_get_callstack: array of the frames' texts from the innermost outwards, then the number 0.
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void StackTrace_RegisterBuiltins();
