// This machine's hash: what the program hands out in place of the machine identifier.
#pragma once

#include <string>

// MD5 (32 lower-case hex digits) of the machine tag, which hashes the identifier with this program's own key:
// the same on every run of the machine, never the identifier itself. The usage ping's "mID" and the "udid" of
// os_get_info.
std::string Machine_UsageHash();
