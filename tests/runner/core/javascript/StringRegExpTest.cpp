// String.prototype's match, replace, search and split, with text and with regular expressions.
#include <string>
#include <vector>

#include "tests/runner/core/javascript/StringFixture.h"

using namespace js_test;

namespace {
// Arguments of the last call of the recording replacer, as texts.
std::vector<std::string>& Seen() {
  // Recorder is a plain function and cannot capture a test's variables, so it shares this list
  // with them. The list outlives a test, and its content is that of the latest call.
  static std::vector<std::string> seen;
  return seen;
}
void Recorder(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Seen().clear();
  for (int32_t i = 0; i < argc; ++i) {
    RValue text = RValue_Unset();
    // Converts every argument to text, so the numeric match position shows up as "1" or "2".
    JS_ToString(&text, &args[i]);
    Seen().push_back(RValue_GetText(&text));
    RValue_Clear(&text);
  }
  // A number, which shows that replace turns the callback's result into text: "abc" becomes "a7c".
  result = RValue_Real(7);
}
}  // namespace

class StringRegExpTest : public StringFixture {
 protected:
  RValue Replacer() { return JS_ObjectValue(JS_NewFunctionObject(Recorder, 3, false)); }
};

// Captures are put between the pieces and count towards the limit: "a-b-c" by "(-)" with limit 2
// gives "a" and "-". A limit of -1 acts as no limit, as an undefined one does, while 0 gives an
// empty array. An empty text split by something that matches empty gives no elements, but one
// empty element otherwise.
TEST_F(StringRegExpTest, Split) {
  struct Case {
    const char* self;
    std::vector<RValue> args;
    std::vector<std::string> expected;
  } cases[] = {
      {"a-b-c", {Str("-")}, {"a", "b", "c"}},
      {"a-b-c", {Str("-"), N(2)}, {"a", "b"}},
      {"a-b-c", {Str("-"), Undef()}, {"a", "b", "c"}},
      {"a-b", {Str("-"), N(0)}, {}},
      {"a-b", {Str("-"), N(-1)}, {"a", "b"}},
      {"abc", {}, {"abc"}},
      {"abc", {Undef()}, {"abc"}},
      {"", {Str("")}, {}},
      {"", {Str("x")}, {""}},
      {"abc", {Str("")}, {"a", "b", "c"}},
      {"ab", {Str("x")}, {"ab"}},
      {"-a-", {Str("-")}, {"", "a", ""}},
      {"a1b2c", {N(1)}, {"a", "b2c"}},
      {"xabx", {Rx("(a)(b)")}, {"x", "a", "b", "x"}},
      {"abc", {Rx("(?:)")}, {"a", "b", "c"}},
      {"a12b3c", {Rx("\\d+")}, {"a", "b", "c"}},
      {"a-b-c", {Rx("(-)"), N(2)}, {"a", "-"}},
      {"", {Rx("x")}, {""}},
      {"", {Rx("(?:)")}, {}},
      {"abc", {Rx("x")}, {"abc"}},
  };
  for (Case& c : cases) {
    RValue r = Call(c.self, "split", c.args);
    // Stops before Elements, which would turn a non-object into an empty list and hide the failure
    // in the rows that expect one.
    ASSERT_EQ(r.Kind(), VALUE_OBJECT) << c.self;
    EXPECT_EQ(Elements(r), c.expected) << c.self << " by " << c.args.size();
  }
}

TEST_F(StringRegExpTest, Replace) {
  std::string many(150, 'a');
  // A global replace handles the first 100 matches here and leaves the other 50 letters as they
  // are.
  std::string replacedMany = std::string(100, 'b') + std::string(50, 'a');
  // In "[$&$`$'$$]" the pieces are the match b, the a before it, the c after it and a plain
  // dollar, giving "[bac$]". "$1" stays literal for a text pattern, which has no groups. "x*" with
  // g matches empty at 0, 1 and 2 in "ab", hence "-a-b-".
  struct Case {
    std::string self;
    std::vector<RValue> args;
    std::string expected;
  } cases[] = {
      {"aXbXc", {Str("X"), Str("-")}, "a-bXc"},
      {"abc", {Str("b"), Str("[$&$`$'$$]")}, "a[bac$]c"},
      {"abc", {Str("b"), Str("$1")}, "a$1c"},
      {"abc", {Str("b"), Str("x$")}, "ax$c"},
      {"abc", {Str("x"), Str("y")}, "abc"},
      {"", {Str(""), Str("x")}, ""},
      {"ab", {Str(""), Str("x")}, "xab"},
      {"a1c", {N(1), B(true)}, "atruec"},
      {"abc", {Rx("x"), Str("y")}, "abc"},
      {"abc", {Rx("x", "g"), Str("y")}, "abc"},
      {"aaa", {Rx("a"), Str("b")}, "baa"},
      {"aaa", {Rx("a", "g"), Str("b")}, "bbb"},
      {"abc", {Rx("(b)"), Str("[$1$&]")}, "a[bb]c"},
      {"a-b", {Rx("(\\w)-(\\w)"), Str("$2-$1")}, "b-a"},
      {"ab", {Rx("x*", "g"), Str("-")}, "-a-b-"},
      {many, {Rx("a", "g"), Str("b")}, replacedMany},
  };
  for (Case& c : cases) {
    RValue r = Call(c.self.c_str(), "replace", c.args);
    EXPECT_EQ(TextOf(r), c.expected) << c.self;
  }
}

