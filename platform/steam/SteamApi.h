// The Steam client library as the runner calls it: entry points, interface objects, callbacks and results.
//
// The library is opened at run time; this header is the whole contract between the two sides. Any
// library exporting these entry points and answering these interface versions serves.
#pragma once

#include <cstdint>

namespace steamapi {

using HUser = int32_t;
using HPipe = int32_t;
using ApiCall = uint64_t;  // an asynchronous call's handle; 0: none was made

// Result codes the runner tests.
constexpr int32_t kResultOK = 1;
constexpr int32_t kResultInvalidParam = 8;

// Notification and call-result ids.
enum CallbackId : int32_t {
  // The enum's underlying type is int32_t, the type that callback registration takes for its id.
  // Some ids are broadcast to registered callbacks; others answer one ApiCall and are received
  // through a call-result registration.
  kGameOverlayActivated = 331,
  // Answers RequestCurrentStats, which returns a bool and not an ApiCall, so this arrives as a
  // broadcast.
  kUserStatsReceived = 1101,
  kUserStatsStored = 1102,
  kUserAchievementStored = 1103,
  // Shared by FindLeaderboard and FindOrCreateLeaderboard; only the ApiCall handle tells the
  // requests apart.
  kLeaderboardFindResult = 1104,
  kLeaderboardScoresDownloaded = 1105,
  kLeaderboardScoreUploaded = 1106,
  // Answers RemoteStorage::FileShare and carries the handle of the shared content.
  kRemoteStorageFileShareResult = 1307,
  kRemoteStoragePublishFileResult = 1309,
  // Answers UGC::SubscribeItem, although the id and its structure carry the remote storage name.
  kRemoteStorageSubscribeResult = 1313,
  kRemoteStorageUnsubscribeResult = 1315,
  // Answers UGCDownloadToLocation.
  kRemoteStorageDownloadUGCResult = 1317,
  // A broadcast about a subscription, apart from the result that answers the runner's own
  // SubscribeItem call.
  kPublishedFileSubscribed = 1321,
  kPublishedFileUnsubscribed = 1322,
  kScreenshotRequested = 2302,
  // Answers SendQueryUGCRequest; the rows are then fetched one by one with GetQueryUGCResult.
  kUGCQueryCompleted = 3401,
  kUGCRequestDetailsResult = 3402,
  kCreateItemResult = 3403,
  kSubmitItemUpdateResult = 3404,
  kItemInstalled = 3405,
};

// A callback object the library calls into. Bit 0 of `flags` is set by the library while registered.
class CCallbackBase {
 public:
  // The call-result form: ioFailure set means the result must not be read, and call names the
  // request being answered. Both Run overloads occupy their own virtual slots, so their order is
  // part of the binary contract.
  virtual void Run(void* result, bool ioFailure, ApiCall call) = 0;
  virtual void Run(void* result) = 0;
  // Should report the size of the structure that this object's Run expects for its callbackId.
  virtual int32_t GetCallbackSizeBytes() = 0;
  // With 8-byte pointers this sits at offset 8, right after the virtual table pointer, and
  // callbackId at offset 12. The library writes here, so moving or adding fields breaks it.
  uint8_t flags = 0;
  int32_t callbackId = 0;

