// Stack-trace frames that generated functions keep, and the call-stack texts made from them.
#include "runner/core/Code/StackTrace.h"

#include <cstdio>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"

// Walks the linked list of stack-trace frames from the innermost call outwards, either printing it
// to a console or returning it to a script as an array of texts. While this address is null, the
// walks find no frames.
StackTraceFrame** g_StackTraceHeadAddress = nullptr;

int32_t StackTrace_Count() {
  int32_t n = 0;
  for (StackTraceFrame* f = StackTrace_Head(); f; f = f->previous) ++n;
  return n;
}

void StackTrace_WriteCalledFrom(TErrStreamConsole* console) {
  for (StackTraceFrame* f = StackTrace_Head(); f; f = f->previous) {
    if (f->line < 0)
      console->Output("called from - %s\n", f->name ? f->name : "");
    else
      console->Output("called from - %s (line %d)\n", f->name ? f->name : "", f->line);
  }
}

void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  int32_t n = StackTrace_Count();
  RValue_Clear(&result);
  // n + 1 elements; the last stays the number 0.
  RValue zero = RValue_Real(0.0);
  // Writing the highest index first gives the array its full size, so two frames make three
  // elements.
  RValue_ArraySet(&result, &zero, n);
  std::string text;
  int32_t k = 0;
  for (StackTraceFrame* f = StackTrace_Head(); f; f = f->previous, ++k) {
    text.clear();
    if (f->line < 0) {
      text = f->name ? f->name : "";
    } else {
      if (f->name) text = f->name;
      text += ':';
      text += std::to_string(int64_t(f->line) + 1);
    }
    RValue* element = RValue_ArrayElementForWrite(&result, k);
    if (element) RValue::SetString(element, text.c_str());
  }
}

void StackTrace_RegisterBuiltins() { Function_Add("debug_get_callstack", F_DebugGetCallstack, 0, 0); }
