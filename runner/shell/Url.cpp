// url_open and the desktop URL handler.
#include "runner/shell/Url.h"

#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "platform/sys/Process.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"

#include <cctype>

// Decides whether a string names a game file or a URL and hands it to the desktop. Url_Open tries
// the save area, then the bundle, for text without a scheme; the rest goes through OS_OpenURL,
// which normalises before it tests the scheme. Failures are reported to the error trace.
std::string Url_Normalise(const std::string& in) {
  std::string s = in;
  for (char& c : s)
    if (c == '\\') c = '/';
  size_t pos = 0;
  while ((pos = s.find("//", pos)) != std::string::npos) {
    if (pos == 0 || s[pos - 1] != ':') {
      s.erase(pos, 1);
    } else {
      pos += 1;
    }
  }
  return s;
}

int OS_OpenURL(const std::string& url) {
  std::string u = Url_Normalise(url);
  if (!zb::sys::IsOpenableUrl(u)) {
    DebugConsole("OpenURL: only http, https and mailto addresses are opened.\n");
  } else if (zb::sys::OpenUrl(u)) {
    return 0;
  } else {
    DebugConsole("OpenURL: ShellExecute failed.");
  }
  g_CoreServices.showErrorTrace("Could not launch openUrl", 0);
  return 1;
}

namespace {
// A file of the save area or the bundle, handed over by its absolute path.
int OpenFile(const std::string& path) {
  if (zb::sys::OpenLocalFile(zb::sys::AbsolutePath(path))) return 0;
  DebugConsole("OpenURL: ShellExecute failed.");
  g_CoreServices.showErrorTrace("Could not launch openUrl", 0);
  return 1;
}
}  // namespace

int Url_Open(const std::string& text) {
  size_t colon = text.find(':');
  // A colon at index 1 reads as a drive letter, as in c:/a.txt, so that text is treated as a file
  // name too.
  if (colon == std::string::npos || colon == 1) {
    std::string path;
    if (LoadSave_SaveFileExists(text)) {
      path = LoadSave_SaveFileName(text);
    } else if (LoadSave_BundleFileExists(text)) {
      path = LoadSave_BundleFileName(text);
    } else {
      g_CoreServices.showErrorTrace("Protocol missing from URL. Should start with http, https, mailto etc or "
                                    "reference a saved or included file.", 0);
      return 0;
    }
    if (!path.empty()) return OpenFile(path);
  }
  std::string head = text.substr(0, 6);
  // Lower-cased so that FILE:/ is refused like file:/.
  for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (head == "file:/") {
    g_CoreServices.showErrorTrace("file URI protocol not support.", 0);
    return 0;
  }
  return OS_OpenURL(text);
}
