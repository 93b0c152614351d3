// Typed arithmetic, conversion and bit instructions of the bytecode machine, run as loaded scripts.
#include <cmath>
#include <limits>

#include "tests/runner/core/VM/VMFixture.h"

namespace vm_test {
namespace {

// Runs small bytecode listings and checks what they return and which errors they raise. A row of
// the table becomes a script under its own name; the scripts are registered first, loaded
// together, then run one by one by name. Further tests check the kind a result has in a value slot
// and what happens when a text would pass the longest length. Those last tests collect reports by
// replacing the global showErrorTrace hook, and one also lowers the global length bound, so both
// must be put back before other tests run.
struct Case {
  const char* name;
  const char* listing;
  double number;       // expected numeric result (NaN: a string result is expected)
  const char* text;    // expected string result
  // Expected error messages in the order raised; empty when the run must raise none.
  std::vector<std::string> errors;
};

// NaN compares unequal even to itself, so a text row checked as a number by mistake would fail
// instead of passing.
constexpr double kText = std::numeric_limits<double>::quiet_NaN();

// Programs: the left operand is pushed first, the right one last; suffixes give type 1 (right) then type 2.
const std::vector<Case> kCases = {
    {"add_wraps", "push.i 2147483647\npush.i 1\nadd.i.i\nret.i", -2147483648.0, nullptr, {}},
    // A marker below the operands shows that the result took one 4-byte slot.
    {"add_slot", "push.d 9\npush.i 2147483647\npush.i 1\nadd.i.i\npopz.i\nret.d", 9, nullptr, {}},
    {"add_long", "push.l 4294967296\npush.i 1\nadd.i.l\nret.l", 4294967297.0, nullptr, {}},
    {"div_trunc", "push.i 7\npush.i -2\ndiv.i.i\nret.i", -3, nullptr, {}},
    {"div_zero", "push.i 7\npush.i 0\ndiv.i.i\nret.i", 0, nullptr, {"DoDiv :: Divide by zero"}},
    {"div_real_zero", "push.d 1\npush.d 0\ndiv.d.d\nret.d", std::numeric_limits<double>::infinity(), nullptr, {}},
    {"div_min32", "push.i -2147483648\npush.i -1\ndiv.i.i\nret.i", -2147483648.0, nullptr, {}},
    {"rem_min32", "push.i -2147483648\npush.i -1\nrem.i.i\nret.i", -2147483648.0, nullptr, {}},
    {"mod_min32", "push.i -2147483648\npush.i -1\nmod.i.i\nret.i", 0, nullptr, {}},
    {"div_min64", "push.l -9223372036854775808\npush.i -1\ndiv.i.l\nret.l", -9223372036854775808.0, nullptr, {}},
    {"mod_min64", "push.l -9223372036854775808\npush.l -1\nmod.l.l\nret.l", 0, nullptr, {}},
    {"rem_real", "push.d 7.9\npush.d 2.5\nrem.d.d\nret.d", 3, nullptr, {}},
    {"rem_zero", "push.d 5\npush.d 0.5\nrem.d.d\nret.d", 0, nullptr, {"DoRem :: Divide by zero"}},
    {"mod_real", "push.d -7.5\npush.d 2\nmod.d.d\nret.d", -1.5, nullptr, {}},
    {"mod_int", "push.i -7\npush.i 3\nmod.i.i\nret.i", -1, nullptr, {}},
    {"mod_tiny", "push.d 5\npush.d 1e-11\nmod.d.d\nret.d", 0, nullptr, {"DoMod :: Divide by zero"}},
    {"repeat", "push.d 3\nconv.d.v\ncall.i vm_int32 1\npush.s \"ab\"\nconv.s.v\nmul.v.v\nret.v", kText, "ababab", {}},
    {"repeat_negative", "push.d -2\nconv.d.v\ncall.i vm_int32 1\npush.s \"ab\"\nconv.s.v\nmul.v.v\nret.v", kText, "",
     {}},
    {"repeat_raw", "push.i 2\npush.s \"xy\"\nmul.s.i\nconv.s.v\nret.v", kText, "xyxy", {}},
    {"add_string_number", "push.s \"a\"\nconv.s.v\npush.d 1\nconv.d.v\nadd.v.v\nret.v", 0, nullptr,
     {"DoAdd :: Execution Error"}},
    {"sub_string", "push.s \"a\"\nconv.s.v\npush.d 1\nconv.d.v\nsub.v.v\nret.v", 0, nullptr,
     {"DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error"}},
    {"concat_raw", "push.s \"ab\"\npush.s \"cd\"\nadd.s.s\nconv.s.v\nret.v", kText, "abcd", {}},
    {"concat_values", "push.s \"ab\"\nconv.s.v\npush.s \"cd\"\nconv.s.v\nadd.v.v\nret.v", kText, "abcd", {}},
    {"neg_int", "push.i -2147483648\nneg.i\nret.i", -2147483648.0, nullptr, {}},
    // Conversions: conv.<source>.<target>.
    {"conv_trunc", "push.d -2.9\nconv.d.i\nret.i", -2, nullptr, {}},
    {"conv_nan", "push.d nan\nconv.d.i\nret.i", -2147483648.0, nullptr, {}},
    {"conv_float_real", "push.f 2.75\nconv.f.d\nret.d", 2, nullptr, {}},
    {"conv_float_value", "push.f 2.75\nconv.f.v\nret.v", 2.75, nullptr, {}},
    {"conv_int_bool", "push.i -1\nconv.i.b\nret.b", 0, nullptr, {}},
    {"conv_bool_bool", "push.b -1\nconv.b.b\nret.b", 1, nullptr, {}},
    {"conv_text_int", "push.s \"12abc\"\nconv.s.i\nret.i", 12, nullptr, {}},
    {"conv_text_clamp", "push.s \"3000000000\"\nconv.s.i\nret.i", 2147483647, nullptr, {}},
    {"conv_text_bool", "push.s \"true\"\nconv.s.b\nret.b", 1, nullptr, {}},
    {"conv_long_text", "push.l -5\nconv.l.s\nconv.s.v\nret.v", kText, "-5", {}},
    {"conv_real_text", "push.d 0.1\nconv.d.s\nconv.s.v\nret.v", kText, "0.1", {}},
    {"conv_bool_text", "push.b 0\nconv.b.s\nconv.s.v\nret.v", kText, "false", {}},
    // Bits and shifts.
    {"and_reals", "push.d 6.9\npush.d 3.2\nand.d.d\nret.d", 2, nullptr, {}},
    {"xor_bool_real", "push.b 1\npush.d 3\nxor.d.b\nret.d", 0, nullptr, {"DoXor :: Execution Error"}},
    {"xor_bools", "push.d 9\npush.b 1\npush.b 1\nxor.b.b\npopz.b\nret.d", 9, nullptr, {}},
    {"shl_int", "push.i 1\npush.i 33\nshl.i.i\nret.i", 2, nullptr, {}},
    {"shl_long", "push.l 1\npush.i 33\nshl.i.l\nret.l", 8589934592.0, nullptr, {}},
    {"shl_long_64", "push.l 1\npush.i 64\nshl.i.l\nret.l", 0, nullptr, {}},
    {"shl_long_256", "push.l 1\npush.i 256\nshl.i.l\nret.l", 1, nullptr, {}},
    {"shr_int", "push.i -8\npush.i 1\nshr.i.i\nret.i", -4, nullptr, {}},
    {"shr_unsigned", "push.i -8\npush.i 1\nshr.i.i unsigned\nret.i", 2147483644, nullptr, {}},
    {"shr_long_70", "push.l -1\npush.i 70\nshr.i.l\nret.l", -1, nullptr, {}},
    {"not_real", "push.d 5.7\nnot.d\nret.d", -6, nullptr, {}},
    {"not_bool", "push.b 5\nnot.b\nret.b", 0, nullptr, {}},
};

class VMArith : public Program {};

// The rows also pin edge results. The lowest 32-bit integer divided by -1 stays the lowest, where
// plain C++ division would overflow. Shift counts depend on the width: a 32-bit 1 shifted by 33
// gives 2, as by 1, while a 64-bit 1 gives 8589934592 for 33, 0 for 64 and 1 again for 256.
TEST_F(VMArith, TypedInstructionsComputeTheirTableResults) {
  for (const Case& c : kCases) Script(c.name, c.listing);
  std::string err;
  ASSERT_TRUE(Load(&err)) << err;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Errors pile up across runs, so they are emptied before each script to keep one row's
    // messages out of the next.
    Errors().clear();
    // A row with a text is compared as text and a row without errors as a number. A row that
    // expects errors is judged by its messages alone, and its result is just released.
    if (c.text) {
      EXPECT_EQ(Text(c.name), c.text);
    } else if (c.errors.empty()) {
      EXPECT_EQ(Number(c.name), c.number);
    } else {
      RValue r = Run(c.name);
      RValue_Clear(&r);
    }
    EXPECT_EQ(Errors(), c.errors);
  }
}

// Adding two int32 values stays int32, while one real operand makes the sum real. Conversion into
// a value differs by source: a raw 32-bit integer becomes a real, a raw 64-bit one stays int64.
TEST_F(VMArith, IntegerResultsInValueSlotsKeepTheirKind) {
  Script("int_plus_int", "push.d 2\nconv.d.v\ncall.i vm_int32 1\npush.d 3\nconv.d.v\ncall.i vm_int32 1\nadd.v.v\nret.v");
  Script("int_plus_real", "push.d 2\nconv.d.v\ncall.i vm_int32 1\npush.d 0.5\nconv.d.v\nadd.v.v\nret.v");
  Script("int_to_value", "push.i 4\nconv.i.v\nret.v");
  Script("long_to_value", "push.l 4\nconv.l.v\nret.v");
  ASSERT_TRUE(Load());
  struct Want { const char* name; uint32_t kind; double value; };
  for (const Want& w : {Want{"int_plus_int", VALUE_INT32, 5}, Want{"int_plus_real", VALUE_REAL, 2.5},
                        Want{"int_to_value", VALUE_REAL, 4}, Want{"long_to_value", VALUE_INT64, 4}}) {
    SCOPED_TRACE(w.name);
    RValue r = Run(w.name);
    EXPECT_EQ(r.kind, w.kind);
    // The number must be read from the field that matches the kind; an int32 result read through
    // real would give an unrelated number.
    double v = r.Kind() == VALUE_INT32 ? r.int32Value : r.Kind() == VALUE_INT64 ? double(r.int64Value) : r.real;
    EXPECT_EQ(v, w.value);
  }
  EXPECT_TRUE(Errors().empty());
}

// Gathers report text for the hooks below. A lambda that captures nothing can stand in for the
// hook, so the text has to live outside the test; both tests empty it before each script.
std::string& TextReports() {
  static std::string text;
  return text;
}

// A text whose record says it is 1.2 GB long; its block holds three bytes, so an add that copied by the
// record's length would read past it (the sanitizers stop that).
void F_LongRecord(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue::InitString(&r, "abc");
  // Two such records add up to 2400000000, which passes the bound of 2147483646 and also a signed
  // 32-bit integer, so the sum has to be formed in 64 bits.
  r.str->length = 1200000000;
}

// At the real bound, without gigabytes: the add's and the repetition's check is the longest text's, so both
// report and give the empty text where the sizes pass it, and the script runs on.
TEST_F(VMArith, JoinAndRepetitionPastTheRealBoundAreReportedAndEmpty) {
  // The static flag outlives the test body, so repeating the test in one process does not add the
  // built-in twice.
  static bool registered = false;
  if (!registered) Function_Add("vm_long_record", F_LongRecord, 0, 0);
  registered = true;
  Script("join", "call.i vm_long_record 0\ncall.i vm_long_record 0\nadd.v.v\nret.v");
  // A thousand million copies of three bytes make 3000000000. The check has to come before the
  // copying, or the test would need that much memory.
  Script("repeat", "push.d 1000000000\nconv.d.v\npush.s \"abc\"\nconv.s.v\nmul.v.v\nret.v");
  ASSERT_TRUE(Load());
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int) { TextReports() += t; };
  struct Want {
    const char* script;
    const char* report;
  };
  for (const Want& w :
       {Want{"join", "string concatenation: the result would be 2400000000 bytes, longer than the longest text "
                     "(2147483646 bytes)"},
        Want{"repeat", "string repetition: the result would be 3000000000 bytes, longer than the longest text "
                       "(2147483646 bytes)"}}) {
    SCOPED_TRACE(w.script);
    TextReports().clear();
    EXPECT_EQ(Text(w.script), "");
    EXPECT_EQ(TextReports(), w.report);
  }
  g_CoreServices.showErrorTrace = saved;
  // The refusal is reported through the trace hook alone; it does not count as an execution error
  // of the script.
  EXPECT_TRUE(Errors().empty());
}

