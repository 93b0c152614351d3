// Tests of the save area and the file-name mapping.
#include "platform/sys/LoadSave.h"
#include "platform/sys/ConsoleOut.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Checks how names a game asks for are mapped into its save area or its own folder, and which
// names are refused. The fixture points XDG_DATA_HOME and the current folder at temporary folders,
// so the save area is the data folder plus "/Morvel/". A console tap gathers error output in
// g_errors, which the tests clear and count to tell a refusal said aloud from a quiet one. Later
// tests put links, a FIFO and plain files in the area to check what reads, writes and deletes do
// there.
std::vector<std::string> g_errors;
using zb::sys::ConsoleKind;
using zb::sys::g_ConsoleTap;

// Output of other kinds is dropped, so a count of g_errors is a count of error output. The
// redirection warning arrives under this kind too.
void Tap(ConsoleKind kind, const std::string& text) {
  if (kind == ConsoleKind::Error) g_errors.push_back(text);
}

struct LoadSaveFixture : ::testing::Test {
  // Members are destroyed in reverse order, so the old folder and environment come back before
  // these temporary folders are deleted.
  TempDir data, game, elsewhere;
  std::unique_ptr<ScopedEnv> xdg;
  std::unique_ptr<ScopedCwd> cwd;
  void SetUp() override {
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    cwd = std::make_unique<ScopedCwd>(game.path);
    // The path and name are given after the reset, so that it cannot clear them again.
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("Morvel");
    g_errors.clear();
    g_ConsoleTap = Tap;
  }
  void TearDown() override {
    // The tap is a global that outlives the fixture; left set, later tests in the same program
    // would go on filling g_errors.
    g_ConsoleTap = nullptr;
    LoadSave_Reset();
  }
  std::string Prefix() const { return data.path + "/Morvel/"; }
};
}  // namespace

TEST_F(LoadSaveFixture, FoldersOfTheGame) {
  EXPECT_EQ(GetGameDirectory(), game.path + "/");
  EXPECT_EQ(GetSavePrePend(), Prefix());
}

