// Buffer construction and the typed reads, writes, peeks, pokes, seeks and resizes.
#include "runner/function/Buffer/Buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

// Typed access to a block of bytes through one moving position. Write() and Read() align the
// position, convert between a value and raw bytes, and move those with CopyIn() and CopyOut(),
// where a wrap buffer turns over. Peek() and Poke() take their own offset and leave the position
// alone. The alignment phase remembers what the laps of a wrap buffer add to its position, so
// alignment runs on across the end. Resize() replaces the block, so pointers into the old data
// must not be kept. The byte-only class overrides the typed calls with plain u8 access.
uint8_t* AlignUp(void* block, int32_t alignment) {
  uintptr_t p = reinterpret_cast<uintptr_t>(block);
  p = (p + uintptr_t(alignment) - 1) & ~(uintptr_t(alignment) - 1);
  return reinterpret_cast<uint8_t*>(p);
}

}  // namespace

// Writes up to 8 bytes, so the caller's array must hold that many. The values go through memcpy
// because the target need not be aligned, and they keep the byte order of the machine.
int32_t Buffer_EncodeNumber(int32_t type, const RValue* v, uint8_t* bytes) {
  switch (type) {
    // Signed and unsigned share the low eight bits: -1 is stored as 255 and 300 as 44.
    case eBuffer_U8: case eBuffer_S8: bytes[0] = uint8_t(Arg_GetInt32(v, 1, 0)); return 1;
    case eBuffer_U16: { uint16_t x = uint16_t(Arg_GetUInt32(v, 1, 0)); std::memcpy(bytes, &x, 2); return 2; }
    case eBuffer_S16: { uint16_t x = uint16_t(Arg_GetInt32(v, 1, 0)); std::memcpy(bytes, &x, 2); return 2; }
    case eBuffer_U32: { uint32_t x = Arg_GetUInt32(v, 1, 0); std::memcpy(bytes, &x, 4); return 4; }
    case eBuffer_S32: { int32_t x = Arg_GetInt32(v, 1, 0); std::memcpy(bytes, &x, 4); return 4; }
    case eBuffer_F32: { float x = Arg_GetFloat(v, 1, 0); std::memcpy(bytes, &x, 4); return 4; }
    case eBuffer_F64: { double x = Arg_GetReal(v, 1, 0); std::memcpy(bytes, &x, 8); return 8; }
    case eBuffer_Bool: bytes[0] = Arg_GetBool(v, 1, 0) ? 1 : 0; return 1;
    case eBuffer_U64: { int64_t x = Arg_GetInt64(v, 1, 0); std::memcpy(bytes, &x, 8); return 8; }
    default: return -1;
  }
}

namespace {

// Sets out from the bytes of a numeric type; false for types that read as nothing.
bool DecodeNumber(int32_t type, const uint8_t* b, RValue* out) {
  // Cleared once up front, so that each case can simply assign.
  RValue_Clear(out);
  switch (type) {
    case eBuffer_U8: *out = RValue_Int32(b[0]); return true;
    case eBuffer_S8: *out = RValue_Int32(int8_t(b[0])); return true;
    case eBuffer_U16: { uint16_t x; std::memcpy(&x, b, 2); *out = RValue_Int32(x); return true; }
    case eBuffer_S16: { int16_t x; std::memcpy(&x, b, 2); *out = RValue_Int32(x); return true; }
    // Widened to 64 bits, since values above 2147483647 do not fit an Int32 value.
    case eBuffer_U32: { uint32_t x; std::memcpy(&x, b, 4); *out = RValue_Int64(x); return true; }
    case eBuffer_S32: { int32_t x; std::memcpy(&x, b, 4); *out = RValue_Int32(x); return true; }
    case eBuffer_F32: { float x; std::memcpy(&x, b, 4); *out = RValue_Real(x); return true; }
    case eBuffer_F64: { double x; std::memcpy(&x, b, 8); *out = RValue_Real(x); return true; }
    case eBuffer_Bool: *out = RValue_Int32(b[0]); return true;
    case eBuffer_U64: { int64_t x; std::memcpy(&x, b, 8); *out = RValue_Int64(x); return true; }
    default: *out = RValue_Real(0); return false;
  }
}

void SetOut(RValue* out, RValue v) {
  RValue_Clear(out);
  *out = v;
}

}  // namespace

