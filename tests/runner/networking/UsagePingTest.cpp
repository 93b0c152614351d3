// The usage ping: never sent without an enabled block, its text fields, and a query that decodes back to the text.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <string>
#include <vector>

#include "runner/core/Support/Encoding.h"
#include "runner/networking/Usage_Ping.h"
#include "tests/runner/networking/UsagePingDecode.h"

namespace {

using usagetest::Param;

// Checks the usage ping without a network: RecordGet stands in for the sender that SendUsagePing
// is given and appends each address to the list behind Requests(). That list lives as long as the
// process, so a test that counts addresses clears it first. The remaining tests call the encoder,
// gamepad, text and address builders directly, and the last one reads the finished address back
// through the decoding helpers.
std::vector<std::string>& Requests() {
  static std::vector<std::string> r;
  return r;
}
void RecordGet(const std::string& url) { Requests().push_back(url); }

TEST(UsagePing, NothingIsSentWithoutAnEnabledBlock) {
  Requests().clear();
  UsagePingInfo info;
  UsageBlock off;
  EXPECT_FALSE(SendUsagePing(nullptr, info, RecordGet));
  EXPECT_FALSE(SendUsagePing(&off, info, RecordGet));
  EXPECT_FALSE(SendUsagePing(&off, info, RecordGet));
  EXPECT_TRUE(Requests().empty());
  UsageBlock on;
  on.enable = 1;
  EXPECT_TRUE(SendUsagePing(&on, info, RecordGet));
  EXPECT_EQ(Requests().size(), 1u);
}

TEST(UsagePing, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Plus, slash and equals are the base64 characters outside the unreserved set. A character
  // beyond ASCII is escaped byte by byte: the two UTF-8 bytes C3 A9 give %C3%A9.
  for (const Case& c : {Case{"a+b/c=", "a%2Bb%2Fc%3D"}, Case{"AZaz09-_.~", "AZaz09-_.~"}, Case{"a b", "a%20b"},
                        Case{"\xC3\xA9", "%C3%A9"}, Case{"", ""}})
    EXPECT_EQ(UrlPercentEncode(c.in), c.out) << c.in;
}

TEST(UsagePing, GamepadsGiveAMaskShiftedPastEachSlot) {
  std::vector<UsagePad> pads(3);
  EXPECT_EQ(UsagePing_Pads(pads), "3,0x00000000,");
  // The mask shifts left after each slot, empty ones included: with three slots, slot 1 ends at
  // bit 2 (4) and slot 0 at bit 3 (8), which together give 0xc.
  pads[1] = {true, 12, 4};
  EXPECT_EQ(UsagePing_Pads(pads), "3,0x00000004,(12,4),");
  pads[0] = {true, 10, 2};
  EXPECT_EQ(UsagePing_Pads(pads), "3,0x0000000c,(10,2),(12,4),");
}

TEST(UsagePing, TheTextDescribesTheGameAndGivesTheMachinesHashAsItIs) {
  UsagePingInfo info;
  info.machineHash = "0123456789abcdef0123456789abcdef";
  info.gameName = "MorvelEditor";
  info.version[0] = 1;
  info.version[3] = 4;
  info.osVersion = 6.5;
  UsageBlock block;
  block.gameId[0] = 0xAB;
  std::string t = UsagePing_Text(info, block);
  EXPECT_EQ(t.front(), '{');
  EXPECT_EQ(t.back(), '}');
  for (const char* part : {"\"mID\" : \"0123456789abcdef0123456789abcdef\", ", "\"gN\" : \"MorvelEditor\", ",
                           "\"gV\" : \"1.0.0.4\", ", "\"osV\" : \"6.500000\", ",
                           "\"mGM\" : \"ab000000000000000000000000000000\", ", "\"micN\" : \"0\", ",
                           "\"aud\" : \"unknown\", ", "\"gpad\" : \"0,0x00000000,\" }"})
    EXPECT_NE(t.find(part), std::string::npos) << part << " in " << t;
  info.osVersion = 10;
  info.audioOn = true;
  info.recorders = 2;
  info.audioDevice = "mixer";
  t = UsagePing_Text(info, block);
  for (const char* part : {"\"osV\" : \"0x0000000a\", ", "\"micN\" : \"2\", ", "\"aud\" : \"mixer\", "})
    EXPECT_NE(t.find(part), std::string::npos) << part;
}

TEST(UsagePing, TheQueryDecodesBackToTheTextAndValidatesWithDigestDigits) {
  const std::string text = "{\"gN\" : \"x+y/z\", }";
  std::string previous;
  for (int32_t r = 0; r < 12; ++r) {
    std::string url = UsagePing_Address(text, r);
    ASSERT_EQ(url.rfind("https://", 0), 0u);
    std::string validate = Param(url, "validate");
    // Four digits are two digest bytes, so the last two digits of one choice must be the first two
    // of the next.
    ASSERT_EQ(validate.size(), 4u);
    for (char c : validate) EXPECT_TRUE(std::isxdigit(uint8_t(c)) && !std::isupper(uint8_t(c))) << validate;
    // Consecutive choices slide one byte along the same digest.
    if (r > 0) { EXPECT_EQ(previous.substr(2), validate.substr(0, 2)) << r; }
    previous = validate;
  }
  // The text inflates to its own size plus one terminator byte, so 16 spare bytes are room enough
  // for the decoder.
  EXPECT_EQ(usagetest::DecodedData(UsagePing_Address(text, 0), text.size() + 16), text + '\0');
}

}  // namespace
