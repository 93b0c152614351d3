// Steam workshop items: creating and updating, subscriptions, install and download state, downloads,
// and the read list of installed items' folders.
#include <cstring>

#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Steam/Steam_Ops.h"
#include "runner/networking/Steam/Steam_UGCHandler.h"

namespace {

using namespace steamapi;

// Wraps the Steam workshop interface for the game. Plain calls fetch the interface through Ugc()
// and answer with a number. Calls that finish later take a request id, hand Steam's call handle to
// a UGCResultHandler and return the id; when Steam answers, a map builder such as CreateItemMap
// fills an event map that carries the same id. Events that answer no request reach CUGCCallbacks,
// which exists between Steam_UGC_Init and Steam_UGC_Shutdown. Installed items' folders go through
// WhitelistFolder from startup, from the installed event and from UGC_GetItemInstallInfo.
const char* const kNoText = nullptr;  // a map value given as a number
// Limit in bytes on the save prefix and the destination name taken together, tested in
// UGC_Download.
constexpr size_t kMaxDownloadPath = 2047;

UGC* Ugc() { return g_pSteamInterfaces ? g_pSteamInterfaces->ugc() : nullptr; }

// The 32-bit form the log lines give a 64-bit id in.
long Low32(uint64_t id) { return long(int32_t(uint32_t(id))); }

// Each pair is a key, a number and a text; a non-null text is the value, so the 0.0 here is a
// filler. The item id is added separately as a 64-bit integer because a double holds whole numbers
// exactly only up to 2^53. There is no "id" key, since these events answer no request.
int32_t NotificationMap(const char* type, uint64_t id) {
  int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, type);
  DsMap_AddInt64(map, "published_file_id", int64_t(id));
  return map;
}

// Adds an installed item's folder (the file's folder for a legacy item) to the read list once.
void WhitelistFolder(std::string folder, uint32_t state) {
  // For a legacy item Steam reports the path of a file, so the last component is cut off:
  // "/ws/123/item.bin" becomes "/ws/123". A path with no separator becomes empty and is dropped by
  // the next test.
  if (state & kStateLegacy) {
    size_t cut = folder.find_last_of("\\/");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
  }
  // The same folder can arrive several times, at startup, on the installed event and on each
  // UGC_GetItemInstallInfo call, so one that is already covered is skipped. The empty test also
  // protects folder.back() below.
  if (folder.empty() || LoadSave_ReadListCovers(folder)) return;
  DebugConsole("Adding Workshop Item to whitelist: %s\n", folder.c_str());
  LoadSave_AddReadListEntry(folder.back() == '/' ? folder : folder + "/");
}

// The caller must have checked Ugc() first, because the pointer is used here without a test. When
// Steam has no install information for the item, nothing is added.
void WhitelistItem(uint64_t id) {
  UGC* u = Ugc();
  uint32_t state = u->GetItemState(id);
  uint64_t size = 0;
  uint32_t stamp = 0;
  char folder[1024] = {};
  if (u->GetItemInstallInfo(id, &size, folder, sizeof folder, &stamp)) {
    // Forces a terminator in case the path filled the whole buffer, since the conversion to
    // std::string reads up to the first zero.
    folder[sizeof folder - 1] = '\0';
    WhitelistFolder(folder, state);
  }
}

// Receives the events Steam sends without a request from this code. The members register
// themselves with a pointer to this object, so it must stay at one address while it lives; it is
// therefore held on the heap through s_Callbacks.
class CUGCCallbacks {
 private:
  void OnSubscribed(RemoteStoragePublishedFileSubscribed_t* r) {
    // Events about another application's items are dropped here, before anything is logged or
    // posted.
    if (r->appId != Steam_AppId()) return;
    DebugConsole("Steam UGC - an item was subscribed (%ld)\n", Low32(r->publishedFileId));
    Steam_PostMapEvent(NotificationMap("ugc_item_subscribed", r->publishedFileId));
  }
  void OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* r) {
    if (r->appId != Steam_AppId()) return;
    DebugConsole("Steam UGC - an item was unsubscribed (%ld)\n", Low32(r->publishedFileId));
    Steam_PostMapEvent(NotificationMap("ugc_item_unsubscribed", r->publishedFileId));
  }
  void OnInstalled(ItemInstalled_t* r) {
    if (r->appId != Steam_AppId()) return;
    DebugConsole("SteamUGC - an item was installed (%x)\n", uint32_t(r->publishedFileId));
    // The folder is put on the read list before the event is posted, so a game that reacts to the
    // event can already open the item's files. Without the interface the event is still posted.
    if (Ugc()) WhitelistItem(r->publishedFileId);
    Steam_PostMapEvent(NotificationMap("ugc_item_installed", r->publishedFileId));
  }
  CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> subscribed_{this, &CUGCCallbacks::OnSubscribed,
                                                                               kPublishedFileSubscribed};
  CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> unsubscribed_{
      this, &CUGCCallbacks::OnUnsubscribed, kPublishedFileUnsubscribed};
  CCallback<CUGCCallbacks, ItemInstalled_t> installed_{this, &CUGCCallbacks::OnInstalled, kItemInstalled};
};

