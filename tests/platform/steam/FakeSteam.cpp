// A scripted Steam client library built by the tests: every interface the runner calls, answering from
// FakeSteamState, recording each call and delivering results inside SteamAPI_RunCallbacks.
#include "tests/platform/steam/FakeSteam.h"

#include <algorithm>
#include <memory>
#include <cstdio>

// Stands in for the Steam client library in tests: the fake interfaces hold no data of their own
// and read or change one shared FakeSteamState. A test fills that state, the runner calls in
// through SteamClient and GetInterface, and the requests it makes are logged as text. An
// asynchronous request queues its result at once under a call handle, and the caller then
// registers a handler for that handle. SteamAPI_RunCallbacks later empties the queue into the
// registered handlers, so a result is not seen before that call. FakeSteam_Reset swaps in a fresh
// state between tests.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace steamapi;

namespace {

// Owned here and replaced whole by FakeSteam_Reset, so a state pointer or a c_str() taken from it
// earlier dangles after a reset.
std::unique_ptr<FakeSteamState> s_State = std::make_unique<FakeSteamState>();

FakeSteamState& S() { return *s_State; }

std::string Num(uint64_t v) { return std::to_string(v); }
std::string Num(int32_t v) { return std::to_string(v); }
std::string Num(uint32_t v) { return std::to_string(v); }
std::string Num(double v) {
  char t[64];
  std::snprintf(t, sizeof t, "%.9g", v);
  return t;
}
// Building a std::string from a null pointer is undefined, so a null argument is logged as a
// visible word instead.
std::string Str(const char* t) { return t ? t : "(null)"; }

void Log(std::string text) { S().calls.push_back(std::move(text)); }

// Handles count up from nextCall, 100 and then 101. With asyncCallsMade false the handle is 0 and
// the counter stays put; the requests still queue their result under 0, where it is dropped at
// delivery unless a handler was registered for 0.
ApiCall NewCall() { return S().asyncCallsMade ? S().nextCall++ : 0; }

// A test sets receivedGameId to make stats callbacks arrive for some other game; left at 0, they
// carry appId.
uint64_t ThisGame() { return S().receivedGameId ? S().receivedGameId : S().appId; }

class FakeUser : public User {
 public:
  bool BLoggedOn() override { return S().loggedOn; }
  uint64_t GetSteamID() override { return S().steamId; }
};

class FakeFriends : public Friends {
 public:
  const char* GetPersonaName() override { return S().personaName.c_str(); }
  const char* GetFriendPersonaName(uint64_t user) override {
    auto f = S().friendNames.find(user);
    return f == S().friendNames.end() ? "" : f->second.c_str();
  }
  // True tells the caller that the name is still to come. No callback is queued here, so a test
  // that wants one must queue it through the state.
  bool RequestUserInformation(uint64_t user, bool nameOnly) override {
    Log("RequestUserInformation " + Num(user) + " " + Num(int32_t(nameOnly)));
    return S().namesPending.count(user) > 0;
  }
  void ActivateGameOverlay(const char* dialog) override { Log("ActivateGameOverlay " + Str(dialog)); }
  void ActivateGameOverlayToUser(const char* dialog, uint64_t user) override {
    Log("ActivateGameOverlayToUser " + Str(dialog) + " " + Num(user));
  }
  void ActivateGameOverlayToWebPage(const char* address) override { Log("ActivateGameOverlayToWebPage " + Str(address)); }
  void ActivateGameOverlayToStore(uint32_t appId, int32_t flag) override {
    Log("ActivateGameOverlayToStore " + Num(appId) + " " + Num(flag));
  }
};

class FakeUtils : public Utils {
 public:
  uint32_t GetAppID() override { return S().appId; }
  bool IsOverlayEnabled() override { return S().overlayEnabled; }
};

class FakeApps : public Apps {
 public:
  const char* GetCurrentGameLanguage() override { return S().language.c_str(); }
  const char* GetAvailableGameLanguages() override { return S().languages.c_str(); }
};

class FakeScreenshots : public Screenshots {
 public:
  void HookScreenshots(bool hook) override { Log("HookScreenshots " + Num(int32_t(hook))); }
  // The handle is not advanced, so two screenshots in a row get the same number unless the test
  // changes nextScreenshot between them.
  uint32_t AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width, int32_t height) override {
    Log("AddScreenshotToLibrary " + Str(file) + " " + Str(thumbnail) + " " + Num(width) + " " + Num(height));
    return S().nextScreenshot;
  }
};

