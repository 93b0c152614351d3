// Registration of the system family: every name with its argument count and flag byte, the name pairs,
// the console-platform, Windows 8 and push tables, the dialog and high-score names, and the constants.
#include <set>

#include "runner/assets/Code_Constant.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;

// Looks up built-ins in the shared function table by name and compares the argument count, flag
// byte and routine pointer stored there with the values expected here. The lookups go through two
// small helpers: one returns the record behind a name, the other scans the whole table for
// repeats. The platform tests work the other way round, walking the table and picking names by
// prefix, so they also notice names that were added. Some tests call the routines and compare the
// answer and the console text. The last test rebuilds the constant table for both runtime versions
// and leaves it empty.
struct Entry {
  const char* name;
  int32_t count;
};

// The maker's functions outside the console platforms, as their tables list them.
const Entry kMaker[] = {
    {"virtual_key_add", 5}, {"Tamsil_AddVirtualKey", 5}, {"virtual_key_delete", 1},
    {"Tamsil_DeleteVirtualKey", 1}, {"virtual_key_show", 1}, {"Tamsil_ShowVirtualKey", 1},
    {"virtual_key_hide", 1}, {"Tamsil_HideVirtualKey", 1}, {"achievement_login", 0},
    {"Tamsil_LoginAchievements", 0}, {"achievement_logout", 0}, {"Tamsil_LogoutAchievements", 0},
    {"achievement_available", 0}, {"Tamsil_AchievementsAvailable", 0}, {"achievement_post", 2},
    {"Tamsil_PostAchievement", 2}, {"achievement_increment", 2}, {"achievement_post_score", 2},
    {"Tamsil_PostScore", 2}, {"achievement_event", 1}, {"achievement_reset", 0},
    {"achievement_show_achievements", 0}, {"achievement_show_leaderboards", 0}, {"achievement_load_friends", 0},
    {"achievement_get_challenges", 0}, {"achievement_show", 2}, {"achievement_get_pic", 1},
    {"achievement_get_info", 1}, {"achievement_load_leaderboard", 4}, {"achievement_load_progress", 0},
    {"achievement_send_challenge", 5}, {"achievement_show_challenge_notifications", 3}, {"cloud_file_save", 2},
    {"cloud_string_save", 2}, {"cloud_synchronise", 0}, {"url_open", 1},
    {"Tamsil_OpenURL", 1}, {"url_open_ext", 2}, {"Tamsil_OpenURL_ext", 2},
    {"url_open_full", 3}, {"Tamsil_OpenURL_full", 3}, {"url_get_domain", 1},
    {"Tamsil_EnableAds", 5}, {"ads_enable", 3}, {"ads_disable", 1},
    {"Tamsil_DisableAds", 0}, {"ads_move", 3}, {"ads_get_display_width", 1},
    {"ads_get_display_height", 1}, {"ads_event", 1}, {"ads_event_preload", 1},
    {"ads_setup", 2}, {"ads_interstitial_available", 0}, {"ads_interstitial_display", 0},
    {"ads_engagement_available", 1}, {"ads_engagement_active", 1}, {"ads_engagement_launch", 1},
    {"ads_set_reward_callback", 1}, {"clickable_add", 6}, {"clickable_add_ext", 8},
    {"clickable_change", 4}, {"clickable_change_ext", 5}, {"clickable_delete", 1},
    {"clickable_exists", 1}, {"clickable_set_style", 2}, {"shop_leave_rating", 4},
    {"Tamsil_LeaveRating", 4}, {"get_timer", 0}, {"Tamsil_GetTimer", 0},
    {"Tamsil_GetPlatform", 0}, {"Tamsil_GetCPUDetails", 0}, {"Tamsil_GetDevice", 0},
    {"os_get_config", 0}, {"Tamsil_GetConfig", 0}, {"os_get_info", 0},
    {"os_get_language", 0}, {"os_get_region", 0}, {"os_request_permission", 1},
    {"os_check_permission", 1}, {"code_is_compiled", 0}, {"display_get_dpi_x", 0},
    {"display_get_dpi_y", 0}, {"display_get_gui_width", 0}, {"display_get_gui_height", 0},
    {"display_set_gui_size", 2}, {"display_set_gui_maximise", 2}, {"display_set_gui_maximize", 2},
    {"openfeint_start", 0}, {"Tamsil_OF_StartDashboard", 0}, {"achievement_map_achievement", 2},
    {"Tamsil_OF_AddAchievement", 2}, {"achievement_map_leaderboard", 3}, {"Tamsil_OF_AddLeaderboard", 3},
    {"openfeint_send_challenge", 3}, {"Tamsil_OF_SendChallenge", 3}, {"openfeint_send_social", 3},
    {"Tamsil_OF_SendSocial", 3}, {"openfeint_send_invite", 1}, {"Tamsil_OF_SendInvite", 1},
    {"openfeint_set_url", 1}, {"Tamsil_OF_SetURL", 1}, {"openfeint_accept_challenge", 0},
    {"Tamsil_OF_AcceptChallenge", 0}, {"achievement_login_status", 0}, {"Tamsil_OF_IsOnline", 0},
    {"openfeint_send_result", 2}, {"Tamsil_OF_SendChallengeResult", 2}, {"device_mouse_check_button", 2},
    {"Tamsil_MouseCheckButton", 2}, {"device_mouse_check_button_pressed", 2}, {"Tamsil_MouseCheckButtonPressed", 2},
    {"device_mouse_check_button_released", 2}, {"Tamsil_MouseCheckButtonReleased", 2}, {"device_mouse_x", 1},
    {"Tamsil_MouseX", 1}, {"device_mouse_y", 1}, {"Tamsil_MouseY", 1},
    {"device_mouse_raw_x", 1}, {"Tamsil_MouseXRaw", 1}, {"device_mouse_raw_y", 1},
    {"Tamsil_MouseYRaw", 1}, {"device_mouse_x_to_gui", 1}, {"device_mouse_y_to_gui", 1},
    {"device_get_tilt_x", 0}, {"device_get_tilt_y", 0}, {"device_get_tilt_z", 0},
    {"Tamsil_GetTiltX", 0}, {"Tamsil_GetTiltY", 0}, {"Tamsil_GetTiltZ", 0},
    {"device_is_keypad_open", 0}, {"Tamsil_IsKeypadOpen", 0}, {"facebook_init", 0},
    {"facebook_logout", 0}, {"facebook_login", 2}, {"facebook_status", 0},
    {"facebook_graph_request", 4}, {"facebook_dialog", 3}, {"facebook_user_id", 0},
    {"facebook_accesstoken", 0}, {"facebook_launch_offerwall", 1}, {"facebook_post_message", 7},
    {"facebook_send_invite", 5}, {"facebook_check_permission", 1}, {"facebook_request_read_permissions", 1},
    {"facebook_request_publish_permissions", 1}, {"os_is_paused", 0}, {"Tamsil_OSPauseEvent", 0},
    {"window_has_focus", 0}, {"base64_encode", 1}, {"base64_decode", 1},
    {"md5_string_unicode", 1}, {"md5_string_utf8", 1}, {"md5_file", 1},
    {"sha1_string_unicode", 1}, {"sha1_string_utf8", 1}, {"sha1_file", 1},
    {"os_is_network_connected", 0}, {"os_powersave_enable", 1}, {"os_lock_orientation", 1},
    {"analytics_event", 1}, {"analytics_event_ext", -1}, {"winphone_tile_title", 1},
    {"winphone_tile_back_title", 1}, {"winphone_tile_back_content", 1}, {"winphone_tile_back_content_wide", 1},
    {"winphone_tile_front_image", 1}, {"winphone_tile_front_image_small", 1}, {"winphone_tile_front_image_wide", 1},
    {"winphone_tile_back_image", 1}, {"winphone_tile_back_image_wide", 1}, {"winphone_tile_icon_image", 1},
    {"winphone_tile_small_icon_image", 1}, {"winphone_tile_small_background_image", 1}, {"winphone_tile_count", 1},
    {"winphone_tile_background_color", 1}, {"winphone_tile_background_colour", 1}, {"winphone_tile_wide_content", 2},
    {"winphone_tile_cycle_images", -1}, {"zbl_release_mode", 1}, {"application_surface_draw_enable", 1},
    {"application_surface_enable", 1}, {"application_surface_is_enabled", 0}, {"application_get_position", 0},
    {"qbt_player_run", 4}, {"qbt_player_restarted", 0}, {"qbt_player_launch_args", 0},
    {"extension_stubfunc_real", 0}, {"extension_stubfunc_string", 0},
};

