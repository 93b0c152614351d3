// The memory stream: growth, typed values, hexadecimal text, copies, files and inflate.
#include "runner/assets/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Support_Number.h"

namespace {

// Implements a byte stream over one memory block, where the position is the cursor for both
// reading and writing. Writes go through Grow, which enlarges the block ahead of need, so size can
// include spare room and after writing only the position tells how much was stored. Typed values
// are built on Read and Write, lowest byte first. A stream either owns its block or, with external
// set, views memory that ReleaseOwned must leave alone. ZDecompressStream joins these parts: it
// reads a length, views that many bytes and inflates them into a new stream.
constexpr const char* kFile = "Support_Stream";
// Just below 2^32, so a size within this limit also fits the 32-bit length that WriteString
// stores.
constexpr int64_t kMaxBytes = 0xFFFFFF00;

voidpf ZAlloc(voidpf, uInt items, uInt itemSize) {
  // Widened before the product: two 32-bit counts multiplied as uInt could wrap and give zlib too
  // small a block.
  return MemoryManager::Alloc(size_t(items) * itemSize, kFile, 1, true);
}
void ZFree(voidpf, voidpf p) { MemoryManager::Free(p); }

}  // namespace

CStream::CStream(int64_t initialSize) {
  // A size of zero, below zero or above the limit leaves the stream empty; the first write then
  // allocates.
  if (initialSize > 0 && initialSize <= kMaxBytes) {
    data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(initialSize), kFile, 1, true));
    size = initialSize;
  }
}

CStream::~CStream() { ReleaseOwned(); }

void CStream::ReleaseOwned() {
  // Size and the external flag stay as they were, so a caller that goes on using the stream sets
  // both itself.
  if (!external) MemoryManager::Free(data);
  data = nullptr;
}

void CStream::SetMemory(void* memory, int64_t bytes) {
  data = static_cast<uint8_t*>(memory);
  size = bytes;
  position = 0;
}

int64_t CStream::Seek(int32_t offset, int16_t origin) {
  switch (origin) {
    // The cast makes the offset unsigned: -1 moves to 4294967295, not to a place before the start.
    case 0: position = int64_t(uint32_t(offset)); break;
    case 1: position += offset; break;
    case 2: position = size + offset; break;
    default: break;
  }
  return position;
}

// Room for `bytes` more at the position: double the size (at most the largest stream), or exactly enough.
bool CStream::Grow(int64_t bytes) {
  if (position < 0) return false;
  if (size - position >= bytes) return true;
  if (position > kMaxBytes - bytes) return false;
  // Doubling keeps many small writes cheap. With size 100 and position 90, 20 more bytes give
  // max(200, 110) = 200; an empty stream asked for 20 gets exactly 20. The test above keeps
  // position + bytes within the limit.
  int64_t wanted = std::max(std::min(size * 2, kMaxBytes), position + bytes);
  uint8_t* grown;
  if (external) {
    // Viewed memory is never resized in place: the stream takes its own copy.
    grown = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(wanted), kFile, 1, true));
    if (grown && data && size > 0) std::memcpy(grown, data, size_t(size));
    external = false;
  } else {
    grown = static_cast<uint8_t*>(MemoryManager::Realloc(data, size_t(wanted), kFile, 1));
  }
  if (!grown) return false;
  data = grown;
  size = wanted;
  return true;
}

int64_t CStream::Write(const void* source, int64_t count) {
  if (count <= 0 || !source) return 0;
  if (!Grow(count)) {
    // A refused write stores nothing, not even a part. The count lets ToHexString judge the length
    // the whole text would have had.
    refused += count;
    return 0;
  }
  std::memcpy(data + position, source, size_t(count));
  position += count;
  return count;
}

int64_t CStream::Read(void* destination, int64_t count) {
  if (!destination || position < 0) return 0;
  // Cuts the request at the end of the block; a position past the end makes the count negative,
  // and nothing is read.
  count = std::min(count, size - position);
  if (count <= 0) return 0;
  std::memcpy(destination, data + position, size_t(count));
  position += count;
  return count;
}

void CStream::ReadPartial(void* out, int32_t n) {
  // Zeroed first, so bytes missing at the end count as zero: with only 34 12 left, ReadInteger
  // gives 0x1234.
  std::memset(out, 0, size_t(n));
  Read(out, n);
}

