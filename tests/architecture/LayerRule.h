// The layer rule of the source tree: which folder may include which, and the checker of one file's includes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace layers {

enum class Group { Platform, Runner, Game, Tool };

// One folder of the layer order; its position in LayerTable() is its rank (lowest first).
struct Layer {
  const char* folder;
  Group group;
};
const std::vector<Layer>& LayerTable();

// An include that breaks the rule today, kept with its reason until the code is fixed.
struct Allowed {
  const char* file;
  const char* include;
  const char* reason;
};
const std::vector<Allowed>& AllowList();

struct Include {
  int line;
  bool angle;  // <...> rather than "..."
  std::string path;
};
// The #include lines of a source text.
std::vector<Include> ParseIncludes(const std::string& text);

// True when a file of that path (from the source root) exists.
using ExistsFn = std::function<bool(const std::string& path)>;

// Why `file` (a path from the source root) may not include `include`; empty when it may.
std::string CheckInclude(const std::string& file, const Include& include, const ExistsFn& exists);

struct Violation {
  std::string file;
  int line;
  std::string path;     // the included name
  std::string written;  // with its quotes or brackets
  std::string why;
};
// Every include of one source text that breaks the rule (the allow-list is not applied).
std::vector<Violation> CheckSource(const std::string& file, const std::string& text, const ExistsFn& exists);

// The allow-list entry for this file and include, or null.
const Allowed* FindAllowed(const std::string& file, const std::string& include);

// Reads a file by its path from the source root; false when there is none.
using ReadFn = std::function<bool(const std::string& path, std::string* text)>;

// Every file that `file` reaches through quoted includes, itself included, each mapped to the file
// that first included it ("" for `file`). A name with a folder is read from the source root, a bare
// name beside its includer; names found in neither place (generated headers) are not followed.
std::map<std::string, std::string> IncludeClosure(const std::string& file, const ReadFn& read);

// "a -> b -> c": how the closure's first file reaches `header` (which it must hold).
std::string IncludeChain(const std::map<std::string, std::string>& closure, const std::string& header);

// Runner headers game code must not reach, not even through the interface: the built-in registry,
// the core's services table, and the runner's internals (its switches, error machinery, variable tables).
const std::vector<std::string>& HiddenFromGame();

}  // namespace layers
