// The maker's functions for services this platform does not have: advertising, OpenFeint, Facebook,
// Windows Phone tiles, console platforms, Windows 8 and push notifications. Nothing is sent anywhere.
#include <cstring>

#include "runner/core/Code/Console.h"
#include "runner/function/System/System_Internal.h"

namespace zbsys {
namespace {

// Does nothing at all: arguments are not read and r is not written, so the script sees whatever
// result the caller had prepared.
ZB_BUILTIN(F_Nothing) {}
// The unnamed namespace keeps this apart from functions of the same name in other source files, so
// each file can have its own F_Zero.
ZB_BUILTIN(F_Zero) { SetReal(r, 0); }
// The answer of all the console functions and of three push functions. Unlike F_Win8 it writes
// nothing to the console.
ZB_BUILTIN(F_MinusOne) { SetReal(r, -1); }
// For functions whose result a script uses as text. Answering 0 there would hand the script a
// number where it expects a string.
ZB_BUILTIN(F_EmptyText) { SetText(r, ""); }

// Advertising slots are 0 to 4; anything else is reported and the function stops.
bool SlotOk(RValue* args, int32_t index) {
  // The value is unsigned, so testing the upper end is enough: 4 passes and 5 is reported.
  if (Arg_GetUInt32(args, index) <= 4) return true;
  Report("Illegal advertising slot number");
  // The callers ignore this result, because the check is the last thing each of them does. A
  // caller that goes on to use the slot must test it.
  return false;
}

// Reads the first two arguments and drops them, so any checks the argument readers make still
// apply to the call. The remaining arguments are not looked at.
ZB_BUILTIN(F_EnableAdsOld) {
  Arg_GetInt32(args, 0);
  Arg_GetInt32(args, 1);
}
ZB_BUILTIN(F_AdsEnable) {
  // Indexes 0 to 2 match the count of 3 that ads_enable is registered with. If one changes, the
  // other must follow.
  for (int32_t i = 0; i < 3; ++i) Arg_GetInt32(args, i);
}
ZB_BUILTIN(F_AdsDisable) { SlotOk(args, 0); }
// The slot is the third argument here, at index 2, whereas the other advertising functions that
// check a slot take it first.
ZB_BUILTIN(F_AdsMove) { SlotOk(args, 2); }
ZB_BUILTIN(F_AdsDisplaySize) {
  // The result is set before the slot is checked, so it is already 0 when SlotOk reports an
  // illegal slot.
  SetReal(r, 0);
  SlotOk(args, 0);
}
// Reads only the first argument, even for ads_setup, which is registered with two.
ZB_BUILTIN(F_ReadText) { Arg_GetString(args, 0); }
// Goes by the number of arguments actually passed, so one function serves names registered with
// two, three or four texts. With no arguments the loop does not run.
ZB_BUILTIN(F_ReadTexts) {
  for (int32_t i = 0; i < argc; ++i) Arg_GetString(args, i);
}

// Reads the arguments in order, two texts and then an optional number, and keeps none of them.
ZB_BUILTIN(F_OfAddLeaderboard) {
  Arg_GetString(args, 0);
  Arg_GetString(args, 1);
  // The third argument is read only when exactly three were passed, so a call with two does not
  // read beyond its arguments.
  if (argc == 3) Arg_GetInt32(args, 2);
}
// The argument types are the reverse of most functions here: the number comes first and the text
// second.
ZB_BUILTIN(F_OfSendResult) {
  Arg_GetInt32(args, 0);
  Arg_GetString(args, 1);
}

// A constant, since no login state is kept: facebook_login answers 0 and changes nothing that this
// function could report.
ZB_BUILTIN(F_FacebookStatus) { SetText(r, "IDLE"); }

// Windows Phone tiles: each logs that the platform has none, or its own wrong-argument line.
void TileText(RValue& r, int32_t argc, RValue* args, const char* usage) {
  // Set before the arguments are examined, so right and wrong calls both give 0 and differ only in
  // the console line.
  SetReal(r, 0);
  // Exactly one argument of string kind is accepted. A call such as winphone_tile_title(5) has the
  // right count but the wrong kind, so it prints the usage line. The count is tested first, so
  // args[0] is read only when it exists.
  if (argc == 1 && args[0].Kind() == VALUE_STRING) DebugConsole("Windows Phone functionality not supported on this platform\n");
  else DebugConsole("incorrect arguments to %s\n", usage);
}
// Each use defines one built-in that hands its own usage text to TileText. The macro serves this
// list alone and is undefined straight after it. A new tile function of one text needs a line here
// and a row in RegisterWinPhone.
#define ZB_TILE(fn, usage) \
  ZB_BUILTIN(fn) { TileText(r, argc, args, usage); }
// The quoted text is printed as it stands after "incorrect arguments to", so it should keep
// matching the name the function is registered under.
ZB_TILE(F_TileTitle, "winphone_tile_title( title )")
ZB_TILE(F_TileBackTitle, "winphone_tile_back_title( title )")
ZB_TILE(F_TileBackContent, "winphone_tile_back_content( content )")
ZB_TILE(F_TileBackContentWide, "winphone_tile_back_content_wide( content )")
ZB_TILE(F_TileFrontImage, "winphone_tile_front_image( filename )")
ZB_TILE(F_TileFrontImageSmall, "winphone_tile_front_image_small( filename )")
ZB_TILE(F_TileFrontImageWide, "winphone_tile_front_image_wide( filename )")
ZB_TILE(F_TileBackImage, "winphone_tile_back_image( filename )")
ZB_TILE(F_TileBackImageWide, "winphone_tile_back_image_wide( filename )")
ZB_TILE(F_TileIconImage, "winphone_tile_icon_image( filename )")
ZB_TILE(F_TileSmallIconImage, "winphone_tile_small_icon_image( filename )")
ZB_TILE(F_TileSmallBackgroundImage, "winphone_tile_small_background_image( filename )")
#undef ZB_TILE

ZB_BUILTIN(F_TileNotSupported) { DebugConsole("Windows Phone functionality not supported on this platform\n"); }
// Takes two arguments, so TileText, which insists on one, cannot serve it. The arguments are not
// checked, and unlike F_TileNotSupported it sets a result.
ZB_BUILTIN(F_TileWideContent) {
  SetReal(r, 0);
  DebugConsole("Windows Phone functionality not supported on this platform\n");
}
// Registered with a count of -1, so the range of arguments is checked here: 1 to 9 pass, while 0
// and 10 are refused.
ZB_BUILTIN(F_TileCycleImages) {
  SetReal(r, 0);
  // The count is tested before args[0] is touched, so a call without arguments never reads it.
  // Only the first argument's kind is checked, so a number in second place still passes.
  if (argc >= 1 && argc <= 9 && args[0].Kind() == VALUE_STRING) {
    DebugConsole("Windows Phone functionality not supported on this platform\n");
    // Leaves here so that an accepted call does not fall through to the error lines below.
    return;
  }
  // The usage line is written before Report, so it reaches the console even if Report does not
  // come back.
  DebugConsole("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
  Report("Illegal argument count");
}

// One body for all the names in kWin8. It ignores the arguments, so the table's differing counts
// do not matter to it, and each call writes its own console line.
ZB_BUILTIN(F_Win8) {
  SetReal(r, 0);
  DebugConsole("Windows8 functionality not supported\n");
}
// Serves push_local_notification alone. The other push functions answer -1 without a message.
ZB_BUILTIN(F_PushLocal) {
  SetReal(r, 0);
  DebugConsole("Push notification functionality not supported on this platform\n");
}

// A row holds no function, because every row of a table is registered with the same one:
// F_MinusOne for kConsoles and F_Win8 for kWin8. A name that needs other behaviour cannot be a row
// here and has to be registered on its own.
struct Stub {
  // Points at a string literal, which lives as long as the program, so the pointer stays valid
  // after registration.
  const char* name;
  // Passed unchanged to Function_Add. Some rows have -1, the value also used for
  // winphone_tile_cycle_images, which takes a varying number of arguments.
  int32_t count;
};

// Every name here answers -1 through F_MinusOne, including the video_ and matchmaking_ ones that
// carry no console prefix. Counts are set row by row and cannot be copied between families:
// xboxone_matchmaking_create has 4 where xboxlive_matchmaking_create has -1, and
// xboxone_chat_set_muted has 1 where the xboxlive name has 2.
const Stub kConsoles[] = {
    {"ps4_share_screenshot_enable", 1}, {"ps4_share_video_enable", 1}, {"xboxone_get_user_count", 0},
    {"xboxone_get_user", 1}, {"xboxone_get_activating_user", 1}, {"xboxone_user_is_active", 1},
    {"xboxone_user_is_guest", 1}, {"xboxone_user_is_signed_in", 1}, {"xboxone_user_is_remote", 1},
    {"xboxone_gamedisplayname_for_user", 1}, {"xboxone_appdisplayname_for_user", 1}, {"xboxone_user_id_for_user", 1},
    {"xboxone_agegroup_for_user", 1}, {"xboxone_gamerscore_for_user", 1}, {"xboxone_reputation_for_user", 1},
    {"xboxone_user_for_pad", 1}, {"xboxone_pad_count_for_user", 1}, {"xboxone_pad_for_user", 2},
    {"xboxone_sponsor_for_user", 2}, {"xboxone_show_account_picker", 2}, {"xboxone_sprite_add_from_gamerpicture", 4},
    {"xboxone_show_profile_card_for_user", 2}, {"xboxone_generate_player_session_id", 0}, {"xboxone_set_savedata_user", 1},
    {"xboxone_get_savedata_user", 0}, {"xboxone_get_file_error", 0}, {"xboxone_was_terminated", 0},
    {"xboxone_is_suspending", 0}, {"xboxone_is_constrained", 0}, {"xboxone_suspend", 0},
    {"xboxone_show_help", 1}, {"xboxone_check_privilege", 3}, {"xboxone_fire_event", -1},
    {"xboxone_get_stats_for_user", -1}, {"xboxone_stats_setup", 2}, {"xboxone_stats_set_stat_real", 3},
    {"xboxone_stats_set_stat_int", 3}, {"xboxone_stats_set_stat_string", 3}, {"xboxone_stats_delete_stat", 2},
    {"xboxone_stats_get_stat", 2}, {"xboxone_stats_get_stat_names", 1}, {"xboxone_stats_add_user", 1},
    {"xboxone_stats_remove_user", 1}, {"xboxone_stats_flush_user", 2}, {"xboxone_stats_get_leaderboard", 6},
    {"xboxone_stats_get_social_leaderboard", 7}, {"xboxone_achievements_set_progress", 3}, {"xboxone_set_rich_presence", 3},
    {"xboxone_matchmaking_create", 4}, {"xboxone_matchmaking_find", 3}, {"xboxone_matchmaking_start", 1},
    {"xboxone_matchmaking_stop", 1}, {"xboxone_matchmaking_session_get_users", 1}, {"xboxone_matchmaking_session_leave", 1},
    {"xboxone_matchmaking_send_invites", 3}, {"xboxone_matchmaking_set_joinable_session", 2}, {"xboxone_matchmaking_join_invite", 4},
    {"xboxone_matchmaking_join_session", 3}, {"xboxone_matchmaking_set_find_timeout", 1}, {"xboxone_chat_add_user_to_channel", 2},
    {"xboxone_chat_remove_user_from_channel", 2}, {"xboxone_chat_set_muted", 1}, {"xboxone_set_service_configuration_id", 1},
    {"xboxone_read_player_leaderboard", 4}, {"xboxlive_get_user_count", 0}, {"xboxlive_get_user", 1},
    {"xboxlive_get_activating_user", 1}, {"xboxlive_user_is_active", 1}, {"xboxlive_user_is_guest", 1},
    {"xboxlive_user_is_signed_in", 1}, {"xboxlive_user_is_signing_in", 1}, {"xboxlive_user_is_remote", 1},
    {"xboxlive_gamedisplayname_for_user", 1}, {"xboxlive_appdisplayname_for_user", 1}, {"xboxlive_gamertag_for_user", -1},
    {"xboxlive_user_id_for_user", 1}, {"xboxlive_agegroup_for_user", 1}, {"xboxlive_gamerscore_for_user", 1},
    {"xboxlive_reputation_for_user", 1}, {"xboxlive_user_for_pad", 1}, {"xboxlive_pad_count_for_user", 1},
    {"xboxlive_pad_for_user", 2}, {"xboxlive_sponsor_for_user", 2}, {"xboxlive_show_account_picker", 2},
    {"xboxlive_sprite_add_from_gamerpicture", 4}, {"xboxlive_show_profile_card_for_user", 2}, {"xboxlive_generate_player_session_id", 0},
    {"xboxlive_read_player_leaderboard", 4}, {"xboxlive_set_savedata_user", 1}, {"xboxlive_get_savedata_user", 0},
    {"xboxlive_get_file_error", 0}, {"xboxlive_fire_event", -1}, {"xboxlive_get_stats_for_user", -1},
    {"xboxlive_stats_setup", 2}, {"xboxlive_stats_set_stat_real", 3}, {"xboxlive_stats_set_stat_int", 3},
    {"xboxlive_stats_set_stat_string", 3}, {"xboxlive_stats_delete_stat", 2}, {"xboxlive_stats_get_stat", 2},
    {"xboxlive_stats_get_stat_names", 1}, {"xboxlive_stats_add_user", 1}, {"xboxlive_stats_remove_user", 1},
    {"xboxlive_stats_flush_user", 2}, {"xboxlive_stats_get_leaderboard", 6}, {"xboxlive_stats_get_social_leaderboard", 7},
    {"xboxlive_achievements_set_progress", 3}, {"xboxlive_set_rich_presence", 3}, {"xboxlive_matchmaking_create", -1},
    {"xboxlive_matchmaking_find", -1}, {"xboxlive_matchmaking_start", 1}, {"xboxlive_matchmaking_stop", 1},
    {"xboxlive_matchmaking_session_get_users", 1}, {"xboxlive_matchmaking_session_leave", 1}, {"xboxlive_matchmaking_send_invites", 3},
    {"xboxlive_matchmaking_set_joinable_session", 2}, {"xboxlive_matchmaking_join_invite", 4}, {"xboxlive_matchmaking_join_session", 3},
    {"xboxlive_matchmaking_set_find_timeout", 1}, {"xboxlive_chat_add_user_to_channel", 2}, {"xboxlive_chat_remove_user_from_channel", 2},
    {"xboxlive_chat_set_muted", 2}, {"xboxlive_set_service_configuration_id", 1}, {"uwp_was_terminated", 0},
    {"uwp_is_suspending", 0}, {"uwp_is_constrained", 0}, {"uwp_suspend", 0},
    {"uwp_show_help", 1}, {"uwp_check_privilege", 3}, {"psn_get_leaderboard_score_range", 4},
    {"psn_default_user_name", 0}, {"psn_name_for_pad", 1}, {"psn_unlock_trophy", 2},
    {"psn_get_trophy_unlock_state", 1}, {"psn_init_np_libs", 3}, {"psn_exit_np_libs", 0},
    {"psn_get_leaderboard_score", 2}, {"psn_post_leaderboard_score", 3}, {"psn_post_leaderboard_score_comment", 4},
    {"psn_check_np_availability", 2}, {"psn_tick_error_dialog", 0}, {"psn_get_friends_scores", 4},
    {"psn_name_for_user", 1}, {"psn_default_user", 0}, {"psn_user_for_pad", 1},
    {"psn_set_content_restriction", 1}, {"psn_load_modules", 0}, {"psn_get_avatar_url", 1},
    {"psn_get_tus_data", 2}, {"psn_set_tus_data", 4}, {"psn_get_tus_variable", 2},
    {"psn_set_tus_variable", 3}, {"psn_delete_tus_data", 2}, {"psn_content_restriction_add", 2},
    {"psn_net_check", 1}, {"psn_setup_trophies", 0}, {"psn_tick", 0},
    {"psn_init_trophy", 1}, {"psn_np_status", 1}, {"psn_show_error_dialog", 1},
    {"psn_check_free_space", 2}, {"matchmaking_reset_create_params", 0}, {"matchmaking_add_create_param", 2},
    {"matchmaking_session_create", 2}, {"matchmaking_session_get_users", 1}, {"matchmaking_session_get_owner", 1},
    {"matchmaking_session_set_closed", 1}, {"matchmaking_session_set_open", 1}, {"matchmaking_session_set_hidden", 1},
    {"matchmaking_reset_find_params", 0}, {"matchmaking_add_find_param", 3}, {"matchmaking_session_find", 0},
    {"matchmaking_session_join", 1}, {"matchmaking_session_leave", 1}, {"matchmaking_session_update", 1},
    {"matchmaking_start", 2}, {"matchmaking_stop", 0}, {"matchmaking_session_invite_start", 1},
    {"matchmaking_send_invites_no_ui", 4}, {"matchmaking_send_invites", 3}, {"matchmaking_tick_invites", 0},
    {"matchmaking_join_invite", 1}, {"video_open", 1}, {"video_close", 0},
    {"video_draw", 0}, {"video_set_volume", 1}, {"switch_get_operation_mode", 0},
    {"switch_get_performance_mode", 0}, {"switch_set_performance_config", 2}, {"switch_get_performance_config", 1},
    {"switch_language_get_desired_language", 0}, {"switch_set_local_network_mode", 1}, {"switch_controller_vibration_permitted", 0},
    {"switch_controller_show_strap_guide", 0}, {"switch_controller_support_show", 0}, {"switch_controller_support_set_defaults", 0},
    {"switch_controller_support_set_all", 8}, {"switch_controller_support_set_show_explain_text", 1}, {"switch_controller_support_set_show_identification_colors", 1},
    {"switch_controller_support_set_show_identification_colours", 1}, {"switch_controller_support_set_left_justify", 1}, {"switch_controller_support_set_permit_joycon_dual", 1},
    {"switch_controller_support_set_singleplayer_only", 1}, {"switch_controller_support_set_maintain_connections", 1}, {"switch_controller_support_set_player_min", 1},
    {"switch_controller_support_set_player_max", 1}, {"switch_controller_support_set_explain_text", 2}, {"switch_controller_support_get_player_count", 0},
    {"switch_controller_support_get_selected_id", 0}, {"switch_controller_joycon_set_holdtype", 1}, {"switch_controller_joycon_get_holdtype", 0},
    {"switch_controller_joycon_left_connected", 1}, {"switch_controller_joycon_right_connected", 1}, {"switch_controller_set_supported_styles", 1},
    {"switch_controller_get_supported_styles", 0}, {"switch_controller_vibrate_hd", 6}, {"switch_controller_acceleration", 2},
    {"switch_controller_angular_velocity", 2}, {"switch_controller_direction", 2}, {"switch_controller_angle", 2},
    {"switch_controller_set_handheld_activation_mode", 1}, {"switch_controller_get_handheld_activation_mode", 0}, {"switch_controller_is_at_rest", 1},
    {"switch_screenshot_disable", 0}, {"switch_screenshot_enable", 0}, {"switch_screenshot_set_orientation", 1},
    {"switch_recording_enable", 0}, {"switch_recording_disable", 0}, {"switch_save_data_mount", 1},
    {"switch_save_data_commit", 0}, {"switch_save_data_unmount", 0}, {"switch_theme_set", 1},
    {"switch_add_ssl_certificate", 2}, {"switch_accounts_get_accounts", 0}, {"switch_accounts_get_nickname", 1},
    {"switch_accounts_open_user", 1}, {"switch_accounts_close_user", 1}, {"switch_accounts_login_user", 1},
    {"switch_accounts_is_user_open", 1}, {"switch_accounts_select_account", 3}, {"switch_irsensor_set_mode", 2},
    {"switch_irsensor_get_ambient_noise_level", 1}, {"switch_irsensor_common_config_set_all", 5}, {"switch_irsensor_common_config_set_exposure_time", 2},
    {"switch_irsensor_common_config_set_light_target", 2}, {"switch_irsensor_common_config_set_gain", 2}, {"switch_irsensor_common_config_is_negative_image_used", 2},
    {"switch_irsensor_cluster_config_set_defaults", 1}, {"switch_irsensor_cluster_config_set_window_of_interest", 5}, {"switch_irsensor_cluster_config_set_object_pixel_count_min", 2},
    {"switch_irsensor_cluster_config_set_object_pixel_count_max", 2}, {"switch_irsensor_cluster_config_set_object_intensity_min", 2}, {"switch_irsensor_cluster_config_set_external_light_filtering", 2},
    {"switch_irsensor_cluster_create_state_buffer", 1}, {"switch_irsensor_moment_config_set_defaults", 1}, {"switch_irsensor_moment_config_set_window_of_interest", 5},
    {"switch_irsensor_moment_config_set_preprocess", 2}, {"switch_irsensor_moment_config_set_preprocess_intensity_threshold", 2}, {"switch_irsensor_moment_create_state_buffer", 1},
    {"switch_irsensor_image_config_set_defaults", 1}, {"switch_irsensor_image_config_set_format", 2}, {"switch_irsensor_image_config_set_orig_format", 2},
    {"switch_irsensor_image_config_set_trimming_format", 2}, {"switch_irsensor_image_config_set_trimming_start", 3}, {"switch_irsensor_image_config_set_external_light_filtering", 2},
    {"switch_irsensor_image_create_state_buffers", 1}, {"switch_irsensor_hand_config_set_mode", 2}, {"switch_irsensor_hand_create_state_buffers", 1},
    {"switch_bnvib_load", 1}, {"switch_bnvib_unload", 1}, {"switch_bnvib_get_value", 2},
    {"switch_bnvib_is_looping", 1}, {"switch_bnvib_get_loop_end_position", 1}, {"switch_bnvib_get_loop_interval", 1},
    {"switch_bnvib_get_loop_start_position", 1}, {"switch_bnvib_get_length", 1}, {"switch_bnvib_get_sampling_rate", 1},
};

// Kept apart from kConsoles because these names answer 0 and log a line instead of giving a silent
// -1, and are registered with flag 0. Moving a row between the two tables would change what a
// script gets back.
const Stub kWin8[] = {
    {"win8_livetile_tile_notification", 4}, {"win8_livetile_tile_clear", 0}, {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0}, {"win8_livetile_queue_enable", 1}, {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6}, {"win8_appbar_remove_element", 1}, {"win8_share_image", 3},
    {"win8_share_screenshot", 2}, {"win8_share_file", 3}, {"win8_share_url", 3},
    {"win8_share_text", 3}, {"win8_settingscharm_add_entry", 2}, {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4}, {"win8_settingscharm_set_xaml_property", 4}, {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1}, {"win8_search_enable", 1}, {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1}, {"win8_device_touchscreen_available", 0}, {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1}, {"win8_secondarytile_badge_notification", 2}, {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2}, {"win8_livetile_notification_expiry", 1}, {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1}, {"win8_livetile_notification_image_add", 1}, {"win8_livetile_notification_end", 0},
};

}  // namespace

// Covers the advertising, clickable and rating names. They differ in how much of a call is
// examined: some check the slot, some only read their arguments, and the clickable ones ignore
// everything.
void RegisterAdvertising() {
  // The array is local and gone when this function returns, while the names it points to are
  // literals and remain.
  const Builtin table[] = {
      {"Tamsil_EnableAds", F_EnableAdsOld, 5},
      {"ads_enable", F_AdsEnable, 3},
      {"ads_disable", F_AdsDisable, 1},
      {"Tamsil_DisableAds", F_Nothing, 0},
      {"ads_move", F_AdsMove, 3},
      {"ads_get_display_width", F_AdsDisplaySize, 1},
      {"ads_get_display_height", F_AdsDisplaySize, 1},
      {"ads_event", F_ReadText, 1},
      {"ads_event_preload", F_ReadText, 1},
      {"ads_setup", F_ReadText, 2},
      {"ads_interstitial_available", F_Zero, 0},
      {"ads_interstitial_display", F_Zero, 0},
      {"ads_engagement_available", F_Zero, 1},
      {"ads_engagement_active", F_Zero, 1},
      {"ads_engagement_launch", F_Nothing, 1},
      {"ads_set_reward_callback", F_Nothing, 1},
      {"clickable_add", F_Nothing, 6},
      {"clickable_add_ext", F_Nothing, 8},
      {"clickable_change", F_Nothing, 4},
      {"clickable_change_ext", F_Nothing, 5},
      {"clickable_delete", F_Nothing, 1},
      {"clickable_exists", F_Nothing, 1},
      {"clickable_set_style", F_Nothing, 2},
      {"shop_leave_rating", F_ReadTexts, 4},
      {"Tamsil_LeaveRating", F_ReadTexts, 4},
  };
  AddAll(table, 0);
}

// The names come in pairs, a public one followed by its Tamsil_OF_ form, with the same function
// and the same count. Change both rows of a pair together, or the two names will behave
// differently.
void RegisterOpenFeint() {
  // Functions are chosen by the arguments to be read and the result to be given, so F_ReadTexts
  // and F_ReadText appear under unrelated names. Changing such a body affects the advertising
  // table too.
  const Builtin table[] = {
      {"openfeint_start", F_Nothing, 0},
      {"Tamsil_OF_StartDashboard", F_Nothing, 0},
      {"achievement_map_achievement", F_ReadTexts, 2},
      {"Tamsil_OF_AddAchievement", F_ReadTexts, 2},
      {"achievement_map_leaderboard", F_OfAddLeaderboard, 3},
      {"Tamsil_OF_AddLeaderboard", F_OfAddLeaderboard, 3},
      {"openfeint_send_challenge", F_ReadTexts, 3},
      {"Tamsil_OF_SendChallenge", F_ReadTexts, 3},
      {"openfeint_send_social", F_ReadTexts, 3},
      {"Tamsil_OF_SendSocial", F_ReadTexts, 3},
      {"openfeint_send_invite", F_ReadText, 1},
      {"Tamsil_OF_SendInvite", F_ReadText, 1},
      {"openfeint_set_url", F_ReadText, 1},
      {"Tamsil_OF_SetURL", F_ReadText, 1},
      {"openfeint_accept_challenge", F_EmptyText, 0},
      {"Tamsil_OF_AcceptChallenge", F_EmptyText, 0},
      {"achievement_login_status", F_Zero, 0},
      {"Tamsil_OF_IsOnline", F_Zero, 0},
      {"openfeint_send_result", F_OfSendResult, 2},
      {"Tamsil_OF_SendChallengeResult", F_OfSendResult, 2},
  };
  AddAll(table, 0);
}

// Three names answer with text: the status, the user id and the access token. All the others
// answer 0 without reading their arguments, so a login or a request has no effect on what the
// three return.
void RegisterFacebook() {
  const Builtin table[] = {
      {"facebook_init", F_Zero, 0},
      {"facebook_login", F_Zero, 2},
      {"facebook_logout", F_Zero, 0},
      {"facebook_status", F_FacebookStatus, 0},
      {"facebook_graph_request", F_Zero, 4},
      {"facebook_dialog", F_Zero, 3},
      {"facebook_user_id", F_EmptyText, 0},
      {"facebook_accesstoken", F_EmptyText, 0},
      {"facebook_launch_offerwall", F_Zero, 1},
      {"facebook_post_message", F_Zero, 7},
      {"facebook_send_invite", F_Zero, 5},
      {"facebook_check_permission", F_Zero, 1},
      {"facebook_request_read_permissions", F_Zero, 1},
      {"facebook_request_publish_permissions", F_Zero, 1},
  };
  AddAll(table, 0);
}

// The two spellings of the background colour share one function, as does winphone_tile_count.
// These three log the message but leave the result unset, unlike the other tile functions, which
// give 0.
void RegisterWinPhone() {
  // The rows with one text argument go to the functions made by the macro above. Their count of 1
  // agrees with the test in TileText, so the two have to change together.
  const Builtin table[] = {
      {"winphone_tile_title", F_TileTitle, 1},
      {"winphone_tile_count", F_TileNotSupported, 1},
      {"winphone_tile_back_title", F_TileBackTitle, 1},
      {"winphone_tile_back_content", F_TileBackContent, 1},
      {"winphone_tile_back_content_wide", F_TileBackContentWide, 1},
      {"winphone_tile_front_image", F_TileFrontImage, 1},
      {"winphone_tile_front_image_small", F_TileFrontImageSmall, 1},
      {"winphone_tile_front_image_wide", F_TileFrontImageWide, 1},
      {"winphone_tile_back_image", F_TileBackImage, 1},
      {"winphone_tile_back_image_wide", F_TileBackImageWide, 1},
      {"winphone_tile_background_color", F_TileNotSupported, 1},
      {"winphone_tile_background_colour", F_TileNotSupported, 1},
      {"winphone_tile_icon_image", F_TileIconImage, 1},
      {"winphone_tile_small_icon_image", F_TileSmallIconImage, 1},
      {"winphone_tile_wide_content", F_TileWideContent, 2},
      {"winphone_tile_cycle_images", F_TileCycleImages, -1},
      {"winphone_tile_small_background_image", F_TileSmallBackgroundImage, 1},
  };
  AddAll(table, 0);
}

// Two bodies are needed because the result's type matters: one name gives a number and the other a
// text. Both are registered with no arguments.
void RegisterExtensionStubs() {
  Function_Add("extension_stubfunc_real", F_Zero, 0, 0);
  Function_Add("extension_stubfunc_string", F_EmptyText, 0, 0);
}

// Adding a console function takes only a row in kConsoles, since this loop registers whatever the
// table holds.
void RegisterConsoles() {
  // The last argument is 1 here, while the other registrations in this file use 0. Keep that in
  // mind when moving a name to another table.
  for (const Stub& s : kConsoles) Function_Add(s.name, F_MinusOne, s.count, 1);
}

// Works like RegisterConsoles, but with the function that logs and answers 0, and with 0 as the
// last argument.
void RegisterWin8() {
  for (const Stub& s : kWin8) Function_Add(s.name, F_Win8, s.count, 0);
}

// Registers four names one by one, because they do not all share a function and so do not fit a
// table of Stub rows.
void RegisterPush() {
  // There is no line break at the end, so the next console output continues on the same line.
  DebugConsole("InitPushFunctions...");
  // The one push function that logs when called. It answers 0, whereas the three below answer -1.
  Function_Add("push_local_notification", F_PushLocal, 4, 0);
  // This and the next two take one argument, which F_MinusOne does not read, so the answer is the
  // same whatever is passed.
  Function_Add("push_get_first_local_notification", F_MinusOne, 1, 0);
  Function_Add("push_get_next_local_notification", F_MinusOne, 1, 0);
  Function_Add("push_cancel_local_notification", F_MinusOne, 1, 0);
}

}  // namespace zbsys
