// The high-score table's ordering, clearing and empty-place name, the drawn layout, and the splash built-ins.
#include "runner/core/Code/Random.h"
#include "runner/function/System/HighScore_Table.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;

// The score table lives outside the fixture, so each test starts by putting it back to ten empty
// places with the changed mark down.
class HighScoreTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // The name comes before the clear because clearing writes the current default name into the
    // places; in the other order they would keep the name an earlier test had set.
    HighScore_SetDefaultName("<nobody>");
    HighScore_Clear();
    HighScore_SetChanged(false);
  }
  // Writes the ten places directly with one shared score and names "p1" to "p10", so a test can
  // tell from the names how far the entries moved after an add.
  void FillWith(int32_t score) {
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int32_t p = 1; p <= 10; ++p) HighScore_Set(p, ("p" + std::to_string(p)).c_str(), score);
#pragma GCC diagnostic pop
  }
};

// The table is full of equal scores in each case, so the tie rule decides: 100 added to ten 100s
// would go below the last one and is dropped, while 101 beats them and takes place 1.
TEST_F(HighScoreTest, AnEntryGoesBelowEqualScores) {
  struct Case {
    int32_t fill;
    int32_t added;
    int32_t place;  // 0: not added
  } cases[] = {{100, 50, 0}, {100, 100, 0}, {100, 101, 1}, {0, -5, 0}, {0, 0, 0}, {0, 1, 1}};
  for (auto& c : cases) {
    FillWith(c.fill);
    // Lowered again after the fill, so that a mark seen below can come only from highscore_add.
    HighScore_SetChanged(false);
    Call("highscore_add", {Str("new"), Num(c.added)});
    bool added = c.place != 0;
    EXPECT_EQ(HighScore_Changed(), added) << c.fill << " " << c.added;
    EXPECT_EQ(TextOf("highscore_name", {Num(1)}), added ? "new" : "p1") << c.fill << " " << c.added;
    // The old tenth entry drops out when something was added.
    EXPECT_EQ(TextOf("highscore_name", {Num(10)}), added ? "p9" : "p10") << c.fill << " " << c.added;
  }
}

TEST_F(HighScoreTest, EntriesStaySortedAndPlacesOutsideTheTableAreEmpty) {
  // The scores go in out of order, and each name carries its score, so a name that came apart from
  // its score while sorting would show up.
  for (int32_t s : {30, 10, 50, 20, 40}) Call("highscore_add", {Str(("s" + std::to_string(s)).c_str()), Num(s)});
  // Five adds leave place 6 empty, which reads as score 0 with the empty-place name.
  const double want[] = {50, 40, 30, 20, 10, 0};
  for (int32_t p = 1; p <= 6; ++p) EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(p)}), want[p - 1]) << p;
  EXPECT_EQ(TextOf("highscore_name", {Num(2)}), "s40");
  EXPECT_EQ(TextOf("highscore_name", {Num(6)}), "<nobody>");
  // 0 and 11 lie just outside places 1 to 10. They give the empty text rather than "<nobody>",
  // which keeps a place that does not exist apart from one that is merely empty.
  for (double p : {0.0, 11.0}) {
    EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(p)}), 0) << p;
    EXPECT_EQ(TextOf("highscore_name", {Num(p)}), "") << p;
  }
}

TEST_F(HighScoreTest, ClearUsesTheEmptyPlaceNameAndKeepsTheChangedMark) {
  Call("highscore_add", {Str("a"), Num(5)});
  // The second string is the one that later fills the cleared places.
  Call("highscore_set_strings", {Str("Best"), Str("(empty)"), Str("bye")});
  // The mark is lowered after the add, so the check below shows that clearing does not raise it.
  HighScore_SetChanged(false);
  Call("highscore_clear", {});
  EXPECT_FALSE(HighScore_Changed());
  for (int32_t p = 1; p <= 10; ++p) {
    EXPECT_EQ(TextOf("highscore_name", {Num(p)}), "(empty)") << p;
    EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(p)}), 0) << p;
  }
}

TEST_F(HighScoreTest, TheCurrentScoreIsAddedAsDefault) {
  g_RunnerState.score = 77;
  Call("highscore_add_current", {});
  EXPECT_EQ(TextOf("highscore_name", {Num(1)}), "DEFAULT");
  EXPECT_DOUBLE_EQ(Real("highscore_value", {Num(1)}), 77);
  EXPECT_EQ(Fake().clears, 1);
  // The runner state is global and would carry the score of 77 into later tests.
  g_RunnerState.score = 0;
}

