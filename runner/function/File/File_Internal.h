// Shared pieces of the file built-ins: results, arguments, errors, name mapping and the families' registration.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/RValue.h"

namespace filefn {

void SetReal(RValue& result, double value);
void SetText(RValue& result, const std::string& text);
// The argument as text (a number gives its text); `given` is false when it gives none.
std::string TextArg(RValue* args, int32_t argc, int32_t index, bool* given = nullptr);
// A runtime error the game goes on after.
void RuntimeError(const char* text);

// The save area holds the name / the bundle holds it.
bool SaveHolds(const std::string& name);
bool BundleHolds(const std::string& name);
// The save-area path when the save area holds the name, else the bundle path when the bundle
// holds it, else empty.
std::string ReadPath(const std::string& name);

// Each family registers its names; the close-all steps serve the game's end.
void FileBinary_Register();
void FileBinary_CloseAll();
void FileText_Register();
void FileText_CloseAll();
void FileSystem_Register();
void FileSystem_EndSearch();
void FileNames_Register();
void FileProgram_Register();
void FileArchive_Register();

}  // namespace filefn
