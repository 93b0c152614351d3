// RegExp objects: construction and flags, toString, exec and test on bytes, and "lastIndex".
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Code/Console.h"
#include "tests/runner/core/javascript/StringFixture.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

using namespace js_test;

namespace {
// Catches the debug console's output for the life of the scope.
struct CapturedDebug : consoletest::ConsoleCapture {
  // Holds the console that was current before this scope, so the destructor can put it back.
  // Without that, g_DebugConsole would point at a dead stack object after the test.
  tagIConsole* saved;
  // The initializer reads the old console before the body overwrites the global. Nested scopes
  // must therefore end in reverse order, as local variables do.
  CapturedDebug() : saved(g_DebugConsole) { g_DebugConsole = this; }
  ~CapturedDebug() override { g_DebugConsole = saved; }
};
}  // namespace

class RegExpTest : public StringFixture {
 protected:
  // Hands back the raw result, an array object on a match and null otherwise, so a caller checks
  // the kind before reading elements.
  RValue Exec(const RValue& rx, const char* text) { return CallPath("RegExp.prototype.exec", rx, {Str(text)}); }
  // The kind check is an EXPECT because an ASSERT cannot be used in a function that returns a
  // value. A wrong kind is recorded and the test goes on.
  bool Test(const RValue& rx, const char* text) {
    RValue r = CallPath("RegExp.prototype.test", rx, {Str(text)});
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
    return r.real != 0.0;
  }
  // Uses rx.obj without a check, so rx must be an object.
  void SetLastIndex(const RValue& rx, double i) {
    RValue v = N(i);
    JS_Put(rx.obj, &v, "lastIndex", false);
  }
  bool Flag(const RValue& rx, const char* name) {
    RValue v = Get(rx, name);
    EXPECT_EQ(v.Kind(), VALUE_BOOL) << name;
    return v.real != 0.0;
  }
};

// Covers a repeated flag, an unknown flag, flags given along with an existing RegExp, and a
// pattern that does not compile.
TEST_F(RegExpTest, ConstructionErrors) {
  RValue slashA = Rx("a", "g");
  struct Case {
    std::vector<RValue> args;
    const char* name;
    std::string message;
  } cases[] = {
      {{Str("a"), Str("gg")}, "SyntaxError", "malformed flags in RegExp"},
      {{Str("a"), Str("x")}, "SyntaxError", "malformed flags in RegExp"},
      {{slashA, Str("i")}, "TypeError", "flags is not undefined at RegExp construction"},
      {{Str("(")}, "SyntaxError", "missing )"},
  };
  for (Case& c : cases) {
    // Clears the error of the row before, so a row that raises nothing cannot pass on a leftover
    // exception.
    JS_ResetException();
    ConstructPath("RegExp", c.args);
    EXPECT_EQ(PendingName(), c.name) << c.message;
    EXPECT_EQ(PendingMessage(), c.message);
  }
}

TEST_F(RegExpTest, PropertiesAndToString) {
  // With a RegExp as the sole argument, both the pattern and the flags are taken from it, while
  // "lastIndex" starts at 0.
  RValue copy = ConstructPath("RegExp", {Rx("a", "gi")});
  EXPECT_EQ(TextAt(copy, "source"), "a");
  EXPECT_TRUE(Flag(copy, "global"));
  EXPECT_TRUE(Flag(copy, "ignoreCase"));
  EXPECT_FALSE(Flag(copy, "multiline"));
  EXPECT_EQ(NumberAt(copy, "lastIndex"), 0);
  EXPECT_EQ(TextAt(ConstructPath("RegExp", {}), "source"), "");
  EXPECT_EQ(TextAt(Rx("/"), "source"), "/");
  // Flags print in the fixed order g, i, m, whatever order they were given in: "mig" comes out as
  // "gim".
  EXPECT_EQ(TextOf(CallPath("RegExp.prototype.toString", Rx("a", "mig"))), "/a/gim");
  EXPECT_EQ(TextOf(CallPath("RegExp.prototype.toString", Rx("x+"))), "/x+/");
  // Called as a function it makes a new object, also from a RegExp without flags.
  RValue original = Rx("b", "m");
  RValue called = CallPath("RegExp", RValue_Undefined(), {original});
  ASSERT_EQ(called.Kind(), VALUE_OBJECT);
  EXPECT_NE(called.obj, original.obj);
  EXPECT_EQ(TextOf(CallPath("RegExp.prototype.toString", called)), "/b/m");
  EXPECT_EQ(NumberAt(Lookup("RegExp"), "length"), 2);
  // The prototype is of class "RegExp" but has no source or flags: an empty pattern, reported.
  RValue fromPrototype = ConstructPath("RegExp", {Lookup("RegExp.prototype")});
  EXPECT_EQ(TextAt(fromPrototype, "source"), "");
  // The missing properties go to the error report, not to a script exception, so construction
  // still completes.
  EXPECT_FALSE(g_JSExceptionPending);
  EXPECT_FALSE(Errors().empty());
}

