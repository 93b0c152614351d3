// Typed reads and writes of buffers: alignment, grow, wrap, fixed ends, seeks, pokes, peeks and byte-only buffers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Buffer/Buffer.h"

namespace {

// Pins down typed access byte by byte: where a value lands, what each kind of buffer does at its
// end and which code reports a failure. Most tests write into a small buffer and then look at its
// public fields, so that a fault shared by Write and Read cannot hide. Write, Read and Seek work
// on one position, which is why tests seek back before reading, while Peek and Poke take an offset
// and leave the position alone. Wrap buffers also carry an alignment phase, because a lap need not
// be a multiple of the alignment.
std::vector<uint8_t> Bytes(const Buffer_Standard& b) { return std::vector<uint8_t>(b.m_Data, b.m_Data + b.m_Size); }

RValue Num(double d) { return RValue_Real(d); }

// Owns a text value for one scope. The destructor clears it, so a test that ends early on a failed
// ASSERT still releases the text.
struct Str {
  RValue v = RValue_Undefined();
  explicit Str(const char* t) { RValue::SetString(&v, t); }
  ~Str() { RValue_Clear(&v); }
};

TEST(BufferCore, AlignmentRequestsAreReduced) {
  // Every result is a power of two, but not simply the next one: 3 gives 4 and 300 gives 512,
  // while 512 gives 1 and 600 gives 128. The buffer is given the unreduced request and must place
  // its data on the reduced one.
  const int32_t cases[][2] = {{1024, 1}, {512, 1}, {300, 512}, {600, 128}, {0, 1}, {1, 1}, {8, 8}, {3, 4}};
  for (auto& c : cases) {
    EXPECT_EQ(Buffer_Standard::ReduceAlignment(c[0]), c[1]) << c[0];
    Buffer_Standard b(4, eBufferKind_Fixed, c[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_Data) % uintptr_t(c[1]), 0u) << c[0];
  }
}

// The largest size with the largest alignment passes what an int holds: the block is counted whole and asked of
// the heap (which here gives nothing), so the run ends with the report of those bytes, never a wrapped size.
TEST(BufferCoreDeathTest, TheLargestSizeWithItsAlignmentIsAskedForWhole) {
  // The body runs in a child process, so the replaced allocator and the redirected output do not
  // reach other tests. EXPECT_EXIT matches standard error only, hence the dup2. The expected size
  // is 2147483647 + 256 = 2147483903, and the exit with 0 makes the test fail if the constructor
  // returns.
  EXPECT_EXIT(
      {
        g_CoreServices.systemAlloc = [](size_t) -> void* { return nullptr; };
        ::dup2(2, 1);  // the report's size line goes to the standard output
        Buffer_Standard b(INT32_MAX, eBufferKind_Fixed, 256);
        std::fprintf(stderr, "made without memory\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "Out of Memory allocating 2147483903 bytes");
}

TEST(BufferCore, NewSizedBufferIsClearedAndCountsAsUsed) {
  Buffer_Standard b(16, eBufferKind_Fixed, 1);
  // A buffer made with a size counts as fully used although nothing was written; one made without
  // arguments starts at 0 and grows.
  EXPECT_EQ(b.m_UsedSize, 16);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(16, 0));
  Buffer_Standard empty;
  EXPECT_EQ(empty.m_UsedSize, 0);
  EXPECT_EQ(empty.m_Kind, eBufferKind_Grow);
}

TEST(BufferCore, NumbersRoundTripLittleEndian) {
  struct Case { int32_t type; double value; std::vector<uint8_t> bytes; uint32_t kind; double back; };
  // A value too large for its type keeps its low bytes: 300 is 0x12C, stored as 0x2C and read as
  // 44. The largest u32 comes back as an int64 because an int32 cannot hold it, and the bool 5 is
  // stored as 1.
  const std::vector<Case> cases = {
      {eBuffer_U8, 300, {0x2C}, VALUE_INT32, 44},
      {eBuffer_S8, -2, {0xFE}, VALUE_INT32, -2},
      {eBuffer_U16, 0x1234, {0x34, 0x12}, VALUE_INT32, 0x1234},
      {eBuffer_S16, -1, {0xFF, 0xFF}, VALUE_INT32, -1},
      {eBuffer_U32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
      {eBuffer_S32, -1, {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -1},
      {eBuffer_F32, 1.5, {0, 0, 0xC0, 0x3F}, VALUE_REAL, 1.5},
      {eBuffer_F64, 2, {0, 0, 0, 0, 0, 0, 0, 0x40}, VALUE_REAL, 2},
      {eBuffer_Bool, 5, {1}, VALUE_INT32, 1},
      {eBuffer_U64, 258, {2, 1, 0, 0, 0, 0, 0, 0}, VALUE_INT64, 258},
  };
  for (const Case& c : cases) {
    Buffer_Standard b(8, eBufferKind_Fixed, 1);
    RValue v = Num(c.value);
    ASSERT_EQ(b.Write(c.type, &v), 0) << c.type;
    EXPECT_EQ(b.m_Position, int32_t(c.bytes.size())) << c.type;
    EXPECT_EQ(std::vector<uint8_t>(b.m_Data, b.m_Data + c.bytes.size()), c.bytes) << c.type;
    b.Seek(0, 0);
    RValue out = RValue_Undefined();
    ASSERT_EQ(b.Read(c.type, &out), 0) << c.type;
    EXPECT_EQ(out.Kind(), c.kind) << c.type;
    // The kind says which member of the value holds the number, so it has to be checked before
    // reading one.
    double got = out.Kind() == VALUE_INT32 ? out.int32Value : out.Kind() == VALUE_INT64 ? double(out.int64Value) : out.real;
    EXPECT_EQ(got, c.back) << c.type;
  }
}

TEST(BufferCore, BoolReadsTheStoredByte) {
  Buffer_Standard b(1, eBufferKind_Fixed, 1);
  // Write would have stored 1 for any true value. Placing 7 by hand shows that Read does not
  // reduce the byte to 0 or 1.
  b.m_Data[0] = 7;
  RValue out = RValue_Undefined();
  b.Read(eBuffer_Bool, &out);
  EXPECT_EQ(out.int32Value, 7);
}

TEST(BufferCore, TextsWithAndWithoutTerminator) {
  Buffer_Standard b(8, eBufferKind_Fixed, 1);
  Str abc("abc");
  ASSERT_EQ(b.Write(eBuffer_String, &abc.v), 0);
  EXPECT_EQ(b.m_Position, 4);
  // Adds three bytes and no terminator. The zero at offset 7 is left from the cleared buffer, and
  // the second text read below stops there.
  ASSERT_EQ(b.Write(eBuffer_TextNoZero, &abc.v), 0);
  EXPECT_EQ(b.m_Position, 7);
  EXPECT_EQ(std::memcmp(b.m_Data, "abc\0abc\0", 8), 0);
  b.Seek(0, 0);
  RValue out = RValue_Undefined();
  b.Read(eBuffer_String, &out);
  EXPECT_STREQ(RValue_GetText(&out), "abc");
  b.Read(eBuffer_TextNoZero, &out);
  EXPECT_STREQ(RValue_GetText(&out), "abc");
  RValue_Clear(&out);
  RValue n = Num(1);
  b.Seek(0, 0);
  EXPECT_EQ(b.Write(eBuffer_String, &n), -1) << "a number is no text";
}

TEST(BufferCore, TextReadStopsAtTheUsedSize) {
  Buffer_Standard b;
  Str ab("ab");
  b.Write(eBuffer_TextNoZero, &ab.v);  // grows to 2, no terminator
  b.Resize(8);
  // A read that went by m_Size instead of the used size would return "abx".
  b.m_Data[2] = 'x';  // beyond the used size
  b.Seek(0, 0);
  RValue out = RValue_Undefined();
  b.Read(eBuffer_String, &out);
  EXPECT_STREQ(RValue_GetText(&out), "ab");
  RValue_Clear(&out);
}

TEST(BufferCore, AlignmentPadsTheSecondValue) {
  Buffer_Standard b(16, eBufferKind_Fixed, 4);
  // The pattern shows that padding is skipped and not cleared. After the first byte the position
  // rounds up from 1 to 4, so bytes 1 to 3 keep 0xAA and the u32 ends at 8.
  std::memset(b.m_Data, 0xAA, 16);
  RValue one = Num(1), big = Num(0x01020304);
  b.Write(eBuffer_U8, &one);
  b.Write(eBuffer_U32, &big);
  EXPECT_EQ(b.m_Position, 8);
  EXPECT_EQ(Bytes(b)[1], 0xAA);
  EXPECT_EQ(Bytes(b)[3], 0xAA);
  EXPECT_EQ(Bytes(b)[4], 0x04);
  EXPECT_EQ(Bytes(b)[7], 0x01);
}

TEST(BufferCore, WrapSplitsAValueAcrossTheEnd) {
  Buffer_Standard b(8, eBufferKind_Wrap, 1);
  b.Seek(0, 6);
  RValue v = Num(0x44332211);
  // The four bytes go to offsets 6, 7, 0 and 1, which leaves the position at 10 - 8 = 2.
  ASSERT_EQ(b.Write(eBuffer_U32, &v), 0);
  EXPECT_EQ(b.m_Position, 2);
  auto bytes = Bytes(b);
  EXPECT_EQ(bytes[6], 0x11);
  EXPECT_EQ(bytes[7], 0x22);
  EXPECT_EQ(bytes[0], 0x33);
  EXPECT_EQ(bytes[1], 0x44);
  b.Seek(0, 6);
  RValue out = RValue_Undefined();
  ASSERT_EQ(b.Read(eBuffer_U32, &out), 0);
  EXPECT_EQ(out.int64Value, 0x44332211);
}

TEST(BufferCore, FixedEndRefusesWithoutWriting) {
  Buffer_Standard b(4, eBufferKind_Fixed, 1);
  b.Seek(0, 2);
  // All bits are set so that even a partial write would show against the zeros.
  RValue v = Num(0xFFFFFFFF);
  EXPECT_EQ(b.Write(eBuffer_U32, &v), -2);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(4, 0));
  RValue out = RValue_Undefined();
  EXPECT_EQ(b.Read(eBuffer_U32, &out), -1);
  // A failed read also replaces the result with -3, where Peek on a standard buffer leaves it
  // untouched.
  EXPECT_EQ(out.real, -3);
  // Seeking from the start may go past the end of a fixed buffer; the position stays at 100 and
  // the next write is what fails.
  b.Seek(0, 100);
  EXPECT_EQ(b.m_Position, 100);
  EXPECT_EQ(b.Write(eBuffer_U8, &v), -2);
}

TEST(BufferCore, AlignedPositionNearTheLargestFailsInsteadOfWrapping) {
  // Rounding the largest position up to the alignment must not come back negative.
  for (int32_t kind : {eBufferKind_Fixed, eBufferKind_Grow, eBufferKind_VBuffer}) {
    Buffer_Standard b(16, kind, 8);
    b.Seek(0, INT32_MAX);
    RValue v = Num(0x7F);
    // INT32_MAX rounded up to 8 is 2147483648, one more than an int32 holds. The grow buffer has
    // to refuse as well, with its size still 16.
    EXPECT_EQ(b.Write(eBuffer_U8, &v), -2) << kind;
    EXPECT_EQ(b.Write(eBuffer_F64, &v), -2) << kind;
    EXPECT_EQ(b.m_Size, 16) << kind;
    EXPECT_EQ(Bytes(b), std::vector<uint8_t>(16, 0)) << kind;
    b.Seek(0, INT32_MAX);
    RValue out = RValue_Undefined();
    EXPECT_EQ(b.Read(eBuffer_U32, &out), -1) << kind;
    EXPECT_EQ(out.real, -3) << kind;
  }
}

TEST(BufferCore, FarWrapPositionsTakeWholeLaps) {
  // Size 6, alignment 4: every lap moves the phase by 2.
  struct Case { int32_t start; int32_t base; int32_t offset; int32_t position; int32_t phase; };
  // As 6 % 4 is 2, an odd number of laps leaves phase 2 and an even number leaves phase 0, in
  // either direction.
  const Case cases[] = {
      {0, 0, INT32_MAX, 2, 2},  // the write aligns to 2^31 = 357913941 laps + 2
      {5, 1, INT32_MAX, 0, 0},  // 2147483652 = 357913942 laps
      {0, 1, INT32_MIN, 4, 0},  // -2147483648 = -357913942 laps + 4
      {3, 1, INT32_MIN, 1, 2},  // -2147483645 = -357913941 laps + 1
  };
  for (const Case& c : cases) {
    Buffer_Standard b(6, eBufferKind_Wrap, 4);
    b.m_Position = c.start;
    b.Seek(c.base, c.offset);
    if (c.base == 0) {
      RValue v = Num(0xAB);
      ASSERT_EQ(b.Write(eBuffer_U8, &v), 0);
      EXPECT_EQ(b.m_Data[c.position], 0xAB) << c.start << " " << c.offset;
      // The write moved on by one byte; stepping back gives the place where the value was stored.
      b.m_Position -= 1;
    }
    EXPECT_EQ(b.m_Position, c.position) << c.start << " " << c.offset;
    EXPECT_EQ(b.m_AlignmentPhase, c.phase) << c.start << " " << c.offset;
  }
}

TEST(BufferCore, GrowDoublesAndKeepsBytes) {
  Buffer_Standard b(4, eBufferKind_Grow, 1);
  RValue word = Num(0x04030201);
  b.Write(eBuffer_U32, &word);
  RValue d = Num(1.25);
  ASSERT_EQ(b.Write(eBuffer_F64, &d), 0);
  // The second write needs 4 + 8 = 12 bytes, so the size doubles from 4 to 8 to 16, while the used
  // size stops at 12.
  EXPECT_EQ(b.m_Size, 16);
  EXPECT_EQ(Bytes(b)[0], 1);
  EXPECT_EQ(Bytes(b)[3], 4);
  EXPECT_EQ(b.m_UsedSize, 12);
}

// A grow buffer of size 0 used to double 0 forever.
TEST(BufferCore, ZeroSizeGrowBufferGrowsToTheValue) {
  Buffer_Standard b(0, eBufferKind_Grow, 1);
  RValue v = Num(7);
  ASSERT_EQ(b.Write(eBuffer_U32, &v), 0);
  EXPECT_GE(b.m_Size, 4);
  Buffer_Standard empty;
  ASSERT_EQ(empty.Write(eBuffer_U8, &v), 0);
  EXPECT_EQ(empty.m_Size, 1);
}

TEST(BufferCore, HalfFloatIsNotSupported) {
  Buffer_Standard b(4, eBufferKind_Fixed, 1);
  RValue v = Num(1);
  EXPECT_EQ(b.Write(eBuffer_F16, &v), -1);
  EXPECT_EQ(Bytes(b), std::vector<uint8_t>(4, 0));
  RValue out = RValue_Undefined();
  EXPECT_EQ(b.Read(eBuffer_F16, &out), -1);
  EXPECT_EQ(out.real, 0);
  // Neither call transferred a value, yet the position is now 2.
  EXPECT_EQ(b.m_Position, 2);
  EXPECT_EQ(b.Write(99, &v), -1);
}

TEST(BufferCore, Seeks) {
  struct Case { int32_t kind; int32_t start; int32_t base; int32_t offset; int32_t expected; };
  // Base 2 counts back from the end, so 3 gives 7 and -5 is held at 10. Base 1 is relative: a wrap
  // buffer takes 8 + 5 to 3, and a fixed one stops -1 at 0. The unknown base 7 leaves the position
  // at 3.
  const Case cases[] = {
      {eBufferKind_Fixed, 0, 2, 3, 7},   {eBufferKind_Fixed, 0, 2, 20, 0},   {eBufferKind_Fixed, 0, 2, -5, 10},
      {eBufferKind_Wrap, 0, 1, -1, 9},   {eBufferKind_Fixed, 0, 1, -1, 0},   {eBufferKind_Wrap, 8, 1, 5, 3},
      {eBufferKind_Fixed, 0, 0, -4, 0},  {eBufferKind_Fixed, 3, 7, 1, 3},
  };
  for (const Case& c : cases) {
    Buffer_Standard b(10, c.kind, 1);
    b.m_Position = c.start;
    EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.kind << " " << c.base << " " << c.offset;
  }
}

TEST(BufferCore, PeekAtTheEdge) {
  Buffer_Standard fixed(4, eBufferKind_Fixed, 1), wrap(4, eBufferKind_Wrap, 1);
  for (Buffer_Standard* b : {&fixed, &wrap}) {
    b->m_Data[0] = 0x01;
    b->m_Data[3] = 0x02;
  }
  // A marker: a fixed buffer must leave it alone when the value does not fit or the offset is
  // negative.
  RValue out = Num(42);
  fixed.Peek(3, eBuffer_U16, &out);
  EXPECT_EQ(out.real, 42) << "untouched";
  fixed.Peek(-1, eBuffer_U8, &out);
  EXPECT_EQ(out.real, 42);
  wrap.Peek(3, eBuffer_U16, &out);
  // The low byte 0x02 comes from offset 3 and the high byte 0x01 from offset 0.
  EXPECT_EQ(out.int32Value, 0x0102);
  EXPECT_EQ(wrap.m_Position, 0);
}

TEST(BufferCore, PokeWritesWithoutMovingThePosition) {
  Buffer_Standard b(8, eBufferKind_Wrap, 1);
  RValue v = Num(0x0A0B);
  b.Poke(7, eBuffer_U16, &v);
  EXPECT_EQ(b.m_Data[7], 0x0B);
  EXPECT_EQ(b.m_Data[0], 0x0A);
  EXPECT_EQ(b.m_Position, 0);
  Buffer_Standard fixed(4, eBufferKind_Fixed, 1);
  fixed.Poke(3, eBuffer_U16, &v);
  EXPECT_EQ(Bytes(fixed), std::vector<uint8_t>(4, 0)) << "does not fit";
  Str s("hi");
  // The terminator is written too: three bytes from offset 1 just fit into four.
  fixed.Poke(1, eBuffer_String, &s.v);
  EXPECT_EQ(std::memcmp(fixed.m_Data, "\0hi\0", 4), 0);
}

TEST(BufferCore, WriteStringOfNullAndReadString) {
  Buffer_Standard b(8, eBufferKind_Fixed, 1);
  EXPECT_EQ(b.WriteString(nullptr), 0);
  // A null text is stored as the single character 4 with a terminator. It takes two bytes, so "ok"
  // starts at offset 2.
  EXPECT_EQ(b.m_Data[0], 4);
  EXPECT_EQ(b.m_Data[1], 0);
  b.WriteString("ok");
  b.Seek(0, 2);
  char* t = b.ReadString();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "ok");
  std::free(t);  // the interface hands out malloc'd texts
}

TEST(BufferCore, ResizeKeepsTheHeadAndResetsThePosition) {
  Buffer_Standard b(8, eBufferKind_Fixed, 1);
  for (int i = 0; i < 8; ++i) b.m_Data[i] = uint8_t(i + 1);
  b.m_Position = 6;
  ASSERT_TRUE(b.Resize(4));
  EXPECT_EQ(b.m_Position, 0);
  EXPECT_EQ(b.m_AlignmentPhase, 0);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2, 3, 4}));
  // A negative size is refused with false.
  EXPECT_FALSE(b.Resize(-1));
}

