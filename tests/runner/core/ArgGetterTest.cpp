// Argument getters: conversions by kind, messages naming the built-in, the argument count.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Messages in the order they were raised; the tests compare the whole list, so an extra or missing
// report fails them too.
std::vector<std::string> g_errors;
void CaptureError(const char* text) { g_errors.emplace_back(text); }

// The hook only records the message and returns, so a getter that rejects its argument carries on
// and its fallback value can be checked along with the text. The built-in's name is set by hand
// because the tests call the getters directly, outside any built-in.
class ArgGetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::Init();
    g_errors.clear();
    g_CoreServices.runtimeErrorHook = CaptureError;
    g_CurrentBuiltinName = "draw_thing";
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    g_CurrentBuiltinName = "<unknown>";
    g_CurrentBuiltinArgCount = 0;
  }
};

// The value owns a string record, so the test that makes it must release it with RValue_Clear.
RValue Str(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// A real that is NaN or infinite reads as 0, but a text that is no number reads as NaN, and
// neither raises an error. Spaces around the digits of a text are accepted.
TEST_F(ArgGetterTest, RealFromEveryKind) {
  RValue s = Str(" 12 ");
  RValue bad = Str("12px");
  RValue args[] = {RValue_Real(2.5), RValue_Bool(true), s, RValue_Int32(-3), RValue_Int64(1LL << 40),
                   RValue_Real(NAN), RValue_Real(-INFINITY), bad};
  EXPECT_EQ(Arg_GetReal(args, 8, 0), 2.5);
  EXPECT_EQ(Arg_GetReal(args, 8, 1), 1.0);
  EXPECT_EQ(Arg_GetReal(args, 8, 2), 12.0);
  EXPECT_EQ(Arg_GetReal(args, 8, 3), -3.0);
  EXPECT_EQ(Arg_GetReal(args, 8, 4), 1099511627776.0);
  EXPECT_EQ(Arg_GetReal(args, 8, 5), 0.0);
  EXPECT_EQ(Arg_GetReal(args, 8, 6), 0.0);
  EXPECT_TRUE(std::isnan(Arg_GetReal(args, 8, 7)));  // a text's NaN stays NaN
  EXPECT_TRUE(g_errors.empty());
  RValue_Clear(&s);
  RValue_Clear(&bad);
}

// Fractions are cut towards zero, so -3.99 gives -3. A real outside the signed 32-bit range gives
// INT32_MIN on either side, while a 64-bit integer keeps its low 32 bits: 0x100000005 gives 5.
TEST_F(ArgGetterTest, IntegerGetters) {
  RValue args[] = {RValue_Real(3.99), RValue_Real(-3.99), RValue_Real(NAN), RValue_Real(1e10),
                   RValue_Int64(0x100000005LL), RValue_Int32(-2), RValue_Real(-1e10)};
  EXPECT_EQ(Arg_GetInt32(args, 7, 0), 3);
  EXPECT_EQ(Arg_GetInt32(args, 7, 1), -3);
  EXPECT_EQ(Arg_GetInt32(args, 7, 2), 0);
  EXPECT_EQ(Arg_GetInt32(args, 7, 3), INT32_MIN);
  EXPECT_EQ(Arg_GetInt32(args, 7, 4), 5);
  EXPECT_EQ(Arg_GetInt32(args, 7, 6), INT32_MIN);
  // The unsigned getter wraps where the signed one gives INT32_MIN: 10000000000 less twice
  // 4294967296 is 1410065408.
  EXPECT_EQ(Arg_GetUInt32(args, 7, 3), uint32_t(10000000000ULL % 4294967296ULL));
  EXPECT_EQ(Arg_GetUInt32(args, 7, 5), 0xFFFFFFFEu);
  EXPECT_EQ(Arg_GetUInt32(args, 7, 2), 0u);
  EXPECT_EQ(Arg_GetInt64(args, 7, 3), 10000000000LL);
  EXPECT_EQ(Arg_GetInt64(args, 7, 5), -2);
  EXPECT_EQ(Arg_GetInt64(args, 7, 2), 0);
  EXPECT_TRUE(g_errors.empty());

  // Texts are converted too: a 0x prefix is read as hexadecimal, and a fraction is cut as for a
  // real.
  RValue text[] = {Str("0x10"), Str("-7.9")};
  EXPECT_EQ(Arg_GetInt32(text, 2, 0), 16);
  EXPECT_EQ(Arg_GetInt32(text, 2, 1), -7);
  EXPECT_EQ(Arg_GetInt64(text, 2, 1), -7);
  RValue_Clear(&text[0]);
  RValue_Clear(&text[1]);
}

// Unlike the real and integer getters, these two reject a text even when it holds a number, and
// give 0 or false. A real counts as true only above 0.5, so 0.5 itself is false.
TEST_F(ArgGetterTest, FloatAndBool) {
  RValue s = Str("12");
  RValue args[] = {s, RValue_Real(0.5), RValue_Real(0.51), RValue_Bool(false), RValue_Int32(1), RValue_Real(1e300)};
  EXPECT_EQ(Arg_GetFloat(args, 6, 0), 0.0f);
  EXPECT_EQ(Arg_GetFloat(args, 6, 2), 0.51f);
  EXPECT_EQ(Arg_GetFloat(args, 6, 5), 0.0f);
  EXPECT_FALSE(Arg_GetBool(args, 6, 1));
  EXPECT_TRUE(Arg_GetBool(args, 6, 2));
  args[3].real = 0.3;  // a bool payload counts when not 0
  EXPECT_TRUE(Arg_GetBool(args, 6, 3));
  args[3].real = NAN;
  EXPECT_TRUE(Arg_GetBool(args, 6, 3));
  // The same NaN that was true as a bool payload is false as a real, since NaN is not greater than
  // 0.5.
  args[1].real = NAN;
  EXPECT_FALSE(Arg_GetBool(args, 6, 1));
  EXPECT_TRUE(Arg_GetBool(args, 6, 4));
  EXPECT_FALSE(Arg_GetBool(args, 6, 0));
  // Just the two reads of the text are reported; 1e300, which does not fit a float, became 0
  // silently.
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "draw_thing argument 1 incorrect type (string) expecting a Number (QbTF)",
                          "draw_thing argument 1 incorrect type (string) expecting a Number (QbTB)"}));
  RValue_Clear(&s);
}

