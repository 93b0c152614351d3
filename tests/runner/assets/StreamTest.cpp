// The memory stream: byte layout, growth, hexadecimal text, strings, seeking, copies and inflate.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "runner/assets/Support_Stream.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {

// ToHexString allocates the text it hands back, so it is copied and released with
// MemoryManager::Free here. A stream with nothing written gives a null text, shown as "<null>" so
// that it differs from any real digits.
std::string Hex(const CStream& s) {
  char* text = nullptr;
  s.ToHexString(&text);
  std::string out = text ? text : "<null>";
  MemoryManager::Free(text);
  return out;
}

// GetSize gives the space allocated, not the bytes written: the third integer needs 12 bytes,
// which takes the stream from 8 to 16. The byte order shows in 402, which is 0x192 and so is
// stored as 92 01 00 00.
TEST(StreamTest, IntegersAreLittleEndianAndGrowByDoubling) {
  CStream s(0);
  s.WriteInteger(402);
  EXPECT_EQ(Hex(s), "92010000");
  EXPECT_EQ(s.GetSize(), 4);
  s.WriteInteger(1);
  EXPECT_EQ(s.GetSize(), 8);
  s.WriteInteger(2);
  EXPECT_EQ(s.GetSize(), 16);
  s.WriteInt64(-2);
  s.WriteReal(1.0);
  EXPECT_EQ(Hex(s), "920100000100000002000000FEFFFFFFFFFFFFFF000000000000F03F");
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInteger(), 402u);
  // Origin 1 counts from the current position: reading 402 left it at 4, so 8 more skips the
  // integers 1 and 2 and lands on the 64-bit value at 12.
  s.Seek(8, 1);
  EXPECT_EQ(s.ReadInt64(), -2);
  EXPECT_EQ(s.ReadReal(), 1.0);
}

TEST(StreamTest, HexCoversOnlyTheWrittenPart) {
  CStream s(64);
  const char bytes[5] = {1, 2, 3, 4, 5};
  s.Write(bytes, 5);
  // Five of the 64 bytes are written, so the text has ten digits and not 128.
  EXPECT_EQ(Hex(s), "0102030405");
  CStream empty(0);
  EXPECT_EQ(Hex(empty), "<null>");
}

// The hexadecimal text is measured against the longest text before it is made: past it the text is
// reported for its maker and not made; bytes a full stream refused count in what it would have been.
namespace hex_bound {
std::string s_Reported;
void Capture(const char* text, int) { s_Reported += std::string(text) + "\n"; }
}  // namespace hex_bound

TEST(StreamTest, HexPastTheLongestTextIsReportedNotMade) {
  ShowErrorTraceFn savedTrace = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = hex_bound::Capture;
  // Each byte takes two digits, so a bound of 8 lets four bytes through and turns the fifth away
  // at 10.
  g_RefStringMaxLength = 8;
  hex_bound::s_Reported.clear();
  CStream s(0);
  s.WriteInteger(0x01020304);
  char* text = nullptr;
  EXPECT_TRUE(s.ToHexString(&text, "ds_list_write"));  // 8 digits: at the bound
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "04030201");
  MemoryManager::Free(text);
  s.Write("x", 1);
  EXPECT_FALSE(s.ToHexString(&text, "ds_list_write"));
  // The pointer still held the address freed above, so null here shows that a refused call
  // overwrites it.
  EXPECT_EQ(text, nullptr);
  // At its largest a stream takes no more; what it refused still counts.
  CStream full(0);
  // The reported 16 is two digits for each of the 8 refused bytes; the far position itself adds
  // nothing to it.
  full.SetPosition(0xFFFFFF00);
  EXPECT_EQ(full.Write("abcdefgh", 8), 0);
  EXPECT_FALSE(full.ToHexString(&text, "ds_grid_write"));
  EXPECT_EQ(text, nullptr);
  // The bound and the hook are shared by the whole process. Left at 8, the bound would turn later
  // texts, such as the 22 digits in StringsAreLengthPrefixed, into null.
  g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
  g_CoreServices.showErrorTrace = savedTrace;
  EXPECT_EQ(hex_bound::s_Reported,
            "ds_list_write: the result would be 10 bytes, longer than the longest text (8 bytes)\n"
            "ds_grid_write: the result would be 16 bytes, longer than the longest text (8 bytes)\n");
}

