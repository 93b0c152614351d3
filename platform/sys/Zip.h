// Reading zip archives: entry names and whole entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::sys {

class ZipReader {
 public:
  ZipReader() = default;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;
  // False when the file is missing or not an archive.
  bool Open(const std::string& path);
  int64_t Count() const;
  // The stored name of an entry (as the archive holds it); empty when there is none.
  std::string Name(int64_t index) const;
  enum class ReadResult { kRead, kUnreadable, kDamaged };
  // The entry's bytes, looked up by name without regard to case. kDamaged (and no bytes) when the entry fails
  // its checksum, cannot be decompressed or holds more than its size announced; kUnreadable when it cannot be
  // found or opened. *shortRead is set when a read gave fewer bytes than asked.
  ReadResult Read(const std::string& name, std::vector<uint8_t>* out, bool* shortRead) const;

 private:
  void* archive = nullptr;
};

// Whether an entry name stays inside the folder it is extracted to: not empty, relative, no "..",
// no drive letter, no backslash.
bool ZipEntryNameSafe(const std::string& name);

}  // namespace zb::sys
