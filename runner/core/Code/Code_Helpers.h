// Small helpers of the execution module: text copies, value makers and end-of-run steps.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct QbObjectBase;

char* String_Duplicate(const char* s);
int32_t Buffer_StrNLen(const char* s, int32_t n);

// Default slot count of script-model objects.
extern int32_t g_ScriptModelSlotCount;
QbObjectBase* RValue_NewObject(RValue* v);
void RValue_NewFunctionRef(RValue* v);
// Releases what v owns, then makes it a string holding its own copy of s's text.
void RValue_SetStringCopy(RValue* v, const RefString* s);

template <class T>
T* ContextStack_PushThis(T* self, QbObjectBase* object);

void Run_End();
void EmptyFinaliser();

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Core_Services.h"
template <class T>
T* ContextStack_PushThis(T* self, QbObjectBase* object) {
  ContextStack_Push(object);
  return self;
}
