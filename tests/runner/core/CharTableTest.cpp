// Tests of the Unicode 8.0 character property lookup.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "runner/core/Support/CharTable.h"

namespace {

std::vector<int32_t> Seq(const int32_t* p) {
  std::vector<int32_t> v;
  while (p && *p >= 0) v.push_back(*p++);
  return v;
}

}  // namespace

TEST(CharTable, PropertiesOfAssignedCharacters) {
  struct Case { uint32_t cp; int16_t category; int32_t upper; int32_t lower; };
  const Case cases[] = {
      {'A', UC_LU, -1, 0x61},
      {'a', UC_LL, 0x41, -1},
      {'5', UC_ND, -1, -1},
      {0x00A0, UC_ZS, -1, -1},
      {0x0000, UC_CC, -1, -1},
      {0x00DF, UC_LL, -1, -1},      // sharp s: no simple uppercase
      {0x0391, UC_LU, -1, 0x03B1},  // Greek capital alpha
      {0x20AC, UC_SC, -1, -1},      // euro sign
      {0x20BE, UC_SC, -1, -1},      // lari sign, added in 8.0
      {0x13F8, UC_LL, 0x13F0, -1},  // Cherokee small letter ye, added in 8.0
      {0xD800, UC_CS, -1, -1},
      {0xE000, UC_CO, -1, -1},
      {0x4E00, UC_LO, -1, -1},
      {0xAC00, UC_LO, -1, -1},      // Hangul syllable
      {0x1F600, UC_SO, -1, -1},     // emoji of 6.1
  };
  for (const Case& c : cases) {
    const UnicodeProperties* p = Unicode_GetProperties(c.cp);
    EXPECT_EQ(p->category, c.category) << std::hex << c.cp;
    EXPECT_EQ(p->uppercase, c.upper) << std::hex << c.cp;
    EXPECT_EQ(p->lowercase, c.lower) << std::hex << c.cp;
  }
}

TEST(CharTable, CharactersAfterEightAreUnassigned) {
  const UnicodeProperties* none = Unicode_GetProperties(0x110000);
  EXPECT_EQ(none->category, UC_CN);
  EXPECT_EQ(none->uppercase, -1);
  EXPECT_EQ(none->decomposition, nullptr);
  for (uint32_t cp : {0x20BFu,     // bitcoin sign, 10.0
                      0x1F923u,    // emoji of 9.0
                      0x9FD6u,     // CJK ideograph of 10.0
                      0x0378u,     // never assigned
                      0xFFFFu, 0x10FFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(Unicode_GetProperties(cp), none) << std::hex << cp;
  }
  EXPECT_NE(Unicode_GetProperties(0x9FD5), none);  // last CJK ideograph of 8.0
  // Georgian capitals arrived in 11.0: the 8.0 letter keeps no uppercase mapping.
  EXPECT_EQ(Unicode_GetProperties(0x10D0)->uppercase, -1);
  EXPECT_GT(Unicode_RecordCount(), 6000);
}

TEST(CharTable, DecompositionAndFolding) {
  const UnicodeProperties* e = Unicode_GetProperties(0x00E9);  // e acute
  EXPECT_EQ(e->decompositionType, UD_CANONICAL);
  EXPECT_EQ(Seq(e->decomposition), (std::vector<int32_t>{0x65, 0x301}));
  EXPECT_EQ(Unicode_GetProperties(0x301)->combiningClass, 230);

  const UnicodeProperties* half = Unicode_GetProperties(0x00BD);
  EXPECT_EQ(half->decompositionType, UD_FRACTION);
  EXPECT_EQ(Seq(half->decomposition), (std::vector<int32_t>{0x31, 0x2044, 0x32}));
  EXPECT_EQ(Seq(Unicode_GetProperties(0x00DF)->caseFolding), (std::vector<int32_t>{0x73, 0x73}));
  EXPECT_EQ(Seq(Unicode_GetProperties('A')->caseFolding), (std::vector<int32_t>{0x61}));
  EXPECT_EQ(Unicode_GetProperties(0x01C5)->titlecase, 0x01C5);  // Dz with caron
  EXPECT_TRUE(Unicode_GetProperties('(')->flags & UNICODE_FLAG_MIRRORED);
  EXPECT_TRUE(Unicode_GetProperties(0x0340)->flags & UNICODE_FLAG_COMP_EXCLUSION);
  EXPECT_TRUE(Unicode_GetProperties(0x00AD)->flags & UNICODE_FLAG_IGNORABLE);
  EXPECT_EQ(Unicode_GetProperties(0x05D0)->bidiClass, UB_R);
  EXPECT_EQ(Unicode_GetProperties('a')->bidiClass, UB_L);
}

// The committed table is what the generator makes from the installed database.
TEST(CharTable, CommittedSourceMatchesGenerator) {
  // The source root as the build gives it (this file's own path may be relative to the build folder).
  const std::string src = ZB_SOURCE_DIR_PATH;
  std::FILE* probe = std::fopen("/usr/share/unicode/DerivedAge.txt", "r");
  if (probe == nullptr) GTEST_SKIP() << "no unicode-data";
  std::fclose(probe);
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("zb_CharTableData." + std::to_string(std::random_device{}()) + ".cpp")).string();
  const std::string cmd = "python3 " + src + "/tools/unicode/make_char_table.py /usr/share/unicode " +
                          out + " > /dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "generator could not run";
  auto slurp = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const std::string made = slurp(out);
  std::remove(out.c_str());
  EXPECT_FALSE(made.empty());
  EXPECT_TRUE(made == slurp(src + "/runner/core/Support/CharTableData.cpp"))
      << "run tools/unicode/make_char_table.py and commit its output";
}
