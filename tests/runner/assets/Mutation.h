// Seeded damage to game-data bytes: random words, copied references, flipped bits and grown counts.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace mutation {

using Bytes = std::vector<uint8_t>;

inline uint32_t Word(const Bytes& b, uint64_t off) {
  uint32_t v;
  std::memcpy(&v, &b[off], 4);
  return v;
}
inline void PutWord(Bytes& b, uint64_t off, uint32_t v) { std::memcpy(&b[off], &v, 4); }

// The same generator every time for a seed, so a failing round can be run again.
struct Random {
  uint32_t seed;
  uint32_t Next() {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  }
  uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
};

// A whole word after the FORM header: random, near the file size, all ones or small.
inline void DamageWord(Bytes& b, Random& r) {
  size_t at = 8 + (r.Next() % (b.size() - 12)) / 4 * 4;
  uint32_t kind = r.Next() % 4;
  uint32_t v = kind == 0   ? r.Next()
               : kind == 1 ? uint32_t(b.size()) - (r.Next() % 64)
               : kind == 2 ? 0xFFFFFFFFu
                           : r.Next() % 64;
  PutWord(b, at, v);
}

// Offsets of the aligned words whose value could be a reference into the file.
inline std::vector<uint64_t> ReferenceWords(const Bytes& b) {
  std::vector<uint64_t> at;
  for (uint64_t off = 8; off + 4 <= b.size(); off += 4) {
    uint32_t v = Word(b, off);
    if (v >= 16 && v < b.size() && v % 4 == 0) at.push_back(off);
  }
  return at;
}

// Copies one reference over another: two owners now reach one record.
inline void AliasReference(Bytes& b, const std::vector<uint64_t>& refs, Random& r) {
  if (refs.size() < 2) return;
  uint64_t from = refs[r.Below(refs.size())], to = refs[r.Below(refs.size())];
  PutWord(b, to, Word(b, from));
}

// Points a run of consecutive references (a list's items) at one record.
inline void AliasList(Bytes& b, const std::vector<uint64_t>& refs, Random& r) {
  if (refs.empty()) return;
  size_t first = r.Below(refs.size());
  uint32_t target = Word(b, refs[first]);
  for (size_t i = first + 1; i < refs.size() && refs[i] == refs[i - 1] + 4; ++i) PutWord(b, refs[i], target);
}

// The shape that multiplies: a list's items all reach one record, and a small word (a count, a
// subtype, a size) in that record or in one it refers to, up to three references down, grows;
// each owner then pays for it again.
inline void AliasAndGrow(Bytes& b, const std::vector<uint64_t>& refs, Random& r) {
  if (refs.empty()) return;
  size_t first = r.Below(refs.size());
  uint64_t at = Word(b, refs[first]);
  AliasList(b, {refs.begin() + long(first), refs.end()}, r);
  for (int depth = int(r.Below(4)); depth > 0; --depth) {
    std::vector<uint64_t> inner;
    for (uint64_t w = at; w < at + 128 && w + 4 <= b.size(); w += 4) {
      uint32_t v = Word(b, w);
      if (v > at && v < b.size() && v % 4 == 0) inner.push_back(v);
    }
    if (inner.empty()) break;
    at = inner[r.Below(inner.size())];
  }
  for (int tries = 0; tries < 16; ++tries) {
    uint64_t w = at + 4 * r.Below(8);
    if (w + 4 > b.size() || Word(b, w) > 4096) continue;
    static const uint32_t kBig[] = {1u << 20, 1u << 16, 4096, 100000};
    PutWord(b, w, kBig[r.Next() % 4]);
    return;
  }
}

inline void FlipBit(Bytes& b, Random& r) {
  size_t at = 8 + r.Below(b.size() - 8);
  b[at] ^= uint8_t(1u << (r.Next() % 8));
}

// A small word (likely a count, size or subtype) made large.
inline void GrowCount(Bytes& b, Random& r) {
  for (int tries = 0; tries < 64; ++tries) {
    size_t at = 8 + (r.Next() % (b.size() - 12)) / 4 * 4;
    uint32_t v = Word(b, at);
    if (v == 0 || v > 4096) continue;
    static const uint32_t kBig[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1u << 20, 1u << 16, 0x10000001u};
    PutWord(b, at, r.Next() % 2 ? kBig[r.Next() % 6] : v * (2 + r.Next() % 1000));
    return;
  }
}

// One to four edits of any kind.
inline void Damage(Bytes& b, const std::vector<uint64_t>& refs, Random& r) {
  int edits = 1 + int(r.Next() % 4);
  for (int e = 0; e < edits; ++e) {
    switch (r.Next() % 6) {
      case 0: DamageWord(b, r); break;
      case 1: AliasReference(b, refs, r); break;
      case 2: AliasList(b, refs, r); break;
      case 3: FlipBit(b, r); break;
      case 4: AliasAndGrow(b, refs, r); break;
      default: GrowCount(b, r); break;
    }
  }
}

}  // namespace mutation