int32_t Buffer_Standard::SizeOf(int32_t type) {
  switch (type) {
    case eBuffer_U8: case eBuffer_S8: case eBuffer_Bool: return 1;
    case eBuffer_U16: case eBuffer_S16: case eBuffer_F16: return 2;
    case eBuffer_U32: case eBuffer_S32: case eBuffer_F32: return 4;
    case eBuffer_F64: case eBuffer_U64: return 8;
    // Text types have no fixed size and end here with the unknown ones. For an unknown type Read()
    // then copies nothing and fails in DecodeNumber().
    default: return 0;
  }
}

int32_t Buffer_Standard::ReduceAlignment(int32_t alignment) {
  // The mask limits the request to 0..511, so the result is 1 to 512: 5 gives 8, 300 gives 512,
  // and 512 itself masks to 0 and gives 1.
  int32_t wanted = alignment & 511;
  int32_t a = 1;
  while (a < wanted) a <<= 1;
  return a;
}

Buffer_Standard::Buffer_Standard() = default;

Buffer_Standard::Buffer_Standard(int32_t size, int32_t kind, int32_t alignment) {
  m_Alignment = ReduceAlignment(alignment);
  m_Kind = kind;
  if (size < 0) size = 0;
  // A size near the largest int leaves no room for the alignment in 32 bits: the block is counted in 64.
  m_BlockSize = int64_t(size) + m_Alignment;
  m_RawBlock = MemoryManager::Alloc(size_t(m_BlockSize), __FILE__, __LINE__, true);
  // AlignUp() moves the start by at most alignment - 1 bytes, which the extra bytes of the block
  // cover: size 10 at alignment 4 allocates 14. m_RawBlock keeps the address that must be freed.
  m_Data = AlignUp(m_RawBlock, m_Alignment);
  m_Size = size;
  m_UsedSize = size;
}

Buffer_Standard::Buffer_Standard(void* memory, int32_t size, int32_t kind, int32_t alignment, bool owns) {
  m_RawBlock = memory;
  // Outside memory is used where it lies, without AlignUp(); the alignment then applies to
  // positions, not to the address.
  m_Data = static_cast<uint8_t*>(memory);
  m_BlockSize = size;
  m_Size = size;
  m_UsedSize = size;
  m_Kind = kind;
  m_Alignment = ReduceAlignment(alignment);
  m_OwnsMemory = owns;
}

Buffer_Standard::~Buffer_Standard() {
  if (m_OwnsMemory && m_RawBlock) MemoryManager::Free(m_RawBlock);
  m_RawBlock = nullptr;
  m_Data = nullptr;
}

// Division rounds toward zero, so a negative remainder takes one more lap back: with size 10,
// position 23 makes 2 laps and lands on 3, and -1 makes -1 laps and lands on 9. The size must be
// above 0, which both callers check.
void Buffer_Standard::WrapPosition(int64_t position) {
  // Whole laps of the buffer at once: each lap moves the phase on by the size.
  int64_t laps = position / m_Size - (position % m_Size < 0 ? 1 : 0);
  int64_t a = m_Alignment;
  // Both factors are reduced by the alignment before the product, and adding a keeps the phase in
  // 0..a - 1 for backward laps. Size 10 at alignment 4 moves the phase by 2 per lap.
  m_AlignmentPhase = int32_t(((m_AlignmentPhase + laps % a * (m_Size % a)) % a + a) % a);
  m_Position = int32_t(position - laps * m_Size);
}

void Buffer_Standard::AlignPosition() {
  int64_t a = m_Alignment;
  // Rounds position plus phase up, then takes the phase off again: alignment 4, phase 2 and
  // position 1 give 4 - 2 = 2. The mask works only because ReduceAlignment() yields powers of two.
  int64_t aligned = ((int64_t(m_Position) + m_AlignmentPhase + a - 1) & ~(a - 1)) - m_AlignmentPhase;
  if (m_Kind == eBufferKind_Wrap && m_Size > 0) {
    if (aligned >= m_Size) WrapPosition(aligned);
    else m_Position = int32_t(aligned);
    return;
  }
  // Past the largest position nothing fits: every later write or read fails at the end.
  m_Position = int32_t(std::min<int64_t>(aligned, INT32_MAX));
}