// Owned by Steam_UGC_Init and Steam_UGC_Shutdown; a second init needs a shutdown before it, or the
// first object would be lost while still registered.
CUGCCallbacks* s_Callbacks = nullptr;

using CCreateItemResultHandler = UGCResultHandler<CreateItemResult_t>;
using CSubmitItemUpdateResultHandler = UGCResultHandler<SubmitItemUpdateResult_t>;
using CSubscribeItemResultHandler = UGCResultHandler<RemoteStorageSubscribePublishedFileResult_t>;
using CUnsubscribeItemResultHandler = UGCResultHandler<RemoteStorageUnsubscribePublishedFileResult_t>;
using CUGCDownloadResultHandler = UGCResultHandler<RemoteStorageDownloadUGCResult_t>;

// Builds the keys shared by the answers to requests. "id" lets the game match the event to the
// number it got when it made the call. A Steam result of 9 is stored as 9, but as 0 when ioFailure
// is set. The leading 3 must equal the number of key, number, text groups that follow.
int32_t ResultMap(const char* type, int32_t id, int32_t result, bool ioFailure) {
  return DsMap_CreateFromPairs(3, "id", double(id), kNoText, "event_type", 0.0, type, "result",
                               UGC_ResultCode(result, ioFailure), kNoText);
}

// The published_file_id reported here is what the game passes to UGC_StartItemUpdate to fill the
// new item. The unnamed string is there to fit the BuildMap signature.
int32_t CreateItemMap(int32_t id, const CreateItemResult_t& r, bool io, const std::string&) {
  int32_t map = ResultMap("ugc_create_item", id, r.result, io);
  DsMap_AddReal(map, "legal_agreement_required", r.agreementRequired ? 1 : 0);
  DsMap_AddInt64(map, "published_file_id", int64_t(r.publishedFileId));
  return map;
}

// Carries no item id, so the game has to tie the answer to its item through the request id.
int32_t SubmitMap(int32_t id, const SubmitItemUpdateResult_t& r, bool io, const std::string&) {
  int32_t map = ResultMap("ugc_update_item", id, r.result, io);
  DsMap_AddReal(map, "legal_agreement_required", r.agreementRequired ? 1 : 0);
  return map;
}

int32_t SubscribeMap(int32_t id, const RemoteStorageSubscribePublishedFileResult_t& r, bool io, const std::string&) {
  int32_t map = ResultMap("ugc_subscribe_item", id, r.result, io);
  DsMap_AddInt64(map, "published_file_id", int64_t(r.publishedFileId));
  return map;
}

int32_t UnsubscribeMap(int32_t id, const RemoteStorageUnsubscribePublishedFileResult_t& r, bool io,
                       const std::string&) {
  int32_t map = ResultMap("ugc_unsubscribe_item", id, r.result, io);
  DsMap_AddInt64(map, "published_file_id", int64_t(r.publishedFileId));
  return map;
}

int32_t DownloadMap(int32_t id, const RemoteStorageDownloadUGCResult_t& r, bool io, const std::string& dest) {
  int32_t map = ResultMap("ugc_download", id, r.result, io);
  // The file name is a fixed array that may have no terminator when full. The buffer is one byte
  // longer and zeroed, so copying the whole field still leaves a terminated string.
  char original[sizeof r.fileName + 1] = {};
  std::memcpy(original, r.fileName, sizeof r.fileName);
  DsMap_AddString(map, "original_filename", original);
  // This is the name the game passed to UGC_Download, without the save prefix.
  DsMap_AddString(map, "dest_filename", dest.c_str());
  DsMap_AddInt64(map, "ugc_handle", int64_t(r.file));
  return map;
}