 protected:
  // Protected and not virtual: it adds no slot to the table and stops deletion through this base.
  // An object must be unregistered before it is destroyed, or the library keeps a dangling
  // pointer.
  ~CCallbackBase() = default;
};

// Result structures.
struct UserStatsReceived_t { uint64_t gameId; int32_t result; };
// Result structures use the compiler's default alignment, and both sides must agree on it. Here,
// with 8-byte alignment for uint64_t, 12 bytes of fields take 16.
struct UserStatsStored_t { uint64_t gameId; int32_t result; };
struct UserAchievementStored_t { uint64_t gameId; };
// Check found before using leaderboard, since a search can complete without a match.
struct LeaderboardFindResult_t { uint64_t leaderboard; uint8_t found; };
// entries is a handle, not a pointer. Pass it to GetDownloadedLeaderboardEntry with an index from
// 0 to count - 1.
struct LeaderboardScoresDownloaded_t { uint64_t leaderboard; uint64_t entries; int32_t count; };
// Padding follows the first byte: with 8-byte alignment leaderboard is at offset 8, score at 16
// and changed at 20, for 24 bytes in all. Reordering the fields would change what the runner
// reads.
struct LeaderboardScoreUploaded_t { uint8_t success; uint64_t leaderboard; int32_t score; uint8_t changed; };
// details is the number of detail values stored with the entry; the values themselves go to the
// separate array given to GetDownloadedLeaderboardEntry.
struct LeaderboardEntry_t { uint64_t user; int32_t globalRank; int32_t score; int32_t details; uint64_t content; };
struct GameOverlayActivated_t { uint8_t active; };
struct ScreenshotRequested_t { uint8_t unused; };
struct RemoteStorageFileShareResult_t { int32_t result; uint64_t file; };
struct RemoteStoragePublishFileResult_t { int32_t result; uint64_t publishedFileId; uint8_t agreementRequired; };
struct RemoteStorageSubscribePublishedFileResult_t { int32_t result; uint64_t publishedFileId; };
struct RemoteStorageUnsubscribePublishedFileResult_t { int32_t result; uint64_t publishedFileId; };
// fileName is an inline buffer, so the text lives only as long as the structure. With 8-byte
// alignment it spans offsets 24 to 283 and owner follows at 288.
struct RemoteStorageDownloadUGCResult_t { int32_t result; uint64_t file; uint32_t appId; int32_t size; char fileName[260]; uint64_t owner; };
struct RemoteStoragePublishedFileSubscribed_t { uint64_t publishedFileId; uint32_t appId; };
struct RemoteStoragePublishedFileUnsubscribed_t { uint64_t publishedFileId; uint32_t appId; };
struct ItemInstalled_t { uint32_t appId; uint64_t publishedFileId; };
struct CreateItemResult_t { int32_t result; uint64_t publishedFileId; uint8_t agreementRequired; };
struct SubmitItemUpdateResult_t { int32_t result; uint8_t agreementRequired; };
// returned counts the rows of this page, total the matches over all pages. With returned 50 and
// total 120, further pages remain to be asked for.
struct SteamUGCQueryCompleted_t { uint64_t query; int32_t result; uint32_t returned; uint32_t total; uint8_t cached; };
// Nearly 10 KB because its texts are held inline: title has room for 128 characters and the
// closing NUL. With 8-byte alignment tags ends at offset 9212, file starts at 9216 and the whole
// takes 9776 bytes, so resizing one text shifts the fields after it.
struct SteamUGCDetails_t {
  uint64_t publishedFileId;
  int32_t result;
  int32_t fileType;
  uint32_t creatorAppId, consumerAppId;
  char title[129];
  char description[8000];
  uint64_t owner;
  uint32_t timeCreated, timeUpdated, timeAddedToUserList;
  int32_t visibility;
  uint8_t banned, acceptedForUse, tagsTruncated;
  char tags[1025];
  uint64_t file, previewFile;
  char fileName[260];
  int32_t fileSize, previewFileSize;
  char url[256];
  uint32_t votesUp, votesDown;
  float score;
  uint32_t children;
};
struct SteamUGCRequestUGCDetailsResult_t { SteamUGCDetails_t details; uint8_t cached; };
// Only points at the caller's strings, so the array and its texts must stay alive during the call
// that takes it; count gives the number of pointers.
struct SteamStringArray { const char** strings; int32_t count; };

using WarningHook = void (*)(int32_t severity, const char* text);

// Interface objects, obtained from the client by version text.
class Client {
 public:
  // Returns an untyped pointer that the caller casts to the class matching the version text. The
  // compiler cannot check that pairing, and a wrong one would call through the wrong table.
  virtual void* GetInterface(HUser user, HPipe pipe, const char* version) = 0;
  virtual void* GetUtilsInterface(HPipe pipe, const char* version) = 0;
  virtual void SetWarningMessageHook(WarningHook hook) = 0;
};

// Calls go through virtual slots, so the order of declarations in the interface classes is binary
// contract: inserting, removing or swapping a method shifts the ones after it. They have no
// virtual destructor, so do not delete an object through these types.
class User {
 public:
  virtual bool BLoggedOn() = 0;
  // The low 32 bits are the account id that CreateQueryUserUGCRequest takes.
  virtual uint64_t GetSteamID() = 0;
};

class Friends {
 public:
  virtual const char* GetPersonaName() = 0;
  virtual const char* GetFriendPersonaName(uint64_t user) = 0;
  // False means the user's data is already at hand and no request was needed.
  virtual bool RequestUserInformation(uint64_t user, bool nameOnly) = 0;
  virtual void ActivateGameOverlay(const char* dialog) = 0;
  virtual void ActivateGameOverlayToUser(const char* dialog, uint64_t user) = 0;
  virtual void ActivateGameOverlayToWebPage(const char* address) = 0;
  virtual void ActivateGameOverlayToStore(uint32_t appId, int32_t flag) = 0;
};

class Utils {
 public:
  virtual uint32_t GetAppID() = 0;
  virtual bool IsOverlayEnabled() = 0;
};

class Apps {
 public:
  virtual const char* GetCurrentGameLanguage() = 0;
  virtual const char* GetAvailableGameLanguages() = 0;
};

class Screenshots {
 public:
  virtual void HookScreenshots(bool hook) = 0;
  virtual uint32_t AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width, int32_t height) = 0;
};

