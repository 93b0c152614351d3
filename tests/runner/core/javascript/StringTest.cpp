// String objects, String.fromCharCode and String.prototype's text methods, called through the global object.
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/StringFixture.h"

using namespace js_test;

namespace {
const double kNaN = std::nan("");
const double kInf = INFINITY;
}  // namespace

// Positions are UTF-16 units, so charAt(0) on a surrogate pair gives the high half alone, written
// as the three bytes ED A0 BD. Slice counts a negative position from the end and gives "" when
// start is past end, while substring treats a negative as 0 and swaps the two: (4, 1) reads 1 to
// 4, "bcd". Upper-casing leaves C3 9F as it is.
TEST_F(StringFixture, TextResults) {
  struct Case {
    const char* self;
    const char* method;
    std::vector<RValue> args;
    std::string expected;
  } cases[] = {
      {"a\xC3\xA9" "b", "charAt", {N(1)}, "\xC3\xA9"},
      {"abc", "charAt", {N(5)}, ""},
      {"abc", "charAt", {N(-1)}, ""},
      {"abc", "charAt", {}, "a"},
      {"\xF0\x9F\x98\x80", "charAt", {N(0)}, "\xED\xA0\xBD"},
      {"ab", "concat", {Str("c"), N(1), B(true)}, "abc1true"},
      {"abcdef", "slice", {N(-2)}, "ef"},
      {"abcdef", "slice", {N(0), N(kInf)}, ""},
      {"abcdef", "slice", {N(1), N(-1)}, "bcde"},
      {"abcdef", "slice", {N(4), N(2)}, ""},
      {"abcdef", "slice", {N(kNaN), N(99)}, "abcdef"},
      {"abcdef", "substring", {N(4), N(1)}, "bcd"},
      {"abcdef", "substring", {N(-3)}, "abcdef"},
      {"abcdef", "substring", {N(2), Undef()}, "cdef"},
      {"\xF0\x9F\x98\x80x", "substring", {N(0), N(2)}, "\xF0\x9F\x98\x80"},
      {"  x \xC2\xA0", "trim", {}, "x"},
      {"\x0Bx", "trim", {}, "\x0Bx"},
      {"   ", "trim", {}, ""},
      {"", "trim", {}, ""},
      {"\t\r\n a b\xE2\x80\xA8", "trim", {}, "a b"},
      {"AbC\xC3\x89\xCE\xA3", "toLowerCase", {}, "abc\xC3\xA9\xCF\x83"},
      {"abc\xC3\xA9\xC3\x9F", "toUpperCase", {}, "ABC\xC3\x89\xC3\x9F"},
      {"1-\xF0\x9F\x98\x80", "toUpperCase", {}, "1-\xF0\x9F\x98\x80"},
  };
  for (Case& c : cases) {
    RValue r = Call(c.self, c.method, c.args);
    EXPECT_EQ(TextOf(r), c.expected) << c.self << "." << c.method;
    // Checked for each row, so a method that gives the right text but leaves an exception pending
    // still fails.
    EXPECT_FALSE(g_JSExceptionPending) << c.self << "." << c.method;
  }
}

