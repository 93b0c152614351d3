// Buffered file handles over a whole file in memory.
#include "runner/function/File/LoadSave_File.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/LoadSave.h"

namespace {

// Keeps an open file as one string in memory: opening loads it, reads, writes and seeks touch only
// the string and its position, and closing stores it whole. The flags from ParseMode decide
// whether old content is loaded, where the position starts and whether a name is kept for the
// store. Once a file is open, PutBytes is the one path that changes its bytes, shared by fputs and
// fwrite.
struct ModeFlags {
  bool text = false, read = false, write = false, append = false;
};

// Letters count in any order and unknown ones are skipped, so "rb+" gives read and write; a null
// mode sets no flag.
ModeFlags ParseMode(const char* mode) {
  ModeFlags m;
  for (const char* c = mode ? mode : ""; *c; ++c) {
    switch (*c) {
      case 't': m.text = true; break;
      case 'r': m.read = true; break;
      case 'w': m.write = true; break;
      case 'a': m.read = m.write = m.append = true; break;
      case '+': m.write = true; break;
      default: break;
    }
  }
  return m;
}

// Bytes at the position, growing the file (zero-filled) when they go past its end.
void PutBytes(LoadSaveFile* f, const char* bytes, size_t n) {
  // Without this, an empty write past the end would still grow the file.
  if (n == 0) return;
  size_t at = size_t(f->position);
  // Three bytes put at position 10 of a 4-byte file make it 13 long, with bytes 4 to 9 zero.
  if (at + n > f->data.size()) f->data.resize(at + n, '\0');
  std::memcpy(&f->data[at], bytes, n);
  f->position += int64_t(n);
}

}  // namespace

LoadSaveFile* LoadSave_fopen(const std::string& path, const char* mode) {
  ModeFlags m = ParseMode(mode);
  if (!m.read && !m.write) return nullptr;
  LoadSaveFile* f = nullptr;
  // "w" and "w+" skip the load and so start from an empty file.
  if (m.read) {
    std::vector<uint8_t> block;
    if (LoadSave_ReadWholeFile(path, block)) {
      f = new LoadSaveFile;
      f->data.assign(block.begin(), block.end());
      // The UTF-8 byte order mark is stepped over but stays in the data, so writing the file back
      // keeps it.
      if (m.text && block.size() >= 3 && block[0] == 0xEF && block[1] == 0xBB && block[2] == 0xBF) f->position = 3;
    }
  }
  if (m.write) {
    // Reached with no handle when nothing was loaded, so "r+" or "a" on an unreadable path starts
    // an empty file.
    if (!f) f = new LoadSaveFile;
    else if (m.append) f->position = int64_t(f->data.size());
    f->name = path;
    f->write = true;
  }
  if (f) f->text = m.text;
  return f;
}

// The handle is freed even when the store fails, so it must not be used again after either result.
bool LoadSave_fclose(LoadSaveFile* file) {
  if (!file) return false;
  bool ok = true;
  if (file->write && !file->name.empty())
    ok = LoadSave_WriteSaveFile(file->name, file->data.data(), file->data.size());
  delete file;
  return ok;
}

int64_t LoadSave_ftell(const LoadSaveFile* file) { return file->position; }

int64_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int32_t whence) {
  int64_t size = int64_t(file->data.size());
  switch (whence) {
    case 0: file->position = std::max<int64_t>(offset, 0); break;
    case 1: file->position = std::max<int64_t>(file->position + offset, 0); break;
    // The offset counts backwards: with 100 bytes, 10 gives 90, 150 gives 0 and -5 gives 100.
    case 2: file->position = size - std::min(std::max<int64_t>(offset, 0), size); break;
    default: break;
  }
  return file->position;
}

bool LoadSave_feof(const LoadSaveFile* file) { return file->position >= int64_t(file->data.size()); }

bool LoadSave_feoln(const LoadSaveFile* file) {
  if (LoadSave_feof(file)) return true;
  char c = file->data[size_t(file->position)];
  return c == '\r' || c == '\n';
}

int32_t LoadSave_fgetc(LoadSaveFile* file) {
  bool atEnd = LoadSave_feof(file);
  // The unsigned cast keeps a stored 0xFF at 255, distinct from LOADSAVE_EOF.
  int32_t c = atEnd ? LOADSAVE_EOF : int32_t(uint8_t(file->data[size_t(file->position)]));
  ++file->position;
  return c;
}

int32_t LoadSave_freadreal(LoadSaveFile* file, double* value) {
  int64_t size = int64_t(file->data.size());
  while (file->position < size && std::isspace(uint8_t(file->data[size_t(file->position)]))) ++file->position;
  *value = 0;
  if (file->position >= size) return 0;
  // The string keeps a zero byte after its last byte, so the conversion stops at the end.
  const char* start = file->data.c_str() + file->position;
  char* end = nullptr;
  double d = std::strtod(start, &end);
  // Skipped white space is not counted: "  12.5x" returns 4 but leaves the position at 6.
  int32_t used = int32_t(end - start);
  if (used > 0) *value = d;
  file->position += used;
  return used;
}

int64_t LoadSave_fputs(LoadSaveFile* file, const char* text) {
  if (!text || !*text) return 0;
  std::string out;
  for (const char* c = text; *c; ++c) {
    // The first character has no predecessor to look at, so a leading line feed is always widened.
    if (*c == '\n' && (c == text || c[-1] != '\r')) out += '\r';
    out += *c;
  }
  PutBytes(file, out.data(), out.size());
  return int64_t(out.size());
}

int64_t LoadSave_fwrite(const void* data, size_t elementSize, size_t count, LoadSaveFile* file) {
  // The division rejects a product that would overflow size_t.
  if (!data || elementSize == 0 || count > SIZE_MAX / elementSize) return 0;
  size_t n = elementSize * count;
  PutBytes(file, static_cast<const char*>(data), n);
  return int64_t(n);
}

int64_t LoadSave_fread(void* target, size_t elementSize, size_t count, LoadSaveFile* file) {
  if (!target || elementSize == 0 || count > SIZE_MAX / elementSize || LoadSave_feof(file)) return 0;
  // The end check above keeps this subtraction from wrapping; the result is in bytes, so 10 bytes
  // left for three 4-byte elements give 10.
  size_t n = std::min(elementSize * count, file->data.size() - size_t(file->position));
  std::memcpy(target, file->data.data() + file->position, n);
  file->position += int64_t(n);
  return int64_t(n);
}
