// The binary file built-ins: modes, bytes, sizes, seeks, rewriting, bad handles and the handle limit.
#include <string>

#include "tests/runner/function/File/FileFixture.h"

namespace {

using filetest::FileTest;
using filetest::Num;

// Drives the binary file built-ins through short helpers that pass each call's arguments as script
// values, and checks positions, sizes, errors and the bytes found on disk. Writes are held with
// the open handle and reach the save area when it is closed, so the tests close a handle before
// they read its file back. Handles are numbered from 1 to 31, and each test counts on starting
// with none open. Errors gather in one shared string, which a test clears before it looks for a
// particular message.
class BinaryFileTest : public FileTest {
 protected:
  double Open(const char* name, double mode) { return Real("file_bin_open", {Str(name), Num(mode)}); }
  void Write(double h, double byte) { Call("file_bin_write_byte", {Num(h), Num(byte)}); }
  double Read(double h) { return Real("file_bin_read_byte", {Num(h)}); }
  double Size(double h) { return Real("file_bin_size", {Num(h)}); }
  double Position(double h) { return Real("file_bin_position", {Num(h)}); }
  void Seek(double h, double to) { Call("file_bin_seek", {Num(h), Num(to)}); }
  void Close(double h) { Call("file_bin_close", {Num(h)}); }
};

TEST_F(BinaryFileTest, WritingReadingAndSeekingOnAReadWriteHandle) {
  double h = Open("Data/new.bin", 2);
  ASSERT_EQ(h, 1);
  // Each number is stored as one byte: 10 as 0A, 300 as 2C and -1 as FF, which reads back as 255.
  for (double b : {10.0, 300.0, -1.0}) Write(h, b);
  EXPECT_EQ(Size(h), 3);
  EXPECT_EQ(Position(h), 3);
  Seek(h, 1);
  EXPECT_EQ(Read(h), 44);  // 300 keeps its low 8 bits
  EXPECT_EQ(Read(h), 255);
  EXPECT_EQ(Position(h), 3);
  // Nothing is on disk yet, although three bytes have been written to the handle.
  EXPECT_FALSE(SavedExists("Data/new.bin"));
  Close(h);
  EXPECT_EQ(Saved("Data/new.bin"), "\x0A\x2C\xFF");
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(BinaryFileTest, ModesDecideWhatIsKept) {
  // Mode 0 reads but drops writes, so "abc" survives. Mode 1 starts empty, so the first read fails
  // and only "Z" remains. Mode 2 keeps the content and overwrites in place, giving "Zbc", and 7
  // acts the same.
  struct Case {
    double mode;
    const char* after;  // after writing 'Z' at position 0 and closing
    double firstRead;   // -1: the read error
  } cases[] = {
      {0, "abc", 'a'},
      {1, "Z", -1},
      {2, "Zbc", 'a'},
      {7, "Zbc", 'a'},
  };
  for (const Case& c : cases) {
    PutSaved("m.bin", "abc");
    double h = Open("m.bin", c.mode);
    dstest::Errors().clear();
    double first = Read(h);
    EXPECT_EQ(dstest::Errors(), c.firstRead < 0 ? "Error reading byte." : "") << c.mode;
    // A failed read returns 0; the -1 in the table only marks that the error is expected.
    EXPECT_EQ(first, c.firstRead < 0 ? 0 : c.firstRead) << c.mode;
    // The read above may have moved the position on, so the write needs it back at the start.
    Seek(h, 0);
    Write(h, 'Z');
    Close(h);
    EXPECT_EQ(Saved("m.bin"), c.after) << c.mode;
  }
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(BinaryFileTest, MissingFilesOpenOnlyForWriting) {
  EXPECT_EQ(Open("none.bin", 0), -1);
  // The line holds the name as the script gave it, not the full path.
  EXPECT_EQ(Console(), "Error opening binary file none.bin\n");
  for (double mode : {1.0, 2.0}) {
    double h = Open("none.bin", mode);
    ASSERT_GE(h, 1) << mode;
    EXPECT_EQ(Size(h), 0);
    // Closing creates the file even though no byte was written.
    Close(h);
    EXPECT_TRUE(SavedExists("none.bin"));
    // Removed so that the second mode also meets a missing file.
    zb::sys::DeleteFile(SavePath("none.bin"));
  }
}

TEST_F(BinaryFileTest, ReadingAtTheEndReportsAndGivesZero) {
  PutSaved("one.bin", "A");
  double h = Open("one.bin", 0);
  EXPECT_EQ(Read(h), 'A');
  EXPECT_EQ(Read(h), 0);
  EXPECT_EQ(dstest::Errors(), "Error reading byte.");
}

TEST_F(BinaryFileTest, WritesPastTheEndFillTheGapWithZeros) {
  double h = Open("gap.bin", 1);
  // Seeking past the end is allowed and does not change the size. Only the write at position 5
  // does, making it 6 with five zeros in front.
  Seek(h, 5);
  EXPECT_EQ(Size(h), 0);
  Write(h, 7);
  EXPECT_EQ(Size(h), 6);
  // A negative target is held at 0.
  Seek(h, -3);
  EXPECT_EQ(Position(h), 0);
  Close(h);
  // The length is given because the text begins with zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(Saved("gap.bin"), std::string("\0\0\0\0\0\x07", 6));
}

TEST_F(BinaryFileTest, RewriteEmptiesTheFile) {
  PutSaved("ten.bin", "0123456789");
  double h = Open("ten.bin", 2);
  // Moves away from the start so that the position of 0 below can only come from the rewrite.
  Seek(h, 4);
  Call("file_bin_rewrite", {Num(h)});
  EXPECT_EQ(Position(h), 0);
  EXPECT_EQ(Size(h), 0);
  Close(h);
  EXPECT_EQ(Saved("ten.bin"), "");
  // A rewritten read handle writes from then on.
  PutSaved("r.bin", "xyz");
  h = Open("r.bin", 0);
  Call("file_bin_rewrite", {Num(h)});
  Write(h, 'q');
  Close(h);
  EXPECT_EQ(Saved("r.bin"), "q");
}

TEST_F(BinaryFileTest, WritingNeverChangesTheBundle) {
  PutBundled("ship.bin", "abc");
  // The bytes are read from the bundle, but closing writes the changed copy to the save area.
  double h = Open("ship.bin", 2);
  EXPECT_EQ(Read(h), 'a');
  Seek(h, 0);
  Write(h, 'X');
  Close(h);
  EXPECT_EQ(ReadText(BundlePath("ship.bin")), "abc");
  EXPECT_EQ(Saved("ship.bin"), "Xbc");
}

TEST_F(BinaryFileTest, BadHandlesReport) {
  PutSaved("r.bin", "r");
  // Takes handle 1, so 2 and 3 in the table are in range but not open, while 0, 32 and -1 lie
  // outside the range.
  double reading = Open("r.bin", 0);
  struct Case {
    const char* name;
    double handle;
    const char* error;
  } cases[] = {
      {"file_bin_position", 0, "File is not opened."},
      {"file_bin_size", 32, "File is not opened."},
      {"file_bin_read_byte", 2, "File is not opened."},
      {"file_bin_close", -1, "Trying to close unopened file."},
      {"file_bin_close", 31, "Trying to close unopened file."},
      {"file_bin_rewrite", 3, "Trying to rewrite unopened file."},
  };
  for (const Case& c : cases) {
    dstest::Errors().clear();
    RValue r = Call(c.name, {Num(c.handle)});
    EXPECT_EQ(dstest::Errors(), c.error) << c.name << " " << c.handle;
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
  }
  dstest::Errors().clear();
  Seek(9, 0);
  Write(9, 1);
  // The seek and the write each report once, and the messages are joined without a separator.
  EXPECT_EQ(dstest::Errors(), "File is not opened.File is not opened.");
  // Writing to a read-only handle changes nothing and says nothing.
  dstest::Errors().clear();
  Write(reading, 'Z');
  EXPECT_EQ(dstest::Errors(), "");
  Seek(reading, 0);
  EXPECT_EQ(Read(reading), 'r');
  EXPECT_EQ(Size(reading), 1);
}

TEST_F(BinaryFileTest, ThirtyOneHandlesAtOnce) {
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  for (int i = 1; i <= 31; ++i) EXPECT_EQ(Open(("f" + std::to_string(i)).c_str(), 1), i);
#pragma GCC diagnostic pop
  EXPECT_EQ(Open("f32", 1), -1);
  EXPECT_EQ(dstest::Errors(), "Cannot open another file (maximum exceeded).");
  // With all 31 in use, the closed number is the only free one, so the next open must return 7.
  Close(7);
  EXPECT_EQ(Open("again", 1), 7);
}

TEST_F(BinaryFileTest, NamesOutsideTheSaveAreaAreRefused) {
  TempDir outside;
  // One name is an absolute path into another folder and the other climbs out of the save area;
  // both fail like a file that cannot be opened.
  for (const std::string& name : {outside / "x.bin", std::string("../x.bin")}) {
    console.text.clear();
    EXPECT_EQ(Open(name.c_str(), 1), -1) << name;
    EXPECT_EQ(Console(), "Error opening binary file " + name + "\n");
  }
  EXPECT_FALSE(zb::sys::FileExists(outside / "x.bin"));
}

}  // namespace