TEST_F(LoadSaveFixture, WriteMappingTable) {
  LoadSave_SetWorkingDirectory(game.path + "/");
  struct Case { std::string name; std::string expect; };
  // Backslashes become slashes, and a full name below the working directory keeps only its part
  // below it: the game folder's sub/x.txt becomes sub/x.txt in the save area. A name already in
  // the area is not prefixed twice, and "." is the area itself.
  const Case cases[] = {
      {"scores.ini", Prefix() + "scores.ini"},
      {"levels\\easy\\one.lvl", Prefix() + "levels/easy/one.lvl"},
      {game / "sub/x.txt", Prefix() + "sub/x.txt"},
      {Prefix() + "already.txt", Prefix() + "already.txt"},
      {".", Prefix()},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadSave_SaveFileName(c.name), c.expect) << c.name;
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(LoadSaveFixture, HostileWriteNamesAreRefused) {
  // In "a/../../escape.txt" the first ".." only cancels "a"; the second one climbs out, so looking
  // at the start of a name is not enough.
  const std::string cases[] = {
      "../escape.txt", "a/../../escape.txt", "..\\..\\escape.txt", "..", elsewhere / "x.txt", "/etc/passwd",
      game.path + "x/sibling.txt",  // shares the folder name as a prefix only
  };
  for (const auto& name : cases) {
    // Cleared for each name, so the count of one below belongs to this name alone.
    g_errors.clear();
    EXPECT_EQ(LoadSave_SaveFileName(name), "") << name;
    ASSERT_EQ(g_errors.size(), 1u) << name;
    EXPECT_NE(g_errors[0].find("Error! not allowing save with filename '"), std::string::npos);
  }
  EXPECT_FALSE(LoadSave_WriteSaveFile("../escape.txt", "x", 1));
  // The current folder is the game folder, so this is where the refused name would have landed had
  // it been used as given.
  EXPECT_FALSE(zb::sys::FileExists(zb::sys::AbsolutePath(game.path + "/../escape.txt")));
  EXPECT_EQ(LoadSave_SaveFileName(""), "");
}

TEST_F(LoadSaveFixture, AbsoluteNameOutsideIsExactText) {
  std::string name = elsewhere / "x.txt";
  LoadSave_SaveFileName(name);
  ASSERT_EQ(g_errors.size(), 1u);
  // The whole text is compared: this message ends without a line break, while the redirection
  // warning has one.
  EXPECT_EQ(g_errors[0], "Error! not allowing save with filename '" + name + "'.");
}

// Reads and existence checks map quietly: a name they cannot use is absent, not a refused save.
TEST_F(LoadSaveFixture, ReadsOfRefusedNamesPrintNothing) {
  std::vector<uint8_t> bytes;
  // The literals are wrapped in std::string because a braced list in a range-for needs one element
  // type, and TempDir's operator/ yields std::string.
  for (const std::string& name : {std::string("/etc/passwd"), elsewhere / "x.txt", std::string("../up.txt")}) {
    EXPECT_FALSE(LoadSave_SaveFileExists(name)) << name;
    EXPECT_FALSE(LoadSave_ReadSaveFile(name, bytes)) << name;
  }
  LoadSave_SetGameName("");  // no save area yet (before the header is read)
  EXPECT_FALSE(LoadSave_SaveFileExists("options.ini"));
  EXPECT_FALSE(LoadSave_ReadSaveFile("options.ini", bytes));
  // The message after << is evaluated only when the check fails, so g_errors[0] is not read from
  // an empty vector.
  EXPECT_TRUE(g_errors.empty()) << g_errors[0];
  // A write is still refused aloud.
  EXPECT_EQ(LoadSave_SaveFileName("options.ini"), "");
  EXPECT_EQ(g_errors.size(), 1u);
}

// A FIFO is no file: asking about it answers at once instead of blocking on the open.
TEST_F(LoadSaveFixture, AFifoIsNotAFile) {
  std::string fifo = Prefix() + "pipe";
  // mkfifo makes no parent folders, so the save area has to exist first.
  ASSERT_TRUE(zb::sys::MakeDirectories(Prefix()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(LoadSave_FileExists(fifo));
  EXPECT_FALSE(LoadSave_SaveFileExists("pipe"));
}

TEST_F(LoadSaveFixture, EmptyPrefixIsRefused) {
  // None of these can be one plain folder name: "." would make the shared data folder itself the
  // save area, ".." the folder above it, and a separator of either kind would nest it.
  const char* names[] = {"", ".", "..", "a/b", "a\\b"};
  for (const char* n : names) {
    LoadSave_SetGameName(n);
    g_errors.clear();
    EXPECT_EQ(GetSavePrePend(), "") << n;
    EXPECT_EQ(LoadSave_SaveFileName("scores.ini"), "") << n;
    EXPECT_EQ(g_errors.size(), 1u);
  }
}

TEST_F(LoadSaveFixture, WriteListAndParentFolder) {
  std::string picked = elsewhere / "picked.txt";
  // An entry naming one file lets that full name through unchanged.
  LoadSave_AddWriteListEntry(picked);
  EXPECT_EQ(LoadSave_SaveFileName(picked), picked);
  EXPECT_TRUE(g_errors.empty());  // silent outside the areas
  // With the game folder on the list a relative name still goes to the save area, but now the
  // redirection is reported.
  LoadSave_AddWriteListEntry(game.path + "/");
  EXPECT_EQ(LoadSave_SaveFileName("a.txt"), Prefix() + "a.txt");
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "Warning! Save location - redirected to: '" + Prefix() + "a.txt'\n");
  // The parent folder lies beside the save area, not in it, and names below it are kept as they
  // are.
  LoadSave_SetParentFolder(data.path + "/Parent/");
  EXPECT_EQ(LoadSave_SaveFileName(data.path + "/Parent/p.sav"), data.path + "/Parent/p.sav");
}

TEST_F(LoadSaveFixture, BundleMapping) {
  // Current folder is the game folder: the full name.
  EXPECT_EQ(LoadSave_BundleFileName("data\\level.txt"), game.path + "/data/level.txt");
  // Current folder elsewhere: re-rooted at the game folder.
  {
    // The inner block ends this change of folder, which puts the game folder back.
    ScopedCwd other(elsewhere.path);
    // The double slash is expected: the game directory already ends in one before the name is
    // joined on.
    EXPECT_EQ(LoadSave_BundleFileName("data/level.txt"), game.path + "//data/level.txt");
    EXPECT_EQ(LoadSave_BundleFileName("/etc/passwd"), "");
    EXPECT_EQ(LoadSave_BundleFileName("../x"), "");
    // The same full name was refused two checks earlier; the read list entry alone makes the
    // difference.
    LoadSave_AddReadListEntry("/etc/passwd");
    EXPECT_EQ(LoadSave_BundleFileName("/etc/passwd"), "/etc/passwd");
  }
}

TEST_F(LoadSaveFixture, WriteReadDeleteInTheSaveArea) {
  const std::string text = "hello";
  // Neither folder exists yet, so the write has to make both, after turning the backslashes into
  // separators.
  ASSERT_TRUE(LoadSave_WriteSaveFile("deep\\er\\f.txt", text.data(), text.size()));
  EXPECT_EQ(ReadText(Prefix() + "deep/er/f.txt"), "hello");
  EXPECT_TRUE(LoadSave_SaveFileExists("deep/er/f.txt"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(LoadSave_ReadSaveFile("deep/er/f.txt", back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "hello");
  EXPECT_TRUE(LoadSave_DeleteSaveFile("deep/er/f.txt"));
  EXPECT_FALSE(LoadSave_SaveFileExists("deep/er/f.txt"));
  EXPECT_FALSE(LoadSave_SaveFileExists("deep"));  // a folder is no file

  WriteText(game / "empty.txt", "");
  // Filled beforehand to show that reading an empty file succeeds and also clears what the vector
  // held.
  std::vector<uint8_t> empty{1, 2};
  EXPECT_TRUE(LoadSave_ReadBundleFile("empty.txt", empty));
  EXPECT_TRUE(empty.empty());
}

// A link inside the save area never leads a write or a delete out of it.
TEST_F(LoadSaveFixture, LinksInsideTheSaveAreaAreNotFollowedForWrites) {
  ASSERT_TRUE(zb::sys::MakeDirectories(Prefix() + "real"));
  WriteText(elsewhere / "victim.txt", "untouched");
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, Prefix() + "Level"));
  // This link sits below a real folder, so checking only the first part of a path would miss it.
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, Prefix() + "real/deeper"));
  const std::string text = "x";
  // In order: an existing file behind a link, a new file, a new folder that would have to be made,
  // and a link one level further down.
  const char* names[] = {"Level/victim.txt", "Level/new.txt", "Level/sub/new.txt", "real/deeper/victim.txt"};
  for (const char* name : names) {
    g_errors.clear();
    EXPECT_FALSE(LoadSave_WriteSaveFile(name, text.data(), text.size())) << name;
    EXPECT_FALSE(LoadSave_DeleteSaveFile(name)) << name;
    EXPECT_FALSE(g_errors.empty()) << name;
  }
  EXPECT_EQ(ReadText(elsewhere / "victim.txt"), "untouched");
  EXPECT_FALSE(zb::sys::FileExists(elsewhere / "new.txt"));
  EXPECT_FALSE(zb::sys::DirectoryExists(elsewhere / "sub"));
  // A link in the file's own place is replaced by the file, its target left alone.
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere / "victim.txt", Prefix() + "slot.sav"));
  EXPECT_TRUE(LoadSave_WriteSaveFile("slot.sav", text.data(), text.size()));
  EXPECT_FALSE(zb::sys::IsSymlink(Prefix() + "slot.sav"));
  EXPECT_EQ(ReadText(Prefix() + "slot.sav"), "x");
  EXPECT_EQ(ReadText(elsewhere / "victim.txt"), "untouched");
}

