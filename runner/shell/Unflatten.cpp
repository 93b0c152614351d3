// Unflattening of '@' file names in the game's folder.
#include "runner/shell/Unflatten.h"

#include "platform/sys/Files.h"

#include <vector>

// Moves files such as a@b@c into real folders, creating the missing ones on the way. The directory
// scan hands its candidates over one at a time, and the whole name is checked before the disk is
// touched.
bool UnflattenFile(const std::string& gameFolder, const std::string& name) {
  if (gameFolder.empty() || name.find('@') == std::string::npos) return false;
  std::vector<std::string> parts;
  size_t i = 0;
  for (;;) {
    size_t j = name.find('@', i);
    parts.push_back(name.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  // An empty part, as in a@@b, or a dot part refuses the name; a part of .. would climb out of the
  // folder.
  for (const auto& p : parts)
    if (p.empty() || p == "." || p == ".." || p.find('/') != std::string::npos) return false;
  std::string base = gameFolder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string path = base;
  for (size_t k = 0; k + 1 < parts.size(); ++k) {
    path += "/" + parts[k];
    // Tested at each level before going deeper, because a link could lead the move elsewhere.
    if (zb::sys::IsSymlink(path)) return false;
    if (!zb::sys::DirectoryExists(path) && !zb::sys::MakeDirectory(path)) return false;
  }
  path += "/" + parts.back();
  return zb::sys::RenameNoReplace(base + "/" + name, path);
}

int UnflattenIncludedFiles(const std::string& gameFolder) {
  int moved = 0;
  for (const auto& e : zb::sys::ListDirectory(gameFolder, "*.*")) {
    if (!e.isFile || e.isSymlink || e.readOnly || zb::sys::IsHiddenName(e.name)) continue;
    if (UnflattenFile(gameFolder, e.name)) ++moved;
  }
  return moved;
}
