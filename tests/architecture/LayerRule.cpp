// The layer table, the allow-list, and the checks of one file's includes against them.
#include "tests/architecture/LayerRule.h"

#include <cstring>
#include <deque>
#include <regex>
#include <sstream>

namespace layers {

// Judges each include of a source text by the folders of the including and the included file.
// CheckSource runs the text through ParseIncludes and passes each result to CheckInclude, which
// turns both paths into ranks with RankOf and leaves special cases to the helpers in the unnamed
// namespace. An empty string means allowed; any other string is the reason for refusal. The tables
// are function-local statics, built on first call, and a row's position is its rank, so moving a
// row changes what may include what. IncludeClosure and IncludeChain answer a separate question:
// what a file reaches through others, and by which path.
const std::vector<Layer>& LayerTable() {
  // Lowest first. A folder may include its own files and those of folders below it, within the
  // limits of its group (see CheckInclude). Folders that do not exist yet keep their place.
  static const std::vector<Layer> table = {
      {"platform/sys", Group::Platform},
      {"platform/window", Group::Platform},
      {"platform/gfx", Group::Platform},
      {"platform/audio", Group::Platform},
      {"platform/nsfs", Group::Platform},
      {"platform/net", Group::Platform},
      {"platform/steam", Group::Platform},
      {"runner/core", Group::Runner},
      {"runner/graphics_api", Group::Runner},
      {"runner/assets", Group::Runner},
      {"runner/sound", Group::Runner},
      {"runner/room", Group::Runner},
      {"runner/graphics", Group::Runner},
      {"runner/function", Group::Runner},
      {"runner/physics", Group::Runner},
      {"runner/networking", Group::Runner},
      {"runner/shell", Group::Runner},
      {"game/common", Group::Game},
      {"game/level", Group::Game},
      {"game/world", Group::Game},
      {"game/editor", Group::Game},
      {"game/frontend", Group::Game},
      {"tools", Group::Tool},
  };
  return table;
}

const std::vector<Allowed>& AllowList() {
  // Each entry is a fault to fix; the scan fails on an entry that no longer occurs, so the list
  // only shrinks.
  static const std::vector<Allowed> list = {
      {"runner/assets/Sprite_Main.cpp", "strings.h", "strcasecmp; wants a portable case-blind compare"},
      {"runner/graphics/Graphics_Texture.cpp", "strings.h", "strcasecmp; wants a portable case-blind compare"},
  };
  return list;
}

namespace {

// What game code may include from the runner, and the headers the build generates for it.
const char* const kGameInterface[] = {"runner/core/Interface/"};
const char* const kGeneratedForGame[] = {"GameIds.h"};

// System headers that only platform/ may include: SDL and the POSIX-specific ones.
const char* const kPlatformOnlyPrefixes[] = {"SDL", "sys/", "netinet/", "arpa/", "net/"};
const char* const kPlatformOnlyHeaders[] = {
    "unistd.h",  "fcntl.h",     "dirent.h", "dlfcn.h",   "pthread.h", "strings.h", "spawn.h",  "poll.h",
    "sched.h",   "semaphore.h", "termios.h", "pwd.h",    "grp.h",     "glob.h",    "fnmatch.h", "libgen.h",
    "netdb.h",   "syslog.h",    "execinfo.h", "wordexp.h", "ftw.h",   "utime.h",   "link.h",   "ucontext.h",
    "langinfo.h", "iconv.h",    "regex.h",  "aio.h",     "mqueue.h",  "utmpx.h",   "elf.h",    "ifaddrs.h"};

// compare clips its range to the end of s, so a string shorter than the prefix is simply unequal.
bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The table entry whose folder holds the path, or -1.
int RankOf(const std::string& path) {
  const std::vector<Layer>& t = LayerTable();
  for (size_t i = 0; i < t.size(); ++i) {
    // The added slash makes the match end at a folder boundary: "runner/graphics/" cannot match
    // runner/graphics_api/TBitmap.h, whatever the order of the two rows.
    std::string folder = std::string(t[i].folder) + "/";
    if (StartsWith(path, folder.c_str())) return int(i);
  }
  return -1;
}

// Prefixes catch whole families, so "SDL" covers both SDL.h and SDL2/SDL.h, while the listed
// headers must match in full.
bool PlatformOnly(const std::string& header) {
  for (const char* p : kPlatformOnlyPrefixes)
    if (StartsWith(header, p)) return true;
  for (const char* h : kPlatformOnlyHeaders)
    if (header == h) return true;
  return false;
}

// Keeps the trailing slash so that a bare name can be appended directly; a path without a folder
// gives "", which leaves the name relative to the source root.
std::string DirOf(const std::string& file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string CheckSystemInclude(Group group, const std::string& header) {
  if (group == Group::Platform || !PlatformOnly(header)) return {};
  return "SDL and POSIX headers belong to platform/ only";
}

// A quoted include without a folder: a file beside the includer, or a header generated for game code.
std::string CheckBareInclude(const std::string& file, Group group, const std::string& header, const ExistsFn& exists) {
  // The generated name is accepted before the disk lookup. For the other groups GameIds.h is an
  // ordinary bare name and must lie beside the includer.
  if (group == Group::Game)
    for (const char* g : kGeneratedForGame)
      if (header == g) return {};
  // The function object is tested first because calling an empty std::function throws; without
  // one, the header counts as not found.
  if (exists && exists(DirOf(file) + header)) return {};
  return "is not beside the file; name it from the source root";
}

std::string CheckGameInclude(int own, int target, const std::string& header) {
  // This must come before the group test: the interface lies under runner/core, which the rest of
  // the function refuses.
  for (const char* p : kGameInterface)
    if (StartsWith(header, p)) return {};
  const std::vector<Layer>& t = LayerTable();
  if (target >= 0 && t[size_t(target)].group == Group::Game) {
    // With the present table game/world has rank 19, so it may include game/level (18) but not
    // game/editor (20).
    if (target <= own) return {};
    return std::string(t[size_t(own)].folder) + " may not include " + t[size_t(target)].folder + " (a higher layer)";
  }
  return "game code sees only the game-code interface (runner/core/Interface/ and the generated ids)";
}

}  // namespace

std::vector<Include> ParseIncludes(const std::string& text) {
  // Group 1 is the opening bracket or quote, group 2 the name. The anchor allows only blanks
  // before the #, so a commented-out include or one inside a string literal does not match, while
  // "  #  include <SDL.h>" does.
  static const std::regex kLine(R"(^\s*#\s*include\s*([<"])([^">]*)[">])");
  std::vector<Include> out;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find("include") == std::string::npos) continue;  // the expression is slow
    std::smatch m;
    // The match points into line, so the name is copied out before the next getline overwrites it.
    if (std::regex_search(line, m, kLine)) out.push_back({n, m[1] == "<", m[2]});
  }
  return out;
}

