// The text file built-ins: 31 buffered handles (file_text_*) and the single-file set on slot 0 (file_*).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sys/FileHelpers.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/File/Function_File.h"
#include "runner/function/File/LoadSave_File.h"

namespace {

using filefn::RuntimeError;
using filefn::SetReal;
using filefn::SetText;
using filefn::TextArg;

// Runs two kinds of text file over one table. Slots 1 to 31 are numbered handles over buffered
// files, while slot 0 is the single current file, a C stream with its own line-end handling. An
// open built-in fills a slot and sets its mode; reads and writes then ask for the slot in the mode
// they need and report an error otherwise. A slot is free exactly when its mode is closed, so
// closing resets it. Both kinds read the save area before the bundle and write only to the save
// area.
enum TextMode : int32_t { kClosed = 0, kReading = 1, kWriting = 2 };

// Only one of the two file pointers is used in a slot, depending on its index. The mode doubles as
// the in-use flag, so it must be set together with the pointer and reset when that is closed.
struct TextSlot {
  std::string name;
  LoadSaveFile* file = nullptr;  // slots 1..31
  FILE* stream = nullptr;        // slot 0
  int32_t mode = kClosed;
};

constexpr int32_t kSlots = 32;
TextSlot s_Text[kSlots];

// Built-ins without a value, and reads and writes refused for the handle's mode, give undefined.
constexpr const char* kNotReading = "File is not opened for reading.";
constexpr const char* kNotWriting = "File not opened for writing.";
// Counts stored characters, after a CR LF pair has been joined into one.
constexpr size_t kSingleLineMax = 1024;

// ---- file_text_* handles ----

int32_t TakeSlot() {
  // Starts at 1 because slot 0 belongs to the single-file set. The slot is not marked as taken
  // here: its mode stays closed until an open succeeds, so callers can return early without giving
  // it back.
  for (int32_t i = 1; i < kSlots; ++i) {
    if (s_Text[i].mode != kClosed) continue;
    s_Text[i].name.clear();
    return i;
  }
  RuntimeError("Cannot open another file (maximum exceeded).");
  return -1;
}

void FailedOpen(const std::string& what) { DebugConsole("ERROR!!! :: Failed to open file: %s\n", what.c_str()); }

// Opens the slot on a path, reporting a failure; the slot number or -1.
int32_t OpenSlot(int32_t slot, const std::string& path, const char* mode, int32_t as) {
  LoadSaveFile* file = path.empty() ? nullptr : LoadSave_fopen(path, mode);
  if (!file) {
    FailedOpen(path);
    return -1;
  }
  // The slot is filled only after the open has succeeded, so a failure leaves it free.
  s_Text[slot].name = path;
  s_Text[slot].file = file;
  s_Text[slot].mode = as;
  return slot;
}

void F_OpenRead(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  int32_t slot = TakeSlot();
  if (slot < 0) return;
  std::string name = TextArg(args, argc, 0);
  std::string path = filefn::ReadPath(name);
  // There is no path to print for a file found nowhere, so the console line shows the name the
  // game passed.
  if (path.empty()) {
    FailedOpen(name);
    return;
  }
  SetReal(r, OpenSlot(slot, path, "rt", kReading));
}

// The save-area path of a name opened for writing, its folders made; empty (after the console
// line) when the name is refused.
std::string WritePath(const std::string& name) {
  std::string path = LoadSave_SaveFileName(name);
  if (path.empty() || !Directory_CreateForFile(path)) {
    // Prints the given name when it could not be mapped, and the mapped path when its folders
    // could not be made.
    FailedOpen(path.empty() ? name : path);
    return std::string();
  }
  return path;
}

void F_OpenWrite(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  // The slot is taken before the path is prepared, so with a full table no folder is made and no
  // existing file is emptied.
  int32_t slot = TakeSlot();
  if (slot < 0) return;
  std::string path = WritePath(TextArg(args, argc, 0));
  if (!path.empty()) SetReal(r, OpenSlot(slot, path, "w", kWriting));
}

// A file that only the bundle holds is copied into the save area before it is appended to.
void CopyFromBundle(const std::string& name, const std::string& path) {
  // A save-area copy that already exists is kept; copying over it would lose what the game wrote
  // earlier.
  if (LoadSave_FileExists(path) || !filefn::BundleHolds(name)) return;
  std::vector<uint8_t> block;
  if (LoadSave_ReadBundleFile(name, block)) LoadSave_WriteSaveFile(path, block.data(), block.size());
}

void F_OpenAppend(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  int32_t slot = TakeSlot();
  if (slot < 0) return;
  std::string name = TextArg(args, argc, 0);
  std::string path = WritePath(name);
  if (path.empty()) return;
  // The copy has to come before the open: "a+" creates a missing file, and CopyFromBundle does
  // nothing once the path exists.
  CopyFromBundle(name, path);
  // The slot counts as writing although "a+" also permits reading, so the read built-ins refuse
  // this handle.
  SetReal(r, OpenSlot(slot, path, "a+", kWriting));
}

void F_OpenFromString(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  int32_t slot = TakeSlot();
  if (slot < 0) return;
  // Only a real string is accepted; a number gives -1 here instead of being turned into text.
  if (argc < 1 || args[0].Kind() != VALUE_STRING) {
    DebugConsole("ERROR!!! :: wrong type for filename\n");
    return;
  }
  // No file on disk is involved: the string becomes the content of a buffered file, which the read
  // built-ins treat like any other. The slot owns the object, and CloseSlot hands it to
  // LoadSave_fclose.
  LoadSaveFile* file = new LoadSaveFile;
  file->data = TextArg(args, argc, 0);
  s_Text[slot].name = "FileFromString";
  s_Text[slot].file = file;
  s_Text[slot].mode = kReading;
  SetReal(r, slot);
}

// Callers check first that the slot is open.
void CloseSlot(TextSlot& s) {
  LoadSave_fclose(s.file);
  s.file = nullptr;
  s.name.clear();
  s.mode = kClosed;
}

void F_Close(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  int32_t handle = Arg_GetInt32(args, 0);
  // Handle 0 is refused, so the single file cannot be closed through file_text_close.
  if (handle < 1 || handle >= kSlots) {
    RuntimeError("Trying to close text file that has not been opened.");
    return;
  }
  // Closing a handle in range that is already closed does nothing and reports nothing.
  if (s_Text[handle].mode != kClosed) CloseSlot(s_Text[handle]);
}

// The file of a handle open in `mode`, or null after the error report.
LoadSaveFile* Handle(RValue* args, int32_t mode, const char* error) {
  int32_t handle = Arg_GetInt32(args, 0);
  // The mode must match exactly. A closed slot matches neither reading nor writing, so this one
  // test also catches handles that are not open.
  if (handle < 1 || handle >= kSlots || s_Text[handle].mode != mode) {
    RuntimeError(error);
    return nullptr;
  }
  return s_Text[handle].file;
}

void F_ReadString(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  LoadSaveFile* f = Handle(args, kReading, kNotReading);
  if (!f) return;
  std::string text;
  // With "ab", a line feed and "cd", the first call gives "ab" and a second gives an empty text,
  // because the line feed is still next. file_text_readln has to consume it before "cd" can be
  // read.
  for (;;) {
    int32_t c = LoadSave_fgetc(f);
    // An end-of-file value of -1 becomes 0xFF under this mask and is dropped below; that byte does
    // not occur in valid UTF-8 text.
    uint8_t low = uint8_t(c & 0xFF);
    bool lineEnd = low == '\r' || low == '\n';
    if (!lineEnd && low != 0xFF) text += char(low);
    if (lineEnd) {
      // The line end stays unread.
      LoadSave_fseek(f, -1, 1);
      break;
    }
    // Tested after the character is stored, so the last one of a file without a closing line end
    // is kept.
    if (LoadSave_feof(f)) break;
  }
  SetText(r, text);
}

void F_ReadReal(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  LoadSaveFile* f = Handle(args, kReading, kNotReading);
  if (!f) return;
  // Starts at 0 so that the result is defined even if no number is stored.
  double value = 0;
  LoadSave_freadreal(f, &value);
  SetReal(r, value);
}

void F_Readln(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  LoadSaveFile* f = Handle(args, kReading, kNotReading);
  if (!f) return;
  std::string text;
  // The line feed is part of the result, and so is a carriage return before it: "ab" with CR LF
  // gives four characters. At the end of the file the result is an empty text.
  while (!LoadSave_feof(f)) {
    char c = char(LoadSave_fgetc(f) & 0xFF);
    text += c;
    if (c == '\n') break;
  }
  SetText(r, text);
}

void F_Eof(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  if (LoadSaveFile* f = Handle(args, kReading, kNotReading)) SetReal(r, LoadSave_feof(f) ? 1 : 0);
}

void F_Eoln(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  if (LoadSaveFile* f = Handle(args, kReading, kNotReading)) SetReal(r, LoadSave_feoln(f) ? 1 : 0);
}

void F_WriteString(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  // The text is the second argument, after the handle, and no line end is added.
  if (LoadSaveFile* f = Handle(args, kWriting, kNotWriting)) LoadSave_fputs(f, TextArg(args, argc, 1).c_str());
}

void F_WriteReal(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  LoadSaveFile* f = Handle(args, kWriting, kNotWriting);
  if (!f) return;
  char text[512];
  // Six significant digits and a space that separates the next value: 3.14159265 is written as
  // "3.14159 " and 1234567 as "1.23457e+06 ".
  std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
  LoadSave_fputs(f, text);
}

void F_Writeln(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  // Handles write a bare line feed, unlike the single-file set, which writes CR LF.
  if (LoadSaveFile* f = Handle(args, kWriting, kNotWriting)) LoadSave_fputs(f, "\n");
}

// ---- the single-file set on slot 0: a text stream whose line ends are CR LF on disk ----

TextSlot& Single() { return s_Text[0]; }

// May be called with nothing open, which lets the open built-ins and the close-all step call it
// without a test.
void CloseSingle() {
  TextSlot& s = Single();
  if (s.stream) std::fclose(s.stream);
  s.stream = nullptr;
  s.name.clear();
  s.mode = kClosed;
}

// The next character with a carriage return and line feed pair read as one line feed.
int TextGetc(FILE* f) {
  int c = std::getc(f);
  if (c != '\r') return c;
  int next = std::getc(f);
  if (next == '\n') return '\n';
  // A lone carriage return at the end of the file is still a character to return. Clearing the
  // flag that the look-ahead set leaves the end to be found by the next read. Any other character
  // looked at is pushed back.
  if (next == EOF) std::clearerr(f);
  else std::ungetc(next, f);
  return c;
}

// Writes the text with every line feed written as carriage return plus line feed.
void TextPuts(FILE* f, const std::string& text) {
  for (char c : text) {
    if (c == '\n') std::fputc('\r', f);
    std::fputc(c, f);
  }
}

void F_FileOpenRead(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  // The current file is closed before the new name is examined, so a failed open leaves nothing
  // open. That failure is silent; the next read reports it.
  CloseSingle();
  std::string name = TextArg(args, argc, 0);
  std::string path = filefn::ReadPath(name);
  if (path.empty() || !File_Exists(path)) return;
  // Binary mode keeps the C library from converting line ends itself, so TextGetc sees the same
  // bytes on every platform.
  FILE* stream = File_OpenUTF8(path, "rb");
  if (!stream) return;
  Single().name = path;
  Single().stream = stream;
  Single().mode = kReading;
}

// With append, a file that only the bundle holds is copied into the save area first, as for the handles.
void OpenSingleForWriting(RValue* args, int32_t argc, bool append, const char* error) {
  CloseSingle();
  bool given = false;
  std::string name = TextArg(args, argc, 0, &given);
  // A missing name is a runtime error, while a name that cannot be mapped or a failed open ends
  // without one.
  if (!given) {
    RuntimeError(error);
    return;
  }
  std::string path = LoadSave_SaveFileName(name);
  if (path.empty()) return;
  // Has to come before the copy and the open, since both may write at this path.
  if (LoadSave_LinkOnTheWay(path)) {
    ErrorConsole("Error! not opening '%s': a symbolic link lies on the way.\n", path.c_str());
    return;
  }
  // Must precede the open, which would create the file and so make CopyFromBundle skip it.
  if (append) CopyFromBundle(name, path);
  // Both modes are binary because TextPuts writes the carriage returns itself; a text mode that
  // converts line ends would add a second one.
  FILE* stream = File_OpenUTF8(path, append ? "ab+" : "wb+");
  if (!stream) return;
  Single().name = path;
  Single().stream = stream;
  Single().mode = kWriting;
}

void F_FileOpenWrite(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  OpenSingleForWriting(args, argc, false, "Error opening file for writing.");
}

void F_FileOpenAppend(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  OpenSingleForWriting(args, argc, true, "Error opening file for appending.");
}

void F_FileClose(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  CloseSingle();
}

FILE* SingleIn(int32_t mode, const char* error) {
  // A closed slot never matches, since callers ask only for reading or writing.
  if (Single().mode != mode) {
    RuntimeError(error);
    return nullptr;
  }
  return Single().stream;
}

// Characters up to a line end (consumed, stored only when `keepEnd`), at most 1,024 stored.
std::string ReadSingleLine(FILE* f, bool keepEnd) {
  std::string text;
  // A longer line comes in pieces: 1,500 characters give 1,024 on the first call and the other 476
  // on the next. After exactly 1,024 characters the line end is still unread, so the next
  // file_read_string gives an empty text.
  while (text.size() < kSingleLineMax) {
    int c = TextGetc(f);
    if (c == EOF) break;
    // A lone carriage return ends the text only when the end is not kept. For "a", CR, "b", LF,
    // file_read_string gives "a", while file_readln gives the whole line with both characters.
    bool end = keepEnd ? c == '\n' : (c == '\r' || c == '\n');
    if (!end || keepEnd) text += char(c);
    if (end) break;
  }
  return text;
}

void F_FileReadString(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  if (FILE* f = SingleIn(kReading, "File not opened for reading.")) SetText(r, ReadSingleLine(f, false));
}

void F_FileReadln(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  if (FILE* f = SingleIn(kReading, "File not opened for reading.")) SetText(r, ReadSingleLine(f, true));
}

void F_FileReadReal(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  FILE* f = SingleIn(kReading, "File not opened for reading.");
  if (!f) return;
  double value = 0;
  // fscanf skips white space first, line ends included, so a number on a later line is found. Text
  // that is no number gives 0.
  if (std::fscanf(f, "%lf", &value) != 1) value = 0;
  SetReal(r, value);
}

void F_FileEof(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  // The C end flag is set only once a read has run into the end, so a file just opened gives 0
  // even when it is empty.
  if (FILE* f = SingleIn(kReading, kNotReading)) SetReal(r, std::feof(f) ? 1 : 0);
}

void F_FileWriteString(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&r);
  if (FILE* f = SingleIn(kWriting, kNotWriting)) TextPuts(f, TextArg(args, argc, 0));
}

