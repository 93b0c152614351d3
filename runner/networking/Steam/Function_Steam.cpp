// The steam_* built-in functions: arguments in, the initialised check, the Steam operation, the result out.
#include "runner/networking/Steam/Function_Steam.h"

#include <string>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/networking/Steam/Steam_Main.h"
#include "runner/networking/Steam/Steam_Ops.h"

namespace {

using Args = RValue*;

// Connects the steam_* names of game code to the Steam operations. Function_Steam_Init starts
// Steam and registers the rows of kBuiltins, each a name, an argument count and a small routine. A
// called routine first reads its arguments into locals, then passes a closure to Give, GiveText or
// GiveInt64. These run the closure only while Steam is initialised and otherwise store a fallback,
// so most scripts get a defined result without Steam. The routines that bypass these helpers test
// Steam_Initialised themselves and leave the result alone when it is false.
void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// A real result: the operation's while Steam runs, else the fallback.
template <class Op>
void Give(RValue& r, double fallback, Op op) {
  // Only the chosen arm of the conditional is evaluated, so op never runs without Steam. The
  // fallback is picked per built-in and is not uniform: without Steam, steam_file_size gives -1
  // while steam_activate_overlay_store gives 0. Keep a built-in's fallback when editing it,
  // because scripts may compare against it.
  SetReal(r, Steam_Initialised() ? op() : fallback);
}

// A text result: empty without Steam.
template <class Op>
void GiveText(RValue& r, Op op) {
  // The call, c_str() and SetString share one full expression, so a string that op returns by
  // value lives until SetString has returned. Keeping the pointer in a local first would leave it
  // dangling. Only a pointer is passed, without a length, so text with a zero byte inside, as a
  // cloud file may have, ends there.
  RValue::SetString(&r, Steam_Initialised() ? op().c_str() : "");
}

// A 64-bit integer result.
template <class Op>
void GiveInt64(RValue& r, int64_t fallback, Op op) {
  // Steam ids and query handles use all 64 bits, while a real is a double and holds whole numbers
  // exactly only up to 2^53 (9007199254740992). Results of that kind must therefore go through
  // here and not through Give, or their low digits could change. If op returns an unsigned type,
  // the fallback -1 passes through it as all ones and still comes out as -1.
  int64_t v = Steam_Initialised() ? op() : fallback;
  RValue_Clear(&r);
  r = RValue_Int64(v);
}

// The text is a borrowed pointer, not a copy made here. The closures that capture it run before
// their routine returns, so it has to last only for the call.
const char* S(Args a, int32_t n, int32_t i) { return Arg_GetString(a, n, i); }
int32_t I(Args a, int32_t n, int32_t i) { return Arg_GetInt32(a, n, i); }
// The cast keeps the bit pattern, which makes this the counterpart of GiveInt64: a handle with its
// top bit set reaches the script as a negative number and comes back unchanged. A script that
// passes on the fallback -1 hands the operation 18446744073709551615.
uint64_t U64(Args a, int32_t n, int32_t i) { return uint64_t(Arg_GetInt64(a, n, i)); }

// The string elements of an array's first row, in order; other kinds are skipped. Nothing for a non-array.
std::vector<const char*> FirstRowTexts(const RValue& v) {
  // The collected pointers refer to text held by the array's own elements, so the result must be
  // used before the array changes. The tag built-in uses it within the same call.
  std::vector<const char*> texts;
  if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount <= 0 || !v.arr->rows) return texts;
  const RefArrayRow& row = v.arr->rows[0];
  // An array holding "a", 5, "b" gives "a", "b", so positions in the result need not match
  // positions in the array. A string element without text is skipped too.
  for (int32_t i = 0; i < row.length; ++i)
    if (row.items[i].Kind() == VALUE_STRING)
      if (const char* t = RValue_GetText(&row.items[i])) texts.push_back(t);
  return texts;
}

// One registration row. The count is what Function_Add is told; the routine itself receives the
// actual count as n and passes it to the argument readers.
struct SteamBuiltin {
  const char* name;
  int32_t argc;
  TRoutine routine;
};

