// Save area and file-name mapping.
#include "platform/sys/LoadSave.h"

#include "platform/sys/ConsoleOut.h"
#include "platform/sys/Files.h"
#include "platform/sys/SaveRoot.h"

#include <cerrno>
#include <cstring>

namespace {
// Turns file names given by a game into full paths: one mapping for writing, into the save area,
// and one for reading the game's own files. The setters fill these globals, and the game folder
// and the save prefix are worked out from them on first use and then kept. Write names run through
// MapSaveName, then GuardedFolder decides whether the write or delete goes through the
// link-refusing calls of Files.h or the plain ones. An empty path means "refused" throughout, and
// the read, write and existence functions turn it into false. The globals have no lock.
std::string g_gamePath;
std::string g_gameName;
std::string g_gameDirectory;   // cached
// Emptied by a new game name, so a prefix handed over through LoadSave_SetSavePrefix has to be set
// after the name or it is lost.
std::string g_savePrefix;      // cached
std::string g_workingDirectory;
std::string g_parentFolder;
std::vector<std::string> g_writeList;
std::vector<std::string> g_readList;

std::string Slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Looks at whole components: "a/../b" is caught at the second one, while "a..b" passes. It splits
// at '/' alone, so backslashes must be turned beforehand.
bool HasDotDotComponent(const std::string& path) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (path.compare(i, j - i, "..") == 0 && j - i == 2) return true;
    i = j + 1;
  }
  return false;
}

// Whether `full` lies in folder `dir` (with or without a trailing '/'); `rest`
// gets what follows the folder and its separator.
bool InFolder(const std::string& full, std::string dir, std::string& rest) {
  if (dir.empty()) return false;
  // The closing '/' keeps "/a/bc" from counting as inside "/a/b".
  if (dir.back() != '/') dir += '/';
  // The folder itself counts as inside: "/a/b" against "/a/b/" gives true with an empty rest, so
  // callers must be ready for an empty rest.
  if (full.size() + 1 == dir.size() && dir.compare(0, full.size(), full) == 0) {
    rest.clear();
    return true;
  }
  if (full.compare(0, dir.size(), dir) != 0) return false;
  rest = full.substr(dir.size());
  return true;
}

bool ListMatch(const std::vector<std::string>& list, const std::string& full) {
  for (const auto& e : list) {
    // An empty entry has no last character for back() to look at.
    if (e.empty()) continue;
    if (e.back() == '/' ? full.compare(0, e.size(), e) == 0 : full == e) return true;
  }
  return false;
}

// The name becomes one folder below the user data folder; a separator, "." or ".." would put the
// save area somewhere else.
bool ValidGameName(const std::string& n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
         n.find('\\') == std::string::npos;
}

void DebugLine(const std::string& text) { zb::sys::ConsoleWrite(zb::sys::ConsoleKind::Debug, text); }
void ErrorLine(const std::string& text) { zb::sys::ConsoleWrite(zb::sys::ConsoleKind::Error, text); }

// The folder a mapped write path lies in where links are not followed: the save area, or the
// launching game's folder. False for a name picked in a save dialog elsewhere.
bool GuardedFolder(const std::string& path, std::string& root, std::string& rest) {
  std::string prefix = GetSavePrePend();
  if (InFolder(path, prefix, rest)) {
    root = prefix;
    return true;
  }
  if (!g_parentFolder.empty() && InFolder(path, g_parentFolder, rest)) {
    root = g_parentFolder;
    return true;
  }
  return false;
}

// After a refused write or delete in a guarded folder: names the link on the way; false when none.
bool ReportLink(const std::string& path, const std::string& root, const std::string& rest) {
  // Looks at the folders again after the failure, so the answer describes the disk as it is now.
  std::string link = zb::sys::FirstLinkBelow(root, rest);
  if (link.empty()) return false;
  ErrorLine("Error! not allowing save with filename '" + path + "': '" + link + "' is a symbolic link.\n");
  return true;
}

void ReportWriteFailure(const std::string& path, int error) {
  ErrorLine("Error! could not write the file '" + path + "': " + std::strerror(error) + "\n");
}
}  // namespace

void LoadSave_SetGamePath(const std::string& path) {
  g_gamePath = path;
  g_gameDirectory.clear();
}

void LoadSave_SetGameName(const std::string& name) {
  g_gameName = name;
  g_savePrefix.clear();
}

void LoadSave_SetSavePrefix(const std::string& prefix) {
  g_savePrefix = Slashes(prefix);
  if (!g_savePrefix.empty() && g_savePrefix.back() != '/') g_savePrefix += '/';
}

void LoadSave_SetWorkingDirectory(const std::string& dir) {
  g_workingDirectory = Slashes(dir);
  g_gameDirectory.clear();
}
void LoadSave_SetParentFolder(const std::string& dir) { g_parentFolder = Slashes(dir); }
void LoadSave_AddWriteListEntry(const std::string& name) { g_writeList.push_back(name); }
void LoadSave_AddReadListEntry(const std::string& name) { g_readList.push_back(name); }

