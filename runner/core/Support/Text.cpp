// UTF-8 decode, encode, compare and search, and the "#" and line-break rules of the text built-ins.
#include "runner/core/Support/Text.h"

#include "runner/core/Code/Game_Header.h"

uint32_t UTF8_GetChar(const char** cursor) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  uint32_t lead = p[0];
  if (lead < 0x80) {
    *cursor += 1;
    // A plain byte is its own character. The terminator takes this way too, so a loop over the
    // text must test for the end before it decodes.
    return lead;
  }
  if ((lead & 0x20) == 0) {
    if (p[1] == 0) {
      *cursor += 1;
      return 0;
    }
    *cursor += 2;
    // The bytes C3 A9 give (0x03 << 6) + 0x29 = 0xE9.
    return ((lead & 0x1F) << 6) + (p[1] & 0x3F);
  }
  // The order of the tests matters: p[2] is looked at only once p[1] is known not to be the
  // terminator.
  if (p[1] == 0 || p[2] == 0) {
    *cursor += p[1] == 0 ? 1 : 2;
    return 0;
  }
  *cursor += 3;
  // The lead's marker bits need no mask of their own, because the shift puts them at bit 17 and
  // above, where the cut to 16 bits drops them. E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
  return ((lead << 12) + ((p[1] & 0x3Fu) << 6) + (p[2] & 0x3Fu)) & 0xFFFF;
}

void UTF8_PutChar(char** cursor, uint32_t ch) {
  unsigned char* p = reinterpret_cast<unsigned char*>(*cursor);
  if (ch < 0x80) {
    p[0] = static_cast<unsigned char>(ch);
    *cursor += 1;
  } else if (ch < 0x800) {
    p[0] = static_cast<unsigned char>(0xC0 | ((ch >> 6) & 0x1F));
    p[1] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    *cursor += 2;
  } else {
    p[0] = static_cast<unsigned char>(0xE0 | ((ch >> 12) & 0x0F));
    p[1] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
    p[2] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    *cursor += 3;
  }
}

int32_t UTF8_Length(const char* text) {
  if (text == nullptr) return 0;
  int32_t n = 0;
  while (*text) {
    UTF8_GetChar(&text);
    ++n;
  }
  return n;
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t ca = UTF8_GetChar(&a);
    uint32_t cb = UTF8_GetChar(&b);
    if (ca != cb) return int32_t(ca) - int32_t(cb);
    // Both texts ended at the same place. Going on would decode past their terminators.
    if (ca == 0) return 0;
  }
  return 0;
}

const char* UTF8_FindSubstring(const char* text, const char* needle) {
  if (text == nullptr || *text == 0 || needle == nullptr) return nullptr;
  int32_t needleLength = UTF8_Length(needle);
  // One position a character up to the terminator: the text is not measured first, so a search
  // that finds its match early costs no more than the way to it.
  for (const char* p = text; *p; UTF8_GetChar(&p)) {
    // A text that ends inside the needle decodes as 0 there and so differs from the needle's
    // character.
    if (UTF8_CompareN(p, needle, needleLength) == 0) return p;
  }
  return nullptr;
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2) {
  if (text == nullptr) return nullptr;
  const char* p = text;
  while (*p) ++p;
  while (p != text) {
    --p;
    uint32_t c = static_cast<unsigned char>(*p);
    if (c == c1 || c == c2) return p;
  }
  return nullptr;
}

int32_t String_HashToNewline(char* text) {
  if (text == nullptr) return 0;
  if (g_Header.version2) return UTF8_Length(text);
  const char* src = text;
  // dst can share the buffer with src because no character is written back longer than it was
  // read.
  char* dst = text;
  int32_t count = 0;
  while (*src) {
    uint32_t c = UTF8_GetChar(&src);
    if (c == 0) break;
    if (c == '#') {
      // "a\#b" becomes "a#b" with count 3, the backslash having been counted already.
      if (dst != text && dst[-1] == '\\') {
        dst[-1] = '#';  // the backslash becomes the "#" and the character count stays
        continue;
      }
      c = 13;
    }
    UTF8_PutChar(&dst, c);
    ++count;
  }
  *dst = 0;
  return count;
}

uint32_t String_CountLineBreaks(const char* text) {
  if (text == nullptr) return 0;
  uint32_t n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') {
      ++n;
      // Stepping over the LF of a pair counts it once: "a\r\nb\n" gives 2.
      if (p[1] == '\n') ++p;
    } else if (*p == '\n') {
      ++n;
    }
  }
  return n;
}