class UserStats {
 public:
  virtual bool RequestCurrentStats() = 0;
  // The pointer type picks the overload, and it must match the type the stat was defined with;
  // int32_t and float are not converted into each other.
  virtual bool GetStat(const char* name, int32_t* value) = 0;
  virtual bool GetStat(const char* name, float* value) = 0;
  virtual bool SetStat(const char* name, int32_t value) = 0;
  virtual bool SetStat(const char* name, float value) = 0;
  virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool ClearAchievement(const char* name) = 0;
  // Set and clear calls change the local copy; this sends the changes to the server, and
  // kUserStatsStored reports the outcome.
  virtual bool StoreStats() = 0;
  virtual bool ResetAllStats(bool achievementsToo) = 0;
  virtual ApiCall FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
  virtual ApiCall FindLeaderboard(const char* name) = 0;
  virtual const char* GetLeaderboardName(uint64_t leaderboard) = 0;
  virtual ApiCall DownloadLeaderboardEntries(uint64_t leaderboard, int32_t requestType, int32_t start, int32_t end) = 0;
  // details must have room for maxDetails values.
  virtual bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, LeaderboardEntry_t* entry, int32_t* details,
                                             int32_t maxDetails) = 0;
  // details holds detailCount values and belongs to the caller.
  virtual ApiCall UploadLeaderboardScore(uint64_t leaderboard, int32_t method, int32_t score, const int32_t* details,
                                         int32_t detailCount) = 0;
};

class RemoteStorage {
 public:
  virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
  // Returns the number of bytes read, which may be below size; GetFileSize tells how large the
  // buffer has to be.
  virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
  // Stops syncing the file to the cloud but keeps the local copy, unlike FileDelete.
  virtual bool FileForget(const char* name) = 0;
  virtual bool FileDelete(const char* name) = 0;
  virtual ApiCall FileShare(const char* name) = 0;
  virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
  virtual bool FileExists(const char* name) = 0;
  virtual bool FilePersisted(const char* name) = 0;
  virtual int32_t GetFileSize(const char* name) = 0;
  // Both totals are 32-bit signed byte counts, so values above 2147483647 cannot be expressed.
  virtual bool GetQuota(int32_t* total, int32_t* available) = 0;
  virtual bool IsCloudEnabledForAccount() = 0;
  virtual bool IsCloudEnabledForApp() = 0;
  virtual ApiCall PublishWorkshopFile(const char* file, const char* preview, uint32_t consumerAppId, const char* title,
                                      const char* description, int32_t visibility, const SteamStringArray* tags,
                                      int32_t fileType) = 0;
  virtual ApiCall UGCDownloadToLocation(uint64_t content, const char* path, uint32_t priority) = 0;
};

