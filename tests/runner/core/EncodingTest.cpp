// Tests of Base64 encoding, decoding, its stopping rules and output bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/core/Support/Encoding.h"

namespace {

std::string Enc(const std::string& s) {
  std::string out(4 * ((s.size() + 2) / 3) + 1, '\x7f');
  Base64Encode(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), out.data());
  EXPECT_EQ(out.back(), '\0');
  out.pop_back();
  return out;
}

}  // namespace

TEST(Base64, EncodeRfcVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto& c : cases) EXPECT_EQ(Enc(c.first), c.second) << c.first;
  EXPECT_EQ(Enc(std::string("\xff\xfe\x00", 3)), "//4A");
  EXPECT_EQ(Enc(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, RoundTripAllByteValues) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  for (size_t len : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(100), size_t(256)}) {
    std::string in = all.substr(0, len);
    std::string text = Enc(in);
    std::string out(len + 8, '\x55');
    uint32_t n = Base64Decode(text.c_str(), uint32_t(out.size()), reinterpret_cast<uint8_t*>(out.data()), true);
    ASSERT_EQ(n, len);
    EXPECT_EQ(out.substr(0, len), in);
    EXPECT_EQ(out[len], '\0');
  }
}

TEST(Base64, DecodeStopsAndPartialGroups) {
  struct Case { const char* text; uint32_t n; const char* bytes; };
  const Case cases[] = {
      {"Zm9v", 3, "foo"},
      {"Zm Zm", 1, "f"},       // the blank ends the text; two leftover characters give one byte
      {"Zm9=Zm9v", 2, "fo"},   // stops at "="
      {"Zm9vYg==", 4, "foob"},
      {"Z", 0, ""},            // one leftover character gives nothing
      {"Zm9v\nYmFy", 3, "foo"},
      {"!Zm9v", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    uint8_t out[16];
    std::memset(out, 0xAA, sizeof out);
    uint32_t n = Base64Decode(c.text, sizeof out, out, true);
    EXPECT_EQ(n, c.n) << c.text;
    EXPECT_EQ(std::memcmp(out, c.bytes, c.n), 0) << c.text;
    EXPECT_EQ(out[n], 0) << c.text;
  }
}

TEST(Base64, DecodeKeepsLastByteFree) {
  uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(Base64Decode("Zm9v", 3, out, true), 2u);
  EXPECT_EQ(out[0], 'f');
  EXPECT_EQ(out[1], 'o');
  EXPECT_EQ(out[2], 0xAA);  // reserved position: neither the third byte nor a terminator
  EXPECT_EQ(out[3], 0xAA);

  uint8_t noTerm[8];
  std::memset(noTerm, 0xAA, sizeof noTerm);
  EXPECT_EQ(Base64Decode("Zm8=", sizeof noTerm, noTerm, false), 2u);
  EXPECT_EQ(noTerm[2], 0xAA);

  // A size of 0 writes nothing at all.
  uint8_t none = 0xAA;
  EXPECT_EQ(Base64Decode("Zm9v", 0, &none, true), 0u);
  EXPECT_EQ(none, 0xAA);
  // A size of 1 only has the reserved byte.
  EXPECT_EQ(Base64Decode("Zm9v", 1, &none, true), 0u);
  EXPECT_EQ(none, 0xAA);
}
