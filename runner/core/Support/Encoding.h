// Base64 text encoding and decoding (standard alphabet, "=" padding, no line breaks).
#pragma once

#include <cstdint>

// Writes 4 * ceil(length / 3) characters and a terminator into out.
void Base64Encode(const uint8_t* bytes, uint32_t length, char* out);
// Decodes until the first "=" or character outside the alphabet, writing at most
// outSize - 1 bytes (the last byte stays free); with terminate, a zero byte follows
// the decoded bytes when room is left. Gives the number of bytes decoded into out.
uint32_t Base64Decode(const char* text, uint32_t outSize, uint8_t* out, bool terminate);
