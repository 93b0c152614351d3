// The buffer built-ins by name: the table, their errors, files in the save area and compression.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

// Exercises the buffer built-ins by name through the function table and checks results, slot
// numbers and exact error text. The fixture swaps the process-wide error hooks and debug console
// for capturing ones and points the save area at a fresh temporary folder, then undoes both.
// Reports are appended to one shared string with no separator, so a test that expects a single
// message clears the string first, and an exact match also proves that nothing else was reported.
// The table is emptied after each test, which is why tests can rely on the first buffer getting
// index 0.
std::string& Errors() {
  static std::string text;
  return text;
}

using CaptureConsole = consoletest::ConsoleCapture;

RValue Num(double d) { return RValue_Real(d); }

class BufferFunctions : public ::testing::Test, public BuiltinCalls {
 protected:
  // The function table outlives the suite, so the family is registered only when a lookup of one
  // of its names fails.
  static void SetUpTestSuite() {
    int32_t index = -1;
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
  }

  void SetUp() override {
    Errors().clear();
    savedTrace = g_CoreServices.showErrorTrace;
    // A lambda without captures converts to the plain function pointer these hooks take. It cannot
    // reach the fixture, which is why the text goes to the static string behind Errors().
    g_CoreServices.showErrorTrace = [](const char* t, int) { Errors() += t; };
    g_CoreServices.runtimeErrorHook = [](const char* t) { Errors() += t; };
    savedConsole = g_DebugConsole;
    g_DebugConsole = &console;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zb_buffer_XXXXXX";
    folder = mkdtemp(pattern);
    // The reset comes first so that the prefix set next is the one in force during the test. It
    // ends in a slash, and a name such as part.bin then lands directly in the folder.
    LoadSave_Reset();
    LoadSave_SetSavePrefix(folder + "/");
  }

  // Held values and buffers are let go while the capturing hooks are still installed. Emptying the
  // table here lets the next test start again at index 0.
  void TearDown() override {
    Release();
    Buffer_FreeAll();
    g_CoreServices.showErrorTrace = savedTrace;
    g_CoreServices.runtimeErrorHook = nullptr;
    // The console object is a member of the fixture, so the global pointer must stop referring to
    // it before the fixture is destroyed.
    g_DebugConsole = savedConsole;
    LoadSave_Reset();
    std::filesystem::remove_all(folder);
  }

  // Returns the index of the new buffer, or -1 when creation is refused. Going through Real also
  // checks that the result has the real kind in both cases.
  double Create(double size, double kind = eBufferKind_Fixed, double alignment = 1) {
    return Real("buffer_create", {Num(size), Num(kind), Num(alignment)});
  }

  ShowErrorTraceFn savedTrace = nullptr;
  tagIConsole* savedConsole = nullptr;
  CaptureConsole console;
  std::string folder;
};

TEST_F(BufferFunctions, SlotsAreReusedLowestFirstAndTheTableDoubles) {
  EXPECT_EQ(Create(4), 0);
  EXPECT_EQ(Create(4), 1);
  Call("buffer_delete", {Num(0)});
  EXPECT_EQ(Create(4), 0);
  // Indices 0 and 1 are taken, so the loop adds 31 buffers and brings the total to 33. That is one
  // more than 32 slots can hold, and the count then reads 64.
  for (int i = 2; i < 33; ++i) Create(1);
  EXPECT_EQ(Buffer_SlotCount(), 64);
  EXPECT_EQ(Errors(), "");
}

