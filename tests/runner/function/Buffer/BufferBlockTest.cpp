// Buffer block operations, digests, Base64 and compression.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Buffer_Copy.h"
#include "runner/function/Buffer/Buffer.h"

namespace {

// Checks what whole ranges become when they are copied, filled, hashed, encoded or packed, mostly
// at the buffer's end, where a fixed buffer cuts, a grow buffer enlarges and a wrap buffer
// continues at zero. Tests set m_Data, m_Position and m_UsedSize directly, and Bytes returns all
// m_Size bytes, not just the used ones. Expected bytes come from literal tables, from a typed
// Write of the same value or from a second buffer with the range laid out flat. Decompression
// tests that expect a refusal replace the global console and put it back at the end.
std::vector<uint8_t> Bytes(const Buffer_Standard& b) { return std::vector<uint8_t>(b.m_Data, b.m_Data + b.m_Size); }

// There is no bounds check and the buffer is not resized, so the caller must pass no more bytes
// than m_Size.
void Fill(Buffer_Standard& b, std::vector<uint8_t> bytes) { std::memcpy(b.m_Data, bytes.data(), bytes.size()); }

std::string Text(RValue& v) {
  const char* t = RValue_GetText(&v);
  std::string s = t ? t : "<none>";
  RValue_Clear(&v);
  v = RValue_Undefined();
  return s;
}

TEST(BufferBlock, CopyFromAWrapSourceContinuesAtZero) {
  Buffer_Standard source(8, eBufferKind_Wrap, 1), destination(10, eBufferKind_Fixed, 1);
  Fill(source, {0, 1, 2, 3, 4, 5, 6, 7});
  // Ten bytes from offset 6 of 8 are more than one lap: 6 and 7, then the whole buffer from 0 to
  // 7.
  source.Copy(6, 10, &destination, 0);
  EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{6, 7, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(BufferBlock, CopyIntoAFixedDestinationIsCut) {
  uint8_t source[10];
  std::iota(source, source + 10, uint8_t(1));
  Buffer_Standard d(8, eBufferKind_Fixed, 1);
  // Only four of the ten bytes fit behind offset 4. The result is the end offset 8, not the number
  // of bytes copied, and a start at the size itself gives -1.
  EXPECT_EQ(Buffer_CopyMemory(&d, source, 10, 0, 10, 4, false, false, false), 8);
  EXPECT_EQ(Bytes(d), (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(Buffer_CopyMemory(&d, source, 10, 0, 10, 8, false, false, false), -1);
  Buffer_Standard grow(4, eBufferKind_Grow, 1);
  Buffer_CopyMemory(&grow, source, 10, 0, 10, 2, true, false, false);
  // Growth is exact here: offset 2 plus 10 bytes gives 12.
  EXPECT_EQ(grow.m_Size, 12);
  EXPECT_EQ(grow.m_Data[11], 10);
}

TEST(BufferBlock, CopyBlockBetweenPlainMemory) {
  uint8_t source[4] = {1, 2, 3, 4}, destination[4] = {};
  // Bytes 1 and 2 land at offsets 2 and 3, then 3 and 4 at 0 and 1. The returned end offset is
  // wrapped too: 2 + 4 - 4 = 2.
  EXPECT_EQ(Buffer_CopyBlock(destination, 4, source, 4, 0, 4, 2, true, false), 2);
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + 4), (std::vector<uint8_t>{3, 4, 1, 2}));
  EXPECT_EQ(Buffer_CopyBlock(destination, 4, source, 4, 0, 4, 4, false, false), -1);
}

TEST(BufferBlock, RawWritesGrowExactlyAndReadsGoToTheSize) {
  Buffer_Standard b(8, eBufferKind_Grow, 1);
  b.m_Position = 5;
  const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(b.WriteRaw(six, 1, 6), 6);
  // Position 5 plus 6 bytes gives a size of 11, without the doubling that typed writes use.
  EXPECT_EQ(b.m_Size, 11);
  Buffer_Standard fixed(6, eBufferKind_Fixed, 1);
  // The used size of 2 does not limit a raw read: all six bytes come back, including the 9 at
  // offset 5, though ten were asked for.
  fixed.m_UsedSize = 2;
  fixed.m_Data[5] = 9;
  uint8_t out[10] = {};
  EXPECT_EQ(fixed.ReadRaw(out, 1, 10), 6);
  EXPECT_EQ(out[5], 9);
  Buffer_Standard wrap(4, eBufferKind_Wrap, 1);
  wrap.m_Position = 3;
  // One element of two bytes is split across the end, at offsets 3 and 0. The result counts bytes,
  // not elements.
  EXPECT_EQ(wrap.WriteRaw(six, 2, 1), 2);
  EXPECT_EQ(wrap.m_Data[3], 1);
  EXPECT_EQ(wrap.m_Data[0], 2);
  EXPECT_EQ(wrap.m_Position, 1);
}

TEST(BufferBlock, FillAlignedAndUnaligned) {
  struct Case { int32_t alignment; int32_t offset; std::vector<uint8_t> expected; };
  // At alignment 4 each value starts on a multiple of 4 and the gap behind it is zeroed. From
  // offset 1 the gap comes first: byte 0 keeps 0xEE, bytes 1 to 3 become 0 and the value follows
  // at 4.
  const Case cases[] = {
      {1, 0, {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12}},
      {4, 0, {0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0}},
      {4, 1, {0xEE, 0, 0, 0, 0x34, 0x12, 0, 0}},
  };
  for (const Case& c : cases) {
    Buffer_Standard b(8, eBufferKind_Fixed, c.alignment);
    // A new buffer is already zero, so this pattern is what tells a zeroed gap from a byte the
    // fill never touched.
    std::memset(b.m_Data, 0xEE, 8);
    RValue v = RValue_Real(0x1234);
    b.Fill(c.offset, -1, eBuffer_U16, &v, -1, true);
    EXPECT_EQ(Bytes(b), c.expected) << c.alignment << " " << c.offset;
  }
}

TEST(BufferBlock, FillConvertsLikeTypedWrites) {
  const int32_t types[] = {eBuffer_U8, eBuffer_S8, eBuffer_U16, eBuffer_S16, eBuffer_U32,
                           eBuffer_S32, eBuffer_F32, eBuffer_F64, eBuffer_Bool};
  // Negative, fractional and far too large values for the narrow types. No converted result is
  // written down: the rule is that a fill of one value leaves the same bytes as Write.
  const double values[] = {3e9, -3e9, -1, 65537.7, -40000, 0.5, 1e20};
  for (int32_t type : types) {
    for (double value : values) {
      RValue v = RValue_Real(value);
      Buffer_Standard written(8, eBufferKind_Fixed, 1), filled(8, eBufferKind_Fixed, 1);
      ASSERT_EQ(written.Write(type, &v), 0);
      filled.Fill(0, Buffer_Standard::SizeOf(type), type, &v, -1, true);
      EXPECT_EQ(Bytes(filled), Bytes(written)) << type << " " << value;
    }
  }
  // 3e9 is 0xB2D05E00: both keep its low half.
  Buffer_Standard b(2, eBufferKind_Fixed, 1);
  RValue big = RValue_Real(3e9);
  b.Fill(0, 2, eBuffer_U16, &big, -1, true);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x00, 0x5E}));
}

