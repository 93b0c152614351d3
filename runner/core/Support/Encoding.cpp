// Base64 encoder and decoder.
#include "runner/core/Support/Encoding.h"

namespace {

// Turns bytes into Base64 text and back, three bytes to four characters. Both directions gather 24
// bits in one integer, first byte highest, and cut it into the other unit; a shorter last group is
// handled after the main loop. The caller supplies the output memory.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void Base64Encode(const uint8_t* bytes, uint32_t length, char* out) {
  uint32_t i = 0;
  while (i + 2 < length) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = kAlphabet[(v >> 6) & 63];
    *out++ = kAlphabet[v & 63];
    i += 3;
  }
  uint32_t rest = length - i;
  if (rest > 0) {
    // Missing bytes count as zero bits. One byte gives two characters and "==", two bytes give
    // three and "=".
    uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0u);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *out++ = '=';
  }
  *out = 0;
}

uint32_t Base64Decode(const char* text, uint32_t outSize, uint8_t* out, bool terminate) {
  // An output size of 0 leaves no room at all (not even the reserved byte).
  if (outSize == 0 || out == nullptr) return 0;
  const uint32_t end = outSize - 1;
  uint32_t pos = 0;
  uint32_t group = 0;
  int have = 0;
  auto put = [&](uint8_t b) {
    // Bytes beyond the limit are dropped, so pos stays within end while the scan goes on.
    if (pos < end) out[pos++] = b;
  };
  if (text != nullptr) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
      int v = Base64Value(*p);
      if (v < 0) break;  // "=", blanks, line breaks and anything else end the text
      group = (group << 6) | uint32_t(v);
      if (++have == 4) {
        put(uint8_t(group >> 16));
        put(uint8_t(group >> 8));
        put(uint8_t(group));
        group = 0;
        have = 0;
      }
    }
  }
  // A lone leftover character carries 6 bits, too few for a byte, and is dropped.
  if (have >= 2) {
    // Moves the bits to where a full group has them: "TQ" gives 19 * 64 + 16 = 1232, and shifted
    // by 12 its top byte is 77, "M".
    group <<= 6 * (4 - have);
    put(uint8_t(group >> 16));
    if (have == 3) put(uint8_t(group >> 8));
  }
  if (terminate && pos < end) out[pos] = 0;
  return pos;
}
