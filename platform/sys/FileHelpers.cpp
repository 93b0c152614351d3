// The runner's file and shell helpers on the system calls.
#include "platform/sys/FileHelpers.h"

#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "platform/sys/SaveRoot.h"

namespace {
// Gives the runner path, folder and program helpers as free functions over the zb::sys calls. The
// name functions work on text alone and accept both '/' and '\' as separators, while the existence
// and folder functions ask the file system. ExecuteShell chooses between a URL, a program start
// through Process_Execute and a local document. The temporary folder is the one stored state: it
// stays empty until Temp_InitDirectory has run.
std::string g_tempDirectory;
constexpr size_t kShellTextMax = 1024;

// Arguments text split into words at blanks; double quotes group a word and are dropped.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  // inWord is kept apart from the text so that an empty pair of quotes still makes an argument: a
  // "b c" "" gives a, then b c, then an empty word. A quote that is never closed takes in the rest
  // of the text.
  bool inWord = false, quoted = false;
  for (char c : text) {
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

// Finds the last '/' or '\' as a byte position; UTF-8 continuation bytes never match.
size_t LastSeparator(const std::string& name) {
  size_t a = name.rfind('/'), b = name.rfind('\\');
  if (a == std::string::npos) return b;
  if (b == std::string::npos) return a;
  return a > b ? a : b;
}
}  // namespace

void Temp_InitDirectory() {
  std::string t = zb::sys::GetEnv("temp");
  if (t.empty()) t = zb::sys::GetEnv("tmp");
  if (t.empty()) t = zb::sys::TempFolder();
  // At most 256 bytes are kept.
  g_tempDirectory = t.substr(0, 256);
}

std::string Temp_GetDirectory() { return g_tempDirectory; }

std::string File_GetCurrentDirectory() { return zb::sys::CurrentDirectory(); }

bool File_Exists(const std::string& name) { return zb::sys::FileExists(name); }

bool Directory_Exists(const std::string& name) { return zb::sys::DirectoryExists(name); }

bool Directory_Create(const std::string& name) {
  // An existing folder gives false here, unlike zb::sys::MakeDirectory, which reports success for
  // it.
  return !name.empty() && !zb::sys::DirectoryExists(name) && zb::sys::MakeDirectory(name);
}

bool Directory_CreatePath(const std::string& nameIn) {
  if (nameIn.empty()) return false;
  std::string name = nameIn;
  File_StripTrailingBackslash(name);
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  if (name.size() < 2 || Directory_Exists(name)) return true;
  // Parents come first: for a/b/c the call recurses with a/b, which recurses with a, and each
  // level then makes its own folder. For /a the parent is empty, so the recursion stops there.
  std::string parent = File_GetDirectory(name);
  if (parent == name) return true;
  if (!parent.empty() && !Directory_CreatePath(parent)) return false;
  return Directory_Create(name);
}

bool Directory_Delete(const std::string& name) {
  if (name.empty()) return false;
  return zb::sys::DeleteTree(name);
}

std::string File_GetDirectory(const std::string& name) {
  size_t p = LastSeparator(name);
  // A name directly under the root, such as /a, gives an empty string, just like a name with no
  // separator.
  if (p == std::string::npos || p == 0) return std::string();
  return name.substr(0, p);
}

std::string File_GetName(const std::string& name) {
  size_t p = LastSeparator(name);
  return p == std::string::npos ? name : name.substr(p + 1);
}

std::string File_GetExtension(const std::string& name) {
  size_t p = name.rfind('.');
  // The dot is kept and the last one counts: a.tar.gz gives .gz.
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string File_GetDrive(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return name.substr(0, 2);
  return std::string();
}

void File_StripTrailingBackslash(std::string& name) {
  if (name.size() > 1 && name.back() == '\\') name.pop_back();
}

bool ExecuteShell(const std::string& file, const std::string& parameters, const std::string& folder) {
  if (file.empty() || file.size() > kShellTextMax || parameters.size() > kShellTextMax ||
      folder.size() > kShellTextMax)
    return false;
  // Tested first, so a URL is opened as one even when parameters are given; they are then ignored.
  if (zb::sys::IsOpenableUrl(file)) return zb::sys::OpenUrl(file);
  if (!parameters.empty()) return Process_Execute(file, parameters, folder, false, nullptr);
  std::string path = file;
  // Only a relative name is joined to the folder; an empty folder leaves it relative to the
  // current one.
  if (!folder.empty() && file[0] != '/') path = folder + "/" + file;
  if (!zb::sys::FileExists(path) && !zb::sys::DirectoryExists(path)) return false;
  return zb::sys::OpenLocalFile(zb::sys::AbsolutePath(path));
}

bool Process_Execute(const std::string& program, const std::string& arguments, const std::string& folder,
                     bool wait, void (*pump)()) {
  if (program.empty() || program.size() > kShellTextMax || arguments.size() > kShellTextMax ||
      folder.size() > kShellTextMax)
    return false;
  std::function<void()> whileWaiting;
  if (pump) whileWaiting = pump;
  const std::string in = folder.empty() ? File_GetCurrentDirectory() : folder;
  // The result tells only whether the program started; its exit status is not passed on, even
  // after waiting.
  return zb::sys::SpawnProcess(program, SplitArguments(arguments), in, wait, whileWaiting).started;
}
