// UTF-8 routines of 16-bit characters and the small text services of the support module.
#pragma once

#include <cstdint>

// Decodes one character at the cursor and moves past it: below 0x80 one byte; a lead with
// bit 5 clear two bytes (5 + 6 bits); any other lead three bytes (4 + 6 + 6 bits, cut to 16).
// The terminator decodes as 0 and is stepped over. A character cut short by the terminator
// decodes as 0 and leaves the cursor on the terminator (nothing past it is read).
uint32_t UTF8_GetChar(const char** cursor);
inline uint32_t UTF8_GetChar(char** cursor) { return UTF8_GetChar(const_cast<const char**>(cursor)); }
// Writes the low 16 bits of ch as 1 to 3 bytes and moves past them; no terminator.
void UTF8_PutChar(char** cursor, uint32_t ch);
// Number of characters; 0 for null or empty.
int32_t UTF8_Length(const char* text);
// Compares at most n characters exactly; 0 when they all match or n is 0.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);
// First position of needle in text, or null; null for an empty text; an empty needle
// matches at the start of a non-empty text.
const char* UTF8_FindSubstring(const char* text, const char* needle);
inline char* UTF8_FindSubstring(char* text, const char* needle) {
  return const_cast<char*>(UTF8_FindSubstring(static_cast<const char*>(text), needle));
}
// Last byte of the text equal to c1 or c2 (one-byte characters), or null.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);

// "#" becomes a carriage return and "\#" becomes "#", in place; gives the character count.
// In the layered runtime mode the text is left as it is. Null gives 0.
int32_t String_HashToNewline(char* text);
// CR, LF and CR LF each count as one line break. Null or empty gives 0.
uint32_t String_CountLineBreaks(const char* text);
// Cuts the text at its line breaks into a new cleared table of lineCount line starts
// (memory manager block); empty lines stay null and text after the last break is not
// recorded. Null when the text is null or empty or lineCount < 1.
char** String_SplitLines(char* text, uint32_t lineCount);
// The value of an environment variable as a new cleared memory-manager block, or null.
char* GetEnvironmentUTF8(const char* name);
// Whether vertex data needs converting on this platform before a byte buffer holds it: never.
bool Platform_NeedsConversion();