class FakeUserStats : public UserStats {
 public:
  // The return value says only that the request was made. A failure set in receivedResult reaches
  // the runner through the queued callback, not through this answer.
  bool RequestCurrentStats() override {
    Log("RequestCurrentStats");
    S().Notify(kUserStatsReceived, UserStatsReceived_t{ThisGame(), S().receivedResult});
    return true;
  }
  // Integer and float stats live in separate maps, so asking for a stat with the wrong type fails
  // just like an unknown name, and *value is left untouched.
  bool GetStat(const char* name, int32_t* value) override {
    auto f = S().intStats.find(name);
    if (f == S().intStats.end()) return false;
    *value = f->second;
    return true;
  }
  bool GetStat(const char* name, float* value) override {
    auto f = S().floatStats.find(name);
    if (f == S().floatStats.end()) return false;
    *value = f->second;
    return true;
  }
  bool SetStat(const char* name, int32_t value) override {
    Log("SetStat int " + Str(name) + " " + Num(value));
    // Tested with count before the assignment because operator[] would create the stat. Names must
    // be seeded by the test; an unknown one is refused, though the attempt is already in the log.
    if (!S().intStats.count(name)) return false;
    S().intStats[name] = value;
    return true;
  }
  bool SetStat(const char* name, float value) override {
    Log("SetStat float " + Str(name) + " " + Num(double(value)));
    if (!S().floatStats.count(name)) return false;
    S().floatStats[name] = value;
    return true;
  }
  // Only logs and reports whether the float stat exists; no average is worked out and the stored
  // value stays as it was.
  bool UpdateAvgRateStat(const char* name, float count, double length) override {
    Log("UpdateAvgRateStat " + Str(name) + " " + Num(double(count)) + " " + Num(length));
    return S().floatStats.count(name) > 0;
  }
  bool GetAchievement(const char* name, bool* achieved) override {
    auto f = S().achievements.find(name);
    if (f == S().achievements.end()) return false;
    *achieved = f->second;
    return true;
  }
  bool SetAchievement(const char* name) override {
    Log("SetAchievement " + Str(name));
    if (!S().achievements.count(name)) return false;
    S().achievements[name] = true;
    return true;
  }
  bool ClearAchievement(const char* name) override {
    Log("ClearAchievement " + Str(name));
    if (!S().achievements.count(name)) return false;
    S().achievements[name] = false;
    return true;
  }
  bool StoreStats() override {
    Log("StoreStats");
    bool ok = true;
    // Answers are used up from the front: with storeAnswers {false}, the first store fails and the
    // second succeeds.
    if (!S().storeAnswers.empty()) {
      ok = S().storeAnswers.front();
      S().storeAnswers.erase(S().storeAnswers.begin());
    }
    // A refused store queues no callback, so the runner learns of it from the return value alone.
    if (ok) S().Notify(kUserStatsStored, UserStatsStored_t{ThisGame(), kResultOK});
    return ok;
  }
  // Logged only: the stats and achievements in the state keep their values, so a test checks the
  // call and not its effect.
  bool ResetAllStats(bool achievementsToo) override {
    Log("ResetAllStats " + Num(int32_t(achievementsToo)));
    return true;
  }
  ApiCall FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) override {
    Log("FindOrCreateLeaderboard " + Str(name) + " " + Num(sortMethod) + " " + Num(displayType));
    // The right side is evaluated before operator[] inserts the name, so the size is the count of
    // boards before this one: the first becomes 7000, the second 7001.
    if (!S().boards.count(name)) S().boards[name] = 7000 + S().boards.size();
    return Found(name);
  }
  ApiCall FindLeaderboard(const char* name) override {
    Log("FindLeaderboard " + Str(name));
    return Found(name);
  }
  const char* GetLeaderboardName(uint64_t handle) override {
    // The map is keyed by name, so finding a handle means walking it. The returned pointer is into
    // the map's key and lasts as long as that board stays in the state.
    for (const auto& [name, h] : S().boards)
      if (h == handle) return name.c_str();
    return "";
  }
  ApiCall DownloadLeaderboardEntries(uint64_t handle, int32_t type, int32_t start, int32_t end) override {
    Log("DownloadLeaderboardEntries " + Num(handle) + " " + Num(type) + " " + Num(start) + " " + Num(end));
    ApiCall call = NewCall();
    // The requested type and range are logged but do not narrow the result: the count covers the
    // board's whole list. An unknown handle gets an empty list from operator[] and so a count of
    // 0.
    int32_t count = int32_t(S().entries[handle].size());
    // The board handle doubles as the entries handle, which is how GetDownloadedLeaderboardEntry
    // finds the same list again.
    S().Complete(call, kLeaderboardScoresDownloaded, LeaderboardScoresDownloaded_t{handle, handle, count});
    return call;
  }
  bool GetDownloadedLeaderboardEntry(uint64_t entriesHandle, int32_t index, LeaderboardEntry_t* entry, int32_t* details,
                                     int32_t maxDetails) override {
    const auto& list = S().entries[entriesHandle];
    // The sign is checked before the cast, since -1 as size_t would become a huge index.
    if (index < 0 || size_t(index) >= list.size()) return false;
    const FakeLeaderboardEntry& e = list[size_t(index)];
    *entry = LeaderboardEntry_t{e.user, e.rank, e.score, int32_t(e.details.size()), 0};
    // Copies no more than the caller has room for, while the entry reports the full number: with
    // five details and maxDetails 3, three are copied and the entry says 5.
    for (size_t i = 0; i < e.details.size() && int32_t(i) < maxDetails; ++i) details[i] = e.details[i];
    return true;
  }
  ApiCall UploadLeaderboardScore(uint64_t handle, int32_t method, int32_t score, const int32_t* details,
                                 int32_t count) override {
    std::string text = "UploadLeaderboardScore " + Num(handle) + " " + Num(method) + " " + Num(score) + " " + Num(count);
    // Details are logged as unsigned, so -1 shows as 4294967295 and expected texts must be written
    // that way.
    for (int32_t i = 0; i < count; ++i) text += " " + Num(uint32_t(details[i]));
    Log(text);
    ApiCall call = NewCall();
    // The last field is set for method 2 alone, whatever the score. The score is not added to
    // entries, so a later download does not show it.
    S().Complete(call, kLeaderboardScoreUploaded, LeaderboardScoreUploaded_t{1, handle, score, uint8_t(method == 2)});
    return call;
  }

 private:
  // Shared end of both find calls. A missing board is no failed call: the result still arrives,
  // with handle 0 and the found flag 0. FindOrCreateLeaderboard adds the board first, so it gets
  // here with a name that exists.
  ApiCall Found(const char* name) {
    ApiCall call = NewCall();
    auto f = S().boards.find(name);
    S().Complete(call, kLeaderboardFindResult,
                 LeaderboardFindResult_t{f == S().boards.end() ? 0 : f->second, uint8_t(f != S().boards.end())});
    return call;
  }
};

