// The steam_* built-ins: their registration, their answers without Steam, and their argument handling.
#include <memory>

#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

// Drives the steam_* built-ins by name from one table that pairs each name with its argument
// letters and the answer expected while Steam is not started. One test holds the table against the
// registered functions, and another calls each row with the library installed but Steam never
// initialised. Two more start Steam and look at how script values, such as arrays, fractions and
// flags, arrive at the scripted client. The answers fall into five kinds: a real -1 or 0, an empty
// text, a 64-bit -1, or a result the built-in leaves undefined.
enum class Default { MinusOne, Zero, EmptyText, Int64MinusOne, Untouched };

// A row serves two tests: the length of args is the expected argument count, and its letters tell
// ArgsOf what to pass. "snn" therefore means three arguments, a text and two numbers.
struct Row {
  const char* name;
  const char* args;  // one letter per argument: s text, n number, l 64-bit
  Default fallback;
};

// Every built-in in registration order, with its arguments and its answer without Steam.
const Row kRows[] = {
    {"steam_activate_overlay", "n", Default::MinusOne},
    {"steam_is_overlay_enabled", "", Default::MinusOne},
    {"steam_is_overlay_activated", "", Default::MinusOne},
    {"steam_get_persona_name", "", Default::EmptyText},
    {"steam_initialised", "", Default::Zero},
    {"steam_is_cloud_enabled_for_app", "", Default::MinusOne},
    {"steam_is_cloud_enabled_for_account", "", Default::MinusOne},
    {"steam_file_persisted", "s", Default::MinusOne},
    {"steam_get_quota_total", "", Default::MinusOne},
    {"steam_get_quota_free", "", Default::MinusOne},
    {"steam_file_write", "ssn", Default::MinusOne},
    {"steam_file_write_file", "ss", Default::MinusOne},
    {"steam_file_read", "s", Default::EmptyText},
    {"steam_file_delete", "s", Default::MinusOne},
    {"steam_file_exists", "s", Default::MinusOne},
    {"steam_file_size", "s", Default::MinusOne},
    {"steam_file_share", "s", Default::MinusOne},
    {"steam_publish_workshop_file", "ssss", Default::MinusOne},
    {"steam_is_screenshot_requested", "", Default::MinusOne},
    {"steam_send_screenshot", "snn", Default::MinusOne},
    {"steam_is_user_logged_on", "", Default::MinusOne},
    {"steam_get_user_steam_id", "", Default::Int64MinusOne},
    {"steam_current_game_language", "n", Default::EmptyText},
    {"steam_available_languages", "n", Default::EmptyText},
    {"steam_activate_overlay_browser", "s", Default::Zero},
    {"steam_activate_overlay_user", "sl", Default::Zero},
    {"steam_activate_overlay_store", "n", Default::Zero},
    {"steam_get_user_persona_name", "l", Default::Zero},
    {"steam_set_achievement", "s", Default::MinusOne},
    {"steam_get_achievement", "s", Default::MinusOne},
    {"steam_clear_achievement", "s", Default::MinusOne},
    {"steam_set_stat_int", "sn", Default::MinusOne},
    {"steam_set_stat_float", "sn", Default::MinusOne},
    {"steam_set_stat_avg_rate", "snn", Default::MinusOne},
    {"steam_get_stat_int", "s", Default::MinusOne},
    {"steam_get_stat_float", "s", Default::MinusOne},
    {"steam_get_stat_avg_rate", "s", Default::MinusOne},
    {"steam_reset_all_stats", "", Default::Untouched},
    {"steam_reset_all_stats_achievements", "", Default::Untouched},
    {"steam_stats_ready", "", Default::MinusOne},
    {"steam_create_leaderboard", "snn", Default::MinusOne},
    {"steam_upload_score", "sn", Default::MinusOne},
    {"steam_download_scores_around_user", "snn", Default::MinusOne},
    {"steam_download_scores", "snn", Default::MinusOne},
    {"steam_download_friends_scores", "s", Default::MinusOne},
    {"steam_upload_score_buffer", "snn", Default::MinusOne},
    {"steam_upload_score_ext", "snn", Default::MinusOne},
    {"steam_upload_score_buffer_ext", "snnn", Default::MinusOne},
    {"steam_get_app_id", "", Default::MinusOne},
    {"steam_get_user_account_id", "", Default::MinusOne},
    {"steam_ugc_download", "ls", Default::MinusOne},
    {"steam_ugc_create_item", "nn", Default::MinusOne},
    {"steam_ugc_start_item_update", "nl", Default::Untouched},
    {"steam_ugc_set_item_title", "ls", Default::MinusOne},
    {"steam_ugc_set_item_description", "ls", Default::MinusOne},
    {"steam_ugc_set_item_visibility", "ln", Default::MinusOne},
    {"steam_ugc_set_item_tags", "ln", Default::MinusOne},
    {"steam_ugc_set_item_content", "ls", Default::MinusOne},
    {"steam_ugc_set_item_preview", "ls", Default::MinusOne},
    {"steam_ugc_submit_item_update", "ls", Default::MinusOne},
    {"steam_ugc_get_item_update_progress", "ln", Default::MinusOne},
    {"steam_ugc_subscribe_item", "l", Default::MinusOne},
    {"steam_ugc_unsubscribe_item", "l", Default::MinusOne},
    {"steam_ugc_num_subscribed_items", "", Default::MinusOne},
    {"steam_ugc_get_subscribed_items", "n", Default::MinusOne},
    {"steam_ugc_get_item_install_info", "ln", Default::MinusOne},
    {"steam_ugc_get_item_update_info", "ln", Default::MinusOne},
    {"steam_ugc_request_item_details", "ln", Default::MinusOne},
    {"steam_ugc_create_query_user", "nnnn", Default::Int64MinusOne},
    {"steam_ugc_create_query_user_ex", "nnnnnnn", Default::Int64MinusOne},
    {"steam_ugc_create_query_all", "nnn", Default::Int64MinusOne},
    {"steam_ugc_create_query_all_ex", "nnnnn", Default::Int64MinusOne},
    {"steam_ugc_query_set_cloud_filename_filter", "ls", Default::MinusOne},
    {"steam_ugc_query_set_match_any_tag", "ln", Default::MinusOne},
    {"steam_ugc_query_set_search_text", "ls", Default::MinusOne},
    {"steam_ugc_query_set_ranked_by_trend_days", "ln", Default::MinusOne},
    {"steam_ugc_query_add_required_tag", "ls", Default::MinusOne},
    {"steam_ugc_query_add_excluded_tag", "ls", Default::MinusOne},
    {"steam_ugc_query_set_return_long_description", "ln", Default::MinusOne},
    {"steam_ugc_query_set_return_total_only", "ln", Default::MinusOne},
    {"steam_ugc_query_set_allow_cached_response", "ln", Default::MinusOne},
    {"steam_ugc_send_query", "l", Default::MinusOne},
};