// Clears a map the game named; false (after the missing-structure report) when there is none.
bool ClearMap(int32_t map) {
  // Existence is noted before the clear, and the clear runs even for a missing map because that
  // call makes the report. The 1 asks for a map, as the 2 in UGC_GetSubscribedItems asks for a
  // list.
  bool exists = Ds_Exists(map, 1);
  DsMap_Clear(map);
  return exists;
}

const char* UpdateStatusText(int32_t status) {
  static const char* const kTexts[] = {"Invalid", "PreparingConfig", "PreparingContent", "UploadingContent",
                                       "UploadingPreviewFile", "CommittingChanges"};
  // The bound 5 is the last index of the six texts and must grow with the table. Status 3 gives
  // "UploadingContent", while 6 or -1 gives "unknown".
  return status >= 0 && status <= 5 ? kTexts[status] : "unknown";
}

// A download destination stays inside the save area: no absolute names, "..", or backslashes.
bool SafeDestination(const std::string& name) {
  // The colon test refuses names with a drive letter, such as "C:x", which do not start with a
  // slash.
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
    return false;
  size_t i = 0;
  // Tests one path component at a time. For "a/../b" the first pass sees "a", the second sees ".."
  // and refuses; "a..b" is a single component and passes. The loop ends because the last component
  // sets i to size + 1.
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    if (name.compare(i, j - i, "..") == 0 && j - i == 2) return false;
    i = j + 1;
  }
  return true;
}

double Accepted(bool ok) { return ok ? 1 : 0; }

}  // namespace

void Steam_UGC_Init() {
  // Created before the interface is tested, so the object exists even when init stops early;
  // Steam_UGC_Shutdown deletes it in either case.
  s_Callbacks = new CUGCCallbacks;
  User* user = g_pSteamInterfaces ? g_pSteamInterfaces->user() : nullptr;
  if (user && user->BLoggedOn()) DebugConsole("Logged in steam user id %ld\n", Low32(user->GetSteamID()));
  UGC* u = Ugc();
  if (!u) {
    DebugConsole("SteamUGC is NULL, stopping init\n");
    return;
  }
  uint32_t n = u->GetNumSubscribedItems();
  DebugConsole("Found %d subscribed items\n", int32_t(n));
  if (n == 0) return;
  std::vector<uint64_t> ids(n);
  uint32_t got = u->GetSubscribedItems(ids.data(), n);
  // Covers items installed before this run, which need not raise an installed event now. The
  // number of items may change between the two Steam calls, so the loop stops at the smaller of
  // got and n.
  for (uint32_t i = 0; i < got && i < n; ++i) WhitelistItem(ids[i]);
}

void Steam_UGC_Shutdown() {
  delete s_Callbacks;
  s_Callbacks = nullptr;
}

// Returns the request id at once, or -1 without the interface; the outcome comes later as
// "ugc_create_item". The handler deletes itself after posting. If Steam gives no call handle,
// Start deletes it and no event follows, although an id was returned. The other calls that return
// a request id work the same way.
double UGC_CreateItem(uint32_t consumerAppId, int32_t fileType) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CCreateItemResultHandler::Start(Ugc()->CreateItem(consumerAppId, fileType),
                                  new CCreateItemResultHandler(id, kCreateItemResult, CreateItemMap));
  return id;
}

// The returned handle goes to the UGC_SetItem functions and finally to UGC_SubmitItemUpdate, which
// sends the collected changes. The cast keeps all 64 bits, so the handle survives the trip through
// the game unchanged.
int64_t UGC_StartItemUpdate(uint32_t appId, uint64_t publishedFileId) {
  if (!Ugc()) return 0;
  return int64_t(Ugc()->StartItemUpdate(appId, publishedFileId));
}

