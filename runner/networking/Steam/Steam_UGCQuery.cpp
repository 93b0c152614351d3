// Steam workshop queries and item details: building and sending queries, and the item maps of their answers.
#include <cstring>
#include <memory>

#include "runner/assets/Async_Events.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Steam/Steam_Ops.h"
#include "runner/networking/Steam/Steam_UGCHandler.h"

namespace {

using namespace steamapi;

// Builds workshop queries and turns their answers into maps for the game. A query handle is made
// by one of the UGC_CreateQuery functions, adjusted by the setters and passed to UGC_SendQuery,
// which returns a request id. When Steam answers, QueryMap reads the items out of the query and
// then releases it, so the handle must not be used after that. UGC_RequestItemDetails is a shorter
// path for one item and needs no query handle. Both paths write an item's keys through
// AddItemKeys.
const char* const kNoText = nullptr;  // a map value given as a number

UGC* Ugc() { return g_pSteamInterfaces ? g_pSteamInterfaces->ugc() : nullptr; }

// A fixed text field as a terminated string, never read past its end.
template <size_t N>
std::string Field(const char (&text)[N]) {
  // A field filled to its last character has no terminator; strnlen then returns N and the whole
  // array is taken.
  return std::string(text, strnlen(text, N));
}

// The item keys, in order, into a map.
void AddItemKeys(int32_t map, const SteamUGCDetails_t& d) {
  // Ids and file handles go in as 64-bit integers, because as doubles they would lose their low
  // bits above 2^53.
  DsMap_AddInt64(map, "published_file_id", int64_t(d.publishedFileId));
  DsMap_AddReal(map, "result", d.result);
  DsMap_AddReal(map, "file_type", d.fileType);
  DsMap_AddReal(map, "creator_app_id", d.creatorAppId);
  DsMap_AddReal(map, "consumer_app_id", d.consumerAppId);
  DsMap_AddString(map, "title", Field(d.title).c_str());
  DsMap_AddString(map, "description", Field(d.description).c_str());
  DsMap_AddInt64(map, "steam_id_owner", int64_t(d.owner));
  DsMap_AddReal(map, "time_created", d.timeCreated);
  DsMap_AddReal(map, "time_updated", d.timeUpdated);
  DsMap_AddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
  DsMap_AddReal(map, "visibility", d.visibility);
  DsMap_AddReal(map, "banned", d.banned ? 1 : 0);
  DsMap_AddReal(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
  DsMap_AddReal(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
  DsMap_AddString(map, "tags", Field(d.tags).c_str());
  DsMap_AddInt64(map, "handle_file", int64_t(d.file));
  DsMap_AddInt64(map, "handle_preview_file", int64_t(d.previewFile));
  DsMap_AddString(map, "filename", Field(d.fileName).c_str());
  DsMap_AddReal(map, "file_size", d.fileSize);
  DsMap_AddReal(map, "preview_file_size", d.previewFileSize);
  DsMap_AddString(map, "url", Field(d.url).c_str());
  DsMap_AddReal(map, "votes_up", d.votesUp);
  DsMap_AddReal(map, "votes_down", d.votesDown);
  DsMap_AddReal(map, "score", double(d.score));
  DsMap_AddReal(map, "num_children", d.children);
  // The account id is the low 32 bits of the owner's 64-bit Steam id.
  DsMap_AddReal(map, "account_id_owner", int32_t(uint32_t(d.owner)));
}

int32_t QueryMap(int32_t id, const SteamUGCQueryCompleted_t& r, bool io, const std::string&) {
  // After an IO failure this is 0, which is not kResultOK, so the item loop below is skipped.
  double result = UGC_ResultCode(r.result, io);
  // The 5 must equal the number of key, number, text groups. num_results counts the items in this
  // answer, while total_matching counts what the query matches overall, so the game can work out
  // whether to ask for further pages.
  int32_t map = DsMap_CreateFromPairs(5, "id", double(id), kNoText, "event_type", 0.0, "ugc_query", "result", result,
                                      kNoText, "num_results", double(r.returned), kNoText, "total_matching",
                                      double(r.total), kNoText);
  DsMap_AddInt64(map, "ugc_query_handle", int64_t(r.query));
  DsMap_AddReal(map, "cached_data", r.cached ? 1 : 0);
  UGC* u = Ugc();
  if (result == kResultOK && r.returned > 0 && u) {
    int32_t list = DsList_Create();
    // results_list is added when the query succeeded and returned at least one item; in other
    // cases the key is absent, so the game has to test for it.
    DsMap_AddList(map, "results_list", list);
    // One heap buffer serves all items. The structure holds several whole text fields, which makes
    // it large for the stack.
    auto details = std::make_unique<SteamUGCDetails_t>();
    for (uint32_t i = 0; i < r.returned; ++i) {
      // Wiped before each read so that nothing from the previous item can show up in this one.
      std::memset(details.get(), 0, sizeof *details);
      // An item that cannot be read is left out, so the list may be shorter than num_results: with
      // 3 returned and index 1 failing, it holds two maps, for items 0 and 2.
      if (!u->GetQueryUGCResult(r.query, i, details.get())) continue;
      int32_t item = DsMap_Create();
      AddItemKeys(item, *details);
      DsList_AddMap(list, item);
    }
  }
  // Must come after the loop, since GetQueryUGCResult reads from the query. It stands outside the
  // success branch so that a failed query is released too.
  if (u) u->ReleaseQueryUGCRequest(r.query);
  return map;
}

int32_t DetailsMap(int32_t id, const SteamUGCRequestUGCDetailsResult_t& r, bool io, const std::string&) {
  double result = UGC_ResultCode(r.details.result, io);
  int32_t map = DsMap_CreateFromPairs(4, "id", double(id), kNoText, "event_type", 0.0, "ugc_item_details", "result",
                                      result, kNoText, "cached_data", r.cached ? 1.0 : 0.0, kNoText);
  // The item's keys go straight into the event map, not into a nested one as in QueryMap.
  // AddItemKeys adds "result" again, but in this branch both values are kResultOK. On failure the
  // map has just the four keys above and no item keys.
  if (result == kResultOK) AddItemKeys(map, r.details);
  return map;
}

using CQueryUGCResultHandler = UGCResultHandler<SteamUGCQueryCompleted_t>;
using CRequestUGCDetailsResultHandler = UGCResultHandler<SteamUGCRequestUGCDetailsResult_t>;

}  // namespace

// Queries the items of the logged-in user. Steam wants the 32-bit account id, which is the low
// half of the Steam id; without the user interface 0 is passed. The creator application is given
// as 0 and the consumer as this game; UGC_CreateQueryUserEx lets the caller choose the account and
// both applications.
int64_t UGC_CreateQueryUser(int32_t listType, int32_t matchingType, int32_t sortOrder, int32_t page) {
  User* user = g_pSteamInterfaces ? g_pSteamInterfaces->user() : nullptr;
  if (!Ugc()) return 0;
  uint32_t account = user ? uint32_t(user->GetSteamID()) : 0;
  return int64_t(Ugc()->CreateQueryUserUGCRequest(account, listType, matchingType, sortOrder, 0, Steam_AppId(),
                                                  uint32_t(page)));
}

int64_t UGC_CreateQueryUserEx(int32_t listType, int32_t matchingType, int32_t sortOrder, int32_t page,
                              uint32_t accountId, uint32_t creatorAppId, uint32_t consumerAppId) {
  if (!Ugc()) return 0;
  return int64_t(Ugc()->CreateQueryUserUGCRequest(accountId, listType, matchingType, sortOrder, creatorAppId,
                                                  consumerAppId, uint32_t(page)));
}

// Like UGC_CreateQueryUser, this fixes the creator application to 0 and the consumer to this game,
// but it is not bound to one user. A return of 0 means there is no interface.
int64_t UGC_CreateQueryAll(int32_t queryType, int32_t matchingType, int32_t page) {
  if (!Ugc()) return 0;
  return int64_t(Ugc()->CreateQueryAllUGCRequest(queryType, matchingType, 0, Steam_AppId(), uint32_t(page)));
}

int64_t UGC_CreateQueryAllEx(int32_t queryType, int32_t matchingType, int32_t page, uint32_t creatorAppId,
                             uint32_t consumerAppId) {
  if (!Ugc()) return 0;
  return int64_t(Ugc()->CreateQueryAllUGCRequest(queryType, matchingType, creatorAppId, consumerAppId, uint32_t(page)));
}

// This and the following setters change a query that has been created but not yet sent. They
// return 1 when Steam accepts the setting, and 0 both when it refuses and when there is no
// interface.
double UGC_QuerySetCloudFileNameFilter(uint64_t q, const char* name) {
  return Ugc() && Ugc()->SetCloudFileNameFilter(q, name) ? 1 : 0;
}
double UGC_QuerySetMatchAnyTag(uint64_t q, int32_t any) { return Ugc() && Ugc()->SetMatchAnyTag(q, any != 0) ? 1 : 0; }
double UGC_QuerySetSearchText(uint64_t q, const char* text) { return Ugc() && Ugc()->SetSearchText(q, text) ? 1 : 0; }
double UGC_QuerySetRankedByTrendDays(uint64_t q, int32_t days) {
  // The cast turns a negative number into a huge one, -1 into 4294967295, so callers should pass
  // zero or more. The same holds for the seconds in UGC_QuerySetAllowCachedResponse.
  return Ugc() && Ugc()->SetRankedByTrendDays(q, uint32_t(days)) ? 1 : 0;
}
double UGC_QueryAddRequiredTag(uint64_t q, const char* tag) { return Ugc() && Ugc()->AddRequiredTag(q, tag) ? 1 : 0; }
double UGC_QueryAddExcludedTag(uint64_t q, const char* tag) { return Ugc() && Ugc()->AddExcludedTag(q, tag) ? 1 : 0; }
double UGC_QuerySetReturnLongDescription(uint64_t q, int32_t on) {
  return Ugc() && Ugc()->SetReturnLongDescription(q, on != 0) ? 1 : 0;
}
double UGC_QuerySetReturnTotalOnly(uint64_t q, int32_t on) {
  return Ugc() && Ugc()->SetReturnTotalOnly(q, on != 0) ? 1 : 0;
}
double UGC_QuerySetAllowCachedResponse(uint64_t q, int32_t seconds) {
  return Ugc() && Ugc()->SetAllowCachedResponse(q, uint32_t(seconds)) ? 1 : 0;
}

// Returns the request id that the later "ugc_query" event carries, or -1 without the interface.
// The query has to stay alive until that event is built, because QueryMap still reads the items
// from it.
double UGC_SendQuery(uint64_t query) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CQueryUGCResultHandler::Start(Ugc()->SendQueryUGCRequest(query),
                                new CQueryUGCResultHandler(id, kUGCQueryCompleted, QueryMap));
  return id;
}

// maxAgeSeconds is how old a locally cached answer may be for Steam to use it; cached_data in the
// event tells whether that happened. There is no query to release afterwards.
double UGC_RequestItemDetails(uint64_t publishedFileId, int32_t maxAgeSeconds) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CRequestUGCDetailsResultHandler::Start(Ugc()->RequestUGCDetails(publishedFileId, uint32_t(maxAgeSeconds)),
                                         new CRequestUGCDetailsResultHandler(id, kUGCRequestDetailsResult, DetailsMap));
  return id;
}
