// Buffer block operations: copies, ranges, raw reads and writes, fills, and files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Buffer_Copy.h"
#include "runner/function/Buffer/Buffer.h"

// Moves bytes in bulk between buffers, plain memory and files. Buffer_CopyMemory is the shared
// routine: Copy and CopyFromMemory choose its grow and wrap flags from the buffer kinds, and Load
// reads a file into memory and passes it to CopyFromMemory. Save goes the other way, writing a
// block that GetRange has copied out. WriteRaw and ReadRaw work at m_Position and advance it,
// while the copies, ranges and fills take explicit offsets and leave it alone.
int32_t Buffer_CopyMemory(Buffer_Standard* destination, const uint8_t* source, int32_t sourceSize,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool grow,
                          bool destinationWraps, bool sourceWraps) {
  if (!destination || !source || sourceSize < 1) return -1;
  // A negative count asks for the whole source.
  if (count < 0) count = sourceSize;
  // The offset and count go in by address because they may be adjusted to the source; a true
  // result means the range cannot be copied in one run.
  bool sourceSplit = Buffer_FixSource(sourceSize, &sourceOffset, &count, sourceWraps);
  bool pieces = sourceSplit;
  if (grow) {
    if (destinationOffset < 0) destinationOffset = 0;
    // The sum is taken in 64 bits so that a large count and offset cannot overflow. With count 100
    // and offset 50 in a buffer of 120 bytes, 150 is wanted and the buffer is resized to 150.
    if (int64_t(count) + destinationOffset > destination->m_Size) {
      int64_t wanted = int64_t(count) + destinationOffset;
      if (wanted > INT32_MAX - 1024 || !destination->Resize(int32_t(wanted))) return -1;
    }
    if (destinationWraps) pieces = true;
  } else {
    if (destination->m_Size < 1) return -1;
    if (destinationWraps) {
      destinationOffset = Buffer_WrapOffset(destinationOffset, destination->m_Size);
      // A wrap destination splits the copy only when it runs over the end: offset 6 and count 5 in
      // 8 bytes reach 11, so pieces are needed.
      if (int64_t(destinationOffset) + count > destination->m_Size) pieces = true;
    } else {
      // Other destinations never split: a negative offset starts at 0, one past the end refuses
      // the copy, and the count is cut to the room left.
      if (destinationOffset < 0) destinationOffset = 0;
      if (destinationOffset >= destination->m_Size) return -1;
      count = std::min(count, destination->m_Size - destinationOffset);
    }
  }
  // Growing for zero bytes can leave the destination empty, and folding an offset needs a size of
  // at least one.
  if (destination->m_Size < 1) return destinationOffset;
  if (!pieces) {
    // Unlike memcpy, memmove allows the source and destination to overlap.
    std::memmove(destination->m_Data + destinationOffset, source + sourceOffset, size_t(count));
    // The used size only rises here, and never past m_Size: with 10 used, writing 8 bytes at
    // offset 4 makes it 12.
    destination->m_UsedSize =
        std::min(std::max(destination->m_UsedSize, destinationOffset + count), destination->m_Size);
    return destinationOffset + count;
  }
  destinationOffset = Buffer_WrapOffset(destinationOffset, destination->m_Size);
  return Buffer_CopyPieces(destination->m_Data, destination->m_Size, source, sourceSize, sourceOffset, count,
                           destinationOffset, &destination->m_UsedSize);
}

void Buffer_Standard::Copy(int32_t sourceOffset, int32_t count, Buffer_Standard* destination,
                           int32_t destinationOffset) {
  if (!destination) return;
  // An empty destination is grown whatever its kind, since it has no bytes to cut or wrap the copy
  // to.
  bool grow = destination->m_Kind == eBufferKind_Grow || destination->m_Size == 0;
  Buffer_CopyMemory(destination, m_Data, m_Size, sourceOffset, count, destinationOffset, grow,
                    destination->m_Kind == eBufferKind_Wrap, m_Kind == eBufferKind_Wrap);
}

bool Buffer_Standard::CopyFromMemory(const void* memory, int32_t memorySize, int32_t sourceOffset, int32_t count,
                                     int32_t destinationOffset) {
  if (!memory) return false;
  bool grow = m_Kind == eBufferKind_Grow || m_Size == 0;
  // The last flag is false because plain memory is not a ring, so a range past its end is not
  // continued from its start.
  Buffer_CopyMemory(this, static_cast<const uint8_t*>(memory), memorySize, sourceOffset, count, destinationOffset,
                    grow, m_Kind == eBufferKind_Wrap, false);
  return true;
}