class UGC {
 public:
  virtual ApiCall CreateItem(uint32_t consumerAppId, int32_t fileType) = 0;
  // Gives an update handle, not an ApiCall. The SetItem calls fill it in and SubmitItemUpdate
  // sends it, so they must come between the two.
  virtual uint64_t StartItemUpdate(uint32_t appId, uint64_t publishedFileId) = 0;
  virtual bool SetItemTitle(uint64_t update, const char* title) = 0;
  virtual bool SetItemDescription(uint64_t update, const char* text) = 0;
  virtual bool SetItemVisibility(uint64_t update, int32_t visibility) = 0;
  virtual bool SetItemTags(uint64_t update, const SteamStringArray* tags) = 0;
  virtual bool SetItemContent(uint64_t update, const char* folder) = 0;
  virtual bool SetItemPreview(uint64_t update, const char* file) = 0;
  virtual ApiCall SubmitItemUpdate(uint64_t update, const char* changeNote) = 0;
  virtual int32_t GetItemUpdateProgress(uint64_t update, uint64_t* processed, uint64_t* total) = 0;
  virtual ApiCall SubscribeItem(uint64_t publishedFileId) = 0;
  virtual ApiCall UnsubscribeItem(uint64_t publishedFileId) = 0;
  virtual uint32_t GetNumSubscribedItems() = 0;
  // Writes at most capacity ids and returns how many were written. Size the array with
  // GetNumSubscribedItems, but loop over the returned count.
  virtual uint32_t GetSubscribedItems(uint64_t* ids, uint32_t capacity) = 0;
  // A sum of the kState bits, to be tested with & and not ==. For example 13 is 1 + 4 + 8:
  // subscribed, installed and needing an update.
  virtual uint32_t GetItemState(uint64_t publishedFileId) = 0;
  // folderSize is the size of the folder buffer in bytes, including room for the closing NUL.
  virtual bool GetItemInstallInfo(uint64_t publishedFileId, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                  uint32_t* timeStamp) = 0;
  virtual bool GetItemDownloadInfo(uint64_t publishedFileId, uint64_t* downloaded, uint64_t* total) = 0;
  // Starts a query handle that the filter calls refine before SendQueryUGCRequest. Pages count
  // from 1.
  virtual uint64_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchingType, int32_t sortOrder,
                                             uint32_t creatorAppId, uint32_t consumerAppId, uint32_t page) = 0;
  virtual uint64_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, uint32_t creatorAppId,
                                            uint32_t consumerAppId, uint32_t page) = 0;
  virtual bool SetCloudFileNameFilter(uint64_t query, const char* name) = 0;
  virtual bool SetMatchAnyTag(uint64_t query, bool any) = 0;
  virtual bool SetSearchText(uint64_t query, const char* text) = 0;
  virtual bool SetRankedByTrendDays(uint64_t query, uint32_t days) = 0;
  virtual bool AddRequiredTag(uint64_t query, const char* tag) = 0;
  virtual bool AddExcludedTag(uint64_t query, const char* tag) = 0;
  virtual bool SetReturnLongDescription(uint64_t query, bool on) = 0;
  virtual bool SetReturnTotalOnly(uint64_t query, bool on) = 0;
  virtual bool SetAllowCachedResponse(uint64_t query, uint32_t maxAgeSeconds) = 0;
  // Filters must be set before this. Wait for kUGCQueryCompleted before reading rows.
  virtual ApiCall SendQueryUGCRequest(uint64_t query) = 0;
  // index runs from 0 to returned - 1 of the completed query, and the query must not have been
  // released yet.
  virtual bool GetQueryUGCResult(uint64_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
  // Needed once for each created query handle, also when sending failed, as the library holds its
  // memory until then.
  virtual bool ReleaseQueryUGCRequest(uint64_t query) = 0;
  virtual ApiCall RequestUGCDetails(uint64_t publishedFileId, uint32_t maxAgeSeconds) = 0;
};