// Flag byte 1: the cloud functions, release mode and the application-surface switches.
const std::set<std::string> kFlagged = {"cloud_file_save",
                                        "cloud_string_save",
                                        "cloud_synchronise",
                                        "zbl_release_mode",
                                        "application_surface_draw_enable",
                                        "application_surface_enable",
                                        "application_surface_is_enabled"};

// These rows are checked for count and uniqueness only. The flag byte is not compared and the
// number of rows is not asserted, so a new dialog or score name is covered only once it has a row
// here.
const Entry kDialogsAndScores[] = {
    {"show_message", 1},          {"show_question", 1},         {"show_error", 2},
    {"show_message_async", 1},    {"show_question_async", 1},   {"get_string", 2},
    {"get_integer", 2},           {"get_string_async", 2},      {"get_integer_async", 2},
    {"get_login_async", 2},       {"get_open_filename", 2},     {"get_save_filename", 2},
    {"get_open_filename_ext", 4}, {"get_save_filename_ext", 4}, {"get_directory", 1},
    {"get_directory_alt", 2},     {"show_info", 0},             {"load_info", 1},
    {"show_message_ext", 4},      {"show_menu", 2},             {"show_menu_pos", 4},
    {"get_color", 1},             {"message_background", 1},    {"message_button", 1},
    {"message_alpha", 1},         {"message_text_font", 4},     {"message_button_font", 4},
    {"message_input_font", 4},    {"message_mouse_color", 1},   {"message_input_color", 1},
    {"message_position", 2},      {"message_size", 2},          {"message_caption", 2},
    {"highscore_add", 2},         {"highscore_add_current", 0}, {"highscore_value", 1},
    {"highscore_name", 1},        {"highscore_clear", 0},       {"draw_highscore", 4},
    {"highscore_show", 1},        {"highscore_show_ext", 7},    {"highscore_set_background", 1},
    {"highscore_set_border", 1},  {"highscore_set_colors", 3},  {"highscore_set_font", 3},
    {"highscore_set_strings", 3}, {"splash_set_caption", 1},    {"splash_set_fullscreen", 1},
    {"splash_set_border", 1},     {"splash_set_adapt", 1},      {"splash_set_top", 1},
    {"splash_set_main", 1},       {"splash_set_cursor", 1},     {"splash_set_interrupt", 1},
    {"splash_set_stop_key", 1},   {"splash_set_stop_mouse", 1}, {"splash_set_size", 2},
    {"splash_set_color", 1},      {"splash_set_scale", 1},      {"splash_show_video", 2},
    {"splash_show_image", 2},     {"splash_show_text", 2},      {"show_image", 3},
    {"show_video", 3},            {"show_text", 4},
};

