// Steam cloud files: writing, reading, sizes and quota, sharing, and publishing a cloud file to the workshop.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"
#include "runner/networking/Steam/Steam_Callbacks.h"
#include "runner/networking/Steam/Steam_Ops.h"

namespace {

using namespace steamapi;

// Waits for the answer to the final publish call. One object lives from module start to shutdown,
// unlike the share handlers, which delete themselves after one answer.
class RemoteStorageCallbacks {
 public:
  void Start(ApiCall call) { result_.Set(call, this, &RemoteStorageCallbacks::OnPublished); }

 private:
  void OnPublished(RemoteStoragePublishFileResult_t* r, bool ioFailure);
  CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> result_{kRemoteStoragePublishFileResult};
};

// The single publish under way. The strings are copies because the publish call is made in a later
// callback, when the caller's pointers may no longer be valid.
struct PublishState {
  bool inProgress = false;
  bool shareFailed = false;
  int32_t sharesPending = 0;
  std::string file, preview, title, description;
};

RemoteStorageCallbacks* s_Publish = nullptr;
PublishState s_State;

// Null before start-up, and also after it if the interface table was cut short, so callers test it
// each time.
RemoteStorage* Storage() { return g_pSteamInterfaces ? g_pSteamInterfaces->remoteStorage() : nullptr; }

bool LoggedOn() {
  User* u = g_pSteamInterfaces ? g_pSteamInterfaces->user() : nullptr;
  return u && u->BLoggedOn();
}

void RemoteStorageCallbacks::OnPublished(RemoteStoragePublishFileResult_t* r, bool ioFailure) {
  if (r->result == kResultOK && !ioFailure) DebugConsole("workshop publish success\n");
  else DebugConsole("Error publishing to workshop - error code %d\n", r->result);
  // Cleared on success and on error alike, so that another publish can start.
  s_State.inProgress = false;
}

// Logs a share's result; true when it succeeded.
bool ShareSucceeded(const RemoteStorageFileShareResult_t& r, bool ioFailure, const char* ioText) {
  // Tested before the result code, which carries no answer when the call itself failed.
  if (ioFailure) {
    DebugConsole("%s", ioText);
    return false;
  }
  if (r.result == kResultOK) {
    DebugConsole("File share success\n");
    return true;
  }
  DebugConsole("File share failed with error: %d\n", r.result);
  return false;
}

// Made with new and left alone: it deletes itself after its answer, or Steam_FreeLiveHandlers
// deletes it at shutdown.
class CFileShareResultHandler : public SteamHandler {
 public:
  void Start(ApiCall call) { result_.Set(call, this, &CFileShareResultHandler::OnResult); }

 private:
  void OnResult(RemoteStorageFileShareResult_t* r, bool ioFailure) {
    ShareSucceeded(*r, ioFailure, "File share failed : IO Failure\n");
    delete this;
  }
  CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> result_{kRemoteStorageFileShareResult};
};

// The shares of a publish; the last one to answer publishes when all succeeded.
class PublishShareHandler : public SteamHandler {
 public:
  void Start(ApiCall call) { result_.Set(call, this, &PublishShareHandler::OnResult); }

 private:
  void OnResult(RemoteStorageFileShareResult_t* r, bool ioFailure);
  CCallResult<PublishShareHandler, RemoteStorageFileShareResult_t> result_{kRemoteStorageFileShareResult};
};

// With a preview the count starts at 2: the first answer lowers it to 1 and does nothing more, the
// second reaches 0 and publishes. One failure in either order sets shareFailed and stops that.
void PublishShareHandler::OnResult(RemoteStorageFileShareResult_t* r, bool ioFailure) {
  if (!ShareSucceeded(*r, ioFailure, "File share failed: IO Failure\n")) s_State.shareFailed = true;
  if (--s_State.sharesPending <= 0) {
    if (s_State.shareFailed) {
      // Released only after the last share has answered, so a new publish cannot receive answers
      // meant for this one.
      s_State.inProgress = false;
    } else if (RemoteStorage* s = Storage()) {
      ApiCall call = s->PublishWorkshopFile(s_State.file.c_str(), s_State.preview.c_str(), Steam_AppId(),
                                            s_State.title.c_str(), s_State.description.c_str(), 0, nullptr, 0);
      s_Publish->Start(call);
    }
  }
  // Must stay the last statement, as no member may be touched afterwards.
  delete this;
}

double WriteBytes(const char* name, const void* data, int32_t size) {
  RemoteStorage* s = Storage();
  if (!s) return 0;
  // The result is ignored, so a name never written before takes the same path. A write that fails
  // afterwards does not undo it.
  s->FileForget(name);
  if (!s->FileWrite(name, data, size)) return 0;
  // -1 sets every platform bit, so the file syncs to all platforms.
  s->SetSyncPlatforms(name, -1);
  return 1;
}

// A save file hides a bundled file of the same name; an empty result means neither exists.
std::string LocalPath(const char* name) {
  if (LoadSave_SaveFileExists(name)) return LoadSave_SaveFileName(name);
  if (LoadSave_BundleFileExists(name)) return LoadSave_BundleFileName(name);
  return "";
}

bool InCloud(const char* name) { return Storage() && Storage()->FileExists(name); }

}  // namespace

