// dlopen/dlsym wrapper.
#include "platform/sys/DynLib.h"

#include <dlfcn.h>

namespace zb::sys {

// Wraps the loader: an empty or relative path gives null before dlopen runs, RTLD_NOW resolves
// functions at opening, and RTLD_LOCAL hides the library's symbols from libraries loaded later.
void* DynLibOpen(const std::string& absolutePath) {
  if (absolutePath.empty() || absolutePath[0] != '/') return nullptr;
  return dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynLibSymbol(void* lib, const char* name) { return lib && name ? dlsym(lib, name) : nullptr; }

void DynLibClose(void* lib) {
  if (lib) dlclose(lib);
}

std::string DynLibLastError() {
  const char* e = dlerror();
  return e ? std::string(e) : std::string();
}

}  // namespace zb::sys
