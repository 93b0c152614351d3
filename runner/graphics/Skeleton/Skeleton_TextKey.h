// The running key that scrambles the texts of a skeleton sprite record; shared by the runner and the builder.
#pragma once

#include <cstddef>
#include <cstdint>

// The key's seed.
constexpr uint32_t kSkeletonTextSeed = 0x5EED1E55u;

// Adds (scramble) or subtracts the key's low byte from every byte; the key becomes key × (key + 1) after each byte.
inline void Skeleton_ScrambleText(uint8_t* text, size_t length, bool scramble) {
  uint32_t key = kSkeletonTextSeed;
  for (size_t i = 0; i < length; ++i) {
    uint8_t k = uint8_t(key & 0xFF);
    text[i] = scramble ? uint8_t(text[i] + k) : uint8_t(text[i] - k);
    key = key * (key + 1);
  }
}
