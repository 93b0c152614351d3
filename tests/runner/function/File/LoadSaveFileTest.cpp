// The buffered file layer: modes, byte-order marks, reads and writes at the position, seeks and write-back.
#include <cstring>

#include "runner/function/File/LoadSave_File.h"
#include "tests/runner/function/File/FileFixture.h"

namespace {

using filetest::FileTest;

// Tests the file layer that keeps a whole file in memory: LoadSave_fopen fills the data, reads and
// writes work at a position in it, and LoadSave_fclose writes it back. Some tests open real files
// in the save area to check modes and write-back. Others build a LoadSaveFile directly and set its
// data and position, which needs no disk and no close. Results from the disk are therefore looked
// at only after the close.
class LoadSaveFileTest : public FileTest {};

TEST_F(LoadSaveFileTest, ModesDecideWhatIsReadAndWhereWritingStarts) {
  struct Case {
    const char* mode;
    bool opens;
    int64_t position;
    const char* afterWritingXY;  // file content after writing "XY" and closing; null: unchanged
  } cases[] = {
      {"rb", true, 0, nullptr},
      {"rt", true, 0, nullptr},
      {"w", true, 0, "XY"},
      {"wb+", true, 0, "XY"},
      {"rw", true, 0, "XYcdef"},
      {"r+", true, 0, "XYcdef"},
      {"a+", true, 6, "abcdefXY"},
      {"ab+", true, 6, "abcdefXY"},
      {"b", false, 0, nullptr},
      {"", false, 0, nullptr},
  };
  // The file is put back for each mode because the previous case may have changed it. "w" starts
  // empty and leaves "XY", "rw" and "r+" keep the content and overwrite from 0 to give "XYcdef",
  // and the "a" modes start at 6. In the read modes the write leaves the file unchanged.
  for (const Case& c : cases) {
    PutSaved("f.txt", "abcdef");
    LoadSaveFile* f = LoadSave_fopen(SavePath("f.txt"), c.mode);
    ASSERT_EQ(f != nullptr, c.opens) << c.mode;
    if (!f) continue;
    EXPECT_EQ(LoadSave_ftell(f), c.position) << c.mode;
    LoadSave_fwrite("XY", 1, 2, f);
    // Nothing reaches the disk before the close.
    EXPECT_EQ(Saved("f.txt"), "abcdef") << c.mode;
    EXPECT_TRUE(LoadSave_fclose(f));
    EXPECT_EQ(Saved("f.txt"), c.afterWritingXY ? c.afterWritingXY : "abcdef") << c.mode;
  }
}

TEST_F(LoadSaveFileTest, MissingFilesOpenOnlyForWriting) {
  EXPECT_EQ(LoadSave_fopen(SavePath("none.txt"), "rb"), nullptr);
  EXPECT_EQ(LoadSave_fopen(SavePath("none.txt"), "rt"), nullptr);
  LoadSaveFile* f = LoadSave_fopen(SavePath("none.txt"), "rw");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(LoadSave_feof(f));
  LoadSave_fclose(f);
  // Closing writes the file back even though nothing was written to it, which creates an empty
  // file.
  EXPECT_EQ(Saved("none.txt"), "");
  EXPECT_TRUE(SavedExists("none.txt"));
}

TEST_F(LoadSaveFileTest, ATextModeSkipsTheByteOrderMark) {
  PutSaved("bom.txt", "\xEF\xBB\xBFhi");
  // Text mode starts behind the three mark bytes and reads 'h'. Binary mode returns the first mark
  // byte, as the positive value 0xEF and not as a negative char.
  for (auto [mode, first] : {std::pair{"rt", 'h'}, std::pair{"rb", '\xEF'}}) {
    LoadSaveFile* f = LoadSave_fopen(SavePath("bom.txt"), mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(LoadSave_fgetc(f), int32_t(uint8_t(first))) << mode;
    LoadSave_fclose(f);
  }
  // Too short to hold a mark: nothing is skipped.
  PutSaved("short.txt", "\xEF\xBB");
  LoadSaveFile* f = LoadSave_fopen(SavePath("short.txt"), "rt");
  EXPECT_EQ(LoadSave_ftell(f), 0);
  LoadSave_fclose(f);
}

TEST_F(LoadSaveFileTest, ReadingAtTheEndGivesTheEndMarkerAndMovesOn) {
  PutSaved("ab.txt", "a\r\n");
  LoadSaveFile* f = LoadSave_fopen(SavePath("ab.txt"), "rb");
  EXPECT_FALSE(LoadSave_feoln(f));
  EXPECT_EQ(LoadSave_fgetc(f), 'a');
  // Both the carriage return and the line feed count as the end of a line, and so does the end of
  // the file.
  EXPECT_TRUE(LoadSave_feoln(f));
  EXPECT_EQ(LoadSave_fgetc(f), '\r');
  EXPECT_TRUE(LoadSave_feoln(f));
  EXPECT_EQ(LoadSave_fgetc(f), '\n');
  EXPECT_TRUE(LoadSave_feof(f));
  EXPECT_TRUE(LoadSave_feoln(f));
  // Only the low byte of the end marker is compared.
  EXPECT_EQ(LoadSave_fgetc(f) & 0xFF, 0xFF);
  // The file has 3 bytes, but reading at the end still moves the position on by one. The fread
  // below therefore starts past the end and must give 0.
  EXPECT_EQ(LoadSave_ftell(f), 4);
  EXPECT_TRUE(LoadSave_feof(f));
  char out[4] = {};
  EXPECT_EQ(LoadSave_fread(out, 1, 4, f), 0);
  LoadSave_fseek(f, 1, 0);
  // Four bytes are asked for, but only two are left after position 1.
  EXPECT_EQ(LoadSave_fread(out, 1, 4, f), 2);
  EXPECT_EQ(std::string(out, 2), "\r\n");
  LoadSave_fclose(f);
}

TEST_F(LoadSaveFileTest, NumbersAreReadAfterWhiteSpace) {
  struct Case {
    const char* text;
    double value;
    int32_t used;
    int64_t positionAfter;
  } cases[] = {
      {"  12.5x", 12.5, 4, 6},
      {"\r\n-3e2 7", -300, 4, 6},
      {"abc", 0, 0, 0},
      {"   ", 0, 0, 3},
      {"", 0, 0, 0},
      {"42", 42, 2, 2},
  };
  for (const Case& c : cases) {
    LoadSaveFile f;
    f.data = c.text;
    // Starts at -1 so that the cases without a number prove that the value is set to 0.
    double value = -1;
    // The return value counts the characters of the number without the white space before it: "
    // 12.5x" uses 4 and ends at 2 + 4 = 6. White space stays consumed when no number follows, so
    // three spaces give 0 used and position 3.
    EXPECT_EQ(LoadSave_freadreal(&f, &value), c.used) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(f.position, c.positionAfter) << c.text;
  }
}

TEST_F(LoadSaveFileTest, PutsWidensBareLineFeeds) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"\n", "\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r\r\n", "\r\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    LoadSaveFile f;
    // The count includes the added carriage returns: "a\nb\n" is 4 characters long and writes 6. A
    // line feed that already follows a carriage return is left alone.
    EXPECT_EQ(LoadSave_fputs(&f, c.text), int64_t(std::strlen(c.written))) << c.text;
    EXPECT_EQ(f.data, c.written);
  }
}

