// Generated-code arithmetic: result kinds of the compound operators, helpers, type errors.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Value_Arith.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the compound operators, the increment functions and the binary helpers on RValue by
// result kind, payload, error text and the reference counts they leave. The fixture routes runtime
// errors into g_errors, so a test can demand an exact list of reports or none at all. Strings and
// arrays are counted records: a test that builds one gives it back with RValue_Clear. The join
// tests also swap showErrorTrace, a second reporting road that TearDown does not reset, so they
// save and restore it themselves.
std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

class ArithTest : public ::testing::Test {
 protected:
  // The memory manager is set up before a test builds its first string or array. The error list is
  // shared by the whole fixture, so it must start empty here or an earlier test's reports would
  // fail the exact comparisons.
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
  }
  // The hook is a global pointer, so it is taken out again to keep code that runs after this
  // fixture from adding to g_errors.
  void TearDown() override { g_CoreServices.runtimeErrorHook = nullptr; }
};

// Gives a string value whose record has a count of 1, held by the caller, who must clear it.
RValue Str(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

enum Op { ADD, SUB, MUL, DIV };

// The left operand comes in by value, so the in-place operator works on the parameter and the
// const case tables can be reused. What the operator leaves there is the result.
RValue Apply(Op op, RValue left, const RValue& right) {
  switch (op) {
    case ADD: left.AddAssign(right); break;
    case SUB: left.SubAssign(right); break;
    case MUL: left.MulAssign(right); break;
    case DIV: left.DivAssign(right); break;
  }
  return left;
}

// The kind rules: += and -= keep the left kind, while *= and /= move an int32 to int64 or real
// when the right operand has that kind. A bool stays a bool but can hold 2 or 3.
TEST_F(ArithTest, CompoundOperatorResultKinds) {
  struct Case {
    const char* name;
    RValue left;
    Op op;
    RValue right;
    uint32_t kind;
    double value;  // compared through the result kind's payload
  };
  // For += and -= on integers the right operand is cut to an integer first: 7 -= 2.9 becomes 7 - 2
  // = 5, whereas cutting 4.1 afterwards would give 4. Integer division cuts toward zero, so -7 / 2
  // is -3. Dividing an integer by zero gives 0, a real gives infinity. Overflow wraps: INT32_MAX *
  // 2 is 4294967294, which reads as -2 in 32 bits.
  const Case cases[] = {
      {"int32 7 += 2.9", RValue_Int32(7), ADD, RValue_Real(2.9), VALUE_INT32, 9},
      {"int32 7 -= 2.9", RValue_Int32(7), SUB, RValue_Real(2.9), VALUE_INT32, 5},
      {"int32 7 *= 2.5", RValue_Int32(7), MUL, RValue_Real(2.5), VALUE_REAL, 17.5},
      {"int32 7 /= int32 2", RValue_Int32(7), DIV, RValue_Int32(2), VALUE_INT32, 3},
      {"int32 -7 /= int32 2", RValue_Int32(-7), DIV, RValue_Int32(2), VALUE_INT32, -3},
      {"int32 7 /= 2.0", RValue_Int32(7), DIV, RValue_Real(2), VALUE_REAL, 3.5},
      {"int32 -1 *= int64 3", RValue_Int32(-1), MUL, RValue_Int64(3), VALUE_INT64, -3},
      {"int32 9 /= int64 2", RValue_Int32(9), DIV, RValue_Int64(2), VALUE_INT64, 4},
      {"int32 3 *= int32 4", RValue_Int32(3), MUL, RValue_Int32(4), VALUE_INT32, 12},
      {"int64 10 /= int32 -3", RValue_Int64(10), DIV, RValue_Int32(-3), VALUE_INT64, -3},
      {"int64 10 *= int32 -3", RValue_Int64(10), MUL, RValue_Int32(-3), VALUE_INT64, -30},
      {"int64 10 *= 0.5", RValue_Int64(10), MUL, RValue_Real(0.5), VALUE_REAL, 5},
      {"int64 10 /= 4.0", RValue_Int64(10), DIV, RValue_Real(4), VALUE_REAL, 2.5},
      {"int64 10 += 2.9", RValue_Int64(10), ADD, RValue_Real(2.9), VALUE_INT64, 12},
      {"int64 10 -= int32 3", RValue_Int64(10), SUB, RValue_Int32(3), VALUE_INT64, 7},
      {"bool 1 += 1", RValue_Bool(true), ADD, RValue_Real(1), VALUE_BOOL, 2},
      {"bool 1 *= 3", RValue_Bool(true), MUL, RValue_Real(3), VALUE_BOOL, 3},
      {"real 1 /= 0", RValue_Real(1), DIV, RValue_Real(0), VALUE_REAL, INFINITY},
      {"real 5 -= int32 2", RValue_Real(5), SUB, RValue_Int32(2), VALUE_REAL, 3},
      {"real 5 += undefined", RValue_Real(5), ADD, RValue_Undefined(), VALUE_REAL, 5},
      {"int32 7 /= int32 0", RValue_Int32(7), DIV, RValue_Int32(0), VALUE_INT32, 0},
      {"int32 min /= int32 -1", RValue_Int32(INT32_MIN), DIV, RValue_Int32(-1), VALUE_INT32, INT32_MIN},
      {"int64 7 /= int64 0", RValue_Int64(7), DIV, RValue_Int64(0), VALUE_INT64, 0},
      {"int32 max += 1", RValue_Int32(INT32_MAX), ADD, RValue_Int32(1), VALUE_INT32, INT32_MIN},
      {"int32 max *= 2", RValue_Int32(INT32_MAX), MUL, RValue_Int32(2), VALUE_INT32, -2},
  };
  for (const Case& c : cases) {
    RValue r = Apply(c.op, c.left, c.right);
    EXPECT_EQ(r.Kind(), c.kind) << c.name;
    // Each integer kind has its own payload field; bool and real both use the real field. The
    // int64 results in the table are small enough to be exact as doubles.
    double got = r.Kind() == VALUE_INT32 ? r.int32Value : r.Kind() == VALUE_INT64 ? double(r.int64Value) : r.real;
    EXPECT_EQ(got, c.value) << c.name;
  }
  // Kept out of the table because a double cannot tell INT64_MIN from INT64_MIN + 1. The true
  // quotient, 2^63, does not fit an int64, so the result must wrap back to INT64_MIN.
  RValue r = Apply(DIV, RValue_Int64(INT64_MIN), RValue_Int64(-1));
  EXPECT_EQ(r.int64Value, INT64_MIN);
  // Division by zero and overflow are ordinary results here, not runtime errors.
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ArithTest, StringConcatenation) {
  RValue s = Str("ab");
  RValue t = Str("cd");
  s.AddAssign(t);
  EXPECT_STREQ(RValue_GetText(&s), "abcd");
  // The join reads the right operand without keeping a hold on its record.
  EXPECT_EQ(t.str->refCount, 1);
  // Source and target are the same record, so the join must take exactly the four old bytes even
  // while it extends that record.
  s.AddAssign(s);
  EXPECT_STREQ(RValue_GetText(&s), "abcdabcd");
  RValue nullText = RValue_Undefined();
  nullText.kind = VALUE_STRING;  // a null record counts as empty
  s.AddAssign(nullText);
  EXPECT_STREQ(RValue_GetText(&s), "abcdabcd");
  EXPECT_TRUE(g_errors.empty());
  RValue_Clear(&s);
  RValue_Clear(&t);
}

// The left kind decides whether an operator works: a real accepts undefined on its right, as the
// kinds test shows, but undefined on the left is an error. A numeric text such as "3" is not
// turned into a number on the left of these operators. In the messages a whole real prints without
// decimals (5) and a fractional one with two (2.50).
TEST_F(ArithTest, TypeErrorTexts) {
  RValue s = Str("3");
  RValue u = RValue_Undefined();
  struct Case {
    Op op;
    RValue left;
    RValue right;
    const char* text;
  };
  const Case cases[] = {
      {SUB, s, RValue_Real(5), "invalid type for -= lhs=3 (type=1), rhs=5 (type=0)"},
      {MUL, s, RValue_Real(2.5), "invalid type for *= lhs=3 (type=1), rhs=2.50 (type=0)"},
      {DIV, s, RValue_Int32(2), "invalid type for /= lhs=3 (type=1), rhs=2 (type=7)"},
      {ADD, s, RValue_Real(1), "invalid type for += lhs=3 (type=1), rhs=1 (type=0)"},
      {ADD, u, RValue_Int64(-5), "invalid type for += lhs=undefined (type=5), rhs=-5 (type=10)"},
      {MUL, u, s, "invalid type for *= lhs=undefined (type=5), rhs=3 (type=1)"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the comparison below also proves that one failure makes exactly one
    // report.
    g_errors.clear();
    RValue left;
    // Takes a counted hold of its own, so the RValue_Clear at the end of the row gives back only
    // that hold and s stays usable for the rows after it.
    RValue::CopyConstruct(&left, c.left);
    switch (c.op) {
      case ADD: left.AddAssign(c.right); break;
      case SUB: left.SubAssign(c.right); break;
      case MUL: left.MulAssign(c.right); break;
      case DIV: left.DivAssign(c.right); break;
    }
    EXPECT_EQ(g_errors, std::vector<std::string>{c.text});
    EXPECT_EQ(left.kind, c.left.kind);  // left unchanged
    RValue_Clear(&left);
  }
  EXPECT_STREQ(RValue_GetText(&s), "3");
  RValue_Clear(&s);
}

// A bool counts up like a real and keeps its kind, so true becomes 2. The integer kinds wrap at
// both ends without a report.
TEST_F(ArithTest, IncrementAndDecrement) {
  RValue b = RValue_Bool(true);
  RValue_Increment(&b);
  EXPECT_EQ(b.Kind(), uint32_t(VALUE_BOOL));
  EXPECT_EQ(b.real, 2.0);
  RValue i = RValue_Int32(INT32_MIN);
  RValue_Decrement(&i);
  EXPECT_EQ(i.int32Value, INT32_MAX);
  RValue l = RValue_Int64(INT64_MAX);
  RValue_Increment(&l);
  EXPECT_EQ(l.int64Value, INT64_MIN);
  RValue u = RValue_Undefined();
  RValue_Increment(&u);
  RValue_Decrement(&u);
  // With only one operand, the report prints the same value as both lhs and rhs.
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)",
                          "invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)"}));
}