double UGC_SetItemTitle(uint64_t update, const char* title) { return Ugc() && Ugc()->SetItemTitle(update, title) ? 1 : 0; }
double UGC_SetItemDescription(uint64_t update, const char* text) {
  if (!Ugc()) return 0;
  return Accepted(Ugc()->SetItemDescription(update, text));
}
double UGC_SetItemVisibility(uint64_t update, int32_t visibility) {
  if (!Ugc()) return 0;
  return Accepted(Ugc()->SetItemVisibility(update, visibility));
}

double UGC_SetItemTags(uint64_t update, const std::vector<const char*>& tags) {
  if (!Ugc()) return 0;
  // The copy gives an array of pointers that is not const for the Steam structure. The tag texts
  // themselves are not copied and must stay valid during the call.
  std::vector<const char*> texts = tags;
  SteamStringArray array{texts.data(), int32_t(texts.size())};
  return Accepted(Ugc()->SetItemTags(update, &array));
}

double UGC_SetItemContent(uint64_t update, const char* folder) {
  if (!Ugc()) return 0;
  std::string path = LoadSave_SaveFileName(folder);
  // The save area is tried first and the bundle second, so a folder present in both is taken from
  // the save area. If neither holds it, the function returns 0 and the update is left untouched.
  if (path.empty() || !zb::sys::DirectoryExists(path)) path = LoadSave_BundleFileName(folder);
  if (path.empty() || !zb::sys::DirectoryExists(path)) {
    DebugConsole("ERROR:failed to find content directory %s\n", folder);
    return 0;
  }
  DebugConsole("Found content directory: %s\n", path.c_str());
  bool ok = Ugc()->SetItemContent(update, path.c_str());
  DebugConsole("SetItemContent result=%d\n", ok ? 1 : 0);
  return Accepted(ok);
}

double UGC_SetItemPreview(uint64_t update, const char* file) {
  if (!Ugc()) return 0;
  std::string path;
  // Same order as for content: a preview file in the save area wins over one of the same name in
  // the bundle. An empty path afterwards means neither has it.
  if (LoadSave_SaveFileExists(file)) path = LoadSave_SaveFileName(file);
  else if (LoadSave_BundleFileExists(file)) path = LoadSave_BundleFileName(file);
  if (path.empty()) {
    DebugConsole("ERROR:failed to find preview file %s\n", file);
    return 0;
  }
  DebugConsole("found preview file: %s\n", path.c_str());
  bool ok = Ugc()->SetItemPreview(update, path.c_str());
  DebugConsole("SetItemPreview result=%d\n", ok ? 1 : 0);
  return Accepted(ok);
}

double UGC_SubmitItemUpdate(uint64_t update, const char* changeNote) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CSubmitItemUpdateResultHandler::Start(Ugc()->SubmitItemUpdate(update, changeNote),
                                        new CSubmitItemUpdateResultHandler(id, kSubmitItemUpdateResult, SubmitMap));
  return id;
}

// Returns 1 whenever the interface exists, even if no map could be filled; the state of the update
// is in status_code. A negative map number skips the report altogether.
double UGC_GetItemUpdateProgress(uint64_t update, int32_t map) {
  if (!Ugc()) return 0;
  uint64_t processed = 0, total = 0;
  int32_t status = Ugc()->GetItemUpdateProgress(update, &processed, &total);
  if (map >= 0 && ClearMap(map)) {
    DsMap_AddReal(map, "status_code", status);
    DsMap_AddString(map, "status_string", UpdateStatusText(status));
    DsMap_AddReal(map, "bytes_processed", double(processed));
    DsMap_AddReal(map, "bytes_total", double(total));
  }
  return 1;
}

// The answer is "ugc_subscribe_item" with the request id. It is separate from
// "ugc_item_subscribed", which CUGCCallbacks posts without an id.
double UGC_SubscribeItem(uint64_t publishedFileId) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CSubscribeItemResultHandler::Start(Ugc()->SubscribeItem(publishedFileId),
                                     new CSubscribeItemResultHandler(id, kRemoteStorageSubscribeResult, SubscribeMap));
  return id;
}

double UGC_UnsubscribeItem(uint64_t publishedFileId) {
  if (!Ugc()) return -1;
  int32_t id = Async_TakeRequestId();
  CUnsubscribeItemResultHandler::Start(
      Ugc()->UnsubscribeItem(publishedFileId),
      new CUnsubscribeItemResultHandler(id, kRemoteStorageUnsubscribeResult, UnsubscribeMap));
  return id;
}

