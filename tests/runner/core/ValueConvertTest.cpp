// Conversions of single values: kind rules, element 0 of arrays, messages.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Converts hand-built values to real, int32, int64, pointer and bool, and checks both the results
// and the messages reported on the way. Messages arrive through the runtime error hook, which the
// fixture points at CaptureError for the length of a test, and collect in g_errors. A test
// compares that list whole after a batch of conversions, so the expected messages must stand in
// the order of the calls. Strings and arrays are released by the tests themselves, through Text or
// RValue_Clear.
std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ValueConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
  }
  // The hook is global, so it is taken away here to keep errors from tests outside this fixture
  // out of g_errors.
  void TearDown() override { g_CoreServices.runtimeErrorHook = nullptr; }
};

// Ties a string value to a scope, so its text is released even when an assertion leaves the test
// early.
struct Text {
  explicit Text(const char* t) { RValue::InitString(&v, t); }
  ~Text() { RValue_Clear(&v); }
  RValue v;
};

TEST_F(ValueConvertTest, StringsParseByTheirOwnRules) {
  // An integer is read from the leading decimal digits, so "12abc" gives 12 and "0x1F" stops at
  // the x with 0. A pointer is read as hexadecimal: "1F" is 1 * 16 + 15 = 31.
  Text n12abc("12abc"), hex("0x1F"), ptr("1F"), real("2.75"), half("0.5"), big("99999999999");
  EXPECT_EQ(RValue_ToInt32(&n12abc.v), 12);
  EXPECT_EQ(RValue_ToInt32(&hex.v), 0);
  EXPECT_EQ(RValue_ToPtr(&ptr.v), 31);
  EXPECT_EQ(RValue_ToReal(&real.v), 2.75);
  EXPECT_EQ(RValue_ToInt64(&big.v), 99999999999LL);
  EXPECT_EQ(RValue_ToInt32(&big.v), INT32_MAX);  // a 32-bit strtol saturates
  EXPECT_FALSE(RValue_ToBool(&half.v));
  EXPECT_TRUE(RValue_ToBool(&real.v));
  // This value has the string kind but was never given a text; it has to read as 0 or false
  // without a message.
  RValue nullRecord = RValue_Undefined();
  nullRecord.kind = VALUE_STRING;
  EXPECT_EQ(RValue_ToReal(&nullRecord), 0.0);
  EXPECT_EQ(RValue_ToInt32(&nullRecord), 0);
  EXPECT_FALSE(RValue_ToBool(&nullRecord));
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ValueConvertTest, NumbersAndIntegers) {
  RValue neg = RValue_Real(-3.7);
  // The fraction is cut toward zero; rounding down would give -4.
  EXPECT_EQ(RValue_ToInt32(&neg), -3);
  EXPECT_EQ(RValue_ToInt64(&neg), -3);
  RValue wide = RValue_Real(4294967301.0);  // 2^32 + 5: the low word
  EXPECT_EQ(RValue_ToInt32(&wide), 5);
  RValue nan = RValue_Real(NAN);
  EXPECT_FALSE(RValue_ToBool(&nan));
  EXPECT_EQ(RValue_ToInt64(&nan), INT64_MIN);
  // This is 2^32 + 7: the int32 keeps the low word, 7, while a double holds the whole number
  // exactly.
  RValue i64 = RValue_Int64(0x100000007LL);
  EXPECT_EQ(RValue_ToInt32(&i64), 7);
  EXPECT_EQ(RValue_ToReal(&i64), 4294967303.0);
  RValue i32 = RValue_Int32(-9);
  EXPECT_EQ(RValue_ToInt64(&i32), -9);
  // Truth is not a test for nonzero: a negative number counts as false.
  EXPECT_FALSE(RValue_ToBool(&i32));
  RValue u = RValue_Undefined();
  EXPECT_EQ(RValue_ToReal(&u), 0.0);
  EXPECT_FALSE(RValue_ToBool(&u));
  RValue b = RValue_Bool(true);
  EXPECT_EQ(RValue_ToInt32(&b), 1);
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ValueConvertTest, ArraysConvertThroughElementZero) {
  RValue empty = RValue_Undefined();
  RValue_ArrayElementForWrite(&empty, -1);  // an array with one empty row
  EXPECT_EQ(empty.arr->rows[0].length, 0);
  // Reading is not free of side effects here, since converting an empty array adds the missing
  // element.
  EXPECT_EQ(RValue_ToReal(&empty), 0.0);
  EXPECT_EQ(empty.arr->rows[0].length, 1);  // grown to one element holding 0

  RValue a = RValue_Undefined();
  RValue seven = RValue_Real(7);
  RValue_ArraySet(&a, &seven, 0);
  RValue b = RValue_Undefined();
  b.CopyFrom(a);
  // Even a read can replace the array behind a value, so a pointer to b.arr taken before this call
  // may no longer be the one b uses.
  EXPECT_EQ(RValue_ToInt32(&b), 7);
  EXPECT_NE(a.arr, b.arr);  // b did not own the shared array: copied first
  RValue_Clear(&a);
  RValue_Clear(&b);
  RValue_Clear(&empty);
}

