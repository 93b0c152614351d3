// Small helpers of the execution module: text copies, value makers and end-of-run steps.
#include "runner/core/Code/Code_Helpers.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Platform/MemoryManager.h"

int32_t g_ScriptModelSlotCount = 0;

char* String_Duplicate(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  // From the memory manager's system heap (freed with std::free); none left ends the run with the report.
  char* d = static_cast<char*>(g_CoreServices.systemAlloc(n));
  if (!d) MemoryManager_OutOfMemory(n);
  std::memcpy(d, s, n);
  return d;
}

int32_t Buffer_StrNLen(const char* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (s[i] == 0) return i;
  return n;
}

QbObjectBase* RValue_NewObject(RValue* v) {
  QbObjectBase* o = QbObjectBase_Alloc(g_ScriptModelSlotCount, VALUE_UNSET, false);
  v->obj = o;
  v->kind = VALUE_OBJECT;
  return o;
}

void RValue_NewFunctionRef(RValue* v) {
  v->obj = new CScriptRef(g_ScriptModelSlotCount, VALUE_UNSET);
  v->kind = VALUE_OBJECT;
}

void RValue_SetStringCopy(RValue* v, const RefString* s) {
  // Copy the text first: s may be the record v releases.
  char* copy = String_Duplicate(s ? s->text : nullptr);
  RValue::SetString(v, copy);
  std::free(copy);
}

void Run_End() {
  if (g_CoreServices.runEnd.soundHardwareEnd) g_CoreServices.runEnd.soundHardwareEnd();
  if (g_CoreServices.runEnd.legacySoundStop) g_CoreServices.runEnd.legacySoundStop();
  if (g_CoreServices.runEnd.profilerWriteReport) g_CoreServices.runEnd.profilerWriteReport();
}

void EmptyFinaliser() {}