// Two families are checked: helpers whose plain number is the left operand, then helpers whose
// value is. One result is reused throughout, so each call also has to replace whatever kind the
// previous one left.
TEST_F(ArithTest, BinaryHelpers) {
  RValue result = RValue_Undefined();
  RValue three = Str("3");
  RValue two = Str("2");

  // Here the text is on the right and is read as a number: 5 - 3 = 2. The same text as the left
  // operand of -= would be a type error.
  RValue_RealSub(&result, 5, &three);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(result.real, 2);
  RValue_AddIntValue(&result, 1, &two);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(result.real, 3);
  RValue i7 = RValue_Int32(7);
  RValue_IntSub(&result, 10, &i7);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL));
  EXPECT_EQ(result.real, 3);
  RValue_IntMul(&result, 3, &i7);
  EXPECT_EQ(result.real, 21);
  // The number is the dividend: 1 / 7. RValue_DivReal further down divides the other way round, 7
  // / 2 = 3.5.
  RValue_DivideReal(&result, 1, &i7);
  EXPECT_DOUBLE_EQ(result.real, 1.0 / 7.0);
  RValue_RealMul(&result, 0.5, &i7);
  EXPECT_EQ(result.real, 3.5);

  // From here the value is the left operand, so the kind rules of the compound operators apply and
  // int32 stays int32.
  RValue_AddInt(&result, &i7, 5);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_INT32));
  EXPECT_EQ(result.int32Value, 12);
  // -2.9 is cut to -2, giving 5; rounding down to -3 would give 4.
  RValue_AddReal(&result, &i7, -2.9);
  EXPECT_EQ(result.int32Value, 5);
  RValue l = RValue_Int64(1);
  RValue_AddReal(&result, &l, 2.9);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_INT64));
  EXPECT_EQ(result.int64Value, 3);
  RValue b = RValue_Bool(false);
  RValue_AddReal(&result, &b, 0.25);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_BOOL));
  EXPECT_EQ(result.real, 0.25);

  // The subtraction keeps the int32 kind, unlike RValue_MulInt just below, where a real right
  // operand makes the product real.
  RValue_SubInt(&result, &i7, 2);
  EXPECT_EQ(result.int32Value, 5);
  RValue_MulInt(&result, &i7, 2);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL));  // n is passed as a real
  EXPECT_EQ(result.real, 14);
  RValue_MulReal(&result, &i7, 0.5);
  EXPECT_EQ(result.real, 3.5);
  RValue_DivReal(&result, &i7, 2);
  EXPECT_EQ(result.real, 3.5);
  // Two strings are joined even when both look like numbers. The result now holds a string record,
  // which the next helper has to replace with a number.
  RValue_Add(&result, &three, &two);
  EXPECT_STREQ(RValue_GetText(&result), "32");
  RValue_Sub(&result, &i7, &l);
  EXPECT_EQ(result.int32Value, 6);
  RValue_Mul(&result, &i7, &l);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_INT64));
  RValue_Div(&result, &i7, &i7);
  EXPECT_EQ(result.int32Value, 1);
  EXPECT_TRUE(g_errors.empty());

  // Operands are never changed.
  EXPECT_EQ(i7.int32Value, 7);
  EXPECT_STREQ(RValue_GetText(&three), "3");
  // A count above 1 would mean that a helper kept a hold on its operand.
  EXPECT_EQ(three.str->refCount, 1);
  RValue_Clear(&result);
  RValue_Clear(&three);
  RValue_Clear(&two);
}

