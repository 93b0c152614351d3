// CStream: the growable in-memory byte stream with typed little-endian values, hexadecimal text and zlib inflate.
#pragma once

#include <cstdint>

class CStream {
 public:
  explicit CStream(int64_t initialSize = 0);
  ~CStream();
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Uses the given memory and size from position 0; the external flag is kept.
  void SetMemory(void* memory, int64_t bytes);
  uint8_t* GetMemory() const { return data; }
  int64_t GetSize() const { return size; }
  int64_t GetPosition() const { return position; }
  void SetPosition(int64_t p) { position = p; }
  // Origin 0 from the start (offset unsigned), 1 from the position, 2 from the size; no bounds.
  int64_t Seek(int32_t offset, int16_t origin);

  int64_t Read(void* destination, int64_t count);
  int64_t Write(const void* source, int64_t count);
  uint32_t ReadInteger();
  int64_t ReadInt64();
  double ReadReal();
  // A new zero-terminated memory-manager text, or null for a zero length.
  void ReadString(char** out);
  void WriteInteger(uint32_t value);
  void WriteInt64(int64_t value);
  void WriteReal(double value);
  void WriteString(const char* text);

  // Upper-case hexadecimal of the bytes before the position; null when nothing was written. A text longer
  // than the longest text is reported for `who` and gives null and false.
  bool ToHexString(char** out, const char* who = "text") const;
  void FromHexString(const char* text);

  int64_t CopyFrom(CStream* source, int64_t count, bool externalView);
  // The whole file from the save area, else the game bundle, less `skip` leading bytes.
  void LoadFromFile(const char* fileName, int64_t skip);
  // zlib inflate of the source from its position into the destination: 0, or a negative code.
  static int32_t Inflate(CStream* source, CStream* destination);
  // Inflates the length-prefixed zlib block at the position into a new stream at position 0; null on failure.
  CStream* ZDecompressStream();

  bool external = false;
  int64_t size = 0;
  int64_t position = 0;
  uint8_t* data = nullptr;
  // Bytes writes could not add because the stream was at its largest.
  int64_t refused = 0;

 private:
  bool Grow(int64_t bytes);
  void ReleaseOwned();
  // Reads up to n bytes into a zeroed buffer; fewer at the end of the stream.
  void ReadPartial(void* out, int32_t n);
};
