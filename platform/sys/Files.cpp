// File-system helpers on POSIX calls.
#include "platform/sys/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zb::sys {

// Wraps POSIX calls for files, folders, links and the environment, reporting failure as false or
// an empty result. Content is written by WriteAtomicAt, which fills and syncs a temporary file
// beside the target and renames it into place, so readers see the old content or the new, not a
// mixture. WriteFileAtomicBelow and DeleteFileBelow split a relative name, then walk down from the
// root by folder descriptors and refuse links on the way. FileExists and DirectoryExists follow
// links, while EntryInfo and DeleteTree examine the link itself.
bool FileExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSymlink(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  // Here "*.*" also matches names without a dot, which the general loop would refuse.
  if (pattern == "*" || pattern == "*.*") return true;
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the latest star and where it began to match; it takes no characters at first.
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the latest star takes one more character and matching resumes behind it.
      // With *ab and aab, the first a matches, b fails against the second a, the star then takes
      // the first a, and ab fits the rest.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool EntryInfo(const std::string& path, DirEntry& out) {
  struct stat st{};
  // lstat describes a link itself, so for a link both isDir and isFile are false, whatever it
  // points to.
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  size_t cut = path.rfind('/');
  out.name = cut == std::string::npos ? path : path.substr(cut + 1);
  out.isSymlink = S_ISLNK(st.st_mode);
  out.isDir = S_ISDIR(st.st_mode);
  out.isFile = S_ISREG(st.st_mode);
  // Looks at the owner's write bit only, not at whether this process may write.
  out.readOnly = (st.st_mode & S_IWUSR) == 0;
  return true;
}

std::vector<DirEntry> ListDirectory(const std::string& folder, const std::string& pattern) {
  std::vector<DirEntry> out;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern, name)) continue;
    DirEntry de;
    EntryInfo((folder.empty() ? std::string(".") : folder) + "/" + name, de);
    // Set again because EntryInfo leaves the entry untouched when lstat fails, for example when
    // the file vanished after readdir returned it. Such an entry is still listed.
    de.name = name;
    out.push_back(std::move(de));
  }
  closedir(d);
  return out;
}

bool MakeDirectory(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  // A folder that another process made in the meantime counts as success; a file of that name does
  // not.
  return errno == EEXIST && DirectoryExists(path);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  size_t pos = 0;
  // The search starts one past the last hit, which skips a leading slash: /a/b yields the part /a
  // here, and the full path is made after the loop.
  while ((pos = path.find('/', pos + 1)) != std::string::npos) {
    std::string part = path.substr(0, pos);
    if (!part.empty() && !DirectoryExists(part) && !MakeDirectory(part)) return false;
  }
  return MakeDirectory(path);
}

bool DeleteFile(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0; }

bool DeleteTree(const std::string& path) {
  if (path.empty()) return false;
  struct stat st{};
  // A link to a folder is refused here, because lstat sees the link and not its target.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  bool ok = true;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = path + "/" + name;
    struct stat es{};
    // The first failure ends the walk; entries deleted before it stay deleted.
    if (lstat(full.c_str(), &es) != 0) { ok = false; break; }
    if (S_ISDIR(es.st_mode)) {
      if (!DeleteTree(full)) { ok = false; break; }
    } else if (unlink(full.c_str()) != 0) {
      ok = false;
      break;
    }
  }
  closedir(d);
  return ok && rmdir(path.c_str()) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
#ifdef SYS_renameat2
  // The kernel checks the target and renames in one step, so a file created at the same moment is
  // not overwritten.
  long r = syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /*RENAME_NOREPLACE*/);
  if (r == 0) return true;
  // Only these two errors mean the flag or call is unsupported and lead to the fallback; others,
  // such as EEXIST, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without renameat2: a hard link fails when the target exists.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // Until this call the file has both names, and if it fails both remain and the result is false.
  return unlink(from.c_str()) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[32768];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 at the end and on an error alike, so ferror decides. After an error `out`
  // still holds the bytes read so far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

namespace {
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    // write may accept fewer bytes than asked, so the loop continues from the first byte not yet
    // taken.
    ssize_t w = write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    left -= size_t(w);
  }
  return true;
}