void Buffer_Standard::NoteUsed(int64_t end) {
  // The used size never shrinks here and never passes the buffer size, even when a wrapping poke
  // reports an end beyond it.
  m_UsedSize = int32_t(std::min<int64_t>(std::max<int64_t>(m_UsedSize, end), m_Size));
}

void Buffer_Standard::CopyIn(const uint8_t* bytes, int32_t n) {
  if (m_Kind != eBufferKind_Wrap) {
    // There is no bounds check at this point: the caller must already have made sure that n bytes
    // fit.
    std::memcpy(m_Data + m_Position, bytes, size_t(n));
    m_Position += n;
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    m_Data[m_Position++] = bytes[i];
    if (m_Position >= m_Size) {
      m_Position = 0;
      // The position goes back to 0 right after the last byte, and the phase takes over the lap,
      // so the next alignment counts on as if the buffer had not ended.
      m_AlignmentPhase = (m_AlignmentPhase + m_Size) % m_Alignment;
    }
  }
}

void Buffer_Standard::CopyOut(uint8_t* bytes, int32_t n) {
  if (m_Kind != eBufferKind_Wrap) {
    std::memcpy(bytes, m_Data + m_Position, size_t(n));
    m_Position += n;
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    bytes[i] = m_Data[m_Position++];
    if (m_Position >= m_Size) {
      m_Position = 0;
      m_AlignmentPhase = (m_AlignmentPhase + m_Size) % m_Alignment;
    }
  }
}

int32_t Buffer_Standard::Write(int32_t type, const RValue* value) {
  // Comes before the checks, so a refused write can still leave the position moved up to the next
  // aligned place.
  AlignPosition();
  // A grow buffer passes even at its end, because it can be enlarged below.
  if (m_Position >= m_Size && m_Kind != eBufferKind_Grow) return -2;
  if (type < 1 || type > 13 || type == eBuffer_F16) return -1;
  uint8_t number[8];
  const uint8_t* bytes = number;
  int32_t n = 0;
  if (type == eBuffer_String || type == eBuffer_TextNoZero) {
    const char* text = value ? RValue_GetText(value) : nullptr;
    if (!text) return -1;
    // The terminating zero is part of a string but is left out for the other text type.
    size_t length = std::strlen(text) + (type == eBuffer_String ? 1 : 0);
    if (length > size_t(INT32_MAX / 2)) return -2;
    n = int32_t(length);
    bytes = reinterpret_cast<const uint8_t*>(text);
  } else {
    n = Buffer_EncodeNumber(type, value, number);
  }
  if (int64_t(m_Position) + n > m_Size) {
    if (m_Kind == eBufferKind_Grow) {
      // A size of 0 never doubles: start from the size needed.
      int64_t needed = int64_t(m_Position) + n;
      // Doubling keeps repeated small writes from reallocating each time: size 16, position 14 and
      // 8 bytes need 22, so the buffer becomes 32.
      int64_t size = m_Size > 0 ? m_Size : needed;
      while (size < needed) size *= 2;
      if (size > INT32_MAX - 1024 || !Resize(int32_t(size))) return -2;
    } else if (m_Kind != eBufferKind_Wrap) {
      return -2;
    }
  }
  if (n > 0) CopyIn(bytes, n);
  NoteUsed(m_Position);
  return 0;
}

