// The game's binding to its file-system library, through the running program and the real nsfs.dll.
#include <gtest/gtest.h>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Calls the game's FS_ scripts and checks their results, partly against the save files themselves.
// SetUp runs FS_init first, because the tests rely on the bindings it makes. Each test has its own
// Game, and files are written through the scripts or put in place by the harness, then read back
// from the other side.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.started()); game.Script("FS_init"); }
  harness::Game game;
};

TEST_F(FileSystemTest, EveryFunctionIsBound) {
  for (const char* name : {"dll_file_text_open_write", "dll_file_text_write_string", "dll_file_text_open_read",
                           "dll_file_text_read_string", "dll_file_text_close", "dll_file_exists",
                           "dll_file_find_first", "dll_file_find_next"})
    EXPECT_GE(game.Global(name).real(), 0) << name;
}

TEST_F(FileSystemTest, LinesWrittenAreReadBackInOrder) {
  Value h = game.Script("FS_file_text_open_write", {"Settings.dat"});
  ASSERT_GE(h.real(), 0);
  // Each write ends its own line, so three calls give three lines, and the quotes are stored as
  // they are.
  for (const char* line : {"1", "0.5", "text / with \"quotes\""}) game.Script("FS_file_text_write_string", {h, line});
  EXPECT_GT(game.Script("FS_file_text_close", {h}).real(), 0);
  EXPECT_EQ(game.ReadSave("Settings.dat"), "1\n0.5\ntext / with \"quotes\"\n");

  Value r = game.Script("FS_file_text_open_read", {"Settings.dat"});
  // Each read returns the next line without its line end, so the order of these calls matters.
  EXPECT_EQ(game.Script("FS_file_text_read_string", {r}).text(), "1");
  EXPECT_EQ(game.Script("FS_file_text_read_string", {r}).text(), "0.5");
  EXPECT_EQ(game.Script("FS_file_text_read_string", {r}).text(), "text / with \"quotes\"");
  game.Script("FS_file_text_close", {r});
}

TEST_F(FileSystemTest, ExistsFindAndTheDoNothingWrapper) {
  // Asked before any file is written under Level, so both the check and the search start with
  // nothing to find.
  EXPECT_LE(game.Script("FS_file_exists", {"Level/none.json"}).real(), 0.5);
  EXPECT_EQ(game.Script("FS_file_find_first", {"Level/*.json"}).text(), "");
  // Written before a.json, so finding a.json first shows that results don't follow the order of
  // writing.
  game.WriteSave("Level/b.json", "{ }\n");
  game.WriteSave("Level/a.json", "{ }\n");
  EXPECT_GT(game.Script("FS_file_exists", {"Level/a.json"}).real(), 0.5);
  EXPECT_EQ(game.Script("FS_file_find_first", {"Level/*.json"}).text(), "a.json");
  // Takes no argument, as it carries on the search begun by FS_file_find_first.
  EXPECT_EQ(game.Script("FS_file_find_next").text(), "b.json");
  EXPECT_EQ(game.Script("FS_file_find_next").text(), "");
  Value r = game.Script("FS_file_text_writeln", {"anything"});
  EXPECT_TRUE(r.isNumber());
  EXPECT_EQ(r.real(), 0);
}

}  // namespace