TEST_F(BufferFunctions, CreateChecksItsArguments) {
  // One row per call: the three arguments, the expected index, the alignment read back through
  // that index, and the full error text, empty when the call must succeed. The rows 1024 and 1025
  // sit on either side of the upper alignment limit.
  struct Case { double size, kind, alignment, result, alignmentAfter; const char* error; };
  const Case cases[] = {
      {4, 0, 1024, 0, 1, ""},
      {4, 0, 0, -1, -1, "buffer_create: Illegal alignment size 0"},
      {4, 0, 1025, -1, -1, "buffer_create: Illegal alignment size 1025"},
      {0, 0, 1, -1, -1, "buffer_create: Illegal size 0"},
      {4, eBufferKind_Network, 1, -1, -1,
       "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
  };
  for (const Case& c : cases) {
    Errors().clear();
    double id = Create(c.size, c.kind, c.alignment);
    EXPECT_EQ(id, c.result) << c.error;
    EXPECT_EQ(Errors(), c.error);
    // For a refused row the index is -1, so this also checks that asking a missing buffer for its
    // alignment gives -1.
    EXPECT_EQ(Real("buffer_get_alignment", {Num(id)}), c.alignmentAfter);
    // Frees the buffer of an accepted row, so that later creations start from slot 0 again.
    Buffer_FreeAll();
  }
  EXPECT_EQ(Create(4), 0) << "no slot is left reserved after the unknown kind";
}

// Asking for the type or existence of a bad index is quiet, and so is deleting one, while asking
// for the size is reported. An undefined value used as index counts as a bad one and is not an
// error.
TEST_F(BufferFunctions, QuietAndReportedBadIndices) {
  RValue undefined = RValue_Undefined();
  EXPECT_EQ(Real("buffer_get_type", {Num(-1)}), -1);
  EXPECT_EQ(Real("buffer_get_type", {undefined}), -1);
  // Uses Call because Real would also insist on the real kind for this yes-or-no result.
  EXPECT_FALSE(Call("buffer_exists", {Num(3)}).real);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Real("buffer_get_size", {Num(-1)}), -1);
  EXPECT_EQ(Errors(), "Illegal Buffer Index -1");
  Errors().clear();
  Call("buffer_delete", {Num(7)});
  EXPECT_EQ(Errors(), "");
}

