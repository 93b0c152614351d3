// Saved form of values in buffers: exact bytes, round trips and hostile input.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/core/Code/IBuffer.h"

namespace {
// Checks how values are stored by passing them through RValue_WriteToBuffer and
// RValue_ReadFromBuffer over a MemoryBuffer. A record is a 32-bit kind, low byte first, then a
// payload that depends on the kind; arrays nest whole records inside their own. Exact forms are
// compared with bytes assembled by hand, so a layout change made alike in writer and reader still
// shows. Writing and reading share one buffer position, which is why the tests rewind between the
// two.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list) v.push_back(uint8_t(b));
  return v;
}
// Goes through uint32_t so that shifting a negative number brings in zeros: -7 is appended as F9
// FF FF FF.
void Append32(std::vector<uint8_t>& v, int32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(uint32_t(x) >> (8 * i)));
}
void AppendF64(std::vector<uint8_t>& v, double d) {
  uint8_t b[8];
  std::memcpy(b, &d, 8);
  v.insert(v.end(), b, b + 8);
}
RValue Str(const char* t) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, t);
  return v;
}
}  // namespace

TEST(Serial, ExactFormsOfScalars) {
  MemoryBuffer b;
  RValue r = RValue_Real(1.5);
  RValue_WriteToBuffer(&r, &b);
  std::vector<uint8_t> expected;
  // Kind 0 is a real, followed by its eight bytes, twelve in all.
  Append32(expected, 0);
  AppendF64(expected, 1.5);
  EXPECT_EQ(b.data, expected);

  MemoryBuffer c;
  RValue i = RValue_Int32(-7);
  RValue_WriteToBuffer(&i, &c);
  std::vector<uint8_t> e2;
  Append32(e2, 7);
  Append32(e2, -7);
  EXPECT_EQ(c.data, e2);

  MemoryBuffer d;
  RValue u = RValue_Undefined();
  RValue o = RValue_Undefined();
  o.kind = VALUE_OBJECT;
  // Any non-null pointer serves here: an object is stored as its kind alone, so the address is
  // dropped and reads back as null.
  o.ptr = &d;
  RValue_WriteToBuffer(&u, &d);
  RValue_WriteToBuffer(&o, &d);
  EXPECT_EQ(d.data, Bytes({5, 0, 0, 0, 6, 0, 0, 0}));
  d.Seek(0, 0);
  RValue back;
  back.flags = 0;
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &d));
  EXPECT_EQ(back.Kind(), VALUE_UNDEFINED);
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &d));
  EXPECT_EQ(back.Kind(), VALUE_OBJECT);
  EXPECT_EQ(back.ptr, nullptr);
}

TEST(Serial, NestedArrayFormAndRoundTrip) {
  RValue arr = RValue_Undefined();
  RValue one = RValue_Real(1), two = RValue_Real(2), a = Str("a");
  RValue_ArraySet(&arr, &one, 0);
  // Index 32000 is row 1, element 0, and 32001 is row 1, element 1, because a row spans 32000
  // indices. Row 0 keeps its single element.
  RValue_ArraySet(&arr, &two, 32000);
  RValue_ArraySet(&arr, &a, 32001);
  MemoryBuffer b;
  RValue_WriteToBuffer(&arr, &b);
  std::vector<uint8_t> e;
  // Kind 2, then the row count 2. Row 0 follows as length 1 and one real; row 1 as length 2, a
  // real, and a text of kind 1 with its terminator.
  Append32(e, 2);
  Append32(e, 2);
  Append32(e, 1);
  Append32(e, 0);
  AppendF64(e, 1);
  Append32(e, 2);
  Append32(e, 0);
  AppendF64(e, 2);
  Append32(e, 1);
  e.push_back('a');
  e.push_back(0);
  EXPECT_EQ(b.data, e);

  b.Seek(0, 0);
  RValue back;
  back.flags = 0;
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &b));
  ASSERT_EQ(back.Kind(), VALUE_ARRAY);
  // The loaded array must belong to the value it was read into.
  EXPECT_EQ(back.arr->owner, &back);
  EXPECT_EQ(back.arr->rowCount, 2);
  EXPECT_EQ(back.arr->rows[1].items[0].real, 2);
  EXPECT_STREQ(RValue_GetText(&back.arr->rows[1].items[1]), "a");
  RValue_Clear(&back);
  RValue_Clear(&arr);
  RValue_Clear(&a);
}