class FakeRemoteStorage : public RemoteStorage {
 public:
  bool FileWrite(const char* name, const void* data, int32_t size) override {
    Log("FileWrite " + Str(name) + " " + Num(size));
    // A negative size cast to size_t would ask for an enormous string, so it is refused before the
    // cast.
    if (size < 0) return false;
    // The string is built with an explicit length, so zero bytes inside the data are kept. An
    // existing file is replaced whole.
    S().files[name] = std::string(static_cast<const char*>(data), size_t(size));
    return true;
  }
  int32_t FileRead(const char* name, void* data, int32_t size) override {
    Log("FileRead " + Str(name) + " " + Num(size));
    auto f = S().files.find(name);
    if (f == S().files.end()) return 0;
    // Reads at most what is stored: a 10-byte file read with size 4 gives 4, with size 64 gives
    // 10. A missing file gives 0, the same as an empty one.
    int32_t n = std::min(size, int32_t(f->second.size()));
    std::memcpy(data, f->second.data(), size_t(n));
    return n;
  }
  // The file stays in files, so it can still be read afterwards; only FileDelete removes it.
  bool FileForget(const char* name) override {
    Log("FileForget " + Str(name));
    return true;
  }
  bool FileDelete(const char* name) override {
    Log("FileDelete " + Str(name));
    return S().files.erase(name) > 0;
  }
  ApiCall FileShare(const char* name) override {
    Log("FileShare " + Str(name));
    ApiCall call = NewCall();
    // The outcome comes from shareResult alone; whether the file exists is not looked at.
    S().Complete(call, kRemoteStorageFileShareResult, RemoteStorageFileShareResult_t{S().shareResult, 0});
    return call;
  }
  bool SetSyncPlatforms(const char* name, int32_t platforms) override {
    Log("SetSyncPlatforms " + Str(name) + " " + Num(platforms));
    return true;
  }
  bool FileExists(const char* name) override { return S().files.count(name) > 0; }
  // Everything stored counts as persisted at once, so this cannot differ from FileExists.
  bool FilePersisted(const char* name) override { return S().files.count(name) > 0; }
  int32_t GetFileSize(const char* name) override {
    auto f = S().files.find(name);
    return f == S().files.end() ? 0 : int32_t(f->second.size());
  }
  bool GetQuota(int32_t* total, int32_t* available) override {
    *total = S().quotaTotal;
    *available = S().quotaFree;
    return true;
  }
  bool IsCloudEnabledForAccount() override { return S().cloudForAccount; }
  bool IsCloudEnabledForApp() override { return S().cloudForApp; }
  ApiCall PublishWorkshopFile(const char* file, const char* preview, uint32_t appId, const char* title,
                              const char* description, int32_t visibility, const SteamStringArray* tags,
                              int32_t fileType) override {
    Log("PublishWorkshopFile " + Str(file) + " " + Str(preview) + " " + Num(appId) + " " + Str(title) + " " +
        Str(description) + " " + Num(visibility) + " " + (tags ? "tags" : "notags") + " " + Num(fileType));
    ApiCall call = NewCall();
    // An id is used up even when publishResult is a failure. CreateItem draws on the same counter,
    // so a publish followed by a create gives 9000 and 9001.
    S().Complete(call, kRemoteStoragePublishFileResult,
                 RemoteStoragePublishFileResult_t{S().publishResult, S().nextPublishedId++, 0});
    return call;
  }
  ApiCall UGCDownloadToLocation(uint64_t content, const char* path, uint32_t priority) override {
    Log("UGCDownloadToLocation " + Num(content) + " " + Str(path) + " " + Num(priority));
    ApiCall call = NewCall();
    // Zeroed first so that fields not set below have known values when Complete copies the struct
    // byte by byte.
    RemoteStorageDownloadUGCResult_t r{};
    r.result = kResultOK;
    r.file = content;
    r.appId = S().appId;
    // The name is built from the content id, 12 giving remote_12.bin. Nothing is written to the
    // requested path.
    std::snprintf(r.fileName, sizeof r.fileName, "remote_%llu.bin", static_cast<unsigned long long>(content));
    S().Complete(call, kRemoteStorageDownloadUGCResult, r);
    return call;
  }
};

