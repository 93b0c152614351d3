// MurmurHash3 (x86, 32-bit) of bytes and of zero-terminated texts, the hash of the text-keyed maps.
#include "runner/core/Platform/Hash.h"

// Folds the bytes into a 32-bit hash four at a time, then the one to three left over, then the
// length, and ends with shifts and multiplications that spread the bits through the word;
// HashString feeds it a text up to its zero.
uint32_t HashBytes(const void* data, uint64_t len, uint32_t seed) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
  auto rotl = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
  uint32_t h = seed;
  const uint64_t blocks = len / 4;
  for (uint64_t i = 0; i < blocks; ++i) {
    uint32_t k = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
                 uint32_t(p[i * 4 + 3]) << 24;
    k *= c1;
    k = rotl(k, 15);
    k *= c2;
    h ^= k;
    h = rotl(h, 13);
    h = h * 5 + 0xe6546b64u;
  }
  const uint8_t* tail = p + blocks * 4;
  uint32_t k = 0;
  // For 7 bytes, one block is mixed and tail starts at byte 4; case 3 falls through to gather
  // bytes 6, 5 and 4 before mixing.
  switch (len & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = rotl(k, 15);
      k *= c2;
      h ^= k;
  }
  h ^= uint32_t(len);
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

uint32_t HashString(const char* text) { return HashBytes(text, text ? std::strlen(text) : 0, 0); }
