// UTF-16 copies of texts, the UTF-8 reader and the text helpers of the script library.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct StringBuilder;

struct UTF8Cursor {
  const char* start;
  const char* current;
  int32_t length;
  explicit UTF8Cursor(const char* text);
};
// The next code point (0 at the terminator, where the cursor stays).
uint32_t UTF8Cursor_Next(UTF8Cursor* cursor);
// Writes a code point as UTF-8 (one to four bytes; from 0x1FFFFF up nothing); gives the end.
char* JS_PutUtf8(char* p, uint32_t cp);

struct C_UTF16String : COwnedObject {
  uint16_t* units = nullptr;
  uint32_t length = 0;

  explicit C_UTF16String(const char* text);
  ~C_UTF16String() override;
  C_UTF16String(const C_UTF16String&) = delete;
  C_UTF16String& operator=(const C_UTF16String&) = delete;

  // result becomes a new string of `count` units from `start`.
  void Substring(RValue* result, int32_t start, int32_t count) const;
  int32_t IndexOf(const C_UTF16String& needle, int32_t start) const;
};

uint32_t UTF16_CharCodeAt(const RValue* value, int32_t index);

struct JSSplitMatch {
  int32_t endIndex;
  void* captures;
};
// A new match (owned by the caller) when the separator occurs at byte `index` of text; else null.
JSSplitMatch* JS_SplitMatch(const char* text, int32_t index, const char* separator);

// One capture of a replacement match: byte offsets into the subject and an owned copy (null when unused).
struct JSCapture {
  int32_t start;
  int32_t end;
  char* text;
};
struct JSReplaceMatch {
  int32_t captureCount;
  JSCapture* captures;
};
// Appends the text that replacing `count` matches of subject (from byte `start`) gives; frees the
// capture texts of every match.
void Replace_ExpandSubstitution(StringBuilder* out, const RValue* self, bool isFunction, const RValue* replacement,
                                const RValue* subject, int32_t start, JSReplaceMatch* matches, int32_t count);