void Steam_RemoteStorage_Init() {
  s_Publish = new RemoteStorageCallbacks;
  s_State = PublishState{};
}

// Share handlers still waiting are deleted later without their OnResult running, so none of them
// reaches the null s_Publish.
void Steam_RemoteStorage_Shutdown() {
  delete s_Publish;
  s_Publish = nullptr;
  s_State = PublishState{};
}

double Cloud_IsEnabledForApp() { return Storage() && Storage()->IsCloudEnabledForApp() ? 1 : 0; }
double Cloud_IsEnabledForAccount() { return Storage() && Storage()->IsCloudEnabledForAccount() ? 1 : 0; }
double Cloud_FilePersisted(const char* name) { return Storage() && Storage()->FilePersisted(name) ? 1 : 0; }

double Cloud_GetQuotaTotal() {
  int32_t total = 0, available = 0;
  if (Storage()) Storage()->GetQuota(&total, &available);
  return total;
}

double Cloud_GetQuotaFree() {
  int32_t total = 0, available = 0;
  if (Storage()) Storage()->GetQuota(&total, &available);
  return available;
}

double Cloud_FileWrite(const char* name, const char* data, double size) {
  // The size is cut to the text: nothing past its end is read.
  double length = double(std::strlen(data));
  // Compared as doubles before the cast, so a huge size cannot overflow: for "hello", 3 gives 3,
  // 1e12 gives 5 and -1 gives 0.
  int32_t n = size <= 0 ? 0 : int32_t(size < length ? size : length);
  return WriteBytes(name, data, n);
}

double Cloud_FileWriteFile(const char* cloudName, const char* localName) {
  std::string path = LocalPath(localName);
  if (path.empty()) {
    DebugConsole("Failed to find local file %s\n", localName);
    return 0;
  }
  FILE* f = File_OpenUTF8(path, "rb");
  if (!f) {
    DebugConsole("ERROR!!! :: Failed to open file: %s\n", path.c_str());
    return 0;
  }
  std::vector<char> block;
  char chunk[4096];
  // A 10000-byte file arrives as 4096, 4096 and 1808 bytes; the next read returns 0 and ends the
  // loop.
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) block.insert(block.end(), chunk, chunk + got);
  std::fclose(f);
  size_t size = block.size();
  // Added after the size is taken, so it is not uploaded; it also gives an empty file a valid data
  // pointer.
  block.push_back('\0');
  return WriteBytes(cloudName, block.data(), int32_t(size));
}

std::string Cloud_FileRead(const char* name) {
  RemoteStorage* s = Storage();
  if (!s || !s->FileExists(name)) {
    DebugConsole("File read failed: file does not exist\n");
    return "";
  }
  int32_t size = s->GetFileSize(name);
  if (size <= 0) return "";
  std::vector<char> block(size_t(size) + 1, '\0');
  // A short read counts as a failure, so partial text is not returned.
  if (s->FileRead(name, block.data(), size) != size) return "";
  // Built as a C string: the text ends at the first zero byte, or at the extra one added to the
  // block.
  return std::string(block.data());
}

double Cloud_FileDelete(const char* name) { return Storage() && Storage()->FileDelete(name) ? 1 : 0; }
double Cloud_FileExists(const char* name) { return InCloud(name) ? 1 : 0; }
double Cloud_FileSize(const char* name) { return Storage() ? Storage()->GetFileSize(name) : 0; }

double Cloud_FileShare(const char* name) {
  if (!LoggedOn()) {
    DebugConsole("File share failed: must be logged on\n");
    return 0;
  }
  // Passing this also proves that Storage() is not null, which the share call below relies on.
  if (!InCloud(name)) {
    DebugConsole("File share failed: \"%s\" does not exist, must write first\n", name);
    return 0;
  }
  DebugConsole("Uploading %s to cloud...\n", name);
  (new CFileShareResultHandler)->Start(Storage()->FileShare(name));
  return 1;
}

double Workshop_PublishFile(const char* file, const char* preview, const char* title, const char* description) {
  if (s_State.inProgress) {
    DebugConsole("Workshop publish already in progress...\n");
    return 0;
  }
  for (const char* name : {file, preview}) {
    // Compares pointers, not text: only the preview may be empty, and then it needs no cloud copy.
    if (name == preview && !*preview) continue;
    if (!InCloud(name)) {
      DebugConsole("Write file \"%s\" to remote storage first\n", name);
      return 0;
    }
  }
  if (!LoggedOn()) {
    DebugConsole("Workshop publish error - user must be logged on\n");
    return 0;
  }
  DebugConsole("workshop publish - uploading to cloud...\n");
  // Set before the share starts, so the count already covers it when its answer comes.
  s_State.sharesPending = 1;
  (new PublishShareHandler)->Start(Storage()->FileShare(file));
  if (*preview) {
    s_State.sharesPending = 2;
    (new PublishShareHandler)->Start(Storage()->FileShare(preview));
  }
  // The state can be filled in after the shares have started because Steam delivers their answers
  // from a later Steam_Process, not from inside FileShare.
  s_State.inProgress = true;
  s_State.shareFailed = false;
  s_State.file = file;
  s_State.preview = preview;
  s_State.title = title;
  s_State.description = description;
  return 1;
}