class FakeUGC : public UGC {
 public:
  ApiCall CreateItem(uint32_t appId, int32_t fileType) override {
    Log("CreateItem " + Num(appId) + " " + Num(fileType));
    ApiCall call = NewCall();
    S().Complete(call, kCreateItemResult, CreateItemResult_t{kResultOK, S().nextPublishedId++, 1});
    return call;
  }
  uint64_t StartItemUpdate(uint32_t appId, uint64_t id) override {
    Log("StartItemUpdate " + Num(appId) + " " + Num(id));
    // The update handle is derived from the item id so that tests can predict it: item 9000 gives
    // 1009000. That sum is also the key to use in updateStatus.
    return id + 1000000;
  }
  bool SetItemTitle(uint64_t h, const char* t) override { return Setter("SetItemTitle", h, Str(t)); }
  bool SetItemDescription(uint64_t h, const char* t) override { return Setter("SetItemDescription", h, Str(t)); }
  bool SetItemVisibility(uint64_t h, int32_t v) override { return Setter("SetItemVisibility", h, Num(v)); }
  bool SetItemTags(uint64_t h, const SteamStringArray* tags) override {
    // The tags are kept twice: one by one in lastTags, where a comma inside a tag does no harm,
    // and joined as "a,b" in the log. lastTags is replaced even when setterAnswer is false.
    S().lastTags.clear();
    std::string text;
    for (int32_t i = 0; i < tags->count; ++i) {
      S().lastTags.push_back(tags->strings[i]);
      // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      text += (i ? "," : "") + Str(tags->strings[i]);
#pragma GCC diagnostic pop
    }
    return Setter("SetItemTags", h, text);
  }
  bool SetItemContent(uint64_t h, const char* folder) override { return Setter("SetItemContent", h, Str(folder)); }
  bool SetItemPreview(uint64_t h, const char* file) override { return Setter("SetItemPreview", h, Str(file)); }
  ApiCall SubmitItemUpdate(uint64_t h, const char* note) override {
    Log("SubmitItemUpdate " + Num(h) + " " + Str(note));
    ApiCall call = NewCall();
    S().Complete(call, kSubmitItemUpdateResult, SubmitItemUpdateResult_t{kResultOK, 0});
    return call;
  }
  int32_t GetItemUpdateProgress(uint64_t h, uint64_t* processed, uint64_t* total) override {
    auto f = S().updateStatus.find(h);
    // Without a scripted status the answer is 0 and both outputs stay untouched. With one,
    // progress is fixed at 300 of 1200, a quarter done.
    if (f == S().updateStatus.end()) return 0;
    *processed = 300;
    *total = 1200;
    return f->second;
  }
  ApiCall SubscribeItem(uint64_t id) override {
    Log("SubscribeItem " + Num(id));
    ApiCall call = NewCall();
    S().Complete(call, kRemoteStorageSubscribeResult, RemoteStorageSubscribePublishedFileResult_t{kResultOK, id});
    return call;
  }
  ApiCall UnsubscribeItem(uint64_t id) override {
    Log("UnsubscribeItem " + Num(id));
    ApiCall call = NewCall();
    S().Complete(call, kRemoteStorageUnsubscribeResult, RemoteStorageUnsubscribePublishedFileResult_t{kResultOK, id});
    return call;
  }
  uint32_t GetNumSubscribedItems() override { return uint32_t(S().subscribed.size()); }
  uint32_t GetSubscribedItems(uint64_t* ids, uint32_t capacity) override {
    // Capped by the caller's array: three subscriptions with capacity 2 fill two slots and return
    // 2.
    uint32_t n = std::min(capacity, uint32_t(S().subscribed.size()));
    for (uint32_t i = 0; i < n; ++i) ids[i] = S().subscribed[i];
    return n;
  }
  // An id without a state gets 0, and operator[] leaves that 0 behind in the map.
  uint32_t GetItemState(uint64_t id) override { return S().itemStates[id]; }
  bool GetItemInstallInfo(uint64_t id, uint64_t* size, char* folder, uint32_t folderSize, uint32_t* stamp) override {
    // The folder decides whether an item is installed. A folder without an entry in installSizes
    // reports size 0.
    auto f = S().installFolders.find(id);
    if (f == S().installFolders.end()) return false;
    *size = S().installSizes[id];
    // Cuts the path to fit folderSize with its end mark included, so a small buffer gets a
    // shortened path and the call still answers true.
    std::snprintf(folder, folderSize, "%s", f->second.c_str());
    *stamp = 1234;
    return true;
  }
  bool GetItemDownloadInfo(uint64_t id, uint64_t* downloaded, uint64_t* total) override {
    auto f = S().downloadInfo.find(id);
    if (f == S().downloadInfo.end()) return false;
    *downloaded = f->second.first;
    *total = f->second.second;
    return true;
  }
  uint64_t CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort, uint32_t creator,
                                     uint32_t consumer, uint32_t page) override {
    Log("CreateQueryUserUGCRequest " + Num(account) + " " + Num(list) + " " + Num(matching) + " " + Num(sort) + " " +
        Num(creator) + " " + Num(consumer) + " " + Num(page));
    // Both kinds of query share this counter, 500 and then 501. The arguments are only logged and
    // do not choose which items come back.
    return S().nextQuery++;
  }
  uint64_t CreateQueryAllUGCRequest(int32_t query, int32_t matching, uint32_t creator, uint32_t consumer,
                                    uint32_t page) override {
    Log("CreateQueryAllUGCRequest " + Num(query) + " " + Num(matching) + " " + Num(creator) + " " + Num(consumer) + " " +
        Num(page));
    return S().nextQuery++;
  }
  bool SetCloudFileNameFilter(uint64_t q, const char* t) override { return Setter("SetCloudFileNameFilter", q, Str(t)); }
  bool SetMatchAnyTag(uint64_t q, bool v) override { return Setter("SetMatchAnyTag", q, Num(int32_t(v))); }
  bool SetSearchText(uint64_t q, const char* t) override { return Setter("SetSearchText", q, Str(t)); }
  bool SetRankedByTrendDays(uint64_t q, uint32_t d) override { return Setter("SetRankedByTrendDays", q, Num(d)); }
  bool AddRequiredTag(uint64_t q, const char* t) override { return Setter("AddRequiredTag", q, Str(t)); }
  bool AddExcludedTag(uint64_t q, const char* t) override { return Setter("AddExcludedTag", q, Str(t)); }
  bool SetReturnLongDescription(uint64_t q, bool v) override {
    return Setter("SetReturnLongDescription", q, Num(int32_t(v)));
  }
  bool SetReturnTotalOnly(uint64_t q, bool v) override { return Setter("SetReturnTotalOnly", q, Num(int32_t(v))); }
  bool SetAllowCachedResponse(uint64_t q, uint32_t s) override { return Setter("SetAllowCachedResponse", q, Num(s)); }
  ApiCall SendQueryUGCRequest(uint64_t q) override {
    Log("SendQueryUGCRequest " + Num(q));
    ApiCall call = NewCall();
    // A failed query reports no items even when queryItems is filled.
    uint32_t returned = S().queryResult == kResultOK ? uint32_t(S().queryItems.size()) : 0;
    // The total is raised to at least the number returned: three items with queryTotal 0 report 3,
    // with queryTotal 120 they report 120.
    S().Complete(call, kUGCQueryCompleted,
                 SteamUGCQueryCompleted_t{q, S().queryResult, returned, std::max(S().queryTotal, returned), 0});
    return call;
  }
  bool GetQueryUGCResult(uint64_t, uint32_t index, SteamUGCDetails_t* details) override {
    // The query handle is ignored, so all queries see the same queryItems. Indexes in
    // unreadableItems fail on their own, which lets a test break one item in the middle of a page.
    if (index >= S().queryItems.size() || S().unreadableItems.count(index)) return false;
    *details = S().queryItems[index];
    return true;
  }
  bool ReleaseQueryUGCRequest(uint64_t q) override {
    Log("ReleaseQueryUGCRequest " + Num(q));
    // Only recorded, for tests that check each query was released; the items stay readable.
    S().releasedQueries.insert(q);
    return true;
  }
  ApiCall RequestUGCDetails(uint64_t id, uint32_t maxAge) override {
    Log("RequestUGCDetails " + Num(id) + " " + Num(maxAge));
    ApiCall call = NewCall();
    // Complete copies the bytes into the queue, so the struct may be freed on return.
    auto result = std::make_unique<SteamUGCRequestUGCDetailsResult_t>();
    auto f = S().itemDetails.find(id);
    // An unknown item still completes the call normally; the failure sits in the details' own
    // result field. A known item passes on whatever result the test stored with it.
    if (f != S().itemDetails.end()) result->details = f->second;
    else result->details.result = 9;  // not found
    result->cached = 1;
    S().Complete(call, kUGCRequestDetailsResult, *result);
    return call;
  }

 private:
  // One answer for every setter: with setterAnswer false they all fail, yet each call is still
  // logged in the order it was made.
  bool Setter(const char* name, uint64_t handle, const std::string& value) {
    Log(std::string(name) + " " + Num(handle) + " " + value);
    return S().setterAnswer;
  }
};

