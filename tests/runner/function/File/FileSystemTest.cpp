// The file-system built-ins: searches with attributes, tests, deletes, renames, copies, folders and refusals.
#include <string>
#include <vector>

#include "runner/function/Function_Services.h"
#include "tests/runner/function/File/FileFixture.h"

namespace {

using filetest::FileTest;
using filetest::Num;

// Exercises the file-system built-ins over two places: a save area that can be written and a
// bundle that is only read. Tests lay out files with PutSaved and PutBundled, call a built-in,
// then look at the disk directly to see what really changed. Searches share one current state
// between file_find_first, file_find_next and file_find_close, so a new search must begin with
// file_find_first. The later tests try paths that climb out of the save area or pass through a
// symbolic link, and check that files there stay as they were.
class FileSystemTest : public FileTest {
 protected:
  // Every name of a search, up to the empty string that ends it.
  std::vector<std::string> Find(const char* mask, double attributes) {
    std::vector<std::string> names;
    std::string name = Text(Call("file_find_first", {Str(mask), Num(attributes)}));
    // The guard stops after 100 names, so a search that never returns the empty text fails a
    // comparison instead of hanging the test.
    for (int guard = 0; !name.empty() && guard < 100; ++guard) {
      names.push_back(name);
      name = Text(Call("file_find_next", {}));
    }
    return names;
  }
  double Exists(const char* name) { return Real("file_exists", {Str(name)}); }
};

using Names = std::vector<std::string>;

TEST_F(FileSystemTest, SearchesJoinTheSaveAreaAndTheBundleWithoutDuplicates) {
  PutSaved("Level/b.json", "");
  PutSaved("Level/a.json", "");
  PutBundled("Level/b.json", "");
  PutBundled("Level/c.json", "");
  PutSaved("Level/readme.txt", "");
  // b.json is in both places but is listed once, and the joined list is in name order although
  // b.json was created before a.json.
  EXPECT_EQ(Find("Level/*.json", 0), (Names{"a.json", "b.json", "c.json"}));
  // Asking again after the end keeps giving empty text.
  EXPECT_EQ(Text(Call("file_find_next", {})), "");
  EXPECT_EQ(Find("Level/*.png", 0), Names{});
  EXPECT_EQ(Find("Nowhere/*", 0), Names{});
}

TEST_F(FileSystemTest, AttributesChooseWhatASearchLists) {
  PutSaved("d/plain.txt", "");
  PutSaved("d/locked.txt", "");
  PutSaved("d/.hidden", "");
  // The read-only mark gives locked.txt bit 1, and the leading dot gives .hidden bit 2.
  zb::sys::SetReadOnly(SavePath("d/locked.txt"));
  zb::sys::MakeDirectories(SavePath("d/sub"));
  struct Case {
    double attributes;
    Names names;
  } cases[] = {
      {0, {".hidden", "locked.txt", "plain.txt"}},
      {16, {".hidden", "locked.txt", "plain.txt", "sub"}},
      {16.9, {".hidden", "locked.txt", "plain.txt", "sub"}},
      {1, {"locked.txt"}},
      {2, {".hidden"}},
      {17, {"locked.txt", "sub"}},
      {4, {}},
  };
  // With 0 every file is listed, whatever its marks, but no folder. Bits 1 and 2 narrow the files
  // to those that carry the mark, and 16 adds folders: 17 is 16 + 1 and lists locked.txt and sub,
  // not plain.txt. A fraction is dropped, so 16.9 acts as 16.
  for (const Case& c : cases) EXPECT_EQ(Find("d/*", c.attributes), c.names) << c.attributes;
  struct Attr {
    const char* name;
    double bits;
  } attrs[] = {{"d/plain.txt", 32}, {"d/locked.txt", 33}, {"d/.hidden", 34}, {"d/none.txt", 0}};
  // Each existing file here carries 32, with its marks added: 32 + 1 = 33 for locked.txt and 32 +
  // 2 = 34 for .hidden. A missing file gives 0.
  for (const Attr& a : attrs) EXPECT_EQ(Real("file_attributes", {Str(a.name), Num(0)}), a.bits) << a.name;
}

TEST_F(FileSystemTest, SearchesEndAndCloseCleanly) {
  // No search has begun in this test yet, and asking for the next name must still give empty text.
  EXPECT_EQ(Text(Call("file_find_next", {})), "");
  PutSaved("one.txt", "");
  EXPECT_EQ(Text(Call("file_find_first", {Str("*.txt"), Num(0)})), "one.txt");
  Call("file_find_close", {});
  EXPECT_EQ(Text(Call("file_find_next", {})), "");
  // A file made after the search began is not seen.
  EXPECT_EQ(Text(Call("file_find_first", {Str("*.txt"), Num(0)})), "one.txt");
  PutSaved("two.txt", "");
  // The names are fixed when file_find_first runs, so two.txt is not reported although it matches
  // the mask.
  EXPECT_EQ(Text(Call("file_find_next", {})), "");
}

TEST_F(FileSystemTest, ExistsLooksInBothPlaces) {
  PutSaved("s.txt", "");
  PutBundled("b.txt", "");
  zb::sys::MakeDirectories(SavePath("folder"));
  struct Case {
    const char* name;
    double exists;
  } cases[] = {{"s.txt", 1}, {"b.txt", 1}, {"n.txt", 0}, {"folder", 0}, {"", 0}};
  // A folder does not count as a file, and the empty name finds nothing.
  for (const Case& c : cases) EXPECT_EQ(Exists(c.name), c.exists) << c.name;
  // A full path into the bundle is accepted for this test as well as a relative name.
  EXPECT_EQ(Exists((game / "b.txt").c_str()), 1);
}

TEST_F(FileSystemTest, DeleteActsOnTheSaveAreaOnly) {
  PutSaved("s.txt", "");
  PutBundled("b.txt", "shipped");
  EXPECT_EQ(Real("file_delete", {Str("s.txt")}), 1);
  EXPECT_FALSE(SavedExists("s.txt"));
  // A file outside the save area gives undefined rather than 0, the same answer as for a name that
  // exists nowhere.
  EXPECT_EQ(Call("file_delete", {Str("b.txt")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("file_delete", {Str("n.txt")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(ReadText(BundlePath("b.txt")), "shipped");
}

TEST_F(FileSystemTest, RenameMovesWithinTheSaveAreaAndNeverReplaces) {
  PutSaved("old.txt", "old");
  PutSaved("taken.txt", "taken");
  PutBundled("b.txt", "");
  // The target exists, so the call gives 0 and both files stay; old.txt is still there to be
  // renamed below.
  EXPECT_EQ(Real("file_rename", {Str("old.txt"), Str("taken.txt")}), 0);
  EXPECT_EQ(Saved("taken.txt"), "taken");
  EXPECT_EQ(Real("file_rename", {Str("old.txt"), Str("new.txt")}), 1);
  EXPECT_EQ(Saved("new.txt"), "old");
  EXPECT_FALSE(SavedExists("old.txt"));
  // The target would lie one level above the save area.
  EXPECT_EQ(Real("file_rename", {Str("new.txt"), Str("../out.txt")}), 0);
  // A source that is only in the bundle gives undefined, while a refused target for a saved source
  // gives 0.
  EXPECT_EQ(Call("file_rename", {Str("b.txt"), Str("c.txt")}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(zb::sys::FileExists(BundlePath("b.txt")));
}

TEST_F(FileSystemTest, CopyReadsEitherPlaceAndWritesTheSaveArea) {
  PutBundled("b.txt", "from bundle");
  PutSaved("s.txt", "from save");
  // Success is 0 here, unlike delete and rename, which give 1. The missing folder Copies is
  // created on the way.
  EXPECT_EQ(Real("file_copy", {Str("b.txt"), Str("Copies/b2.txt")}), 0);
  EXPECT_EQ(Saved("Copies/b2.txt"), "from bundle");
  // The target has the name of a bundled file, yet the write goes to the save area and the bundled
  // file keeps its content. Unlike rename, copy does not need the target to be free.
  EXPECT_EQ(Real("file_copy", {Str("s.txt"), Str("b.txt")}), 0);
  EXPECT_EQ(Saved("b.txt"), "from save");
  EXPECT_EQ(ReadText(BundlePath("b.txt")), "from bundle");
  EXPECT_EQ(Real("file_copy", {Str("missing.txt"), Str("x.txt")}), -1);
  EXPECT_EQ(Console(), "Unable to open source file missing.txt\n");
  console.text.clear();
  EXPECT_EQ(Real("file_copy", {Str("s.txt"), Str("../x.txt")}), -1);
  EXPECT_EQ(Console(), "Unable to open destination file ../x.txt\n");
}

TEST_F(FileSystemTest, FoldersAreCreatedTestedAndDestroyedInTheSaveArea) {
  EXPECT_EQ(Real("directory_exists", {Str("Level")}), 0);
  EXPECT_EQ(Real("directory_create", {Str("Level/Sub")}), 1);
  // Creating a folder that already exists still counts as success.
  EXPECT_EQ(Real("directory_create", {Str("Level/Sub")}), 1);
  EXPECT_TRUE(zb::sys::DirectoryExists(SavePath("Level/Sub")));
  EXPECT_EQ(Real("directory_exists", {Str("Level")}), 1);
  zb::sys::MakeDirectories(BundlePath("Shipped"));
  EXPECT_EQ(Real("directory_exists", {Str("Shipped")}), 1);
  PutSaved("Level/Sub/locked.txt", "");
  zb::sys::SetReadOnly(SavePath("Level/Sub/locked.txt"));
  // The whole tree goes, including the nested folder and the read-only file in it.
  Call("directory_destroy", {Str("Level")});
  EXPECT_FALSE(zb::sys::DirectoryExists(SavePath("Level")));
  // A bundled folder is visible to directory_exists but cannot be destroyed.
  Call("directory_destroy", {Str("Shipped")});
  EXPECT_TRUE(zb::sys::DirectoryExists(BundlePath("Shipped")));
  EXPECT_EQ(Real("directory_create", {Str("../Escaped")}), 0);
  EXPECT_FALSE(zb::sys::DirectoryExists(data / "Escaped"));
}

TEST_F(FileSystemTest, DestroyingTheSaveAreaItselfIsRefused) {
  PutSaved("keep.txt", "mine");
  // Each of these names leads to the save area itself or to a folder above it. "Level/.." and
  // "x/../.." do so only once the dots are resolved, so a check of the raw text would miss them.
  for (const char* name : {"", ".", "..", "./", "Level/..", "x/../.."}) {
    Call("directory_destroy", {Str(name)});
    EXPECT_EQ(Saved("keep.txt"), "mine") << name;
  }
  // The save area is refused under its full path too, not just under relative names.
  Call("directory_destroy", {Str(SaveArea().c_str())});
  EXPECT_EQ(Saved("keep.txt"), "mine");
}

TEST_F(FileSystemTest, SymbolicLinksInTheSaveAreaAreNotFollowed) {
  TempDir elsewhere;
  WriteText(elsewhere / "theirs.txt", "theirs");
  // The link is inside the save area but its target is a separate temporary folder, so a change
  // made through it would land outside.
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, SavePath("link")));
  EXPECT_EQ(Real("directory_create", {Str("link/new")}), 0);
  EXPECT_FALSE(zb::sys::DirectoryExists(elsewhere / "new"));
  // Whatever happens to the link itself, the file in the folder behind it must survive.
  Call("directory_destroy", {Str("link")});
  EXPECT_EQ(ReadText(elsewhere / "theirs.txt"), "theirs");
  // A path through the link gives 0, whereas a missing file gives undefined in the delete test
  // above.
  EXPECT_EQ(Real("file_delete", {Str("link/theirs.txt")}), 0);
  EXPECT_EQ(ReadText(elsewhere / "theirs.txt"), "theirs");
  PutSaved("mine.txt", "mine");
  EXPECT_EQ(Real("file_rename", {Str("mine.txt"), Str("link/mine.txt")}), 0);
  EXPECT_FALSE(zb::sys::FileExists(elsewhere / "mine.txt"));
  EXPECT_EQ(Real("file_copy", {Str("mine.txt"), Str("link/copy.txt")}), -1);
  EXPECT_FALSE(zb::sys::FileExists(elsewhere / "copy.txt"));
  double h = Real("file_text_open_write", {Str("link/t.txt")});
  EXPECT_EQ(h, -1);
  // file_open_write keeps its file inside the runner instead of returning a handle, so the test
  // goes through write and close and then checks that nothing appeared behind the link.
  Call("file_open_write", {Str("link/single.txt")});
  Call("file_write_string", {Str("x")});
  Call("file_close", {});
  EXPECT_FALSE(zb::sys::FileExists(elsewhere / "single.txt"));
}

}  // namespace
