// StringBuilder: growth rule, appends of text, integers, values and formats.
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/StringBuilder.h"
#include "runner/core/Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
