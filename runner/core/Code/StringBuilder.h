// The growable, zero-terminated text buffer shared by code that builds text piece by piece.
#pragma once

#include <cstdarg>
#include <cstdint>

struct RValue;

struct StringBuilder {
  char* data = nullptr;
  int32_t capacity = 0;
  int32_t length = 0;

  StringBuilder() = default;
  StringBuilder(const StringBuilder&) = delete;
  StringBuilder& operator=(const StringBuilder&) = delete;
  ~StringBuilder() { Free(); }

  // Makes room for n more bytes (terminator included); gives the write position.
  char* Reserve(int32_t n);
  // Same growth rule, used by the formatted append.
  void Grow(int32_t n) { Reserve(n); }
  void Append(const char* s);
  void AppendValue(const RValue* v);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormatV(const char* format, va_list args);
  // Releases the text; the builder is empty again.
  void Free();
  const char* Text() const { return data ? data : ""; }
};
