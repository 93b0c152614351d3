// The file-system library: names kept inside the save area, text files by handle, whole-file replacement and the search.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/nsfs/nsfs.h"
#include "platform/sys/Files.h"
#include "tests/platform/sys/TempDir.h"

namespace {

// Exercises the file library through its C-style calls and checks the results on disk by separate
// means. Before each test the library is attached to a save folder inside a fresh temporary
// directory, and it is detached afterwards, since the attachment is state held by the library and
// not by the fixture. The helpers write, read and search through the library, while In gives the
// real path for looking behind it. Handles are doubles from 1 up, with -1 for failure, and a
// search ends with an empty string.
class NsfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only names the folder without making it. Tests that place files there directly must create
    // it first; opening a file for writing through the library creates it.
    root = top / "Morvel";
    zb_library_attach(root.c_str());
  }
  void TearDown() override { zb_library_attach(nullptr); }

  // Writes the lines through one handle; the close result.
  double WriteLines(const char* name, const std::vector<std::string>& lines) {
    double h = file_text_open_write_ns(name, -1);
    EXPECT_GE(h, 1) << name;
    for (const std::string& l : lines) EXPECT_EQ(file_text_write_line_ns(h, l.c_str()), 1);
    // The close result matters most, as closing is the step that puts the new file in place.
    return file_text_close_ns(h);
  }
  // Count is the number of reads, not of lines in the file. Asking for one more than the file
  // holds shows what a read past the end returns.
  std::vector<std::string> ReadLines(const char* name, int count) {
    double h = file_text_open_read_ns(name, -1);
    EXPECT_GE(h, 1) << name;
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(file_text_read_line_ns(h));
    EXPECT_EQ(file_text_close_ns(h), 1);
    return out;
  }
  std::vector<std::string> FindAll(const char* mask) {
    std::vector<std::string> out;
    // The next call takes no argument: the library remembers the current search, so finish one
    // before starting another.
    for (std::string n = file_find_first_ns(mask); !n.empty(); n = file_find_next_ns()) out.push_back(n);
    return out;
  }
  std::string In(const std::string& name) const { return root + "/" + name; }

  TempDir top;
  std::string root;
};

TEST_F(NsfsTest, LinesComeBackInOrderAndFoldersAreMadeForWriting) {
  EXPECT_EQ(WriteLines("Settings.dat", {"1", "0.5", ""}), 1);
  // The third "" is the empty line that was written and the fourth is the end of the file. The two
  // look alike to a reader, so the raw text is compared as well.
  EXPECT_EQ(ReadLines("Settings.dat", 4), (std::vector<std::string>{"1", "0.5", "", ""}));
  EXPECT_EQ(ReadText(In("Settings.dat")), "1\n0.5\n\n");

  EXPECT_EQ(WriteLines("Level/World 1/a.json", {"{}"}), 1);
  EXPECT_EQ(ReadText(In("Level/World 1/a.json")), "{}\n");
  // '\' separates folders too, and the name reads the same file in a later run.
  EXPECT_EQ(ReadLines("Level\\World 1\\a.json", 1), std::vector<std::string>{"{}"});
  EXPECT_EQ(file_exists_ns("Level/World 1/a.json"), 1);
  // A "." part and a doubled separator drop out of the name, leaving the same file.
  EXPECT_EQ(file_exists_ns("./Level//World 1/a.json"), 1);
}

TEST_F(NsfsTest, ReadingAcceptsBothLineEndsAndALastLineWithoutOne) {
  zb::sys::MakeDirectories(root);
  WriteText(In("crlf.txt"), "first\r\nsecond\nlast");
  // The '\r' is removed with its '\n', and "last" is returned although nothing ends it.
  EXPECT_EQ(ReadLines("crlf.txt", 4), (std::vector<std::string>{"first", "second", "last", ""}));
}

TEST_F(NsfsTest, AWriteReplacesTheOldFileOnlyWhenClosed) {
  ASSERT_EQ(WriteLines("Level/a.json", {"old"}), 1);
  double h = file_text_open_write_ns("Level/a.json", -1);
  ASSERT_GE(h, 1);
  file_text_write_line_ns(h, "new");
  // Closing has not happened yet, so the new text must not be visible under the real name.
  EXPECT_EQ(ReadText(In("Level/a.json")), "old\n");
  EXPECT_EQ(FindAll("Level/*"), std::vector<std::string>{"a.json"});  // the temporary file is not listed
  EXPECT_EQ(file_text_close_ns(h), 1);
  EXPECT_EQ(ReadText(In("Level/a.json")), "new\n");
  // Lists the folder without the library, which would show a leftover temporary file that the
  // library's own search hides.
  EXPECT_EQ(zb::sys::ListDirectory(In("Level")).size(), 1u);
}

