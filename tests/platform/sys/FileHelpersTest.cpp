// Tests of the runner's file helpers: name parts, folders and the temporary folder.
#include "platform/sys/FileHelpers.h"
#include "TempDir.h"

#include <gtest/gtest.h>

// Pins down how the runner's file helpers split names, create and delete folders and pick the
// temporary folder. The name cases need no disk; the folder cases work below a TempDir.
TEST(FileHelpers, NameParts) {
  struct Case { const char* name; const char* dir; const char* file; const char* ext; };
  const Case cases[] = {
      {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
      {"noext", "", "noext", ""},
      {"my.folder/file", "my.folder", "file", ".folder/file"},
      {"/root", "", "root", ""},
      {"a\\b/c\\d.txt", "a\\b/c", "d.txt", ".txt"},
      {"C:\\games\\x.win", "C:\\games", "x.win", ".win"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(File_GetDirectory(c.name), c.dir) << c.name;
    EXPECT_EQ(File_GetName(c.name), c.file) << c.name;
    // The extension starts at the last dot of the whole name, even one in a folder:
    // "my.folder/file" gives ".folder/file".
    EXPECT_EQ(File_GetExtension(c.name), c.ext) << c.name;
  }
  EXPECT_EQ(File_GetDrive("C:\\x"), "C:");
  EXPECT_EQ(File_GetDrive("/x"), "");
  std::string s = "dir\\";
  File_StripTrailingBackslash(s);
  EXPECT_EQ(s, "dir");
  // A lone backslash is kept, since stripping it would leave an empty path.
  s.assign(1, '\\');
  File_StripTrailingBackslash(s);
  EXPECT_EQ(s, "\\");
  s = "dir/";
  File_StripTrailingBackslash(s);
  EXPECT_EQ(s, "dir/");
}

TEST(FileHelpers, FoldersCreateAndDelete) {
  TempDir t;
  // A closing backslash is accepted here although the other separators are slashes.
  EXPECT_TRUE(Directory_CreatePath(t.path + "/one/two\\"));
  EXPECT_TRUE(Directory_Exists(t / "one/two"));
  EXPECT_FALSE(Directory_CreatePath(""));
  EXPECT_FALSE(Directory_Create(t / "one"));  // exists already
  WriteText(t / "one/two/ro.txt", "x");
  // Makes sure that one read-only file does not stop the folder delete below.
  zb::sys::SetReadOnly(t / "one/two/ro.txt");
  WriteText(t / "one/a.txt", "x");
  EXPECT_FALSE(File_Exists(t / "one"));
  EXPECT_FALSE(Directory_Exists(t / "one/a.txt"));
  EXPECT_TRUE(File_Exists(t / "one/a.txt"));
  EXPECT_TRUE(Directory_Delete(t / "one"));
  EXPECT_FALSE(Directory_Exists(t / "one"));
  EXPECT_FALSE(Directory_Delete(""));
}

TEST(FileHelpers, TempDirectory) {
  ScopedEnv temp("temp", "/tmp/zbtemp");
  Temp_InitDirectory();
  EXPECT_EQ(Temp_GetDirectory(), "/tmp/zbtemp");
}
