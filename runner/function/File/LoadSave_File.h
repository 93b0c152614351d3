// Buffered file handles: a whole file held in memory, read, written and sought there, written back at close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One open file. `data` is the whole file; its length is the file length.
struct LoadSaveFile {
  std::string data;
  int64_t position = 0;
  bool text = false;   // the mode held "t"
  bool write = false;  // the mode allows writing
  std::string name;    // where a written file goes at close; empty when read only
};

// The byte value LoadSave_fgetc gives at or past the end (its low byte is 255).
constexpr int32_t LOADSAVE_EOF = -1;

// Opens an already mapped path. Mode letters: t text, r read, w write, a append (read and write),
// + write. Null when nothing is read for a read-only mode, or for a mode with none of the letters.
LoadSaveFile* LoadSave_fopen(const std::string& path, const char* mode);
// Writes back a written file (through a temporary file renamed over the old one), then frees the
// handle; false when the write-back failed.
bool LoadSave_fclose(LoadSaveFile* file);
int64_t LoadSave_ftell(const LoadSaveFile* file);
// Whence 0 from the start, 1 from the position, 2 back from the end; another whence only answers.
int64_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int32_t whence);
bool LoadSave_feof(const LoadSaveFile* file);
bool LoadSave_feoln(const LoadSaveFile* file);
int32_t LoadSave_fgetc(LoadSaveFile* file);
// Skips white space, then reads a number as strtod does (0 when there is none); the bytes the
// number used.
int32_t LoadSave_freadreal(LoadSaveFile* file, double* value);
// Writes the text with every line feed not preceded by a carriage return widened to both.
int64_t LoadSave_fputs(LoadSaveFile* file, const char* text);
int64_t LoadSave_fwrite(const void* data, size_t elementSize, size_t count, LoadSaveFile* file);
int64_t LoadSave_fread(void* target, size_t elementSize, size_t count, LoadSaveFile* file);
