// The byte copy engine of buffers.
#include "runner/core/Support/Buffer_Copy.h"

#include <algorithm>
#include <cstring>

// Copies bytes between two blocks, clamping or wrapping each side by its own flag.
// Buffer_CopyBlock brings the offsets into range, then makes one memmove when neither side crosses
// its end. Otherwise Buffer_CopyPieces does the copy, which needs sizes above 0 and offsets
// already inside their blocks.
int32_t Buffer_WrapOffset(int64_t offset, int32_t size) {
  offset %= size;
  // The remainder keeps the sign of the offset: -13 with size 10 gives -3, then 7.
  if (offset < 0) offset += size;
  return int32_t(offset);
}

bool Buffer_FixSource(int32_t sourceSize, int32_t* offset, int32_t* count, bool wraps) {
  if (wraps) {
    *offset = Buffer_WrapOffset(*offset, sourceSize);
    if (int64_t(*offset) + *count <= sourceSize) return false;
    return true;
  }
  if (*offset < 0) *offset = 0;
  // An offset past the end still yields the last byte: size 10, offset 12, count 5 becomes offset
  // 9, count 1.
  if (*offset >= sourceSize) *offset = sourceSize - 1;
  *count = std::min(*count, sourceSize - *offset);
  return false;
}

int32_t Buffer_CopyPieces(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, int32_t* usedSize) {
  while (count >= 1) {
    // Each piece stops at the nearer end. Destination size 8 at 6, source size 10 at 8, count 5: 2
    // bytes, then 3 from offset 0 on both sides, returning 3.
    int32_t piece = std::min({count, destinationSize - destinationOffset, sourceSize - sourceOffset});
    std::memmove(destination + destinationOffset, source + sourceOffset, size_t(piece));
    if (usedSize) *usedSize = std::min(std::max(*usedSize, destinationOffset + piece), destinationSize);
    destinationOffset = (destinationOffset + piece) % destinationSize;
    sourceOffset = (sourceOffset + piece) % sourceSize;
    count -= piece;
  }
  return destinationOffset;
}

int32_t Buffer_CopyBlock(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                         int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool destinationWraps,
                         bool sourceWraps) {
  if (!destination || !source || sourceSize < 1 || destinationSize < 1) return -1;
  if (count < 0) count = sourceSize;
  bool pieces = Buffer_FixSource(sourceSize, &sourceOffset, &count, sourceWraps);
  if (destinationWraps) {
    destinationOffset = Buffer_WrapOffset(destinationOffset, destinationSize);
    if (int64_t(destinationOffset) + count > destinationSize) pieces = true;
  } else {
    if (destinationOffset < 0) destinationOffset = 0;
    if (destinationOffset >= destinationSize) return -1;
    count = std::min(count, destinationSize - destinationOffset);
  }
  if (!pieces) {
    std::memmove(destination + destinationOffset, source + sourceOffset, size_t(count));
    // Ending exactly at the destination's end returns destinationSize here, whereas the piecewise
    // copy returns 0.
    return destinationOffset + count;
  }
  return Buffer_CopyPieces(destination, destinationSize, source, sourceSize, sourceOffset, count, destinationOffset,
                           nullptr);
}
