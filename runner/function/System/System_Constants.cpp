// The maker's named constants: platforms, devices, browsers, achievements, asset and structure kinds, keyboards.
#include "runner/assets/Code_Constant.h"
#include "runner/function/System/Function_System.h"

namespace {

// Registers fixed name and number pairs as real constants through one template that walks each
// table. The platform names are split in two so that one more can be slotted between them, and the
// runtime version decides whether that name and the keyboard group exist at all.
struct Named {
  const char* name;
  double value;
};

// The array length is deduced from the argument, so a table can grow without a separate count to
// keep in step.
template <size_t N>
void AddAll(const Named (&list)[N]) {
  for (const Named& n : list) Code_Constant_AddReal(n.name, n.value);
}

// os_win32 and os_windows share the value 0, so a comparison cannot tell them apart.
const Named kPlatformsBefore[] = {{"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}};
// Each os_llvm_ value is 65536 plus the number of the plain platform: os_android is 4 and
// os_llvm_android is 65540. os_llvm_psp stays registered for both runtime versions, unlike os_psp.
const Named kPlatforms[] = {
    {"os_ios", 3},          {"os_android", 4},       {"os_symbian", 5},         {"os_linux", 6},
    {"os_winphone", 7},     {"os_tizen", 8},         {"os_win8native", 9},      {"os_wiiu", 10},
    {"os_3ds", 11},         {"os_psvita", 12},       {"os_bb10", 13},           {"os_ps4", 14},
    {"os_xboxone", 15},     {"os_ps3", 16},          {"os_xbox360", 17},        {"os_uwp", 18},
    {"os_amazon", 19},      {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538},
    {"os_llvm_ios", 65539}, {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542},
    {"os_llvm_winphone", 65543}};
// device_tablet and device_ios_ipad are both 2, so the numbers here are not unique.
const Named kDevices[] = {{"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1},
                          {"device_ios_ipad", 2},     {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4},
                          {"device_emulator", 256},   {"device_tablet", 2}};
// Not being in a browser (-1) and being in an unrecognised one (0) are separate values.
const Named kBrowsers[] = {{"browser_not_a_browser", -1}, {"browser_unknown", 0},  {"browser_ie", 1},
                           {"browser_firefox", 2},        {"browser_chrome", 3},   {"browser_safari", 4},
                           {"browser_safari_mobile", 5},  {"browser_opera", 6},    {"browser_android_default", 7},
                           {"browser_windows_store", 8},  {"browser_tizen", 9},    {"browser_ie_mobile", 10}};
// Several independent groups share this table and most restart at 0, so a value has meaning only
// within its group: of_challenge_win, leaderboard_type_number and achievement_filter_all_players
// are all 0.
const Named kAchievements[] = {
    {"of_challenge_win", 0},
    {"of_challenge_lose", 1},
    {"of_challenge_tie", 2},
    {"leaderboard_type_number", 0},
    {"leaderboard_type_time_mins_secs", 1},
    {"achievement_our_info", 1002},
    {"achievement_friends_info", 1003},
    {"achievement_leaderboard_info", 1004},
    {"achievement_achievement_info", 1005},
    {"achievement_pic_loaded", 1006},
    {"achievement_challenge_completed", 1007},
    {"achievement_challenge_completed_by_remote", 1008},
    {"achievement_challenge_received", 1009},
    {"achievement_challenge_list_received", 1010},
    {"achievement_challenge_launched", 1011},
    {"achievement_stat_event", 1015},
    {"achievement_filter_all_players", 0},
    {"achievement_filter_friends_only", 1},
    {"achievement_filter_favorites_only", 2},
    {"achievement_filter_friends_alt", 3},
    {"achievement_type_achievement_challenge", 0},
    {"achievement_type_achievement_score", 1}};
// Asset kinds count from 0 with -1 for unknown, whereas structure kinds count from 1, so the two
// groups overlap: 1 is both asset_sprite and ds_type_map.
const Named kKinds[] = {{"asset_unknown", -1}, {"asset_object", 0},   {"asset_sprite", 1},   {"asset_sound", 2},
                        {"asset_room", 3},     {"asset_background", 4}, {"asset_path", 5},   {"asset_script", 6},
                        {"asset_font", 7},     {"asset_timeline", 8}, {"ds_type_map", 1},    {"ds_type_list", 2},
                        {"ds_type_stack", 3},  {"ds_type_queue", 4},  {"ds_type_grid", 5},   {"ds_type_priority", 6}};
const Named kFacebook[] = {{"fb_login_default", 0},           {"fb_login_fallback_to_webview", 1},
                           {"fb_login_no_fallback_to_webview", 2}, {"fb_login_forcing_webview", 3},
                           {"fb_login_use_system_account", 4}, {"fb_login_forcing_safari", 5}};
// Three groups, each counting from 0: keyboard type, return key and capitalisation.
const Named kKeyboards[] = {
    {"kbv_type_default", 0},        {"kbv_type_ascii", 1},           {"kbv_type_url", 2},
    {"kbv_type_email", 3},          {"kbv_type_numbers", 4},         {"kbv_type_phone", 5},
    {"kbv_type_phone_name", 6},     {"kbv_returnkey_default", 0},    {"kbv_returnkey_go", 1},
    {"kbv_returnkey_google", 2},    {"kbv_returnkey_join", 3},       {"kbv_returnkey_next", 4},
    {"kbv_returnkey_route", 5},     {"kbv_returnkey_search", 6},     {"kbv_returnkey_send", 7},
    {"kbv_returnkey_yahoo", 8},     {"kbv_returnkey_done", 9},       {"kbv_returnkey_continue", 10},
    {"kbv_returnkey_emergency", 11}, {"kbv_autocapitalize_none", 0}, {"kbv_autocapitalize_words", 1},
    {"kbv_autocapitalize_sentences", 2}, {"kbv_autocapitalize_characters", 3}};

}  // namespace

void Maker_RegisterConstants(bool version2) {
  AddAll(kPlatformsBefore);
  // Fills the gap between the tables, which end at 1 and resume at 3. With version2 the value 2
  // has no platform name.
  if (!version2) Code_Constant_AddReal("os_psp", 2);
  AddAll(kPlatforms);
  AddAll(kDevices);
  AddAll(kBrowsers);
  AddAll(kAchievements);
  AddAll(kKinds);
  AddAll(kFacebook);
  if (version2) AddAll(kKeyboards);
}
