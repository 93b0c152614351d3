// Built-in constants of the scripting language and the game's option and extension constants.
#include "runner/assets/Code_Constant.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"


namespace {
// Builds one table of named values for scripts and looks names up in it. Names and values sit in
// two containers under the same index, and additions go through Code_Constant_Add, which appends
// to both. Code_Constant_Init enters the built-in groups from the lists below, and
// Code_Constant_Prepare then enters the names the game's options define. Names may repeat: both
// searches run from the end, so the latest addition wins. Adding does not empty the table first,
// so Code_Constant_Free has to run before it is filled again.
std::vector<std::string> s_Names;
// Pointers into it, as Code_Constant_Find and Code_Constant_At give out, stay good while constants
// are added and end with Code_Constant_Free.
std::deque<RValue> s_Values;  // a deque: values never move, so an array keeps its owner

struct Named {
  const char* name;
  double value;
};

void AddAll(const Named* list, size_t n) {
  for (size_t i = 0; i < n; ++i) Code_Constant_AddReal(list[i].name, list[i].value);
}
// Takes the length from the array's type, so a list can grow without a count to keep in step.
template <size_t N>
void AddAll(const Named (&list)[N]) { AddAll(list, N); }

// Names that count up from a first value.
void Count(std::initializer_list<const char*> names, double first) {
  // The first name gets the first value itself: the mouse button group starts at -1, so mb_any is
  // -1, mb_none 0 and mb_left 1.
  for (const char* n : names) Code_Constant_AddReal(n, first++);
}

const Named kKeywords[] = {{"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5},
                           {"local", -7}, {"true", 1}, {"false", 0}, {"pi", double(3.1415927f)}};
// Red is in the lowest byte and blue in the third. c_orange, 4235519, is 64 * 65536 + 160 * 256 +
// 255: red 255, green 160, blue 64.
const Named kColours[] = {{"c_aqua", 16776960}, {"c_black", 0}, {"c_blue", 16711680}, {"c_dkgray", 4210752},
                          {"c_fuchsia", 16711935}, {"c_gray", 8421504}, {"c_green", 32768}, {"c_lime", 65280},
                          {"c_ltgray", 12632256}, {"c_maroon", 128}, {"c_navy", 8388608}, {"c_olive", 32896},
                          {"c_purple", 8388736}, {"c_red", 255}, {"c_silver", 12632256}, {"c_teal", 8421376},
                          {"c_white", 16777215}, {"c_yellow", 65535}, {"c_orange", 4235519}};
// Two sets share the prefix: whole blend modes from 0 to 3 and blend factors from 1 to 11. Their
// values overlap, bm_add and bm_zero both being 1, so only the place of use tells which is meant.
const Named kBlend[] = {{"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3}, {"bm_zero", 1},
                        {"bm_one", 2}, {"bm_src_color", 3}, {"bm_src_colour", 3}, {"bm_inv_src_color", 4},
                        {"bm_inv_src_colour", 4}, {"bm_src_alpha", 5}, {"bm_inv_src_alpha", 6},
                        {"bm_dest_alpha", 7}, {"bm_inv_dest_alpha", 8}, {"bm_dest_color", 9},
                        {"bm_dest_colour", 9}, {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11}};
const Named kAudio[] = {{"audio_falloff_none", 0}, {"audio_falloff_inverse_distance", 1},
                        {"audio_falloff_inverse_distance_clamped", 2}, {"audio_falloff_linear_distance", 3},
                        {"audio_falloff_linear_distance_clamped", 4}, {"audio_falloff_exponent_distance", 5},
                        {"audio_falloff_exponent_distance_clamped", 6}, {"audio_old_system", 0},
                        {"audio_new_system", 1}, {"audio_mono", 0}, {"audio_stereo", 1}, {"audio_3d", 2}};
// Horizontal and vertical alignment each count from 0, so fa_left equals fa_top. From fa_readonly
// on the values are single bits for file attributes, which can be added: read-only and hidden
// together give 3.
const Named kAlign[] = {{"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1},
                        {"fa_bottom", 2}, {"fa_readonly", 1}, {"fa_hidden", 2}, {"fa_sysfile", 4},
                        {"fa_volumeid", 8}, {"fa_directory", 16}, {"fa_archive", 32}};
// Apart from vk_nokey and vk_anykey these are the Windows virtual-key codes. vk_enter and
// vk_return are two names for 13.
const Named kKeys[] = {{"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_shift", 16},
                       {"vk_control", 17}, {"vk_alt", 18}, {"vk_escape", 27}, {"vk_space", 32},
                       {"vk_backspace", 8}, {"vk_tab", 9}, {"vk_pause", 19}, {"vk_printscreen", 44},
                       {"vk_left", 37}, {"vk_right", 39}, {"vk_up", 38}, {"vk_down", 40}, {"vk_home", 36},
                       {"vk_end", 35}, {"vk_delete", 46}, {"vk_insert", 45}, {"vk_pageup", 33},
                       {"vk_pagedown", 34}};
// Kept apart from the first key list because Code_Constant_Init enters the function and numpad
// keys between the two, and that order decides the index of each constant.
const Named kKeys2[] = {{"vk_divide", 111}, {"vk_multiply", 106}, {"vk_subtract", 109}, {"vk_add", 107},
                        {"vk_decimal", 110}, {"vk_lshift", 160}, {"vk_lcontrol", 162}, {"vk_lalt", 164},
                        {"vk_rshift", 161}, {"vk_rcontrol", 163}, {"vk_ralt", 165}};
// These are event types, while the lists after it hold subtypes that count within one type, so
// equal numbers there do not clash with these.
const Named kEvents[] = {{"ev_create", 0}, {"ev_destroy", 1}, {"ev_clean_up", 12}, {"ev_step", 3}, {"ev_alarm", 2},
                         {"ev_keyboard", 5}, {"ev_mouse", 6}, {"ev_collision", 4}, {"ev_other", 7},
                         {"ev_draw", 8}, {"ev_keypress", 9}, {"ev_keyrelease", 10}, {"ev_trigger", 11}};
// Stops at 19 because the eight buttons of the first joystick, 21 to 28, are entered by a loop
// before the next list goes on at 31.
const Named kMouse[] = {{"ev_left_button", 0}, {"ev_right_button", 1}, {"ev_middle_button", 2},
                        {"ev_no_button", 3}, {"ev_left_press", 4}, {"ev_right_press", 5}, {"ev_middle_press", 6},
                        {"ev_left_release", 7}, {"ev_right_release", 8}, {"ev_middle_release", 9},
                        {"ev_mouse_enter", 10}, {"ev_mouse_leave", 11}, {"ev_global_press", 12},
                        {"ev_global_release", 13}, {"ev_joystick1_left", 16}, {"ev_joystick1_right", 17},
                        {"ev_joystick1_up", 18}, {"ev_joystick1_down", 19}};
const Named kMouse2[] = {{"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33},
                         {"ev_joystick2_down", 34}};
// The press and release values run from 53 to 58, and the wheel starts at 60; 59 has no name.
const Named kMouse3[] = {{"ev_global_left_button", 50}, {"ev_global_right_button", 51},
                         {"ev_global_middle_button", 52}, {"ev_global_left_press", 53},
                         {"ev_global_right_press", 54}, {"ev_global_middle_press", 55},
                         {"ev_global_left_release", 56}, {"ev_global_right_release", 57},
                         {"ev_global_middle_release", 58}, {"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61}};
// Ends at 9, and the user events that Code_Constant_Init adds next go on from 10.
const Named kOther[] = {{"ev_outside", 0}, {"ev_boundary", 1}, {"ev_game_start", 2}, {"ev_game_end", 3},
                        {"ev_room_start", 4}, {"ev_room_end", 5}, {"ev_no_more_lives", 6},
                        {"ev_animation_end", 7}, {"ev_end_of_path", 8}, {"ev_no_more_health", 9}};
// ev_close_button has a number of its own behind the user events, which end at 25. The three step
// names are subtypes of ev_step and start again at 0.
const Named kOther2[] = {{"ev_close_button", 30}, {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}};
// ev_async is 62, the subtype Http_ProgressMap returns for a request in progress, so the two
// numbers have to stay the same.
const Named kAsync[] = {{"ev_async", 62}, {"ev_dialog", 63}, {"ev_gui", 64}, {"ev_cloud", 67},
                        {"ev_networking", 68}, {"ev_steam", 69}, {"ev_social", 70}, {"ev_push_notification", 71},
                        {"ev_save_load", 72}, {"ev_audio_recording", 73}, {"ev_audio_playback", 74},
                        {"ev_system_event", 75}};
// The values count down from 0 to -22, and -5 has no name.
const Named kCursors[] = {{"cr_default", 0}, {"cr_none", -1}, {"cr_arrow", -2}, {"cr_cross", -3}, {"cr_beam", -4},
                          {"cr_size_nesw", -6}, {"cr_size_ns", -7}, {"cr_size_nwse", -8}, {"cr_size_we", -9},
                          {"cr_uparrow", -10}, {"cr_hourglass", -11}, {"cr_drag", -12}, {"cr_nodrop", -13},
                          {"cr_hsplit", -14}, {"cr_vsplit", -15}, {"cr_multidrag", -16}, {"cr_sqlwait", -17},
                          {"cr_no", -18}, {"cr_appstart", -19}, {"cr_help", -20}, {"cr_handpoint", -21},
                          {"cr_size_all", -22}};
// Five small groups that each start again at 0, so a value has a meaning only within its own
// group.
const Named kParticles[] = {{"ps_distr_linear", 0}, {"ps_distr_gaussian", 1}, {"ps_distr_invgaussian", 2},
                            {"ps_shape_rectangle", 0}, {"ps_shape_ellipse", 1}, {"ps_shape_diamond", 2},
                            {"ps_shape_line", 3}, {"ps_force_constant", 0}, {"ps_force_linear", 1},
                            {"ps_force_quadratic", 2}, {"ps_deflect_vertical", 0}, {"ps_deflect_horizontal", 1},
                            {"ps_change_all", 0}, {"ps_change_shape", 1}, {"ps_change_motion", 2}};
// The joint values are plain numbers from 0 to 18. The debug render values are single bits to be
// combined: shapes with bounding boxes is 1 + 8 = 9.
const Named kPhysics[] = {{"phy_joint_anchor_1_x", 0}, {"phy_joint_anchor_1_y", 1}, {"phy_joint_anchor_2_x", 2},
                          {"phy_joint_anchor_2_y", 3}, {"phy_joint_reaction_force_x", 4},
                          {"phy_joint_reaction_force_y", 5}, {"phy_joint_reaction_torque", 6},
                          {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7}, {"phy_joint_motor_torque", 9},
                          {"phy_joint_max_motor_torque", 10}, {"phy_joint_translation", 11},
                          {"phy_joint_speed", 12}, {"phy_joint_motor_force", 13}, {"phy_joint_max_motor_force", 14},
                          {"phy_joint_length_1", 15}, {"phy_joint_length_2", 16}, {"phy_joint_damping_ratio", 17},
                          {"phy_joint_frequency", 18}, {"phy_debug_render_shapes", 1},
                          {"phy_debug_render_joints", 2}, {"phy_debug_render_coms", 4},
                          {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16},
                          {"phy_debug_render_core_shapes", 32}, {"phy_debug_render_collision_pairs", 64}};
const Named kLeaderboard[] = {{"lb_sort_none", 0}, {"lb_sort_ascending", 1}, {"lb_sort_descending", 2},
                              {"lb_disp_none", 0}, {"lb_disp_numeric", 1}, {"lb_disp_time_sec", 2},
                              {"lb_disp_time_ms", 3}};
const Named kBuffer[] = {{"buffer_fixed", 0}, {"buffer_grow", 1}, {"buffer_wrap", 2}, {"buffer_fast", 3},
                         {"buffer_vbuffer", 4}, {"buffer_network", 5}};
// The seek origins run from 0 to 2. buffer_surface_copy is not one of them, though it equals
// buffer_seek_end.
const Named kBuffer2[] = {{"buffer_seek_start", 0}, {"buffer_seek_relative", 1}, {"buffer_seek_end", 2},
                          {"buffer_surface_copy", 2}};

// The list is cut in two so that os_psp keeps its place between os_macosx and os_ios when it is
// entered. In version 2 games the name is left out and the value 2 stays unused; the later values
// do not move up.
void AddOs(bool version2) {
  const Named os[] = {{"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}};
  AddAll(os);
  if (!version2) Code_Constant_AddReal("os_psp", 2);
  const Named rest[] = {{"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6},
                        {"os_winphone", 7}, {"os_tizen", 8}, {"os_win8native", 9}, {"os_wiiu", 10},
                        {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14},
                        {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_tvos", 20}};
  AddAll(rest);
}

void AddUgc() {
  Code_Constant_AddReal("ugc_result_success", 1);
  const Named fixed[] = {{"ugc_filetype_community", 0}, {"ugc_filetype_microtrans", 1},
                         {"ugc_visibility_public", 0}, {"ugc_visibility_friends_only", 1},
                         {"ugc_visibility_private", 2}};
  AddAll(fixed);
  // In this and the following groups the position is the value, so a name put in the middle would
  // renumber the ones behind it. ugc_query_NotYetRated, ninth in the list, is 8.
  Count({"ugc_query_RankedByVote", "ugc_query_RankedByPublicationDate",
         "ugc_query_AcceptedForGameRankedByAcceptanceDate", "ugc_query_RankedByTrend",
         "ugc_query_FavoritedByFriendsRankedByPublicationDate", "ugc_query_CreatedByFriendsRankedByPublicationDate",
         "ugc_query_RankedByNumTimesReported", "ugc_query_CreatedByFollowedUsersRankedByPublicationDate",
         "ugc_query_NotYetRated", "ugc_query_RankedByTotalVotesAsc", "ugc_query_RankedByVotesUp",
         "ugc_query_RankedByTextSearch"},
        0);
  Count({"ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc", "ugc_sortorder_TitleAsc",
         "ugc_sortorder_LastUpdatedDesc", "ugc_sortorder_SubscriptionDateDesc", "ugc_sortorder_VoteScoreDesc",
         "ugc_sortorder_ForModeration"},
        0);
  Count({"ugc_list_Published", "ugc_list_VotedOn", "ugc_list_VotedUp", "ugc_list_VotedDown",
         "ugc_list_WillVoteLater", "ugc_list_Favorited", "ugc_list_Subscribed", "ugc_list_UsedOrPlayed",
         "ugc_list_Followed"},
        0);
  Count({"ugc_match_Items", "ugc_match_Items_Mtx", "ugc_match_Items_ReadyToUse", "ugc_match_Collections",
         "ugc_match_Artwork", "ugc_match_Videos", "ugc_match_Screenshots", "ugc_match_AllGuides",
         "ugc_match_WebGuides", "ugc_match_IntegratedGuides", "ugc_match_UsableInGame",
         "ugc_match_ControllerBindings"},
        0);
}

// Drops spaces and control characters, bytes up to 32, from both ends. The cast keeps bytes above
// 127 from counting as negative and being cut too. Null or blank text gives an empty string.
std::string Trim(const char* text) {
  std::string s = text ? text : "";
  size_t a = 0, b = s.size();
  while (a < b && uint8_t(s[a]) <= 32) ++a;
  while (b > a && uint8_t(s[b - 1]) <= 32) --b;
  return s.substr(a, b - a);
}
}  // namespace

// The value is copied into its final place at the end of the deque, not built elsewhere and moved.
// No check for an existing name is made; a repeated one hides the earlier entry from the searches.
void Code_Constant_Add(const char* name, const RValue& value) {
  s_Names.emplace_back(name ? name : "");
  s_Values.emplace_back();
  RValue::CopyConstruct(&s_Values.back(), value);
}

void Code_Constant_AddReal(const char* name, double value) { Code_Constant_Add(name, RValue_Real(value)); }

// The values are cleared while their slots still exist. Both containers are emptied together so
// that the next addition again gets the same index in each.
void Code_Constant_Free() {
  for (RValue& v : s_Values) RValue_Clear(&v);
  s_Values.clear();
  s_Names.clear();
}

// Counts entries, not different names: the audio group is in the table twice and counts twice.
int32_t Code_Constant_Count() { return int32_t(s_Names.size()); }

// The game header must have been read before, since version2 and dllCallsOff choose which groups
// go in. The order of the calls fixes the index under which Code_Constant_At finds a constant, and
// those indexes therefore differ between versions.
void Code_Constant_Init() {
  bool v2 = g_Header.version2;
  AddAll(kKeywords);
  Count({"pr_pointlist", "pr_linelist", "pr_linestrip", "pr_trianglelist", "pr_trianglestrip", "pr_trianglefan"}, 1);
  AddAll(kColours);
  AddAll(kBlend);
  if (v2) {
    Count({"tf_point", "tf_linear", "tf_anisotropic"}, 0);
    Count({"mip_off", "mip_on", "mip_markedonly"}, 0);
  }
  AddAll(kAudio);
  AddAll(kAudio);  // this group is added twice
  AddAll(kAlign);
  Count({"mb_any", "mb_none", "mb_left", "mb_right", "mb_middle"}, -1);
  AddAll(kKeys);
  char name[32];
  for (int i = 1; i <= 12; ++i) {
    std::snprintf(name, sizeof name, "vk_f%d", i);
    // Gives vk_f1 the value 112 and vk_f12 the value 123, the Windows codes.
    Code_Constant_AddReal(name, 111 + i);
  }
  for (int i = 0; i <= 9; ++i) {
    std::snprintf(name, sizeof name, "vk_numpad%d", i);
    // Runs from 96 for vk_numpad0 to 105 for vk_numpad9, right below the 106 of vk_multiply.
    Code_Constant_AddReal(name, 96 + i);
  }
  AddAll(kKeys2);
  // Twenty names, from 32769 for gp_face1 to 32788 for gp_axisrv, far above the keyboard codes.
  Count({"gp_face1", "gp_face2", "gp_face3", "gp_face4", "gp_shoulderl", "gp_shoulderr", "gp_shoulderlb",
         "gp_shoulderrb", "gp_select", "gp_start", "gp_stickl", "gp_stickr", "gp_padu", "gp_padd", "gp_padl",
         "gp_padr", "gp_axislh", "gp_axislv", "gp_axisrh", "gp_axisrv"},
        32769);
  AddAll(kEvents);
  if (v2) {
    // A second name for the value that ev_clean_up already has, so scripts may use either.
    Code_Constant_AddReal("ev_cleanup", 12);
    Code_Constant_AddReal("ev_gesture", 13);
    Code_Constant_AddReal("ev_pre_create", 14);
  }
  AddAll(kMouse);
  for (int i = 1; i <= 8; ++i) {
    std::snprintf(name, sizeof name, "ev_joystick1_button%d", i);
    Code_Constant_AddReal(name, 20 + i);
  }
  AddAll(kMouse2);
  for (int i = 1; i <= 8; ++i) {
    std::snprintf(name, sizeof name, "ev_joystick2_button%d", i);
    // Gives 36 to 43, between the second joystick's directions, which end at 34, and the global
    // mouse values from 50.
    Code_Constant_AddReal(name, 35 + i);
  }
  AddAll(kMouse3);
  AddAll(kOther);
  for (int i = 0; i <= 15; ++i) {
    std::snprintf(name, sizeof name, "ev_user%d", i);
    // Gives ev_user0 the value 10 and ev_user15 the value 25.
    Code_Constant_AddReal(name, 10 + i);
  }
  AddAll(kOther2);
  if (v2) {
    // The order is the numbering for both loops below: tap is 0 and rotate_end 12, and the global
    // forms add 64, so ev_global_gesture_tap is 64 and ev_global_gesture_rotate_end is 76.
    static const char* const gestures[] = {"tap", "double_tap", "drag_start", "dragging", "drag_end", "flick",
                                           "pinch_start", "pinch_in", "pinch_out", "pinch_end", "rotate_start",
                                           "rotating", "rotate_end"};
    char g[64];
    for (int i = 0; i < 13; ++i) {
      std::snprintf(g, sizeof g, "ev_gesture_%s", gestures[i]);
      Code_Constant_AddReal(g, i);
    }
    for (int i = 0; i < 13; ++i) {
      std::snprintf(g, sizeof g, "ev_global_gesture_%s", gestures[i]);
      Code_Constant_AddReal(g, 64 + i);
    }
  }
  AddAll(kAsync);
  Count({"ty_real", "ty_string"}, 0);
  // With DLL calls off the two names are not in the table, so looking them up fails like any
  // unknown name.
  if (!g_Header.dllCallsOff) Count({"dll_cdecl", "dll_stdcall"}, 0);
  AddAll(kCursors);
  Count({"pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line", "pt_shape_star", "pt_shape_circle",
         "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark", "pt_shape_explosion",
         "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"},
        0);
  AddAll(kParticles);
  Count({"ef_explosion", "ef_ring", "ef_ellipse", "ef_firework", "ef_smoke", "ef_smokeup", "ef_star", "ef_spark",
         "ef_flare", "ef_cloud", "ef_rain", "ef_snow"},
        0);
  Count({"display_landscape", "display_portrait", "display_landscape_flipped", "display_portrait_flipped"}, 0);
  AddOs(v2);
  AddAll(kPhysics);
  Count({"matrix_view", "matrix_projection", "matrix_world"}, 0);
  Count({"ov_friends", "ov_community", "ov_players", "ov_settings", "ov_gamegroup", "ov_achievements"}, 0);
  AddAll(kLeaderboard);
  AddUgc();
  Count({"timezone_local", "timezone_utc"}, 0);
  AddAll(kBuffer);
  // Starts at 1, not 0, and ends with buffer_text at 13.
  Count({"buffer_u8", "buffer_s8", "buffer_u16", "buffer_s16", "buffer_u32", "buffer_s32", "buffer_f16",
         "buffer_f32", "buffer_f64", "buffer_bool", "buffer_string", "buffer_u64", "buffer_text"},
        1);
  AddAll(kBuffer2);
}

// Takes a letter or underscore followed by letters, digits or underscores: _lvl2 passes, 2nd_level
// does not. The casts are needed because the character tests are undefined for negative values.
// Blanks are refused, so callers trim first.
bool Code_Constant_ValidName(const char* text) {
  if (!text || !*text) return false;
  if (!(std::isalpha(uint8_t(text[0])) || text[0] == '_')) return false;
  for (const char* p = text + 1; *p; ++p)
    if (!(std::isalnum(uint8_t(*p)) || *p == '_')) return false;
  return true;
}

// Enters the trimmed name with the value 0. A name that matches a built-in constant is accepted
// and, being later in the table, is the one the searches find.
bool Code_Constant_Define(const char* text) {
  std::string name = Trim(text);
  if (!Code_Constant_ValidName(name.c_str())) {
    char msg[1024];
    // A very long name is cut to fit the buffer. The message goes to the constantMessage service
    // when there is one and to the log otherwise.
    std::snprintf(msg, sizeof msg, "Constant name %s  is not valid.", name.c_str());
    if (g_AssetServices.constantMessage) g_AssetServices.constantMessage(msg);
    else Loader_Log(1, "%s\n", msg);
    return false;
  }
  Code_Constant_AddReal(name.c_str(), 0);
  return true;
}

// Stops at the first invalid name. The constants defined before it stay in the table.
bool Code_Constant_Prepare() {
  for (const auto& c : g_Options.constants)
    if (!Code_Constant_Define(c.first.c_str())) return false;
  return true;
}

namespace {
// Byte-wise equality ignoring ASCII case, as the constant names are matched.
bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  // Equal lengths are made sure of first, so the loop can index both strings with the same i.
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// Ignores case, unlike Code_Constant_Lookup: C_RED finds c_red here but not there. The result
// points into the table and belongs to it.
const RValue* Code_Constant_Find(const char* name) {
  if (!name) return nullptr;
  // The test comes before the decrement, so the unsigned index ends cleanly at 0: three entries
  // are visited as 2, 1, 0, and an empty table not at all.
  for (size_t i = s_Names.size(); i-- > 0;)
    if (SameIgnoringCase(s_Names[i], name)) return &s_Values[i];
  return nullptr;
}

bool Code_Constant_Lookup(const char* name, RValue* out) {
  *out = RValue_Real(-1);
  if (!name) return false;
  // Also runs from the newest entry back, but compares exactly. When nothing matches, out keeps
  // the -1 set at the start.
  for (size_t i = s_Names.size(); i-- > 0;)
    if (s_Names[i] == name) {
      RValue::CopyConstruct(out, s_Values[i]);
      return true;
    }
  return false;
}

// Both results are borrowed. The value pointer outlasts later additions, but the name pointer may
// not, because the vector of names can move its strings when it grows. For an index out of range
// neither output is written.
bool Code_Constant_At(int32_t index, const char** name, const RValue** value) {
  if (index < 0 || size_t(index) >= s_Names.size()) return false;
  *name = s_Names[size_t(index)].c_str();
  *value = &s_Values[size_t(index)];
  return true;
}