// An index is reduced modulo 2^32, so 4294967297 reads unit 1, the b. IndexOf clamps its start to
// the text: an empty needle from 9 is found at 3, the length, and -4 starts at 0. A surrogate pair
// takes two positions, which puts the b after it at 3. LastIndexOf with start 3 skips the "bc" at
// 4 and finds the one at 1.
TEST_F(StringFixture, NumberResults) {
  struct Case {
    const char* self;
    const char* method;
    std::vector<RValue> args;
    double expected;
  } cases[] = {
      {"a\xC3\xA9" "b", "charCodeAt", {N(1)}, 233},
      {"\xF0\x9F\x98\x80", "charCodeAt", {N(0)}, 0xD83D},
      {"\xF0\x9F\x98\x80", "charCodeAt", {N(1)}, 0xDE00},
      {"abc", "charCodeAt", {N(5)}, 0},
      {"abc", "charCodeAt", {N(4294967297.0)}, 'b'},
      {"abcabc", "indexOf", {Str("bc")}, 1},
      {"abcabc", "indexOf", {Str("bc"), N(2)}, 4},
      {"abc", "indexOf", {Str(""), N(9)}, 3},
      {"abc", "indexOf", {Str("a"), N(-4)}, 0},
      {"a\xF0\x9F\x98\x80" "b", "indexOf", {Str("b")}, 3},
      {"abcabc", "lastIndexOf", {Str("bc")}, 4},
      {"abcabc", "lastIndexOf", {Str("bx")}, -1},
      {"abcabc", "lastIndexOf", {Str("bc"), N(3)}, 1},
      {"abc", "lastIndexOf", {Str("a"), N(-5)}, -1},
      {"ab", "lastIndexOf", {Str("b"), N(kNaN)}, -1},
      {"ab", "lastIndexOf", {Str("")}, 2},
      {"a", "lastIndexOf", {Str("abc")}, -1},
      {"b", "localeCompare", {Str("a")}, 1},
      {"a", "localeCompare", {Str("a")}, 0},
      {"a", "localeCompare", {Str("\xC3\xA9")}, -1},
      {"ab", "localeCompare", {Str("a")}, 1},
  };
  for (Case& c : cases) {
    RValue r = Call(c.self, c.method, c.args);
    // Stops at a wrong kind, since the real field compared next has meaning for a number.
    ASSERT_EQ(r.Kind(), VALUE_REAL) << c.self << "." << c.method;
    EXPECT_EQ(r.real, c.expected) << c.self << "." << c.method;
  }
}

// Neither bytes nor characters are counted: the first text has four bytes and three units, the
// second four bytes, one character and two units.
TEST_F(StringFixture, LengthCountsUtf16Units) {
  EXPECT_EQ(NumberAt(Wrap("a\xC3\xA9" "b"), "length"), 3);
  EXPECT_EQ(NumberAt(Wrap("\xF0\x9F\x98\x80"), "length"), 2);
  EXPECT_EQ(NumberAt(Wrap(""), "length"), 0);
}

// A zero unit ends the text, so 0x41, 0, 0x42 gives "A". A high surrogate is dropped when a unit
// other than a low surrogate follows, but kept as three bytes when it comes last. A low surrogate
// without a partner is kept. Values are cut to 16 bits: 0x10041 becomes 0x41.
TEST_F(StringFixture, FromCharCode) {
  struct Case {
    std::vector<double> units;
    std::string expected;
  } cases[] = {
      {{0x41, 0, 0x42}, "A"},
      {{0xD800, 0x41}, "A"},
      {{0xE000}, "\xEE\x80\x80"},
      {{127}, "\x7F"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xD800, 0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xD800}, "\xED\xA0\x80"},
      {{0xDC00, 0x41}, "\xED\xB0\x80" "A"},
      {{0x10041}, "A"},
      {{0xD800, 0}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    // The units are passed as reals, as script numbers are, so the conversion to 16 bits is tested
    // too.
    for (double u : c.units) args.push_back(RValue_Real(u));
    RValue r = CallPath("String.fromCharCode", RValue_Undefined(), args);
    EXPECT_EQ(TextOf(r), c.expected) << c.units.size();
  }
}