// Supplies the parameter names r, n and a that the bodies in the table rely on. The empty capture
// list lets each lambda convert to a plain function pointer, so a routine cannot carry state of
// its own. The attributes silence warnings in rows that take no arguments or set no result, and
// the two instance parameters stay unnamed because no row uses them. As the macro takes no
// arguments, commas inside a body need no extra parentheses.
#define STEAM_FN []([[maybe_unused]] RValue & r, CInstance*, CInstance*, [[maybe_unused]] int32_t n, [[maybe_unused]] Args a)

// To add a built-in, add a row; registration and the count follow from the array. Closures capture
// locals by reference, which holds only because the Give helpers call them before returning, so an
// operation must not store one. Several rows share one operation and differ in constants: plain
// score uploads pass -1 for no buffer and false for no forcing, and the downloads pass request
// type 0 for a range, 1 for around the user and 2 for friends, the last with range 0, 0.
const SteamBuiltin kBuiltins[] = {
    {"steam_activate_overlay", 1, STEAM_FN { int32_t p = I(a, n, 0); Give(r, -1, [&] { return Overlay_Activate(p); }); }},
    {"steam_is_overlay_enabled", 0, STEAM_FN { Give(r, -1, Overlay_IsEnabled); }},
    {"steam_is_overlay_activated", 0, STEAM_FN { Give(r, -1, Overlay_IsActive); }},
    {"steam_get_persona_name", 0, STEAM_FN { GiveText(r, Friends_GetPersonaName); }},
    {"steam_initialised", 0, STEAM_FN { SetReal(r, Steam_Initialised() ? 1 : 0); }},
    {"steam_is_cloud_enabled_for_app", 0, STEAM_FN { Give(r, -1, Cloud_IsEnabledForApp); }},
    {"steam_is_cloud_enabled_for_account", 0, STEAM_FN { Give(r, -1, Cloud_IsEnabledForAccount); }},
    {"steam_file_persisted", 1, STEAM_FN { const char* f = S(a, n, 0); Give(r, -1, [&] { return Cloud_FilePersisted(f); }); }},
    {"steam_get_quota_total", 0, STEAM_FN { Give(r, -1, Cloud_GetQuotaTotal); }},
    {"steam_get_quota_free", 0, STEAM_FN { Give(r, -1, Cloud_GetQuotaFree); }},
    {"steam_file_write", 3, STEAM_FN {
       const char* f = S(a, n, 0);
       const char* d = S(a, n, 1);
       int32_t size = I(a, n, 2);
       Give(r, -1, [&] { return Cloud_FileWrite(f, d, size); });
     }},
    {"steam_file_write_file", 2, STEAM_FN {
       const char* c = S(a, n, 0);
       const char* l = S(a, n, 1);
       Give(r, -1, [&] { return Cloud_FileWriteFile(c, l); });
     }},
    {"steam_file_read", 1, STEAM_FN { const char* f = S(a, n, 0); GiveText(r, [&] { return Cloud_FileRead(f); }); }},
    {"steam_file_delete", 1, STEAM_FN { const char* f = S(a, n, 0); Give(r, -1, [&] { return Cloud_FileDelete(f); }); }},
    {"steam_file_exists", 1, STEAM_FN { const char* f = S(a, n, 0); Give(r, -1, [&] { return Cloud_FileExists(f); }); }},
    {"steam_file_size", 1, STEAM_FN { const char* f = S(a, n, 0); Give(r, -1, [&] { return Cloud_FileSize(f); }); }},
    {"steam_file_share", 1, STEAM_FN { const char* f = S(a, n, 0); Give(r, -1, [&] { return Cloud_FileShare(f); }); }},
    {"steam_publish_workshop_file", 4, STEAM_FN {
       const char* f = S(a, n, 0);
       const char* p = S(a, n, 1);
       const char* t = S(a, n, 2);
       const char* d = S(a, n, 3);
       Give(r, -1, [&] { return Workshop_PublishFile(f, p, t, d); });
     }},
    {"steam_is_screenshot_requested", 0, STEAM_FN { Give(r, -1, Screenshot_IsRequested); }},
    {"steam_send_screenshot", 3, STEAM_FN {
       const char* f = S(a, n, 0);
       int32_t w = I(a, n, 1), h = I(a, n, 2);
       Give(r, -1, [&] { return Screenshot_Send(f, w, h); });
     }},
    {"steam_is_user_logged_on", 0, STEAM_FN { Give(r, -1, User_IsLoggedOn); }},
    {"steam_get_user_steam_id", 0, STEAM_FN { GiveInt64(r, -1, User_GetSteamId); }},
    {"steam_current_game_language", 1, STEAM_FN { GiveText(r, User_GetGameLanguage); }},
    {"steam_available_languages", 1, STEAM_FN { GiveText(r, User_GetAvailableLanguages); }},
    {"steam_activate_overlay_browser", 1, STEAM_FN {
       const char* u = S(a, n, 0);
       Give(r, 0, [&] { return Overlay_ActivateWebPage(u); });
     }},
    {"steam_activate_overlay_user", 2, STEAM_FN {
       const char* d = S(a, n, 0);
       uint64_t u = U64(a, n, 1);
       Give(r, 0, [&] { return Overlay_ActivateUser(d, u); });
     }},
    {"steam_activate_overlay_store", 1, STEAM_FN {
       int32_t app = I(a, n, 0);
       Give(r, 0, [&] { return Overlay_ActivateStore(uint32_t(app)); });
     }},
    {"steam_get_user_persona_name", 1, STEAM_FN {
       uint64_t u = U64(a, n, 0);
       Give(r, 0, [&] { return Friends_GetUserPersonaName(u); });
     }},
    {"steam_set_achievement", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_SetAchievement(s); }); }},
    {"steam_get_achievement", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_GetAchievement(s); }); }},
    {"steam_clear_achievement", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_ClearAchievement(s); }); }},
    {"steam_set_stat_int", 2, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return Stats_SetInt(s, v); });
     }},
    {"steam_set_stat_float", 2, STEAM_FN {
       const char* s = S(a, n, 0);
       double v = Arg_GetReal(a, n, 1);
       Give(r, -1, [&] { return Stats_SetFloat(s, v); });
     }},
    {"steam_set_stat_avg_rate", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       double c = Arg_GetReal(a, n, 1), l = Arg_GetReal(a, n, 2);
       Give(r, -1, [&] { return Stats_SetAvgRate(s, c, l); });
     }},
    {"steam_get_stat_int", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_GetInt(s); }); }},
    {"steam_get_stat_float", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_GetFloat(s); }); }},
    {"steam_get_stat_avg_rate", 1, STEAM_FN { const char* s = S(a, n, 0); Give(r, -1, [&] { return Stats_GetAvgRate(s); }); }},
    {"steam_reset_all_stats", 0, STEAM_FN {
       if (Steam_Initialised()) Stats_ResetAll();
     }},
    {"steam_reset_all_stats_achievements", 0, STEAM_FN {
       if (Steam_Initialised()) Stats_ResetAllAndAchievements();
     }},
    {"steam_stats_ready", 0, STEAM_FN { Give(r, -1, Stats_Ready); }},
    {"steam_create_leaderboard", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t sort = I(a, n, 1), display = I(a, n, 2);
       Give(r, -1, [&] { return Leaderboard_Create(s, sort, display); });
     }},
    {"steam_upload_score", 2, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t score = I(a, n, 1);
       Give(r, -1, [&] { return Leaderboard_Upload(s, score, -1, false); });
     }},
    {"steam_download_scores_around_user", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t start = I(a, n, 1), end = I(a, n, 2);
       Give(r, -1, [&] { return Leaderboard_Download(s, 1, start, end); });
     }},
    {"steam_download_scores", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t start = I(a, n, 1), end = I(a, n, 2);
       Give(r, -1, [&] { return Leaderboard_Download(s, 0, start, end); });
     }},
    {"steam_download_friends_scores", 1, STEAM_FN {
       const char* s = S(a, n, 0);
       Give(r, -1, [&] { return Leaderboard_Download(s, 2, 0, 0); });
     }},
    {"steam_upload_score_buffer", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t score = I(a, n, 1), buffer = I(a, n, 2);
       Give(r, -1, [&] { return Leaderboard_Upload(s, score, buffer, false); });
     }},
    {"steam_upload_score_ext", 3, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t score = I(a, n, 1);
       bool force = Arg_GetBool(a, n, 2);
       Give(r, -1, [&] { return Leaderboard_Upload(s, score, -1, force); });
     }},
    {"steam_upload_score_buffer_ext", 4, STEAM_FN {
       const char* s = S(a, n, 0);
       int32_t score = I(a, n, 1), buffer = I(a, n, 2);
       bool force = Arg_GetBool(a, n, 3);
       Give(r, -1, [&] { return Leaderboard_Upload(s, score, buffer, force); });
     }},
    {"steam_get_app_id", 0, STEAM_FN { Give(r, -1, User_GetAppId); }},
    {"steam_get_user_account_id", 0, STEAM_FN { Give(r, -1, User_GetAccountId); }},
    {"steam_ugc_download", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* d = S(a, n, 1);
       Give(r, -1, [&] { return UGC_Download(h, d); });
     }},
    {"steam_ugc_create_item", 2, STEAM_FN {
       int32_t app = I(a, n, 0), type = I(a, n, 1);
       Give(r, -1, [&] { return UGC_CreateItem(uint32_t(app), type); });
     }},
    {"steam_ugc_start_item_update", 2, STEAM_FN {
       int32_t app = I(a, n, 0);
       uint64_t id = U64(a, n, 1);
       if (Steam_Initialised()) {
         // Reached only while Steam runs; otherwise r keeps what it held on entry, unlike the rows
         // that go through GiveInt64. The old value is cleared before it is overwritten.
         RValue_Clear(&r);
         // The update handle is returned as a 64-bit integer because the script must pass it back
         // intact: the steam_ugc_set_item_* rows and steam_ugc_submit_item_update read it again
         // with U64.
         r = RValue_Int64(UGC_StartItemUpdate(uint32_t(app), id));
       }
     }},
    {"steam_ugc_set_item_title", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_SetItemTitle(h, t); });
     }},
    {"steam_ugc_set_item_description", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_SetItemDescription(h, t); });
     }},
    {"steam_ugc_set_item_visibility", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_SetItemVisibility(h, v); });
     }},
    {"steam_ugc_set_item_tags", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       std::vector<const char*> tags = n > 1 ? FirstRowTexts(a[1]) : std::vector<const char*>();
       Give(r, -1, [&] { return tags.empty() ? 0.0 : UGC_SetItemTags(h, tags); });
     }},
    {"steam_ugc_set_item_content", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* f = S(a, n, 1);
       Give(r, -1, [&] { return UGC_SetItemContent(h, f); });
     }},
    {"steam_ugc_set_item_preview", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* f = S(a, n, 1);
       Give(r, -1, [&] { return UGC_SetItemPreview(h, f); });
     }},
    {"steam_ugc_submit_item_update", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_SubmitItemUpdate(h, t); });
     }},
    {"steam_ugc_get_item_update_progress", 2, STEAM_FN {
       uint64_t h = U64(a, n, 0);
       int32_t m = I(a, n, 1);
       Give(r, -1, [&] { return UGC_GetItemUpdateProgress(h, m); });
     }},
    {"steam_ugc_subscribe_item", 1, STEAM_FN { uint64_t id = U64(a, n, 0); Give(r, -1, [&] { return UGC_SubscribeItem(id); }); }},
    {"steam_ugc_unsubscribe_item", 1, STEAM_FN { uint64_t id = U64(a, n, 0); Give(r, -1, [&] { return UGC_UnsubscribeItem(id); }); }},
    {"steam_ugc_num_subscribed_items", 0, STEAM_FN { Give(r, -1, UGC_GetNumSubscribedItems); }},
    {"steam_ugc_get_subscribed_items", 1, STEAM_FN { int32_t l = I(a, n, 0); Give(r, -1, [&] { return UGC_GetSubscribedItems(l); }); }},
    {"steam_ugc_get_item_install_info", 2, STEAM_FN {
       uint64_t id = U64(a, n, 0);
       int32_t m = I(a, n, 1);
       Give(r, -1, [&] { return UGC_GetItemInstallInfo(id, m); });
     }},
    {"steam_ugc_get_item_update_info", 2, STEAM_FN {
       uint64_t id = U64(a, n, 0);
       int32_t m = I(a, n, 1);
       Give(r, -1, [&] { return UGC_GetItemUpdateInfo(id, m); });
     }},
    {"steam_ugc_request_item_details", 2, STEAM_FN {
       uint64_t id = U64(a, n, 0);
       int32_t age = I(a, n, 1);
       Give(r, -1, [&] { return UGC_RequestItemDetails(id, age); });
     }},
    {"steam_ugc_create_query_user", 4, STEAM_FN {
       int32_t l = I(a, n, 0), m = I(a, n, 1), s = I(a, n, 2), p = I(a, n, 3);
       GiveInt64(r, -1, [&] { return UGC_CreateQueryUser(l, m, s, p); });
     }},
    {"steam_ugc_create_query_user_ex", 7, STEAM_FN {
       int32_t l = I(a, n, 0), m = I(a, n, 1), s = I(a, n, 2), p = I(a, n, 3);
       int32_t account = I(a, n, 4), creator = I(a, n, 5), consumer = I(a, n, 6);
       GiveInt64(r, -1, [&] {
         // The ids are read as signed 32-bit values and reinterpreted as unsigned, so an argument
         // of -1 arrives as 4294967295.
         return UGC_CreateQueryUserEx(l, m, s, p, uint32_t(account), uint32_t(creator), uint32_t(consumer));
       });
     }},
    {"steam_ugc_create_query_all", 3, STEAM_FN {
       int32_t q = I(a, n, 0), m = I(a, n, 1), p = I(a, n, 2);
       GiveInt64(r, -1, [&] { return UGC_CreateQueryAll(q, m, p); });
     }},
    {"steam_ugc_create_query_all_ex", 5, STEAM_FN {
       int32_t q = I(a, n, 0), m = I(a, n, 1), p = I(a, n, 2), creator = I(a, n, 3), consumer = I(a, n, 4);
       GiveInt64(r, -1, [&] { return UGC_CreateQueryAllEx(q, m, p, uint32_t(creator), uint32_t(consumer)); });
     }},
    {"steam_ugc_query_set_cloud_filename_filter", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetCloudFileNameFilter(q, t); });
     }},
    {"steam_ugc_query_set_match_any_tag", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetMatchAnyTag(q, v); });
     }},
    {"steam_ugc_query_set_search_text", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetSearchText(q, t); });
     }},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetRankedByTrendDays(q, v); });
     }},
    {"steam_ugc_query_add_required_tag", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_QueryAddRequiredTag(q, t); });
     }},
    {"steam_ugc_query_add_excluded_tag", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       const char* t = S(a, n, 1);
       Give(r, -1, [&] { return UGC_QueryAddExcludedTag(q, t); });
     }},
    {"steam_ugc_query_set_return_long_description", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetReturnLongDescription(q, v); });
     }},
    {"steam_ugc_query_set_return_total_only", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetReturnTotalOnly(q, v); });
     }},
    {"steam_ugc_query_set_allow_cached_response", 2, STEAM_FN {
       uint64_t q = U64(a, n, 0);
       int32_t v = I(a, n, 1);
       Give(r, -1, [&] { return UGC_QuerySetAllowCachedResponse(q, v); });
     }},
    {"steam_ugc_send_query", 1, STEAM_FN { uint64_t q = U64(a, n, 0); Give(r, -1, [&] { return UGC_SendQuery(q); }); }},
};

#undef STEAM_FN

}  // namespace

// Registration does not depend on how the start-up went: the names exist even when Steam is not
// running, and each routine checks the state when it is called. A game that uses steam_* functions
// can thus still resolve them and receive the fallbacks.
void Function_Steam_Init(uint32_t appId) {
  Steam_Init(appId);
  // The names and routines live in a constant table with static lifetime, so pointers to them stay
  // valid for the whole run.
  for (const SteamBuiltin& b : kBuiltins) Function_Add(b.name, b.routine, b.argc, 0);
}

// Taken from the array's size at compile time, so it is right even before Function_Steam_Init has
// run.
int32_t Function_Steam_Count() { return int32_t(sizeof kBuiltins / sizeof kBuiltins[0]); }
