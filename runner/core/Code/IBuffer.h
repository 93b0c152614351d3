// The byte-buffer interface the save records and value serialisation write through, and a memory grow buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/Code/RValue.h"

enum BufferItemType : int32_t {
  eBuffer_U8 = 1,
  eBuffer_S8 = 2,
  eBuffer_U16 = 3,
  eBuffer_S16 = 4,
  eBuffer_U32 = 5,
  eBuffer_S32 = 6,
  eBuffer_F16 = 7,
  eBuffer_F32 = 8,
  eBuffer_F64 = 9,
  eBuffer_Bool = 10,
  eBuffer_Text = 11,
  eBuffer_U64 = 12,
};

// Filled by the buffer subsystem. Numbers pass through `scratch`.
struct IBuffer {
  RValue scratch = RValue_Real(0);
  virtual ~IBuffer() { RValue_Clear(&scratch); }
  // Writes the value at the position as the item type and advances; 0 when written.
  virtual int32_t Write(int32_t type, const RValue* value) = 0;
  // Reads an item into out and advances; past the end numbers read as 0 and texts as empty.
  // 0 when read.
  virtual int32_t Read(int32_t type, RValue* out) = 0;
  // Moves the position; gives the new one.
  virtual int32_t Seek(int32_t base, int32_t offset) = 0;
  virtual int32_t Position() const = 0;
  // Bytes between the position and the end of the data.
  virtual int32_t BytesLeft() const = 0;
  void WriteString(const char* text);
  // A new malloc'd copy of a type 11 item, or null when no terminated text is left.
  virtual char* ReadString() = 0;
};

// A grow buffer of alignment 1 in memory, little-endian.
struct MemoryBuffer : IBuffer {
  std::vector<uint8_t> data;
  int32_t position = 0;

  int32_t Write(int32_t type, const RValue* value) override;
  int32_t Read(int32_t type, RValue* out) override;
  int32_t Seek(int32_t base, int32_t offset) override;
  int32_t Position() const override { return position; }
  int32_t BytesLeft() const override { return int32_t(data.size()) - position; }
  char* ReadString() override;
};

// Item helpers through the scratch value.
void Buffer_WriteInt32Item(IBuffer* buffer, int32_t n);
void Buffer_WriteUInt32Item(IBuffer* buffer, uint32_t n);
void Buffer_WriteInt64Item(IBuffer* buffer, uint32_t low, uint32_t high);
void Buffer_WriteFloatItem(IBuffer* buffer, float f);
int32_t Buffer_ReadInt32Item(IBuffer* buffer);
uint32_t Buffer_ReadUInt32Item(IBuffer* buffer);
float Buffer_ReadFloatItem(IBuffer* buffer);

// Short names for the item helpers, for the save records' writers and readers.
namespace BufferItem {
inline void W32(IBuffer* b, int32_t v) { Buffer_WriteInt32Item(b, v); }
inline void WU(IBuffer* b, uint32_t v) { Buffer_WriteUInt32Item(b, v); }
inline void WF(IBuffer* b, float v) { Buffer_WriteFloatItem(b, v); }
inline int32_t R32(IBuffer* b) { return Buffer_ReadInt32Item(b); }
inline uint32_t RU(IBuffer* b) { return Buffer_ReadUInt32Item(b); }
inline float RF(IBuffer* b) { return Buffer_ReadFloatItem(b); }
inline bool RB(IBuffer* b) { return Buffer_ReadInt32Item(b) != 0; }
}  // namespace BufferItem

// One value in its saved form; nested arrays recursively.
void RValue_WriteToBuffer(const RValue* v, IBuffer* buffer);
// Reads one value into v, which holds nothing. False (v left valid) for a record that is cut
// short, counts more items than bytes are left, or nests arrays too deeply.
bool RValue_ReadFromBuffer(RValue* v, IBuffer* buffer);
