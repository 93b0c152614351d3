// The builder's shader records: read from shaders.txt, refused with file and line, and read back by the loader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Runner_Form.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/ShaderSource.h"
#include "tools/builder/SourceReader.h"

namespace fs = std::filesystem;

namespace {

// Sends shader records from text sources through the builder into the runner's loader, and checks
// what the reader refuses. ReadSources and ReadShaderSources fill a Game, WriteGameData turns it
// into bytes, and the loader parses those into global state that UnloadGameData clears at the end.
// The round trip uses the fixture folder under ZB_SOURCE_DIR, which must be set. The other tests
// make temporary folders with the process id in their names, so parallel runs do not collide.
std::string Fixture() { return std::string(std::getenv("ZB_SOURCE_DIR")) + "/tests/tools/builder/fixtures/mini"; }

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that cannot
// be opened gives an empty string.
std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BuilderShaders, WrittenRecordsReadBackInTheLoader) {
  zbb::Game g;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(Fixture(), g, err)) << err;
  ASSERT_TRUE(zbb::ReadShaderSources(Fixture(), g, err)) << err;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(g, bytes, err)) << err;
  // The vector lives to the end of the test, so the buffer stays valid through the checks and the
  // unload.
  GameData_SetSource(bytes.data(), bytes.size(), "fixture.win");
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  const auto& r = ShaderChunk_Records();
  // An assertion rather than an expectation, because the lines below index both records.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_STREQ(r[0].name, "sha_invert");
  EXPECT_STREQ(r[1].name, "sha_mine");
  fs::path dir = fs::path(Fixture()) / "shaders";
  EXPECT_EQ(std::string(r[0].sources[6]), Text(dir / "plain.vsh"));
  EXPECT_EQ(std::string(r[0].sources[7]), Text(dir / "invert.fsh"));
  EXPECT_EQ(std::string(r[1].sources[7]), Text(dir / "mine.fsh"));
  for (int k : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(r[0].sources[k], nullptr) << k;
  ASSERT_EQ(r[0].attributes.size(), 2u);
  EXPECT_STREQ(r[0].attributes[1], "in_Colour");
  EXPECT_TRUE(r[1].attributes.empty());
  UnloadGameData();
}

TEST(BuilderShaders, NoListMeansNoShaders) {
  fs::path dir = fs::temp_directory_path() / ("zb_builder_noshaders_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  zbb::Game g;
  // A leftover record shows that the reader clears the list instead of leaving it alone.
  g.shaders.resize(1);
  std::string err;
  EXPECT_TRUE(zbb::ReadShaderSources(dir.string(), g, err)) << err;
  EXPECT_TRUE(g.shaders.empty());
  fs::remove_all(dir);
}

TEST(BuilderShaders, RefusalsNameFileAndLine) {
  struct Case {
    const char* list;
    const char* message;
  } cases[] = {
      {"1 sha_a vertex=v.vsh fragment=f.fsh", "shaders.txt:1: index 1 out of order (expected 0)"},
      {"0 sha_a vertex=v.vsh fragment=f.fsh\n1 sha_a vertex=v.vsh fragment=f.fsh", "shaders.txt:2: duplicate name sha_a"},
      {"# comment\n0 sha_a vertex=v.vsh", "shaders.txt:2: vertex= and fragment= are required"},
      {"0 sha_a vertex=v.vsh fragment=f.fsh colour=1", "shaders.txt:1: unknown key colour"},
      {"0 sha_a vertex=v.vsh fragment=missing.fsh", "cannot open"},
      {"0 sha_a vertex=v.vsh fragment=blank.fsh", "blank.fsh is empty"},
      {"0 sha_a vertex=v.vsh fragment=f.fsh attributes=a,,b", "empty item"},
      {"0 vertex=v.vsh fragment=f.fsh", "shaders.txt:1: expected INDEX NAME"},
  };
  fs::path dir = fs::temp_directory_path() / ("zb_builder_shaders_" + std::to_string(::getpid()));
  fs::create_directories(dir / "shaders");
  std::ofstream(dir / "shaders" / "v.vsh") << "float4 main() : POSITION { return 0; }\n";
  std::ofstream(dir / "shaders" / "f.fsh") << "float4 main() : COLOR0 { return 1; }\n";
  // Only white space, which the reader must treat as an empty shader.
  std::ofstream(dir / "shaders" / "blank.fsh") << " \n\t\n";
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the new list is on disk before
    // it is read. Opening it again truncates the previous case's text.
    std::ofstream(dir / "shaders.txt") << c.list << "\n";
    zbb::Game g;
    std::string err;
    EXPECT_FALSE(zbb::ReadShaderSources(dir.string(), g, err)) << c.list;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Messages about a shader file, such as "cannot open", must name the list line too.
    EXPECT_NE(err.find("shaders.txt:"), std::string::npos) << err;
  }
  fs::remove_all(dir);
}

}  // namespace
