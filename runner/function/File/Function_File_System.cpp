// The file-system built-ins: searching folders, testing, deleting, renaming and copying files, folders, attributes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/FileHelpers.h"
#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/File/Function_File.h"

namespace {

using filefn::SetReal;
using filefn::SetText;
using filefn::TextArg;

enum AttributeBit : int32_t {
  kReadOnly = 1,
  kHidden = 2,
  kSystem = 4,
  kDirectory = 16,
  kArchive = 32,
};
constexpr int32_t kAttributeMask = kReadOnly | kHidden | kSystem | kDirectory | kArchive;

// Attribute bits of an entry; a symbolic link is never a folder (it is not followed).
int32_t Attributes(const zb::sys::DirEntry& e) {
  int32_t bits = 0;
  if (e.isDir) bits |= kDirectory;
  else bits |= kArchive;
  if (e.readOnly) bits |= kReadOnly;
  if (zb::sys::IsHiddenName(e.name)) bits |= kHidden;
  return bits & kAttributeMask;
}

// A folder is listed only when asked for; other entries when the request names no bit but the
// folder bit, or shares a bit with them.
bool Passes(int32_t bits, int32_t wanted) {
  if (bits & kDirectory) return (wanted & kDirectory) != 0;
  return (wanted & ~kDirectory) == 0 || (bits & wanted) != 0;
}

struct Search {
  bool active = false;
  size_t index = 0;
  std::vector<std::string> names;
} s_Search;

// Adds the names a mapped mask finds in its folder, in name order, skipping those listed already.
void Collect(const std::string& mask, int32_t wanted, std::vector<std::string>& names) {
  if (mask.empty()) return;
  size_t cut = mask.rfind('/');
  std::string folder = cut == std::string::npos ? std::string(".") : mask.substr(0, cut);
  std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  if (folder.empty()) folder = "/";
#pragma GCC diagnostic pop
  std::vector<zb::sys::DirEntry> entries = zb::sys::ListDirectory(folder, pattern);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const zb::sys::DirEntry& e : entries) {
    if (!Passes(Attributes(e), wanted)) continue;
    if (std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
  }
}

void F_FindFirst(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, "");
  s_Search = Search{};
  std::string mask = TextArg(args, argc, 0);
  int32_t wanted = int32_t(std::trunc(Arg_GetReal(args, 1)));
  if (mask.empty()) return;
  Collect(LoadSave_SaveFileName(mask), wanted, s_Search.names);
  Collect(LoadSave_BundleFileName(mask), wanted, s_Search.names);
  if (s_Search.names.empty()) return;
  s_Search.active = true;
  SetText(r, s_Search.names[0]);
}

void F_FindNext(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  SetText(r, "");
  if (!s_Search.active) return;
  ++s_Search.index;
  if (s_Search.index < s_Search.names.size()) SetText(r, s_Search.names[s_Search.index]);
}

void F_FindClose(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  s_Search = Search{};
}

void F_Exists(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string name = TextArg(args, argc, 0);
  SetReal(r, filefn::BundleHolds(name) || filefn::SaveHolds(name) ? 1 : 0);
}

// Without the file in the save area, nothing is deleted or moved and the result is undefined.
void F_Delete(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  std::string name = TextArg(args, argc, 0);
  if (filefn::SaveHolds(name)) SetReal(r, LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

// Refuses (with an error line) a change that would pass a symbolic link in the save area.
bool LinkFree(const std::string& path) {
  if (!LoadSave_LinkOnTheWay(path)) return true;
  ErrorConsole("Error! not changing '%s': a symbolic link lies on the way.\n", path.c_str());
  return false;
}

void F_Rename(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  std::string from = TextArg(args, argc, 0);
  if (!filefn::SaveHolds(from)) return;
  std::string fromPath = LoadSave_SaveFileName(from);
  std::string toPath = LoadSave_SaveFileName(TextArg(args, argc, 1));
  // An existing file of the new name is kept, never replaced.
  bool ok = !toPath.empty() && LinkFree(fromPath) && LinkFree(toPath) && zb::sys::RenameNoReplace(fromPath, toPath);
  SetReal(r, ok ? 1 : 0);
}

void F_Copy(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  std::string source = TextArg(args, argc, 0);
  std::string destination = TextArg(args, argc, 1);
  std::string sourcePath = filefn::ReadPath(source);
  std::vector<uint8_t> content;
  if (sourcePath.empty() || !LoadSave_ReadWholeFile(sourcePath, content)) {
    DebugConsole("Unable to open source file %s\n", source.c_str());
    return;
  }
  std::string destinationPath = LoadSave_SaveFileName(destination);
  if (destinationPath.empty() || !Directory_CreateForFile(destinationPath) ||
      !LoadSave_WriteSaveFile(destinationPath, content.data(), content.size())) {
    DebugConsole("Unable to open destination file %s\n", destination.c_str());
    return;
  }
  SetReal(r, 0);
}

void F_DirectoryExists(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string name = TextArg(args, argc, 0);
  bool found = !name.empty() && (zb::sys::DirectoryExists(LoadSave_SaveFileName(name)) ||
                                 zb::sys::DirectoryExists(LoadSave_BundleFileName(name)));
  SetReal(r, found ? 1 : 0);
}

void F_DirectoryCreate(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string path = LoadSave_SaveFileName(TextArg(args, argc, 0));
  bool ok = !path.empty() && LinkFree(path) && Directory_CreatePath(path) && zb::sys::DirectoryExists(path);
  SetReal(r, ok ? 1 : 0);
}

void F_DirectoryDestroy(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  bool given = false;
  std::string name = TextArg(args, argc, 0, &given);
  if (!given) return;
  std::string path = name == "." || name == ".." ? std::string() : LoadSave_SaveFileName(name);
  // The save area itself is never removed.
  if (path.empty() || LoadSave_IsSaveRoot(path)) {
    ErrorConsole("Error! not removing the folder '%s'.\n", name.c_str());
    return;
  }
  if (LinkFree(path)) Directory_Delete(path);
}

void F_Attributes(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  std::string path = filefn::ReadPath(TextArg(args, argc, 0));
  zb::sys::DirEntry entry;
  if (!path.empty() && zb::sys::EntryInfo(path, entry)) SetReal(r, Attributes(entry));
}

}  // namespace

namespace filefn {

void FileSystem_EndSearch() { s_Search = Search{}; }

void FileSystem_Register() {
  Function_Add("file_exists", F_Exists, 1, 0);
  Function_Add("file_delete", F_Delete, 1, 0);
  Function_Add("file_rename", F_Rename, 2, 0);
  Function_Add("file_copy", F_Copy, 2, 0);
  Function_Add("directory_exists", F_DirectoryExists, 1, 0);
  Function_Add("directory_create", F_DirectoryCreate, 1, 0);
  Function_Add("directory_destroy", F_DirectoryDestroy, 1, 0);
  Function_Add("file_find_first", F_FindFirst, 2, 0);
  Function_Add("file_find_next", F_FindNext, 0, 0);
  Function_Add("file_find_close", F_FindClose, 0, 0);
  Function_Add("file_attributes", F_Attributes, 2, 0);
}

}  // namespace filefn
