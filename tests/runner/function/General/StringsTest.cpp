// String built-ins: character positions in UTF-8 text, search, edits, replace, case, filters,
// formatting, character codes and the conversions.
#include <clocale>
#include <random>

#include "GeneralFixture.h"
#include "runner/core/Support/Text.h"
#include "tests/runner/function/General/ErasingReplace.h"
#include "tests/runner/function/General/RescanningCount.h"

using namespace generaltest;

namespace {

// Calls the string built-ins by name and compares the returned text or number, and the error text
// left behind, with what is wanted. Table tests turn each row into an argument list, texts before
// numbers, and check once at the end that no error was reported. Two randomised tests compare the
// built-ins with slower reference functions instead of fixed answers. Tests of the length bound
// lower the global g_RefStringMaxLength around a call and put it back straight after, an order
// that new tests must keep.
const char* kEuro = "\xE2\x82\xAC";  // U+20AC, three bytes

// One call and its wanted text. Built-ins that take a number before a text cannot be written as a
// row, because the two lists lose the order between them.
struct TextCase {
  const char* name;
  std::vector<const char*> texts;  // string arguments first
  std::vector<double> numbers;     // then numbers
  const char* want;
};

class StringsTest : public GeneralTest {
 protected:
  // Builds the arguments in the order the built-in takes them: the row {"X", "abc"}, {2} for
  // string_insert becomes ("X", "abc", 2).
  RValue Run(const TextCase& c) {
    std::vector<RValue> args;
    for (const char* t : c.texts) args.push_back(S(t));
    for (double n : c.numbers) args.push_back(R(n));
    return Call(c.name, args);
  }
};

TEST_F(StringsTest, TextResults) {
  const std::string e = kEuro;
  // These strings must outlive the table, which keeps only their c_str() pointers.
  const std::string aeb = "a" + e + "b", eb = e + "b", aeXb = "a" + e + "Xb", mixed = "a1B2" + e + "_c";
  // Positions count characters from 1, so copying 2 from position 2 of a€b gives "€b", four bytes.
  // Position 0 differs by function: string_copy reads from the start, string_delete changes
  // nothing. Replacing "aa" in "aaa" gives "ba" since matches do not overlap, and "a" by "aa"
  // gives six letters since inserted text is not searched again. string_format with 4 and 2 gives
  // six characters in all, point included. ansi_char keeps the low byte, 0x141 becoming 0x41, and
  // a zero byte set at 2 ends the text there.
  const TextCase cases[] = {
      {"string_copy", {"Hello"}, {2, 3}, "ell"},
      {"string_copy", {"Hello"}, {0, 2}, "He"},
      {"string_copy", {"Hello"}, {9, 2}, ""},
      {"string_copy", {"Hello"}, {2, -1}, ""},
      {"string_copy", {"Hello"}, {4, 10}, "lo"},
      {"string_copy", {aeb.c_str()}, {2, 2}, eb.c_str()},
      {"string_char_at", {"abc"}, {0}, "a"},
      {"string_char_at", {"abc"}, {4}, ""},
      {"string_char_at", {aeb.c_str()}, {2}, kEuro},
      {"string_char_at", {aeb.c_str()}, {3}, "b"},
      {"string_delete", {"abcdef"}, {2, 3}, "aef"},
      {"string_delete", {"abcdef"}, {0, 3}, "abcdef"},
      {"string_delete", {"abcdef"}, {5, 10}, "abcd"},
      {"string_delete", {"abcdef"}, {7, 1}, "abcdef"},
      {"string_delete", {aeb.c_str()}, {2, 1}, "ab"},
      {"string_insert", {"X", "abc"}, {10}, "abcX"},
      {"string_insert", {"X", "abc"}, {0}, "Xabc"},
      {"string_insert", {"X", "abc"}, {2}, "aXbc"},
      {"string_insert", {"X", aeb.c_str()}, {3}, aeXb.c_str()},
      {"string_replace", {"abcabc", "bc", "Z"}, {}, "aZabc"},
      {"string_replace_all", {"abcabc", "bc", "Z"}, {}, "aZaZ"},
      {"string_replace_all", {"aaa", "aa", "b"}, {}, "ba"},
      {"string_replace_all", {"aaa", "a", "aa"}, {}, "aaaaaa"},
      {"string_replace_all", {"aaa", "", "b"}, {}, "aaa"},
      {"string_replace_all", {"aXa", "a", ""}, {}, "X"},
      {"string_replace_all", {"a", "a", ""}, {}, ""},
      {"string_replace_all", {aeb.c_str(), kEuro, "-"}, {}, "a-b"},
      {"string_replace", {"abc", "x", "y"}, {}, "abc"},
      {"string_repeat", {"ab"}, {3}, "ababab"},
      {"string_repeat", {"ab"}, {0}, ""},
      {"string_letters", {mixed.c_str()}, {}, "aBc"},
      {"string_digits", {"a1B2_c3"}, {}, "123"},
      {"string_lettersdigits", {"a1-B2 c"}, {}, "a1B2c"},
      {"string_lower", {"AbC1"}, {}, "abc1"},
      {"string_upper", {"aBc1"}, {}, "ABC1"},
      {"string_hash_to_newline", {"a#b"}, {}, "a\r\nb"},
      {"string_hash_to_newline", {"a\\#b"}, {}, "a\\#b"},
      {"string_hash_to_newline", {"#"}, {}, "\r\n"},
      {"string_hash_to_newline", {""}, {}, ""},
      {"string_set_byte_at", {"abc"}, {2, 0x41}, "aAc"},
      {"string_set_byte_at", {"abc"}, {2, 0}, "a"},
      {"string_format", {}, {3.14159, 4, 2}, "  3.14"},
      {"string_format", {}, {2, 0, 0}, "2"},
      {"string_format", {}, {2, -3, -1}, "2"},
      {"string_format", {"keep"}, {4, 2}, "keep"},
      {"chr", {}, {8364}, kEuro},
      {"chr", {}, {65}, "A"},
      {"chr", {}, {0}, ""},
      {"chr", {}, {233}, "\xC3\xA9"},
      {"ansi_char", {}, {0x141}, "A"},
      {"ansi_char", {}, {0}, ""},
      {"string", {}, {2.5}, "2.50"},
      {"string", {}, {3}, "3"},
      {"string", {"as is"}, {}, "as is"},
  };
  for (auto& c : cases) {
    RValue r = Run(c);
    EXPECT_EQ(Text(r), c.want) << c.name << " of " << (c.texts.empty() ? "" : c.texts[0]);
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

// Character and byte positions part ways after a multi-byte character: in a€b the "b" is character
// 3 but byte 5. Out-of-range positions also differ: string_ord_at gives -1 past the end but the
// first character for -2, while string_byte_at reads the last byte for 10.
TEST_F(StringsTest, NumberResults) {
  const std::string aeb = std::string("a") + kEuro + "b";
  struct Case {
    const char* name;
    std::vector<const char*> texts;
    std::vector<double> numbers;
    // string_count finds "aa" three times in "aaaa", at offsets 0, 1 and 2, because it resumes one
    // byte after each match start, unlike string_replace_all. An empty needle matches at each of
    // the three bytes of "abc", yet string_pos gives 0 for it.
    double want;
  } cases[] = {
      {"string_length", {aeb.c_str()}, {}, 3},
      {"string_length", {""}, {}, 0},
      {"string_byte_length", {aeb.c_str()}, {}, 5},
      {"string_pos", {"", "abc"}, {}, 0},
      {"string_pos", {"b", "abcb"}, {}, 2},
      {"string_pos", {"b", aeb.c_str()}, {}, 3},
      {"string_pos", {"B", "abc"}, {}, 0},
      {"string_pos", {"x", ""}, {}, 0},
      {"string_count", {"aa", "aaaa"}, {}, 3},
      {"string_count", {"", "abc"}, {}, 3},
      {"string_count", {"b", "abcbb"}, {}, 3},
      {"string_count", {"z", "abc"}, {}, 0},
      {"string_ord_at", {"abc"}, {4}, -1},
      {"string_ord_at", {"abc"}, {-2}, 97},
      {"string_ord_at", {aeb.c_str()}, {2}, 8364},
      {"string_byte_at", {"abc"}, {10}, 99},
      {"string_byte_at", {""}, {1}, 0},
      {"string_byte_at", {aeb.c_str()}, {2}, 0xE2},
      {"ord", {kEuro}, {}, 8364},
      {"ord", {""}, {}, 0},
      {"real", {"12abc"}, {}, 12},
      {"real", {"abc"}, {}, 0},
      {"real", {}, {4.25}, 4.25},
  };
  for (auto& c : cases) {
    std::vector<RValue> args;
    for (const char* t : c.texts) args.push_back(S(t));
    for (double n : c.numbers) args.push_back(R(n));
    EXPECT_EQ(Num(c.name, args), c.want) << c.name << " of " << (c.texts.empty() ? "" : c.texts[0]);
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(StringsTest, SetByteOutOfRangeReportsAndKeepsTheText) {
  // For "abc" the valid byte positions are 1 to 3, so 0 and 4 are the nearest misses on either
  // side.
  for (double index : {0.0, 4.0, -1.0}) {
    Errors().clear();
    // The refused write still returns the original text rather than an empty one.
    EXPECT_EQ(Text(Call("string_set_byte_at", {S("abc"), R(index), R(65)})), "abc");
    EXPECT_EQ(Errors(), "string_set_byte_at : index beyond end of string") << index;
  }
}

TEST_F(StringsTest, RejectedArgumentsReadAsEmptyText) {
  RValue undefined = RValue_Undefined();
  EXPECT_EQ(Num("string_length", {undefined}), 0);
  EXPECT_EQ(Errors(), "string_length argument 1 incorrect type (undefined) expecting a String (QbTS)\n");
  // Cleared because the calls below are checked just for having reported something, and the
  // message above would satisfy that by itself.
  Errors().clear();
  EXPECT_EQ(Num("string_ord_at", {undefined, R(1)}), -1);
  EXPECT_EQ(Text(Call("string_copy", {undefined, R(1), R(2)})), "");
  // The rejected piece counts as empty, so the second text comes back whole and the call is not
  // abandoned.
  EXPECT_EQ(Text(Call("string_insert", {undefined, S("ab"), R(2)})), "ab");
  EXPECT_EQ(Num("string_count", {undefined, S("ab")}), 0);
  EXPECT_FALSE(Errors().empty());
}

TEST_F(StringsTest, RepeatPastTheLongestTextIsRefused) {
  // 3 bytes times 2e9 is 6000000000, which does not fit in 32 bits; the exact figure in the
  // message shows that the product is formed without wrapping.
  EXPECT_EQ(Text(Call("string_repeat", {S("abc"), R(2e9)})), "");
  EXPECT_EQ(Errors(),
            "string_repeat: the result would be 6000000000 bytes, longer than the longest text (2147483646 bytes)");
  Errors().clear();
  // The bound applies to the length of the result, not to the count: 0 bytes times 2e9 is still 0
  // and passes without a report.
  EXPECT_EQ(Text(Call("string_repeat", {S(""), R(2e9)})), "");
  EXPECT_EQ(Text(Call("string_repeat", {S("xy"), R(4)})), "xyxyxyxy");
  EXPECT_TRUE(Errors().empty());
}

// Builders whose result would pass the longest text report it under their own name before they build, and
// give the empty text; a result at the bound is made. The bound is lowered to 8 bytes for the calls.
TEST_F(StringsTest, BuildersPastTheLongestTextReportBeforeBuilding) {
  struct Case {
    TextCase call;
    uint64_t length;  // of the result; past 8 the call is refused
  };
  // Rows mostly pair a result of exactly 8 bytes with one just past it. Replacing one "a" of
  // "abcabc" by "wxyz" gives 6 - 1 + 4 = 9, and each "#" grows from one byte to two, so "ab#cd#e"
  // becomes 7 + 2 = 9. The case functions are held to the bound too, although their ASCII results
  // are no longer than the input.
  const Case cases[] = {
      {{"string_insert", {"abcd", "abcd"}, {3}, "ababcdcd"}, 8},
      {{"string_insert", {"abcde", "abcd"}, {1}, ""}, 9},
      {{"string_replace", {"abcabc", "a", "xyz"}, {}, "xyzbcabc"}, 8},
      {{"string_replace", {"abcabc", "a", "wxyz"}, {}, ""}, 9},
      {{"string_replace_all", {"aaaa", "a", "bb"}, {}, "bbbbbbbb"}, 8},
      {{"string_replace_all", {"aaaaa", "a", "bb"}, {}, ""}, 10},
      {{"string_repeat", {"ab"}, {4}, "abababab"}, 8},
      {{"string_repeat", {"abc"}, {3}, ""}, 9},
      {{"string_hash_to_newline", {"a#b#cd"}, {}, "a\r\nb\r\ncd"}, 8},
      {{"string_hash_to_newline", {"ab#cd#e"}, {}, ""}, 9},
      {{"string_upper", {"abcdefgh"}, {}, "ABCDEFGH"}, 8},
      {{"string_upper", {"abcdefghi"}, {}, ""}, 9},
      {{"string_lower", {"ABCDEFGHI"}, {}, ""}, 9},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (const char* t : c.call.texts) args.push_back(S(t));  // made before the bound is lowered
    for (double n : c.call.numbers) args.push_back(R(n));
    Errors().clear();
    // The bound is global, so it is lowered for this one call and restored before anything else is
    // checked or built; the next row's arguments can be longer than 8 bytes.
    g_RefStringMaxLength = 8;
    RValue r = Call(c.call.name, args);
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    EXPECT_EQ(Text(r), c.call.want) << c.call.name << " of " << c.call.texts[0];
    // At 8 bytes or fewer the wanted report is empty, so the same comparison also proves that a
    // result exactly at the bound is made silently.
    std::string report = c.length > 8 ? std::string(c.call.name) + ": the result would be " +
                                            std::to_string(c.length) +
                                            " bytes, longer than the longest text (8 bytes)"
                                      : "";
    EXPECT_EQ(Errors(), report) << c.call.name << " of " << c.call.texts[0];
  }
}

TEST_F(StringsTest, ReplaceInOnePassGivesWhatErasingGave) {
  // Pieces with overlaps, a three-byte character, a lead byte whose character swallows the next byte.
  const char* pieces[] = {"a", "b", "aa", kEuro, "\xC3", "#"};
  // The fixed seed makes mt19937 give the same sequence on each run, so a failing case can be
  // reproduced.
  std::mt19937 random(20261218);
  auto make = [&](int most) {
    std::string text;
    // Picks 0 to most pieces, both ends included, so empty texts and empty needles occur as well.
    // The 6 must follow the number of pieces.
    for (int n = int(random() % unsigned(most + 1)); n > 0; --n) text += pieces[random() % 6];
    return text;
  };
  for (int i = 0; i < 4000; ++i) {
    std::string str = make(12), substr = make(3), newstr = make(2);
    // Both forms run on the same three strings, so a difference between first-only and all is
    // tested on equal input.
    for (bool all : {false, true}) {
      const char* name = all ? "string_replace_all" : "string_replace";
      // Fatal, so the run stops at the first mismatch and prints its three strings instead of
      // thousands of failures.
      ASSERT_EQ(Text(Call(name, {S(str.c_str()), S(substr.c_str()), S(newstr.c_str())})),
                ReplaceByErasing(str.c_str(), substr.c_str(), newstr.c_str(), all))
          << name << " of '" << str << "', '" << substr << "' by '" << newstr << "'";
    }
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

// string_count resumes a byte after each match, so a search can start inside a multi-byte character or on a
// lead byte whose character the terminator cuts short: the search that stops at the terminator finds what the
// one that measured the rest first found, from every byte.
TEST_F(StringsTest, CountStoppingAtTheEndGivesWhatMeasuringGave) {
  // "\xE2\x82" is the euro sign without its last byte. At the end of a text it leaves a character
  // cut short by the terminator, and in front of another piece it takes in that piece's first
  // byte.
  const char* pieces[] = {"a", "b", "aa", kEuro, "\xC3", "\xE2\x82", " "};
  std::mt19937 random(20261219);
  auto make = [&](int most) {
    std::string text;
    for (int n = int(random() % unsigned(most + 1)); n > 0; --n) text += pieces[random() % 7];
    return text;
  };
  for (int i = 0; i < 4000; ++i) {
    std::string str = make(12), substr = make(3);
    // The needle comes first in string_count, as in the reference function, and the text second.
    ASSERT_EQ(Num("string_count", {S(substr.c_str()), S(str.c_str())}),
              CountByMeasuringTheRest(substr.c_str(), str.c_str()))
        << "string_count of '" << substr << "' in '" << str << "'";
    // Runs up to and including the terminator, where the rest of the text is empty and the
    // reference returns null even for an empty needle.
    for (size_t from = 0; from <= str.size(); ++from)
      ASSERT_EQ(UTF8_FindSubstring(str.c_str() + from, substr.c_str()),
                FindByMeasuringTheRest(str.c_str() + from, substr.c_str()))
          << "'" << substr << "' in '" << str << "' from byte " << from;
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

// A number passed where a text is expected is converted first instead of rejected, with two
// decimals unless it is whole: 3 becomes "3" and is found at position 2 of "x3".
TEST_F(StringsTest, NumbersAreReadAsTheirText) {
  EXPECT_EQ(Num("string_length", {R(12.5)}), 5);  // "12.50"
  EXPECT_EQ(Num("string_pos", {R(3), S("x3")}), 2);
}

TEST_F(StringsTest, FormatOfHugeFieldsIsCapped) {
  RValue r = Call("string_format", {R(1), R(1000000), R(1000000)});
  std::string text = Text(r);
  // Both fields ask for a million places, yet the text must stay within 354 bytes.
  EXPECT_LE(text.size(), 255u + 99u);
  // The zeros at the end show that decimals are still written under the cap. With fewer than three
  // characters the subtraction would wrap and substr would throw.
  EXPECT_EQ(text.substr(text.size() - 3), "000");
}

TEST_F(StringsTest, CaseOfNonAsciiLettersInAUserLocale) {
  const char* saved = std::getenv("LC_ALL");
  // Copied at once because setenv may invalidate the pointer getenv returned; from here on saved
  // only tells whether the variable was set.
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  // Probes whether the locale exists on this machine, which switches the process to it as a side
  // effect; the next line undoes that, so the built-ins are called with LC_CTYPE at "C".
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale here";
  std::setlocale(LC_CTYPE, "C");
  // C3 80 is À and C3 A0 is à. The literals are split because a hex escape takes as many hex
  // digits as follow, and the B would be read as part of it.
  EXPECT_EQ(Text(Call("string_lower", {S("\xC3\x80" "B")})), "\xC3\xA0" "b");
  EXPECT_EQ(Text(Call("string_upper", {S("\xC3\xA0" "b")})), "\xC3\x80" "B");
  // U+0250 (two bytes) is upper case U+2C6F (three): four of them fit 8 bytes, their switch does not.
  if (Text(Call("string_upper", {S("\xC9\x90")})) == "\xE2\xB1\xAF") {
    // The input is 4 × 2 = 8 bytes and fits the lowered bound, but its upper case is 4 × 3 = 12,
    // so the length has to be judged on the converted text and not on the input.
    RValue four = S("\xC9\x90\xC9\x90\xC9\x90\xC9\x90");
    Errors().clear();
    g_RefStringMaxLength = 8;
    EXPECT_EQ(Text(Call("string_upper", {four})), "");
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    EXPECT_EQ(Errors(), "string_upper: the result would be 12 bytes, longer than the longest text (8 bytes)");
  }
  // The conversions must leave the process locale as they found it, since number formatting and
  // other code share it.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  if (saved) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
