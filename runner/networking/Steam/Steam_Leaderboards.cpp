// Steam leaderboards: the name-to-handle table, queued uploads and downloads, and their asynchronous events.
#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Support/Encoding.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Steam/Steam_Callbacks.h"
#include "runner/networking/Steam/Steam_Ops.h"

namespace {

using namespace steamapi;

// Lets game code create, upload to and download from leaderboards by name, although Steam works
// with handles that arrive later. A request for a known board is sent at once; otherwise it waits
// in s_Pending while a find runs, and the find's result either sends the waiting requests or drops
// them. Each call to Steam has a heap handler that deletes itself when its final result arrives.
// Uploads report through a posted map event, downloads through a request record that
// DownloadProcess turns into a map. Leaderboard_Start prepares the shared tables and
// Leaderboard_Stop empties them.
constexpr size_t kNameMax = 127;  // a name field holds 127 characters and the terminator
constexpr int32_t kMaxEntries = 100;
constexpr int32_t kMaxDetails = 64;
// Equals kMaxDetails words of 4 bytes (64 * 4 = 256), so the two limits must change together.
constexpr int32_t kMaxDetailBytes = 256;
// The typed constant makes sure a real pointer is passed, even through a variable argument list,
// where a bare 0 would go as an int.
const char* const kNoText = nullptr;  // a map value given as a number

// While found is false the find is still under way and handle means nothing. A board that turns
// out not to exist loses its record, so a later request starts a new find.
struct LeaderboardRecord {
  uint64_t handle = 0;
  std::string name;
  bool found = false;
  bool createRequested = false;
};

// Entry i and details i belong together. The details alone take 100 * 65 * 4 = 26000 bytes, so
// this belongs on the heap, inside its request.
struct LeaderboardDownloadBuffer {
  uint64_t handle = 0;
  char name[kNameMax + 1] = {};
  int32_t count = 0;
  LeaderboardEntry_t entries[kMaxEntries] = {};
  struct {
    int32_t count;
    int32_t words[kMaxDetails];
  } details[kMaxEntries] = {};
};

// The asynchronous request record of one download; the list owns it once it is posted.
struct LeaderboardDownloadRequest : HTTP_REQ_CONTEXT {
  // Negative means failure and is all that DownloadProcess tests; a filled record is posted with
  // 1.
  int32_t resultCode = 0;
  LeaderboardDownloadBuffer data;
};

// Holds everything needed to send the request later. The name is the fitted one, so that it
// compares equal to the table's key.
struct QueuedLeaderboardRequest {
  std::string name;
  int32_t kind = 0;  // 0 download, 1 upload
  int32_t requestType = 0;
  int32_t score = 0;
  int32_t rangeStart = 0, rangeEnd = 0;
  int32_t requestId = -1;  // download: its request record's id
  int32_t postId = 0;
  std::vector<int32_t> details;
};

std::vector<LeaderboardRecord> s_Table;
std::list<QueuedLeaderboardRequest> s_Pending;  // newest first
// Entries are added and erased under Http_Mutex. Erasing one does not free the record, which
// belongs to the asynchronous list.
std::map<int32_t, LeaderboardDownloadRequest*> s_Downloads;  // records not yet posted, by id
int32_t s_NextPostId = 1;

// The send functions use the result without a test, so the public functions check LoggedOn before
// they get that far.
UserStats* Stats() { return g_pSteamInterfaces ? g_pSteamInterfaces->userStats() : nullptr; }

// Every public function fits the name before using it as a key, so names that agree in their first
// 127 bytes share one board. Null becomes the empty name.
std::string FitName(const char* name) {
  std::string s = name ? name : "";
  if (s.size() > kNameMax) s.resize(kNameMax);
  return s;
}

// The pointer is good only until a record is added or removed, since both can move the elements.
LeaderboardRecord* FindRecord(const std::string& name) {
  for (LeaderboardRecord& r : s_Table)
    if (r.name == name) return &r;
  return nullptr;
}

void RemoveRecord(const std::string& name) {
  for (size_t i = 0; i < s_Table.size(); ++i)
    if (s_Table[i].name == name) {
      // The last record fills the gap, so removal does not keep the table's order.
      s_Table[i] = s_Table.back();
      s_Table.pop_back();
      return;
    }
}

LeaderboardRecord* AddRecord(const std::string& name) {
  // Grows in steps of 64, one record before the table is full: with capacity 64 and 63 records, 63
  // + 1 >= 64 reserves 128.
  if (s_Table.size() + 1 >= s_Table.capacity()) s_Table.reserve(s_Table.capacity() + 64);
  s_Table.push_back(LeaderboardRecord{0, name, false, false});
  return &s_Table.back();
}

std::string BoardName(uint64_t handle) {
  UserStats* s = Stats();
  const char* n = s ? s->GetLeaderboardName(handle) : nullptr;
  return n ? n : "";
}

// Logged on, with the user-stats interface to talk to.
bool LoggedOn() {
  User* u = g_pSteamInterfaces ? g_pSteamInterfaces->user() : nullptr;
  return u && Stats() && u->BLoggedOn();
}

// Hands a download record to the asynchronous stage with its result code.
void PostDownload(LeaderboardDownloadRequest* r, int32_t code) {
  // The lock keeps the asynchronous stage from seeing a half-updated record. Once it is released
  // the record may be processed, so callers must not touch it after this returns.
  std::lock_guard<std::mutex> lock(Http_Mutex());
  r->resultCode = code;
  r->status = 7;
  s_Downloads.erase(r->id);
}

class CLeaderboardUploadHandler : public SteamHandler {
 public:
  explicit CLeaderboardUploadHandler(int32_t postId) : postId_(postId) {}
  void Start(ApiCall call) { result_.Set(call, this, &CLeaderboardUploadHandler::OnResult); }