TEST(StreamTest, FromHexCountsValidPairs) {
  struct Case {
    const char* text;
    int64_t size;
    const char* bytes;
  };
  // The size is the exact number of valid pairs: the odd last digit of "0A0" is dropped, and "zz"
  // adds no byte after FF.
  const Case cases[] = {{"0a0B", 2, "\x0a\x0b"}, {"0A0", 1, "\x0a"}, {"FFzz", 1, "\xff"}, {"7f", 1, "\x7f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CStream s(0);
    s.FromHexString(c.text);
    ASSERT_EQ(s.GetSize(), c.size);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(std::memcmp(s.GetMemory(), c.bytes, size_t(c.size)), 0);
  }
  CStream kept(0);
  kept.WriteInteger(5);
  kept.FromHexString("");
  EXPECT_EQ(kept.GetSize(), 4);
}

TEST(StreamTest, ReadsStopAtTheEnd) {
  CStream s(0);
  s.WriteInteger(7);
  EXPECT_EQ(s.ReadInteger(), 0u);  // at the end: 0, position kept
  EXPECT_EQ(s.GetPosition(), 4);
  s.SetPosition(2);
  // The value would be 0 in any case, as the last two bytes of 7 are zero; it is the position
  // moving on to 4 that shows the partial read took them.
  EXPECT_EQ(s.ReadInteger(), 0u);  // two bytes left, both zero
  EXPECT_EQ(s.GetPosition(), 4);
  s.SetPosition(100);
  char b[4];
  EXPECT_EQ(s.Read(b, 4), 0);
  EXPECT_EQ(s.ReadInt64(), 0);
}

TEST(StreamTest, StringsAreLengthPrefixed) {
  CStream s(0);
  s.WriteString("abc");
  s.WriteString("");
  // The prefix is a four-byte length that counts neither itself nor a terminator: 03000000, then
  // 616263.
  EXPECT_EQ(Hex(s), "0300000061626300000000");
  s.SetPosition(0);
  char* text = nullptr;
  s.ReadString(&text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "abc");
  MemoryManager::Free(text);
  s.ReadString(&text);
  EXPECT_EQ(text, nullptr);
  // A length beyond the end gives only the bytes that are there.
  CStream cut(0);
  // The prefix claims 10 bytes but only 61 62 follow. FromHexString leaves the position at 0, so
  // the read starts at the prefix.
  cut.FromHexString("0A0000006162");
  cut.ReadString(&text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "ab");
  MemoryManager::Free(text);
}

// Origin 0 counts from the start, 1 from the position and 2 from the size, here 10 although
// nothing was written: 10 - 4 = 6, then 6 + 3 = 9. An unknown origin such as 7 leaves the position
// alone.
TEST(StreamTest, SeekOrigins) {
  CStream s(10);
  EXPECT_EQ(s.Seek(-4, 2), 6);
  EXPECT_EQ(s.Seek(3, 1), 9);
  EXPECT_EQ(s.Seek(2, 0), 2);
  EXPECT_EQ(s.Seek(5, 7), 2);
}

TEST(StreamTest, CopyAppendsOrViews) {
  CStream source(0);
  source.WriteInteger(0x04030201);
  source.WriteInteger(0x08070605);
  source.SetPosition(2);
  CStream view(0);
  // With true as the last argument the bytes are shared, not copied, starting at the source's
  // position; the source still moves on by 3, from 2 to 5.
  EXPECT_EQ(view.CopyFrom(&source, 3, true), 3);
  EXPECT_EQ(view.GetMemory(), source.GetMemory() + 2);
  EXPECT_EQ(source.GetPosition(), 5);
  view.Write("x", 1);  // a view copies before it grows
  EXPECT_NE(view.GetMemory(), source.GetMemory() + 2);
  // Byte 5 comes right after the three viewed bytes, so a view that grew in place would have
  // changed it.
  EXPECT_EQ(source.GetMemory()[5], 6);

  CStream copy(0);
  EXPECT_EQ(copy.CopyFrom(&source, 100, false), 3);
  EXPECT_EQ(Hex(copy), "060708");
  CStream whole(0);
  // A count of 0 takes the whole source from its start, even though the copy before left its
  // position at the end.
  whole.CopyFrom(&source, 0, false);
  EXPECT_EQ(Hex(whole), "0102030405060708");
  EXPECT_EQ(source.GetPosition(), 8);
}

TEST(StreamTest, DecompressesALengthPrefixedBlock) {
  std::string original(50000, 'q');
  for (size_t i = 0; i < original.size(); i += 7) original[i] = char('a' + i % 26);
  uLongf packedSize = compressBound(uLong(original.size()));
  // The buffer has the worst-case size; compress then sets packedSize to the bytes really used,
  // and only those go into the stream.
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef*>(original.data()), uLong(original.size())),
            Z_OK);
  CStream s(0);
  s.WriteInteger(0xAABBCCDD);
  s.WriteInteger(uint32_t(packedSize));
  s.Write(packed.data(), int64_t(packedSize));
  s.WriteInteger(99);
  // Skips the leading marker so that the position stands on the block's length, where
  // ZDecompressStream expects it. The stream stores only the packed length, so the 50000 bytes
  // must come out of the inflation itself.
  s.SetPosition(4);
  CStream* out = s.ZDecompressStream();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetPosition(), 0);
  ASSERT_EQ(out->GetSize(), int64_t(original.size()));
  EXPECT_EQ(std::memcmp(out->GetMemory(), original.data(), original.size()), 0);
  delete out;
  // Reading 99 shows that the source was left just behind the packed block, neither short of it
  // nor past it.
  EXPECT_EQ(s.ReadInteger(), 99u);

  CStream bad(0);
  // The length is valid and its four bytes are there, but they are no zlib data, so the result is
  // null and not an empty stream.
  bad.WriteInteger(4);
  bad.WriteInteger(0x12345678);
  bad.SetPosition(0);
  EXPECT_EQ(bad.ZDecompressStream(), nullptr);
}

}  // namespace