int32_t Buffer_Standard::Read(int32_t type, RValue* out) {
  SetOut(out, RValue_Real(0));
  AlignPosition();
  if (m_Position >= m_Size) {
    SetOut(out, RValue_Real(-3));
    return -1;
  }
  if (type == eBuffer_String || type == eBuffer_TextNoZero) {
    int32_t length = 0;
    // Text ends at the first zero or at the used size, not at the end of the block; from the used
    // size on it reads as empty.
    if (m_Position < m_UsedSize)
      length = Buffer_StrNLen(reinterpret_cast<const char*>(m_Data + m_Position), m_UsedSize - m_Position);
    // One byte more than the text, for the terminator: the bytes in the buffer may reach the used
    // size without a zero.
    char* text = static_cast<char*>(MemoryManager::Alloc(uint32_t(length) + 1, __FILE__, __LINE__, true));
    if (length > 0) std::memcpy(text, m_Data + m_Position, size_t(length));
    RValue_Clear(out);
    *out = RValue_Undefined();
    RValue::SetString(out, text);
    MemoryManager::Free(text);
    // Steps over the terminator as well, so "abc" moves the position by 4. A position pushed past
    // the end of a wrap buffer is folded back by the next AlignPosition().
    m_Position += length + 1;
    return 0;
  }
  int32_t n = SizeOf(type);
  if (int64_t(m_Position) + n > m_Size && m_Kind != eBufferKind_Wrap) {
    SetOut(out, RValue_Real(-3));
    return -1;
  }
  uint8_t bytes[8] = {};
  CopyOut(bytes, n);
  // The two bytes have been consumed by now: the position moves on although the read fails with
  // out at 0.
  if (type == eBuffer_F16) return -1;
  return DecodeNumber(type, bytes, out) ? 0 : -1;
}

void Buffer_Standard::Peek(int32_t offset, int32_t type, RValue* out) {
  int32_t n = SizeOf(type);
  // The early returns leave out as the caller passed it; it is set to 0 only once the offset is
  // accepted.
  if (offset < 0 || m_Size <= 0) return;
  if (m_Kind != eBufferKind_Wrap) {
    // Subtracting from the size avoids the overflow that offset + n could run into near the
    // largest int.
    if (offset > m_Size - n) return;
  } else {
    offset %= m_Size;
    if (n > m_Size) return;
  }
  SetOut(out, RValue_Real(0));
  uint8_t bytes[8] = {};
  for (int32_t i = 0; i < n; ++i) bytes[i] = m_Data[(offset + i) % m_Size];
  if (type == eBuffer_F16 || type == eBuffer_String || type == eBuffer_TextNoZero) return;
  DecodeNumber(type, bytes, out);
}

void Buffer_Standard::Poke(int32_t offset, int32_t type, const RValue* value) {
  if (offset < 0 || type < 1 || type > 13 || m_Size <= 0) return;
  uint8_t number[8];
  const uint8_t* bytes = number;
  int32_t n = 0;
  if (type == eBuffer_String || type == eBuffer_TextNoZero) {
    const char* text = value ? RValue_GetText(value) : nullptr;
    if (!text) return;
    size_t length = std::strlen(text) + (type == eBuffer_String ? 1 : 0);
    // A longer text would overwrite its own start in a wrap buffer, so it is refused for each
    // kind.
    if (length > size_t(m_Size)) return;
    n = int32_t(length);
    bytes = reinterpret_cast<const uint8_t*>(text);
  } else if (type == eBuffer_F16 || type == eBuffer_U64) {
    return;
  } else {
    n = Buffer_EncodeNumber(type, value, number);
  }
  if (m_Kind != eBufferKind_Wrap) {
    // A poke never enlarges the buffer: past the end it does nothing, even for the grow kind.
    if (int64_t(offset) > int64_t(m_Size) - n) return;
  } else {
    offset %= m_Size;
  }
  NoteUsed(int64_t(offset) + n);
  // Only a wrap buffer gets past the end here: with size 10, four bytes at offset 9 go to 9, 0, 1
  // and 2.
  for (int32_t i = 0; i < n; ++i) m_Data[(offset + i) % m_Size] = bytes[i];
}

int32_t Buffer_Standard::Seek(int32_t base, int32_t offset) {
  switch (base) {
    case 0:
      m_AlignmentPhase = 0;
      // Not limited to the size. From a position past the end a fixed buffer refuses to read or
      // write, while a grow buffer is enlarged by the next write.
      m_Position = std::max(offset, 0);
      break;
    case 1: {
      // Added in 64 bits, since position plus offset can leave the 32-bit range before it is
      // wrapped or limited.
      int64_t p = int64_t(m_Position) + offset;
      if (m_Kind == eBufferKind_Wrap && m_Size > 0) {
        WrapPosition(p);
        break;
      }
      if (p < 0) p = 0;
      m_Position = int32_t(std::min<int64_t>(p, INT32_MAX));
      break;
    }
    case 2:
      // The offset counts back from the end: size 10 and offset 3 give 7, more than the size gives
      // 0, and a negative offset stays at the end.
      m_Position = m_Size - std::min(std::max(offset, 0), m_Size);
      m_AlignmentPhase = 0;
      break;
    default:
      break;
  }
  return m_Position;
}