bool LoadSave_ReadListCovers(const std::string& folder) {
  std::string f = Slashes(folder);
  // With the closing '/' the folder "/a/b" is covered by the entries "/a/b/" and "/a/". Entries
  // for single files do not count.
  if (f.empty() || f.back() != '/') f += '/';
  for (const auto& e : g_readList)
    if (!e.empty() && e.back() == '/' && f.compare(0, e.size(), e) == 0) return true;
  return false;
}

void LoadSave_ResetGlobals() {
  g_gamePath.clear();
  g_gameDirectory.clear();
}

void LoadSave_Reset() {
  g_gamePath.clear();
  g_gameName.clear();
  g_gameDirectory.clear();
  g_savePrefix.clear();
  g_workingDirectory.clear();
  g_parentFolder.clear();
  g_writeList.clear();
  g_readList.clear();
}

std::string GetGameDirectory() {
  if (!g_gameDirectory.empty()) return g_gameDirectory;
  std::string p = g_gamePath;
  size_t cut = p.rfind('/');
  // A backslash counts as the separator when the path holds no '/' at all.
  if (cut == std::string::npos) cut = p.rfind('\\');
  if (cut == std::string::npos && !g_workingDirectory.empty()) {
    // A game carried by the program: its folder is the one the runner named, whatever the current folder.
    g_gameDirectory = g_workingDirectory;
    if (g_gameDirectory.back() != '/') g_gameDirectory += '/';
  } else if (cut == std::string::npos) {
    g_gameDirectory = zb::sys::CurrentDirectory() + "/";
  } else {
    // "/opt/g/game.dat" gives "/opt/g/", and a file directly in the root gives "/", since the part
    // before the cut is then empty.
    g_gameDirectory = Slashes(p.substr(0, cut)) + "/";
  }
  return g_gameDirectory;
}

std::string GetSavePrePend() {
  if (!g_savePrefix.empty()) return g_savePrefix;
  // Failures return the still empty prefix and are not kept, so a later call tries again once a
  // name or a folder is there.
  if (!ValidGameName(g_gameName)) return g_savePrefix;
  std::string folder = zb::sys::UserDataFolder();
  if (folder.empty()) return g_savePrefix;
  g_savePrefix = folder + "/" + g_gameName + "/";
  DebugLine("SavePrePend = " + g_savePrefix + "\n");
  return g_savePrefix;
}

namespace {
// The save-area path of a name, or empty when it is refused; `report` prints why (and where a
// listed name went). Reads and existence checks map quietly: a name they cannot use is simply absent.
std::string MapSaveName(const std::string& name, bool report) {
  auto say = [report](const std::string& text) {
    if (report) ErrorLine(text);
  };
  if (name.empty()) return std::string();
  std::string n = Slashes(name);
  // Must come before AbsolutePath, which folds ".." away and would leave nothing to find.
  if (HasDotDotComponent(n)) {
    say("Error! not allowing save with filename '" + name + "': '..' may not be used.\n");
    return std::string();
  }
  std::string full = zb::sys::AbsolutePath(n);
  std::string prefix = GetSavePrePend();
  // Without a save area even names from the write list or in the launching game's folder are
  // refused.
  if (prefix.empty()) {
    say("Error! not allowing save with filename '" + full + "': there is no save area.\n");
    return std::string();
  }
  bool listed = ListMatch(g_writeList, full);
  std::string rest, out;
  bool mapped = true;
  // The save area is tried first: here it usually lies below the current folder (the home folder).
  if (InFolder(full, prefix, rest)) {
    // Kept as it is. With current folder "/home/u" and save area "/home/u/.local/share/G/", the
    // test against the current folder would turn "/home/u/.local/share/G/a.ini" into
    // "/home/u/.local/share/G/.local/share/G/a.ini".
    out = full;
  } else if (InFolder(full, zb::sys::CurrentDirectory(), rest)) {
    // Same folders: "a.ini" becomes "/home/u/a.ini", then "/home/u/.local/share/G/a.ini";
    // subfolders in the rest are kept.
    out = prefix + rest;
  } else if (!g_workingDirectory.empty() && InFolder(full, g_workingDirectory, rest)) {
    out = prefix + rest;
  } else {
    mapped = false;
  }
  if (mapped) {
    // Being picked in a dialog does not spare a name below the current or working folder from
    // redirection; the warning tells where it went.
    if (listed) say("Warning! Save location - redirected to: '" + out + "'\n");
    return out;
  }
  if (!g_parentFolder.empty() && InFolder(full, g_parentFolder, rest)) {
    if (listed) say("Warning! Save location - redirected to  parent app working dir: '" + full + "'\n");
    return full;
  }
  // Reached when no known folder holds the name, so the list is the last thing that can allow it.
  if (listed) return full;
  say("Error! not allowing save with filename '" + full + "'.");
  return std::string();
}
}  // namespace

