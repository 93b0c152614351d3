// Asynchronous buffer saves and loads: files in the save area by group, the event maps, groups and their
// refusals, options, and failures that leave the other files done.
#include "tests/runner/function/File/HttpFixture.h"

namespace {

using namespace filetest;

// Queues buffer saves and loads through the built-ins, lets the fixture deliver the async events,
// and then checks the event maps, the files and the buffers. A request outside a group returns its
// own id and uses the folder "default". Inside a group the calls return -1, and
// buffer_async_group_end gives one id for them all. Files are read or written during delivery, so
// a test must call Deliver before it looks at results. Refusals are reported at the call and queue
// nothing.
class BufferAsyncTest : public AsyncTest {
 protected:
  double Buffer(int size, int kind, const std::string& bytes = "") {
    double b = Real("buffer_create", {Num(size), Num(kind), Num(1)});
    // The bytes are put straight into the buffer's memory, so the used size has to be set by hand
    // below. The copy has no bounds check: the text must not be longer than the size asked for.
    Buffer_Standard* buffer = Buffer_Get(int32_t(b));
    std::copy(bytes.begin(), bytes.end(), buffer->m_Data);
    buffer->m_UsedSize = int32_t(bytes.size());
    return b;
  }
  std::string Bytes(double b, int n) {
    Buffer_Standard* buffer = Buffer_Get(int32_t(b));
    // Never reads beyond the buffer, and the explicit length keeps zero bytes in the result.
    return std::string(reinterpret_cast<char*>(buffer->m_Data), size_t(std::min(n, buffer->m_Size)));
  }
};

TEST_F(BufferAsyncTest, SavedRangesStayInsideTheBuffer) {
  double b = Buffer(4, 0, "abcd");
  // A size of -1 means the whole buffer. A range is cut to what exists: offset 2 with a huge size
  // leaves "cd", offset -5 counts as 0 and gives "ab", and offset 9 lies past the four bytes and
  // gives nothing.
  struct Case {
    const char* file;
    int offset, size;
    std::string saved;
  } cases[] = {{"whole", 0, -1, "abcd"}, {"past the end", 2, 1000000000, "cd"}, {"before the start", -5, 2, "ab"},
               {"from the end", 9, 3, ""}};
  for (const Case& c : cases) Call("buffer_save_async", {Num(b), Str(c.file), Num(c.offset), Num(c.size)});
  // Each save was made outside a group, so the four calls are four requests with an event each.
  Deliver(4);
  for (const Case& c : cases) EXPECT_EQ(Saved(std::string("default/") + c.file), c.saved) << c.file;
}

TEST_F(BufferAsyncTest, ASaveOutsideAGroupLandsInDefaultAtTheNextStage) {
  double b = Buffer(8, 0, "abcdefgh");
  // Offset 2 and size 4 pick "cdef" out of "abcdefgh".
  double id = Real("buffer_save_async", {Num(b), Str("slot.sav"), Num(2), Num(4)});
  ASSERT_GE(id, 0);
  EXPECT_FALSE(SavedExists("default/slot.sav"));  // the work happens in the stage, not at the call
  Deliver(1);
  EXPECT_EQ(Saved("default/slot.sav"), "cdef");
  // Compares the complete map, so an extra or missing field fails as well.
  EXPECT_EQ(Of(id), (Fields{{"id", std::to_string(int(id))}, {"status", "1"}, {"error", "0"}}));
}

TEST_F(BufferAsyncTest, LoadsFindTheGroupFolderOrThePlainNameAndGrow) {
  PutSaved("plain.bin", "0123456789");
  PutSaved("default/inner.bin", "xy");
  // For a load the offset is a place in the buffer, not in the file: offset 2 and size 3 put "012"
  // after the two dots, which needs 5 bytes and so grows the buffer of 4. The file inner.bin is
  // found under "default" without naming that folder, and its two bytes leave the rest of the
  // buffer as it was.
  struct Case {
    const char* file;
    int offset, size;
    std::string expect;  // the buffer's first bytes afterwards
    int bufferSize;      // at least
  } cases[] = {
      {"plain.bin", 0, -1, "0123456789", 10},  // a fixed buffer of 4 grows to the file
      {"plain.bin", 2, 3, "..012", 5},
      {"inner.bin", 0, -1, "xy..", 4},
  };
  for (const Case& c : cases) {
    // Drops the events of the case before, so that the lookup by id sees only this one.
    Delivered().clear();
    double b = Buffer(4, 0, "....");
    double id = Real("buffer_load_async", {Num(b), Str(c.file), Num(c.offset), Num(c.size)});
    Deliver(1);
    EXPECT_EQ(Of(id)["status"], "1") << c.file;
    // Growing may give more than was needed, so the size is only checked from below.
    EXPECT_GE(Real("buffer_get_size", {Num(b)}), c.bufferSize) << c.file;
    EXPECT_EQ(Bytes(b, int(c.expect.size())), c.expect) << c.file;
  }
}

TEST_F(BufferAsyncTest, AGroupOfSavesIsOneEventInTheGroupFolder) {
  double b = Buffer(4, 0, "wxyz");
  Call("buffer_async_group_begin", {Str("profile")});
  // Inside a group a save returns -1 even when it is accepted; the id comes from the end of the
  // group.
  EXPECT_EQ(Real("buffer_save_async", {Num(b), Str("a.dat"), Num(0), Num(2)}), -1);
  EXPECT_EQ(Real("buffer_save_async", {Num(b), Str("b.dat"), Num(2), Num(2)}), -1);
  double id = Real("buffer_async_group_end", {});
  ASSERT_GE(id, 0);
  Deliver(1);
  // Two files were saved, yet the group makes a single event.
  EXPECT_EQ(Delivered().size(), 1u);
  EXPECT_EQ(Of(id)["status"], "1");
  EXPECT_EQ(Saved("profile/a.dat"), "wx");
  EXPECT_EQ(Saved("profile/b.dat"), "yz");
}

TEST_F(BufferAsyncTest, GroupRefusals) {
  double b = Buffer(4, 0, "wxyz");
  // Each case runs its calls as a closure because the refusal comes at different steps: at a
  // second load or save, at the begin, or at the end. The closures check the returned -1
  // themselves, and the loop checks the message.
  struct Case {
    const char* name;
    std::function<void()> calls;
    const char* error;
  } cases[] = {
      {"load after save", [&] {
         Call("buffer_async_group_begin", {Str("g")});
         Call("buffer_save_async", {Num(b), Str("s"), Num(0), Num(1)});
         EXPECT_EQ(Real("buffer_load_async", {Num(b), Str("l"), Num(0), Num(1)}), -1);
       }, "mixing async save and loads in the same group"},
      {"save after load", [&] {
         Call("buffer_async_group_begin", {Str("g")});
         Call("buffer_load_async", {Num(b), Str("l"), Num(0), Num(1)});
         EXPECT_EQ(Real("buffer_save_async", {Num(b), Str("s"), Num(0), Num(1)}), -1);
       }, "mixing async save and loads in the same group"},
      {"two groups", [&] {
         Call("buffer_async_group_begin", {Str("g")});
         Call("buffer_async_group_begin", {Str("h")});
       }, "only one buffer group at a time"},
      {"empty group", [&] {
         Call("buffer_async_group_begin", {Str("g")});
         EXPECT_EQ(Real("buffer_async_group_end", {}), -1);
       }, "no content in group to save"},
      {"space in name", [&] { Call("buffer_async_group_begin", {Str("my group")}); },
       "Group name should not contain whitespace or slash characters."},
      {"slash in name", [&] { Call("buffer_async_group_begin", {Str("a/b")}); },
       "Group name should not contain whitespace or slash characters."},
      {"end without begin", [&] { EXPECT_EQ(Real("buffer_async_group_end", {}), -1); },
       "no matching buffer_group_begin"},
      {"no buffer", [&] { EXPECT_EQ(Real("buffer_save_async", {Num(99), Str("s"), Num(0), Num(1)}), -1); },
       "Illegal Buffer Index 99"},
  };
  for (const Case& c : cases) {
    dstest::Errors().clear();
    c.calls();
    EXPECT_NE(dstest::Errors().find(c.error), std::string::npos) << c.name << ": " << dstest::Errors();
    // Every case leaves no group open: a new one begins cleanly and holds nothing.
    Real("buffer_async_group_end", {});
    // The closing call above may itself report, as it does when no group is open, so its message
    // is dropped before the exact comparison below.
    dstest::Errors().clear();
    Call("buffer_async_group_begin", {Str("next")});
    EXPECT_EQ(Real("buffer_async_group_end", {}), -1);
    EXPECT_EQ(dstest::Errors(), "no content in group to save") << c.name;
  }
  // None of the refused calls left a request behind, not even the valid save or load that came
  // first in a mixed group.
  Deliver(0);
}

TEST_F(BufferAsyncTest, LoadsMayNotMixTheBundleAndTheSaveArea) {
  PutBundled("shipped.bin", "s");
  PutSaved("mine.bin", "m");
  double b = Buffer(4, 1);
  Call("buffer_async_group_begin", {Str("g")});
  Call("buffer_load_async", {Num(b), Str("shipped.bin"), Num(0), Num(-1)});
  Call("buffer_load_async", {Num(b), Str("mine.bin"), Num(1), Num(-1)});
  // Both loads were taken into the group without complaint; the mix is found only here, when the
  // group ends. The console line checked below shows the counts: 2 files, 1 of them from the
  // bundle.
  EXPECT_EQ(Real("buffer_async_group_end", {}), -1);
  EXPECT_EQ(dstest::Errors(), "Do not mix buffer loads from bundle and savedata in one group.");
  EXPECT_NE(Console().find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos);
  EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(BufferAsyncTest, AFailedFileLeavesTheOthersDone) {
  double b = Buffer(4, 0, "abcd");
  Call("buffer_async_group_begin", {Str("g")});
  // From the folder "g" this name would reach the save area itself, which is why the test looks
  // for outside.dat there.
  Call("buffer_save_async", {Num(b), Str("../outside.dat"), Num(0), Num(4)});
  Call("buffer_save_async", {Num(b), Str("inside.dat"), Num(0), Num(4)});
  double saves = Real("buffer_async_group_end", {});
  // This load comes after the group has ended, so it is a request of its own and two events are
  // due.
  double load = Real("buffer_load_async", {Num(b), Str("none.bin"), Num(0), Num(-1)});
  Deliver(2);
  // One failed file is enough to make the status of the whole group 0, while the error field stays
  // 0 and the other file is still saved.
  EXPECT_EQ(Of(saves)["status"], "0");
  EXPECT_EQ(Of(saves)["error"], "0");
  EXPECT_EQ(Saved("g/inside.dat"), "abcd");
  EXPECT_FALSE(SavedExists("outside.dat"));
  EXPECT_EQ(Of(load)["status"], "0");
}

TEST_F(BufferAsyncTest, OptionsAnswerForTheirKind) {
  // The result depends on the option's name: the first three give 1, the next three 0. An unknown
  // name also gives 0.
  struct Case {
    const char* name;
    RValue value;
    double result;
  } cases[] = {{"subtitle", Str("Saving"), 1}, {"slottitle", Str("Slot"), 1}, {"showdialog", Num(0), 1},
               {"temprloc", Str("/tmp/"), 0},  {"savepadindex", Num(2), 0},  {"accountindex", Num(1), 0},
               {"mystery", Num(1), 0}};
  for (const Case& c : cases) EXPECT_EQ(Real("buffer_async_group_option", {Str(c.name), c.value}), c.result) << c.name;
  // The exact match shows that the known options print nothing, even those that return 0.
  EXPECT_EQ(Console(), "unknown option mystery passed to F_BUFFER_Async_Group_Option\n");
}

}  // namespace
