// Reads the includes of every source file under platform/, runner/, game/ and tools/ and checks them
// against the layer rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/architecture/LayerRule.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() {
  if (const char* env = std::getenv("ZB_SOURCE_DIR")) return env;
  return ZB_SOURCE_DIR_PATH;
}

bool IsSource(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".inl", ".ipp"};
  return kExtensions.count(p.extension().string()) != 0;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LayerTest, EveryIncludeKeepsTheLayerRule) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::is_directory(root / "runner")) << "no source tree at " << root;
  auto exists = [&](const std::string& path) { return fs::is_regular_file(root / path); };
  std::set<std::pair<std::string, std::string>> allowedSeen;
  int files = 0;
  for (const char* top : {"platform", "runner", "game", "tools"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      ++files;
      std::string file = fs::relative(entry.path(), root).generic_string();
      for (const layers::Violation& v : layers::CheckSource(file, ReadAll(entry.path()), exists)) {
        if (layers::FindAllowed(v.file, v.path)) {
          allowedSeen.insert({v.file, v.path});
          continue;
        }
        ADD_FAILURE() << v.file << ":" << v.line << ": #include " << v.written << ": " << v.why;
      }
    }
  }
  EXPECT_GT(files, 100);  // the tree was really read
  for (const layers::Allowed& a : layers::AllowList())
    EXPECT_TRUE(allowedSeen.count({a.file, a.include}))
        << a.file << " no longer includes " << a.include << ": take it off the allow-list";
}

// The game-code interface hands game code values, calls and variables, never the built-in
// registry, the core's services table or the runner's internals: walk every game file's includes.
TEST(LayerTest, GameCodeReachesNoRunnerInternals) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::is_directory(root / "game" / "common")) << "no game code at " << root;
  std::map<std::string, std::string> texts;  // every game file walks much the same headers
  auto read = [&](const std::string& path, std::string* text) {
    auto it = texts.find(path);
    if (it == texts.end()) {
      if (!fs::is_regular_file(root / path)) return false;
      it = texts.emplace(path, ReadAll(root / path)).first;
    }
    *text = it->second;
    return true;
  };
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    ++files;
    std::string file = fs::relative(entry.path(), root).generic_string();
    std::map<std::string, std::string> closure = layers::IncludeClosure(file, read);
    for (const std::string& hidden : layers::HiddenFromGame())
      if (closure.count(hidden)) ADD_FAILURE() << "game code reaches " << hidden << ": " << layers::IncludeChain(closure, hidden);
  }
  EXPECT_GT(files, 10);  // the game was really read
}

}  // namespace
