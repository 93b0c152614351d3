// The growable, zero-terminated text buffer shared by code that builds text piece by piece.
#pragma once

#include <cstdarg>
#include <cstdint>

struct RValue;

// Sizes are 64-bit and every growth is checked against the longest text first: a text that would pass
// it is refused, never cut to 32 bits. A refused builder holds no text, counts on the bytes it is given
// (so `length` is the size the whole text would have had), and its Text() is the empty text, reported
// once as "<who>: the result would be N bytes, longer than the longest text (M bytes)".
struct StringBuilder {
  char* data = nullptr;
  int64_t capacity = 0;
  int64_t length = 0;
  // The maker named in the report (null: the running built-in, see RefString_MakerName).
  const char* who = nullptr;
  // The text would pass the longest text: nothing is kept.
  bool tooLong = false;
  mutable bool reported = false;

  StringBuilder() = default;
  explicit StringBuilder(const char* maker) : who(maker) {}
  StringBuilder(const StringBuilder&) = delete;
  StringBuilder& operator=(const StringBuilder&) = delete;
  ~StringBuilder() { Free(); }

  // Makes room for n more bytes (terminator included); gives the write position, or null when the text
  // would pass the longest text (the builder is refused from then on).
  char* Reserve(int64_t n);
  // Same growth rule, used by the formatted append for room asked ahead of need: it stops at the
  // longest text and never refuses the builder.
  void Grow(int64_t n);
  void Append(const char* s);
  // Appends n bytes of s (no terminator needed).
  void AppendBytes(const char* s, int64_t n);
  void AppendValue(const RValue* v);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormatV(const char* format, va_list args);
  // Releases the text; the builder is empty again (and no longer refused).
  void Free();
  // The text; the empty text, after the report, when it was refused.
  const char* Text() const;
};