// A new temporary file beside `name` in the folder `dir`: made exclusively and never through
// a link, so nothing planted at its name is written to. Its name goes to `tmp`.
int CreateTemporary(int dir, const std::string& name, std::string& tmp) {
  // The process id keeps processes apart; threads of one process can still pick the same name, and
  // O_EXCL then moves the later one to the next number. For a.sav in process 42 the names are
  // a.sav.tmp42, a.sav.tmp42.1 and so on up to .99.
  const std::string base = name + ".tmp" + std::to_string(getpid());
  for (int n = 0; n < 100; ++n) {
    tmp = n == 0 ? base : base + "." + std::to_string(n);
    int fd = openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a taken name is worth another try; other errors go back to the caller with errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes `name` in the folder `dir` through a temporary file renamed over it.
bool WriteAtomicAt(int dir, const std::string& name, const void* data, size_t size) {
  std::string tmp;
  int fd = CreateTemporary(dir, name, tmp);
  if (fd < 0) return false;
  // Synced before the rename, so the final name is not given to content that has yet to reach the
  // disk.
  bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
  // close can report a late write error, so its result counts, and it runs even when writing
  // failed.
  if (close(fd) != 0) ok = false;
  // The rename replaces a link found at `name` instead of writing through it.
  if (ok && renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) ok = false;
  if (!ok) {
    // unlinkat may change errno, so the cause of the failure is kept for the caller.
    int e = errno;
    unlinkat(dir, tmp.c_str(), 0);
    errno = e;
  }
  return ok;
}

// Splits a relative name into its folders and its last part; false for "..", or no last part.
bool SplitRelative(const std::string& relative, std::vector<std::string>& folders, std::string& last) {
  folders.clear();
  last.clear();
  size_t i = 0;
  while (i <= relative.size()) {
    size_t j = relative.find('/', i);
    if (j == std::string::npos) j = relative.size();
    std::string part = relative.substr(i, j - i);
    if (part == "..") return false;
    // Empty parts and "." are dropped: a/./b//c gives the folders a and b and the last part c. A
    // leading slash vanishes the same way, so /a is still taken below the root.
    if (!part.empty() && part != ".") folders.push_back(std::move(part));
    i = j + 1;
  }
  if (folders.empty() || relative.empty() || relative.back() == '/') return false;
  last = std::move(folders.back());
  folders.pop_back();
  return true;
}

// Opens the folder root/folders... one step at a time, never through a link; -1 on failure.
int OpenFolderBelow(const std::string& root, const std::vector<std::string>& folders, bool create) {
  // The root itself may be reached through a link; O_NOFOLLOW applies to the folders below it.
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& part : folders) {
    if (fd < 0) return -1;
    // EEXIST is accepted because the openat below decides whether the existing entry is a real
    // folder.
    if (create && mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
      int e = errno;
      close(fd);
      errno = e;
      return -1;
    }
    // Opened relative to the descriptor already held, so renaming or replacing a folder passed
    // earlier does not redirect the walk. The caller must close the last descriptor.
    int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int e = errno;
    close(fd);
    errno = e;
    fd = next;
  }
  return fd;
}
}  // namespace

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  if (path.empty() || path.back() == '/') return false;
  size_t cut = path.rfind('/');
  // The three cases: x gives the folder ".", /x gives "/", and a/b/x gives a/b.
  std::string folder = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : path.substr(0, cut);
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = WriteAtomicAt(dir, name, data, size);
  int e = errno;
  close(dir);
  errno = e;
  return ok;
}

bool WriteFileAtomicBelow(const std::string& root, const std::string& relative, const void* data, size_t size) {
  std::vector<std::string> folders;
  std::string last;
  // The name is checked before the root is made, so a refused name leaves no folders behind.
  if (root.empty() || !SplitRelative(relative, folders, last) || !MakeDirectories(root)) return false;
  int dir = OpenFolderBelow(root, folders, true);
  if (dir < 0) return false;
  bool ok = WriteAtomicAt(dir, last, data, size);
  int e = errno;
  close(dir);
  errno = e;
  return ok;
}

bool DeleteFileBelow(const std::string& root, const std::string& relative) {
  std::vector<std::string> folders;
  std::string last;
  if (root.empty() || !SplitRelative(relative, folders, last)) return false;
  int dir = OpenFolderBelow(root, folders, false);
  if (dir < 0) return false;
  // Without AT_REMOVEDIR this removes files and links, but not folders.
  bool ok = unlinkat(dir, last.c_str(), 0) == 0;
  close(dir);
  return ok;
}

std::string FirstLinkBelow(const std::string& root, const std::string& relative) {
  std::vector<std::string> folders;
  std::string last;
  if (!SplitRelative(relative, folders, last)) return std::string();
  std::string path = root;
  // Only the folders are tested, neither the root nor the last part. An empty result means no link
  // was found or SplitRelative refused the name.
  for (const std::string& part : folders) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += part;
    if (IsSymlink(path)) return path;
  }
  return std::string();
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return std::string();
  std::string s = buf;
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool SetCurrentDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string ExecutablePath() {
  // Worked out once, on the first call; an empty result from a failure is kept as well.
  static std::string cached = [] {
    char buf[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    buf[n] = 0;
    return std::string(buf);
  }();
  return cached;
}

std::string AbsolutePath(const std::string& path) {
  std::string full = (!path.empty() && path[0] == '/') ? path : CurrentDirectory() + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    // Resolved on the text alone, without looking at links: /a/b/../c becomes /a/c, and a ".." at
    // the root is ignored.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  // Unset and empty variables look the same here; HasEnv tells them apart.
  return v ? std::string(v) : std::string();
}

bool HasEnv(const char* name) { return std::getenv(name) != nullptr; }
void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
void UnsetEnv(const char* name) { unsetenv(name); }

std::string MakeTempDirectory(const std::string& prefix) {
  std::string base = GetEnv("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string tmpl = base + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const char* p = mkdtemp(buf.data());
  return p ? std::string(p) : std::string();
}

bool SetReadOnly(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return false;
  return chmod(path.c_str(), st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace zb::sys
