// StringBuilder: growth rule, appends of text, integers, values and formats, and the longest text.
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(StringBuilder, GrowsByHalfAgain) {
  MemoryManager::Init();
  StringBuilder b;
  EXPECT_EQ(b.capacity, 0);
  EXPECT_STREQ(b.Text(), "");
  b.Append("abcd");  // n = 5 from nothing: 5 * 3 / 2
  EXPECT_EQ(b.capacity, 7);
  EXPECT_EQ(b.length, 4);
  b.Append("e");  // fits (7 - 4 - 1 = 2 free)
  EXPECT_EQ(b.capacity, 7);
  b.Append("fghij");  // 6 > 1: max(7 * 3 / 2, (5 + 6) * 3 / 2) = 16
  EXPECT_EQ(b.capacity, 16);
  EXPECT_STREQ(b.Text(), "abcdefghij");
  b.Append(nullptr);
  EXPECT_EQ(b.length, 10);
}

TEST(StringBuilder, ValueAndFormat) {
  MemoryManager::Init();
  StringBuilder b;
  RValue v = RValue_Real(0.25);
  b.AppendValue(&v);
  b.AppendFormat("|%s-%05d|", "fmt", 7);
  EXPECT_STREQ(b.Text(), "0.25|fmt-00007|");
  std::string longText(1000, 'z');
  b.AppendFormat("%s!", longText.c_str());
  EXPECT_EQ(b.length, int32_t(std::string("0.25|fmt-00007|").size() + 1001));
  EXPECT_EQ(std::string(b.Text()).substr(b.length - 2), "z!");
  b.Free();
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0);
}

std::string& BuilderReports() {
  static std::string text;
  return text;
}

// A text past the longest text is refused: nothing is kept, the size of the whole text is counted and
// reported once, under the builder's maker, when the text is taken.
TEST(StringBuilder, PastTheLongestTextIsRefusedWithItsWholeSize) {
  MemoryManager::Init();
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* t, int) { BuilderReports() += t; };
  struct Case {
    const char* name;
    int64_t bound;
    const char* who;
    std::function<void(StringBuilder&)> build;
    const char* text;
    const char* report;
  };
  RValue quarter = RValue_Real(0.25);
  const std::vector<Case> cases = {
      {"exactly the bound", 8, "maker", [](StringBuilder& b) { b.Append("abcd"); b.Append("efgh"); }, "abcdefgh", ""},
      {"pieces after the refusal count", 8, "maker",
       [](StringBuilder& b) { b.Append("abcde"); b.Append("fghi"); b.AppendBytes("jk", 2); },
       "", "maker: the result would be 11 bytes, longer than the longest text (8 bytes)"},
      {"formatted", 8, "maker", [](StringBuilder& b) { b.AppendFormat("%s-%d", "abcdefg", 12); },
       "", "maker: the result would be 10 bytes, longer than the longest text (8 bytes)"},
      // The room a format asks for ahead of need is no text: a short one still fits.
      {"formatted near the bound", 8, "maker", [](StringBuilder& b) { b.Append("abcdef"); b.AppendFormat("%d", 7); },
       "abcdef7", ""},
      {"values", 8, nullptr,
       [&](StringBuilder& b) { for (int i = 0; i < 3; ++i) b.AppendValue(&quarter); },
       "", "text: the result would be 12 bytes, longer than the longest text (8 bytes)"},
      // The real bound: a builder already one byte short of it (its length only, nothing allocated) takes
      // two more; the size is never cut to 32 bits.
      {"the real bound", REFSTRING_MAX_LENGTH, "maker",
       [](StringBuilder& b) { b.length = REFSTRING_MAX_LENGTH - 1; b.Append("ab"); b.AppendFormat("%s", "cd"); },
       "", "maker: the result would be 2147483649 bytes, longer than the longest text (2147483646 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuilderReports().clear();
    g_RefStringMaxLength = c.bound;
    StringBuilder b(c.who);
    c.build(b);
    EXPECT_EQ(std::string(b.Text()), c.text);
    EXPECT_EQ(std::string(b.Text()), c.text);  // reported once
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    EXPECT_EQ(BuilderReports(), c.report);
    EXPECT_LE(b.capacity, c.bound + 1);
  }
  g_CoreServices.showErrorTrace = saved;
}

}  // namespace
