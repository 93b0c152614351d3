// string_count's former way, kept as the reference the linear count is compared and timed against.
#pragma once

#include <cstdint>

#include "runner/core/Support/Text.h"

// The first match of needle in text as the search was before it stopped at the terminator: the
// characters of the whole rest of the text were counted first, on every call.
inline const char* FindByMeasuringTheRest(const char* text, const char* needle) {
  if (text == nullptr || *text == 0 || needle == nullptr) return nullptr;
  int32_t needleLength = UTF8_Length(needle);
  int32_t positions = UTF8_Length(text);
  const char* p = text;
  for (int32_t i = 0; i < positions; ++i) {
    if (UTF8_CompareN(p, needle, needleLength) == 0) return p;
    UTF8_GetChar(&p);
  }
  return nullptr;
}

// string_count over that search: each match counts one and the search resumes a byte after its start.
inline int32_t CountByMeasuringTheRest(const char* substr, const char* str) {
  int32_t count = 0;
  if (!substr || !str) return 0;
  for (const char* p = str; *p;) {
    const char* match = FindByMeasuringTheRest(p, substr);
    if (!match) break;
    ++count;
    p = match + 1;
  }
  return count;
}
