// Texts the script library builds (replace, concat, JSON.stringify) past the longest text: the report names
// the method and the whole size, the result is the empty text. The bound is lowered so no test needs
// gigabytes; JSON.stringify's size, which it finds before writing, is checked against the writer's text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Array.h"
#include "tests/runner/core/javascript/StringFixture.h"

using namespace js_test;

namespace {

std::string& Reported() {
  static std::string text;
  return text;
}

class TextBoundTest : public StringFixture {
 protected:
  void SetUp() override {
    StringFixture::SetUp();
    JS_Array_Setup();
    JS_JSON_Setup();
    savedTrace = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = [](const char* t, int) { Reported() += t; };
    Reported().clear();
  }
  void TearDown() override {
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    g_CoreServices.showErrorTrace = savedTrace;
    StringFixture::TearDown();
  }
  // The function at path called on self with args while the longest text is `bound` bytes.
  std::string CallBounded(int64_t bound, const std::string& path, RValue self, std::vector<RValue> args) {
    g_RefStringMaxLength = bound;
    RValue r = CallPath(path, self, std::move(args));
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    return TextOf(r);
  }
  static std::string Report(const char* who, uint64_t length, int64_t bound) {
    return std::string(who) + ": the result would be " + std::to_string(length) +
           " bytes, longer than the longest text (" + std::to_string(bound) + " bytes)";
  }
  ShowErrorTraceFn savedTrace = nullptr;
};

TEST_F(TextBoundTest, ReplaceAndConcatPastTheBoundGiveTheReportAndTheEmptyText) {
  struct Case {
    const char* self;
    const char* method;
    std::vector<RValue> args;
    const char* want;  // "" with a report of `length` bytes
    uint64_t length;
  };
  const char* kReplace = "String.prototype.replace";
  const char* kConcat = "String.prototype.concat";
  std::vector<Case> cases = {
      {"abcd", "replace", {Str("abcd"), Str("$&$&")}, "abcdabcd", 0},
      {"abcde", "replace", {Str("abcde"), Str("$&$&")}, "", 10},
      // The size counts every piece, the ones after the text passed the bound too.
      {"xabcy", "replace", {Str("abc"), Str("$&$&$'")}, "", 9},
      {"xabcy", "replace", {Str("abc"), Str("$&$`$$")}, "xabcx$y", 0},
      {"ab", "replace", {Str("a"), Str("$`$'$'$'$'$'$'$'$'")}, "", 9},
      {"aaaa", "replace", {Rx("a", "g"), Str("$&$&")}, "aaaaaaaa", 0},
      {"aaaaa", "replace", {Rx("a", "g"), Str("$&$&")}, "", 10},
      {"aaaab", "replace", {Rx("(b)"), Str("$1$1$1$1")}, "aaaabbbb", 0},
      {"aaaaab", "replace", {Rx("(b)"), Str("$1$1$1$1")}, "", 9},
      {"abcd", "concat", {Str("efgh")}, "abcdefgh", 0},
      {"abcd", "concat", {Str("efgh"), Str("i")}, "", 9},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.self) + "." + c.method);
    Reported().clear();
    RValue self = Wrap(c.self);
    std::string method = std::string("String.prototype.") + c.method;
    EXPECT_EQ(CallBounded(8, method, self, c.args), c.want);
    const char* who = std::string(c.method) == "replace" ? kReplace : kConcat;
    EXPECT_EQ(Reported(), c.length ? Report(who, c.length, 8) : "");
  }
}

// JSON.stringify's own size of each value is the writer's: one byte below it is refused with that size,
// the size itself gives the writer's text.
TEST_F(TextBoundTest, StringifyKnowsTheWritersSizeAndRefusesPastTheBound) {
  QbObjectBase* nested = NewObject();
  nested->AddValue("k/\"\x01", &(const RValue&)Str("q\"/\\\b\f\n\r\t\x01\x1f\x7f\xC3\xA9"), 7);
  nested->AddReal("n", -2.5, 7);
  nested->AddObject("e", NewObject(), 7);
  QbObjectBase* outer = NewObject();
  outer->AddObject("nested", nested, 7);
  outer->AddValue("b", &(const RValue&)RValue_Bool(false), 7);
  RValue items[3] = {Str("x"), RValue_Real(1e300), RValue_Undefined()};
  RValue jsArray = RValue_Undefined();
  F_JS_NewArray(jsArray, nullptr, nullptr, 3, items);
  RValue runnerArray = RValue_Undefined();
  RValue one = Str("ab\\"), two = RValue_Int32(-7);
  RValue_ArraySet(&runnerArray, &one, 0);
  RValue_ArraySet(&runnerArray, &two, 1);
  RValue emptyRunnerArray = RValue_Undefined();
  RValue_ArraySet(&emptyRunnerArray, &two, 0);
  std::vector<RValue> values = {JS_ObjectValue(outer), jsArray, runnerArray, Str("abcdefg"), Str("/\n"),
                                RValue_Real(0.5), RValue_Bool(true)};
  for (RValue& v : values) {
    std::string whole = CallBounded(REFSTRING_MAX_LENGTH, "JSON.stringify", RValue_Undefined(), {v});
    SCOPED_TRACE(whole);
    ASSERT_GT(whole.size(), 1u);
    auto length = int64_t(whole.size());
    Reported().clear();
    EXPECT_EQ(CallBounded(length, "JSON.stringify", RValue_Undefined(), {v}), whole);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(CallBounded(length - 1, "JSON.stringify", RValue_Undefined(), {v}), "");
    EXPECT_EQ(Reported(), Report("JSON.stringify", uint64_t(length), length - 1));
  }
  RValue_Clear(&runnerArray);
  RValue_Clear(&emptyRunnerArray);
  EXPECT_FALSE(g_JSExceptionPending);
}

// s.replace(s, "$&$&$&") with a 960 MB s, at the real bound. Run by hand only (ZB_REAL_SIZE_RUNS=1): it needs
// gigabytes. The String object is made of a short text and then given the long one, since making it of the
// long text adds a property per character first.
TEST_F(TextBoundTest, RealSizeReplaceExpandingTheMatch) {
  const char* on = std::getenv("ZB_REAL_SIZE_RUNS");
  if (!on || std::string(on) != "1") GTEST_SKIP() << "real-size runs only by hand (ZB_REAL_SIZE_RUNS=1)";
  RValue self = Wrap("x");
  RValue s = Str(std::string(960000000, 'a').c_str());
  RValue* primitive = self.obj->FindOrAddCell("[[PrimitiveValue]]");
  Cell_Release(primitive);
  Cell_CopyInto(primitive, &s);
  Reported().clear();
  EXPECT_EQ(CallBounded(REFSTRING_MAX_LENGTH, "String.prototype.replace", self, {s, Str("$&$&$&")}), "");
  EXPECT_EQ(Reported(), Report("String.prototype.replace", 2880000000u, REFSTRING_MAX_LENGTH));
  std::printf("report: %s\n", Reported().c_str());
}

}  // namespace
