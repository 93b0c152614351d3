// Buffer digests, Base64 text and zlib compression.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runner/core/Code/Console.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Checksum.h"
#include "runner/core/Support/Encoding.h"
#include "runner/function/Buffer/Buffer.h"

// Computes digests of a buffer range, converts between bytes and Base64 text, and compresses and
// inflates with zlib. The digests read the buffer in place through ForEachPiece, which wraps in a
// wrap buffer, while Base64Encode and Compress work on a copy from GetRange, which does not. Text
// results are stored by SetText. Compress and Decompress return a MemoryManager block that the
// caller must free. The limit below, 1073741824 bytes, bounds how far Decompress lets its output
// grow.
int64_t Buffer_Standard::s_DecompressLimit = int64_t(1) << 30;

namespace {

void SetText(RValue* out, const char* text) {
  // The old value is released before it is overwritten, and the string is then set on an undefined
  // value.
  RValue_Clear(out);
  *out = RValue_Undefined();
  RValue::SetString(out, text);
}

// Calls feed for each piece of the range: wrapping in a wrap buffer, cut at the end otherwise.
template <typename Feed>
void ForEachPiece(const Buffer_Standard& b, int32_t offset, int32_t count, Feed feed) {
  // The size must not be 0, because the wrap branch divides by it; both digests test this before
  // calling.
  int32_t size = b.m_Size;
  if (count < 0) count = size;
  if (b.m_Kind == eBufferKind_Wrap) {
    offset %= size;
    // The remainder keeps the sign of the offset: -3 in a buffer of 10 stays -3 and becomes 7
    // here.
    if (offset < 0) offset += size;
    // A count larger than the buffer feeds bytes again: size 10, offset 8 and count 15 give pieces
    // of 2, 10 and 3.
    while (count > 0) {
      int32_t piece = std::min(count, size - offset);
      feed(b.m_Data + offset, piece);
      count -= piece;
      offset = 0;
    }
    return;
  }
  if (offset < 0) offset = 0;
  if (offset >= size) offset = size - 1;
  count = std::min(count, size - offset);
  if (count > 0) feed(b.m_Data + offset, count);
}

}  // namespace

void Buffer_Standard::MD5(RValue* out, int32_t offset, int32_t count) {
  // An empty buffer leaves the result untouched, whereas SHA1 then returns the digest of no bytes.
  if (!out || m_Size == 0) return;
  MD5Context context;
  MD5_Init(&context);
  ForEachPiece(*this, offset, count, [&](const uint8_t* p, int32_t n) { MD5_Update(&context, p, uint32_t(n)); });
  MD5_Final(&context);
  SetText(out, Hex_Lower(context.digest, 16).c_str());
}

void Buffer_Standard::SHA1(RValue* out, int32_t offset, int32_t count) {
  if (!out) return;
  SHA1Context context;
  SHA1_Init(&context);
  if (m_Size > 0) {
    ForEachPiece(*this, offset, count, [&](const uint8_t* p, int32_t n) { SHA1_Update(&context, p, uint32_t(n)); });
  }
  SHA1_Result(&context);
  char text[41];
  // Each state word gives eight digits. The limit of 9 includes the terminating zero, which the
  // next word overwrites; the last one lands in text[40].
  for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.state[i]);
  SetText(out, text);
}

void Buffer_Standard::Base64Encode(RValue* out, int32_t offset, int32_t count) {
  if (!out) return;
  uint8_t* block = nullptr;
  int32_t length = 0;
  GetRange(&block, &length, offset, count);
  // Four characters for each started group of three bytes, plus four spare for the terminating
  // zero: 10 bytes give 16 + 4 = 20.
  uint32_t capacity = uint32_t((int64_t(length) + 2) / 3 * 4 + 4);
  char* text = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
  if (length > 0) ::Base64Encode(block, uint32_t(length), text);
  SetText(out, text);
  MemoryManager::Free(text);
  MemoryManager::Free(block);
}

bool Buffer_Standard::Base64Decode(const char* text, int32_t destinationOffset, int32_t count) {
  if (!text) return false;
  size_t textLength = std::strlen(text);
  if (textLength > size_t(INT32_MAX / 2)) return false;
  // Three bytes for every four characters, plus four spare: 8 characters give 10. The product is
  // made in 64 bits, and the length test above keeps the result within an int32_t.
  int32_t capacity = int32_t(3 * int64_t(textLength) / 4 + 4);
  uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  // The decoder leaves the last byte free; the capacity is what is copied.
  ::Base64Decode(text, uint32_t(capacity), block, false);
  CopyFromMemory(block, capacity, 0, count, destinationOffset);
  MemoryManager::Free(block);
  return true;
}

