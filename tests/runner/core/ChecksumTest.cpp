// Tests of the uninverted CRC-32 and the MD5 and SHA-1 digests against known values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/Support/Checksum.h"

// Checks the CRC-32, MD5 and SHA-1 code against known values and against itself when the same
// input arrives in pieces. The CRC functions hand back the raw register without the usual final
// inversion, which lets one call's result seed the next. The digests go through a context: init,
// any number of updates, then one finishing call, after which the hex helpers read the result from
// that context.
TEST(Checksum, Crc32KnownValues) {
  EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
  EXPECT_EQ(~CRC32_String("123456789"), 0xCBF43926u);
  EXPECT_EQ(CRC32_String("a"), 0x174841BCu);
  // With no bytes to read, the result is the starting register, all ones; a null string counts as
  // empty.
  EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
  EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(CRC32_Buffer("abc", 0), 0xFFFFFFFFu);
  EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
}

TEST(Checksum, Crc32UpdateInPiecesMatchesWhole) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  int32_t n = int32_t(std::strlen(text));
  uint32_t whole = CRC32_Update(text, n, 0xFFFFFFFFu);
  // Splits at 0 and n make one of the two pieces empty, which must not disturb the running value.
  for (int32_t split : {0, 1, 7, n - 1, n}) {
    uint32_t crc = CRC32_Update(text, split, 0xFFFFFFFFu);
    crc = CRC32_Update(text + split, n - split, crc);
    EXPECT_EQ(crc, whole) << "split at " << split;
  }
  EXPECT_EQ(~whole, 0x414FA339u);
  // A zero or negative length returns the seed unchanged.
  EXPECT_EQ(CRC32_Update(text, 0, 0x1234u), 0x1234u);
  EXPECT_EQ(CRC32_Update(text, -5, 0x1234u), 0x1234u);
}

namespace {

// Bit at a time, the slow form every faster path must agree with.
uint32_t BitwiseCrc(const uint8_t* p, size_t n, uint32_t crc) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // Works from the low bit up with the reflected polynomial: when the bit shifted out is 1, the
    // polynomial is folded in.
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (0xEDB88320u ^ (crc >> 1)) : (crc >> 1);
  }
  return crc;
}

}  // namespace

// Every length around the eight-byte steps, from every alignment, with all byte values.
TEST(Checksum, Crc32MatchesBitwiseAtEveryLengthAndAlignment) {
  // Offsets up to 7 with offset plus length at most 72 stay within the 80 bytes.
  uint8_t data[80];
  for (size_t i = 0; i < sizeof(data); ++i) data[i] = uint8_t(i * 97 + 13) ^ uint8_t(i >> 1);
  for (size_t offset = 0; offset < 8; ++offset)
    for (size_t length = 0; length + offset <= 72; ++length) {
      uint32_t want = BitwiseCrc(data + offset, length, 0xFFFFFFFFu);
      EXPECT_EQ(CRC32_Buffer(data + offset, uint32_t(length)), want) << offset << "+" << length;
      // A second seed catches a path that is right only when it starts from all ones.
      EXPECT_EQ(CRC32_Update(data + offset, int32_t(length), 0x89ABCDEFu), BitwiseCrc(data + offset, length, 0x89ABCDEFu))
          << offset << "+" << length;
    }
}

namespace {

// Feeds the text in pieces of the given size, the last one shorter if need be. The size must not
// be 0, or the loop would never advance. An empty text makes no update call at all.
std::string Md5Hex(const std::string& s, size_t chunk) {
  MD5Context ctx;
  MD5_Init(&ctx);
  for (size_t i = 0; i < s.size(); i += chunk)
    MD5_Update(&ctx, reinterpret_cast<const uint8_t*>(s.data()) + i, uint32_t(std::min(chunk, s.size() - i)));
  MD5_Final(&ctx);
  char out[33];
  // Each call writes two digits and a terminator, and the next call overwrites that terminator;
  // the last one fills the 33rd byte.
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", ctx.digest[i]);
  return out;
}

std::string Sha1Hex(const std::string& s, size_t chunk) {
  SHA1Context ctx;
  SHA1_Init(&ctx);
  for (size_t i = 0; i < s.size(); i += chunk)
    SHA1_Update(&ctx, reinterpret_cast<const uint8_t*>(s.data()) + i, uint32_t(std::min(chunk, s.size() - i)));
  // The word returned here can never equal a hex digest, so a failed result shows up as a
  // mismatch.
  if (SHA1_Result(&ctx) != 1) return "corrupted";
  char out[41];
  for (int i = 0; i < 5; ++i) std::snprintf(out + 8 * i, 9, "%08x", ctx.state[i]);
  return out;
}

}  // namespace

TEST(Checksum, Md5TestSuite) {
  struct Case { std::string in; const char* hex; };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    // Both digests work on 64-byte blocks. Sizes 1 and 7 build blocks up from parts, 64 fills one
    // exactly, and 1000 passes each text whole. The 62-character text leaves no room for the
    // padding and length, so it needs a second block.
    for (size_t chunk : {size_t(1), size_t(7), size_t(64), size_t(1000)})
      EXPECT_EQ(Md5Hex(c.in, chunk), c.hex) << c.in << " chunk " << chunk;
  }
}

TEST(Checksum, Sha1TestVectors) {
  struct Case { std::string in; const char* hex; };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t(1), size_t(63), size_t(4096)}) {
      // Spares the million-byte text from a million one-byte updates.
      if (chunk == 1 && c.in.size() > 1000) continue;
      EXPECT_EQ(Sha1Hex(c.in, chunk), c.hex) << c.in.substr(0, 20) << " chunk " << chunk;
    }
  }
}

TEST(Checksum, Sha1ResultOnceAndCorruption) {
  SHA1Context ctx;
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, reinterpret_cast<const uint8_t*>("abc"), 3);
  ASSERT_EQ(SHA1_Result(&ctx), 1);
  // The finished state is kept aside, because padding it a second time would give a different
  // digest.
  uint32_t first[5];
  std::memcpy(first, ctx.state, sizeof first);
  ASSERT_EQ(SHA1_Result(&ctx), 1);  // a second call changes nothing
  EXPECT_EQ(std::memcmp(first, ctx.state, sizeof first), 0);
  EXPECT_EQ(ctx.state[0], 0xa9993e36u);
  // Feeding a finished context corrupts it.
  SHA1_Update(&ctx, reinterpret_cast<const uint8_t*>("d"), 1);
  EXPECT_EQ(ctx.corrupted, 1);
  // The corrupted mark stays on the context, so asking for the result again fails rather than
  // returning the old digest.
  EXPECT_EQ(SHA1_Result(&ctx), 0);
}