TEST_F(ArithTest, HelperReportsAndUnchangedResults) {
  RValue result = RValue_Undefined();
  RValue two = Str("2");
  // RValue_AddInt has its own text for a string and still copies the operand into the result, so
  // the result is "2" and not "3" or "21".
  RValue_AddInt(&result, &two, 1);
  EXPECT_STREQ(RValue_GetText(&result), "2");
  EXPECT_EQ(g_errors, std::vector<std::string>{"unable to add a number to string"});

  g_errors.clear();
  RValue u = RValue_Undefined();
  // Undefined and array operands are copied through without a report; for the array the result
  // shares the same record.
  RValue_AddInt(&result, &u, 1);
  EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
  RValue array = RValue_Undefined();
  RValue one = RValue_Real(1);
  RValue_ArraySet(&array, &one, 0);
  RValue_AddInt(&result, &array, 1);
  EXPECT_EQ(result.arr, array.arr);
  EXPECT_TRUE(g_errors.empty());

  // Subtraction has no such quiet copy: it reports like -=, with the number shown as a real
  // (type=0).
  RValue_SubInt(&result, &u, 1);
  EXPECT_EQ(g_errors, std::vector<std::string>{"invalid type for -= lhs=undefined (type=5), rhs=1 (type=0)"});
  RValue_Clear(&result);
  RValue_Clear(&two);
  RValue_Clear(&array);
}