TEST_F(StringFixture, StringObjectIndexes) {
  RValue s = Construct({Str("ab")});
  ASSERT_EQ(s.Kind(), VALUE_OBJECT);
  EXPECT_EQ(NumberAt(s, "length"), 2);
  EXPECT_EQ(TextAt(s, "1"), "b");
  EXPECT_EQ(TextAt(s, "0"), "a");
  RValue v;
  JS_Get(s.obj, &v, "5");
  // The two reads report absence differently: JS_Get gives undefined, JS_GetOwnProperty leaves the
  // value unset.
  EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
  // An index must be written in its plain decimal form. "01" and "-1" are ordinary names, and the
  // object has no such properties.
  JS_GetOwnProperty(s.obj, &v, "01");
  EXPECT_EQ(v.Kind(), VALUE_UNSET);
  JS_GetOwnProperty(s.obj, &v, "-1");
  EXPECT_EQ(v.Kind(), VALUE_UNSET);
  JS_GetOwnProperty(s.obj, &v, "1");
  // Enumerable is the sole flag, so a character of the string is neither writable nor
  // configurable.
  EXPECT_EQ(v.flags, PROPERTY_ENUMERABLE);
  // "length" can be read but is not enumerated, so it is missing from the keys.
  EXPECT_EQ(OwnKeys(s.obj), (std::vector<std::string>{"0", "1"}));
  // A primitive wrapped by the model reads its indexes the same way.
  EXPECT_EQ(TextAt(Wrap("xyz"), "2"), "z");
}

TEST_F(StringFixture, ConstructorAndCall) {
  RValue empty = Construct({});
  EXPECT_EQ(NumberAt(empty, "length"), 0);
  EXPECT_EQ(TextOf(CallPath("String.prototype.toString", empty)), "");
  EXPECT_EQ(TextOf(CallPath("String.prototype.valueOf", Construct({N(12)}))), "12");
  // Calling with no argument differs from passing undefined: the first gives "", the second the
  // text "undefined".
  EXPECT_EQ(TextOf(CallPath("String", RValue_Undefined(), {})), "");
  EXPECT_EQ(TextOf(CallPath("String", RValue_Undefined(), {N(1.5)})), "1.5");
  EXPECT_EQ(TextOf(CallPath("String", RValue_Undefined(), {Undef()})), "undefined");
  EXPECT_EQ(NumberAt(Lookup("String"), "length"), 1);
  EXPECT_EQ(NumberAt(Lookup("String.prototype.slice"), "length"), 2);
  // Compares object identity: the prototype must point back to the very constructor it was reached
  // from.
  EXPECT_EQ(Lookup("String.prototype.constructor").obj, Lookup("String").obj);
  // The library does not define this method, and a path that leads nowhere comes back unset.
  EXPECT_EQ(Lookup("String.prototype.substr").Kind(), VALUE_UNSET);
}

// ToString and valueOf need a real String object as receiver; here they refuse even
// String.prototype. The toLocale methods exist but raise a ReferenceError on a valid receiver.
TEST_F(StringFixture, Errors) {
  struct Case {
    std::string path;
    RValue self;
    std::vector<RValue> args;
    const char* name;
    const char* message;
  } cases[] = {
      {"String.prototype.toString", Lookup("String.prototype"), {}, "TypeError", "NoMessage"},
      {"String.prototype.valueOf", JS_ObjectValue(NewObject()), {}, "TypeError", "NoMessage"},
      {"String.prototype.toLocaleUpperCase", Wrap("x"), {}, "ReferenceError", "unimplemented function"},
      {"String.prototype.toLocaleLowerCase", Wrap("x"), {}, "ReferenceError", "unimplemented function"},
      {"String.prototype.slice", RValue_Undefined(), {}, "TypeError", "NoMessage"},
  };
  for (Case& c : cases) {
    // The table has already run lookups and wraps by now. Resetting inside the loop also keeps
    // each row's error apart from the last.
    JS_ResetException();
    RValue r = CallPath(c.path, c.self, c.args);
    EXPECT_EQ(PendingName(), c.name) << c.path;
    EXPECT_EQ(PendingMessage(), c.message) << c.path;
    // A call that raises leaves the result as it was, unset, rather than giving an empty text.
    EXPECT_EQ(r.Kind(), VALUE_UNSET) << c.path;
  }
}