TEST_F(LoadSaveFileTest, SeeksAreBoundedAtZeroAndWritesPastTheEndFillWithZeros) {
  struct Case {
    int64_t offset;
    int32_t whence;
    int64_t position;
  } cases[] = {
      {3, 0, 3}, {-4, 0, 0}, {2, 1, 4}, {-10, 1, 0}, {1, 2, 5}, {-1, 2, 6}, {100, 2, 0}, {99, 7, 2},
  };
  for (const Case& c : cases) {
    LoadSaveFile f;
    f.data = "abcdef";
    f.position = 2;
    // Starting from 2 in 6 bytes, whence 1 adds to the position, so 2 gives 4. Whence 2 counts
    // back from the end: 1 gives 5, 100 stops at 0, and -1 stays at 6. An unknown whence such as 7
    // leaves the position at 2.
    EXPECT_EQ(LoadSave_fseek(&f, c.offset, c.whence), c.position) << c.offset << " " << c.whence;
  }
  LoadSaveFile* f = LoadSave_fopen(SavePath("gap.bin"), "wb");
  LoadSave_fseek(f, 5, 0);
  // The seek alone does not grow the data; the write that follows fills bytes 0 to 4 with zeros
  // and puts "Z" at 5.
  EXPECT_EQ(f->data.size(), 0u);
  LoadSave_fwrite("Z", 1, 1, f);
  LoadSave_fclose(f);
  EXPECT_EQ(Saved("gap.bin"), std::string("\0\0\0\0\0Z", 6));
}

TEST_F(LoadSaveFileTest, AWriteBackIntoASymbolicLinkedFolderIsRefused) {
  TempDir elsewhere;
  ASSERT_TRUE(zb::sys::MakeSymlink(elsewhere.path, SavePath("Level")));
  LoadSaveFile* f = LoadSave_fopen(SavePath("Level/a.txt"), "w");
  LoadSave_fputs(f, "x");
  // The writes only reach memory, so the refusal shows in the result of the close, and nothing
  // appears in the linked folder.
  EXPECT_FALSE(LoadSave_fclose(f));
  EXPECT_FALSE(zb::sys::FileExists(elsewhere / "a.txt"));
}

}  // namespace
