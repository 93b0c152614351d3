// The game bundle, the save area and the mapping of file names into them (every reader and writer of
// the runner maps its names here).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Current game file path (absolute); the game directory is derived from it.
void LoadSave_SetGamePath(const std::string& path);
// Game name of the header; the save prefix is built from it.
void LoadSave_SetGameName(const std::string& name);
// Replaces the kept save prefix (a game switch hands over the launcher's); empty: built anew.
void LoadSave_SetSavePrefix(const std::string& prefix);
// working_directory: the game file's folder with its trailing '/'; empty when unknown.
void LoadSave_SetWorkingDirectory(const std::string& dir);
// Folder in the save area of the game that launched this one; empty: none.
void LoadSave_SetParentFolder(const std::string& dir);
// Names picked in save and open dialogs (an entry ending in '/' is a prefix).
void LoadSave_AddWriteListEntry(const std::string& name);
void LoadSave_AddReadListEntry(const std::string& name);
// Whether a prefix entry of the read list already covers the folder.
bool LoadSave_ReadListCovers(const std::string& folder);
// End of a pass of the restart loop: forgets the game path and the game directory.
void LoadSave_ResetGlobals();
// Forgets everything, the save prefix, the names and the lists included.
void LoadSave_Reset();

// The game's folder with a trailing '/'.
std::string GetGameDirectory();
// "<user data folder>/<game name>/", or empty when it cannot be made (no game name, no folder).
std::string GetSavePrePend();

// Maps a name for writing (and for reading from the save area); empty when refused (one error
// line on the error console).
std::string LoadSave_SaveFileName(const std::string& name);
// Maps a name for reading from the game bundle; empty when not allowed.
std::string LoadSave_BundleFileName(const std::string& name);

bool LoadSave_ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool LoadSave_FileExists(const std::string& path);
// Reading from the save area and asking whether it holds a name print nothing: a name they cannot map is absent.
bool LoadSave_ReadSaveFile(const std::string& name, std::vector<uint8_t>& out);
bool LoadSave_ReadBundleFile(const std::string& name, std::vector<uint8_t>& out);
bool LoadSave_SaveFileExists(const std::string& name);
bool LoadSave_BundleFileExists(const std::string& name);
// Maps for writing, creates the folders, writes through a temporary file renamed over the old one.
// Inside the save area (and the launching game's folder) no symbolic link is followed: a link in
// the place of a folder on the way refuses the write with an error line.
bool LoadSave_WriteSaveFile(const std::string& name, const void* data, size_t size);
// Maps for writing and deletes the file, under the same rule on links.
bool LoadSave_DeleteSaveFile(const std::string& name);
// Whether changing a mapped path would pass a symbolic link (in the place of a folder on the way, or
// the path itself) inside the save area or the launching game's folder; false elsewhere.
bool LoadSave_LinkOnTheWay(const std::string& path);
// Whether a mapped path is the save area's own folder.
bool LoadSave_IsSaveRoot(const std::string& path);
FILE* File_OpenUTF8(const std::string& path, const char* mode);