// Turns the index that Function_Find fills in into the record itself. An unknown name gives
// nullptr, and the starting index of -1 is then not used, so callers can assert on the pointer
// before reading fields.
const FunctionRecord* Record(const char* name) {
  int32_t index = -1;
  return Function_Find(name, &index) ? Function_Record(index) : nullptr;
}

// Function_Find hands back a single index, so it cannot show that a name was registered twice.
// This walks every record instead and compares whole names, case included.
int32_t Copies(const char* name) {
  int32_t n = 0;
  // strcmp gives 0 for equal names, so the negation adds 1 for a match and 0 for anything else.
  for (int32_t i = 0; i < Function_Count(); ++i) n += !std::strcmp(Function_Record(i)->name, name);
  return n;
}

// Adds nothing to the fixture except a suite name of its own. The inherited suite setup registers
// the system functions if show_message is not in the table yet, and the inherited console member
// captures the text that the platform tests compare.
class SystemRegistrationTest : public SystemTest {};

TEST_F(SystemRegistrationTest, EveryMakerNameOnceWithItsCountAndFlag) {
  // Pins the length of the expected list itself, so a row lost while editing fails here instead of
  // quietly dropping a name from the loop below. Adding or removing a maker function means
  // changing this number too.
  EXPECT_EQ(sizeof kMaker / sizeof kMaker[0], 188u);
  for (const Entry& e : kMaker) {
    const FunctionRecord* r = Record(e.name);
    // Fatal on purpose, because the next lines read through the pointer. The test ends at the
    // first missing name, and the names after it are not looked at in that run.
    ASSERT_NE(r, nullptr) << e.name;
    // The count is compared as stored, -1 included: analytics_event_ext and
    // winphone_tile_cycle_images must carry exactly -1, not the number of arguments of some
    // typical call.
    EXPECT_EQ(r->argumentCount, e.count) << e.name;
    // A set's count is 0 or 1, so a name listed in kFlagged must have flag 1 and any other name in
    // kMaker must have flag 0. A flag set by mistake fails just as a forgotten one does.
    EXPECT_EQ(r->flag, kFlagged.count(e.name) ? 1 : 0) << e.name;
    EXPECT_EQ(Copies(e.name), 1) << e.name;
  }
}