// A group that took no part reads as empty text when a later group matched, and as undefined when
// none did: "(a)|(b)" gives b, "", b on "b", but a, a, undefined on "a". The index counts bytes,
// so "1" after the two-byte C3 A9 is found at 2.
TEST_F(RegExpTest, ExecResults) {
  struct Case {
    const char* pattern;
    const char* flags;
    const char* text;
    std::vector<std::string> elements;
    double index;
  } cases[] = {
      {"(a)|(b)", "", "b", {"b", "", "b"}, 0},
      {"(a)|(b)", "", "a", {"a", "a", "<undefined>"}, 0},
      {"b+", "", "abbc", {"bb"}, 1},
      {"", "", "xyz", {""}, 0},
      {"1", "", "\xC3\xA9" "1", {"1"}, 2},
      {"B", "i", "aB", {"B"}, 1},
      {"^b", "m", "a\nb", {"b"}, 2},
  };
  for (const Case& c : cases) {
    RValue r = Exec(Rx(c.pattern, c.flags), c.text);
    // An ASSERT, since the checks below read properties of the result and mean nothing for a null.
    ASSERT_EQ(r.Kind(), VALUE_OBJECT) << c.pattern;
    EXPECT_EQ(Elements(r), c.elements) << c.pattern;
    EXPECT_EQ(NumberAt(r, "index"), c.index) << c.pattern;
    EXPECT_EQ(TextAt(r, "input"), c.text) << c.pattern;
  }
  // Without the m flag, ^ does not match after the line feed. A failed match gives null, not an
  // empty array.
  EXPECT_EQ(Exec(Rx("^b"), "a\nb").Kind(), VALUE_NULL);
  EXPECT_EQ(Exec(Rx("x"), "abc").Kind(), VALUE_NULL);
}

TEST_F(RegExpTest, LastIndex) {
  RValue plain = Rx("b");
  Exec(plain, "abc");
  // The end of the match is stored even without the g flag: b starts at 1 and ends at 2.
  EXPECT_EQ(NumberAt(plain, "lastIndex"), 2);
  // Not global: the search starts at 0 whatever "lastIndex" holds.
  SetLastIndex(plain, 3);
  EXPECT_EQ(Exec(plain, "abc").Kind(), VALUE_OBJECT);

  RValue group = Rx("(a)b", "g");
  Exec(group, "ab");
  // The end of the whole match is stored, 2, not the end of group 1, which is 1.
  EXPECT_EQ(NumberAt(group, "lastIndex"), 2);

  RValue g = Rx("a", "g");
  std::vector<double> indexes;
  for (int i = 0; i < 3; ++i) {
    RValue r = Exec(g, "aXa");
    indexes.push_back(r.Kind() == VALUE_OBJECT ? NumberAt(r, "index") : -1);
    indexes.push_back(NumberAt(g, "lastIndex"));
  }
  // Pairs of index and "lastIndex" for each call: a match at 0 ending at 1, one at 2 ending at 3,
  // then a search from 3 that finds nothing, noted as -1, and sets "lastIndex" back to 0.
  EXPECT_EQ(indexes, (std::vector<double>{0, 1, 2, 3, -1, 0}));

  SetLastIndex(g, 10);
  // A start beyond the three bytes counts as a failed match and also resets "lastIndex".
  EXPECT_EQ(Exec(g, "aaa").Kind(), VALUE_NULL);
  EXPECT_EQ(NumberAt(g, "lastIndex"), 0);
}

TEST_F(RegExpTest, TestMatchesBytesAndLeavesLastIndex) {
  RValue g = Rx("a", "g");
  EXPECT_TRUE(Test(g, "aa"));
  EXPECT_EQ(NumberAt(g, "lastIndex"), 0);
  SetLastIndex(g, 2);
  // A global test does read "lastIndex": from 2 just the b is left, though the text begins with
  // two matches.
  EXPECT_FALSE(Test(g, "aab"));
  SetLastIndex(g, 9);
  EXPECT_FALSE(Test(g, "aab"));
  // Unlike exec, a failed test does not reset "lastIndex" to 0.
  EXPECT_EQ(NumberAt(g, "lastIndex"), 9);
  // The dot takes one byte, so the two-byte character fails "^.$" and passes "^..$".
  EXPECT_FALSE(Test(Rx("^.$"), "\xC3\xA9"));
  EXPECT_TRUE(Test(Rx("^..$"), "\xC3\xA9"));
  EXPECT_TRUE(Test(ConstructPath("RegExp", {}), ""));
}

TEST_F(RegExpTest, WrongThis) {
  for (const char* method : {"toString", "exec", "test"}) {
    JS_ResetException();
    // The receiver is a plain object, which each of these methods refuses with a TypeError whose
    // message is the literal text "NoMessage".
    CallPath(std::string("RegExp.prototype.") + method, JS_ObjectValue(NewObject()), {Str("a")});
    EXPECT_EQ(PendingName(), "TypeError") << method;
    EXPECT_EQ(PendingMessage(), "NoMessage") << method;
  }
}

TEST_F(RegExpTest, PrototypeHasNoPatternSoNothingMatches) {
  CapturedDebug debug;
  RValue proto = Lookup("RegExp.prototype");
  EXPECT_EQ(Exec(proto, "a").Kind(), VALUE_NULL);
  EXPECT_FALSE(Test(proto, "a"));
  // One line comes from exec and one from test. Both calls turn the matching error into their
  // ordinary no-match result.
  EXPECT_EQ(debug.text, "PCRE_ERROR_NULL error\nPCRE_ERROR_NULL error\n");
  // Its missing "lastIndex" and "global" are reported by the argument getters, and the call goes on.
  EXPECT_FALSE(Errors().empty());
  EXPECT_FALSE(g_JSExceptionPending);
}