double UGC_GetNumSubscribedItems() { return double(Ugc()->GetNumSubscribedItems()); }

double UGC_GetSubscribedItems(int32_t list) {
  if (!Ugc()) return 0;
  uint32_t n = Ugc()->GetNumSubscribedItems();
  if (list < 0) return 0;
  bool exists = Ds_Exists(list, 2);
  // Cleared before the count is looked at, so a game with no subscriptions gets an empty list and
  // not the ids of an earlier call.
  DsList_Clear(list);
  if (!exists || n == 0) return 0;
  std::vector<uint64_t> ids(n);
  uint32_t got = Ugc()->GetSubscribedItems(ids.data(), n);
  for (uint32_t i = 0; i < got && i < n; ++i) DsList_AddInt64(list, int64_t(ids[i]));
  return double(got);
}

double UGC_GetItemInstallInfo(uint64_t publishedFileId, int32_t map) {
  if (!Ugc()) return 0;
  UGC* u = Ugc();
  uint32_t state = u->GetItemState(publishedFileId);
  uint64_t size = 0;
  uint32_t stamp = 0;
  char folder[512] = {};
  bool ok = u->GetItemInstallInfo(publishedFileId, &size, folder, sizeof folder, &stamp);
  folder[sizeof folder - 1] = '\0';
  // ClearMap stands before ok on purpose: when Steam has no install information the map ends up
  // empty, with no values left from another item.
  if (map >= 0 && ClearMap(map) && ok) {
    DsMap_AddReal(map, "size_on_disk", double(size));
    DsMap_AddReal(map, "legacy_item", (state & kStateLegacy) ? 1 : 0);
    DsMap_AddString(map, "folder", folder);
  }
  // Runs whatever the map argument is, so asking for an item's install information also makes its
  // folder readable.
  if (ok) WhitelistFolder(folder, state);
  return Accepted(ok);
}

double UGC_GetItemUpdateInfo(uint64_t publishedFileId, int32_t map) {
  if (!Ugc()) return 0;
  UGC* u = Ugc();
  uint64_t downloaded = 0, total = 0;
  bool ok = u->GetItemDownloadInfo(publishedFileId, &downloaded, &total);
  // The state is a set of bits, so several of the flags below can be 1 together, for example
  // is_installed and needs_update. As above, the map is emptied even when Steam reports no
  // download information.
  uint32_t state = u->GetItemState(publishedFileId);
  if (map >= 0 && ClearMap(map) && ok) {
    DsMap_AddReal(map, "needs_update", (state & kStateNeedsUpdate) ? 1 : 0);
    DsMap_AddReal(map, "is_downloading", (state & kStateDownloading) ? 1 : 0);
    DsMap_AddReal(map, "bytes_downloaded", double(downloaded));
    DsMap_AddReal(map, "bytes_total", double(total));
    DsMap_AddReal(map, "is_legacy", (state & kStateLegacy) ? 1 : 0);
    DsMap_AddReal(map, "is_download_pending", (state & kStateDownloadPending) ? 1 : 0);
    DsMap_AddReal(map, "is_installed", (state & kStateInstalled) ? 1 : 0);
  }
  return Accepted(ok);
}

double UGC_Download(uint64_t content, const char* destination) {
  std::string prefix = GetSavePrePend();
  std::string path = prefix + destination;
  // An empty prefix is refused because the path would then not be tied to the save area. With a
  // 40-byte prefix, a 2007-byte name gives 2047 and passes, and one byte more is refused.
  if (prefix.empty() || !SafeDestination(destination) || path.size() > kMaxDownloadPath) {
    DebugConsole("ERROR: refused download destination %s\n", destination);
    return -1;
  }
  int32_t id = Async_TakeRequestId();
  RemoteStorage* storage = g_pSteamInterfaces->remoteStorage();
  // A call handle of 0 stands for missing storage; Start then drops the handler and no event is
  // posted.
  ApiCall call = storage ? storage->UGCDownloadToLocation(content, path.c_str(), 0) : 0;
  CUGCDownloadResultHandler::Start(
      call, new CUGCDownloadResultHandler(id, kRemoteStorageDownloadUGCResult, DownloadMap, destination));
  return id;
}
