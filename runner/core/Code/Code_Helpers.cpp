// Small helpers of the execution module: text copies, value makers, cell stores and end-of-run steps.
#include "runner/core/Code/Code_Helpers.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/Code/QbObject.h"

int32_t g_ScriptModelSlotCount = 0;

char* String_Duplicate(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(std::malloc(n));
  if (!d) std::abort();
  std::memcpy(d, s, n);
  return d;
}

char* String_Concat(const char* a, const char* b) {
  if (!a && !b) return nullptr;
  if (!a) return String_Duplicate(b);
  if (!b) return String_Duplicate(a);
  size_t la = std::strlen(a), lb = std::strlen(b);
  char* d = static_cast<char*>(std::malloc(la + lb + 1));
  if (!d) std::abort();
  std::memcpy(d, a, la);
  std::memcpy(d + la, b, lb + 1);
  return d;
}

int32_t Buffer_StrNLen(const char* s, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (s[i] == 0) return i;
  return n;
}

void FreeMemory(void* p) { std::free(p); }

QbObjectBase* RValue_NewObject(RValue* v) {
  QbObjectBase* o = new QbObjectBase(g_ScriptModelSlotCount, VALUE_UNSET);
  o->tableIndex = ObjectTable_Add(o);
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

void Cell_Store(RValue* cell, const RValue* value) {
  RValue keep;
  RValue::CopyConstruct(&keep, *value);  // holds the reference while the cell is released
  Cell_Release(cell);
  *cell = keep;
  if ((cell->kind & VALUE_KIND_MASK) == VALUE_ARRAY && cell->arr && cell->arr->owner == &keep) cell->arr->owner = cell;
}

void ContextStack_PopInline() { ContextStack_Pop(); }

void Run_End() {
  if (g_CoreServices.runEnd.soundHardwareEnd) g_CoreServices.runEnd.soundHardwareEnd();
  if (g_CoreServices.runEnd.legacySoundStop) g_CoreServices.runEnd.legacySoundStop();
  if (g_CoreServices.runEnd.profilerWriteReport) g_CoreServices.runEnd.profilerWriteReport();
}

void EmptyFinaliser() {}