void F_FileWriteReal(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  RValue_Clear(&r);
  FILE* f = SingleIn(kWriting, kNotWriting);
  if (!f) return;
  // Large enough for the longest double in this format, which has 309 digits before the point.
  char text[512];
  // Four decimals, right-aligned to at least ten characters: 3.14159 is written as four spaces and
  // "3.1416".
  std::snprintf(text, sizeof text, "%10.4f", Arg_GetReal(args, 0));
  TextPuts(f, text);
}

void F_FileWriteln(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  if (FILE* f = SingleIn(kWriting, kNotWriting)) TextPuts(f, "\n");
}

}  // namespace

namespace filefn {

void FileText_CloseAll() {
  // Slot 0 holds a C stream and needs its own close; the loop covers the buffered handles only.
  CloseSingle();
  for (int32_t i = 1; i < kSlots; ++i)
    if (s_Text[i].mode != kClosed) CloseSlot(s_Text[i]);
}

void FileText_Register() {
  // Closes what an earlier registration left open, so the slots start out free.
  FileText_CloseAll();
  Function_Add("file_text_open_from_string", F_OpenFromString, 1, 0);
  Function_Add("file_text_open_read", F_OpenRead, 1, 0);
  Function_Add("file_text_open_write", F_OpenWrite, 1, 0);
  Function_Add("file_text_open_append", F_OpenAppend, 1, 0);
  Function_Add("file_text_close", F_Close, 1, 0);
  Function_Add("file_text_read_string", F_ReadString, 1, 0);
  Function_Add("file_text_read_real", F_ReadReal, 1, 0);
  Function_Add("file_text_readln", F_Readln, 1, 0);
  Function_Add("file_text_eof", F_Eof, 1, 0);
  Function_Add("file_text_eoln", F_Eoln, 1, 0);
  Function_Add("file_text_write_string", F_WriteString, 2, 0);
  Function_Add("file_text_write_real", F_WriteReal, 2, 0);
  Function_Add("file_text_writeln", F_Writeln, 1, 0);
  Function_Add("file_open_read", F_FileOpenRead, 1, 0);
  Function_Add("file_open_write", F_FileOpenWrite, 1, 0);
  Function_Add("file_open_append", F_FileOpenAppend, 1, 0);
  Function_Add("file_close", F_FileClose, 0, 0);
  Function_Add("file_read_string", F_FileReadString, 0, 0);
  Function_Add("file_read_real", F_FileReadReal, 0, 0);
  Function_Add("file_readln", F_FileReadln, 0, 0);
  Function_Add("file_eof", F_FileEof, 0, 0);
  Function_Add("file_write_string", F_FileWriteString, 1, 0);
  Function_Add("file_write_real", F_FileWriteReal, 1, 0);
  Function_Add("file_writeln", F_FileWriteln, 0, 0);
}

}  // namespace filefn
