// Byte buffers with a position, an alignment and a kind: typed values, blocks, digests and compression.
#pragma once

#include <cstdint>

#include "runner/core/Code/IBuffer.h"

enum BufferKind : int32_t {
  eBufferKind_Fixed = 0,
  eBufferKind_Grow = 1,
  eBufferKind_Wrap = 2,
  eBufferKind_Fast = 3,
  eBufferKind_VBuffer = 4,
  eBufferKind_Network = 5,
};

// Data types past the core's item types.
constexpr int32_t eBuffer_String = 11;
constexpr int32_t eBuffer_TextNoZero = 13;

// The kinds fixed, grow, wrap and vertex.
class Buffer_Standard : public IBuffer {
 public:
  // Empty: size 0, grow, alignment 1.
  Buffer_Standard();
  // A cleared block of size bytes at the reduced alignment.
  Buffer_Standard(int32_t size, int32_t kind, int32_t alignment);
  // Over outside memory, which is released at destruction only when owned.
  Buffer_Standard(void* memory, int32_t size, int32_t kind, int32_t alignment, bool owns);
  ~Buffer_Standard() override;
  Buffer_Standard(const Buffer_Standard&) = delete;
  Buffer_Standard& operator=(const Buffer_Standard&) = delete;

  // 0 written; -1 unknown or unsupported type or no text; -2 no room.
  int32_t Write(int32_t type, const RValue* value) override;
  // 0 read; -1 failure (out -3 for a read past the end).
  int32_t Read(int32_t type, RValue* out) override;
  int32_t Seek(int32_t base, int32_t offset) override;
  virtual void Peek(int32_t offset, int32_t type, RValue* out);
  virtual void Poke(int32_t offset, int32_t type, const RValue* value);
  int32_t Position() const override { return m_Position; }
  int32_t BytesLeft() const override { return m_UsedSize - m_Position; }
  // A null text is written as the one byte 4.
  int32_t WriteString(const char* text);
  // A new malloc'd copy of a zero-terminated text, or null.
  char* ReadString() override;
  // False for a negative size, when no memory could be had, or (with a runtime error) while the
  // buffer is in use by others, whose reads the old block must outlive.
  bool Resize(int32_t newSize);
  static int32_t SizeOf(int32_t type);
  // The smallest power of two at least (a AND 511), at least 1.
  static int32_t ReduceAlignment(int32_t alignment);

  // Block operations.
  void Copy(int32_t sourceOffset, int32_t count, Buffer_Standard* destination, int32_t destinationOffset);
  bool CopyFromMemory(const void* memory, int32_t memorySize, int32_t sourceOffset, int32_t count,
                      int32_t destinationOffset);
  // A new cleared memory-manager block with a copy of the range (no wrap); false for no bytes.
  bool GetRange(uint8_t** block, int32_t* length, int32_t offset, int32_t count);
  int32_t WriteRaw(const void* memory, int32_t elementSize, int32_t elementCount);
  int32_t ReadRaw(void* memory, int32_t elementSize, int32_t elementCount);
  void Fill(int32_t offset, int32_t count, int32_t type, const RValue* value, int32_t stride, bool zeroGaps);
  bool Save(const char* fileName, int32_t offset, int32_t count);
  bool Load(const char* fileName, int32_t sourceOffset, int32_t count, int32_t destinationOffset);
  // The surface's 32-bit pixels, h rows of 4 w bytes with rowGap bytes between them, from the
  // offset; nothing when the surface does not exist or the rows do not fit.
  void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);
  // The w x h pixels at the offset into the surface at (0, 0); nothing when they do not fit.
  void SetSurface(int32_t surface, int32_t offset);

  // Digests, encodings and compression.
  void MD5(RValue* out, int32_t offset, int32_t count);
  void SHA1(RValue* out, int32_t offset, int32_t count);
  void Base64Encode(RValue* out, int32_t offset, int32_t count);
  bool Base64Decode(const char* text, int32_t destinationOffset, int32_t count);
  // A new memory-manager block with the zlib stream of the range, or null.
  uint8_t* Compress(int32_t offset, int32_t count, int32_t* length);
  // A new memory-manager block with the inflated used bytes, or null (also for a stream that
  // does not end or inflates past the limit).
  uint8_t* Decompress(int32_t* length);
  // The most bytes Decompress produces.
  static int64_t s_DecompressLimit;

  void* m_RawBlock = nullptr;
  int64_t m_BlockSize = 0;
  uint8_t* m_Data = nullptr;
  int32_t m_Size = 0;
  int32_t m_Alignment = 1;
  int32_t m_Kind = eBufferKind_Grow;
  int32_t m_Position = 0;
  int32_t m_UsedSize = 0;
  int32_t m_AlignmentPhase = 0;
  int32_t m_UseCount = 0;  // users of the bytes in place (buffer sounds): no delete or resize while above 0
  bool m_OwnsMemory = true;

 protected:
  void AlignPosition();
  // A wrap buffer's position brought into 0..size - 1, the phase moved by the laps taken.
  void WrapPosition(int64_t position);
  void NoteUsed(int64_t end);
  // Copies n bytes at the position, wrapping byte by byte in a wrap buffer.
  void CopyOut(uint8_t* bytes, int32_t n);
  void CopyIn(const uint8_t* bytes, int32_t n);
};

// Bytes only, no alignment, no used-size bookkeeping.
class Buffer_Fast : public Buffer_Standard {
 public:
  Buffer_Fast(int32_t size, int32_t alignment) : Buffer_Standard(size, eBufferKind_Fast, alignment) {}
  // -4 for a type other than u8, -2 at the end.
  int32_t Write(int32_t type, const RValue* value) override;
  int32_t Read(int32_t type, RValue* out) override;
  void Peek(int32_t offset, int32_t type, RValue* out) override;
  void Poke(int32_t offset, int32_t type, const RValue* value) override;
};

// The bytes of a numeric type as typed writes store them: n bytes, or -1 when the type writes nothing.
int32_t Buffer_EncodeNumber(int32_t type, const RValue* value, uint8_t* bytes);
// The copy engine: the end offset in the destination, or -1.
int32_t Buffer_CopyMemory(Buffer_Standard* destination, const uint8_t* source, int32_t sourceSize,
                          int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool grow,
                          bool destinationWraps, bool sourceWraps);