class SteamBuiltinTest : public SteamTest {
 protected:
  // The arrays are released while the rest of the fixture still stands; the base class then takes
  // down Steam, the maps and the buffers.
  void TearDown() override {
    for (auto& a : arrays) RValue_Clear(a.get());
    SteamTest::TearDown();
  }
  // Builds placeholder arguments from a row's letters: "sl" gives the text "x" and a 64-bit 1. A
  // letter other than s or l falls through to the real number 1, so a new kind of argument needs
  // its own branch here.
  std::vector<RValue> ArgsOf(const char* kinds) {
    std::vector<RValue> args;
    for (const char* p = kinds; *p; ++p) args.push_back(*p == 's' ? Str("x") : *p == 'l' ? RValue_Int64(1) : RValue_Real(1));
    return args;
  }
  // An array whose first row holds the values.
  RValue& Array(std::vector<RValue> items) {
    // Each value is allocated on its own, so the reference handed back and the address given to
    // RefArray_New stay valid when the vector grows.
    arrays.push_back(std::make_unique<RValue>(RValue_Undefined()));
    RValue& a = *arrays.back();
    a.kind = VALUE_ARRAY;
    a.arr = RefArray_New(&a);
    for (size_t i = 0; i < items.size(); ++i) RefArray_SetValue(&a, &items[i], int32_t(i));
    return a;
  }
  // Owns the values made by Array until TearDown clears them; destroying the pointers alone would
  // not call RValue_Clear.
  std::vector<std::unique_ptr<RValue>> arrays;
};

