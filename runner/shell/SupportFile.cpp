// Shell helpers on the platform layer.
#include "runner/shell/SupportFile.h"

#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "runner/shell/WindowInput.h"

#include <vector>

namespace {
// Turns shell-style requests into platform calls: a URL goes to the desktop, a file with
// parameters runs as a program, and a lone existing path is opened through xdg-open. The words
// split here reach SpawnProcess as separate arguments, so no shell interprets them.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    // Quotes only toggle grouping and are dropped, so a "b c" gives the words a and b c; marking
    // the word as begun lets "" yield an empty argument.
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(word);
  return out;
}
}  // namespace

bool ExecuteShell(const std::string& file, const std::string& parameters, const std::string& folder) {
  if (file.empty()) return false;
  if (zb::sys::IsOpenableUrl(file)) return zb::sys::OpenUrl(file);
  if (!parameters.empty()) return Process_Execute(file, parameters, folder, false);
  std::string path = file;
  // A relative name is looked up under the folder: docs and a.txt give docs/a.txt.
  if (!folder.empty() && file[0] != '/') path = folder + "/" + file;
  if (!zb::sys::FileExists(path) && !zb::sys::DirectoryExists(path)) return false;
  return zb::sys::SpawnProcess("xdg-open", {zb::sys::AbsolutePath(path)}, folder, false).started;
}

bool Process_Execute(const std::string& program, const std::string& arguments, const std::string& folder,
                     bool wait, void (*pump)()) {
  if (program.empty()) return false;
  std::function<void()> whileWaiting = pump ? pump : ProcessMessages;
  return zb::sys::SpawnProcess(program, SplitArguments(arguments), folder, wait, whileWaiting).started;
}