TEST_F(LoadSaveFixture, AFailedWriteSaysWhy) {
  ASSERT_TRUE(zb::sys::MakeDirectories(Prefix()));
  // A plain file stands where the parent folder should be, so the write fails with the system's
  // "Not a directory", which ends the message.
  WriteText(Prefix() + "plain", "a file where a folder is wanted");
  const std::string text = "x";
  EXPECT_FALSE(LoadSave_WriteSaveFile("plain/slot.sav", text.data(), text.size()));
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "Error! could not write the file '" + Prefix() + "plain/slot.sav': Not a directory\n");
}

TEST(LoadSaveHome, SaveAreaBelowTheCurrentFolderKeepsItsNames) {
  TempDir home;
  ScopedEnv xdg("XDG_DATA_HOME", home.path + "/.local/share");
  ScopedCwd cwd(home.path);
  LoadSave_Reset();
  LoadSave_SetGameName("G");
  // This name is below both the current folder and the save area. Were the current folder stripped
  // first, it would become .local/share/G/slot1.sav and be prefixed a second time.
  std::string inArea = home.path + "/.local/share/G/slot1.sav";
  EXPECT_EQ(LoadSave_SaveFileName(inArea), inArea);
  EXPECT_EQ(LoadSave_SaveFileName("slot1.sav"), inArea);
  // Without the fixture there is no TearDown, so the test clears the shared settings itself.
  LoadSave_Reset();
}

TEST_F(LoadSaveFixture, LinksOnTheWayAndTheSaveAreaItself) {
  ASSERT_TRUE(zb::sys::MakeDirectories(Prefix() + "real/deeper"));
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, Prefix() + "link"));
  // The target is never created; a link that leads nowhere still counts as a link.
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere / "f.txt", Prefix() + "real/file-link"));
  struct Case {
    std::string path;
    bool link;
  } cases[] = {
      {Prefix() + "real/deeper/x.txt", false},
      {Prefix() + "real/", false},
      {Prefix() + "link", true},
      {Prefix() + "link/", true},
      {Prefix() + "link/x.txt", true},
      {Prefix() + "real/file-link", true},
      {elsewhere / "x.txt", false},  // not in the save area: not this rule's business
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadSave_LinkOnTheWay(c.path), c.link) << c.path;
  struct Root {
    std::string path;
    bool root;
  } roots[] = {{Prefix(), true}, {data.path + "/Morvel", true}, {Prefix() + "real", false}, {data.path, false}};
  // The save area's own folder is recognised with or without its final slash; folders below and
  // above it are not.
  for (const Root& r : roots) EXPECT_EQ(LoadSave_IsSaveRoot(r.path), r.root) << r.path;
}
