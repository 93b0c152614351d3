// The String constructor, String objects' index hook and the methods of String.prototype.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

void JS_String_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Index properties of a String object read as its one-unit substrings.
void JS_String_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name);
void JS_String_fromCharCode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The methods that take regular expressions (bytes, not UTF-16 units).
void JS_String_match(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_String_replace(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_String_search(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_String_split(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// S = the text of this (self null reads as undefined): false when an error is pending.
bool JS_String_ThisText(CInstance* self, RValue* out);
// out becomes the text of v; a failed conversion raises TypeError "NoMessage". False when an error is pending.
bool JS_String_ArgText(const RValue* v, RValue* out);
// Sets result to a new string value (the old content released).
void JS_SetResultText(RValue& result, const char* text);
