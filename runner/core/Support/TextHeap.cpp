// Line splitting and environment reading: the text services that allocate.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"

char** String_SplitLines(char* text, uint32_t lineCount) {
  if (text == nullptr || *text == 0 || lineCount < 1) return nullptr;
  // The table's size in 64 bits: one the allocator cannot hold is no table.
  const uint64_t bytes = uint64_t(lineCount) * sizeof(char*);
  if (bytes > UINT32_MAX) return nullptr;
  char** lines = static_cast<char**>(MemoryManager::Alloc(uint32_t(bytes), __FILE__, __LINE__, true));
  uint32_t line = 0;
  char* start = text;
  for (char* p = text; *p && line < lineCount; ++p) {
    if (*p != '\r' && *p != '\n') continue;
    const bool pair = p[0] == '\r' && p[1] == '\n';
    if (p != start) lines[line] = start;  // an empty line stays null
    ++line;
    *p = 0;
    if (pair) *++p = 0;
    start = p + 1;
  }
  return lines;
}

char* GetEnvironmentUTF8(const char* name) {
  if (name == nullptr) return nullptr;
  const char* value = std::getenv(name);
  if (value == nullptr) return nullptr;
  const size_t length = std::strlen(value);
  char* copy = static_cast<char*>(MemoryManager::Alloc(uint32_t(length + 1), __FILE__, __LINE__, true));
  std::memcpy(copy, value, length);
  return copy;
}

bool Platform_NeedsConversion() { return false; }