TEST_F(SystemRegistrationTest, DialogAndHighScoreNamesWithTheirCounts) {
  for (const Entry& e : kDialogsAndScores) {
    const FunctionRecord* r = Record(e.name);
    ASSERT_NE(r, nullptr) << e.name;
    EXPECT_EQ(r->argumentCount, e.count) << e.name;
    // One copy exactly: a second registration of the same name would still pass the lookup and
    // count checks above if both copies agreed.
    EXPECT_EQ(Copies(e.name), 1) << e.name;
  }
}

// Compares the routine pointers of the two records, not their answers. Two separate routines that
// happened to behave alike would fail, which keeps both names of a pair from drifting apart.
TEST_F(SystemRegistrationTest, PairsReachTheSameRoutine) {
  const char* pairs[][2] = {{"virtual_key_add", "Tamsil_AddVirtualKey"},
                            {"achievement_post", "Tamsil_PostAchievement"},
                            {"url_open", "Tamsil_OpenURL"},
                            {"get_timer", "Tamsil_GetTimer"},
                            {"os_get_config", "Tamsil_GetConfig"},
                            {"device_mouse_raw_x", "Tamsil_MouseXRaw"},
                            {"os_is_paused", "Tamsil_OSPauseEvent"},
                            {"display_set_gui_maximise", "display_set_gui_maximize"},
                            {"shop_leave_rating", "Tamsil_LeaveRating"}};
  for (auto& p : pairs) {
    const FunctionRecord* a = Record(p[0]);
    const FunctionRecord* b = Record(p[1]);
    // Both records are needed before either pointer is read. The message carries only the first
    // name of the pair, so a failure here may be about either of the two.
    ASSERT_TRUE(a && b) << p[0];
    EXPECT_EQ(a->function, b->function) << p[0];
  }
}

// Console platforms by their name prefixes: 276 names, flag 1, -1 whatever the arguments.
TEST_F(SystemRegistrationTest, ConsolePlatformsAnswerMinusOne) {
  // The trailing underscore is part of each prefix and has to stay, since the comparison covers
  // the prefix's full length. A new platform family needs its prefix here, and the total below has
  // to follow.
  const char* prefixes[] = {"ps4_", "xboxone_", "xboxlive_", "uwp_", "psn_", "matchmaking_", "video_", "switch_"};
  int32_t count = 0;
  for (int32_t i = 0; i < Function_Count(); ++i) {
    const FunctionRecord* r = Function_Record(i);
    bool console = false;
    // Only the start of a name is compared: video_set_volume matches video_, while
    // splash_show_video and show_video do not. The |= keeps a match found by an earlier prefix, so
    // a name is counted once however many prefixes fit.
    for (const char* p : prefixes) console |= std::strncmp(r->name, p, std::strlen(p)) == 0;
    if (!console) continue;
    ++count;
    EXPECT_EQ(r->flag, 1) << r->name;
    // Every routine gets the same two arguments, a number and a string, whatever count it
    // declares. switch_controller_support_set_all declares 8 and still has to answer -1 here, so
    // these routines must not depend on their arguments.
    EXPECT_DOUBLE_EQ(Real(r->name, {Num(3), Str("x")}), -1) << r->name;
  }
  // Also proves that the loop met something: with no console names registered, the checks inside
  // it would never run and the test would pass empty.
  EXPECT_EQ(count, 276);
  // The walk above ignores argument counts, so a few are sampled here, covering -1 as well as
  // fixed counts from 1 to 8.
  const Entry samples[] = {{"xboxone_fire_event", -1},     {"xboxlive_gamertag_for_user", -1},
                           {"xboxlive_chat_set_muted", 2}, {"psn_post_leaderboard_score_comment", 4},
                           {"switch_controller_support_set_all", 8}, {"video_set_volume", 1}};
  for (const Entry& e : samples) EXPECT_EQ(Record(e.name)->argumentCount, e.count) << e.name;
}

