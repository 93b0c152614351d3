// The one place texts are made refuses a length past the longest text: the report names the size, and the
// record never gets a block shorter than its length (sizes are never cut to 32 bits before the check).
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/RValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string& Shown() {
  static std::string text;
  return text;
}

class RefStringBoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shown().clear();
    saved = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = [](const char* t, int) { Shown() += t; };
  }
  void TearDown() override {
    g_CoreServices.showErrorTrace = saved;
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
  }
  ShowErrorTraceFn saved = nullptr;
};

TEST_F(RefStringBoundTest, ATextPastTheBoundIsReportedAndMadeEmpty) {
  g_RefStringMaxLength = 8;
  RefString* fits = RefString::New("12345678");
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(fits->length, 8);
  EXPECT_STREQ(fits->text, "12345678");
  EXPECT_EQ(Shown(), "");
  fits->Release();

  RefString* past = RefString::New("123456789");
  ASSERT_NE(past, nullptr);
  EXPECT_EQ(past->length, 0);
  EXPECT_STREQ(past->text, "");
  EXPECT_EQ(Shown(), "text: the result would be 9 bytes, longer than the longest text (8 bytes)");
  past->Release();

  // The value setters go through it too.
  Shown().clear();
  RValue v = RValue_Undefined();
  RValue::InitString(&v, "abcdefghij");
  EXPECT_STREQ(RValue_GetText(&v), "");
  EXPECT_NE(Shown().find("10 bytes"), std::string::npos) << Shown();
  RValue_Clear(&v);
}

TEST_F(RefStringBoundTest, ASizedTextPastTheBoundIsRefusedWithoutWrapping) {
  struct Case {
    uint64_t length;
    const char* report;
  };
  // With the real bound: lengths whose 32-bit cut would be a small block, or a negative length.
  const Case cases[] = {
      {uint64_t(REFSTRING_MAX_LENGTH) + 1,
       "text: the result would be 2147483647 bytes, longer than the longest text (2147483646 bytes)"},
      {(uint64_t(1) << 32) + 4,
       "text: the result would be 4294967300 bytes, longer than the longest text (2147483646 bytes)"},
      {uint64_t(2148000000),
       "text: the result would be 2148000000 bytes, longer than the longest text (2147483646 bytes)"},
  };
  for (const Case& c : cases) {
    Shown().clear();
    EXPECT_EQ(RefString::NewSized(c.length), nullptr) << c.length;
    EXPECT_EQ(Shown(), c.report);
  }
  g_RefStringMaxLength = 8;
  Shown().clear();
  RefString* fits = RefString::NewSized(8);
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(fits->length, 8);
  EXPECT_EQ(fits->text[8], 0);
  fits->Release();
  EXPECT_EQ(RefString::NewSized(9), nullptr);
  EXPECT_EQ(Shown(), "text: the result would be 9 bytes, longer than the longest text (8 bytes)");
}

TEST_F(RefStringBoundTest, FitsComparesTheWholeLength) {
  EXPECT_TRUE(RefString_Fits(uint64_t(REFSTRING_MAX_LENGTH), "x"));
  EXPECT_FALSE(RefString_Fits(uint64_t(REFSTRING_MAX_LENGTH) + 1, "x"));
  EXPECT_FALSE(RefString_Fits((uint64_t(1) << 32) + 1, "x"));  // 1 when cut to 32 bits
  EXPECT_FALSE(RefString_Fits(UINT64_MAX, "x"));                // -1 as a signed length
  EXPECT_EQ(Shown().find("x: the result would be "), 0u) << Shown();
}

}  // namespace