TEST_F(HighScoreTest, LayoutRowsAndRightAlignedScores) {
  FillWith(0);
  HighScore_Set(1, "top", 1234);
  // The measuring function counts 6 per character, which makes widths predictable without a font.
  // The height of 95 over ten rows gives a whole step of 9, so the rows stand at 0, 9, 18 and on
  // to 81.
  auto rows = HighScore_Layout(0, 0, 200, 95, [](const char* text) { return int32_t(std::strlen(text)) * 6; });
  ASSERT_EQ(rows.size(), 10u);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(rows[size_t(i)].y, 9 * i) << i;
    EXPECT_EQ(rows[size_t(i)].nameX, 0) << i;
    // The right edge stays at 200 whatever the length: "0" starts at 194, and "1234", 24 wide,
    // starts at 176.
    EXPECT_EQ(rows[size_t(i)].scoreX + int32_t(rows[size_t(i)].score.size()) * 6, 200) << i;
  }
  EXPECT_EQ(rows[0].name, "top");
  EXPECT_EQ(rows[0].score, "1234");
  EXPECT_EQ(rows[0].scoreX, 176);
  // From 100 to 0 the step is -10, which puts the second row at 90.
  auto up = HighScore_Layout(10, 100, 50, 0, [](const char*) { return 0; });
  EXPECT_EQ(up[1].y, 90);  // rows move up when y2 is above y1
}

TEST_F(HighScoreTest, SplashShowsNothingReportsNothingAndClearsInput) {
  struct Case {
    const char* fn;
    std::vector<RValue> args;
  } cases[] = {
      {"splash_show_image", {Str("a.png"), Num(100)}},
      {"splash_show_video", {Str("a.avi"), Num(1)}},
      {"splash_show_text", {Str("a.txt"), Num(100)}},
      {"show_image", {Str("a.png"), Num(1), Num(10)}},
      {"show_text", {Str("a.txt"), Num(0), Num(255), Num(10)}},
      {"highscore_show", {Num(-1)}},
  };
  for (auto& c : cases) {
    // The counter is reset for each case, so the check means one clear per call and not a running
    // total.
    Fake().clears = 0;
    EXPECT_EQ(Call(c.fn, c.args).Kind(), VALUE_UNDEFINED) << c.fn;
    EXPECT_EQ(Fake().clears, 1) << c.fn;
  }
  // Errors are not emptied inside the loop, so this one check covers the six calls together.
  EXPECT_EQ(Errors(), "");
}

}  // namespace

namespace {

using namespace systest;

// A text argument the getter rejects is reported and read as the empty text, never as no text.
TEST_F(HighScoreTest, RejectedTextArgumentsReadAsTheEmptyText) {
  HighScore_Clear();
  // The rejected name does not stop the add: the score of 5 still goes in, under an empty name.
  Call("highscore_add", {RValue_Undefined(), Num(5)});
  EXPECT_EQ(Real("highscore_value", {Num(1)}), 5);
  EXPECT_EQ(TextOf("highscore_name", {Num(1)}), "");
  EXPECT_FALSE(Errors().empty());
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* result;  // the text result, or null for none
  };
  const RValue u = RValue_Undefined();
  // Both md5_string forms give the MD5 of zero bytes, because the empty text has no bytes in
  // either encoding. For md5_file the text is a file name, and the result is empty instead.
  const std::vector<Case> cases = {
      {"highscore_set_font", {u, Num(12), Num(0)}, nullptr},
      {"highscore_set_strings", {u, u, u}, nullptr},
      {"highscore_show_ext", {Num(0), Num(0), Num(0), Num(0), Num(0), u, Num(12)}, nullptr},
      {"splash_set_caption", {u}, nullptr},
      {"show_image", {u, Num(0), Num(0)}, nullptr},
      {"show_text", {u, Num(0), Num(0), Num(0)}, nullptr},
      {"show_error", {u, Num(0)}, nullptr},
      {"get_string_async", {u, u}, nullptr},
      {"get_login_async", {u, u}, nullptr},
      {"base64_encode", {u}, ""},
      {"base64_decode", {u}, ""},
      {"md5_string_utf8", {u}, "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5_string_unicode", {u}, "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5_file", {u}, ""},
      {"cloud_file_save", {u, u}, nullptr},
  };
  for (const Case& c : cases) {
    Errors().clear();
    RValue r = RValue_Undefined();
    // Building a std::string from a null pointer throws in libstdc++, so the no-throw check would
    // catch a rejected argument passed on as null. The result is declared outside the macro to be
    // readable afterwards.
    EXPECT_NO_THROW(r = Call(c.name, c.args)) << c.name;
    EXPECT_FALSE(Errors().empty()) << c.name;
    if (c.result) { EXPECT_EQ(Text(r), c.result) << c.name; }
  }
}

}  // namespace