// Gives the caller a newly allocated copy, to be released with MemoryManager::Free. The range is
// cut at the end even in a wrap buffer. On false the block is null and the length 0.
bool Buffer_Standard::GetRange(uint8_t** block, int32_t* length, int32_t offset, int32_t count) {
  *block = nullptr;
  *length = 0;
  if (m_Size < 1) return false;
  if (count < 0) count = m_Size;
  if (offset < 0) offset = 0;
  // An offset past the end is moved to the last byte rather than refused: in 10 bytes, offset 25
  // becomes 9 and at most one byte is returned.
  if (offset >= m_Size) offset = m_Size - 1;
  count = std::min(count, m_Size - offset);
  if (count <= 0) return false;
  *block = static_cast<uint8_t*>(MemoryManager::Alloc(uint32_t(count), __FILE__, __LINE__, true));
  std::memcpy(*block, m_Data + offset, size_t(count));
  *length = count;
  return true;
}

int32_t Buffer_Standard::WriteRaw(const void* memory, int32_t elementSize, int32_t elementCount) {
  // The product is made in 64 bits, so that a large element size and count are caught by the range
  // test instead of overflowing.
  int64_t n64 = int64_t(elementSize) * elementCount;
  if (!memory || n64 < 1 || n64 > INT32_MAX - 1024) return 0;
  int32_t n = int32_t(n64);
  const uint8_t* bytes = static_cast<const uint8_t*>(memory);
  if (m_Kind == eBufferKind_Grow) {
    if (m_Position < 0) m_Position = 0;
    if (int64_t(m_Position) + n > m_Size) {
      if (int64_t(m_Position) + n > INT32_MAX - 1024 || !Resize(m_Position + n)) return 0;
    }
  } else if (m_Size < 1) {
    return 0;
  } else if (m_Kind == eBufferKind_Wrap) {
    // A wrap buffer accepts all n bytes; the position is folded into the buffer first, and the
    // copy returns the position that follows.
    m_Position = Buffer_WrapOffset(m_Position, m_Size);
    m_Position = Buffer_CopyPieces(m_Data, m_Size, bytes, n, 0, n, m_Position, &m_UsedSize);
    return n;
  } else {
    if (m_Position < 0) m_Position = 0;
    if (m_Position >= m_Size) return 0;
    // A buffer that neither grows nor wraps takes what fits. The result counts bytes, not
    // elements, so a caller can detect a short write.
    n = std::min(n, m_Size - m_Position);
  }
  std::memcpy(m_Data + m_Position, bytes, size_t(n));
  m_Position += n;
  NoteUsed(m_Position);
  return n;
}

// Reads from m_Position and returns the number of bytes, not elements. Only a wrap buffer can
// deliver more bytes than it holds; the others stop at m_Size, not at the used size.
int32_t Buffer_Standard::ReadRaw(void* memory, int32_t elementSize, int32_t elementCount) {
  int64_t n64 = int64_t(elementSize) * elementCount;
  if (!memory || n64 < 1 || m_Size < 1) return 0;
  int32_t n = int32_t(std::min<int64_t>(n64, INT32_MAX));
  uint8_t* out = static_cast<uint8_t*>(memory);
  if (m_Kind == eBufferKind_Wrap) {
    m_Position = Buffer_WrapOffset(m_Position, m_Size);
    int32_t done = 0;
    // Each turn copies up to the end and goes on from the start: with size 8, position 6 and 12
    // bytes wanted, the pieces are 2, 8 and 2, and the position ends at 2.
    while (done < n) {
      int32_t piece = std::min(n - done, m_Size - m_Position);
      std::memcpy(out + done, m_Data + m_Position, size_t(piece));
      done += piece;
      m_Position = (m_Position + piece) % m_Size;
    }
    return n;
  }
  if (m_Position < 0) m_Position = 0;
  if (m_Position >= m_Size) return 0;
  n = std::min(n, m_Size - m_Position);
  std::memcpy(out, m_Data + m_Position, size_t(n));
  m_Position += n;
  return n;
}

