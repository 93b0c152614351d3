// The file family's registration and its shared helpers.
#include "runner/function/File/Function_File.h"

#include "platform/sys/FileHelpers.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/Http/Function_Http.h"

namespace filefn {

// Gives the file families their common ground: names are looked up in the save area first and in
// the bundle second, and results and arguments pass through one set of helpers. Init has the
// families add their names to the function table. Shutdown closes what the text and binary tables
// still hold and drops a running search. The code that writes files calls the folder step here
// before it opens its target.
void SetReal(RValue& result, double value) {
  RValue_Clear(&result);
  result = RValue_Real(value);
}

void SetText(RValue& result, const std::string& text) { RValue::SetString(&result, text.c_str()); }

std::string TextArg(RValue* args, int32_t argc, int32_t index, bool* given) {
  // An index past the passed arguments is never fetched; it gives an empty text with `given`
  // false, which tells a missing text from an empty one.
  const char* text = index < argc ? Arg_GetString(args, argc, index) : nullptr;
  if (given) *given = text != nullptr;
  return text ? text : std::string();
}

void RuntimeError(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

bool SaveHolds(const std::string& name) { return !name.empty() && LoadSave_SaveFileExists(name); }

bool BundleHolds(const std::string& name) { return !name.empty() && LoadSave_BundleFileExists(name); }

std::string ReadPath(const std::string& name) {
  // The save copy hides a bundle file of the same name, so a changed file is read back rather than
  // the shipped one.
  if (SaveHolds(name)) return LoadSave_SaveFileName(name);
  if (BundleHolds(name)) return LoadSave_BundleFileName(name);
  return std::string();
}

}  // namespace filefn

bool Directory_CreateForFile(const std::string& path) {
  if (path.empty() || path.size() > 2047) return false;
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) cut = path.rfind('/');
  // A bare name needs no folder, so it succeeds with nothing made; "/a.txt" ends the same way with
  // an empty folder part.
  if (cut == std::string::npos) return true;
  std::string folder = path.substr(0, cut);
  if (folder.empty()) return true;
  // The link test has to come before any folder is made.
  if (LoadSave_LinkOnTheWay(folder)) {
    ErrorConsole("Error! not creating the folder '%s': a symbolic link lies on the way.\n", folder.c_str());
    return false;
  }
  return Directory_CreatePath(folder);
}

void Function_File_Init() {
  filefn::FileBinary_Register();
  filefn::FileText_Register();
  filefn::FileSystem_Register();
  filefn::FileNames_Register();
  filefn::FileProgram_Register();
  // The ini and JSON names are registered by their own families.
  Function_Http_Register();
  filefn::FileArchive_Register();
}

void Function_File_Shutdown() {
  filefn::FileBinary_CloseAll();
  filefn::FileText_CloseAll();
  filefn::FileSystem_EndSearch();
}
