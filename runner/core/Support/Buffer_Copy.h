// The byte copy engine of buffers: copies between memory blocks whose offsets clamp or wrap round their ends.
#pragma once

#include <cstdint>

// An offset brought into 0 to size - 1 by adding or subtracting the size.
int32_t Buffer_WrapOffset(int64_t offset, int32_t size);
// Source side of a copy: fixes the offset and count; true when a wrapping source runs round its end.
bool Buffer_FixSource(int32_t sourceSize, int32_t* offset, int32_t* count, bool wraps);
// Copies in pieces that continue at 0 on either side; the final destination offset. A used size, when
// given, grows to the end of each piece (at most the destination size).
int32_t Buffer_CopyPieces(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, int32_t* usedSize);
// Copy between two plain blocks: the destination end offset, or -1.
int32_t Buffer_CopyBlock(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                         int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool destinationWraps,
                         bool sourceWraps);