TEST_F(NsfsTest, AFailedReplacementKeepsWhatWasThereAndLeavesNoTemporaryFile) {
  zb::sys::MakeDirectories(In("Level/a.json"));  // a folder where the file should go
  double h = file_text_open_write_ns("Level/a.json", -1);
  ASSERT_GE(h, 1);
  file_text_write_line_ns(h, "text");
  // Opening and writing succeed because they do not touch the target; the folder in the way is met
  // only when closing tries the replacement.
  EXPECT_EQ(file_text_close_ns(h), -1);
  EXPECT_TRUE(zb::sys::DirectoryExists(In("Level/a.json")));
  EXPECT_EQ(zb::sys::ListDirectory(In("Level")).size(), 1u);
}

TEST_F(NsfsTest, NamesOutsideTheSaveAreaAreRefused) {
  WriteText(top / "outside.txt", "secret\n");
  // Covers an empty name, absolute paths, climbing out at once or from a subfolder, the same with
  // '\', and drive letters with and without a separator. The last two, "." and "Level/..", stay
  // inside but name the save area itself and not a file in it.
  const char* refused[] = {"", "/etc/passwd", "../outside.txt", "Level/../../outside.txt", "..\\outside.txt",
                           "C:\\outside.txt", "c:outside.txt", ".", "Level/.."};
  for (const char* name : refused) {
    EXPECT_EQ(file_text_open_write_ns(name, -1), -1) << name;
    EXPECT_EQ(file_text_open_read_ns(name, -1), -1) << name;
    EXPECT_EQ(file_exists_ns(name), 0) << name;
    EXPECT_STREQ(file_find_first_ns(name), "") << name;
  }
  EXPECT_EQ(file_text_open_write_ns(nullptr, -1), -1);
  EXPECT_EQ(file_exists_ns(nullptr), 0);
  EXPECT_EQ(ReadText(top / "outside.txt"), "secret\n");
  // The save folder is not there either: a refused write must not create folders on the way.
  EXPECT_EQ(zb::sys::ListDirectory(top.path).size(), 1u);  // nothing made beside outside.txt
}

TEST_F(NsfsTest, SymbolicLinksAreNeverFollowed) {
  TempDir elsewhere;
  WriteText(elsewhere / "a.json", "theirs\n");
  zb::sys::MakeDirectories(root);
  // One link stands in for a folder on the way and the other for the file itself, since the two
  // are treated differently when writing.
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, In("Level")));
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere / "a.json", In("Settings.dat")));

  // Refused because writing through a linked folder would land outside the save area.
  EXPECT_EQ(file_text_open_write_ns("Level/a.json", -1), -1);
  EXPECT_EQ(file_text_open_read_ns("Level/a.json", -1), -1);
  EXPECT_EQ(file_exists_ns("Level/a.json"), 0);
  EXPECT_STREQ(file_find_first_ns("Level/*.json"), "");
  EXPECT_EQ(file_text_open_read_ns("Settings.dat", -1), -1);
  EXPECT_EQ(file_exists_ns("Settings.dat"), 0);
  EXPECT_STREQ(file_find_first_ns("*.dat"), "");
  // Writing over a link replaces the link, never the file it points to.
  EXPECT_EQ(WriteLines("Settings.dat", {"mine"}), 1);
  EXPECT_FALSE(zb::sys::IsSymlink(In("Settings.dat")));
  EXPECT_EQ(ReadText(In("Settings.dat")), "mine\n");
  EXPECT_EQ(ReadText(elsewhere / "a.json"), "theirs\n");
}

TEST_F(NsfsTest, WithoutASaveAreaEveryCallFails) {
  // Each attach replaces the one made in SetUp. A relative folder counts as no save area, just
  // like null and "".
  for (const char* area : {static_cast<const char*>(nullptr), "", "relative/folder"}) {
    zb_library_attach(area);
    EXPECT_EQ(file_text_open_write_ns("Settings.dat", -1), -1) << (area ? area : "null");
    EXPECT_EQ(file_exists_ns("Settings.dat"), 0);
    EXPECT_STREQ(file_find_first_ns("*"), "");
  }
  // The earlier attachment must be gone as well, so nothing may have appeared in its folder.
  EXPECT_FALSE(zb::sys::DirectoryExists(root));
}

