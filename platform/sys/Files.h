// File-system helpers: existence, listing, folders, deletion, renames, whole-file IO.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::sys {

bool FileExists(const std::string& path);       // a regular file (symlinks followed)
bool DirectoryExists(const std::string& path);  // a folder (symlinks followed)
bool IsSymlink(const std::string& path);
bool IsHiddenName(const std::string& name);     // begins with '.'

struct DirEntry {
  std::string name;
  bool isDir = false;
  bool isFile = false;     // regular file, not through a symlink
  bool isSymlink = false;
  bool readOnly = false;   // owner write bit clear
};

// What a path is, without following a symbolic link in its place; false when nothing is there.
bool EntryInfo(const std::string& path, DirEntry& out);

// Entries of a folder matching a '*'/'?' wildcard pattern ("*" or "*.*" match all);
// "." and ".." are never listed. Empty when the folder cannot be read.
std::vector<DirEntry> ListDirectory(const std::string& folder, const std::string& pattern = "*");
bool WildcardMatch(const std::string& pattern, const std::string& name);

bool MakeDirectory(const std::string& path);    // one level; true when it exists afterwards
bool MakeDirectories(const std::string& path);  // with every missing parent
bool DeleteFile(const std::string& path);
// Deletes a folder tree without following symlinks; read-only files are deleted too.
bool DeleteTree(const std::string& path);
// Moves a file only when the target does not exist yet.
bool RenameNoReplace(const std::string& from, const std::string& to);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Writes to a new temporary file beside the target (created exclusively, never through a
// link), then renames it over the target; a link in the target's place is replaced, not followed.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);

// Files below a trusted folder `root` (made when missing), named by a '/'-separated relative
// name: no symbolic link below root is followed, and ".." is refused. A link in the place of
// a folder on the way makes the call fail. A failed write leaves errno telling why.
// Writes as WriteFileAtomic, creating the missing folders on the way.
bool WriteFileAtomicBelow(const std::string& root, const std::string& relative, const void* data, size_t size);
bool DeleteFileBelow(const std::string& root, const std::string& relative);
// The first folder of `relative` (as root + "/" + its part) that is a symbolic link; empty when none.
std::string FirstLinkBelow(const std::string& root, const std::string& relative);

std::string CurrentDirectory();                 // without a trailing '/'
bool SetCurrentDirectory(const std::string& path);
std::string ExecutablePath();                   // full path of the running program
// Absolute form of a path against the current folder, "." and ".." folded
// lexically, no trailing '/' (except the root).
std::string AbsolutePath(const std::string& path);
std::string GetEnv(const char* name);           // empty when unset
bool HasEnv(const char* name);
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);
// A new empty folder under the temporary folder, named from `prefix`; empty on failure.
std::string MakeTempDirectory(const std::string& prefix);
bool SetReadOnly(const std::string& path);       // clears every write bit
bool MakeSymlink(const std::string& target, const std::string& link);

}  // namespace zb::sys