std::string CheckInclude(const std::string& file, const Include& inc, const ExistsFn& exists) {
  int own = RankOf(file);
  if (own < 0) return "the file's folder is not in the layer table";
  const std::vector<Layer>& t = LayerTable();
  Group group = t[size_t(own)].group;
  const std::string& header = inc.path;
  // Angle includes end here: they are judged by header name alone and never ranked.
  if (inc.angle) return CheckSystemInclude(group, header);
  if (header.empty() || header[0] == '/' || header.find("..") != std::string::npos)
    return "includes go by their path from the source root";
  if (header.find('/') == std::string::npos) return CheckBareInclude(file, group, header, exists);
  int target = RankOf(header);
  // Sharing a table folder is enough, however deep the subfolders. An unknown target is -1 and
  // cannot equal own, which is at least 0 by now.
  if (target == own) return {};
  // Game code branches off before the unknown-folder test, so CheckGameInclude has to cope with a
  // target of -1.
  if (group == Group::Game) return CheckGameInclude(own, target, header);
  if (target < 0) return "names a folder that is not in the layer table (tests/ and bench/ are not included by sources)";
  Group tg = t[size_t(target)].group;
  std::string upward = std::string(t[size_t(own)].folder) + " may not include " + t[size_t(target)].folder;
  switch (group) {
    case Group::Platform:
      if (tg != Group::Platform) return upward + ": platform/ includes only platform/";
      return target < own ? std::string() : upward + " (a higher layer)";
    case Group::Runner:
      if (tg == Group::Platform || (tg == Group::Runner && target < own)) return {};
      return upward + " (a higher layer)";
    case Group::Tool:
      // Tools hold the highest rank, so a rank comparison would let game/ through; the groups are
      // compared instead.
      if (tg == Group::Platform || tg == Group::Runner) return {};
      return upward + ": tools/ include only runner/ and platform/";
    case Group::Game:
      break;
  }
  return {};
}

std::vector<Violation> CheckSource(const std::string& file, const std::string& text, const ExistsFn& exists) {
  std::vector<Violation> out;
  for (const Include& inc : ParseIncludes(text)) {
    std::string why = CheckInclude(file, inc, exists);
    if (why.empty()) continue;
    std::string written = inc.angle ? "<" + inc.path + ">" : "\"" + inc.path + "\"";
    out.push_back({file, inc.line, inc.path, written, why});
  }
  return out;
}

// Both names must match exactly, the include without its quotes or brackets. The pointer refers to
// the static list and stays valid.
const Allowed* FindAllowed(const std::string& file, const std::string& include) {
  for (const Allowed& a : AllowList())
    if (file == a.file && include == a.include) return &a;
  return nullptr;
}

// Walks breadth first, so the includer recorded for a file lies on a shortest chain from the
// start. The reached map doubles as the visited set, which is what ends include cycles.
std::map<std::string, std::string> IncludeClosure(const std::string& file, const ReadFn& read) {
  std::map<std::string, std::string> reached = {{file, ""}};
  std::deque<std::string> todo = {file};
  while (!todo.empty()) {
    std::string from = todo.front();
    todo.pop_front();
    std::string text;
    if (!read(from, &text)) continue;
    for (const Include& inc : ParseIncludes(text)) {
      if (inc.angle) continue;
      std::string path = inc.path.find('/') == std::string::npos ? DirOf(from) + inc.path : inc.path;
      std::string ignored;
      // The trial read keeps names that cannot be found out of the result. It runs after the map
      // lookup, so files already reached are not read again here.
      if (reached.count(path) || !read(path, &ignored)) continue;
      reached[path] = from;
      todo.push_back(path);
    }
  }
  return reached;
}

std::string IncludeChain(const std::map<std::string, std::string>& closure, const std::string& header) {
  std::string chain = header;
  // Follows the recorded includers backwards, putting each in front, until the start file's ""
  // ends the walk.
  for (auto it = closure.find(header); it != closure.end() && !it->second.empty(); it = closure.find(it->second))
    chain = it->second + " -> " + chain;
  return chain;
}

const std::vector<std::string>& HiddenFromGame() {
  static const std::vector<std::string> hidden = {
      "runner/core/Code/Code_Function.h", "runner/core/Code/Core_Services.h", "runner/core/Code/Code_Runner.h",
      "runner/core/Code/Code_Error.h", "runner/core/Code/Code_Variable.h"};
  return hidden;
}

}  // namespace layers
