// The binary file built-ins: 31 byte-wise handles over buffered files.
#include <cstdint>
#include <string>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/File/Function_File.h"
#include "runner/function/File/LoadSave_File.h"

namespace {

using filefn::RuntimeError;
using filefn::SetReal;

// Serves byte-wise file handles from a fixed table, where a handle is the index of its entry.
// Opening picks a free entry, reads from the save area or else the bundle, and directs written
// bytes to the save area. The other built-ins find their entry again through the handle and work
// on its buffered file. The in-use flags, kept beside the table, decide whether a handle counts as
// open. Closing releases both the file and the flag, after which the number can be given out
// again.
struct BinaryEntry {
  std::string name;       // the path read from
  std::string writePath;  // where written bytes go: always the save area
  int32_t mode = 0;
  LoadSaveFile* file = nullptr;
};

// Index 0 is never handed out, so 32 entries give the handles 1 to 31.
constexpr int32_t kSlots = 32;
BinaryEntry s_Bin[kSlots];
bool s_BinInUse[kSlots];

// Built-ins without a value, and every built-in on a handle that is not open, give undefined.
constexpr const char* kNotOpened = "File is not opened.";

// Any mode other than 0 and 1 opens for reading and writing, so 2 and 7 act alike.
const char* ModeText(int32_t mode) { return mode == 0 ? "rb" : mode == 1 ? "wb" : "rw"; }

// The open entry a handle names, or null.
BinaryEntry* Open(int32_t handle) {
  // The range test must come first, since the handle comes from the game and indexes the array.
  if (handle < 1 || handle >= kSlots || !s_BinInUse[handle]) return nullptr;
  return &s_Bin[handle];
}

BinaryEntry* OpenOrReport(RValue* args, const char* error) {
  BinaryEntry* e = Open(Arg_GetInt32(args, 0));
  if (!e) RuntimeError(error);
  return e;
}

// Leaves the in-use flag alone; the caller has to clear it, or the slot stays taken with no file
// behind it.
void CloseEntry(BinaryEntry& e) {
  LoadSave_fclose(e.file);
  e.file = nullptr;
  e.name.clear();
  e.writePath.clear();
}

// Gives the lowest free number without reserving it. F_Open sets the flag only after the file is
// open, so a failed open uses up no slot.
int32_t FreeSlot() {
  for (int32_t i = 1; i < kSlots; ++i)
    if (!s_BinInUse[i]) return i;
  return -1;
}

void F_Open(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  int32_t slot = FreeSlot();
  if (slot < 0) {
    RuntimeError("Cannot open another file (maximum exceeded).");
    return;
  }
  std::string name = filefn::TextArg(args, argc, 0);
  int32_t mode = Arg_GetInt32(args, 1);
  std::string savePath = LoadSave_SaveFileName(name);
  std::string path = filefn::ReadPath(name);
  // A name that neither area holds is tried at its save-area path, which is how a new file comes
  // to be written.
  if (path.empty()) path = savePath;
  LoadSaveFile* file = nullptr;
  // A file that only the bundle holds is read from there; what is written goes to the save area.
  if (!path.empty() && (mode == 0 || (!savePath.empty() && Directory_CreateForFile(savePath))))
    file = LoadSave_fopen(path, ModeText(mode));
  if (!file) {
    DebugConsole("Error opening binary file %s\n", name.c_str());
    return;
  }
  // A writable file carries the save-area path as its name even when its bytes were read from the
  // bundle.
  if (file->write) file->name = savePath;
  BinaryEntry& e = s_Bin[slot];
  e.name = path;
  e.writePath = savePath;
  e.mode = mode;
  e.file = file;
  s_BinInUse[slot] = true;
  SetReal(r, slot);
}

void F_Rewrite(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  BinaryEntry* e = OpenOrReport(args, "Trying to rewrite unopened file.");
  if (!e) return;
  // The old file is closed before the same path is opened again with "wb+", which empties it. The
  // handle number stays the same, but mode 1 makes later byte reads fail.
  LoadSave_fclose(e->file);
  e->file = LoadSave_fopen(e->writePath, "wb+");
  e->name = e->writePath;
  e->mode = 1;
}

void F_Close(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  int32_t handle = Arg_GetInt32(args, 0);
  // Open is used instead of OpenOrReport because the handle number is needed again below to free
  // the slot.
  BinaryEntry* e = Open(handle);
  if (!e) {
    RuntimeError("Trying to close unopened file.");
    return;
  }
  CloseEntry(*e);
  s_BinInUse[handle] = false;
}

void F_Position(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  if (BinaryEntry* e = OpenOrReport(args, kNotOpened)) SetReal(r, double(LoadSave_ftell(e->file)));
}

void F_Size(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  BinaryEntry* e = OpenOrReport(args, kNotOpened);
  if (!e) return;
  // The size is what the seek to the end returns, so the position is saved and put back: a 10-byte
  // file at position 4 gives 10 and stands at 4 again.
  int64_t at = LoadSave_ftell(e->file);
  SetReal(r, double(LoadSave_fseek(e->file, 0, 2)));
  LoadSave_fseek(e->file, at, 0);
}

void F_Seek(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  if (BinaryEntry* e = OpenOrReport(args, kNotOpened)) LoadSave_fseek(e->file, Arg_GetInt32(args, 1), 0);
}

void F_ReadByte(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  BinaryEntry* e = OpenOrReport(args, kNotOpened);
  if (!e) return;
  // A failed read reports an error and gives 0, while a handle that is not open gives undefined.
  uint8_t byte = 0;
  // Modes other than 0, 1 and 2 are open for reading and writing, like 2.
  if (e->mode == 1 || LoadSave_fread(&byte, 1, 1, e->file) != 1) {
    RuntimeError("Error reading byte.");
    SetReal(r, 0);
    return;
  }
  SetReal(r, byte);
}

void F_WriteByte(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  BinaryEntry* e = OpenOrReport(args, kNotOpened);
  // Writing to a file opened with mode 0 is ignored without a report; only an unopened handle
  // raises the error.
  if (!e || e->mode == 0) return;
  // Only the low eight bits are kept: 300 writes 44 and -1 writes 255.
  uint8_t byte = uint8_t(Arg_GetInt32(args, 1) & 0xFF);
  LoadSave_fwrite(&byte, 1, 1, e->file);
}

}  // namespace

namespace filefn {

void FileBinary_CloseAll() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (s_BinInUse[i]) CloseEntry(s_Bin[i]);
    s_BinInUse[i] = false;
    s_Bin[i] = BinaryEntry{};
  }
}

void FileBinary_Register() {
  // Files left open by an earlier registration are closed first, so the table starts out empty.
  FileBinary_CloseAll();
  Function_Add("file_bin_open", F_Open, 2, 0);
  Function_Add("file_bin_rewrite", F_Rewrite, 1, 0);
  Function_Add("file_bin_close", F_Close, 1, 0);
  Function_Add("file_bin_position", F_Position, 1, 0);
  Function_Add("file_bin_size", F_Size, 1, 0);
  Function_Add("file_bin_seek", F_Seek, 2, 0);
  Function_Add("file_bin_read_byte", F_ReadByte, 1, 0);
  Function_Add("file_bin_write_byte", F_WriteByte, 2, 0);
}

}  // namespace filefn
