// Number to text, text to number and the white-space test.
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Support_Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Formats d and returns the text, or "<null>" when the conversion refuses. NumberToText hands back
// a pointer to the terminator, so the length comes from end - buffer and the byte there is checked
// to be zero. The size passed on may be smaller than the real buffer, to try the limit, but must
// not exceed 256.
std::string Text(double d, int precision = 0, int size = 256) {
  char buffer[256];
  char* end = NumberToText(buffer, &d, precision, size);
  if (!end) return "<null>";
  EXPECT_EQ(*end, 0);
  return std::string(buffer, size_t(end - buffer));
}

TEST(NumberToText, ShortestRoundTripAndLayout) {
  struct Case {
    double value;
    const char* text;
  };
  // Large values are written out while they need at most 20 padding zeros after their digits:
  // 1.5e21 is "15" plus 20 zeros and stays plain, while 1e21 would need 21 and takes an exponent.
  // On the small side 0.000001 is still plain and 1e-7 is not.
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1500000000000000000000"},
      {1.25e22, "12500000000000000000000"},
      {1.25e23, "1.25e+23"},
      {0.000001, "0.000001"},
      {0.0000001, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {-2.5, "-2.5"},
      {123.45, "123.45"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-0.0, "-0"},
      {0.0, "0"},
      {std::nan(""), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

TEST(NumberToText, EveryShortTextReadsBack) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already rounded to
  // 9007199254740992 before it is formatted.
  const double values[] = {0.1, 2.0 / 3.0, 1e-300, 123456789.125, 9007199254740993.0, 4.35, 1e308};
  for (double d : values) {
    std::string t = Text(d);
    EXPECT_EQ(std::strtod(t.c_str(), nullptr), d) << t;
  }
}

TEST(NumberToText, SignificantDigits) {
  EXPECT_EQ(Text(1.0 / 3.0, 4), "0.3333");
  EXPECT_EQ(Text(2.5, 6), "2.5");  // trailing zeros removed
  // Precision counts significant digits, not decimals: 12 is kept and zeros fill the other four
  // places.
  EXPECT_EQ(Text(123456, 2), "120000");
  EXPECT_EQ(Text(0.000123456, 3), "0.000123");
}

TEST(NumberToText, SmallBuffersGiveNull) {
  EXPECT_EQ(Text(0.1 + 0.2, 0, 15), "<null>");  // 17 digits need 23 bytes
  // The size demanded is larger than the text: "0.5" fills four bytes with its terminator, yet 9
  // is refused and 10 accepted.
  EXPECT_EQ(Text(0.5, 0, 9), "<null>");
  EXPECT_EQ(Text(1.0 / 3.0, 20, 29), "<null>");
  EXPECT_EQ(Text(0.5, 0, 10), "0.5");
  // The layout itself never writes past the buffer.
  char buffer[8];
  const char digits[] = "12";
  // Seven digits and a sign make 8 characters, so the terminator would be a ninth byte.
  EXPECT_EQ(NumberDigitsToText(buffer, digits, digits + 2, 7, true, 8), nullptr);  // -1200000
  EXPECT_NE(NumberDigitsToText(buffer, digits, digits + 2, 5, false, 8), nullptr);
  EXPECT_STREQ(buffer, "12000");
}

TEST(TextToNumber, Strings) {
  struct Case {
    const char* text;
    double value;  // NaN: expect NaN
  };
  const double nan = std::nan("");
  // The literals with hex escapes are split because an escape takes in every hex digit after it,
  // so the 7 would otherwise join \xA0. Hexadecimal text is read as a signed 32-bit value, which
  // makes 0xFFFFFFFF -1.
  const Case cases[] = {
      {"", 0},           {"   ", 0},           {"\t\n\r\v\f", 0},     {"12", 12},
      {" 7 ", 7},        {"\xC2\xA0" "7\xE2\x80\xA8", 7},           {"0x1A", 26},
      {"0XfF", 255},     {"0x", nan},          {"0xG", nan},          {"1X5", nan},
      {"0xFFFFFFFF", -1}, {"-Infinity", -kInf}, {"Infinity ", kInf},   {"+Infinity", kInf},
      {"infinity", nan}, {"Infinityx", nan},   {" 1e3 ", 1000},       {"+.5", 0.5},
      {"1 2", nan},      {"12px", nan},        {"I", nan},            {"abc", nan},
      {".", nan},        {"-", nan},           {"5.", 5},             {"1e", nan},
      {"1e+", nan},      {"-0", -0.0},         {"1e400", kInf},       {"-1e400", -kInf},
      {"1e-400", 0},     {"5e-324", 5e-324},   {"0.1", 0.1},          {"\xEF\xBB\xBF" "3", 3},
  };
  for (const Case& c : cases) {
    double d = JS_TextToNumber(c.text);
    // NaN never equals itself, so it needs its own check.
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(d)) << '"' << c.text << '"';
    else EXPECT_EQ(d, c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(JS_TextToNumber(nullptr), 0);
  // -0.0 == 0.0 holds, so the table cannot tell the two apart; only the sign bit can.
  EXPECT_TRUE(std::signbit(JS_TextToNumber("-0")));
}

TEST(TextToNumber, WhiteSpaceTest) {
  struct Case {
    uint32_t c;
    bool white;
  };
  // 0x110000 lies one past the last Unicode code point and must simply give false.
  const Case cases[] = {{9, true},       {10, true},      {13, true},     {32, true},     {160, true},
                        {0x2028, true},  {0x2029, true},  {0xFEFF, true}, {0x3000, true}, {0xE000, true},
                        {0x0903, true},  {133, false},    {'a', false},   {0, false},     {0x41, false},
                        {0x4E00, false}, {0x110000, false}};
  for (const Case& c : cases) EXPECT_EQ(JS_IsWhiteSpaceOrLineTerminator(c.c), c.white) << c.c;
}

TEST(TextToNumber, ToNumberByKind) {
  MemoryManager::Init();
  RValue out = RValue_Real(-1);
  RValue in;
  RValue::InitString(&in, " 12 ");
  EXPECT_EQ(JS_ToNumber(&out, &in), 0);
  EXPECT_EQ(out.kind, uint32_t(VALUE_REAL));
  EXPECT_EQ(out.real, 12);
  RValue_Clear(&in);

  struct Case {
    RValue in;
    double value;
  };
  RValue null = RValue_Undefined();
  null.kind = VALUE_NULL;
  // 1LL << 40 does not fit in 32 bits, so a narrowing conversion would show up as 0.
  const Case cases[] = {{RValue_Bool(true), 1},     {RValue_Int32(-4), -4}, {RValue_Int64(1LL << 40), 1099511627776.0},
                        {null, 0},                  {RValue_Real(2.5), 2.5}};
  for (const Case& c : cases) {
    EXPECT_EQ(JS_ToNumber(&out, &c.in), 0);
    EXPECT_EQ(out.kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(out.real, c.value);
  }
  RValue undefined = RValue_Undefined();
  EXPECT_EQ(JS_ToNumber(&out, &undefined), 0);
  EXPECT_TRUE(std::isnan(out.real));

  // Outside the script model: unchanged.
  RValue ptr = RValue_Undefined();
  ptr.kind = VALUE_PTR;
  // Starting from an int32 makes any write visible, since a converted result would have the real
  // kind.
  out = RValue_Int32(5);
  EXPECT_EQ(JS_ToNumber(&out, &ptr), 0);
  EXPECT_EQ(out.kind, uint32_t(VALUE_INT32));

  // Objects go through ToPrimitive; its failure codes come back unchanged.
  RValue object = RValue_Undefined();
  object.kind = VALUE_OBJECT;
  EXPECT_EQ(JS_ToNumber(&out, &object), 1);
  // The primitive is a string, so it goes through the text rules as well: "0x10" becomes 16.
  g_CoreServices.toPrimitiveNumber = [](RValue* prim, const RValue*) { return int(RValue::SetString(prim, "0x10") ? 0 : 1); };
  EXPECT_EQ(JS_ToNumber(&out, &object), 0);
  EXPECT_EQ(out.real, 16);
  g_CoreServices.toPrimitiveNumber = [](RValue*, const RValue*) { return 2; };
  // The 3 must survive, as a failed conversion leaves the output alone.
  out = RValue_Real(3);
  EXPECT_EQ(JS_ToNumber(&out, &object), 2);
  EXPECT_EQ(out.real, 3);
  // The services are global, so the callback is removed before other tests run.
  g_CoreServices.toPrimitiveNumber = nullptr;
}

}  // namespace
