// User data and temporary folders from the environment.
#include "platform/sys/SaveRoot.h"

#include "platform/sys/Files.h"

#include <pwd.h>
#include <unistd.h>

namespace zb::sys {

// Picks the folders from the environment, ignoring a relative XDG_DATA_HOME or HOME. Without a
// usable HOME the user's password entry is asked. Nothing is created here.
std::string UserDataFolder() {
  std::string xdg = GetEnv("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') {
    while (xdg.size() > 1 && xdg.back() == '/') xdg.pop_back();
    return xdg;
  }
  std::string home = GetEnv("HOME");
  if (home.empty() || home[0] != '/') {
    if (passwd* pw = getpwuid(getuid())) home = pw->pw_dir ? pw->pw_dir : "";
  }
  if (home.empty() || home[0] != '/') return std::string();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // A home of "/" is dropped so that the result is "/.local/share" and not "//.local/share".
  return (home == "/" ? std::string() : home) + "/.local/share";
}

std::string TempFolder() {
  std::string t = GetEnv("TMPDIR");
  return t.empty() ? std::string("/tmp") : t;
}

}  // namespace zb::sys
