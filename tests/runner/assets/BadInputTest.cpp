// Malformed game data is refused with one line naming the file and the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "runner/assets/Object_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/assets/Mutation.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One way to spoil a good file: `damage` edits the bytes in place and may resize them, and
// `message` is a fragment that the loader's error must contain.
struct BadCase {
  // Also the source of the test's name, so two rows must still differ once punctuation and spaces
  // become underscores.
  const char* what;
  std::function<void(Bytes&)> damage;
  const char* message;
};

// Adds a chunk as a four-byte tag, a little-endian length and `len` zero bytes; a length of 8
// grows the file by 16 bytes.
void AppendChunk(Bytes& b, const char* tag, uint32_t len) {
  b.insert(b.end(), tag, tag + 4);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(len >> (8 * i)));
  b.insert(b.end(), len, 0);
  // The outer length leaves out its own 8-byte header. Without this update the load would stop at
  // the file size check and never reach the new chunk.
  fixture::PutWord(b, 4, uint32_t(b.size() - 8));
}

// First list item of a chunk: the reference to its first record.
uint64_t FirstRecord(const Bytes& b, const char* tag) {
  // Skips the tag and length words to reach the payload, which starts with the item count; the
  // first reference follows 4 bytes later.
  uint64_t c = fixture::FindChunk(b, tag) + 8;
  return fixture::Word(b, c + 4);
}

const BadCase kCases[] = {
    {"empty", [](Bytes& b) { b.clear(); }, "the file is empty"},
    {"not FORM", [](Bytes& b) { b[0] = 'X'; }, "not a FORM game-data file"},
    {"too short for a header", [](Bytes& b) { b.resize(6); }, "not a FORM game-data file"},
    {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, "does not match the file size"},
    {"wrong length", [](Bytes& b) { fixture::PutWord(b, 4, fixture::Word(b, 4) + 4); }, "does not match the file size"},
    {"chunk past the end",
     [](Bytes& b) {
       // Only the chunk's own length grows. The outer length still matches the file size, so that
       // earlier check passes and the chunk check has to catch this.
       uint64_t c = fixture::FindChunk(b, "AUDO");
       fixture::PutWord(b, c + 4, fixture::Word(b, c + 4) + 100);
     },
     "runs past the end of the file"},
    {"unknown chunk", [](Bytes& b) { AppendChunk(b, "ZZZZ", 8); }, "unknown chunk ZZZZ"},
    {"header not first",
     [](Bytes& b) { b[8] = 'X'; },
     "GEN8 is not the first chunk"},
    {"string outside the file",
     [](Bytes& b) { fixture::PutWord(b, FirstRecord(b, "SPRT"), uint32_t(b.size() + 16)); },
     "outside the file"},
    {"string not terminated",
     [](Bytes& b) {
       // The reference points at the text itself, with its length in the word just before it,
       // hence `s - 4`.
       uint32_t s = fixture::Word(b, FirstRecord(b, "SPRT"));
       fixture::PutWord(b, s - 4, 100000000);
     },
     "runs past the end of the file"},
    {"reference outside the file",
     [](Bytes& b) {
       uint64_t c = fixture::FindChunk(b, "OBJT") + 8;
       // So close to the 32-bit limit that adding 16 or more in 32-bit arithmetic would wrap round
       // to a small offset and look valid.
       fixture::PutWord(b, c + 4, 0xFFFFFFF0u);
     },
     "runs past the end of the file"},
    {"list count larger than the file",
     [](Bytes& b) { fixture::PutWord(b, fixture::FindChunk(b, "ROOM") + 8, 0x40000000u); },
     "more than the file holds"},
    {"sprite frame list larger than the file",
     [](Bytes& b) { fixture::PutWord(b, FirstRecord(b, "SPRT") + 56, 0x3FFFFFFFu); },
     "longer than the file"},
    {"event type list beyond fifteen",
     [](Bytes& b) {
       // Count word of the first object's event list: record word 20 (no vertices).
       fixture::PutWord(b, FirstRecord(b, "OBJT") + 80, 16);
     },
     "more than 15 event types"},
    {"room order larger than the file",
     [](Bytes& b) { fixture::PutWord(b, fixture::FindChunk(b, "GEN8") + 8 + 128, 0x7FFFFFFF); },
     "room order counts more rooms"},
    {"parent chain loop",
     [](Bytes& b) { fixture::PutWord(b, FirstRecord(b, "OBJT") + 24, 2); },
     "loops"},
};

class BadInputTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputTest, RefusedWithAMessage) {
  // Each case damages its own fresh build, so no row depends on another.
  Bytes b = fixture::Build(fixture::MiniGame());
  ASSERT_FALSE(b.empty());
  GetParam().damage(b);
  // An empty vector has no data pointer to hand over: use a one-byte buffer of size 0.
  uint8_t none = 0;
  // Pointer and size are read after the damage, which may have reallocated or shrunk the vector.
  GameData_SetSource(b.empty() ? &none : b.data(), b.size(), "bad.win");
  EXPECT_FALSE(LoadGameData()) << GetParam().what;
  const std::string& err = GameData_LastError();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(err.rfind("bad.win: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos);
  // Nothing of the refused data stays in the tables.
  EXPECT_EQ(Object_Number(), 0);
  UnloadGameData();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& i) {
                           // Test names may hold only letters, digits and underscores: "not FORM"
                           // becomes "not_FORM". The cast matters because `isalnum` is undefined
                           // for negative `char` values.
                           std::string n;
                           for (const char* p = i.param.what; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
                           return n;
                         });

TEST(BadInputPrescan, HeaderPrescanRefusesBadContainers) {
  Bytes b = fixture::Build(fixture::MiniGame());
  ASSERT_TRUE(GetHeaderInformation(b.data(), b.size()));
  EXPECT_EQ(g_Header.gameName, "MorvelEditor");
  // Dropping three bytes leaves the stored outer length larger than the buffer.
  b.resize(b.size() - 3);
  EXPECT_FALSE(GetHeaderInformation(b.data(), b.size()));
}

// At namespace scope so that the log hook, a lambda with no captures, can reach it.
std::vector<std::pair<int, std::string>> g_LogLines;

TEST(BadInputPrescan, UnknownChunkGoesToTheErrorConsole) {
  Bytes b = fixture::Build(fixture::MiniGame());
  AppendChunk(b, "ZZZZ", 8);
  g_LogLines.clear();
  LoaderLogFn saved = g_AssetServices.loaderLog;
  g_AssetServices.loaderLog = [](int console, const char* text) { g_LogLines.push_back({console, text}); };
  GameData_SetSource(b.data(), b.size(), "bad.win");
  EXPECT_FALSE(LoadGameData());
  // The hook is shared by all tests, so it is put back before the checks.
  g_AssetServices.loaderLog = saved;
  // The tag as text and as a 32-bit integer ('Z' is 0x5A).
  const std::pair<int, std::string> line = {1, "unknown Chunk ZZZZ:" + std::to_string(0x5A5A5A5A) + "\n"};
  // Looks for the line among all those logged, so other loader messages don't matter.
  EXPECT_NE(std::find(g_LogLines.begin(), g_LogLines.end(), line), g_LogLines.end());
  UnloadGameData();
}

TEST(BadInputPrescan, UnreadableFileNamesTheFile) {
  EXPECT_FALSE(GameData_LoadFile("/nonexistent/dir/data.win"));
  EXPECT_EQ(GameData_LastError(), "/nonexistent/dir/data.win: cannot be read");
}

}  // namespace

namespace {

TEST(RunnerLoadGameTest, FileEmbeddedAndMissing) {
  Bytes b = fixture::Build(fixture::MiniGame());
  std::string path = ::testing::TempDir() + "zb_runnerload.win";
  {
    // Binary mode keeps newline bytes untranslated where the platform would change them, which
    // would break the stored length.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  // A leftover embedded record would take precedence over the file written above.
  g_LoaderLink = LinkRecord{};
  ASSERT_TRUE(RunnerLoadGame(path.c_str()));
  EXPECT_TRUE(GetHeaderInformation());
  EXPECT_TRUE(LoadGameData()) << GameData_LastError();
  UnloadGameData();
  std::remove(path.c_str());
  // Same path as before, but the file is gone now.
  EXPECT_FALSE(RunnerLoadGame(path.c_str()));
  EXPECT_FALSE(RunnerLoadGame(""));
  // Embedded data wins over any file.
  g_LoaderLink.data = b.data();
  g_LoaderLink.size = b.size();
  // This path is not expected to exist, so success has to come from the embedded bytes.
  EXPECT_TRUE(RunnerLoadGame("/nowhere/game.win"));
  EXPECT_TRUE(LoadGameData()) << GameData_LastError();
  UnloadGameData();
  // The record points into `b`, which dies at the end of this test.
  g_LoaderLink = LinkRecord{};
}

}  // namespace

namespace {

// Damaged words anywhere in the file: every load ends with true or a message, never
// a read outside the data (the sanitizer build checks every access).
TEST(BadInputMutation, RandomWordsNeverEscapeTheFile) {
  const Bytes clean = fixture::Build(fixture::MiniGame());
  // A fixed seed repeats the same sequence of damage on each run, so a failing round can be
  // reproduced.
  mutation::Random random{12345};
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    // Starting from the clean bytes keeps damage from piling up; a round has one to three edits.
    Bytes b = clean;
    int edits = 1 + int(random.Next() % 3);
    for (int e = 0; e < edits; ++e) mutation::DamageWord(b, random);
    GameData_SetSource(b.data(), b.size(), "mutated.win");
    if (!LoadGameData()) {
      ++refused;
      EXPECT_EQ(GameData_LastError().rfind("mutated.win: ", 0), 0u);
    }
    UnloadGameData();
  }
  // Guards against damage that hardly ever matters: at least 51 of the 400 rounds must be refused.
  EXPECT_GT(refused, 50);
  // Mutated option words may have switched on the collision options, which outlive a load.
  fixture::FreshRun();
}

}  // namespace
