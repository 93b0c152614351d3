// The file built-ins: text, binary and single-file handles, the file system, file names and programs.
#pragma once

#include <string>

// Clears the text and binary file tables and registers the file family (HTTP, archives and CSV included).
void Function_File_Init();
// Closes every file still open (a written file is written back) and ends a running search; for
// the game's end.
void Function_File_Shutdown();

// Creates every missing folder of the folder part of a path (cut at its last '\' or '/'); false
// when a folder could not be made or a symbolic link lies on the way in the save area.
bool Directory_CreateForFile(const std::string& path);