bool Buffer_Standard::Resize(int32_t newSize) {
  // The margin of 1024 leaves room for the largest alignment, 512, so the block size below stays
  // within 32 bits.
  if (newSize < 0 || newSize > INT32_MAX - 1024) return false;
  // A buffer sound plays these bytes in place: the block must stay while it is in use.
  if (m_UseCount > 0) {
    ShowRuntimeError("Cannot resize buffer, it's in use by %d others", m_UseCount);
    return false;
  }
  int32_t blockSize = newSize + m_Alignment;
  void* block = MemoryManager::Alloc(uint32_t(blockSize), __FILE__, __LINE__, true);
  if (!block) return false;
  uint8_t* data = AlignUp(block, m_Alignment);
  // Copied before the old block is freed, and only as much as both sizes hold.
  if (m_Data) std::memcpy(data, m_Data, size_t(std::min(m_Size, newSize)));
  // Must look at m_OwnsMemory before it becomes true below, or outside memory would be freed here.
  if (m_OwnsMemory && m_RawBlock) MemoryManager::Free(m_RawBlock);
  // The new block is ours even when the old memory came from outside.
  m_OwnsMemory = true;
  m_RawBlock = block;
  m_Data = data;
  m_Size = newSize;
  m_BlockSize = blockSize;
  // A position that no longer lies inside the buffer starts over at 0 instead of stopping at the
  // new end.
  if (m_Position >= newSize) {
    m_Position = 0;
    m_AlignmentPhase = 0;
  }
  m_UsedSize = std::min(std::max(m_UsedSize, m_Position), newSize);
  return true;
}

int32_t Buffer_Standard::WriteString(const char* text) {
  static const char kNullText[] = {4, 0};
  // scratch is shared with ReadString(); both leave it undefined, so no text stays referenced
  // between calls.
  RValue_Clear(&scratch);
  scratch = RValue_Undefined();
  RValue::SetString(&scratch, text ? text : kNullText);
  int32_t result = Write(eBuffer_String, &scratch);
  RValue_Clear(&scratch);
  scratch = RValue_Undefined();
  return result;
}

char* Buffer_Standard::ReadString() {
  // The return code is not needed: a failed read leaves the number -3 in scratch, and the kind
  // check below then gives null.
  Read(eBuffer_String, &scratch);
  char* copy = nullptr;
  if (scratch.Kind() == VALUE_STRING) {
    const char* text = RValue_GetText(&scratch);
    size_t length = std::strlen(text);
    // Freed with free() by every reader of the byte-buffer interface.
    copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) std::abort();
    std::memcpy(copy, text, length + 1);
  }
  RValue_Clear(&scratch);
  scratch = RValue_Undefined();
  return copy;
}

// ---------------------------------------------------------------- byte-only buffer

int32_t Buffer_Fast::Write(int32_t type, const RValue* value) {
  if (type != eBuffer_U8) return -4;
  // Seek() can leave the position past the size, and this kind never grows, so the write ends here
  // with -2.
  if (m_Position >= m_Size || m_Position < 0) return -2;
  m_Data[m_Position++] = uint8_t(Arg_GetInt32(value, 1, 0));
  return 0;
}

int32_t Buffer_Fast::Read(int32_t type, RValue* out) {
  SetOut(out, RValue_Real(0));
  if (type != eBuffer_U8) return -4;
  if (m_Position >= m_Size || m_Position < 0) return -2;
  SetOut(out, RValue_Real(m_Data[m_Position++]));
  return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, RValue* out) {
  // Unlike the base class, out becomes 0 even when the offset or type is refused.
  SetOut(out, RValue_Real(0));
  if (type == eBuffer_U8 && offset >= 0 && offset < m_Size) SetOut(out, RValue_Real(m_Data[offset]));
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const RValue* value) {
  if (type == eBuffer_U8 && offset >= 0 && offset < m_Size) m_Data[offset] = uint8_t(Arg_GetInt32(value, 1, 0));
}