 private:
  void OnResult(LeaderboardScoreUploaded_t* r, bool ioFailure);
  int32_t postId_;
  CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> result_{kLeaderboardScoreUploaded};
};

class CLeaderboardDownloadHandler : public SteamHandler {
 public:
  explicit CLeaderboardDownloadHandler(int32_t requestId) : requestId_(requestId) {}
  void Start(ApiCall call) { result_.Set(call, this, &CLeaderboardDownloadHandler::OnResult); }

 private:
  void OnResult(LeaderboardScoresDownloaded_t* r, bool ioFailure);
  void Fill(LeaderboardDownloadRequest* request, const LeaderboardScoresDownloaded_t& r);
  // An id and not a pointer, because the record may already have been posted by the time the
  // result comes; OnResult looks it up again.
  int32_t requestId_;
  CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> result_{kLeaderboardScoresDownloaded};
};

class CLeaderboardFindHandler : public SteamHandler {
 public:
  CLeaderboardFindHandler(std::string name, bool create, int32_t sortMethod, int32_t displayType)
      : name_(std::move(name)), create_(create), sortMethod_(sortMethod), displayType_(displayType) {}
  // Sends the find (or find-or-create) and waits for its result.
  void Send();

 private:
  void OnResult(LeaderboardFindResult_t* r, bool ioFailure);
  std::string name_;
  bool create_;
  int32_t sortMethod_, displayType_;
  CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> result_{kLeaderboardFindResult};
};

void SendUpload(uint64_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details, int32_t postId) {
  auto* h = new CLeaderboardUploadHandler(postId);
  // Without attached words Steam gets a null pointer and a count of 0.
  h->Start(Stats()->UploadLeaderboardScore(handle, method, score, details.empty() ? nullptr : details.data(),
                                           int32_t(details.size())));
}

void SendDownload(uint64_t handle, int32_t requestId, int32_t type, int32_t start, int32_t end) {
  auto* h = new CLeaderboardDownloadHandler(requestId);
  h->Start(Stats()->DownloadLeaderboardEntries(handle, type, start, end));
}

// Sends, newest first, every queued request whose leaderboard is now known.
void SendPending() {
  // Goes through the queue for all boards, not just the one just found. Erasing returns the next
  // element, so only the skipping branch advances the iterator.
  for (auto it = s_Pending.begin(); it != s_Pending.end();) {
    LeaderboardRecord* rec = FindRecord(it->name);
    if (!rec || !rec->found) {
      ++it;
      continue;
    }
    std::string name = BoardName(rec->handle);
    if (it->kind == 0) {
      DebugConsole("Sending queued LB get: %s, %d, %d, %d, %d \n", name.c_str(), it->requestId, it->requestType,
                   it->rangeStart, it->rangeEnd);
      SendDownload(rec->handle, it->requestId, it->requestType, it->rangeStart, it->rangeEnd);
    } else {
      DebugConsole("Sending queued LB post: %s, %d \n", name.c_str(), it->score);
      SendUpload(rec->handle, 1, it->score, it->details, it->postId);
    }
    it = s_Pending.erase(it);
  }
}

// Drops the queued requests of a board that does not exist; downloads report status -1.
void FailPending(const std::string& name) {
  for (auto it = s_Pending.begin(); it != s_Pending.end();) {
    if (it->name != name) {
      ++it;
      continue;
    }
    // Only downloads have a record to report through; a dropped upload raises no event.
    if (it->kind == 0) {
      auto d = s_Downloads.find(it->requestId);
      if (d != s_Downloads.end()) PostDownload(d->second, -1);
    }
    it = s_Pending.erase(it);
  }
}

void CLeaderboardFindHandler::Send() {
  UserStats* s = Stats();
  ApiCall call = create_ ? s->FindOrCreateLeaderboard(name_.c_str(), sortMethod_, displayType_)
                         : s->FindLeaderboard(name_.c_str());
  result_.Set(call, this, &CLeaderboardFindHandler::OnResult);
}

void CLeaderboardFindHandler::OnResult(LeaderboardFindResult_t* r, bool ioFailure) {
  LeaderboardRecord* rec = FindRecord(name_);
  if (!rec) {
    DebugConsole("ERROR: failed to find entry for leaderboard: %s\n", name_.c_str());
    delete this;
    return;
  }
  if (ioFailure) {
    DebugConsole("IO Error finding leaderboard \"%s\" - retrying\n", name_.c_str());
    // The handler stays alive and reuses its stored name and options. The record remains unfound,
    // so queued requests keep waiting.
    Send();
    return;
  }
  if (r->found) {
    DebugConsole("found leaderboard: %s\n", name_.c_str());
    // The handle and the flag must be set before SendPending, which reads both from the table.
    rec->handle = r->leaderboard;
    rec->found = true;
    SendPending();
  } else {
    DebugConsole("Failed to find leaderboard \"%s\"\n", name_.c_str());
    FailPending(name_);
    RemoveRecord(name_);
  }
  // The call result cleared its call id before invoking the handler, so the destructor has nothing
  // left to unregister. No member may be used after this.
  delete this;
}

void CLeaderboardUploadHandler::OnResult(LeaderboardScoreUploaded_t* r, bool ioFailure) {
  std::string name = BoardName(r->leaderboard);
  bool success = r->success && !ioFailure;
  if (ioFailure) DebugConsole("IO Error uploading score %d to \"%s\"\n", r->score, name.c_str());
  else if (!r->success) DebugConsole("Failed to upload score %d to \"%s\"\n", r->score, name.c_str());
  else if (r->changed) DebugConsole("uploaded score %d to lb %s - score was updated\n", r->score, name.c_str());
  else DebugConsole("uploaded score %d to lb %s - score was not updated\n", r->score, name.c_str());
  // The post_id matches the value Leaderboard_Upload returned. A score that Steam accepted without
  // changing the board gives success 1 and updated 0.
  int32_t map = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name.c_str(),
                                      "success", success ? 1.0 : 0.0, kNoText, "updated",
                                      success && r->changed ? 1.0 : 0.0, kNoText, "post_id", double(postId_), kNoText,
                                      "score", double(r->score), kNoText);
  Steam_PostMapEvent(map);
  delete this;
}