TEST(Serial, RoundTripsEveryStoredKind) {
  RValue values[] = {RValue_Real(-0.25), RValue_Bool(true), RValue_Int32(123456), RValue_Int64(-(int64_t(1) << 40)),
                     Str("text"), Str(nullptr)};
  MemoryBuffer b;
  for (const RValue& v : values) RValue_WriteToBuffer(&v, &b);
  // The six records lie back to back, so taking a byte too many or too few for one would spoil the
  // next.
  b.Seek(0, 0);
  for (const RValue& v : values) {
    RValue back;
    back.flags = 0;
    ASSERT_TRUE(RValue_ReadFromBuffer(&back, &b));
    EXPECT_EQ(back.Kind(), v.Kind());
    if (v.Kind() == VALUE_STRING) {
      EXPECT_STREQ(RValue_GetText(&back), v.str->text ? v.str->text : "");
      RValue_Clear(&back);
    } else {
      EXPECT_EQ(back.int64Value, v.int64Value);
    }
  }
  EXPECT_EQ(b.BytesLeft(), 0);
  RValue_Clear(&values[4]);
  RValue_Clear(&values[5]);
}

TEST(Serial, PointersLoadAsUndefined) {
  MemoryBuffer b;
  RValue p = RValue_Undefined();
  p.kind = VALUE_PTR;
  p.ptr = &b;
  RValue_WriteToBuffer(&p, &b);
  // Four bytes of kind and eight of pointer: the address takes up room in the record, yet the load
  // discards it.
  EXPECT_EQ(b.data.size(), 12u);
  b.Seek(0, 0);
  RValue back;
  back.flags = VALUE_FLAG_OWNED;
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &b));
  EXPECT_EQ(back.Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(back.ptr, nullptr);
}

TEST(Serial, KindsWithFlagBitsLoadAsUndefinedAndCarryNoPayload) {
  // A text, an array and a real, each with a bit above the kind set; every one is followed by the real 2.5.
  for (uint32_t kind : {0x01000001u, 0x80000002u, 0x00800000u | 0x10000000u}) {
    std::vector<uint8_t> v;
    Append32(v, int32_t(kind));
    RValue after = RValue_Real(2.5);
    MemoryBuffer b;
    b.data = v;
    // The bytes were put in directly, so the position must move past them, or the real would
    // overwrite the kind.
    b.Seek(0, int32_t(v.size()));
    RValue_WriteToBuffer(&after, &b);
    b.Seek(0, 0);
    RValue back;
    ASSERT_TRUE(RValue_ReadFromBuffer(&back, &b)) << std::hex << kind;
    EXPECT_EQ(back.Kind(), VALUE_UNDEFINED) << std::hex << kind;
    EXPECT_EQ(back.kind, uint32_t(VALUE_UNDEFINED)) << std::hex << kind;
    // Reads 2.5 only if the refused kind used up just its own four bytes; treated as an array, it
    // would have taken its row count from this record.
    RValue next;
    ASSERT_TRUE(RValue_ReadFromBuffer(&next, &b));
    EXPECT_EQ(next.Kind(), VALUE_REAL);
    EXPECT_EQ(next.real, 2.5);
  }
}

TEST(Serial, TruncatedAndHostileRecordsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> v;
    Append32(v, 0);
    v.push_back(1);  // a double cut short
    cases.push_back({"short real", v});
  }
  {
    std::vector<uint8_t> v;
    Append32(v, 1);
    v.push_back('x');  // no terminator
    cases.push_back({"unterminated text", v});
  }
  {
    std::vector<uint8_t> v;
    Append32(v, 2);
    // The record ends right after this count, so it promises over two billion rows with no bytes
    // behind them.
    Append32(v, 0x7FFFFFFF);  // rows beyond the data
    cases.push_back({"huge row count", v});
  }
  {
    std::vector<uint8_t> v;
    Append32(v, 2);
    Append32(v, 1);
    Append32(v, -3);
    cases.push_back({"negative row length", v});
  }
  {
    std::vector<uint8_t> v;
    Append32(v, 2);
    Append32(v, 1);
    Append32(v, 1000000);  // elements beyond the data
    cases.push_back({"huge row length", v});
  }
  {
    std::vector<uint8_t> v;  // arrays nested far deeper than any game makes
    // Each level takes 12 bytes: kind array, one row, one element, which is the next level. The
    // 60000 bytes could exhaust the stack of a reader that recursed without a limit.
    for (int i = 0; i < 5000; ++i) {
      Append32(v, 2);
      Append32(v, 1);
      Append32(v, 1);
    }
    cases.push_back({"deep nesting", v});
  }
  cases.push_back({"empty", {}});
  for (Case& c : cases) {
    MemoryBuffer b;
    b.data = c.data;
    RValue v;
    v.flags = 0;
    EXPECT_FALSE(RValue_ReadFromBuffer(&v, &b)) << c.what;
    RValue_Clear(&v);  // whatever was read is a valid value
  }
}