// Makes a ten-byte text while it runs.
void F_MakeText(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue::InitString(&r, "abcdefghij"); }
// Runs the script "inner" and gives its result.
void F_RunInner(RValue& r, CInstance* self, CInstance* other, int32_t, RValue*) {
  // The inner script writes straight into r, so its text becomes the result of the built-in that
  // called it.
  ScriptArguments none{0, nullptr};
  Script_Perform(Script_Find("inner"), self, other, 0, &r, &none);
}

// A text past the bound that reaches the record's own check is named after the built-in that runs; code that a
// built-in runs (here a script) is not that built-in.
TEST_F(VMArith, TheRecordsCheckNamesTheRunningBuiltinOnly) {
  static bool registered = false;
  if (!registered) {
    Function_Add("vm_make_text", F_MakeText, 0, 0);
    Function_Add("vm_run_inner", F_RunInner, 0, 0);
  }
  registered = true;
  Script("made", "call.i vm_make_text 0\nret.v");
  // Here the ten-byte text is made by the script's own conversion to a value, while vm_run_inner
  // is still waiting for the script to finish.
  Script("inner", "push.s \"abcdefghij\"\nconv.s.v\nret.v");
  Script("outer", "call.i vm_run_inner 0\nret.v");
  ASSERT_TRUE(Load());
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int) { TextReports() += t; };
  struct Want {
    const char* script;
    const char* who;
  };
  // In "made" the built-in creates the text itself, so the report bears its name. In "outer" the
  // text comes from the script it runs, so the report falls back to the general name "text".
  for (const Want& w : {Want{"made", "vm_make_text"}, Want{"outer", "text"}}) {
    SCOPED_TRACE(w.script);
    TextReports().clear();
    // Lowered just around the run: ten bytes pass a bound of 8, while loading the scripts
    // beforehand and comparing the results afterwards happen under the usual bound.
    g_RefStringMaxLength = 8;
    std::string text = Text(w.script);
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    EXPECT_EQ(text, "");
    EXPECT_EQ(TextReports(), std::string(w.who) + ": the result would be 10 bytes, longer than the longest text (8 bytes)");
  }
  g_CoreServices.showErrorTrace = saved;
}

}  // namespace
}  // namespace vm_test
