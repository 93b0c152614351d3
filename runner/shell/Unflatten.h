// Start-up moves of files whose names spell folders with '@' (a@b@c -> a/b/c).
#pragma once

#include <string>

// Moves every plain file of `gameFolder` whose name holds '@'; returns how many moved.
// Hidden, read-only and non-regular entries are left alone.
int UnflattenIncludedFiles(const std::string& gameFolder);
// One file: true when it was moved. Never leaves `gameFolder`, never replaces a file,
// never passes through a symlink.
bool UnflattenFile(const std::string& gameFolder, const std::string& name);
