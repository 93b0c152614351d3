// Two-stage lookup of the character property records.
#include "runner/core/Support/CharTable.h"

namespace chartable {
// Finds a code point's property record through two index tables.
extern const int32_t kRecordCount;
extern const UnicodeProperties kRecords[];
extern const uint16_t kStage1[];
extern const uint16_t kStage2[];
}  // namespace chartable

const UnicodeProperties* Unicode_GetProperties(uint32_t codePoint) {
  using namespace chartable;
  if (codePoint > 0x10FFFF) return &kRecords[0];
  // For 0x141, kStage1[1] plus 0x41 is the position in kStage2 that holds the record's index.
  return &kRecords[kStage2[kStage1[codePoint >> 8] + (codePoint & 0xFF)]];
}

int32_t Unicode_RecordCount() { return chartable::kRecordCount; }
