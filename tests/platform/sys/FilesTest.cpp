// Tests of the file-system helpers.
#include "platform/sys/Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace zb::sys;

// Exercises the file-system helpers on real files: wildcards, listing, renaming, tree deletion,
// atomic writes and path folding. Most tests build a small tree in a TempDir with Touch, call one
// helper and then look at the disk as well as the return value. The link tests use a second
// TempDir as the outside world, whose contents must come through unchanged.
static void Touch(const std::string& p, const std::string& text = "x") {
  FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

TEST(Files, WildcardTable) {
  struct Case { const char* pat; const char* name; bool match; };
  const Case cases[] = {
      {"*", "abc", true},        {"*.*", "noext", true},   {"*.ini", "a.ini", true},
      {"*.ini", "a.ini.bak", false}, {"a?c", "abc", true}, {"a?c", "ac", false},
      {"*b*", "abc", true},      {"*b*", "acd", false},    {"a*", "", false},
      {"", "", true},
  };
  // The table follows DOS habits in one point: "*.*" also matches a name without a dot. A star may
  // stand for nothing, but "a*" still needs its a.
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST(Files, ListMakeRenameDelete) {
  TempDir t;
  Touch(t / "a.ini");
  Touch(t / "b.txt");
  ASSERT_TRUE(MakeDirectories(t / "sub/deeper/still"));
  EXPECT_TRUE(DirectoryExists(t / "sub/deeper"));
  EXPECT_FALSE(FileExists(t / "sub"));
  EXPECT_FALSE(DirectoryExists(t / "a.ini"));

  auto ini = ListDirectory(t.path, "*.ini");
  ASSERT_EQ(ini.size(), 1u);
  EXPECT_EQ(ini[0].name, "a.ini");
  EXPECT_TRUE(ini[0].isFile);
  auto all = ListDirectory(t.path, "*.*");
  // Two files and the folder sub; the folders inside sub are not listed, so the listing goes one
  // level deep.
  EXPECT_EQ(all.size(), 3u);

  EXPECT_TRUE(RenameNoReplace(t / "a.ini", t / "c.ini"));
  EXPECT_FALSE(RenameNoReplace(t / "b.txt", t / "c.ini"));  // target exists
  // The refused rename must leave its source in place too.
  EXPECT_TRUE(FileExists(t / "b.txt"));
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(t / "c.ini", data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "x");
}

TEST(Files, DeleteTreeTakesReadOnlyFilesAndSparesSymlinkTargets) {
  TempDir t, outside;
  Touch(outside / "keep.txt");
  ASSERT_TRUE(MakeDirectories(t / "tree/inner"));
  Touch(t / "tree/inner/ro.txt");
  chmod((t / "tree/inner/ro.txt").c_str(), 0444);
  // A delete that followed this link would empty the outside folder, which the check on keep.txt
  // would show.
  ASSERT_EQ(symlink(outside.path.c_str(), (t / "tree/link").c_str()), 0);
  EXPECT_TRUE(DeleteTree(t / "tree"));
  EXPECT_FALSE(DirectoryExists(t / "tree"));
  EXPECT_TRUE(FileExists(outside / "keep.txt"));
  EXPECT_FALSE(DeleteTree(t / "missing"));
}

TEST(Files, WriteFileAtomicReplacesAndLeavesNoTemporary) {
  TempDir t;
  Touch(t / "f.ini", "old contents");
  const std::string text = "new";
  ASSERT_TRUE(WriteFileAtomic(t / "f.ini", text.data(), text.size()));
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(t / "f.ini", data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "new");
  // A single entry means that the temporary file is gone as well as the old contents.
  EXPECT_EQ(ListDirectory(t.path).size(), 1u);
  EXPECT_FALSE(WriteFileAtomic(t / "nofolder/f.ini", text.data(), text.size()));
}

// A link planted where the temporary file goes is never written through.
TEST(Files, WriteFileAtomicNeverFollowsALinkAtItsTemporaryName) {
  TempDir t, outside;
  Touch(outside / "victim.txt", "untouched");
  const std::string target = t / "f.ini";
  // Repeats the helper's naming, the target plus .tmp and the process id. If that naming changes,
  // this line must change with it, or the link no longer lies in the way and the test proves
  // nothing.
  const std::string planted = target + ".tmp" + std::to_string(getpid());
  ASSERT_EQ(symlink((outside / "victim.txt").c_str(), planted.c_str()), 0);
  const std::string text = "new";
  ASSERT_TRUE(WriteFileAtomic(target, text.data(), text.size()));
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(outside / "victim.txt", data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "untouched");
  ASSERT_TRUE(ReadWholeFile(target, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "new");
  EXPECT_TRUE(IsSymlink(planted));  // left as it was
}

TEST(Files, WritesBelowAFolderNeverLeaveIt) {
  TempDir t, outside;
  const std::string root = t / "area";
  const std::string text = "x";
  // Not even the root exists at this point, so the call has to make area, a and b.
  ASSERT_TRUE(WriteFileAtomicBelow(root, "a/b/c.txt", text.data(), text.size()));  // folders made
  EXPECT_TRUE(FileExists(root + "/a/b/c.txt"));
  EXPECT_TRUE(WriteFileAtomicBelow(root, "./a//d.txt", text.data(), text.size()));
  EXPECT_TRUE(FileExists(root + "/a/d.txt"));
  // From here on a/link is a folder inside the area that leads out of it.
  ASSERT_EQ(symlink(outside.path.c_str(), (root + "/a/link").c_str()), 0);
  struct Case { const char* relative; };
  // Covers climbing out with dots, directly and after a valid folder, passing through the link,
  // and names that have no file part.
  const Case refused[] = {{"../x.txt"}, {"a/../../x.txt"}, {"a/link/x.txt"}, {"a/link/new/x.txt"}, {""}, {"a/"},
                          {"."}};
  for (const Case& c : refused) {
    EXPECT_FALSE(WriteFileAtomicBelow(root, c.relative, text.data(), text.size())) << c.relative;
    EXPECT_FALSE(DeleteFileBelow(root, c.relative)) << c.relative;
  }
  // Return values alone would miss a helper that fails late: for a/link/new/x.txt it could already
  // have made the folder new outside.
  EXPECT_TRUE(ListDirectory(outside.path).empty());
  EXPECT_EQ(FirstLinkBelow(root, "a/link/new/x.txt"), root + "/a/link");
  EXPECT_EQ(FirstLinkBelow(root, "a/b/c.txt"), "");
  EXPECT_EQ(FirstLinkBelow(root, "a/link"), "");  // the file's own place is no folder on the way
  EXPECT_TRUE(DeleteFileBelow(root, "a/b/c.txt"));
  EXPECT_FALSE(FileExists(root + "/a/b/c.txt"));
  EXPECT_FALSE(DeleteFileBelow(root, "a/b"));  // a folder is not deleted as a file
  EXPECT_TRUE(DeleteFileBelow(root, "a/link"));  // the link itself goes, its target stays
  EXPECT_TRUE(DirectoryExists(outside.path));
}

TEST(Files, AbsolutePathFoldsDots) {
  // The .. takes b away, the single dot and the closing slash are dropped, which leaves /a/c/d.
  EXPECT_EQ(AbsolutePath("/a/b/../c/./d/"), "/a/c/d");
  // Climbing above the root stays at the root.
  EXPECT_EQ(AbsolutePath("/../.."), "/");
  EXPECT_EQ(AbsolutePath("x"), CurrentDirectory() + "/x");
  EXPECT_FALSE(ExecutablePath().empty());
  EXPECT_EQ(ExecutablePath()[0], '/');
}
