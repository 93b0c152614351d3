// CRC-32 table and register, MD5 (RFC 1321) and SHA-1 (FIPS 180-1).
#include "runner/core/Support/Checksum.h"

#include <cstring>

namespace {

// Slicing-by-8 tables: entries[0] is the plain byte table, entries[k] advances k more bytes.
struct CrcTable {
  uint32_t entries[8][256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Each step shifts one bit out at the low end and folds in the polynomial when that bit was
      // 1. For n = 128, seven plain shifts leave 1 and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
      entries[0][n] = c;
    }
    // Row 0 must be complete before this loop, because it is looked up with whatever low byte the
    // previous row's entry holds.
    for (uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 8; ++k) entries[k][n] = entries[0][entries[k - 1][n] & 0xFF] ^ (entries[k - 1][n] >> 8);
  }
};

// Built on first use and kept for the run.
const CrcTable& Crc() {
  // A function-local static is constructed once, even when several threads make the first call
  // together.
  static const CrcTable table;
  return table;
}

uint32_t LoadLE32(const uint8_t* p) {
  // Assembling the word from single bytes makes it independent of the host's byte order and of the
  // alignment of p.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Eight bytes a step through the sliced tables, then the tail a byte at a time.
uint32_t CrcRun(const uint8_t* p, uint64_t n, uint32_t crc) {
  const auto& t = Crc().entries;
  for (; n >= 8; n -= 8, p += 8) {
    // The register is 32 bits wide, so it mixes with only the first four of the eight bytes; hi
    // goes in as read.
    uint32_t lo = LoadLE32(p) ^ crc;
    uint32_t hi = LoadLE32(p + 4);
    // The table number is the count of bytes that still follow in this step: the first byte has
    // seven behind it and uses t[7], the last has none and uses t[0].
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  // The bytewise step gives the same register as the sliced one, so splitting a buffer over
  // several calls does not change the result.
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace

uint32_t CRC32_Update(const void* data, int32_t length, uint32_t crc) {
  // Returning crc for empty input lets calls be chained, with the result of one passed as crc to
  // the next.
  if (length < 1 || data == nullptr) return crc;
  return CrcRun(static_cast<const uint8_t*>(data), static_cast<uint64_t>(length), crc);
}

uint32_t CRC32_Buffer(const void* data, uint32_t length) { return CRC32_Update(data, int32_t(length), 0xFFFFFFFFu); }

uint32_t CRC32_String(const char* text) {
  if (text == nullptr || *text == 0) return 0xFFFFFFFFu;
  return CrcRun(reinterpret_cast<const uint8_t*>(text), std::strlen(text), 0xFFFFFFFFu);
}

// ---- MD5 ----

namespace {

// n must lie in 1 to 31, since n = 0 would shift right by the full 32 bits, which is undefined.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
  static const uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t x[16];
  // MD5 reads its message words low byte first, unlike the SHA-1 code below.
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // Four rounds of 16 steps differ in the mixing function f and in g, the message word used. At i
  // = 17, for instance, g = (5 * 17 + 1) & 15 = 6.
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) { f = (b & c) | (~b & d); g = i; }
    else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) & 15; }
    else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) & 15; }
    else { f = c ^ (b | ~d); g = (7 * i) & 15; }
    uint32_t t = d;
    d = c;
    c = b;
    // b and a still hold their old values here, and the sum needs both, so a is replaced only
    // afterwards with the old d kept in t.
    b = b + Rol(a + f + K[i] + x[g], S[i]);
    a = t;
  }
  // Adding the block's result to the previous state chains the blocks, so their order matters.
  state[0] += a; state[1] += b; state[2] += c; state[3] += d;
}

}  // namespace

void MD5_Init(MD5Context* ctx) {
  ctx->count[0] = ctx->count[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
  std::memset(ctx->digest, 0, sizeof ctx->digest);
}

void MD5_Update(MD5Context* ctx, const uint8_t* bytes, uint32_t length) {
  if (length == 0) return;
  // The bit count also tells how many bytes wait in the buffer: count / 8 modulo 64.
  uint32_t index = (ctx->count[0] >> 3) & 0x3F;
  uint32_t oldLow = ctx->count[0];
  ctx->count[0] += length << 3;
  // A sum smaller than the old low word has wrapped, so one is carried into the high word.
  if (ctx->count[0] < oldLow) ctx->count[1]++;
  // These are the three bits that length << 3 pushed out. A length of 2^29 bytes adds 0 to the low
  // word and 1 to the high word.
  ctx->count[1] += length >> 29;
  uint32_t partLen = 64 - index;
  uint32_t i = 0;
  // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 go to the front of
  // the buffer. Further whole blocks are hashed straight from the caller's memory.
  if (length >= partLen) {
    std::memcpy(ctx->buffer + index, bytes, partLen);
    Md5Transform(ctx->state, ctx->buffer);
    for (i = partLen; i + 63 < length; i += 64) Md5Transform(ctx->state, bytes + i);
    index = 0;
  }
  std::memcpy(ctx->buffer + index, bytes + i, length - i);
}

void MD5_Final(MD5Context* ctx) {
  // The length has to be saved before padding, because MD5_Update counts the padding bytes too.
  uint8_t bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = uint8_t(ctx->count[0] >> (8 * i));
    bits[i + 4] = uint8_t(ctx->count[1] >> (8 * i));
  }
  static const uint8_t padding[64] = {0x80};
  uint32_t index = (ctx->count[0] >> 3) & 0x3F;
  // Padding runs up to byte 56 of a block, leaving 8 for the length, and is at least one byte
  // long. Index 3 takes 53 bytes; index 56 has no room left and takes 64.
  uint32_t padLen = index < 56 ? 56 - index : 120 - index;
  MD5_Update(ctx, padding, padLen);
  MD5_Update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) ctx->digest[i * 4 + k] = uint8_t(ctx->state[i] >> (8 * k));
  // The count and state keep their final values, so the context needs MD5_Init before it hashes
  // another message.
  std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

