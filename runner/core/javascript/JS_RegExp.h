// RegExp objects: the constructor, RegExp.prototype (toString, exec, test) and the byte-offset matcher.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

extern QbObjectBase* g_JSRegExpPrototype;

// Plain call and Construct hook alike: a new RegExp object in result (or an error pending).
void JS_RegExp_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_RegExp_exec(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_RegExp_test(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_RegExp_toString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// True when v is an object value of class "RegExp".
bool JS_IsRegExp(const RValue* v);
// A new RegExp made from one value (as RegExp(value)); null when the constructor raised.
QbObjectBase* JS_RegExp_From(const RValue* value);

// Searches rx in text from byte start (not anchored). The pair count of the first match, or -1 when
// there is none; a failure other than no match prints its console line (searchWording: the
// wording String.prototype.search uses) and counts as none.
int32_t JS_RegExp_Run(QbObjectBase* rx, const char* text, int32_t length, int32_t start, int* vector,
                      int32_t size, bool searchWording);
// The matcher of replace: sets "lastIndex" to the match end (0 and -1 when nothing matches).
int32_t JS_RegExp_Match(QbObjectBase* rx, const char* text, int32_t length, int* vector, int32_t size,
                        int32_t* count, int32_t start);
// Frees a compiled pattern or its study data (the collector's release of a RegExp object).
void JS_RegExp_Free(void* data);