// An array reached again through element 0 would recurse (and copy) without end.
TEST_F(ValueConvertTest, ArrayHoldingItselfAtElementZeroIsAnError) {
  // Each conversion must stop at the loop, return 0 or false and report once, so the five calls
  // below leave exactly five messages.
  RValue a = RValue_Undefined();
  RValue_ArraySet(&a, &a, 0);  // a[0] = a
  RValue b = RValue_Undefined();
  RValue_ArraySet(&b, &a, 0);  // b[0] = a: the loop starts one level down
  EXPECT_EQ(RValue_ToReal(&a), 0.0);
  EXPECT_EQ(RValue_ToInt32(&a), 0);
  EXPECT_EQ(RValue_ToInt64(&b), 0);
  EXPECT_EQ(RValue_ToPtr(&a), 0);
  EXPECT_FALSE(RValue_ToBool(&b));
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "REAL argument incorrect type 2", "I32 argument incorrect type 2",
                          "I64 argument incorrect type 2", "PTR argument incorrect type 2",
                          "bool argument incorrect type 2"}));
  RValue zero = RValue_Real(0);
  RValue_ArraySet(&a, &zero, 0);  // break the cycle so both can be released
  RValue_Clear(&b);
  RValue_Clear(&a);
}

TEST_F(ValueConvertTest, WrongKindsAndUnset) {
  RValue object = RValue_Undefined();
  // Only the kind is set, with no object attached: the conversions below must refuse it by kind
  // alone.
  object.kind = VALUE_OBJECT;
  RValue vec = RValue_Undefined();
  vec.kind = VALUE_VEC4;
  // Unset differs from undefined: undefined quietly reads as 0, while unset gives 0 with a message
  // of its own.
  RValue unset = RValue_Unset();
  RValue ptr = RValue_Undefined();
  ptr.kind = VALUE_PTR;
  ptr.ptr = reinterpret_cast<void*>(uintptr_t(0x1234));
  EXPECT_EQ(RValue_ToReal(&object), 0.0);
  EXPECT_EQ(RValue_ToReal(&ptr), 0.0);
  EXPECT_EQ(RValue_ToInt32(&vec), 0);
  EXPECT_EQ(RValue_ToInt64(&object), 0);
  EXPECT_FALSE(RValue_ToBool(&object));
  EXPECT_EQ(RValue_ToPtr(&vec), 0);
  EXPECT_EQ(RValue_ToReal(&unset), 0.0);
  EXPECT_EQ(RValue_ToInt32(&unset), 0);
  EXPECT_EQ(RValue_ToInt64(&unset), 0);
  EXPECT_EQ(RValue_ToPtr(&unset), 0);
  EXPECT_FALSE(RValue_ToBool(&unset));
  // The number at the end of a message is the kind of the refused value: 6 for the object, 3 for
  // the pointer, 8 for the vector.
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "REAL argument incorrect type 6", "REAL argument incorrect type 3",
                          "I32 argument incorrect type 8", "I64 argument incorrect type 6",
                          "bool argument incorrect type 6", "PTR argument incorrect type 8",
                          "REAL argument is unset", "I32 argument is unset", "I64 argument is unset",
                          "PTR argument is unset", "bool argument is unset"}));
  // The pointer was refused as a real above; clearing the list lets the last check show that the
  // other three conversions accept it silently.
  g_errors.clear();
  EXPECT_EQ(RValue_ToPtr(&ptr), 0x1234);
  EXPECT_EQ(RValue_ToInt32(&ptr), 0x1234);
  EXPECT_TRUE(RValue_ToBool(&ptr));
  EXPECT_TRUE(g_errors.empty());
}

}  // namespace
