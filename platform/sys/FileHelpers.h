// The runner's file and shell helpers: the temporary folder, existence, folders, the parts of file names,
// opening documents and addresses, and starting programs.
#pragma once

#include <string>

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
// Opens a document or address with the desktop: an http, https or mailto URL, or an existing file
// (relative to `folder` when not absolute); with parameters the file is started as a program with those
// words as its arguments (no shell). Texts longer than 1,024 bytes are refused.
bool ExecuteShell(const std::string& file, const std::string& parameters, const std::string& folder);
// Starts `program` with the blank-separated `arguments` (double quotes group words) as separate arguments,
// without a shell, in `folder` (the current folder when empty); with `wait`, calls `pump` (may be null)
// every 50 ms until it ends. False when it cannot start or a text is longer than 1,024 bytes.
bool Process_Execute(const std::string& program, const std::string& arguments, const std::string& folder,
                     bool wait, void (*pump)());
