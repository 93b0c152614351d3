// The JSON object of the script library: parse through json-c's tokener, stringify through its writer.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct json_object;

// A script value of any JSON node (null pointer: the JSON null, read as undefined).
void JS_JsonToValue(json_object* node, RValue* out);
void JS_JsonObjectToObject(json_object* node, RValue* out);
void JS_JsonArrayToArray(json_object* node, RValue* out);
// The JSON node of a runner value (null for the JSON null); the caller owns it. A cyclic or
// too deeply nested object raises TypeError "NoMessage" and sets *failed.
json_object* JS_RValueToJson(const RValue* value, bool* failed);
// The JSON object node of a script object's own enumerable properties.
json_object* JS_ValueToJson(const RValue* object, bool* failed);

void JS_JSON_parse(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_JSON_stringify(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
