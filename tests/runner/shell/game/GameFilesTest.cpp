// The file built-ins reached by game code through the assembled program: text files in the save area,
// searches, a write aimed at the game's folder, and the command-line parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Convert.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/platform/sys/ZipFiles.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameFilesTest : public GameRunTest {};

std::string StringOf(RValue v) {
  std::string s = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
  RValue_Clear(&v);
  return s;
}

// The files below a folder, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), folder).string());
  return out;
}

TEST_F(GameFilesTest, GameCodeWritesFindsAndReadsFilesInTheSaveArea) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  std::string found, line, exists, parameter;
  double count = -1;
  std::string gameFolder = dir.string();
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    double h = CallBuiltin(self, "file_text_open_write", {Text("Level/one.json")}).real;
    CallBuiltin(self, "file_text_write_string", {RValue_Real(h), Text("{ \"a\": 1 }")});
    CallBuiltin(self, "file_text_close", {RValue_Real(h)});
    h = CallBuiltin(self, "file_text_open_write", {Text(gameFolder + "/aimed.txt")}).real;
    CallBuiltin(self, "file_text_close", {RValue_Real(h)});
    exists = std::to_string(int(CallBuiltin(self, "file_exists", {Text("Level/one.json")}).real));
    found = StringOf(CallBuiltin(self, "file_find_first", {Text("Level/*.json"), RValue_Real(0)}));
    h = CallBuiltin(self, "file_text_open_read", {Text("Level/one.json")}).real;
    line = StringOf(CallBuiltin(self, "file_text_read_string", {RValue_Real(h)}));
    CallBuiltin(self, "file_text_close", {RValue_Real(h)});
    count = CallBuiltin(self, "parameter_count", {}).real;
    parameter = StringOf(CallBuiltin(self, "parameter_string", {RValue_Real(1)}));
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(exists, "1");
  EXPECT_EQ(found, "one.json");
  EXPECT_EQ(line, "{ \"a\": 1 }");
  EXPECT_GE(count, 3);
  EXPECT_EQ(parameter, "-headless");
  // Both files are in the save area; nothing was written into the game's folder.
  std::vector<std::string> saved = FilesBelow(data.path);
  ASSERT_EQ(saved.size(), 2u);
  bool level = false, aimed = false;
  for (const std::string& s : saved) {
    level = level || (s.size() >= 15 && s.compare(s.size() - 15, 15, "/Level/one.json") == 0);
    aimed = aimed || (s.size() >= 10 && s.compare(s.size() - 10, 10, "/aimed.txt") == 0);
  }
  EXPECT_TRUE(level && aimed) << saved[0] << " " << saved[1];
  EXPECT_FALSE(std::filesystem::exists(dir / "aimed.txt"));
}

// The single-file set appends to a file that only the game's folder holds as the handles do: the file is
// copied into the save area and the game's text follows what it held; the game's folder keeps its file.
TEST_F(GameFilesTest, AppendingToAFileOnlyTheGamesFolderHoldsCopiesItFirst) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  WriteText((dir / "notes.txt").string(), "shipped");
  std::string read;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    CallBuiltin(self, "file_open_append", {Text("notes.txt")});
    CallBuiltin(self, "file_write_string", {Text(" and mine")});
    CallBuiltin(self, "file_close", {});
    CallBuiltin(self, "file_open_read", {Text("notes.txt")});
    read = StringOf(CallBuiltin(self, "file_read_string", {}));
    CallBuiltin(self, "file_close", {});
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(read, "shipped and mine");
  std::vector<std::string> saved = FilesBelow(data.path);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(ReadText(data / saved[0]), "shipped and mine");
  EXPECT_EQ(ReadText((dir / "notes.txt").string()), "shipped");
}

// An archive the game saved and unzips: the entry whose stored bytes no longer match its checksum is left out,
// the others are written, and the game runs on.
TEST_F(GameFilesTest, UnzipLeavesOutADamagedEntry) {
  TempDir data, made;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  std::string archive = made / "pack.zip";
  ziptest::MakeZip(archive, {{"good.txt", "fine level"}, {"bad.txt", "damaged level"}}, {"good.txt", "bad.txt"});
  ziptest::DamageEntry(archive, "bad.txt");
  std::string bytes = ReadText(archive);
  double count = -1, good = -1, bad = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    double b = CallBuiltinReal(self, "buffer_create", {double(bytes.size()), 0, 1});
    for (char c : bytes) CallBuiltinReal(self, "buffer_write", {b, 1, double(uint8_t(c))});
    EXPECT_EQ(CallReal(self, "buffer_save", {R(b), Text("pack.zip")}), 0);
    count = CallReal(self, "zip_unzip", {Text("pack.zip"), Text("out")});
    auto exists = [&](const char* name) {
      RValue v = CallBuiltin(self, "file_exists", {Text(name)});
      double d = RValue_ToReal(&v);
      RValue_Clear(&v);
      return d;
    };
    good = exists("out/good.txt");
    bad = exists("out/bad.txt");
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(good, 1);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(g_Frame, 3);
}

}  // namespace