TEST_F(SystemRegistrationTest, Windows8AndPushAnswerAndLog) {
  int32_t count = 0;
  for (int32_t i = 0; i < Function_Count(); ++i)
    if (!std::strncmp(Function_Record(i)->name, "win8_", 5)) ++count;
  // Counts by prefix across the whole table, so both a missing and an extra win8_ name change the
  // total.
  EXPECT_EQ(count, 33);
  EXPECT_EQ(Record("win8_secondarytile_pin")->argumentCount, 8);
  // The captured text accumulates, so it is emptied before each call whose message is compared.
  // Without this the exact comparison below would also see whatever was logged earlier.
  console.text.clear();
  EXPECT_DOUBLE_EQ(Real("win8_share_url", {Str("a"), Str("b"), Str("c")}), 0);
  // Compared whole, newline included: the call must log this line once and nothing besides.
  EXPECT_EQ(console.text, "Windows8 functionality not supported\n");
  console.text.clear();
  EXPECT_DOUBLE_EQ(Real("push_local_notification", {Num(1), Num(2), Str("t"), Str("m")}), 0);
  EXPECT_EQ(console.text, "Push notification functionality not supported on this platform\n");
  // Unlike push_local_notification, which answers 0, these three answer -1. Their console output
  // is not compared.
  for (const char* n : {"push_get_first_local_notification", "push_get_next_local_notification",
                        "push_cancel_local_notification"})
    EXPECT_DOUBLE_EQ(Real(n, {Num(0)}), -1) << n;
}

// The os_psp constant only below version 2, the kbv_ constants only from version 2.
TEST_F(SystemRegistrationTest, ConstantsFollowTheRuntimeVersion) {
  for (bool v2 : {false, true}) {
    // The table is emptied before each pass. Otherwise constants from the first pass, or from code
    // that ran before this test, would be included in the count and os_psp would still be found in
    // the second pass.
    Code_Constant_Free();
    Maker_RegisterConstants(v2);
    // 117 is the number of constants over both versions together. Version 2 leaves out os_psp,
    // giving 116, and the older runtime leaves out 23, giving 94. A constant added for both
    // versions raises 117 only; one limited to a single version also raises the number subtracted
    // for the other.
    EXPECT_EQ(Code_Constant_Count(), v2 ? 117 - 1 : 117 - 23) << v2;
    EXPECT_EQ(Code_Constant_Find("os_psp") != nullptr, !v2);
    EXPECT_EQ(Code_Constant_Find("kbv_returnkey_emergency") != nullptr, v2);
    const RValue* emulator = Code_Constant_Find("device_emulator");
    // A missing constant is a null pointer, so the test stops here before reading the value.
    ASSERT_NE(emulator, nullptr);
    // These three values are checked in both passes, so they must not depend on the version.
    EXPECT_DOUBLE_EQ(emulator->real, 256);
    EXPECT_DOUBLE_EQ(Code_Constant_Find("os_llvm_winphone")->real, 65543);
    EXPECT_DOUBLE_EQ(Code_Constant_Find("achievement_stat_event")->real, 1015);
  }
  // Leaves no constants behind for tests that run later in the same process.
  Code_Constant_Free();
}

}  // namespace
