// zip_unzip and load_csv: extraction into the save area (entries that would leave it refused) and CSV grids.
#include <filesystem>
#include <set>

#include "runner/core/Code/Core_Services.h"
#include "tests/platform/sys/ZipFiles.h"
#include "tests/runner/function/File/FileFixture.h"

namespace {

using namespace filetest;
using ziptest::DamageEntry;
using ziptest::MakeZip;

// Runs the zip and CSV built-ins on small files made in the temporary save area or bundle, then
// checks return values, console lines and the files or grids that result. The CSV loader reaches
// grids through hooks in g_CoreServices, which are global, so the fixture points them at the
// DsGrid functions for each test and puts the old ones back afterwards. The unzip tests compare
// the complete list of files in the save area, so a file written in the wrong place there fails
// them too.
class ArchiveTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // The old hooks must be copied before the lines below overwrite them, or TearDown would have
    // nothing to restore.
    saved = g_CoreServices.csvGrid;
    g_CoreServices.csvGrid.newGrid = DsGrid_New;
    g_CoreServices.csvGrid.getSize = DsGrid_GetSize;
    g_CoreServices.csvGrid.setCell = DsGrid_SetCell;
    g_CoreServices.csvGrid.destroyGrid = DsGrid_Destroy;
  }
  void TearDown() override {
    g_CoreServices.csvGrid = saved;
    FileTest::TearDown();
  }
  // Every file below a folder, relative to it.
  static std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> out;
    // Only regular files are collected, so a folder created without a file in it does not show up
    // in the comparisons.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), folder).string());
    return out;
  }
  CsvGridHooks saved{};
};

TEST_F(ArchiveTest, UnzipWritesTheSafeEntriesUnderTheTarget) {
  MakeZip(SavePath("pack.zip"), {{"a/", ""},
                                 {"a/b.txt", "bee"},
                                 {"nested/deep/c.txt", "sea"},
                                 {"empty.txt", ""},
                                 {"../evil.txt", "x"},
                                 {"a/../../evil2.txt", "x"},
                                 {"/abs.txt", "x"},
                                 {"C:drive.txt", "x"},
                                 {"back\\slash.txt", "x"}});
  // The result counts the entries in the archive, not the files written: the folder entry, the
  // empty file and the five refused names are all part of the 9.
  EXPECT_EQ(Real("zip_unzip", {Str("pack.zip"), Str("out")}), 9);
  EXPECT_EQ(Saved("out/a/b.txt"), "bee");
  EXPECT_EQ(Saved("out/nested/deep/c.txt"), "sea");
  // The list covers the whole save area because "../evil.txt" below "out" would land right beside
  // pack.zip. It also shows that empty.txt, having no bytes, leaves no file.
  EXPECT_EQ(FilesBelow(SaveArea()), (std::set<std::string>{"pack.zip", "out/a/b.txt", "out/nested/deep/c.txt"}));
  EXPECT_NE(Console().find("UNZIP: refusing the entry '../evil.txt'"), std::string::npos);
  EXPECT_NE(Console().find("UNZIP: refusing the entry 'back\\slash.txt'"), std::string::npos);
}

TEST_F(ArchiveTest, UnzipFindsArchivesInTheBundleAndReportsMissingOnes) {
  MakeZip(BundlePath("levels.zip"), {{"one.json", "{}"}});
  EXPECT_EQ(Real("zip_unzip", {Str("levels.zip"), Str("lv")}), 1);
  EXPECT_EQ(Saved("lv/one.json"), "{}");
  // Emptied so that the exact comparison below sees only the lines of the next call.
  console.text.clear();
  EXPECT_EQ(Real("zip_unzip", {Str("none.zip"), Str("lv")}), 0);
  // The archive is looked for in the bundle too, but the message names the save area path.
  EXPECT_EQ(Console(), "Unable to open " + SavePath("none.zip") + " for decompression\n");
  // A file that exists but is no archive gives 0, just like a missing one.
  PutSaved("notzip.zip", "plain text");
  EXPECT_EQ(Real("zip_unzip", {Str("notzip.zip"), Str("lv")}), 0);
}

