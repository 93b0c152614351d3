// Tests of the UTF-8 routines and the text services of the support module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code/Game_Header.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"

namespace {

// A heap copy of exactly the bytes and the terminator, so reads past the end are caught.
struct Exact {
  char* p;
  explicit Exact(const std::string& s) {
    p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
  }
  ~Exact() { std::free(p); }
};

}  // namespace

TEST(Utf8, DecodeEncodeRoundTrip) {
  struct Case { uint32_t ch; std::string bytes; };
  const Case cases[] = {
      {0x41, "A"}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    char buf[8] = {};
    char* w = buf;
    UTF8_PutChar(&w, c.ch);
    EXPECT_EQ(std::string(buf, size_t(w - buf)), c.bytes) << std::hex << c.ch;
    const char* r = c.bytes.c_str();
    EXPECT_EQ(UTF8_GetChar(&r), c.ch);
    EXPECT_EQ(r, c.bytes.c_str() + c.bytes.size());
  }
  char buf[8] = {};
  char* w = buf;
  UTF8_PutChar(&w, 0x1F600);  // only the low 16 bits are written
  EXPECT_EQ(std::string(buf), "\xEF\x98\x80");
}

TEST(Utf8, LeadByteDecidesLengthAndTerminatorIsNeverPassed) {
  // A four-byte lead reads three bytes cut to 16 bits.
  Exact four("\xF0\x9F\x98\x80");
  const char* p = four.p;
  EXPECT_EQ(UTF8_GetChar(&p), ((0xF0u << 12) + (0x1Fu << 6) + 0x18u) & 0xFFFF);
  EXPECT_EQ(p, four.p + 3);

  // The terminator decodes as 0 and is stepped over.
  Exact empty("");
  p = empty.p;
  EXPECT_EQ(UTF8_GetChar(&p), 0u);
  EXPECT_EQ(p, empty.p + 1);

  // Characters cut short by the terminator decode as 0 and stop on it.
  for (const char* cut : {"\xC3", "\xE2", "\xE2\x82", "\x80"}) {
    Exact t(cut);
    p = t.p;
    EXPECT_EQ(UTF8_GetChar(&p), 0u) << cut;
    EXPECT_EQ(p, t.p + std::strlen(cut)) << cut;
    EXPECT_EQ(*p, 0);
  }
  Exact cutLength("a\xE2\x82");
  EXPECT_EQ(UTF8_Length(cutLength.p), 2);
}

TEST(Utf8, LengthCompareAndSearch) {
  EXPECT_EQ(UTF8_Length("a\xC3\xA9\xE2\x82\xAC"), 3);
  EXPECT_EQ(UTF8_Length(""), 0);
  EXPECT_EQ(UTF8_Length(nullptr), 0);

  EXPECT_EQ(UTF8_CompareN("abcd", "abce", 3), 0);
  EXPECT_EQ(UTF8_CompareN("abcd", "abce", 4), 'd' - 'e');
  EXPECT_EQ(UTF8_CompareN("x", "y", 0), 0);
  EXPECT_EQ(UTF8_CompareN("ab", "abc", 3), -'c');
  EXPECT_EQ(UTF8_CompareN("abc", "abc", 10), 0);
  EXPECT_EQ(UTF8_CompareN("Abc", "abc", 3), 'A' - 'a');  // exact

  const char* text = "h\xC3\xA9llo";
  EXPECT_EQ(UTF8_FindSubstring(text, "llo"), text + 3);
  EXPECT_EQ(UTF8_FindSubstring(text, "\xC3\xA9"), text + 1);
  EXPECT_EQ(UTF8_FindSubstring(text, ""), text);
  EXPECT_EQ(UTF8_FindSubstring(text, "lloo"), nullptr);
  EXPECT_EQ(UTF8_FindSubstring(text, "L"), nullptr);
  EXPECT_EQ(UTF8_FindSubstring("", ""), nullptr);
  EXPECT_EQ(UTF8_FindSubstring("", "a"), nullptr);
  const char* aaa = "aaa";
  EXPECT_EQ(UTF8_FindSubstring(aaa, "aa"), aaa);

  const char* path = "a/b\\c/d";
  EXPECT_EQ(UTF8_FindLastOf(path, '\\', '/'), path + 5);
  EXPECT_EQ(UTF8_FindLastOf(path, '\\', '\\'), path + 3);
  EXPECT_EQ(UTF8_FindLastOf(path, ':', ':'), nullptr);
  EXPECT_EQ(UTF8_FindLastOf(nullptr, '/', '/'), nullptr);
}