TEST_F(ArgGetterTest, FloatOfNumbersPastTheFloatRange) {
  // Rounded to float: up to halfway between the largest float and 2^128 gives the largest
  // float; from there on the rounded value is infinite, which gives 0.
  struct Case {
    double d;
    float f;
  };
  // 0x1.ffffffp+127 is exactly halfway between FLT_MAX and 2^128; the tie rounds up to infinity,
  // hence 0. 0x1.fffffefffffffp+127 is the next double below it and still rounds to FLT_MAX. At
  // the small end, 1e-300 underflows to 0 by plain rounding.
  const Case cases[] = {{1e300, 0.0f},
                        {-1e300, 0.0f},
                        {0x1.ffffffp+127, 0.0f},
                        {-0x1.ffffffp+127, 0.0f},
                        {0x1.fffffefffffffp+127, FLT_MAX},
                        {-0x1.fffffefffffffp+127, -FLT_MAX},
                        {double(FLT_MAX), FLT_MAX},
                        {1e-300, 0.0f},
                        {-2.5, -2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    RValue args[] = {RValue_Real(c.d), RValue_Bool(false)};
    args[1].real = c.d;  // a bool payload follows the same rule
    EXPECT_EQ(Arg_GetFloat(args, 2, 0), c.f);
    EXPECT_EQ(Arg_GetFloat(args, 2, 1), c.f);
  }
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(ArgGetterTest, PtrGetter) {
  int target;
  RValue p = RValue_Undefined();
  p.kind = VALUE_PTR;
  p.ptr = &target;
  RValue args[] = {p, RValue_Real(42.7), RValue_Bool(true), RValue_Int32(-1)};
  EXPECT_EQ(Arg_GetPtr(args, 4, 0), reinterpret_cast<intptr_t>(&target));
  EXPECT_EQ(Arg_GetPtr(args, 4, 1), 42);
  EXPECT_EQ(Arg_GetPtr(args, 4, 3), -1);
  // Checked before the bool is read, because -1 is both a valid result, as for the Int32 just
  // read, and the value given on rejection; only the message tells them apart.
  EXPECT_TRUE(g_errors.empty());
  EXPECT_EQ(Arg_GetPtr(args, 4, 2), -1);
  EXPECT_EQ(g_errors, std::vector<std::string>{
                          "draw_thing argument 3 incorrect type (bool) expecting a Number or Pointer"});
}

// Each getter gives its own fallback, 0 or a null text, and its own ending in the message; the
// 64-bit getter adds no ending. Messages count arguments from 1, so index 0 is reported as
// argument 1.
TEST_F(ArgGetterTest, WrongKindMessages) {
  RValue array = RValue_Undefined();
  RValue one = RValue_Real(1);
  // Storing an element turns the undefined value into an array, which then has to be cleared at
  // the end.
  RValue_ArraySet(&array, &one, 0);
  RValue args[] = {RValue_Undefined(), array, RValue_Unset()};
  EXPECT_EQ(Arg_GetReal(args, 3, 0), 0.0);
  EXPECT_EQ(Arg_GetInt32(args, 3, 1), 0);
  EXPECT_EQ(Arg_GetUInt32(args, 3, 2), 0u);
  EXPECT_EQ(Arg_GetInt64(args, 3, 0), 0);
  EXPECT_EQ(Arg_GetString(args, 3, 1), nullptr);
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "draw_thing argument 1 incorrect type (undefined) expecting a Number (QbTR)",
                          "draw_thing argument 2 incorrect type (array) expecting a Number (QbTI32)",
                          "draw_thing argument 3 incorrect type (unknown) expecting a Number (QbTU32)",
                          "draw_thing argument 1 incorrect type (undefined) expecting a Number",
                          "draw_thing argument 2 incorrect type (array) expecting a String (QbTS)"}));
  RValue_Clear(&array);
}

