// UTF-16 copies, substrings, searches, code units, split matches and replacement templates.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Text.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
std::vector<uint16_t> Units(const char* text) {
  C_UTF16String s(text);
  // Copies the units out, because the buffer belongs to s, which ends with this function.
  return std::vector<uint16_t>(s.units, s.units + s.length);
}
std::string Sub(const char* text, int32_t start, int32_t count) {
  C_UTF16String s(text);
  RValue out = RValue_Undefined();
  s.Substring(&out, start, count);
  // The text must be copied before RValue_Clear releases the value that holds it.
  std::string r = RValue_GetText(&out);
  RValue_Clear(&out);
  return r;
}
}  // namespace

TEST(Utf16Test, UnitsAndBack) {
  EXPECT_EQ(Units("\xD0\xB0\xD0\xB1"), (std::vector<uint16_t>{0x0430, 0x0431}));
  EXPECT_EQ(Units("\xF0\x9F\x98\x80"), (std::vector<uint16_t>{0xD83D, 0xDE00}));
  EXPECT_TRUE(Units("").empty());
  EXPECT_EQ(Sub("\xF0\x9F\x98\x80", 0, 2), "\xF0\x9F\x98\x80");
  // Cutting a surrogate pair in half is allowed: the lone high half is written as three bytes of
  // its own.
  EXPECT_EQ(Sub("\xF0\x9F\x98\x80", 0, 1), "\xED\xA0\xBD");
  // A count past the end is cut to what is left, here two of the five units asked for.
  EXPECT_EQ(Sub("abc", 1, 5), "bc");
}

TEST(Utf16Test, CursorStopsAtTheTerminator) {
  // A three-byte lead whose sequence the terminator cuts short.
  const char text[] = {'\xE2', '\x82', 0, 'X', 0};
  UTF8Cursor c(text);
  // The lead byte E2 promises two more bytes, but a terminator follows the first. The cut sequence
  // gives one replacement character and the terminator is not consumed.
  EXPECT_EQ(UTF8Cursor_Next(&c), 0xFFFDu);
  EXPECT_EQ(UTF8Cursor_Next(&c), 0u);
  // The cursor stays on the terminator after returning 0, so the X behind it is not read.
  EXPECT_EQ(c.current, text + 2);
  EXPECT_EQ(Units(text).size(), 1u);
}

// An empty needle is found at the start position cut to the length, so 5 in "abc" gives 3. "cd"
// begins to match at 2 but runs out of text, which counts as not found.
TEST(Utf16Test, IndexOfAndCharCodeAt) {
  struct Case {
    const char *text, *needle;
    int32_t start, expected;
  } cases[] = {{"abc", "", 5, 3}, {"abc", "c", 0, 2}, {"abc", "cd", 0, -1}, {"abc", "a", 3, -1}, {"abcabc", "bc", 2, 4}};
  for (const Case& c : cases) {
    C_UTF16String s(c.text), n(c.needle);
    EXPECT_EQ(s.IndexOf(n, c.start), c.expected) << c.text << " " << c.needle;
  }
  RValue v = Text("a\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF16_CharCodeAt(&v, 0), uint32_t('a'));
  EXPECT_EQ(UTF16_CharCodeAt(&v, 1), 0xD83Du);
  EXPECT_EQ(UTF16_CharCodeAt(&v, 2), 0xDE00u);
  // The text has three units, one for the letter and two for the pair, so index 3 is past the end
  // and gives 0.
  EXPECT_EQ(UTF16_CharCodeAt(&v, 3), 0u);
  RValue_Clear(&v);
}

TEST(Utf16Test, WhiteSpaceAndSplitMatch) {
  EXPECT_TRUE(JS_IsWhiteSpaceOrLineTerminator(0xFEFF));
  EXPECT_TRUE(JS_IsWhiteSpaceOrLineTerminator(0x2029));
  EXPECT_FALSE(JS_IsWhiteSpaceOrLineTerminator(133));
  JSSplitMatch* m = JS_SplitMatch("a,b", 1, ",");
  ASSERT_NE(m, nullptr);
  // The end index is the position just after the separator: a comma at 1 of length one gives 2.
  EXPECT_EQ(m->endIndex, 2);
  // The caller owns a successful match and must delete it. A failed one is null, also at the end
  // of the text.
  delete m;
  EXPECT_EQ(JS_SplitMatch("a,b", 2, ","), nullptr);
  EXPECT_EQ(JS_SplitMatch("a,b", 3, ","), nullptr);
}

// The copy of a text as long as a game made it, on a heap that cannot hold it: the out-of-memory report
// and its exit code, never a write through null.
TEST(Utf16DeathTest, ACopyTheHeapCannotHoldEndsWithTheReport) {
  std::string text(1000000, 'a');
  auto run = [&] {
    // A million two-byte units need about 2,000,000 bytes, above the limit of 1,048,576, while
    // smaller requests still succeed. The hook is set inside run because a death test executes it
    // in a child process, which leaves the parent's allocator alone.
    g_CoreServices.systemAlloc = [](size_t bytes) { return bytes > (size_t(1) << 20) ? nullptr : std::malloc(bytes); };
    C_UTF16String s(text.c_str());
    std::printf("made %u units\n", s.length);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(255), "Fatal Memory Error: Out of Memory!");
}

namespace {
class ReplaceTest : public JSFixture {
 protected:
  // Replaces the b of "abc" (one match, captures as given) with the template.
  std::string Replace(const char* tpl, std::vector<const char*> groups = {}) {
    std::vector<JSCapture> captures;
    // Entry 0 is the whole match, the b between 1 and 2. The groups reuse that range and differ in
    // their text, and a null text stands for a group that took no part.
    captures.push_back({1, 2, strdup("b")});
    for (const char* g : groups) captures.push_back({1, 2, g ? strdup(g) : nullptr});
    // Points into the vector's storage, so no capture may be added after this.
    JSReplaceMatch match{int32_t(captures.size()), captures.data()};
    RValue subject = Text("abc"), replacement = Text(tpl);
    StringBuilder out;
    // The output holds the subject around the match as well as the expansion: "$$" gives a, $, c.
    Replace_ExpandSubstitution(&out, nullptr, false, &replacement, &subject, 0, &match, 1);
    RValue_Clear(&subject);
    RValue_Clear(&replacement);
    return out.Text();
  }
};
}  // namespace

TEST_F(ReplaceTest, Templates) {
  // Two digits are taken as one group number if that group exists: "$10" with ten groups gives
  // "ten", but "$11" with one group is group 1 followed by a plain 1. "$5" without such a group
  // gives nothing, "$0" gives the match, and "$x" or a final dollar stays as written.
  struct Case {
    const char* tpl;
    std::vector<const char*> groups;
    const char* expected;
  } cases[] = {
      {"$`$&$'", {}, "aabcc"}, {"$$", {}, "a$c"},  {"$x", {}, "a$xc"},  {"$5", {"g"}, "ac"},
      {"$1", {"g"}, "agc"},    {"$0", {}, "abc"},  {"end$", {}, "aend$c"},
      {"$10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "atenc"},
      {"$11", {"one"}, "aone1c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Replace(c.tpl, c.groups), c.expected) << c.tpl;
}