TEST_F(StringRegExpTest, ReplaceWithFunction) {
  EXPECT_EQ(TextOf(Call("abc", "replace", {Str("b"), Replacer()})), "a7c");
  // The callback gets the match, its position and the whole subject. Groups go between the match
  // and the position, as the next call shows with "b" and "c" before "2".
  EXPECT_EQ(Seen(), (std::vector<std::string>{"b", "1", "abc"}));
  EXPECT_EQ(TextOf(Call("xabc", "replace", {Rx("(b)(c)"), Replacer()})), "xa7");
  EXPECT_EQ(Seen(), (std::vector<std::string>{"bc", "b", "c", "2", "xabc"}));
}

TEST_F(StringRegExpTest, ReplaceSetsLastIndex) {
  RValue rx = Rx("b");
  Call("abc", "replace", {rx, Str("x")});
  // Without g, replace leaves the end of its match in "lastIndex", 2 here. With g it ends at 0,
  // even after two replacements.
  EXPECT_EQ(NumberAt(rx, "lastIndex"), 2);
  RValue g = Rx("b", "g");
  Call("abcb", "replace", {g, Str("x")});
  EXPECT_EQ(NumberAt(g, "lastIndex"), 0);
}

TEST_F(StringRegExpTest, Match) {
  RValue g = Rx("a", "g");
  RValue all = Call("aaa", "match", {g});
  EXPECT_EQ(Elements(all), (std::vector<std::string>{"a", "a", "a"}));
  EXPECT_EQ(NumberAt(g, "lastIndex"), 0);
  // An empty pattern matches before each of the four letters and once at the end, which makes
  // five. The search has to step forward after an empty match, or it would stay at the same place.
  EXPECT_EQ(Elements(Call("abab", "match", {Rx("(?:)", "g")})), (std::vector<std::string>{"", "", "", "", ""}));
  // No match gives null with and without g, not an empty array.
  EXPECT_EQ(Call("abc", "match", {Rx("x", "g")}).Kind(), VALUE_NULL);
  EXPECT_EQ(Call("abc", "match", {Rx("x")}).Kind(), VALUE_NULL);
  // Without g the result has the shape exec gives: the match, then its groups, with an "index"
  // property.
  RValue one = Call("abc", "match", {Rx("(b)")});
  EXPECT_EQ(Elements(one), (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(NumberAt(one, "index"), 1);
  // A text is made into a pattern.
  EXPECT_EQ(Elements(Call("x.c", "match", {Str(".")})), (std::vector<std::string>{"x"}));
}

// Positions count bytes, so "1" after a two-byte character is at 2. An undefined pattern matches
// at 0, and the g flag does not change which match is reported.
TEST_F(StringRegExpTest, Search) {
  struct Case {
    const char* self;
    RValue pattern;
    double expected;
  } cases[] = {
      {"\xC3\xA9" "1", Rx("1"), 2},
      {"abc", Str("c"), 2},
      {"abc", Rx("x"), -1},
      {"abcb", Rx("b", "g"), 1},
      {"abc", Undef(), 0},
  };
  for (Case& c : cases) {
    RValue r = Call(c.self, "search", {c.pattern});
    ASSERT_EQ(r.Kind(), VALUE_REAL) << c.self;
    EXPECT_EQ(r.real, c.expected) << c.self;
  }
}

TEST_F(StringRegExpTest, PatternThatDoesNotCompile) {
  RValue r = Call("abc", "search", {Str("(")});
  EXPECT_EQ(PendingName(), "SyntaxError");
  // Search still returns a number, -1, along with the pending exception, whereas match leaves its
  // result unset for the same pattern.
  EXPECT_EQ(r.real, -1);
  // Needed before the next call, whose check that no exception is pending would otherwise see the
  // old one.
  JS_ResetException();
  // The second argument has no effect; it is not read as flags, for "ignored" would be malformed
  // ones.
  r = Call("abc", "match", {Str("a"), Str("ignored")});
  EXPECT_FALSE(g_JSExceptionPending);
  EXPECT_EQ(Elements(r), (std::vector<std::string>{"a"}));
  r = Call("abc", "match", {Str("(")});
  EXPECT_EQ(PendingName(), "SyntaxError");
  EXPECT_EQ(r.Kind(), VALUE_UNSET);
}

TEST_F(StringRegExpTest, ThisThatIsNotConvertible) {
  for (const char* method : {"match", "replace", "search", "split"}) {
    JS_ResetException();
    // CallPath is used directly because Call would wrap the text in an object first, and the
    // undefined receiver is the point here.
    CallPath(std::string("String.prototype.") + method, RValue_Undefined(), {Str("a")});
    EXPECT_EQ(PendingName(), "TypeError") << method;
  }
}
