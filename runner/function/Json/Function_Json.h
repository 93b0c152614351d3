// JSON text of ds maps and lists: json_encode / json_decode and the helpers the secure map forms use.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/RValue.h"

// Registers json_encode and json_decode.
void Function_Json_Init();

// The map's JSON text into *text; false (text untouched) when the index names no map.
bool Json_EncodeMap(int32_t map, std::string* text);
// Parses text (no wrapping). Target below 0: a new map, its index returned; target 0 or more:
// members added to that map (existing keys kept), result -1. A parse failure gives -1.
int32_t Json_DecodeToMap(const char* text, int32_t target);