TEST_F(ArithTest, TemporariesNeverStayOwners) {
  RValue array = RValue_Undefined();
  RValue one = RValue_Real(1);
  RValue_ArraySet(&array, &one, 0);
  // The owner is wiped first, so an owner seen later could only have been set by the helpers under
  // test.
  array.arr->owner = nullptr;
  RValue result = RValue_Undefined();
  RValue_Add(&result, &array, &one);  // a type error; the copy of the left operand goes away
  EXPECT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(array.arr->owner, nullptr);
  // The two holds are array itself and result, which received the left operand when the addition
  // failed.
  EXPECT_EQ(array.arr->refCount, 2);
  RValue_AddIntValue(&result, 1, &array);  // the right operand is a temporary copy
  EXPECT_EQ(result.real, 2);
  // Overwriting result dropped its hold, and the temporary copy dropped its own, so the count is
  // back to 1. An owner left pointing at that temporary would name a value that no longer exists.
  EXPECT_EQ(array.arr->owner, nullptr);
  EXPECT_EQ(array.arr->refCount, 1);
  RValue_Clear(&result);
  RValue_Clear(&array);
}

// The trace hook is a plain function pointer, so its lambda cannot capture a local string and
// reaches this shared one instead. The lambda appends, so a join reported twice would not match
// the expected text.
std::string& JoinReports() {
  static std::string text;
  return text;
}