void CLeaderboardDownloadHandler::Fill(LeaderboardDownloadRequest* request, const LeaderboardScoresDownloaded_t& r) {
  LeaderboardDownloadBuffer& b = request->data;
  // A result with 250 entries is cut to 100, the size of the arrays.
  b.count = std::clamp(r.count, 0, kMaxEntries);
  b.handle = r.leaderboard;
  std::string name = BoardName(r.leaderboard);
  std::snprintf(b.name, sizeof b.name, "%s", name.c_str());
  DebugConsole("got scores for lb:%s %d entries\n", b.name, b.count);
  for (int32_t i = 0; i < b.count; ++i) {
    b.details[i].count = 0;
    // An entry that cannot be fetched keeps a detail count of 0. The entry may report more details
    // than were asked for, so the count is limited to the words stored.
    if (Stats()->GetDownloadedLeaderboardEntry(r.entries, i, &b.entries[i], b.details[i].words, kMaxDetails))
      b.details[i].count = std::clamp(b.entries[i].details, 0, kMaxDetails);
  }
}

void CLeaderboardDownloadHandler::OnResult(LeaderboardScoresDownloaded_t* r, bool ioFailure) {
  auto d = s_Downloads.find(requestId_);
  if (d == s_Downloads.end()) {
    DebugConsole("ERROR: failed to identify context for leaderboard download result\n");
    delete this;
    return;
  }
  LeaderboardDownloadRequest* request = d->second;
  if (ioFailure) {
    DebugConsole("Download leaderboard scores: IO Failure\n");
    PostDownload(request, -1);
  } else {
    // Filling comes before posting, because posting gives the record away.
    Fill(request, *r);
    PostDownload(request, 1);
  }
  delete this;
}