// Returns a block the caller must free, or null with length 0 when the range is empty or
// compression fails.
uint8_t* Buffer_Standard::Compress(int32_t offset, int32_t count, int32_t* length) {
  *length = 0;
  uint8_t* range = nullptr;
  int32_t rangeLength = 0;
  if (!GetRange(&range, &rangeLength, offset, count) || rangeLength <= 0) {
    MemoryManager::Free(range);
    return nullptr;
  }
  uLongf capacity = compressBound(uLong(rangeLength));
  // Takes the larger of zlib's own bound and the length plus 1% plus 12. compress2 then replaces
  // capacity with the number of bytes it wrote.
  capacity = std::max<uLongf>(capacity, uLongf(rangeLength) + uLongf(rangeLength) / 100 + 12);
  uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  int result = compress2(block, &capacity, range, uLong(rangeLength), Z_DEFAULT_COMPRESSION);
  MemoryManager::Free(range);
  if (result != Z_OK) {
    MemoryManager::Free(block);
    return nullptr;
  }
  // Bytes that do not compress come out longer than they went in: past what a buffer's size holds, no result.
  if (capacity > uLongf(INT32_MAX - 1024)) {
    MemoryManager::Free(block);
    char message[160];
    std::snprintf(message, sizeof message,
                  "Error in buffer_compress(): the result would be %llu bytes, larger than a buffer holds",
                  static_cast<unsigned long long>(capacity));
    g_CoreServices.showErrorTrace(message, 0);
    return nullptr;
  }
  *length = int32_t(capacity);
  return block;
}

uint8_t* Buffer_Standard::Decompress(int32_t* length) {
  *length = 0;
  // The input is the used part of the buffer, not its whole size, and it is read from the start
  // whatever m_Position is.
  if (!m_Data || m_UsedSize <= 0) return nullptr;
  z_stream stream{};
  stream.next_in = m_Data;
  stream.avail_in = uInt(m_UsedSize);
  int result = inflateInit(&stream);
  if (result != Z_OK) {
    if (g_DebugConsole) g_DebugConsole->Output("inflateInit failed with error:{0}\n");
    return nullptr;
  }
  // The output starts at, and grows by, twice the input or 8192 bytes for input up to 4096: 5000
  // bytes give steps of 10000. The limit caps the step, which is at least 1.
  int64_t chunk = m_UsedSize > 4096 ? int64_t(m_UsedSize) * 2 : 8192;
  chunk = std::min<int64_t>(chunk, s_DecompressLimit > 0 ? s_DecompressLimit : 1);
  int64_t capacity = chunk;
  uint8_t* block = static_cast<uint8_t*>(MemoryManager::Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
  stream.next_out = block;
  stream.avail_out = uInt(capacity);
  for (;;) {
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    // Input used up before the stream's end: the block is cut short and refused.
    bool stalled = result == Z_BUF_ERROR && stream.avail_out > 0;
    // Z_BUF_ERROR with a full block only means that more room is needed, so it goes on to the
    // growth step below.
    if ((result != Z_OK && result != Z_BUF_ERROR) || stalled) {
      if (g_DebugConsole) g_DebugConsole->Output("inflate failed with error:{0}\n");
      inflateEnd(&stream);
      MemoryManager::Free(block);
      return nullptr;
    }
    if (stream.avail_out == 0) {
      // A stream that inflates past the limit is refused rather than filling memory.
      if (capacity + chunk > s_DecompressLimit || capacity + chunk > int64_t(UINT32_MAX / 2)) {
        if (g_DebugConsole) g_DebugConsole->Output("inflate failed with error:{0}\n");
        // Once inflateInit has succeeded, every way out must call inflateEnd to release zlib's
        // state.
        inflateEnd(&stream);
        MemoryManager::Free(block);
        return nullptr;
      }
      // The block may move, so next_out is set again from the new address, just past the bytes
      // already written: growing from 8192 to 16384 continues at 8192.
      block = static_cast<uint8_t*>(MemoryManager::Realloc(block, uint32_t(capacity + chunk), __FILE__, __LINE__));
      stream.next_out = block + capacity;
      stream.avail_out = uInt(chunk);
      capacity += chunk;
    }
  }
  *length = int32_t(stream.total_out);
  // The length was taken from the stream before it is closed. The block itself may be larger than
  // that length.
  inflateEnd(&stream);
  return block;
}
