// The replace built-ins' former way, kept as the reference the one-pass build is compared and timed against.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Support/Text.h"
#include "runner/function/General/Function_General.h"

// The replace built-ins as they were before they built in one pass: after each match the front of what
// is left is erased and the search starts again at its beginning.
inline std::string ReplaceByErasing(const char* str, const char* substr, const char* newstr, bool all) {
  auto charAt = [](const char* p, int32_t n) {
    for (int32_t i = 0; i < n && *p; ++i) UTF8_GetChar(&p);
    return p;
  };
  std::string rest = str, out;
  int32_t substrLength = UTF8_Length(substr);
  while (!rest.empty()) {
    int32_t p = String_PosIndex(substr, rest.c_str());
    if (p < 0) {
      out += rest;
      break;
    }
    out.append(rest.c_str(), size_t(charAt(rest.c_str(), p) - rest.c_str()));
    out += newstr;
    rest.erase(0, size_t(charAt(rest.c_str(), p + substrLength) - rest.c_str()));
    if (!all) {
      out += rest;
      break;
    }
  }
  return out;
}