// A persona name inside the entries text: a backslash before every double quote and backslash.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

// Gives, for example, { "name":"Ann" , "score":120 , "rank":3 }, with a base64 "data" field added
// when the entry has details.
std::string EntryLine(const LeaderboardDownloadBuffer& b, int32_t i) {
  Friends* friends = g_pSteamInterfaces ? g_pSteamInterfaces->friends() : nullptr;
  const LeaderboardEntry_t& e = b.entries[i];
  std::string name = Escaped(friends ? friends->GetFriendPersonaName(e.user) : "");
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " , \"score\":%d , \"rank\":%d", e.score, e.globalRank);
  std::string line = "{ \"name\":\"" + name + "\"" + numbers;
  int32_t words = b.details[i].count;
  if (words <= 0) return line + " }";
  uint32_t bytes = uint32_t(words) * 4;
  // Base64 writes 4 characters for every 3 bytes begun, plus the terminator: 2 words are 8 bytes,
  // so 4 * 3 + 1 = 13.
  std::vector<char> text(4 * ((bytes + 2) / 3) + 1);
  Base64Encode(reinterpret_cast<const uint8_t*>(b.details[i].words), bytes, text.data());
  return line + ", \"data\":\"" + text.data() + "\" }";
}

int32_t DownloadProcess(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
  auto* r = static_cast<LeaderboardDownloadRequest*>(request);
  // A failed download still sets all six keys, but lb_name and entries are then the number 0 and
  // not text.
  if (r->resultCode < 0) {
    *mapId = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", double(r->id), kNoText,
                                   "status", -1.0, kNoText, "lb_name", 0.0, kNoText, "num_entries", 0.0, kNoText,
                                   "entries", 0.0, kNoText);
    return 69;
  }
  const LeaderboardDownloadBuffer& b = r->data;
  std::string text = "{\n\"entries\": [\n";
  // The comma goes between entries only, so an empty download still gives a well-formed list.
  for (int32_t i = 0; i < b.count; ++i) text += EntryLine(b, i) + (i + 1 < b.count ? ",\n" : "\n");
  text += "]}";
  *mapId = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", double(r->id), kNoText, "status",
                                 0.0, kNoText, "lb_name", 0.0, b.name, "num_entries", double(b.count), kNoText,
                                 "entries", 0.0, text.c_str());
  return 69;
}

// The handle of a known board; otherwise starts the find once and gives none.
bool Lookup(const std::string& name, uint64_t* handle) {
  // A record that is not yet found means a find is already running, so the caller just queues its
  // request. A new record is added before Send, because the find's result looks for it.
  LeaderboardRecord* rec = FindRecord(name);
  if (rec) {
    *handle = rec->handle;
    return rec->found;
  }
  AddRecord(name);
  (new CLeaderboardFindHandler(name, false, 0, 0))->Send();
  return false;
}

