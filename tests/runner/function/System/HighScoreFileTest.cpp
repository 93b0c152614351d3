// The high-score file: its image, the reader's limits, and when it is written into the save area.
#include <filesystem>
#include <memory>

#include "platform/sys/LoadSave.h"
#include "runner/function/System/HighScore_Table.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;
using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first: 1234 is 0x4D2 and becomes D2 04 00 00.
void PutU32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One stored place: length, name, 0xF0 padding to a multiple of 4, score.
Bytes Place(const std::string& name, int32_t score) {
  Bytes out;
  PutU32(out, uint32_t(name.size()));
  // GCC 12 at -O2 sees a zero-size buffer in the vector's inlined insert: a false -Wstringop-overflow and -overread.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
  out.insert(out.end(), name.begin(), name.end());
#pragma GCC diagnostic pop
  // The outer remainder turns a padding of 4 into 0. A name of 5 gets 3 bytes and one of 8 gets
  // none, so "<nobody>" takes 4 + 8 + 4 = 16 bytes.
  out.insert(out.end(), (4 - name.size() % 4) % 4, uint8_t(0xF0));
  PutU32(out, uint32_t(score));
  return out;
}

// "HISC", a size field (the image's own size when negative), then the body.
Bytes Image(const Bytes& body, int64_t size = -1) {
  Bytes out = {'H', 'I', 'S', 'C'};
  // The size counts the 8 header bytes as well as the body: a body of 16 stores 24. Passing a size
  // lets a test store one that does not match.
  PutU32(out, uint32_t(size < 0 ? int64_t(body.size()) + 8 : size));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class HighScoreFileTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // Set before the reset and the game name, so the save area is worked out inside the temporary
    // folder and not in the user's own data.
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("Morvel");
    // The table and its changed mark are global, so both are reset here and again in TearDown to
    // keep the tests apart.
    HighScore_InitTable();
    HighScore_SetChanged(false);
  }
  void TearDown() override {
    LoadSave_Reset();
    HighScore_InitTable();
    HighScore_SetChanged(false);
    SystemTest::TearDown();
  }
  // The game name set above is the folder under the data directory.
  std::string FilePath() { return data.path + "/Morvel/" + kHighScoreFile; }
  Bytes FileBytes() {
    std::string s = ReadText(FilePath());
    return Bytes(s.begin(), s.end());
  }
  TempDir data, game;
  std::unique_ptr<ScopedEnv> xdg;
};

TEST_F(HighScoreFileTest, TheImagePadsNamesAndStoresItsOwnSize) {
  HighScore_Add("abcde", 1234);
  Bytes image = HighScore_Encode();
  // Length 5, the name, three padding bytes up to a multiple of 4, then 1234 with its lowest byte
  // first: 16 bytes in all.
  Bytes first = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0xF0, 0xF0, 0xF0, 0xD2, 0x04, 0, 0};
  // Ten places are always stored, here one entry and nine cleared ones: 8 + 16 + 9 * 16 = 168
  // bytes.
  ASSERT_EQ(image.size(), 8u + first.size() + 9 * Place("<nobody>", 0).size());
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{'H', 'I', 'S', 'C'}));
  // 168 fits into one byte, so the other three bytes of the size field are zero.
  EXPECT_EQ(Bytes(image.begin() + 4, image.begin() + 8), (Bytes{uint8_t(image.size()), 0, 0, 0}));
  EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 8 + long(first.size())), first);
  EXPECT_EQ(Bytes(image.begin() + 8 + long(first.size()), image.begin() + 8 + long(first.size()) + 16),
            Place("<nobody>", 0));
}

