// Where a game's save area lives on this system.
#pragma once

#include <string>

namespace zb::sys {

// $XDG_DATA_HOME (or ~/.local/share when unset or not absolute), no trailing '/';
// empty when neither can be found.
std::string UserDataFolder();
// Temporary folder: $TMPDIR, else /tmp.
std::string TempFolder();

}  // namespace zb::sys