// These objects outlive FakeSteam_Reset and look up the state on each call, so interface pointers
// the runner obtained earlier keep working and see the new state.
FakeUser s_User;
FakeFriends s_Friends;
FakeUtils s_Utils;
FakeApps s_Apps;
FakeScreenshots s_Screenshots;
FakeUserStats s_UserStats;
FakeRemoteStorage s_RemoteStorage;
FakeUGC s_UGC;
// Each index gives its own non-null address. An index that reaches the default case of Lookup must
// stay below 20.
int s_Placeholder[20];  // interfaces the runner obtains but never calls

class FakeClient : public Client {
 public:
  void* GetInterface(HUser user, HPipe pipe, const char* version) override {
    Log("GetInterface " + Num(user) + " " + Num(pipe) + " " + Str(version));
    return Lookup(version);
  }
  void* GetUtilsInterface(HPipe pipe, const char* version) override {
    Log("GetUtilsInterface " + Num(pipe) + " " + Str(version));
    return Lookup(version);
  }
  void SetWarningMessageHook(WarningHook hook) override {
    Log("SetWarningMessageHook");
    // The hook runs before this call returns, so whatever it uses must be ready when it is
    // installed.
    if (hook) hook(1, "fake client warning\n");
  }

 private:
  // Finds the position of the version text in kInterfaceVersions. The case numbers below must
  // follow the order of that table: the result is a void*, so a wrong number would hand out the
  // wrong object without a compile error.
  void* Lookup(const char* version) {
    for (int32_t i = 0; i < kInterfaceCount; ++i) {
      if (std::strcmp(version, kInterfaceVersions[i]) != 0) continue;
      // Simulates an older client: with interfacesAvailable 6, positions 0 to 5 are found and
      // everything from 6 on is missing.
      if (i >= S().interfacesAvailable) return nullptr;
      switch (i) {
        case 0: return &s_User;
        case 1: return &s_Friends;
        case 2: return &s_Utils;
        case 5: return &s_UserStats;
        case 6: return &s_Apps;
        case 8: return &s_RemoteStorage;
        case 9: return &s_Screenshots;
        case 13: return &s_UGC;
        default: return &s_Placeholder[i];
      }
    }
    return nullptr;
  }
};

