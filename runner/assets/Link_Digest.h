// The identity of a code table: a digest of its entries' names in code-index order.
// The builder writes it into the header of the game data it makes (header words 6-9); a load binds
// a link record's code only to data that carries the digest of the record's own table.
#pragma once

#include <cstdint>

struct CodeTableDigest {
  uint32_t words[4] = {0, 0, 0, 0};
  bool operator==(const CodeTableDigest&) const = default;
};

// Add every name in code-index order, then take Result().
class CodeTableDigester {
 public:
  void Add(const char* name) {
    // Two FNV-1a lanes over the name and its terminator; the second sees each byte changed.
    for (const char* p = name ? name : ""; ; ++p) {
      uint8_t c = uint8_t(*p);
      a_ = (a_ ^ c) * kPrime;
      b_ = (b_ ^ uint8_t(c ^ 0xA5u)) * kPrime;
      if (c == 0) break;
    }
    ++count_;
  }
  CodeTableDigest Result() const {
    uint64_t x = Mix(a_ ^ count_), y = Mix(b_ + 0x9E3779B97F4A7C15ull * (count_ + 1));
    return CodeTableDigest{{uint32_t(x), uint32_t(x >> 32), uint32_t(y), uint32_t(y >> 32)}};
  }

 private:
  static constexpr uint64_t kPrime = 0x100000001B3ull;
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t a_ = 0xCBF29CE484222325ull;
  uint64_t b_ = 0x84222325CBF29CE4ull;
  uint64_t count_ = 0;
};
