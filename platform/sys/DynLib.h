// Shared libraries opened by absolute path.
#pragma once

#include <string>

namespace zb::sys {

// Opens a shared library; the path must be absolute (nothing is searched).
void* DynLibOpen(const std::string& absolutePath);
void* DynLibSymbol(void* lib, const char* name);
void DynLibClose(void* lib);
std::string DynLibLastError();

}  // namespace zb::sys
