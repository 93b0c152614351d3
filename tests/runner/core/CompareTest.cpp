// Three-way value comparison and key hashing.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/core/Code/Compare.h"
#include "runner/core/Support/Checksum.h"

namespace {
// The value owns a string record, so callers release it with RValue_Clear. A null text is accepted
// and still gives a string value.
RValue Str(const char* t) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, t);
  return v;
}
}  // namespace

TEST(Compare, NumbersOfEveryKind) {
  struct Case {
    RValue a, b;
    double tolerance;
    // The result is -1, 0 or 1, but 1 does not always mean greater: NaN against 1 also gives 1,
    // since it is neither within the tolerance nor lower.
    int32_t expected;
  } cases[] = {
      {RValue_Real(1), RValue_Real(1 + 1e-9), 1e-8, 0},
      {RValue_Real(1), RValue_Real(1.1), 1e-8, -1},
      {RValue_Real(2), RValue_Real(1), 1e-8, 1},
      {RValue_Real(NAN), RValue_Real(1), 1e-8, 1},
      {RValue_Real(16777217), RValue_Int32(16777216), 1e-8, 0},  // both become the same float
      {RValue_Int32(2147483647), RValue_Int32(-1), 1e-8, 1},
      {RValue_Real(2.9), RValue_Int64(2), 1e-8, 0},
      {RValue_Bool(true), RValue_Int32(1), 1e-8, 0},
      {RValue_Int32(3), RValue_Int64(4), 1e-8, -1},
      {RValue_Int64(5), RValue_Real(NAN), 1e-8, 1},  // NaN truncates to the lowest value
      {RValue_Undefined(), RValue_Undefined(), 1e-8, 0},
      {RValue_Real(5), RValue_Undefined(), 1e-8, -1},
      {RValue_Undefined(), RValue_Real(5), 1e-8, 1},
  };
  // Against an int64 the real is cut to a whole number first, so 2.9 equals 2 whatever the
  // tolerance. Undefined sorts after a number from either side.
  for (const Case& c : cases) {
    EXPECT_EQ(RValue_Compare(&c.a, &c.b, c.tolerance), c.expected) << c.a.kind << " " << c.b.kind;
  }
  RValue b = RValue_Bool(true);
  // The stored 1.7 is far outside the tolerance from 1, yet the two compare equal, so a bool's
  // fraction plays no part against an int32.
  b.real = 1.7;
  RValue one = RValue_Int32(1);
  EXPECT_EQ(RValue_Compare(&b, &one, 1e-8), 0);
}

