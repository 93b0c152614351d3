// The file-name built-ins: name, folder, drive and extension of a name, and changing its extension.
#include <cstdint>
#include <string>

#include "platform/sys/FileHelpers.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Support/Text.h"
#include "runner/function/File/File_Internal.h"

namespace {

using filefn::SetText;
using filefn::TextArg;

// Splits and changes file names as text, accepting both '/' and '\' as separators. The path and
// folder built-ins share one lookup: a name with a folder part is cut as it stands, while a bare
// name is replaced by the place where the save area or else the bundle holds it. They differ only
// in the ending they give the folder. The remaining built-ins work on the text alone and do not
// ask whether the file exists.
size_t LastSeparator(const std::string& name) {
  // The pointer difference is a byte offset, which is what substr expects, even with multi-byte
  // characters before the separator.
  const char* at = UTF8_FindLastOf(name.c_str(), '/', '\\');
  return at ? size_t(at - name.c_str()) : std::string::npos;
}

// The text before the last separator; empty when there is none or it is the first character.
std::string FolderPart(const std::string& name) {
  size_t cut = LastSeparator(name);
  // "a/b\c.txt" gives "a/b"; "c.txt" and "/c.txt" both give an empty text.
  return cut == std::string::npos || cut == 0 ? std::string() : name.substr(0, cut);
}

// The folder part of a name, or of where the save area or the bundle holds a bare name.
bool FolderOf(RValue* args, int32_t argc, const char* error, std::string& folder) {
  bool given = false;
  std::string name = TextArg(args, argc, 0, &given);
  if (!given) {
    ShowRuntimeError("%s", error);
    return false;
  }
  folder = FolderPart(name);
  // A folder written in the name is taken without looking at the disk.
  if (!folder.empty()) return true;
  if (filefn::SaveHolds(name)) folder = FolderPart(LoadSave_SaveFileName(name));
  else if (filefn::BundleHolds(name)) folder = FolderPart(LoadSave_BundleFileName(name));
  // A bare name held nowhere is no error: the folder stays empty and the built-ins return an empty
  // text.
  return true;
}

void F_Name(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, File_GetName(TextArg(args, argc, 0)));
}

void F_Path(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, "");
  std::string folder;
  if (!FolderOf(args, argc, "null string passed to filename_path", folder)) return;
  // The ending is a backslash whatever the name used: "docs/a.txt" gives "docs\".
  if (!folder.empty()) SetText(r, folder + "\\");
}

void F_Dir(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, "");
  std::string folder;
  if (!FolderOf(args, argc, "null string passed to filename_dir", folder)) return;
  // A doubled separator leaves one at the end of the folder part: "a//b.txt" is cut to "a/" and
  // becomes "a".
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  SetText(r, folder);
}

void F_Drive(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, File_GetDrive(TextArg(args, argc, 0)));
}

void F_Ext(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, File_GetExtension(TextArg(args, argc, 0)));
}

void F_ChangeExt(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(r, "");
  bool given = false;
  std::string name = TextArg(args, argc, 0, &given);
  if (!given) return;
  std::string ext = TextArg(args, argc, 1);
  // Only the text from the last dot on is replaced: "a.tar.gz" with ".zip" gives "a.tar.zip".
  // Without a dot in the name, one is added when the extension lacks it, so "save" with "dat"
  // gives "save.dat".
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) SetText(r, name.substr(0, dot) + ext);
  else if (ext.empty() || ext[0] == '.') SetText(r, name + ext);
  else SetText(r, name + "." + ext);
}

}  // namespace

namespace filefn {

void FileNames_Register() {
  Function_Add("filename_name", F_Name, 1, 0);
  Function_Add("filename_path", F_Path, 1, 0);
  Function_Add("filename_dir", F_Dir, 1, 0);
  Function_Add("filename_drive", F_Drive, 1, 0);
  Function_Add("filename_ext", F_Ext, 1, 0);
  Function_Add("filename_change_ext", F_ChangeExt, 2, 0);
}

}  // namespace filefn