FakeClient s_Client;

}  // namespace

FAKE_EXPORT FakeSteamState* FakeSteam_State() { return s_State.get(); }
// Registrations and queued results vanish with the old state, without a handler being run or its
// flags being cleared.
FAKE_EXPORT void FakeSteam_Reset() { s_State = std::make_unique<FakeSteamState>(); }

FAKE_EXPORT bool SteamAPI_Init() {
  Log("SteamAPI_Init");
  return S().initOk;
}
FAKE_EXPORT bool SteamAPI_InitSafe() {
  Log("SteamAPI_InitSafe");
  return S().initOk;
}
FAKE_EXPORT Client* SteamClient() { return S().clientPresent ? &s_Client : nullptr; }
// Records the fact and nothing more; registrations and queued results stay, and later calls are
// still answered.
FAKE_EXPORT void SteamAPI_Shutdown() {
  Log("SteamAPI_Shutdown");
  S().shutDown = true;
}
// User and pipe differ so that swapped arguments show in the log, which should read "GetInterface
// 3 5" and then the version.
FAKE_EXPORT HUser SteamAPI_GetHSteamUser() { return 3; }
FAKE_EXPORT HPipe SteamAPI_GetHSteamPipe() { return 5; }
FAKE_EXPORT void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t id) {
  // Bit 0 marks the object as registered; the other flag bits are left alone.
  callback->flags |= 1;
  callback->callbackId = id;
  S().callbacks.emplace_back(callback, id);
}
FAKE_EXPORT void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  callback->flags &= uint8_t(~1);
  // Removes the object under every id it was registered for, not just the latest.
  std::erase_if(S().callbacks, [&](const auto& c) { return c.first == callback; });
}
FAKE_EXPORT void SteamAPI_RegisterCallResult(CCallbackBase* callback, ApiCall call) {
  callback->flags |= 1;
  // Must happen before the SteamAPI_RunCallbacks that delivers the result, or the result is
  // dropped. Unlike a plain callback, the object's callbackId is not set here.
  S().callResults.emplace_back(callback, call);
}
#ifndef FAKE_STEAM_WITHOUT_UNREGISTER_CALL_RESULT
FAKE_EXPORT void SteamAPI_UnregisterCallResult(CCallbackBase* callback, ApiCall call) {
  callback->flags &= uint8_t(~1);
  // Object and handle must both match, so the same object waiting on another call keeps that
  // registration. The flag is cleared in either case.
  std::erase_if(S().callResults, [&](const auto& c) { return c.first == callback && c.second == call; });
}
#endif