// Two reals take a path of their own: it must give what the rule for real-like kinds gives, the
// tolerance itself still counting as equal.
TEST(Compare, RealsAtTheEdgesOfTheTolerance) {
  // The finite edge cases use powers of two, so their differences are exact: 0.5 - 0.25 is 0.25,
  // equal at tolerance 0.25 and greater at 0.125. Infinity minus itself is NaN, so two equal
  // infinities give 1.
  struct Case {
    double a, b, tolerance;
    int32_t expected;
  } cases[] = {
      {0.5, 0.25, 0.25, 0},    {0.25, 0.5, 0.25, 0},     {0.5, 0.25, 0.125, 1},  {0.25, 0.5, 0.125, -1},
      {-0.0, 0.0, 0, 0},       {NAN, NAN, 1e-8, 1},      {1, NAN, 1e-8, 1},      {INFINITY, INFINITY, 1e-8, 1},
      {-INFINITY, 0, 1e-8, -1}, {INFINITY, 1e300, 1e-8, 1}, {3, 3, 0, 0},          {1e-9, 0, 1e-8, 0},
  };
  for (const Case& c : cases) {
    RValue a = RValue_Real(c.a), b = RValue_Real(c.b);
    EXPECT_TRUE(RValue_BothReal(&a, &b));
    EXPECT_EQ(RValue_Compare(&a, &b, c.tolerance), c.expected) << c.a << " " << c.b << " " << c.tolerance;
    EXPECT_EQ(RValue_CompareReals(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b;
    // A bool on either side keeps the same rule through the general path.
    RValue boolA = a, boolB = b;
    // Only the kind changes and the double stays, so a bool holding 0.5 is still compared with a
    // real as 0.5, unlike the int32 case in the test above.
    boolA.kind = VALUE_BOOL;
    boolB.kind = VALUE_BOOL;
    EXPECT_FALSE(RValue_BothReal(&boolA, &b));
    EXPECT_EQ(RValue_Compare(&boolA, &b, c.tolerance), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(RValue_Compare(&a, &boolB, c.tolerance), c.expected) << c.a << " " << c.b;
  }
  RValue real = RValue_Real(1), int32 = RValue_Int32(1), undef = RValue_Undefined();
  // One operand of another kind is enough to rule out the short path, even when both hold the
  // number 1.
  EXPECT_FALSE(RValue_BothReal(&real, &int32));
  EXPECT_FALSE(RValue_BothReal(&undef, &real));
}

TEST(Compare, StringsArraysAndPointers) {
  RValue abc = Str("abc"), abd = Str("abd"), B = Str("B"), a = Str("a"), five = Str("5"), empty = Str("");
  EXPECT_EQ(RValue_Compare(&abc, &abd, 0), -1);
  // Order goes by character code, not alphabet: 'B' is 66 and 'a' is 97, so the capital comes
  // first.
  EXPECT_EQ(RValue_Compare(&B, &a, 0), -1);
  EXPECT_EQ(RValue_Compare(&abc, &abc, 0), 0);
  RValue nullText = Str(nullptr);
  EXPECT_EQ(RValue_Compare(&empty, &nullText, 0), 0);
  EXPECT_EQ(RValue_Compare(&abc, &nullText, 0), 1);
  RValue noRecord = RValue_Undefined();
  noRecord.kind = VALUE_STRING;
  noRecord.str = nullptr;
  // A string value without a record is not equal even to itself, whereas a null text made through
  // Str equals the empty string.
  EXPECT_EQ(RValue_Compare(&noRecord, &noRecord, 0), 1);
  RValue num = RValue_Real(5);
  // The text is not converted to a number: "5" and 5 differ, and the number sorts first from
  // either side.
  EXPECT_EQ(RValue_Compare(&num, &five, 0), -1);
  EXPECT_EQ(RValue_Compare(&five, &num, 0), 1);
  RValue undef = RValue_Undefined();
  // Undefined against a string gives 1 in both directions, so swapping the operands does not
  // always flip the sign, and a sort cannot rely on that.
  EXPECT_EQ(RValue_Compare(&undef, &five, 0), 1);
  EXPECT_EQ(RValue_Compare(&five, &undef, 0), 1);

  RValue x = RValue_Undefined(), y = RValue_Undefined(), zero = RValue_Real(0);
  RValue_ArraySet(&x, &zero, 0);
  RValue_ArraySet(&y, &zero, 0);
  // Arrays compare by identity: x and y both hold a single 0 but are separate arrays, so they
  // differ.
  EXPECT_EQ(RValue_Compare(&x, &y, 0), 1);
  EXPECT_EQ(RValue_Compare(&x, &x, 0), 0);

  int cells[2];
  RValue p1 = RValue_Undefined(), p2 = RValue_Undefined();
  p1.kind = p2.kind = VALUE_PTR;
  // Both pointers aim into one array, which guarantees that p1 has the lower address.
  p1.ptr = &cells[0];
  p2.ptr = &cells[1];
  EXPECT_EQ(RValue_Compare(&p1, &p2, 0), 1);  // the lower address is "higher"
  EXPECT_EQ(RValue_Compare(&p2, &p1, 0), -1);
  EXPECT_EQ(RValue_Compare(&p1, &p1, 0), 0);
  // Only the strings and arrays own something to release; noRecord is left out because it has no
  // record.
  for (RValue* v : {&abc, &abd, &B, &a, &five, &empty, &nullText, &x, &y}) RValue_Clear(v);
}

TEST(HashKey, NumbersHashByTheirDoubleAndTextsByCrc) {
  RValue empty = Str("");
  EXPECT_EQ(RValue_HashKey(&empty), 0xFFFFFFFFu);
  RValue undef = RValue_Undefined(), unset = RValue_Unset();
  EXPECT_EQ(RValue_HashKey(&undef), 0u);
  EXPECT_EQ(RValue_HashKey(&unset), 0u);
  RValue r = RValue_Real(3), i = RValue_Int32(3), l = RValue_Int64(3), b = RValue_Bool(true);
  RValue rb = RValue_Real(1);
  // Keys of different kinds that stand for the same number must share a hash, or a lookup with
  // int32 3 would miss an entry stored under real 3.
  EXPECT_EQ(RValue_HashKey(&r), RValue_HashKey(&i));
  EXPECT_EQ(RValue_HashKey(&r), RValue_HashKey(&l));
  EXPECT_EQ(RValue_HashKey(&b), RValue_HashKey(&rb));
  double three = 3;
  // The hash covers the eight bytes of the double, so integer and bool keys are widened to a
  // double before hashing.
  EXPECT_EQ(RValue_HashKey(&r), CRC32_Buffer(&three, 8));
  RValue abc = Str("abc");
  EXPECT_EQ(RValue_HashKey(&abc), CRC32_String("abc"));
  RValue_Clear(&empty);
  RValue_Clear(&abc);
}