// Encodes the value once, then lays copies of its bytes over the range with gaps between them. A
// stride of 0 or less starts each value on a multiple of m_Alignment; a positive stride sets the
// distance between starts.
void Buffer_Standard::Fill(int32_t offset, int32_t count, int32_t type, const RValue* value, int32_t stride,
                           bool zeroGaps) {
  if (m_Size == 0 || type < 1 || type > 13 || type == eBuffer_F16 || type == eBuffer_U64) return;
  std::string bytes;
  if (type == eBuffer_String || type == eBuffer_TextNoZero) {
    const char* text = value ? RValue_GetText(value) : nullptr;
    if (!text) return;
    // The string type repeats its terminating zero with the text; the other text type leaves it
    // out.
    bytes.assign(text, std::strlen(text) + (type == eBuffer_String ? 1 : 0));
  } else {
    uint8_t number[8];
    int32_t n = Buffer_EncodeNumber(type, value, number);
    if (n < 0) return;
    bytes.assign(reinterpret_cast<char*>(number), size_t(n));
  }
  if (count < 0) count = m_Size;
  bool wrap = m_Kind == eBufferKind_Wrap;
  if (wrap) {
    offset = Buffer_WrapOffset(offset, m_Size);
  } else {
    if (offset < 0 || offset >= m_Size) return;
    count = std::min(count, m_Size - offset);
  }
  bool aligned = stride <= 0;
  int64_t v = int64_t(bytes.size());
  // A value longer than the stride is cut, so that it never reaches into the next one.
  if (!aligned) v = std::min<int64_t>(v, stride);
  int64_t c = offset, d = 0, e = int64_t(offset) + count;
  int64_t lastStart = c;
  bool afterValue = false;
  // Positions in a wrap buffer may run past the end and are folded here. For other kinds the count
  // was cut, so the remainder changes nothing.
  auto put = [&](int64_t at, uint8_t b) {
    m_Data[at % m_Size] = b;
    NoteUsed(at % m_Size + 1);
  };
  // One value and its gap: after it the walk repeats.
  int64_t period = aligned ? (v + m_Alignment - 1) / m_Alignment * m_Alignment : stride;
  // Values and gaps alternate; a gap may be empty.
  while (d < count) {
    bool fits = v > 0 && v <= count - d;
    // A value needs room for all its bytes and, in aligned mode, an aligned start. With alignment
    // 4 and a 2-byte value over 8 bytes from 0, values go to 0 and 4 and gaps to 2 and 6; from
    // offset 1, a gap runs to 4 first.
    if (!afterValue && fits && (!aligned || c % m_Alignment == 0)) {
      // A wrap buffer keeps only the last lap: whole periods before it are skipped.
      int64_t spare = count - d - m_Size - period;
      // Skipping is right only when gaps are zeroed: otherwise values of earlier laps show through
      // later gaps. With size 10, count 100 and period 4, spare is 86, so 84 bytes are skipped and
      // 16 are walked.
      if (wrap && zeroGaps && spare > period) {
        int64_t skipped = spare / period * period;
        c += skipped;
        d += skipped;
      }
      for (int64_t i = 0; i < v; ++i) put(c + i, uint8_t(bytes[size_t(i)]));
      lastStart = c;
      c += v;
      d += v;
      afterValue = true;
      continue;
    }
    int64_t gapEnd = aligned ? (c + m_Alignment - 1) / m_Alignment * m_Alignment : lastStart + stride;
    if (!fits) gapEnd = e;  // no room for another value: the rest is gap
    // The gap is kept inside the range and never ends before it starts.
    gapEnd = std::max(std::min(gapEnd, e), c);
    // Bytes more than one lap before the gap's end are covered again within it.
    int64_t from = wrap ? std::max(c, gapEnd - m_Size) : c;
    for (int64_t at = from; at < gapEnd; ++at) {
      // Gap bytes left as they were still count as used.
      if (zeroGaps) put(at, 0);
      else NoteUsed(at % m_Size + 1);
    }
    d += gapEnd - c;
    c = gapEnd;
    afterValue = false;
  }
}

bool Buffer_Standard::Save(const char* fileName, int32_t offset, int32_t count) {
  if (!fileName) return false;
  uint8_t* block = nullptr;
  int32_t length = 0;
  // When there is nothing to copy, the block stays null and the length 0, and the file is written
  // with no bytes.
  GetRange(&block, &length, offset, count);
  bool ok = LoadSave_WriteSaveFile(fileName, block ? block : reinterpret_cast<const uint8_t*>(""), size_t(length));
  MemoryManager::Free(block);
  return ok;
}

bool Buffer_Standard::Load(const char* fileName, int32_t sourceOffset, int32_t count, int32_t destinationOffset) {
  if (!fileName) return false;
  if (std::strncmp(fileName, "http://", 7) == 0 || std::strncmp(fileName, "https://", 8) == 0) return false;
  std::vector<uint8_t> contents;
  // The save file is tried first, so it takes precedence over a bundled file of the same name.
  if (!LoadSave_ReadSaveFile(fileName, contents) && !LoadSave_ReadBundleFile(fileName, contents)) return false;
  if (contents.size() > size_t(INT32_MAX - 1024)) return false;
  // An empty file counts as loaded and leaves the buffer as it was.
  if (contents.empty()) return true;
  return CopyFromMemory(contents.data(), int32_t(contents.size()), sourceOffset, count, destinationOffset);
}