// An array value whose record is null is written with no rows, so that what follows it reads back.
TEST(Serial, NullArrayRecordKeepsTheValuesAfterIt) {
  RValue empty = RValue_Undefined();
  empty.kind = VALUE_ARRAY;
  empty.arr = nullptr;
  RValue after = RValue_Real(5);
  MemoryBuffer b;
  RValue_WriteToBuffer(&empty, &b);
  // The missing record must still be written as a row count of 0. Without it the reader would take
  // this real's kind, 0, as the count and start the second value inside the double.
  RValue_WriteToBuffer(&after, &b);
  b.Seek(0, 0);
  RValue first = RValue_Undefined();
  RValue second = RValue_Undefined();
  ASSERT_TRUE(RValue_ReadFromBuffer(&first, &b));
  ASSERT_TRUE(RValue_ReadFromBuffer(&second, &b));
  EXPECT_EQ(first.Kind(), VALUE_ARRAY);
  ASSERT_NE(first.arr, nullptr);
  EXPECT_EQ(first.arr->rowCount, 0);
  EXPECT_EQ(second.Kind(), VALUE_REAL);
  EXPECT_EQ(second.real, 5);
  EXPECT_EQ(b.BytesLeft(), 0);
  RValue_Clear(&first);
}

// A save must not recurse without end through an array that holds itself, and must not
// write a nesting deeper than a load accepts.
TEST(Serial, ArrayInsideItselfAndTooDeepNestsSaveAsUndefined) {
  RValue a = RValue_Undefined();
  RValue one = RValue_Real(1);
  RValue_ArraySet(&a, &one, 0);
  RValue_ArraySet(&a, &a, 1);  // a[1] = a
  MemoryBuffer b;
  RValue_WriteToBuffer(&a, &b);
  std::vector<uint8_t> expected;
  // Kind array, one row, length 2, then kind 0 for the real in element 0.
  for (int32_t x : {2, 1, 2, 0}) Append32(expected, x);
  AppendF64(expected, 1.0);
  Append32(expected, 5);  // the inner a
  EXPECT_EQ(b.data, expected);
  RValue_ArraySet(&a, &one, 1);  // break the cycle
  RValue_Clear(&a);

  // 300 arrays, each the only element of the one above it.
  RValue top = RValue_Undefined();
  RValue seven = RValue_Real(7);
  RValue_ArraySet(&top, &seven, 0);
  // Each pass puts top into a new outer array, then makes top that whole array through
  // ARRAY_INDEX_WHOLE. One level before the loop and 299 passes give 300.
  for (int i = 0; i < 299; ++i) {
    RValue outer = RValue_Undefined();
    RValue_ArraySet(&outer, &top, 0);
    RValue_Clear(&top);
    RValue_ArraySet(&top, &outer, ARRAY_INDEX_WHOLE);
    RValue_Clear(&outer);
  }
  MemoryBuffer deep;
  RValue_WriteToBuffer(&top, &deep);
  deep.position = 0;
  RValue back = RValue_Undefined();
  ASSERT_TRUE(RValue_ReadFromBuffer(&back, &deep));
  int levels = 0;
  const RValue* v = &back;
  while (v->Kind() == VALUE_ARRAY) {
    ++levels;
    v = &v->arr->rows[0].items[0];
  }
  // Of 300 levels 256 are stored; the array at level 257 is written as undefined, so the load
  // accepts the record and uses it up.
  EXPECT_EQ(levels, 256);
  EXPECT_EQ(v->Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(deep.BytesLeft(), 0);
  RValue_Clear(&back);
  RValue_Clear(&top);
}
