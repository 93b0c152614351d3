// The text file built-ins: handles, line and end rules, reads past the end, bad handles, the single-file set.
#include <string>
#include <vector>

#include "tests/runner/function/File/FileFixture.h"

namespace {

using filetest::FileTest;
using filetest::Num;

// Drives the text-file built-ins by name and checks what they return, what errors they raise and
// what bytes end up on disk. The class wraps the handle-based calls: an open gives back a number
// that later reads, writes and the close must pass in, while the file_open_* tests near the end
// work on one implicit stream with no handle. Input is placed with PutSaved or PutBundled, and
// written output is read with Saved after a close or a shutdown, because the writes reach the disk
// no earlier. Errors() gathers reported errors, and Console() holds the log text of failed opens.
class TextFileTest : public FileTest {
 protected:
  double OpenRead(const char* name) { return Real("file_text_open_read", {Str(name)}); }
  double OpenWrite(const char* name) { return Real("file_text_open_write", {Str(name)}); }
  std::string ReadString(double h) { return Text(Call("file_text_read_string", {Num(h)})); }
  std::string Readln(double h) { return Text(Call("file_text_readln", {Num(h)})); }
  double Eof(double h) { return Real("file_text_eof", {Num(h)}); }
  double Eoln(double h) { return Real("file_text_eoln", {Num(h)}); }
  void Close(double h) { Call("file_text_close", {Num(h)}); }
};

TEST_F(TextFileTest, LinesEndsAndTheEndOfTheFile) {
  PutSaved("lines.txt", "ab\r\nc");
  double h = OpenRead("lines.txt");
  // Handles count from 1, so 0 can serve as a bad handle further down. The test stops here on a
  // failure because the calls below need an open file.
  ASSERT_EQ(h, 1);
  EXPECT_EQ(Eoln(h), 0);
  EXPECT_EQ(ReadString(h), "ab");
  // The pair "\r\n" counts as a line end as soon as the position stands on its "\r".
  EXPECT_EQ(Eoln(h), 1);
  EXPECT_EQ(Eof(h), 0);
  EXPECT_EQ(ReadString(h), "");  // the line end stays unread
  // Readln returns what is left of the line together with its terminator. With "ab" already read,
  // that is just "\r\n", and the position moves on to "c".
  EXPECT_EQ(Readln(h), "\r\n");
  EXPECT_EQ(ReadString(h), "c");
  EXPECT_EQ(Eof(h), 1);
  // At the end of the file Eoln gives 1 as well, and further reads return empty text without
  // raising an error.
  EXPECT_EQ(Eoln(h), 1);
  EXPECT_EQ(Readln(h), "");
  EXPECT_EQ(ReadString(h), "");
  EXPECT_EQ(Eof(h), 1);
  Close(h);
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(TextFileTest, ReadLinesAndNumbers) {
  PutSaved("mixed.txt", "3.5 -2 x\nline two\n\xFFz\r\nlast");
  double h = OpenRead("mixed.txt");
  // Reading a number stops right behind it. After "3.5" the next call skips the blank and takes
  // "-2"; the third skips a blank, meets "x" and gives 0.
  EXPECT_EQ(Real("file_text_read_real", {Num(h)}), 3.5);
  EXPECT_EQ(Real("file_text_read_real", {Num(h)}), -2);
  EXPECT_EQ(Real("file_text_read_real", {Num(h)}), 0);  // no number: nothing consumed but the blank
  EXPECT_EQ(Readln(h), "x\n");
  // A lone "\n" ends a line and comes back as it was stored, while the third line keeps both
  // characters of its "\r\n".
  EXPECT_EQ(Readln(h), "line two\n");
  EXPECT_EQ(ReadString(h), "z");  // a byte 255 is dropped like the end marker
  EXPECT_EQ(Readln(h), "\r\n");
  // A last line without a terminator is returned as it stands, and the file is then at its end.
  EXPECT_EQ(Readln(h), "last");
  EXPECT_EQ(Eof(h), 1);
}

TEST_F(TextFileTest, WritesReachTheDiskAtTheCloseWithWideLineEnds) {
  double h = OpenWrite("Level/out.txt");
  ASSERT_EQ(h, 1);
  // The "\n" inside the text is widened to "\r\n" on the way out, just as file_text_writeln ends a
  // line.
  Call("file_text_write_string", {Num(h), Str("one\ntwo")});
  Call("file_text_writeln", {Num(h)});
  Call("file_text_write_real", {Num(h), Num(3.5)});
  // Reals are written in their short form with one blank behind each, so 3.5, 1e20 and -0.25
  // become "3.5 1e+20 -0.25 ".
  Call("file_text_write_real", {Num(h), Num(1e20)});
  Call("file_text_write_real", {Num(h), Num(-0.25)});
  // The text is still held in memory here; the file appears with the close.
  EXPECT_FALSE(SavedExists("Level/out.txt"));
  Close(h);
  EXPECT_EQ(Saved("Level/out.txt"), "one\r\ntwo\r\n3.5 1e+20 -0.25 ");
  // Opening for writing starts empty; appending keeps what is there.
  h = OpenWrite("Level/out.txt");
  Call("file_text_write_string", {Num(h), Str("new")});
  Close(h);
  EXPECT_EQ(Saved("Level/out.txt"), "new");
  // Append starts behind the "new" that the last write left, so the result is "new+more".
  h = Real("file_text_open_append", {Str("Level/out.txt")});
  Call("file_text_write_string", {Num(h), Str("+more")});
  Close(h);
  EXPECT_EQ(Saved("Level/out.txt"), "new+more");
}

TEST_F(TextFileTest, ALevelSizedLineRoundTrips) {
  // The handle-based read must return 1,500,000 characters in one call, unlike file_read_string,
  // which stops at 1024.
  std::string line(1500000, 'q');
  line[0] = '{';
  line.back() = '}';
  double h = OpenWrite("Level/big.json");
  Call("file_text_write_string", {Num(h), Str(line.c_str())});
  Close(h);
  h = OpenRead("Level/big.json");
  EXPECT_EQ(ReadString(h), line);
  EXPECT_EQ(Eof(h), 1);
}

TEST_F(TextFileTest, AppendCopiesABundleOnlyFileAndLeavesTheBundleAlone) {
  PutBundled("notes.txt", "shipped");
  double h = Real("file_text_open_append", {Str("notes.txt")});
  ASSERT_GE(h, 1);
  Call("file_text_write_string", {Num(h), Str(" and mine")});
  Close(h);
  // The shipped text is carried into the save area first and the new text goes behind it, so the
  // saved file is complete by itself.
  EXPECT_EQ(Saved("notes.txt"), "shipped and mine");
  EXPECT_EQ(ReadText(BundlePath("notes.txt")), "shipped");
}

TEST_F(TextFileTest, ReadingLooksInTheSaveAreaFirstThenTheBundle) {
  // a.txt exists in the bundle alone and b.txt in both places, so the pair shows the fallback as
  // well as the precedence of the saved copy.
  PutBundled("a.txt", "bundle");
  PutBundled("b.txt", "bundle");
  PutSaved("b.txt", "saved");
  for (auto [name, text] : {std::pair{"a.txt", "bundle"}, std::pair{"b.txt", "saved"}}) {
    double h = OpenRead(name);
    EXPECT_EQ(ReadString(h), text) << name;
    Close(h);
  }
  // A failed open returns -1 and logs a line to the console. The check searches for that line, so
  // other console text may surround it.
  EXPECT_EQ(OpenRead("missing.txt"), -1);
  EXPECT_NE(Console().find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
}

TEST_F(TextFileTest, ThirtyOneHandlesAndTheLowestFreeSlotFirst) {
  // The handles run from 1 to 31. The next open finds no free slot, returns -1 and raises an
  // error.
  for (int i = 1; i <= 31; ++i) EXPECT_EQ(Real("file_text_open_from_string", {Str("x")}), i);
  EXPECT_EQ(Real("file_text_open_from_string", {Str("x")}), -1);
  EXPECT_EQ(dstest::Errors(), "Cannot open another file (maximum exceeded).");
  // Closing 5 leaves one free slot. OpenWrite then gets that number, which shows that strings and
  // disk files draw on the same pool.
  Close(5);
  EXPECT_EQ(OpenWrite("five.txt"), 5);
}

TEST_F(TextFileTest, OpenFromStringReadsACopyAndRefusesNonStrings) {
  double h = Real("file_text_open_from_string", {Str("12 ab\ncd")});
  EXPECT_EQ(Real("file_text_read_real", {Num(h)}), 12);
  // The number ends before the blank, so the rest of the line still begins with it.
  EXPECT_EQ(Readln(h), " ab\n");
  EXPECT_EQ(ReadString(h), "cd");
  Close(h);
  // A number is refused with -1 and a console line. The whole console text is compared, so the
  // earlier calls of this test must have logged nothing.
  EXPECT_EQ(Real("file_text_open_from_string", {Num(7)}), -1);
  EXPECT_EQ(Console(), "ERROR!!! :: wrong type for filename\n");
}

TEST_F(TextFileTest, BadHandlesReportAndChangeNothing) {
  PutSaved("r.txt", "abc");
  double reading = OpenRead("r.txt");
  double writing = OpenWrite("w.txt");
  // Handles -1, 0 and 32 lie outside the range 1 to 31, 9 and 17 lie inside it but are not open,
  // and the two named handles are open in the wrong mode. Closing 17 is the silent case: a number
  // in range that is not open raises no error.
  struct Case {
    const char* name;
    double handle;
    const char* error;
  } cases[] = {
      {"file_text_read_string", writing, "File is not opened for reading."},
      {"file_text_read_real", 0, "File is not opened for reading."},
      {"file_text_readln", 32, "File is not opened for reading."},
      {"file_text_eof", 9, "File is not opened for reading."},
      {"file_text_eoln", -1, "File is not opened for reading."},
      {"file_text_writeln", reading, "File not opened for writing."},
      {"file_text_writeln", 0, "File not opened for writing."},
      {"file_text_close", 0, "Trying to close text file that has not been opened."},
      {"file_text_close", 32, "Trying to close text file that has not been opened."},
      {"file_text_close", 17, ""},
  };
  for (const Case& c : cases) {
    // Reports are appended to one string, so it is emptied before each case. Otherwise an earlier
    // message would stay in front of the expected one.
    dstest::Errors().clear();
    RValue r = Call(c.name, {Num(c.handle)});
    EXPECT_EQ(dstest::Errors(), c.error) << c.name << " " << c.handle;
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
  }
  dstest::Errors().clear();
  Call("file_text_write_string", {Num(reading), Str("x")});
  Call("file_text_write_real", {Num(reading), Num(1)});
  EXPECT_EQ(dstest::Errors(), "File not opened for writing.File not opened for writing.");
  // The refused writes did not disturb the reading handle, which still returns its text from the
  // first character.
  EXPECT_EQ(ReadString(reading), "abc");
}

TEST_F(TextFileTest, NamesOutsideTheSaveAreaAreRefused) {
  TempDir outside;
  // The names leave the save area in three ways: by an absolute path, by a leading "..", and by a
  // path that enters Level and then climbs two steps, one more than it went down.
  for (const std::string& name : {outside / "x.txt", std::string("../x.txt"), std::string("Level/../../x.txt")}) {
    // The console is emptied so that each name has to produce its own failure line.
    console.text.clear();
    EXPECT_EQ(OpenWrite(name.c_str()), -1) << name;
    EXPECT_NE(Console().find("ERROR!!! :: Failed to open file: "), std::string::npos) << name;
  }
  EXPECT_FALSE(zb::sys::FileExists(outside / "x.txt"));
  // A name in the game's folder is written to the save area instead.
  double h = OpenWrite((game / "moved.txt").c_str());
  Call("file_text_write_string", {Num(h), Str("here")});
  Close(h);
  // The absolute path into the game's folder is mapped to "moved.txt" in the save area, and the
  // folder itself gains no file.
  EXPECT_EQ(Saved("moved.txt"), "here");
  EXPECT_FALSE(zb::sys::FileExists(game / "moved.txt"));
}

TEST_F(TextFileTest, FilesLeftOpenAreWrittenBackAtTheEnd) {
  double h = OpenWrite("open.txt");
  Call("file_text_write_string", {Num(h), Str("kept")});
  Call("file_open_write", {Str("single.txt")});
  Call("file_write_string", {Str("also")});
  // Neither the handle nor the single stream was closed, so the shutdown has to write both back.
  Function_File_Shutdown();
  EXPECT_EQ(Saved("open.txt"), "kept");
  EXPECT_EQ(Saved("single.txt"), "also");
}

TEST_F(TextFileTest, TheSingleFileSetWritesAndReadsOneStream) {
  Call("file_open_write", {Str("one.txt")});
  Call("file_write_string", {Str("2000:")});
  // This set pads a real to ten characters with four decimals, so 3.5 becomes "    3.5000". A
  // longer number such as -12345.6780 has eleven characters and is written in full. No blank
  // follows, unlike file_text_write_real.
  Call("file_write_real", {Num(3.5)});
  Call("file_writeln", {});
  Call("file_write_real", {Num(-12345.678)});
  Call("file_writeln", {});
  Call("file_close", {});
  EXPECT_EQ(Saved("one.txt"), "2000:    3.5000\r\n-12345.6780\r\n");
  Call("file_open_append", {Str("one.txt")});
  Call("file_write_string", {Str("tail\nend")});
  Call("file_close", {});
  EXPECT_EQ(Saved("one.txt"), "2000:    3.5000\r\n-12345.6780\r\ntail\r\nend");

  Call("file_open_read", {Str("one.txt")});
  // The number ends at the colon, which stays in front of the text that the next read returns.
  EXPECT_EQ(Real("file_read_real", {}), 2000);
  EXPECT_EQ(Text(Call("file_read_string", {})), ":    3.5000");
  // The read before this one also took its line end, which file_text_read_string would have left.
  // The stored "\r\n" comes back here as "\n".
  EXPECT_EQ(Text(Call("file_readln", {})), "-12345.6780\n");
  EXPECT_EQ(Text(Call("file_read_string", {})), "tail");
  EXPECT_EQ(Real("file_eof", {}), 0);
  EXPECT_EQ(Text(Call("file_readln", {})), "end");
  EXPECT_EQ(Real("file_eof", {}), 1);
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(TextFileTest, TheSingleFileSetReadsAtMost1024CharactersAtATime) {
  PutSaved("long.txt", std::string(2000, 'a') + "\n");
  Call("file_open_read", {Str("long.txt")});
  EXPECT_EQ(Text(Call("file_read_string", {})).size(), 1024u);
  // The line has 2000 characters, so 1024 leave 976 for the second read. file_eof still gives 0
  // after that and turns to 1 once a further read has come back empty.
  EXPECT_EQ(Text(Call("file_read_string", {})).size(), 976u);
  EXPECT_EQ(Real("file_eof", {}), 0);
  EXPECT_EQ(Text(Call("file_read_string", {})), "");
  EXPECT_EQ(Real("file_eof", {}), 1);
}

TEST_F(TextFileTest, TheSingleFileSetReportsWrongModes) {
  // No stream has been opened yet, so these calls must all report. The wording for file_eof
  // differs slightly from that of the other reads.
  struct Case {
    const char* name;
    const char* error;
  } closed[] = {
      {"file_read_string", "File not opened for reading."}, {"file_read_real", "File not opened for reading."},
      {"file_readln", "File not opened for reading."},      {"file_eof", "File is not opened for reading."},
      {"file_writeln", "File not opened for writing."},
  };
  for (const Case& c : closed) {
    dstest::Errors().clear();
    Call(c.name, {});
    EXPECT_EQ(dstest::Errors(), c.error) << c.name;
  }
  // A missing file, or a folder, does not open; the earlier stream is closed either way.
  Call("file_open_write", {Str("w.txt")});
  zb::sys::MakeDirectories(SavePath("folder"));
  for (const char* name : {"missing.txt", "folder"}) {
    Call("file_open_read", {Str(name)});
    // Whatever the open itself reported is dropped, so the comparison sees the message from
    // file_writeln alone.
    dstest::Errors().clear();
    Call("file_writeln", {});
    EXPECT_EQ(dstest::Errors(), "File not opened for writing.") << name;
  }
}

}  // namespace