TEST(TextSupport, HashToNewline) {
  struct Case { std::string in; std::string out; int32_t count; };
  const Case cases[] = {
      {"a#b", "a\rb", 3},
      {"a\\#b", "a#b", 3},
      {"##", "\r\r", 2},
      {"\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\r\xE2\x82\xAC", 3},
      {"", "", 0},
      {"a\xE2\x82", "a", 1},  // a character cut short ends the text
  };
  g_Header.version2 = false;
  for (const Case& c : cases) {
    Exact t(c.in);
    EXPECT_EQ(String_HashToNewline(t.p), c.count) << c.in;
    EXPECT_EQ(std::string(t.p), c.out) << c.in;
  }
  EXPECT_EQ(String_HashToNewline(nullptr), 0);

  g_Header.version2 = true;
  Exact layered("\xC3\xA9#b");
  EXPECT_EQ(String_HashToNewline(layered.p), 3);
  EXPECT_EQ(std::string(layered.p), "\xC3\xA9#b");
  g_Header.version2 = false;
}

TEST(TextSupport, CountLineBreaks) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"a\r\nb\n", 2}, {"a\n\nb", 2}, {"ab", 0}, {"\r\r", 2}, {"\n\r", 2}, {"", 0}, {nullptr, 0},
  };
  for (auto& c : cases) EXPECT_EQ(String_CountLineBreaks(c.first), c.second) << (c.first ? c.first : "null");
}

TEST(TextSupport, SplitLines) {
  Exact t("x,y\n\n1,2\r\nrest");
  uint32_t n = String_CountLineBreaks(t.p);
  ASSERT_EQ(n, 3u);
  char** lines = String_SplitLines(t.p, n);
  ASSERT_NE(lines, nullptr);
  EXPECT_STREQ(lines[0], "x,y");
  EXPECT_EQ(lines[1], nullptr);  // empty line
  EXPECT_STREQ(lines[2], "1,2");
  EXPECT_EQ(lines[2][4], 0);  // both bytes of CR LF are cut
  EXPECT_STREQ(lines[2] + 5, "rest");  // after the last break, not recorded
  MemoryManager::Free(lines);

  // Fewer slots than line breaks: only those slots are filled.
  Exact u("a\nb\nc\n");
  lines = String_SplitLines(u.p, 1);
  ASSERT_NE(lines, nullptr);
  EXPECT_STREQ(lines[0], "a");
  MemoryManager::Free(lines);

  Exact empty("");
  EXPECT_EQ(String_SplitLines(empty.p, 3), nullptr);
  EXPECT_EQ(String_SplitLines(nullptr, 3), nullptr);
  EXPECT_EQ(String_SplitLines(u.p, 0), nullptr);

  // A table of 2^29 or more lines needs more than 32 bits of bytes: no table rather than a short one.
  Exact v("a\nb\n");
  EXPECT_EQ(String_SplitLines(v.p, uint32_t(1) << 29), nullptr);
  EXPECT_EQ(String_SplitLines(v.p, UINT32_MAX), nullptr);
}

TEST(TextSupport, Environment) {
  ASSERT_EQ(setenv("ZB_SUPPORT_TEXT_TEST", "v\xC3\xA4lue", 1), 0);
  char* v = GetEnvironmentUTF8("ZB_SUPPORT_TEXT_TEST");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "v\xC3\xA4lue");
  MemoryManager::Free(v);
  unsetenv("ZB_SUPPORT_TEXT_TEST");
  EXPECT_EQ(GetEnvironmentUTF8("ZB_SUPPORT_TEXT_TEST"), nullptr);
  EXPECT_EQ(GetEnvironmentUTF8(nullptr), nullptr);
}