TEST_F(ArgGetterTest, MissingArgumentsReadAsUndefined) {
  RValue args[] = {RValue_Real(4), RValue_Real(5)};
  // The count decides, not the memory: 5 does lie at index 1, but with a count of 1 it is reported
  // as undefined and read as 0.
  EXPECT_EQ(Arg_GetReal(args, 1, 1), 0.0);
  // A negative index is reported by the same rule of index plus one, hence "argument 0" in the
  // list below.
  EXPECT_EQ(Arg_GetInt32(args, 1, -1), 0);
  // The getter without a count parameter takes it from this global, so the same call gives 5 with
  // a count of 2 and reports a missing argument with a count of 1.
  g_CurrentBuiltinArgCount = 2;
  EXPECT_EQ(Arg_GetReal(args, 1), 5.0);
  g_CurrentBuiltinArgCount = 1;
  EXPECT_EQ(Arg_GetReal(args, 1), 0.0);
  EXPECT_EQ(Arg_GetString(nullptr, 3, 0), nullptr);
  EXPECT_EQ(g_errors, (std::vector<std::string>{
                          "draw_thing argument 2 incorrect type (undefined) expecting a Number (QbTR)",
                          "draw_thing argument 0 incorrect type (undefined) expecting a Number (QbTI32)",
                          "draw_thing argument 2 incorrect type (undefined) expecting a Number (QbTR)",
                          "draw_thing argument 1 incorrect type (undefined) expecting a String (QbTS)"}));
}

// A string argument is returned as a pointer to its own text, while other accepted kinds are
// formatted into temporary texts that last until Arg_TextRelease. Whole reals print without
// decimals and 2.5 prints as "2.50".
TEST_F(ArgGetterTest, StringGetter) {
  RValue s = Str("name");
  // A string kind without a record: it gives null without an error, unlike a rejected kind, which
  // gives null and a message.
  RValue nullRecord = RValue_Undefined();
  nullRecord.kind = VALUE_STRING;
  RValue object = RValue_Undefined();
  object.kind = VALUE_OBJECT;  // null object
  RValue args[] = {s, RValue_Real(2.5), RValue_Int32(-4), RValue_Int64(1LL << 33), RValue_Bool(true), object,
                   nullRecord, RValue_Real(3)};
  int32_t mark = Arg_TextMark();
  EXPECT_EQ(Arg_GetString(args, 8, 0), s.str->text);  // borrowed
  EXPECT_STREQ(Arg_GetString(args, 8, 1), "2.50");
  EXPECT_STREQ(Arg_GetString(args, 8, 2), "-4");
  EXPECT_STREQ(Arg_GetString(args, 8, 3), "8589934592");
  EXPECT_STREQ(Arg_GetString(args, 8, 4), "1");
  EXPECT_STREQ(Arg_GetString(args, 8, 5), "null");
  EXPECT_EQ(Arg_GetString(args, 8, 6), nullptr);
  EXPECT_STREQ(Arg_GetString(args, 8, 7), "3");
  // Six temporaries were made, for indices 1 to 5 and 7; the borrowed text and the null record
  // took none. Releasing to the mark drops all six at once, so texts made before the mark would
  // stay.
  EXPECT_EQ(Arg_TextMark(), mark + 6);
  Arg_TextRelease(mark);
  EXPECT_EQ(Arg_TextMark(), mark);
  EXPECT_TRUE(g_errors.empty());
  RValue_Clear(&s);
}