TEST(BufferBlock, LongWrapFillsKeepTheLastLap) {
  // u16 0xBBAA at alignment 4: logical byte x holds AA, BB, 0, 0 by x mod 4, and the last value
  // that no longer fits is gap. Each wrap byte keeps what the last lap wrote there.
  struct Case { int32_t size; int32_t count; };
  const Case cases[] = {{7, 1000}, {7, 1001}, {6, 999}, {5, 2147483647}, {13, 2147483000}};
  for (const Case& c : cases) {
    Buffer_Standard b(c.size, eBufferKind_Wrap, 4);
    std::memset(b.m_Data, 0xEE, size_t(c.size));
    RValue v = RValue_Real(0xBBAA);
    b.Fill(0, c.count, eBuffer_U16, &v, -1, true);
    // The start of the last value whose two bytes both fit. For a count of 1001 it is 999 / 4 * 4
    // = 996, so byte 1000, which would begin another value, is gap and must be 0.
    int64_t lastValue = (int64_t(c.count) - 2) / 4 * 4;
    std::vector<uint8_t> expected(size_t(c.size));
    // Only the last lap matters, since it overwrites all earlier ones. For size 7 and count 1000
    // it runs from 993, which lands at 993 % 7 = 6, to 999.
    for (int64_t x = int64_t(c.count) - c.size; x < c.count; ++x) {
      uint8_t byte = x > lastValue + 1 ? 0 : x % 4 == 0 ? 0xAA : x % 4 == 1 ? 0xBB : 0;
      expected[size_t(x % c.size)] = byte;
    }
    EXPECT_EQ(Bytes(b), expected) << c.size << " " << c.count;
    EXPECT_EQ(b.m_UsedSize, c.size);
  }
  Buffer_Standard one(1, eBufferKind_Wrap, 1);
  RValue seven = RValue_Real(7);
  // Each of the INT32_MAX bytes lands on the same single byte.
  one.Fill(0, INT32_MAX, eBuffer_U8, &seven, -1, true);
  EXPECT_EQ(one.m_Data[0], 7);
}