// Item state bits.
constexpr uint32_t kStateSubscribed = 1, kStateLegacy = 2, kStateInstalled = 4, kStateNeedsUpdate = 8,
                   kStateDownloading = 16, kStateDownloadPending = 32;

// The exported entry points, resolved by name in this order.
using FnInit = bool (*)();
using FnInitSafe = bool (*)();
using FnClient = Client* (*)();
using FnRunCallbacks = void (*)();
using FnShutdown = void (*)();
using FnGetUser = HUser (*)();
using FnGetPipe = HPipe (*)();
using FnRegisterCallback = void (*)(CCallbackBase* callback, int32_t id);
using FnUnregisterCallback = void (*)(CCallbackBase* callback);
using FnRegisterCallResult = void (*)(CCallbackBase* callback, ApiCall call);
using FnUnregisterCallResult = void (*)(CCallbackBase* callback, ApiCall call);

// Each position pairs with the function pointer type at the same place above: index 0 is FnInit, 2
// FnClient and 10 FnUnregisterCallResult. A lookup by name yields an untyped address, so a swapped
// entry would compile and then be called with the wrong signature.
constexpr const char* kEntryNames[] = {
    "SteamAPI_Init",           "SteamAPI_InitSafe",           "SteamClient",
    "SteamAPI_RunCallbacks",   "SteamAPI_Shutdown",           "SteamAPI_GetHSteamUser",
    "SteamAPI_GetHSteamPipe",  "SteamAPI_RegisterCallback",   "SteamAPI_UnregisterCallback",
    "SteamAPI_RegisterCallResult", "SteamAPI_UnregisterCallResult",
};
// Written by hand, so it must change together with the table above.
constexpr int32_t kEntryCount = 11;

// Interface version texts, in the order they are obtained.
constexpr const char* kInterfaceVersions[] = {
    "SteamUser018",
    "SteamFriends015",
    "SteamUtils007",
    "SteamMatchMaking009",
    "SteamMatchMakingServers002",
    "STEAMUSERSTATS_INTERFACE_VERSION011",
    "STEAMAPPS_INTERFACE_VERSION007",
    "SteamNetworking005",
    "STEAMREMOTESTORAGE_INTERFACE_VERSION013",
    "STEAMSCREENSHOTS_INTERFACE_VERSION002",
    "STEAMHTTP_INTERFACE_VERSION002",
    "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001",
    "SteamController003",
    "STEAMUGC_INTERFACE_VERSION007",
    "STEAMAPPLIST_INTERFACE_VERSION001",
    "STEAMMUSIC_INTERFACE_VERSION001",
    "STEAMMUSICREMOTE_INTERFACE_VERSION001",
    "STEAMHTMLSURFACE_INTERFACE_VERSION_003",
    "STEAMINVENTORY_INTERFACE_V001",
    "STEAMVIDEO_INTERFACE_V001",
};
// Must equal the number of version texts above, whose slots run from 0 to 19.
constexpr int32_t kInterfaceCount = 20;
// Index of "SteamUtils007" in the version table. That slot goes through GetUtilsInterface, which
// has no user argument, so adding a text before it means changing this number.
constexpr int32_t kUtilsSlot = 2;  // the utilities interface takes the pipe only

}  // namespace steamapi