// Arg_GetString gives null for a rejected argument; this getter still reports the error but gives
// a text that can be used without a null check. Index 5 lies past the count of 2 and is handled
// like the undefined value.
TEST_F(ArgGetterTest, TextGetterReadsARejectedArgumentAsTheEmptyText) {
  RValue args[] = {RValue_Undefined(), RValue_Real(3)};
  EXPECT_STREQ(Arg_GetText(args, 2, 0), "");
  EXPECT_STREQ(Arg_GetText(args, 2, 1), "3");
  EXPECT_STREQ(Arg_GetText(args, 2, 5), "");
  EXPECT_EQ(g_errors.size(), 2u);
}

// What a built-in registered for three arguments was handed.
struct ProbeSeen {
  // Starts at -1, a count no call passes, so a probe that never ran cannot look like a call with 0
  // arguments.
  int32_t argc = -1;
  uint32_t kinds[3] = {};
};
ProbeSeen g_probe;
// Reads all three slots whatever argc says, which is valid only because it is registered for three
// arguments and the caller fills the slots that were not passed.
void F_Probe(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  g_probe.argc = argc;
  for (int32_t i = 0; i < 3; ++i) g_probe.kinds[i] = a[i].Kind();
  r = RValue_Real(argc);
}

TEST_F(ArgGetterTest, BuiltinsSeeUndefinedInTheSlotsACallDidNotPass) {
  int32_t index = -1;
  // The function table outlives a single test, so the probe is added only when it is not there
  // yet; a repeated run in the same process then finds the first entry.
  if (!Function_Find("arg_probe", &index)) Function_Add("arg_probe", F_Probe, 3, 0);
  ASSERT_TRUE(Function_Find("arg_probe", &index));
  RValue seven = RValue_Real(7);
  RValue* three[] = {&seven, &seven, &seven};
  RValue result = RValue_Undefined();
  // A full call first leaves its values where the next call's copy is made.
  CallBuiltinByIndex(nullptr, nullptr, &result, 3, index, three);
  // Makes sure the full call really put a real in the last slot; otherwise an undefined seen there
  // later would not show that the slot had been reset.
  ASSERT_EQ(g_probe.kinds[2], VALUE_REAL);
  for (int32_t argc : {0, 1, 2}) {
    CallBuiltinByIndex(nullptr, nullptr, &result, argc, index, three);
    EXPECT_EQ(g_probe.argc, argc);
    // With argc 2, for example, slots 0 and 1 hold the real 7 and slot 2 must be undefined, not
    // the 7 left by the full call.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_probe.kinds[i], i < argc ? VALUE_REAL : VALUE_UNDEFINED) << argc << " " << i;
  }
}

}  // namespace

// The number getters read a real in place only when it is there to be read: past the count, at a
// negative index or without arguments they report the missing argument as for any other kind.
TEST_F(ArgGetterTest, NumberGettersReadARealOnlyWithinTheCount) {
  // 0.75 tells the getters apart: it is 0 as an integer but true as a bool. 9.5 lies just past the
  // end in the "at the count" row, so a getter that ignored the count would return it instead of
  // 0.
  RValue args[] = {RValue_Real(0.75), RValue_Real(9.5)};
  struct Row {
    const char* what;
    const RValue* args;
    int32_t argc, index;
    bool present;
  };
  const Row rows[] = {
      {"last", args, 2, 1, true},          {"first", args, 2, 0, true},  {"at the count", args, 1, 1, false},
      {"negative index", args, 2, -1, false}, {"no arguments", nullptr, 2, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    g_errors.clear();
    // The element is read only for a present row, since the other rows have a null array or an
    // index outside the count.
    double real = row.present ? row.args[row.index].real : 0.0;
    EXPECT_EQ(Arg_GetReal(row.args, row.argc, row.index), real);
    EXPECT_EQ(Arg_GetFloat(row.args, row.argc, row.index), float(real));
    EXPECT_EQ(Arg_GetInt32(row.args, row.argc, row.index), int32_t(real));
    EXPECT_EQ(Arg_GetBool(row.args, row.argc, row.index), real > 0.5);
    // Each of the four getters above reports the missing argument once, so an absent row gives
    // exactly four messages.
    EXPECT_EQ(g_errors.size(), row.present ? 0u : 4u);
  }
}
