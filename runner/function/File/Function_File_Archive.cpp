// zip_unzip and load_csv: whole archives into a folder of the save area, and CSV files into ds grids.
#include <cstdio>

#include "platform/sys/LoadSave.h"
#include "platform/sys/Zip.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Support/CSV.h"
#include "runner/function/File/File_Internal.h"

namespace filefn {

namespace {

// The archive's path: the save area's copy, else the bundle's, else the save-area name.
std::string ArchivePath(const std::string& name) {
  // With no copy in either place, the save-area name still gives the caller a path to try and to
  // print when opening fails.
  std::string path = ReadPath(name);
  return path.empty() ? LoadSave_SaveFileName(name) : path;
}

void ExtractEntry(const zb::sys::ZipReader& zip, const std::string& name, const std::string& folder) {
  // The name is checked before anything is read. A refused entry only ends its own extraction; the
  // loop in F_ZipUnzip goes on with the next one.
  if (!zb::sys::ZipEntryNameSafe(name)) {
    DebugConsole("UNZIP: refusing the entry '%s': it would leave the target folder\n", name.c_str());
    return;
  }
  std::vector<uint8_t> bytes;
  bool shortRead = false;
  zb::sys::ZipReader::ReadResult read = zip.Read(name, &bytes, &shortRead);
  if (read == zb::sys::ZipReader::ReadResult::kDamaged) {
    DebugConsole("UNZIP: the entry '%s' is damaged (it fails its check); it is not written\n", name.c_str());
    return;
  }
  if (read != zb::sys::ZipReader::ReadResult::kRead) return;
  if (shortRead) std::printf("read underflow detected");
  // An entry without content writes nothing, so an empty file in the archive does not appear in
  // the target folder.
  if (bytes.empty()) return;
  // The folder is already a mapped save-area path here, and the entry's own subfolders are kept
  // below it. Targets over 1,023 bytes are reported and not written.
  std::string target = folder + "/" + name;
  if (target.size() > 1023 || !LoadSave_WriteSaveFile(target, bytes.data(), bytes.size()))
    DebugConsole("UNZIP: Failed to write compressed file entry :o");
}

void F_ZipUnzip(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  std::string path = ArchivePath(TextArg(args, argc, 0));
  std::string folder = LoadSave_SaveFileName(TextArg(args, argc, 1));
  zb::sys::ZipReader zip;
  if (path.empty() || folder.empty() || !zip.Open(path)) {
    DebugConsole("Unable to open %s for decompression\n", path.c_str());
    return;
  }
  int64_t count = zip.Count();
  for (int64_t i = 0; i < count; ++i) ExtractEntry(zip, zip.Name(i), folder);
  // Counts the archive's entries, not the files written: five entries with one refused still give
  // 5. The 0 set at the start remains when the archive cannot be opened.
  SetReal(r, double(count));
}

void F_LoadCsv(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  // The type is tested directly because TextArg would also turn a number into a text; a number
  // here is an error and gives -1.
  if (argc < 1 || args[0].Kind() != VALUE_STRING) {
    RuntimeError("load_csv - parameter should be a filename");
    return;
  }
  SetReal(r, CSV_Load(RValue_GetText(&args[0])));
}

}  // namespace

void FileArchive_Register() {
  Function_Add("zip_unzip", F_ZipUnzip, 2, 0);
  Function_Add("load_csv", F_LoadCsv, 1, 0);
}

}  // namespace filefn