// ---- SHA-1 ----

namespace {

void Sha1ProcessBlock(SHA1Context* ctx) {
  static const uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
  uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = uint32_t(ctx->block[t * 4]) << 24 | uint32_t(ctx->block[t * 4 + 1]) << 16 |
           uint32_t(ctx->block[t * 4 + 2]) << 8 | uint32_t(ctx->block[t * 4 + 3]);
  // The 16 message words are stretched to 80, each built from four earlier ones, so the loop must
  // run upwards.
  for (int t = 16; t < 80; ++t) w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3], e = ctx->state[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f;
    if (t < 20) f = (b & c) | (~b & d);
    else if (t < 40) f = b ^ c ^ d;
    else if (t < 60) f = (b & c) | (b & d) | (c & d);
    else f = b ^ c ^ d;
    uint32_t temp = Rol(a, 5) + f + e + w[t] + K[t / 20];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = temp;
  }
  ctx->state[0] += a; ctx->state[1] += b; ctx->state[2] += c; ctx->state[3] += d; ctx->state[4] += e;
  // SHA1_Update and Sha1PadMessage both rely on this reset to start filling the next block at byte
  // 0.
  ctx->blockIndex = 0;
}

void Sha1PadMessage(SHA1Context* ctx) {
  // There is room for this byte, because SHA1_Update processes a block as soon as it reaches 64
  // bytes.
  ctx->block[ctx->blockIndex++] = 0x80;
  // The length needs the last 8 bytes. After a 55-byte tail the index is 56 and it fits; after 56
  // bytes it is 57, so this block is zero-filled and a second one carries the length.
  if (ctx->blockIndex > 56) {
    while (ctx->blockIndex < 64) ctx->block[ctx->blockIndex++] = 0;
    Sha1ProcessBlock(ctx);
  }
  while (ctx->blockIndex < 56) ctx->block[ctx->blockIndex++] = 0;
  for (int i = 0; i < 4; ++i) {
    ctx->block[56 + i] = uint8_t(ctx->lengthHigh >> (24 - 8 * i));
    ctx->block[60 + i] = uint8_t(ctx->lengthLow >> (24 - 8 * i));
  }
  Sha1ProcessBlock(ctx);
}

}  // namespace

void SHA1_Init(SHA1Context* ctx) {
  ctx->lengthLow = ctx->lengthHigh = 0;
  ctx->blockIndex = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
  std::memset(ctx->block, 0, sizeof ctx->block);
  ctx->computed = 0;
  ctx->corrupted = 0;
}

void SHA1_Update(SHA1Context* ctx, const uint8_t* bytes, uint32_t length) {
  if (length == 0) return;
  if (ctx->computed || ctx->corrupted) {
    ctx->corrupted = 1;
    return;
  }
  for (uint32_t i = 0; i < length && !ctx->corrupted; ++i) {
    ctx->block[ctx->blockIndex++] = bytes[i];
    ctx->lengthLow += 8;
    // The low word grows by 8 and 2^32 is a multiple of 8, so a wrap lands exactly on 0.
    if (ctx->lengthLow == 0) {
      ctx->lengthHigh++;
      if (ctx->lengthHigh == 0) ctx->corrupted = 1;
    }
    if (ctx->blockIndex == 64) Sha1ProcessBlock(ctx);
  }
}

int32_t SHA1_Result(SHA1Context* ctx) {
  if (ctx->corrupted) return 0;
  if (!ctx->computed) {
    Sha1PadMessage(ctx);
    // The message bytes are wiped but state stays, as it holds the digest. Later calls skip the
    // padding and just return 1.
    std::memset(ctx->block, 0, sizeof ctx->block);
    ctx->lengthLow = ctx->lengthHigh = 0;
    ctx->computed = 1;
  }
  return 1;
}

std::string Hex_Lower(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string MD5_Hex(const uint8_t* bytes, uint32_t length) {
  MD5Context ctx;
  MD5_Init(&ctx);
  MD5_Update(&ctx, bytes, length);
  MD5_Final(&ctx);
  return Hex_Lower(ctx.digest, 16);
}
