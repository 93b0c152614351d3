// The high-score table in the assembled program: read from the save area at start-up, written back
// at shutdown only when an entry was added.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameHighscoreTest : public GameRunTest {
 protected:
  // The "hiscore.dat" files below the data folder.
  std::vector<std::string> TableFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.path))
      if (e.is_regular_file() && e.path().filename() == "hiscore.dat") out.push_back(e.path().string());
    return out;
  }
  // Runs one frame whose Begin Step calls `step` on the logger.
  void RunFrame(std::function<void(CInstance*)> step) {
    g_React = [step](const std::string& e, CInstance* self) {
      if (self->id == 100001 && e == "BeginStep" && g_Frame == 1) step(self);
    };
    ASSERT_EQ(Run({"-testframes", "1"}), 0);
    g_React = nullptr;
  }
  static std::string Name(CInstance* self, int place) {
    RValue v = CallBuiltin(self, "highscore_name", {RValue_Real(place)});
    std::string s = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
    RValue_Clear(&v);
    return s;
  }
  static double Value(CInstance* self, int place) { return CallBuiltin(self, "highscore_value", {RValue_Real(place)}).real; }
  TempDir data;
};

TEST_F(GameHighscoreTest, AddedEntriesOutliveTheRunAndAClearIsNotSaved) {
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  RunFrame([](CInstance* self) {
    RValue name;
    RValue::InitString(&name, "abcde");
    CallBuiltin(self, "highscore_add", {name, RValue_Real(1234)});
  });
  std::vector<std::string> files = TableFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string saved = ReadText(files[0]);
  ASSERT_GE(saved.size(), 24u);
  EXPECT_EQ(saved.substr(0, 4), "HISC");
  EXPECT_EQ(saved.substr(8, 16), std::string("\x05\0\0\0abcde\xF0\xF0\xF0\xD2\x04\0\0", 16));

  // The next run starts from the file; clearing the table (under another empty-place name) does not
  // rewrite it.
  std::string first;
  double score = 0;
  RunFrame([&](CInstance* self) {
    first = Name(self, 1);
    score = Value(self, 1);
    std::vector<RValue> strings(3);
    for (RValue& v : strings) RValue::InitString(&v, "(empty)");
    CallBuiltin(self, "highscore_set_strings", strings);
    CallBuiltin(self, "highscore_clear", {});
  });
  EXPECT_EQ(first, "abcde");
  EXPECT_EQ(score, 1234);
  EXPECT_EQ(ReadText(files[0]), saved);

  // Without the file a run starts from a cleared table with the usual empty-place name, and writes nothing.
  std::filesystem::remove(files[0]);
  RunFrame([&](CInstance* self) {
    first = Name(self, 1);
    score = Value(self, 1);
  });
  EXPECT_EQ(first, "<nobody>");
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(TableFiles().empty());
}

// A place whose name is empty keeps its score in the file: the next run reads it back.
TEST_F(GameHighscoreTest, APlaceWithoutANameKeepsItsScore) {
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  RunFrame([](CInstance* self) { CallBuiltin(self, "highscore_add", {Text(""), RValue_Real(500)}); });
  std::string name;
  double score = -1;
  RunFrame([&](CInstance* self) {
    name = Name(self, 1);
    score = Value(self, 1);
  });
  EXPECT_EQ(name, "");
  EXPECT_EQ(score, 500);
}

}  // namespace
