// CRC-32 (uninverted), MD5 and SHA-1 digests used by map keys, packets and the digest built-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reflected CRC-32 register (polynomial 0xEDB88320) run over the bytes from crc;
// no initial or final inversion. A length below 1 gives crc unchanged.
uint32_t CRC32_Update(const void* data, int32_t length, uint32_t crc);
// CRC32_Update from 0xFFFFFFFF, not inverted at the end.
uint32_t CRC32_Buffer(const void* data, uint32_t length);
// CRC32_Buffer over a zero-terminated text; null or empty gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);

struct MD5Context {
  uint32_t count[2];   // bit count, low word first
  uint32_t state[4];
  uint8_t buffer[64];
  uint8_t digest[16];  // filled by MD5_Final
};

void MD5_Init(MD5Context* ctx);
void MD5_Update(MD5Context* ctx, const uint8_t* bytes, uint32_t length);
void MD5_Final(MD5Context* ctx);
// The bytes as lower-case hexadecimal, two digits a byte.
std::string Hex_Lower(const uint8_t* bytes, size_t count);
// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string MD5_Hex(const uint8_t* bytes, uint32_t length);

struct SHA1Context {
  uint32_t state[5];   // the digest words once computed, most significant first
  uint32_t lengthLow;  // message length in bits
  uint32_t lengthHigh;
  uint8_t block[64];
  int32_t blockIndex;
  int32_t computed;
  int32_t corrupted;
};

void SHA1_Init(SHA1Context* ctx);
// Feeding a finished context, or more than 2^64 - 1 bits, marks it corrupted.
void SHA1_Update(SHA1Context* ctx, const uint8_t* bytes, uint32_t length);
// 0 when corrupted; otherwise pads and finishes once and gives 1.
int32_t SHA1_Result(SHA1Context* ctx);
