// The ledger of one load: which bytes of the file belong to a record, and the allowance left.
#include "runner/assets/Form_Reader.h"

#include <algorithm>

namespace {
// A load may make this much of derived tables whatever the file's size, and this much more
// per byte of the file: the game's own data uses a small part of either.
constexpr uint64_t kAllowanceBase = uint64_t(32) << 20;
constexpr uint64_t kAllowancePerByte = 4;

// Visits [off, off + n) as (word index, bit mask) pairs; stops when visit answers false.
template <class F>
bool ForEachMask(uint64_t off, uint64_t n, F visit) {
  for (uint64_t i = off, end = off + n; i < end;) {
    uint64_t bit = i & 63, span = std::min<uint64_t>(64 - bit, end - i);
    uint64_t mask = (span == 64 ? ~0ull : ((uint64_t(1) << span) - 1)) << bit;
    if (!visit(i >> 6, mask)) return false;
    i += span;
  }
  return true;
}
}  // namespace

void FormLedger::Reset(uint64_t size) {
  owned.assign(size_t((size + 63) / 64), 0);
  fileSize = size;
  allowance = kAllowanceBase + kAllowancePerByte * size;
}

bool FormLedger::Take(uint64_t off, uint64_t n) {
  if (n == 0) return true;
  if (off > fileSize || n > fileSize - off) return false;
  if (!ForEachMask(off, n, [&](uint64_t w, uint64_t m) { return (owned[size_t(w)] & m) == 0; })) return false;
  ForEachMask(off, n, [&](uint64_t w, uint64_t m) {
    owned[size_t(w)] |= m;
    return true;
  });
  return true;
}
