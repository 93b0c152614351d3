// StringBuilder: growth by 3/2 within the longest text, plain, value and formatted appends.
#include "runner/core/Code/StringBuilder.h"

#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char* StringBuilder::Reserve(int64_t n) {
  if (tooLong) return nullptr;
  if (n > capacity - length - 1) {
    // The text this would make: what is there and n - 1 more bytes (n counts the terminator).
    const uint64_t most = RefString_MaxLength();
    if (n < 1 || uint64_t(length) + uint64_t(n) - 1 > most) {
      if (n < 1) return data + length;
      MemoryManager::Free(data);
      data = nullptr;
      capacity = 0;
      tooLong = true;
      return nullptr;
    }
    int64_t grown = (capacity != 0 ? capacity : n) * 3 / 2;
    int64_t need = (length + n) * 3 / 2;
    int64_t newCapacity = std::max(grown, need);
    // Never more than the longest text and its terminator: the block's size stays 32-bit.
    newCapacity = std::min(newCapacity, int64_t(most) + 1);
    newCapacity = std::max(newCapacity, length + n);
    auto* block = static_cast<char*>(MemoryManager::Alloc(uint32_t(newCapacity), "Code_Main", 1293, false));
    if (data) std::memcpy(block, data, size_t(capacity));
    else block[0] = 0;
    MemoryManager::Free(data);
    data = block;
    capacity = newCapacity;
  }
  return data + length;
}

void StringBuilder::AppendBytes(const char* s, int64_t n) {
  if (n <= 0) return;
  char* at = Reserve(n + 1);
  if (at) {
    std::memcpy(at, s, size_t(n));
    at[n] = 0;
  }
  length += n;
}

void StringBuilder::Append(const char* s) {
  if (!s) return;
  AppendBytes(s, int64_t(std::strlen(s)));
}

void StringBuilder::AppendValue(const RValue* v) {
  int32_t capacity256 = 256;
  auto* start = static_cast<char*>(MemoryManager::Alloc(256, "Code_Main", 1293, true));
  char* cursor = start;
  RValue_AppendText(&cursor, &start, &capacity256, v);
  AppendBytes(start, cursor - start);
  MemoryManager::Free(start);
}

void StringBuilder::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

void StringBuilder::Grow(int64_t n) {
  if (tooLong) return;
  // Room asked for ahead of need stops at the longest text; only a real need is refused.
  const int64_t fits = int64_t(RefString_MaxLength()) - length + 1;
  Reserve(std::min(n, fits));
}

void StringBuilder::AppendFormatV(const char* format, va_list args) {
  auto formatLength = int64_t(std::strlen(format));
  Grow(std::max<int64_t>(16, formatLength));
  while (!tooLong) {
    int64_t room = capacity - length;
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
    // Past the longest text: refused, and only the size is kept.
    if (uint64_t(length) + uint64_t(written) > RefString_MaxLength()) {
      Reserve(int64_t(written) + 1);
      length += written;
      return;
    }
    Grow(std::max(std::max<int64_t>(32, formatLength) * 3 / 2, int64_t(written) + 1));
  }
  va_list copy;
  va_copy(copy, args);
  int written = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (written > 0) length += written;
}

void StringBuilder::Free() {
  MemoryManager::Free(data);
  data = nullptr;
  capacity = 0;
  length = 0;
  tooLong = false;
  reported = false;
}

const char* StringBuilder::Text() const {
  if (!tooLong) return data ? data : "";
  if (!reported) {
    reported = true;
    RefString_Fits(uint64_t(length), who);
  }
  return "";
}