std::string LoadSave_SaveFileName(const std::string& name) { return MapSaveName(name, true); }

std::string LoadSave_BundleFileName(const std::string& name) {
  if (name.empty()) return std::string();
  // ".." is folded here rather than refused; what counts is where the folded path ends up.
  std::string full = zb::sys::AbsolutePath(Slashes(name));
  std::string gameDir = GetGameDirectory();
  std::string cwd = zb::sys::CurrentDirectory();
  std::string rest;
  if (InFolder(full, cwd, rest)) {
    std::string inGame;
    // When the game folder lies below the current one, a path already inside it would otherwise
    // get the game folder's part twice.
    if (InFolder(full, gameDir, inGame)) return full;
    return gameDir + "/" + rest;
  }
  if (!g_workingDirectory.empty() && InFolder(full, g_workingDirectory, rest)) return gameDir + rest;
  if (ListMatch(g_readList, full)) return full;
  return std::string();
}

bool LoadSave_ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  if (path.empty()) return false;
  return zb::sys::ReadWholeFile(path, out);
}

bool LoadSave_FileExists(const std::string& path) {
  // The kind first: opening a FIFO would block.
  if (path.empty() || !zb::sys::FileExists(path)) return false;
  // Opening also tests the permission to read, so a file that is there but cannot be opened counts
  // as absent.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool LoadSave_ReadSaveFile(const std::string& name, std::vector<uint8_t>& out) {
  return LoadSave_ReadWholeFile(MapSaveName(name, false), out);
}

bool LoadSave_ReadBundleFile(const std::string& name, std::vector<uint8_t>& out) {
  return LoadSave_ReadWholeFile(LoadSave_BundleFileName(name), out);
}

bool LoadSave_SaveFileExists(const std::string& name) { return LoadSave_FileExists(MapSaveName(name, false)); }

bool LoadSave_BundleFileExists(const std::string& name) {
  return LoadSave_FileExists(LoadSave_BundleFileName(name));
}

bool LoadSave_WriteSaveFile(const std::string& name, const void* data, size_t size) {
  std::string path = LoadSave_SaveFileName(name);
  if (path.empty()) return false;
  std::string root, rest;
  if (GuardedFolder(path, root, rest)) {
    if (zb::sys::WriteFileAtomicBelow(root, rest, data, size)) return true;
    // Taken at once, because the link search in ReportLink makes system calls that may change
    // errno.
    int error = errno;
    if (!ReportLink(path, root, rest)) ReportWriteFailure(path, error);
    return false;
  }
  // A name picked in a save dialog: the user chose where it goes.
  size_t cut = path.rfind('/');
  // The result is not checked: if a folder could not be made, the write below fails and is
  // reported. A cut at 0 means the file sits in the root, where there is no folder to make.
  if (cut != std::string::npos && cut > 0) zb::sys::MakeDirectories(path.substr(0, cut));
  if (zb::sys::WriteFileAtomic(path, data, size)) return true;
  ReportWriteFailure(path, errno);
  return false;
}

bool LoadSave_DeleteSaveFile(const std::string& name) {
  std::string path = LoadSave_SaveFileName(name);
  if (path.empty()) return false;
  std::string root, rest;
  if (!GuardedFolder(path, root, rest)) return zb::sys::DeleteFile(path);
  if (zb::sys::DeleteFileBelow(root, rest)) return true;
  // A link on the way gets an error line; other failures, such as a file that is not there, are
  // told by the result alone.
  ReportLink(path, root, rest);
  return false;
}

bool LoadSave_LinkOnTheWay(const std::string& path) {
  std::string root, rest;
  if (path.empty() || !GuardedFolder(path, root, rest)) return false;
  if (rest.empty()) return zb::sys::IsSymlink(root.substr(0, root.size() - 1));
  // With a trailing '/' the system would resolve a link at the end of the path instead of showing
  // the link itself.
  std::string inner = rest;
  while (!inner.empty() && inner.back() == '/') inner.pop_back();
  // The first test covers the folders on the way, the second the last component.
  return !zb::sys::FirstLinkBelow(root, inner).empty() || zb::sys::IsSymlink(root + inner);
}

bool LoadSave_IsSaveRoot(const std::string& path) {
  std::string prefix = GetSavePrePend();
  if (prefix.empty() || path.empty()) return false;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // Compares text only: "/s/G", "/s/G/" and "/s/G//" all match the prefix "/s/G/", but a link
  // leading to the folder does not.
  return p + "/" == prefix;
}

// Opens the path as given, without mapping it; the caller has to close the file.
FILE* File_OpenUTF8(const std::string& path, const char* mode) {
  if (path.empty() || !mode) return nullptr;
  return std::fopen(path.c_str(), mode);
}
