// The file-system library: names checked into the save area, text files by handle, and the file search.
#include "platform/nsfs/nsfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kTempMark = ".nsfs-tmp-";

std::string g_root;  // the save area with its trailing '/'; empty: not attached

// ---------------------------------------------------------------- names

// The parts of a relative name; false when the name is refused.
bool SplitName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  if (!name || !*name) return false;
  std::string n(name);
  std::replace(n.begin(), n.end(), '\\', '/');
  if (n[0] == '/') return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // a drive letter
  size_t i = 0;
  while (i <= n.size()) {
    size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    std::string part = n.substr(i, j - i);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    i = j + 1;
  }
  return !parts.empty();
}

int OpenFolderNoFollow(int at, const char* name) {
  return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Makes the save area itself when missing (it is the runner's trusted folder).
void MakeRoot() {
  for (size_t i = 1; i < g_root.size(); ++i)
    if (g_root[i] == '/') mkdir(g_root.substr(0, i).c_str(), 0777);
}

// The folder that holds the last part of `parts`, opened without following links; -1 when refused or
// missing. With `create` the missing folders are made.
int OpenParent(const std::vector<std::string>& parts, bool create) {
  if (g_root.empty()) return -1;
  if (create) MakeRoot();
  int fd = open(g_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
    if (create) mkdirat(fd, parts[i].c_str(), 0777);
    int next = OpenFolderNoFollow(fd, parts[i].c_str());
    close(fd);
    fd = next;
  }
  return fd;
}

// The returned texts live here until the next call of the same function.
const char* Keep(std::string& slot, std::string text) {
  slot = std::move(text);
  return slot.c_str();
}

// ---------------------------------------------------------------- handles

struct TextFile {
  FILE* file = nullptr;
  bool writing = false;
  int folder = -1;          // writing: the folder of the target
  std::string target, temp;  // writing: the names in that folder
  std::string line;          // reading: the last line returned
};

std::vector<std::unique_ptr<TextFile>> g_files;  // handle n is slot n - 1

double AddHandle(std::unique_ptr<TextFile> f) {
  for (size_t i = 0; i < g_files.size(); ++i)
    if (!g_files[i]) {
      g_files[i] = std::move(f);
      return double(i + 1);
    }
  g_files.push_back(std::move(f));
  return double(g_files.size());
}

TextFile* FileOf(double handle) {
  if (!std::isfinite(handle) || handle < 1 || handle > double(g_files.size())) return nullptr;
  return g_files[size_t(handle) - 1].get();
}

std::unique_ptr<TextFile> TakeHandle(double handle) {
  if (!FileOf(handle)) return nullptr;
  return std::move(g_files[size_t(handle) - 1]);
}

// A new temporary file beside `target` in `folder`, made exclusively (never through a link).
FILE* CreateTemp(int folder, const std::string& target, std::string& temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = "." + target + kTempMark + std::to_string(getpid()) + "-" + std::to_string(++counter);
    int fd = openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FILE* f = fdopen(fd, "wb");
      if (!f) {
        close(fd);
        unlinkat(folder, temp.c_str(), 0);
      }
      return f;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Drops an unfinished write: the old file stays as it was.
void Discard(TextFile& f) {
  if (f.file) std::fclose(f.file);
  f.file = nullptr;
  if (f.writing) unlinkat(f.folder, f.temp.c_str(), 0);
  if (f.folder >= 0) close(f.folder);
  f.folder = -1;
}

// Completes a write: the temporary file, flushed to disk, replaces the target.
bool Finish(TextFile& f) {
  bool ok = std::fflush(f.file) == 0 && !std::ferror(f.file) && fsync(fileno(f.file)) == 0;
  ok = std::fclose(f.file) == 0 && ok;
  f.file = nullptr;
  if (ok) ok = renameat(f.folder, f.temp.c_str(), f.folder, f.target.c_str()) == 0;
  if (!ok) unlinkat(f.folder, f.temp.c_str(), 0);
  close(f.folder);
  f.folder = -1;
  return ok;
}

// Unfinished writes are dropped when the library is unloaded.
struct CloseAtUnload {
  ~CloseAtUnload() {
    for (auto& f : g_files)
      if (f) Discard(*f);
    g_files.clear();
  }
} g_closeAtUnload;

// ---------------------------------------------------------------- search

std::vector<std::string> g_found;
size_t g_next = 0;
std::string g_firstText, g_nextText;

bool IsRegularAt(int folder, const char* name) {
  struct stat st;
  return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Regular files of the mask's folder whose names match its pattern, sorted; our temporary files are left out.
std::vector<std::string> Search(const char* mask) {
  std::vector<std::string> parts;
  if (!SplitName(mask, parts)) return {};
  std::string pattern = parts.back() == "*.*" ? "*" : parts.back();
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  parts.back() = "*";  // the folder is opened as the parent of a pattern
#pragma GCC diagnostic pop
  int folder = OpenParent(parts, false);
  if (folder < 0) return {};
  std::vector<std::string> out;
  int listing = dup(folder);
  DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
  if (!dir && listing >= 0) close(listing);
  while (dir) {
    dirent* e = readdir(dir);
    if (!e) break;
    const char* n = e->d_name;
    if (std::strstr(n, kTempMark) || fnmatch(pattern.c_str(), n, 0) != 0) continue;
    if (IsRegularAt(folder, n)) out.push_back(n);
  }
  if (dir) closedir(dir);
  close(folder);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

extern "C" {

void zb_library_attach(const char* saveArea) {
  g_root.clear();
  if (!saveArea || saveArea[0] != '/') return;
  g_root = saveArea;
  if (g_root.back() != '/') g_root += '/';
}

double file_text_open_write_ns(const char* name, double) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return -1;
  int folder = OpenParent(parts, true);
  if (folder < 0) return -1;
  auto f = std::make_unique<TextFile>();
  f->writing = true;
  f->folder = folder;
  f->target = parts.back();
  f->file = CreateTemp(folder, f->target, f->temp);
  if (!f->file) {
    close(folder);
    return -1;
  }
  return AddHandle(std::move(f));
}

double file_text_write_line_ns(double handle, const char* text) {
  TextFile* f = FileOf(handle);
  if (!f || !f->writing) return -1;
  size_t n = text ? std::strlen(text) : 0;
  if (std::fwrite(text ? text : "", 1, n, f->file) != n || std::fputc('\n', f->file) == EOF) return -1;
  return 1;
}

double file_text_open_read_ns(const char* name, double) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return -1;
  int folder = OpenParent(parts, false);
  if (folder < 0) return -1;
  int fd = openat(folder, parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  close(folder);
  if (fd < 0) return -1;
  struct stat st;
  FILE* file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    close(fd);
    return -1;
  }
  auto f = std::make_unique<TextFile>();
  f->file = file;
  return AddHandle(std::move(f));
}

const char* file_text_read_line_ns(double handle) {
  TextFile* f = FileOf(handle);
  if (!f || f->writing) return "";
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t n = getline(&buffer, &capacity, f->file);
  f->line.assign(buffer ? buffer : "", n > 0 ? size_t(n) : 0);
  std::free(buffer);
  if (!f->line.empty() && f->line.back() == '\n') {
    f->line.pop_back();
    if (!f->line.empty() && f->line.back() == '\r') f->line.pop_back();
  }
  return f->line.c_str();
}

double file_text_close_ns(double handle) {
  std::unique_ptr<TextFile> f = TakeHandle(handle);
  if (!f) return -1;
  if (!f->writing) return std::fclose(f->file) == 0 ? 1 : -1;
  return Finish(*f) ? 1 : -1;
}

double file_exists_ns(const char* name) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return 0;
  int folder = OpenParent(parts, false);
  if (folder < 0) return 0;
  bool found = IsRegularAt(folder, parts.back().c_str());
  close(folder);
  return found ? 1 : 0;
}

const char* file_find_first_ns(const char* mask) {
  g_found = Search(mask);
  g_next = 0;
  return Keep(g_firstText, g_found.empty() ? std::string() : g_found[g_next++]);
}

const char* file_find_next_ns(void) {
  return Keep(g_nextText, g_next < g_found.size() ? g_found[g_next++] : std::string());
}

}  // extern "C"