TEST_F(BufferFunctions, ReadPastTheEnd) {
  double fixed = Create(1);
  double fast = Create(1, eBufferKind_Fast);
  // Offset 1 from the start is the end of a one-byte buffer, so the next U8 read has no byte left.
  // Both kinds return 0, but only the fixed one reports it.
  Real("buffer_seek", {Num(fixed), Num(0), Num(1)});
  EXPECT_EQ(Real("buffer_read", {Num(fixed), Num(eBuffer_U8)}), 0);
  EXPECT_EQ(Errors(), "Attempting to read from outside the buffer, returning 0");
  Errors().clear();
  Real("buffer_seek", {Num(fast), Num(0), Num(1)});
  EXPECT_EQ(Real("buffer_read", {Num(fast), Num(eBuffer_U8)}), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(BufferFunctions, WriteReadPeekPokeAndTell) {
  double b = Create(8, eBufferKind_Grow, 1);
  EXPECT_EQ(Real("buffer_write", {Num(b), Num(eBuffer_S16), Num(-2)}), 0);
  EXPECT_EQ(Real("buffer_write", {Num(b), Num(eBuffer_String), Str("hey")}), 0);
  // The S16 takes 2 bytes and the string 3 letters plus its terminating zero, 2 + 4 = 6.
  EXPECT_EQ(Real("buffer_tell", {Num(b)}), 6);
  Call("buffer_poke", {Num(b), Num(0), Num(eBuffer_U8), Num(3)});
  // The S16 value -2 is stored as FE FF, low byte first. Poking 3 over byte 0 leaves 03 FF, which
  // reads as 0xFF03, or -253 once the sign is taken into account.
  EXPECT_EQ(Call("buffer_peek", {Num(b), Num(0), Num(eBuffer_S16)}).int32Value, 0xFF03 - 0x10000);
  // A negative offset gives undefined rather than 0, so a script can tell it from a stored zero.
  EXPECT_EQ(Call("buffer_peek", {Num(b), Num(-1), Num(eBuffer_U8)}).Kind(), uint32_t(VALUE_UNDEFINED));
  // Skips the two bytes of the S16, so the read starts at the first letter of the string.
  Real("buffer_seek", {Num(b), Num(0), Num(2)});
  EXPECT_EQ(Text(Call("buffer_read", {Num(b), Num(eBuffer_String)})), "hey");
  EXPECT_EQ(Real("buffer_sizeof", {Num(eBuffer_F64)}), 8);
  EXPECT_EQ(Real("buffer_write", {Num(99), Num(eBuffer_U8), Num(1)}), -1);
}

TEST_F(BufferFunctions, BuffersInUseAreNotDeleted) {
  double b = Create(4);
  // The second argument is a change to the use count, not a new value: +2 blocks the deletion and
  // -2 brings the count back to zero, after which the same call succeeds.
  Buffer_AddUse(int32_t(b), 2);
  Call("buffer_delete", {Num(b)});
  EXPECT_EQ(Errors(), "Cannot delete buffer, it's in use by 2 others");
  EXPECT_TRUE(Call("buffer_exists", {Num(b)}).real);
  Buffer_AddUse(int32_t(b), -2);
  Call("buffer_delete", {Num(b)});
  EXPECT_FALSE(Call("buffer_exists", {Num(b)}).real);
}

TEST_F(BufferFunctions, SaveAndLoadInTheSaveArea) {
  double b = Create(10);
  // Byte i holds i + 1, so a value read back later tells which offset it came from.
  for (int i = 0; i < 10; ++i) Call("buffer_poke", {Num(b), Num(i), Num(eBuffer_U8), Num(i + 1)});
  // The temporary folder starts out empty, so saving must also create the missing folder level.
  EXPECT_EQ(Real("buffer_save", {Num(b), Str("level/data.bin")}), 0);
  EXPECT_EQ(std::filesystem::file_size(folder + "/level/data.bin"), 10u);
  double loaded = Real("buffer_load", {Str("level/data.bin")});
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(Real("buffer_get_size", {Num(loaded)}), 10);
  // The kind is not stored with the file: a fixed buffer was saved, and loading gives a grow
  // buffer positioned at 0.
  EXPECT_EQ(Real("buffer_get_type", {Num(loaded)}), eBufferKind_Grow);
  EXPECT_EQ(Real("buffer_tell", {Num(loaded)}), 0);
  // Five bytes are asked for from offset 8 of a 10-byte buffer, so only the last two, 9 and 10,
  // are written.
  Call("buffer_save_ext", {Num(b), Str("part.bin"), Num(8), Num(5)});
  EXPECT_EQ(std::filesystem::file_size(folder + "/part.bin"), 2u);
  // Takes one byte from offset 1 of the file, the value 10, and puts it at offset 0 of the buffer,
  // where 1 was stored before.
  Call("buffer_load_partial", {Num(b), Str("part.bin"), Num(1), Num(1), Num(0)});
  EXPECT_EQ(Call("buffer_peek", {Num(b), Num(0), Num(eBuffer_U8)}).int32Value, 10);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Real("buffer_load", {Str("missing.bin")}), -1);
  EXPECT_EQ(Errors(), "Cannot load buffer file missing.bin");
  Errors().clear();
  EXPECT_EQ(Real("buffer_load", {Str("https://example.invalid/x")}), -1);
}

TEST_F(BufferFunctions, CopyRefusesTheSameBuffer) {
  double a = Create(4), b = Create(4);
  Call("buffer_poke", {Num(a), Num(0), Num(eBuffer_U32), Num(0x01020304)});
  // Source bytes 0 to 3 and a destination starting at 1 would overlap. The copy is refused as a
  // whole, so the value is unchanged afterwards.
  Call("buffer_copy", {Num(a), Num(0), Num(4), Num(a), Num(1)});
  EXPECT_EQ(Errors(), "Source and Destination buffers can't be the same");
  // A U32 is read from the 64-bit member, since its upper half would not fit a signed 32-bit
  // value.
  EXPECT_EQ(Call("buffer_peek", {Num(a), Num(0), Num(eBuffer_U32)}).int64Value, 0x01020304);
  Errors().clear();
  Call("buffer_copy", {Num(a), Num(0), Num(4), Num(b), Num(0)});
  EXPECT_EQ(Call("buffer_peek", {Num(b), Num(0), Num(eBuffer_U32)}).int64Value, 0x01020304);
  Call("buffer_copy", {Num(9), Num(0), Num(4), Num(b), Num(0)});
  EXPECT_EQ(Errors(), "Illegal Source Buffer Index 9");
}

TEST_F(BufferFunctions, FillDigestAndBase64ByName) {
  double b = Create(3);
  // Fills the buffer with the text aaa. The size -1 in the calls below stands for everything from
  // the offset on.
  Call("buffer_fill", {Num(b), Num(0), Num(eBuffer_U8), Num('a'), Num(3)});
  EXPECT_EQ(Text(Call("buffer_md5", {Num(b), Num(0), Num(-1)})), "47bce5c74f589f4867dbd57e9ca9f808");
  EXPECT_EQ(Text(Call("buffer_sha1", {Num(b), Num(0), Num(-1)})), "7e240de74fb1ed08fa08d38063f6a6a91462a815");
  EXPECT_EQ(Text(Call("buffer_base64_encode", {Num(b), Num(0), Num(-1)})), "YWFh");
  double decoded = Real("buffer_base64_decode", {Str("YWFh")});
  // The decoded buffer is larger than the three bytes the text stands for, so the content is
  // checked at offset 2, the last decoded byte.
  EXPECT_EQ(Real("buffer_get_size", {Num(decoded)}), 7);
  EXPECT_EQ(Call("buffer_peek", {Num(decoded), Num(2), Num(eBuffer_U8)}).int32Value, 'a');
}

TEST_F(BufferFunctions, CompressAndDecompressByName) {
  double b = Create(1000);
  // A thousand equal bytes shrink well, which makes the comparison of sizes below certain to hold.
  Call("buffer_fill", {Num(b), Num(0), Num(eBuffer_U8), Num(7), Num(1000)});
  double packed = Real("buffer_compress", {Num(b), Num(0), Num(-1)});
  ASSERT_GE(packed, 0);
  EXPECT_EQ(Real("buffer_get_type", {Num(packed)}), eBufferKind_Fixed);
  EXPECT_LT(Real("buffer_get_size", {Num(packed)}), 1000);
  double unpacked = Real("buffer_decompress", {Num(packed)});
  EXPECT_EQ(Real("buffer_get_size", {Num(unpacked)}), 1000);
  EXPECT_EQ(Call("buffer_peek", {Num(unpacked), Num(999), Num(eBuffer_U8)}).int32Value, 7);
  EXPECT_EQ(Real("buffer_compress", {Num(b), Num(0), Num(0)}), -1);
  // The first byte is 7, whose low four bits do not name the deflate method that a zlib header
  // must give, so the data is rejected at once.
  EXPECT_EQ(Real("buffer_decompress", {Num(b)}), -1) << "not a zlib stream";
  EXPECT_EQ(Real("buffer_compress", {Num(50), Num(0), Num(-1)}), -1);
  // The string holds just this one message, which shows that the empty range and the bad stream
  // above failed without a report.
  EXPECT_EQ(Errors(), "Error in buffer_compress(): Illegal Buffer Index");
}

// Covers the direct C++ calls, without the function table. Buffer_GetBlock hands out a pointer to
// the buffer's own memory, so the 5 written through it is what the built-in peeks. An index
// without a buffer gives false.
TEST_F(BufferFunctions, AudioHostLookups) {
  int32_t id = Buffer_CreateSized(16);
  uint8_t* data = nullptr;
  size_t size = 0, used = 0;
  ASSERT_TRUE(Buffer_GetBlock(id, &data, &size, &used));
  EXPECT_EQ(size, 16u);
  data[0] = 5;
  Buffer_SetUsedSize(id, 4);
  EXPECT_EQ(Call("buffer_peek", {Num(id), Num(0), Num(eBuffer_U8)}).int32Value, 5);
  EXPECT_FALSE(Buffer_GetBlock(id + 1, &data, &size, &used));
}

}  // namespace
