// StringBuilder: growth by 3/2, plain, value and formatted appends.
#include "runner/core/Code/StringBuilder.h"

#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char* StringBuilder::Reserve(int32_t n) {
  if (n > capacity - length - 1) {
    int64_t grown = int64_t(capacity != 0 ? capacity : n) * 3 / 2;
    int64_t need = (int64_t(length) + n) * 3 / 2;
    int64_t newCapacity = std::max(grown, need);
    if (newCapacity < int64_t(length) + n) newCapacity = int64_t(length) + n;
    auto* block = static_cast<char*>(
        MemoryManager::Alloc(uint32_t(newCapacity), "Code_Main", 1293, false));
    if (data) std::memcpy(block, data, size_t(capacity));
    else block[0] = 0;
    MemoryManager::Free(data);
    data = block;
    capacity = int32_t(newCapacity);
  }
  return data + length;
}

void StringBuilder::Append(const char* s) {
  if (!s) return;
  auto n = int32_t(std::strlen(s));
  char* at = Reserve(n + 1);
  std::memcpy(at, s, size_t(n) + 1);
  length += n;
}

void StringBuilder::AppendValue(const RValue* v) {
  int32_t capacity256 = 256;
  auto* start = static_cast<char*>(MemoryManager::Alloc(256, "Code_Main", 1293, true));
  char* cursor = start;
  RValue_AppendText(&cursor, &start, &capacity256, v);
  Append(start);
  MemoryManager::Free(start);
}

void StringBuilder::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

void StringBuilder::AppendFormatV(const char* format, va_list args) {
  auto formatLength = int32_t(std::strlen(format));
  Grow(std::max<int32_t>(16, formatLength));
  for (;;) {
    int32_t room = capacity - length;
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(data + length, size_t(room), format, copy);
    va_end(copy);
    if (written < 0) {
      data[length] = 0;
      return;
    }
    if (written < room) {
      length += written;
      return;
    }
    Grow(std::max(std::max<int32_t>(32, formatLength) * 3 / 2, written + 1));
  }
}

void StringBuilder::Free() {
  MemoryManager::Free(data);
  data = nullptr;
  capacity = 0;
  length = 0;
}