TEST(BufferCore, OutsideMemoryIsNotReleasedOnResize) {
  uint8_t outside[4] = {9, 8, 7, 6};
  // The last argument is false, so the array stays the caller's. Resize must copy it into a block
  // of its own, since releasing stack memory would be an error.
  Buffer_Standard b(outside, 4, eBufferKind_Fixed, 1, false);
  ASSERT_TRUE(b.Resize(6));
  EXPECT_EQ(b.m_Data[0], 9);
  EXPECT_NE(b.m_Data, outside);
  EXPECT_EQ(outside[0], 9);
}

TEST(BufferCore, FastBufferBytesOnly) {
  Buffer_Fast b(2, 1);
  RValue v = Num(200);
  // Types other than a byte get -4 here, which differs from the -2 of a full buffer below.
  EXPECT_EQ(b.Write(eBuffer_U16, &v), -4);
  EXPECT_EQ(b.Write(eBuffer_U8, &v), 0);
  EXPECT_EQ(b.Write(eBuffer_U8, &v), 0);
  EXPECT_EQ(b.Write(eBuffer_U8, &v), -2);
  b.Seek(0, 0);
  RValue out = RValue_Undefined();
  EXPECT_EQ(b.Read(eBuffer_U8, &out), 0);
  // Bytes come back as reals, unlike the int32 that a standard buffer gives.
  EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(out.real, 200);
  b.Peek(5, eBuffer_U8, &out);
  // An offset outside the buffer sets the result to 0, where a standard fixed buffer would have
  // kept the 200.
  EXPECT_EQ(out.real, 0);
}

}  // namespace