TEST_F(HighScoreFileTest, TheReaderStopsAtTheEndOfTheBytesAndAtOverlongNames) {
  Bytes twoPlaces = Join({Place("ann", 30), Place("", 20)});
  Bytes cutScore = Place("cut", 10);
  // The place takes 12 bytes; cutting it to 10 leaves only half of the score.
  cutScore.resize(cutScore.size() - 2);
  Bytes overlong;
  // 300 is a multiple of 4, so the name would need no padding. All its bytes are present, so the
  // reader stops for the length itself and not for want of data.
  PutU32(overlong, 300);
  overlong.insert(overlong.end(), 300, 'x');
  // A place that is cut short changes nothing. The overlong one in the last case empties the name
  // of place 2 but keeps its old score of 7, and "bob" after it is not read.
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::pair<std::string, int32_t>> want;  // places 1.. as read; the rest stay cleared
  } cases[] = {
      {"two whole places, the third's score cut", Join({twoPlaces, cutScore}), {{"ann", 30}, {"", 20}}},
      {"a length and no more", Join({twoPlaces, Bytes{3, 0, 0, 0}}), {{"ann", 30}, {"", 20}}},
      {"a name cut short", Join({twoPlaces, Bytes{8, 0, 0, 0, 'a', 'b'}}), {{"ann", 30}, {"", 20}}},
      {"an overlong name ends the reading", Join({Place("ann", 30), overlong, Place("bob", 5)}), {{"ann", 30}, {"", 7}}},
  };
  for (Case& c : cases) {
    HighScore_InitTable();
    // An entry in place 2 shows whether the reader wrote both the name and the score or stopped
    // between them.
    HighScore_Set(2, "old", 7);
    Bytes image = Image(c.file);
    // Set on purpose, so the check below shows that decoding clears the mark.
    HighScore_SetChanged(true);
    HighScore_Decode(image.data(), image.size());
    EXPECT_FALSE(HighScore_Changed()) << c.what;
    for (int32_t p = 1; p <= 10; ++p) {
      bool read = size_t(p) <= c.want.size();
      // Places past the expected list keep what they held before: "old" in place 2 and the cleared
      // entry elsewhere.
      std::string name = read ? c.want[size_t(p - 1)].first : p == 2 ? "old" : "<nobody>";
      int32_t score = read ? c.want[size_t(p - 1)].second : p == 2 ? 7 : 0;
      EXPECT_EQ(HighScore_GetName(p), name) << c.what << " place " << p;
      EXPECT_EQ(HighScore_GetValue(p), score) << c.what << " place " << p;
    }
  }
}

TEST_F(HighScoreFileTest, ImagesThatAreNotTheTableChangeNothing) {
  Bytes body = Place("eve", 99);
  Bytes wrongTag = Image(body);
  wrongTag[3] = 'X';
  // The first image is 20 bytes long (8 + 12) but claims 21. The last has the right tag but only 5
  // of the 8 header bytes.
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {{"size field beyond the file", Image(body, 8 + int64_t(body.size()) + 1)},
               {"another tag", wrongTag},
               {"shorter than the header", Bytes{'H', 'I', 'S', 'C', 8}}};
  for (Case& c : cases) {
    HighScore_InitTable();
    HighScore_Set(1, "kept", 5);
    HighScore_SetChanged(true);
    HighScore_Decode(c.file.data(), c.file.size());
    // The mark is cleared even though the image was refused and the table kept its entry.
    EXPECT_FALSE(HighScore_Changed()) << c.what;
    EXPECT_EQ(HighScore_GetName(1), "kept") << c.what;
    EXPECT_EQ(HighScore_GetValue(1), 5) << c.what;
  }
}

TEST_F(HighScoreFileTest, OnlyAnAddedEntryRewritesTheFileAndItLoadsBack) {
  // A table that has not changed since SetUp writes no file at all.
  HighScore_SaveIfChanged();
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
  Call("highscore_add", {Str("abcde"), Num(1234)});
  Call("highscore_add", {Str("zed"), Num(3)});
  HighScore_SaveIfChanged();
  Bytes saved = FileBytes();
  EXPECT_EQ(saved, HighScore_Encode());
  EXPECT_FALSE(HighScore_Changed());

  // Clears the table in memory, so the entries checked below can only come from the file.
  HighScore_InitTable();
  HighScore_LoadFile();
  EXPECT_EQ(TextOf("highscore_name", {Num(1)}), "abcde");
  EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(1)}), 1234);
  EXPECT_EQ(TextOf("highscore_name", {Num(2)}), "zed");
  EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(2)}), 3);
  EXPECT_EQ(TextOf("highscore_name", {Num(10)}), "<nobody>");

  // Clearing does not mark the table as changed, so the save that follows leaves the earlier file
  // as it was, byte for byte.
  Call("highscore_clear", {});
  HighScore_SaveIfChanged();
  EXPECT_EQ(FileBytes(), saved);
}

}  // namespace
