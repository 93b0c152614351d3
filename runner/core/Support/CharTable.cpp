// Two-stage lookup of the character property records and canonical composition.
#include "runner/core/Support/CharTable.h"

namespace chartable {
extern const int32_t kRecordCount;
extern const UnicodeProperties kRecords[];
extern const uint16_t kStage1[];
extern const uint16_t kStage2[];
extern const int32_t kCompositionCount;
extern const UnicodeComposition kCompositions[];
}  // namespace chartable

const UnicodeProperties* Unicode_GetProperties(uint32_t codePoint) {
  using namespace chartable;
  if (codePoint > 0x10FFFF) return &kRecords[0];
  return &kRecords[kStage2[kStage1[codePoint >> 8] + (codePoint & 0xFF)]];
}

int32_t Unicode_Compose(uint32_t first, uint32_t second) {
  using namespace chartable;
  int32_t a = Unicode_GetProperties(first)->composition1st;
  int32_t b = Unicode_GetProperties(second)->composition2nd;
  if (a < 0 || b < 0) return -1;
  int32_t lo = 0, hi = kCompositionCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    const UnicodeComposition& c = kCompositions[mid];
    if (c.first == a && c.second == b) return c.composite;
    if (c.first < a || (c.first == a && c.second < b)) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

int32_t Unicode_RecordCount() { return chartable::kRecordCount; }