// A join past the longest text, on each road generated code's + takes (in place on a record only the left
// value holds, a new record when it is shared, the binary helper), is reported under the operator's name and
// leaves the empty text; the game runs on.
TEST_F(ArithTest, AJoinPastTheLongestTextIsReportedAndLeavesTheEmptyText) {
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int) { JoinReports() += t; };
  struct Case {
    const char* name;
    const char* left;
    const char* right;
    bool shared;  // another value holds the left record
    bool helper;  // RValue_Add rather than +=
    const char* want;
  };
  // With the limit at 8, 4 + 4 bytes just fit and 5 + 5 = 10 do not. A null right text means the
  // left value is added to itself.
  const Case cases[] = {
      {"in place, fits", "abcd", "efgh", false, false, "abcdefgh"},
      {"in place", "abcde", "fghij", false, false, ""},
      {"in place, itself", "abcde", nullptr, false, false, ""},
      {"shared", "abcde", "fghij", true, false, ""},
      {"helper", "abcde", "fghij", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JoinReports().clear();
    RValue left = Str(c.left);
    RValue right = Str(c.right ? c.right : c.left);
    RValue other = RValue_Undefined();
    // The second hold raises the count to 2, so the join may not extend the record in place.
    if (c.shared) RValue::CopyConstruct(&other, left);
    RValue result = RValue_Undefined();
    // Lowered only around the join, so the operands are built under the normal limit.
    g_RefStringMaxLength = 8;
    if (c.helper) RValue_Add(&result, &left, &right);
    else if (c.right) left.AddAssign(right);
    else left.AddAssign(left);
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    EXPECT_STREQ(RValue_GetText(c.helper ? &result : &left), c.want);
    EXPECT_EQ(JoinReports(), *c.want ? ""
                                     : "string concatenation: the result would be 10 bytes, longer than the longest "
                                       "text (8 bytes)");
    // The failed join empties only the left value; the other holder must still see the old text.
    if (c.shared) {
      EXPECT_STREQ(RValue_GetText(&other), c.left);
    }
    for (RValue* v : {&left, &right, &other, &result}) RValue_Clear(v);
  }
  // The real bound: records whose lengths say 1.2 GB each (their blocks hold four bytes: a join that read
  // them would fail under the sanitizers) are refused before anything is copied.
  JoinReports().clear();
  RValue big = Str("abc");
  RValue bigger = Str("abc");
  // 1.2 + 1.2 billion is above INT32_MAX. A sum kept in 32 signed bits would wrap to -1894967296
  // and slip under the limit, so this also checks the width of the length sum.
  big.str->length = 1200000000;
  bigger.str->length = 1200000000;
  big.AddAssign(bigger);
  EXPECT_STREQ(RValue_GetText(&big), "");
  EXPECT_EQ(JoinReports(),
            "string concatenation: the result would be 2400000000 bytes, longer than the longest text (2147483646 "
            "bytes)");
  // The true length goes back before the record is released. big needs no such repair, because the
  // refused join left it with the empty text.
  bigger.str->length = 3;
  RValue_Clear(&big);
  RValue_Clear(&bigger);
  EXPECT_TRUE(g_errors.empty());
  g_CoreServices.showErrorTrace = saved;
}

// s += s with a 1.1 GB s held only by s (the in-place road), at the real bound. Run by hand only
// (ZB_REAL_SIZE_RUNS=1): it needs gigabytes.
TEST_F(ArithTest, RealSizeJoinInPlace) {
  const char* on = std::getenv("ZB_REAL_SIZE_RUNS");
  // The skip returns before the trace hook is swapped, so there is nothing to restore on this
  // path.
  if (!on || std::string(on) != "1") GTEST_SKIP() << "real-size runs only by hand (ZB_REAL_SIZE_RUNS=1)";
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int) { JoinReports() += t; };
  JoinReports().clear();
  // One such text is within the limit of 2147483646 bytes, but twice its length, 2200000000, is
  // not.
  RValue s = Str(std::string(1100000000, 'a').c_str());
  s.AddAssign(s);
  EXPECT_STREQ(RValue_GetText(&s), "");
  EXPECT_EQ(JoinReports(),
            "string concatenation: the result would be 2200000000 bytes, longer than the longest text (2147483646 "
            "bytes)");
  std::printf("report: %s\n", JoinReports().c_str());
  RValue_Clear(&s);
  g_CoreServices.showErrorTrace = saved;
}

}  // namespace