TEST_F(SteamBuiltinTest, RegisteredInOrderWithTheirArgumentCounts) {
  // The equal count rules out a registered built-in that has no row, which the loop below could
  // not notice.
  ASSERT_EQ(Function_Steam_Count(), int32_t(std::size(kRows)));
  int32_t previous = -1;
  for (const Row& row : kRows) {
    int32_t index = -1;
    // A fatal check, because the index is used to fetch the function's record just below.
    ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
    // Strictly rising indices prove the order. Starting from -1 lets the first function have index
    // 0.
    EXPECT_GT(index, previous) << row.name;
    previous = index;
    EXPECT_EQ(Function_Record(index)->argumentCount, int32_t(std::strlen(row.args))) << row.name;
    EXPECT_EQ(Function_Record(index)->flag, 0) << row.name;
  }
}

TEST_F(SteamBuiltinTest, WithoutSteamEveryBuiltinGivesItsDefault) {
  // Install opens the library and resets its state but does not call Steam_Init, so a built-in
  // that reached the client anyway would show up in the call list checked at the end.
  Install();
  for (const Row& row : kRows) {
    RValue r = Call(row.name, ArgsOf(row.args));
    switch (row.fallback) {
      case Default::MinusOne:
      case Default::Zero:
        // The kind comes first because a real -1 and a 64-bit -1 are different answers, and the
        // number is only worth reading from a value of the right kind.
        ASSERT_EQ(r.Kind(), VALUE_REAL) << row.name;
        EXPECT_EQ(r.real, row.fallback == Default::Zero ? 0 : -1) << row.name;
        break;
      case Default::EmptyText: EXPECT_EQ(BuiltinCalls::Text(r), "") << row.name; break;
      case Default::Int64MinusOne:
        ASSERT_EQ(r.Kind(), VALUE_INT64) << row.name;
        EXPECT_EQ(r.int64Value, -1) << row.name;
        break;
      // Passes only if the built-in wrote no result at all, not even a zero.
      case Default::Untouched: EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << row.name; break;
    }
  }
  // Checked once after the loop, so it covers the whole table: no row may have called into the
  // client library.
  EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SteamBuiltinTest, TagsAreTheStringsOfTheFirstRow) {
  FakeSteamState& s = Started();
  // The leading 3 is skipped rather than turned into text or ending the scan, so the two strings
  // after it become the tags.
  RValue& mixed = Array({RValue_Real(3), Str("Levels"), Str("Hard")});
  EXPECT_EQ(Real("steam_ugc_set_item_tags", {RValue_Int64(4), mixed}), 1);
  EXPECT_EQ(s.lastTags, (std::vector<std::string>{"Levels", "Hard"}));
  // With no string in the row there are no tags to set, and the built-in answers 0 instead of
  // sending an empty list.
  RValue& numbers = Array({RValue_Real(1), RValue_Real(2)});
  EXPECT_EQ(Real("steam_ugc_set_item_tags", {RValue_Int64(4), numbers}), 0);
  EXPECT_EQ(Real("steam_ugc_set_item_tags", {RValue_Int64(4), Str("Levels")}), 0);  // not an array
  // One call for three attempts: the two refused ones never reached the client.
  EXPECT_EQ(s.Count("SetItemTags"), 1);
}

TEST_F(SteamBuiltinTest, ScoresAreTruncatedAndForceIsABool) {
  FakeSteamState& s = Started();
  s.boards["B"] = 3;
  // This first upload makes the board known. It waits for the find, which Step answers, and the
  // two uploads after it then go out at once.
  Real("steam_upload_score", {Str("B"), RValue_Real(1)});
  Step();
  Real("steam_upload_score", {Str("B"), RValue_Real(9.9)});
  // Truncation is toward zero, so 9.9 becomes 9 and -2.5 becomes -2, not -3. The force value 0.6
  // counts as true and selects method 2, where truncating it would have given 0. Buffer -1
  // attaches nothing, hence the final 0.
  Real("steam_upload_score_buffer_ext", {Str("B"), RValue_Real(-2.5), RValue_Real(-1), RValue_Real(0.6)});
  EXPECT_EQ(s.Matching("UploadLeaderboardScore"),
            (std::vector<std::string>{"UploadLeaderboardScore 3 1 1 0", "UploadLeaderboardScore 3 1 9 0",
                                      "UploadLeaderboardScore 3 2 -2 0"}));
}

}  // namespace