uint32_t CStream::ReadInteger() {
  if (position >= size) return 0;
  uint8_t b[4];
  ReadPartial(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int64_t CStream::ReadInt64() {
  if (position >= size) return 0;
  uint8_t b[8];
  ReadPartial(b, 8);
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return int64_t(v);
}

double CStream::ReadReal() {
  int64_t bits = ReadInt64();
  double d;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void CStream::ReadString(char** out) {
  *out = nullptr;
  uint8_t b[4] = {0, 0, 0, 0};
  if (Read(b, 4) < 4) return;
  uint32_t length = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  if (length == 0) return;
  // A length past the end gives what is there.
  int64_t available = std::max<int64_t>(0, size - position);
  uint32_t kept = uint32_t(std::min<int64_t>(length, available));
  // One byte more than the text, for its terminator. Sizing by the bytes present means a length of
  // 4 billion with 10 bytes left allocates 11. The block passes to the caller.
  char* text = static_cast<char*>(MemoryManager::Alloc(size_t(kept) + 1, kFile, 1, true));
  Read(text, kept);
  *out = text;
}

void CStream::WriteInteger(uint32_t value) {
  uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  Write(b, 4);
}

void CStream::WriteInt64(int64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(value) >> (8 * i));
  Write(b, 8);
}

void CStream::WriteReal(double value) {
  int64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteInt64(bits);
}

void CStream::WriteString(const char* text) {
  // Null is written like an empty text, as length 0 with no bytes, and ReadString gives null back
  // for both.
  uint32_t length = text ? uint32_t(std::strlen(text)) : 0;
  WriteInteger(length);
  if (length) Write(text, length);
}

bool CStream::ToHexString(char** out, const char* who) const {
  *out = nullptr;
  int64_t n = std::min(position, size);
  // Two digits a byte, counting what a full stream refused: the text must fit the longest text.
  const uint64_t digits = 2 * (uint64_t(std::max<int64_t>(n, 0)) + uint64_t(refused));
  if (!RefString_Fits(digits, who)) return false;
  if (n <= 0) return true;
  static const char kDigits[] = "0123456789ABCDEF";
  char* text = static_cast<char*>(MemoryManager::Alloc(size_t(digits) + 1, kFile, 1, true));
  for (int64_t i = 0; i < n; ++i) {
    // The high half comes first: byte 0xA7 becomes 'A', then '7'.
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 15];
  }
  *out = text;
  return true;
}

void CStream::FromHexString(const char* text) {
  if (!text || !*text) return;
  size_t length = std::strlen(text);
  int64_t count = 0;
  for (size_t i = 0; i + 1 < length; i += 2)
    if (HexDigit(text[i]) >= 0 && HexDigit(text[i + 1]) >= 0) ++count;
  ReleaseOwned();
  external = false;
  data = count ? static_cast<uint8_t*>(MemoryManager::Alloc(size_t(count), kFile, 1, true)) : nullptr;
  size = count;
  position = 0;
  for (int64_t i = 0; i < count; ++i) {
    int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    data[i] = uint8_t((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
  }
}

int64_t CStream::CopyFrom(CStream* source, int64_t count, bool externalView) {
  // A stream that views foreign memory copies it before growing (Grow), so only a view sets the flag.
  if (count == 0) {
    // Count 0 stands for the whole source from its first byte, whatever its position.
    int64_t written = Write(source->data, source->size);
    source->position = source->size;
    return written;
  }
  if (externalView) {
    ReleaseOwned();
    external = true;
    int64_t available = std::max<int64_t>(0, source->size - source->position);
    count = std::min(count, available);
    // Borrows the source's bytes, so the view holds only while the source keeps this block; a
    // write that grows the source may move it. The position ends up behind the bytes, as after a
    // copy, and must be set back to 0 before reading.
    data = source->data ? source->data + source->position : nullptr;
    size = count;
    position = count;
    source->position += count;
    return count;
  }
  count = std::min(count, std::max<int64_t>(0, source->size - source->position));
  int64_t written = Write(source->data + source->position, count);
  source->position += count;
  return written;
}

void CStream::LoadFromFile(const char* fileName, int64_t skip) {
  ReleaseOwned();
  external = false;
  size = 0;
  std::vector<uint8_t> bytes;
  if (!fileName || !Asset_ReadFile(fileName, bytes)) return;
  int64_t kept = int64_t(bytes.size()) - std::max<int64_t>(skip, 0);
  if (kept <= 0 || kept > kMaxBytes) return;
  data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(kept), kFile, 1, true));
  // Takes the tail of the file: 100 bytes with a skip of 16 keep the last 84.
  std::memcpy(data, bytes.data() + (bytes.size() - size_t(kept)), size_t(kept));
  size = kept;
}

int32_t CStream::Inflate(CStream* source, CStream* destination) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  z.zalloc = ZAlloc;
  z.zfree = ZFree;
  int code = inflateInit(&z);
  if (code != Z_OK) return code;
  std::vector<uint8_t> in(16384), out(16384);
  // Stands when the source runs out before zlib reports the end of its data, so a truncated block
  // is an error.
  int32_t answer = Z_DATA_ERROR;
  for (;;) {
    int64_t got = source->Read(in.data(), int64_t(in.size()));
    if (got <= 0) break;
    z.next_in = in.data();
    z.avail_in = uInt(got);
    // A full output buffer means zlib may hold more for the same input, so it is called again. If
    // nothing was left, it returns Z_BUF_ERROR with no bytes, which simply ends this loop.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      code = inflate(&z, Z_NO_FLUSH);
      // Z_NEED_DICT is a positive code, while callers are promised 0 or a negative one.
      if (code == Z_NEED_DICT) code = Z_DATA_ERROR;
      if (code == Z_MEM_ERROR || code == Z_DATA_ERROR || code == Z_STREAM_ERROR) {
        inflateEnd(&z);
        return code == Z_STREAM_ERROR ? Z_DATA_ERROR : code;
      }
      int64_t produced = int64_t(out.size() - z.avail_out);
      if (produced > 0 && destination->Write(out.data(), produced) != produced) {
        inflateEnd(&z);
        return -1;
      }
    } while (z.avail_out == 0 && code != Z_STREAM_END);
    if (code == Z_STREAM_END) {
      answer = 0;
      break;
    }
  }
  inflateEnd(&z);
  return answer;
}

CStream* CStream::ZDecompressStream() {
  CStream* result = new CStream(0);
  CStream view(0);
  uint32_t n = ReadInteger();
  if (n == 0) {
    view.CopyFrom(this, 0, false);
    view.position = 0;
  } else {
    // The view ends with the block, so Inflate, which reads in large pieces, cannot run into the
    // data behind it. This stream's position moves past the block.
    view.CopyFrom(this, n, true);
    view.position = 0;
  }
  g_DebugConsole->Output("ZDecompressStream %d\n", int(n));
  if (Inflate(&view, result) != 0) {
    delete result;
    return nullptr;
  }
  g_DebugConsole->Output("Done ZDecompressStream\n");
  // The result holds exactly the inflated bytes, not the spare room of its last growth.
  result->size = result->position;
  result->position = 0;
  return result;
}
