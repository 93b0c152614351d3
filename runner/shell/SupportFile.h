// File and shell helpers: programs, documents, the temporary folder, folders and file-name parts.
#pragma once

#include <string>

// Opens a document or address with the desktop: http, https and mailto URLs, or
// an existing file; with parameters the file is started as a program with those
// words as its arguments (no shell). `folder` may be empty.
bool ExecuteShell(const std::string& file, const std::string& parameters, const std::string& folder);
// Starts `program` with the blank-separated `arguments` (double quotes group words)
// as separate arguments, without a shell; with `wait`, pumps `pump` (the message pump when
// null) until it ends.
bool Process_Execute(const std::string& program, const std::string& arguments, const std::string& folder,
                     bool wait, void (*pump)() = nullptr);

void Temp_InitDirectory();
std::string Temp_GetDirectory();
std::string File_GetCurrentDirectory();
bool File_Exists(const std::string& name);
bool Directory_Exists(const std::string& name);
bool Directory_Create(const std::string& name);
bool Directory_CreatePath(const std::string& name);
// Deletes a folder tree; symlinks are removed, never followed.
bool Directory_Delete(const std::string& name);
std::string File_GetDirectory(const std::string& name);
std::string File_GetName(const std::string& name);
std::string File_GetExtension(const std::string& name);
std::string File_GetDrive(const std::string& name);
void File_StripTrailingBackslash(std::string& name);