TEST_F(NsfsTest, BadHandlesAreRefused) {
  ASSERT_EQ(WriteLines("r.txt", {"line"}), 1);
  double reading = file_text_open_read_ns("r.txt", -1);
  double writing = file_text_open_write_ns("w.txt", -1);
  ASSERT_GE(reading, 1);
  ASSERT_GE(writing, 1);
  EXPECT_NE(reading, writing);
  // Handles arrive as doubles, and converting NaN or infinity to an integer is undefined in C++,
  // so they have to be turned away before any conversion. 999 is simply a number that was never
  // given out.
  for (double h : {0.0, -1.0, 999.0, double(NAN), double(INFINITY)}) {
    EXPECT_EQ(file_text_write_line_ns(h, "x"), -1) << h;
    EXPECT_STREQ(file_text_read_line_ns(h), "") << h;
    EXPECT_EQ(file_text_close_ns(h), -1) << h;
  }
  EXPECT_EQ(file_text_write_line_ns(reading, "x"), -1);  // not open for writing
  EXPECT_STREQ(file_text_read_line_ns(writing), "");     // not open for reading
  EXPECT_EQ(file_text_close_ns(reading), 1);
  EXPECT_EQ(file_text_close_ns(reading), -1);  // closed already
  // The refused read above did no harm to the handle, which still closes normally.
  EXPECT_EQ(file_text_close_ns(writing), 1);
  EXPECT_EQ(file_text_open_read_ns("missing.txt", -1), -1);
  EXPECT_EQ(file_text_open_read_ns("Level", -1), -1);  // not a file (the folder from nothing: also missing)
}

TEST_F(NsfsTest, TheSearchListsMatchingFilesOfTheFolder) {
  // A folder whose own name fits "*.json", to show that the search lists files only.
  zb::sys::MakeDirectories(In("Level/sub.json"));
  for (const char* f : {"Level/b.json", "Level/a.json", "Level/notes.txt", "Level/sub.json/c.json", "top.json"})
    WriteText(In(f), "x");
  // The link fits the mask too and points to a file inside the save area, yet it must not be
  // listed.
  ASSERT_TRUE(zb::sys::MakeSymlink(In("top.json"), In("Level/link.json")));
  // Names are expected in alphabetical order although b.json was written first. A search stays in
  // one folder: c.json appears only when the mask names Level/sub.json. A missing folder gives an
  // empty list, the same as no match.
  struct Case {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"Level/*.json", {"a.json", "b.json"}},
      {"Level\\*.json", {"a.json", "b.json"}},
      {"Level/?.json", {"a.json", "b.json"}},
      {"Level/*.*", {"a.json", "b.json", "notes.txt"}},
      {"Level/*.txt", {"notes.txt"}},
      {"*.json", {"top.json"}},
      {"Level/*.png", {}},
      {"Missing/*.json", {}},
      {"Level/sub.json/*", {"c.json"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(c.mask), c.names) << c.mask;
  // An exhausted search keeps answering "".
  EXPECT_STREQ(file_find_next_ns(), "");
  EXPECT_STREQ(file_find_next_ns(), "");
}

TEST_F(NsfsTest, ALevelSizedLineRoundTrips) {
  // The extra 7 bytes keep the length off any round block size, so a last partial block has to be
  // handled too.
  std::string line(3 * 1024 * 1024 + 7, 'x');
  // Marks every 997th place with a changing letter: i = 0, 997, 1994 give 'a', 'j', 's', as 997
  // leaves 9 when divided by 26. Lost or swapped pieces would then show, which a run of plain 'x'
  // could hide.
  for (size_t i = 0; i < line.size(); i += 997) line[i] = char('a' + i % 26);
  ASSERT_EQ(WriteLines("Level/big.json", {line}), 1);
  // The second read must be empty, proving that the long line came back whole and was not split
  // over several reads.
  EXPECT_EQ(ReadLines("Level/big.json", 2), (std::vector<std::string>{line, ""}));
}

}  // namespace