// The attached words of an upload: the buffer's bytes up to its position, at most 256.
std::vector<int32_t> DetailWords(int32_t bufferIndex) {
  std::vector<int32_t> words;
  if (bufferIndex < 0) return words;
  Buffer_Standard* buffer = Buffer_Get(bufferIndex);
  if (!buffer) {
    DebugConsole("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
    return words;
  }
  // Only bytes before the buffer's position count, so game code must leave the position behind the
  // data it wants sent.
  int32_t bytes = std::clamp(buffer->m_Position, 0, buffer->m_Size);
  if (bytes > kMaxDetailBytes) {
    DebugConsole("steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", bytes);
    bytes = kMaxDetailBytes;
  }
  uint8_t area[kMaxDetailBytes] = {};
  if (bytes > 0) std::memcpy(area, buffer->m_Data, size_t(bytes));
  // Rounds up to whole words; 5 bytes give 2 words, the last three bytes being zero from the
  // cleared area.
  words.resize(size_t((bytes + 3) / 4));
  std::memcpy(words.data(), area, words.size() * 4);
  return words;
}

}  // namespace

void Leaderboard_Start() {
  s_Table.clear();
  s_Table.reserve(64);
  s_Pending.clear();
  s_NextPostId = 1;
}

// PostDownload erases each record from the map, which is what ends the loop.
void Leaderboard_Stop() {
  // Downloads still waiting report a failure if the asynchronous stage runs again.
  while (!s_Downloads.empty()) PostDownload(s_Downloads.begin()->second, -1);
  s_Table.clear();
  s_Table.shrink_to_fit();
  s_Pending.clear();
}

double Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType) {
  if (!LoggedOn()) {
    DebugConsole("Create leaderboard failed: must be logged on\n");
    return 0;
  }
  std::string n = FitName(name);
  LeaderboardRecord* rec = FindRecord(n);
  // A plain find does not count as a create request, so a board first met through an upload can
  // still be created while that find runs.
  if (rec && (rec->found || rec->createRequested)) return 1;
  if (!rec) rec = AddRecord(n);
  rec->createRequested = true;
  (new CLeaderboardFindHandler(n, true, sortMethod, displayType))->Send();
  return 1;
}

double Leaderboard_Upload(const char* name, double score, int32_t bufferIndex, bool force) {
  if (!LoggedOn()) {
    DebugConsole("Upload score failed: must be logged on\n");
    return -1;
  }
  // The fraction is dropped: 12.9 is uploaded as 12.
  int32_t value = int32_t(score);
  // The bytes are copied now, so a queued upload does not depend on the buffer later.
  std::vector<int32_t> details = DetailWords(bufferIndex);
  std::string n = FitName(name);
  uint64_t handle = 0;
  int32_t postId = s_NextPostId++;
  if (Lookup(n, &handle)) {
    SendUpload(handle, force ? 2 : 1, value, details, postId);
  } else {
    QueuedLeaderboardRequest q;
    q.name = n;
    q.kind = 1;
    q.score = value;
    q.postId = postId;
    q.details = std::move(details);
    s_Pending.push_front(std::move(q));
  }
  return postId;
}

double Leaderboard_Download(const char* name, int32_t requestType, int32_t start, int32_t end) {
  if (!LoggedOn()) {
    DebugConsole("Download scores failed: must be logged on\n");
    return -1;
  }
  auto* record = new LeaderboardDownloadRequest;
  record->process = DownloadProcess;
  record->id = Async_TakeRequestId();
  {
    std::lock_guard<std::mutex> lock(Http_Mutex());
    // The record must be in the map before anything is sent, since both the result handler and
    // FailPending find it by id.
    s_Downloads[record->id] = record;
  }
  Async_LinkRequest(record, false);
  int32_t id = record->id;
  std::string n = FitName(name);
  uint64_t handle = 0;
  if (Lookup(n, &handle)) {
    SendDownload(handle, id, requestType, start, end);
  } else {
    QueuedLeaderboardRequest q;
    q.name = n;
    q.kind = 0;
    q.requestType = requestType;
    q.rangeStart = start;
    q.rangeEnd = end;
    q.requestId = id;
    s_Pending.push_front(std::move(q));
  }
  // This id comes back as "id" in the event, even when the board is not found.
  return id;
}
