// Reads the includes of every source file under platform/, runner/, game/ and tools/ and checks them
// against the layer rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

}  // namespace
