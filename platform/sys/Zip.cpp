// Zip archives through libzip.
#include "platform/sys/Zip.h"

#include <zip.h>

namespace zb::sys {

// Reads entries of a zip archive and checks entry names against leaving a target folder. Open must
// succeed first; until then Count gives 0, Name an empty text and Read kUnreadable. The handle is
// kept until the destructor, which discards it rather than closing it, since nothing is written
// back.
ZipReader::~ZipReader() {
  if (archive) zip_discard(static_cast<zip_t*>(archive));
}

bool ZipReader::Open(const std::string& path) {
  int error = 0;
  archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  return archive != nullptr;
}

int64_t ZipReader::Count() const { return archive ? zip_get_num_entries(static_cast<zip_t*>(archive), 0) : 0; }

std::string ZipReader::Name(int64_t index) const {
  const char* name = archive ? zip_get_name(static_cast<zip_t*>(archive), zip_uint64_t(index), ZIP_FL_UNCHANGED)
                             : nullptr;
  return name ? name : std::string();
}

ZipReader::ReadResult ZipReader::Read(const std::string& name, std::vector<uint8_t>* out, bool* shortRead) const {
  out->clear();
  *shortRead = false;
  auto* z = static_cast<zip_t*>(archive);
  zip_stat_t st;
  zip_stat_init(&st);
  if (!z || zip_stat(z, name.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return ReadResult::kUnreadable;
  // A size over 2 GiB is refused before any memory is set aside for it.
  if (st.size > (zip_uint64_t(1) << 31)) return ReadResult::kUnreadable;
  zip_file_t* f = zip_fopen(z, name.c_str(), ZIP_FL_NOCASE);
  if (!f) return ReadResult::kUnreadable;
  out->resize(size_t(st.size));
  size_t have = 0;
  bool damaged = false;
  while (have < out->size()) {
    zip_int64_t n = zip_fread(f, out->data() + have, out->size() - have);
    if (n < 0) damaged = true;
    if (n <= 0) break;
    // A short read is only noted; the loop goes on asking for the remainder.
    if (size_t(n) < out->size() - have) *shortRead = true;
    have += size_t(n);
  }
  // The checksum is compared only when a read reaches the entry's end: read on past the size.
  uint8_t more = 0;
  // A byte here means the entry outgrew its size, a negative result a failed check.
  if (!damaged && zip_fread(f, &more, 1) != 0) damaged = true;
  zip_fclose(f);
  if (damaged) {
    out->clear();
    return ReadResult::kDamaged;
  }
  out->resize(have);
  return ReadResult::kRead;
}

bool ZipEntryNameSafe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // Each part between slashes is compared whole: "a/../b" fails at its second part, while "a..b/c"
  // passes.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zb::sys