TEST(BufferBlock, FillWithNoRoomForAValueEnds) {
  Buffer_Standard b(3, eBufferKind_Fixed, 1);
  RValue v = RValue_Real(1);
  // Four bytes never fit into three, so no value is written and the loop has to stop on its own.
  b.Fill(0, 3, eBuffer_U32, &v, -1, true);  // must end
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(3, 0));
  RValue empty = RValue_Undefined();
  RValue::SetString(&empty, "");
  // A text of no length without a terminator adds nothing per step, so the fill cannot rely on
  // progress to finish. Returning at all is the check.
  b.Fill(0, 3, eBuffer_TextNoZero, &empty, -1, true);
  RValue_Clear(&empty);
}

TEST(BufferBlock, DigestsOfKnownInputs) {
  struct Case { const char* input; const char* md5; const char* sha1; };
  const Case cases[] = {
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
  };
  for (const Case& c : cases) {
    int32_t n = int32_t(std::strlen(c.input));
    Buffer_Standard b(n, eBufferKind_Fixed, 1);
    std::memcpy(b.m_Data, c.input, size_t(n));
    RValue out = RValue_Undefined();
    b.MD5(&out, 0, -1);
    EXPECT_EQ(Text(out), c.md5);
    b.SHA1(&out, 0, -1);
    EXPECT_EQ(Text(out), c.sha1);
  }
  Buffer_Standard empty;
  RValue out = RValue_Real(5);
  // The two digests differ on an empty buffer: MD5 leaves the result value alone, while SHA1
  // writes the digest of no bytes.
  empty.MD5(&out, 0, -1);
  EXPECT_EQ(out.real, 5) << "unchanged";
  empty.SHA1(&out, 0, -1);
  EXPECT_EQ(Text(out), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(BufferBlock, DigestOfAWrapRange) {
  Buffer_Standard wrap(4, eBufferKind_Wrap, 1), fixed(4, eBufferKind_Fixed, 1), expect(4, eBufferKind_Fixed, 1);
  Fill(wrap, {1, 2, 3, 4});
  Fill(fixed, {1, 2, 3, 4});
  Fill(expect, {3, 4, 1, 2});
  RValue a = RValue_Undefined(), b = RValue_Undefined(), c = RValue_Undefined();
  // From offset 2 the wrap buffer reads 3, 4, 1, 2, the content of expect at offset 0. The fixed
  // buffer cuts the same request down to 3, 4.
  wrap.MD5(&a, 2, 4);
  expect.MD5(&b, 0, 4);
  EXPECT_EQ(Text(a), Text(b));
  fixed.MD5(&c, 2, 4);
  Buffer_Standard twoBytes(2, eBufferKind_Fixed, 1);
  Fill(twoBytes, {3, 4});
  twoBytes.MD5(&a, 0, -1);
  EXPECT_EQ(Text(c), Text(a));
}

TEST(BufferBlock, Base64EncodeAndDecode) {
  const char* vectors[][2] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (auto& v : vectors) {
    int32_t n = int32_t(std::strlen(v[0]));
    Buffer_Standard b(n, eBufferKind_Fixed, 1);
    std::memcpy(b.m_Data, v[0], size_t(n));
    RValue out = RValue_Undefined();
    b.Base64Encode(&out, 0, -1);
    EXPECT_EQ(Text(out), v[1]) << v[0];
  }
  Buffer_Standard grow(0, eBufferKind_Grow, 1);
  ASSERT_TRUE(grow.Base64Decode("Zm9v", 0, -1));
  // Four characters decode to three bytes, yet the buffer grows to 7, with zeros behind the text.
  EXPECT_EQ(Bytes(grow), (std::vector<uint8_t>{'f', 'o', 'o', 0, 0, 0, 0}));
  EXPECT_FALSE(grow.Base64Decode(nullptr, 0, -1));
}

TEST(BufferBlock, CompressRoundTrips) {
  Buffer_Standard b(3000, eBufferKind_Fixed, 1);
  for (int i = 0; i < 3000; ++i) b.m_Data[i] = uint8_t(i % 7);
  int32_t length = 0;
  uint8_t* packed = b.Compress(0, -1, &length);
  ASSERT_NE(packed, nullptr);
  ASSERT_GT(length, 0);
  // The last argument hands packed over to the buffer, so this test frees only the unpacked block.
  Buffer_Standard z(packed, length, eBufferKind_Fixed, 1, true);
  int32_t outLength = 0;
  uint8_t* unpacked = z.Decompress(&outLength);
  ASSERT_EQ(outLength, 3000);
  EXPECT_EQ(std::memcmp(unpacked, b.m_Data, 3000), 0);
  MemoryManager::Free(unpacked);
  Buffer_Standard empty;
  // An empty buffer packs to nothing, and length is set to 0 instead of keeping the earlier value.
  EXPECT_EQ(empty.Compress(0, -1, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(BufferBlock, DecompressReadsOnlyTheUsedPart) {
  // The whole stream lies in the buffer; only the used size says how much of it counts. Stopping the used part
  // four bytes early (before the checksum) must refuse, though the bytes after it would complete the stream.
  DummyConsole quiet;
  tagIConsole* saved = g_DebugConsole;
  g_DebugConsole = &quiet;
  Buffer_Standard source(64, eBufferKind_Fixed, 1);
  for (int32_t i = 0; i < 64; ++i) source.m_Data[i] = uint8_t(i * 7 + 3);
  int32_t length = 0;
  uint8_t* packed = source.Compress(0, -1, &length);
  ASSERT_NE(packed, nullptr);
  Buffer_Standard z(length, eBufferKind_Fixed, 1);
  std::memcpy(z.m_Data, packed, size_t(length));
  MemoryManager::Free(packed);
  struct Case { int32_t used; int32_t outLength; };
  for (const Case& c : {Case{length, 64}, Case{length - 4, 0}}) {
    z.m_UsedSize = c.used;
    // Starts at -1 so that the 0 expected after a refusal must have been written by Decompress.
    int32_t outLength = -1;
    uint8_t* unpacked = z.Decompress(&outLength);
    EXPECT_EQ(outLength, c.outLength) << c.used;
    EXPECT_EQ(unpacked != nullptr, c.outLength > 0) << c.used;
    if (unpacked && outLength == 64) {
      EXPECT_EQ(std::memcmp(unpacked, source.m_Data, 64), 0);
    }
    MemoryManager::Free(unpacked);
  }
  g_DebugConsole = saved;
}

// Corrupt input, a stream cut short and a stream that inflates past the limit are refused.
TEST(BufferBlock, CorruptCompressedInputIsRefused) {
  DummyConsole quiet;
  tagIConsole* saved = g_DebugConsole;
  g_DebugConsole = &quiet;
  // 200000 zero bytes. The packed stream is valid, but it inflates to twice the limit of the last
  // case, so that case fails on the limit alone.
  Buffer_Standard big(200000, eBufferKind_Fixed, 1);
  int32_t length = 0;
  uint8_t* packed = big.Compress(0, -1, &length);
  ASSERT_NE(packed, nullptr);
  struct Case { const char* name; int32_t used; bool flip; int64_t limit; };
  const Case cases[] = {
      {"cut short", length / 2, false, int64_t(1) << 30},
      {"bad header", length, true, int64_t(1) << 30},
      {"over the limit", length, false, 100000},
  };
  for (const Case& c : cases) {
    Buffer_Standard z(length, eBufferKind_Fixed, 1);
    std::memcpy(z.m_Data, packed, size_t(length));
    if (c.flip) z.m_Data[0] ^= 0xFF;
    // The buffer always holds the complete stream; the short case cuts it only through the used
    // size.
    z.m_UsedSize = c.used;
    Buffer_Standard::s_DecompressLimit = c.limit;
    int32_t outLength = 123;
    EXPECT_EQ(z.Decompress(&outLength), nullptr) << c.name;
    EXPECT_EQ(outLength, 0) << c.name;
  }
  // The limit is static and shared by all buffers, so leaving the last case's 100000 in place
  // would affect later tests.
  Buffer_Standard::s_DecompressLimit = int64_t(1) << 30;
  MemoryManager::Free(packed);
  g_DebugConsole = saved;
}

}  // namespace
