// Shared pieces of the JSON reader and the built-ins.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runner/function/Json/Function_Json.h"

namespace json_internal {

// Texts past the parser's int length cannot be parsed.
bool TooLong(size_t bytes);
// Whether json_decode tries the direct reader before json-c (tests compare the two).
extern bool g_JsonFastRead;
// The direct reader alone: the index of a new map of the text (an object), or -1 where it declines
// and json-c reads the text instead.
int32_t DecodeDirect(const std::string& text);
// json_decode of a text: the index of a new map as a real, or -1.
double Decode(std::string_view input);

}  // namespace json_internal