// Delivers what was queued before this call; results queued by the handlers wait for the next one.
FAKE_EXPORT void SteamAPI_RunCallbacks() {
  std::vector<FakeSteamState::Delivery> now;
  // Taking the queue into a local also keeps the loop valid, since handlers that start new
  // requests push onto the state's queue while it runs.
  now.swap(S().queue);
  for (FakeSteamState::Delivery& d : now) {
    if (d.callResult) {
      auto f = std::find_if(S().callResults.begin(), S().callResults.end(),
                            [&](const auto& c) { return c.second == d.call; });
      // Nobody waits for this handle, because it was unregistered or not yet registered; the
      // result is lost, not kept for later.
      if (f == S().callResults.end()) continue;
      CCallbackBase* target = f->first;
      // Removed and unflagged before the handler runs, because the handler may register the same
      // object for its next call. Doing it afterwards would clear the flag of that new
      // registration, and the iterator could be stale by then.
      S().callResults.erase(f);
      target->flags &= uint8_t(~1);
      target->Run(d.data.data(), d.ioFailure, d.call);
      continue;
    }
    // Collected first because a handler may register or unregister while it runs, which would
    // upset a loop over callbacks itself. The check before each Run skips an object that an
    // earlier handler removed: if A unregisters B, B is not called.
    std::vector<CCallbackBase*> targets;
    for (const auto& c : S().callbacks)
      if (c.second == d.id) targets.push_back(c.first);
    for (CCallbackBase* t : targets)
      if (std::any_of(S().callbacks.begin(), S().callbacks.end(), [&](const auto& c) { return c.first == t; }))
        t->Run(d.data.data());
  }
}
