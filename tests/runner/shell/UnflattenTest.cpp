// Tests of the '@' unflattening at start-up.
#include "runner/shell/Unflatten.h"
#include "ShellTestUtil.h"

#include <gtest/gtest.h>


// Only levels@easy@one may move, hence the count of 1. Each other name breaks one rule and must
// stay where it is.
TEST(Unflatten, MovesInsideTheGameFolderOnly) {
  ShellTempDir game, outside;
  WriteText(game / "levels@easy@one", "L1");
  WriteText(game / "plain.txt", "p");
  WriteText(game / ".hidden@x", "h");
  WriteText(game / "ro@x", "r");
  zb::sys::SetReadOnly(game / "ro@x");
  WriteText(game / "..@escape", "e");        // spells a folder above the game folder
  // Would become a/../../escape2: one step down and two up, which ends above the game folder.
  WriteText(game / "a@..@..@escape2", "e");
  // This name and the next two would give an empty path part at the start, the end and the middle.
  WriteText(game / "@lead", "l");
  WriteText(game / "trail@", "t");
  WriteText(game / "a@@b", "d");
  ASSERT_TRUE(zb::sys::MakeSymlink(outside.path, game / "out"));
  WriteText(game / "out@planted", "s");      // would pass through a symlink to elsewhere
  WriteText(game / "keep@same", "new");
  ASSERT_TRUE(zb::sys::MakeDirectories(game / "keep"));
  WriteText(game / "keep/same", "old");

  EXPECT_EQ(UnflattenIncludedFiles(game.path), 1);
  EXPECT_EQ(ReadText(game / "levels/easy/one"), "L1");
  EXPECT_FALSE(zb::sys::FileExists(game / "levels@easy@one"));
  for (const char* stays : {".hidden@x", "ro@x", "..@escape", "a@..@..@escape2", "@lead", "trail@", "a@@b",
                            "out@planted", "keep@same", "plain.txt"})
    EXPECT_TRUE(zb::sys::FileExists(game / stays)) << stays;
  EXPECT_EQ(ReadText(game / "keep/same"), "old");  // never over an existing file
  // The symlink's target must stay empty, which shows that out@planted was not written through it.
  EXPECT_TRUE(zb::sys::ListDirectory(outside.path).empty());
  EXPECT_FALSE(zb::sys::FileExists(zb::sys::AbsolutePath(game.path + "/../escape")));
}

TEST(Unflatten, TheCurrentFolderIsNotTouched) {
  ShellTempDir game, cwd;
  WriteText(cwd / "x@y", "c");
  WriteText(game / "x@y", "g");
  // The current folder holds a file of the same name, so a relative path used by mistake would
  // move the wrong one.
  ScopedCwd in(cwd.path);
  EXPECT_EQ(UnflattenIncludedFiles(game.path), 1);
  EXPECT_TRUE(zb::sys::FileExists(cwd / "x@y"));
  EXPECT_EQ(ReadText(game / "x/y"), "g");
  // An empty folder is refused instead of meaning the current one, and a name without '@' has
  // nothing to split.
  EXPECT_FALSE(UnflattenFile("", "x@y"));
  EXPECT_FALSE(UnflattenFile(game.path, "noat"));
}
