// Shared pieces of the JSON reader and the built-ins.
#pragma once

#include <cstddef>
#include <string_view>

#include "runner/function/Json/Function_Json.h"

namespace json_internal {

// Texts past the parser's int length cannot be parsed.
bool TooLong(size_t bytes);
// json_decode of a text: the index of a new map as a real, or -1.
double Decode(std::string_view input);

}  // namespace json_internal