// A target path too long to write: each entry gives the line, without a line break, and the others go on.
TEST_F(ArchiveTest, UnzipReportsEachEntryItCannotWrite) {
  MakeZip(SavePath("pack.zip"), {{"a.txt", "ay"}, {"b.txt", "bee"}});
  console.text.clear();
  const std::string far(1030, 'd');
  EXPECT_EQ(Real("zip_unzip", {Str("pack.zip"), Str(far.c_str())}), 2);
  EXPECT_EQ(Console(), "UNZIP: Failed to write compressed file entry :o"
                       "UNZIP: Failed to write compressed file entry :o");
  EXPECT_EQ(FilesBelow(SaveArea()), (std::set<std::string>{"pack.zip"}));
}

TEST_F(ArchiveTest, UnzipLeavesOutEntriesThatFailTheirCheck) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "level row " + std::to_string(i) + "\n";
  MakeZip(SavePath("damaged.zip"), {{"good.txt", text}, {"stored.txt", text}, {"packed.txt", text}}, {"stored.txt"});
  DamageEntry(SavePath("damaged.zip"), "stored.txt");
  DamageEntry(SavePath("damaged.zip"), "packed.txt");
  console.text.clear();
  // Damaged entries still count towards the result, so 3 comes back although only good.txt is
  // written.
  EXPECT_EQ(Real("zip_unzip", {Str("damaged.zip"), Str("out")}), 3);
  EXPECT_EQ(FilesBelow(SaveArea()), (std::set<std::string>{"damaged.zip", "out/good.txt"}));
  EXPECT_EQ(Saved("out/good.txt"), text);
  for (const char* name : {"stored.txt", "packed.txt"}) {
    std::string line =
        std::string("UNZIP: the entry '") + name + "' is damaged (it fails its check); it is not written\n";
    EXPECT_NE(Console().find(line), std::string::npos) << Console();
  }
}

TEST_F(ArchiveTest, CsvFilesBecomeGrids) {
  // The first line fixes the width, so the 3 in "1,2,3" is dropped from a grid two wide. A row
  // counts only once its line has ended: "x,y\n1,2" gives a height of 1. Inside quotes a comma is
  // text and two quotes stand for one.
  struct Case {
    const char* name;
    std::string text;
    int w, h;
    std::vector<std::string> cells;  // row by row
  } cases[] = {
      {"two lines", "x,y\n1,2\n", 2, 2, {"x", "y", "1", "2"}},
      {"last line unended", "x,y\n1,2", 2, 1, {"x", "y"}},
      {"CR LF ends", "a,b\r\nc,d\r\n", 2, 2, {"a", "b", "c", "d"}},
      {"quoted comma", "\"a,b\",c\n", 2, 1, {"a,b", "c"}},
      {"doubled quote", "\"say \"\"hi\"\"\",z\n", 2, 1, {"say \"hi\"", "z"}},
      {"longer second line", "a,b\n1,2,3\n", 2, 2, {"a", "b", "1", "2"}},
      {"no trimming", " a , 1\n", 2, 1, {" a ", " 1"}},
  };
  for (const Case& c : cases) {
    PutSaved("t.csv", c.text);
    double grid = Real("load_csv", {Str("t.csv")});
    // Stops the test on a failed load, since the calls below need a valid grid.
    ASSERT_GE(grid, 0) << c.name;
    EXPECT_EQ(Real("ds_grid_width", {Num(grid)}), c.w) << c.name;
    EXPECT_EQ(Real("ds_grid_height", {Num(grid)}), c.h) << c.name;
    // Turns the flat index into column and row: with a width of 2, cell 3 is column 1, row 1.
    for (int i = 0; i < int(c.cells.size()); ++i)
      EXPECT_EQ(Text(Call("ds_grid_get", {Num(grid), Num(i % c.w), Num(i / c.w)})), c.cells[size_t(i)])
          << c.name << " cell " << i;
    Call("ds_grid_destroy", {Num(grid)});
  }
}

TEST_F(ArchiveTest, CsvRefusals) {
  PutBundled("b.csv", "k,v\n");
  double grid = Real("load_csv", {Str("b.csv")});
  EXPECT_GE(grid, 0);
  Call("ds_grid_destroy", {Num(grid)});
  // A missing file gives -1 without an error, while an argument that is no string gives -1 with
  // one. The error list is therefore checked between the two calls.
  EXPECT_EQ(Real("load_csv", {Str("missing.csv")}), -1);
  EXPECT_EQ(dstest::Errors(), "");
  EXPECT_EQ(Real("load_csv", {Num(3)}), -1);
  EXPECT_EQ(dstest::Errors(), "load_csv - parameter should be a filename");
}

}  // namespace
