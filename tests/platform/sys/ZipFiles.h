// Zip archives made by tests: written with the archive library, and one entry's stored bytes changed.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/sys/TempDir.h"

namespace ziptest {

// Writes a zip of the entries (a name ending in '/' is a folder) to the path; the entries named in `stored`
// are kept uncompressed.
inline void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                    const std::set<std::string>& stored = {}) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, text] : entries) {
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The archive keeps the texts' bytes until it is closed.
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << name;
    if (stored.count(name)) {
      ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
    }
  }
  ASSERT_EQ(zip_close(z), 0);
}

// Changes one byte in the middle of an entry's data as the archive file holds it (its local header found by
// name), leaving its recorded checksum as it was.
inline void DamageEntry(const std::string& path, const std::string& name) {
  std::string bytes = ReadText(path);
  auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  for (size_t at = bytes.find("PK\3\4"); at != std::string::npos; at = bytes.find("PK\3\4", at + 4)) {
    if (at + 30 + name.size() > bytes.size() || u16(at + 26) != name.size() ||
        bytes.compare(at + 30, name.size(), name) != 0)
      continue;
    size_t data = at + 30 + u16(at + 26) + u16(at + 28);
    size_t length = u16(at + 18) | u16(at + 20) << 16;
    ASSERT_LT(data + length / 2, bytes.size());
    bytes[data + length / 2] ^= 0x20;
    WriteText(path, bytes);
    return;
  }
  FAIL() << "no entry " << name << " in " << path;
}

}  // namespace ziptest
