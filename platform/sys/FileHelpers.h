// The runner's file helpers: the temporary folder, existence, folders and the parts of file names.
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
