// Steam start-up, the interface table, the per-step tick, shutdown and the callback registration helpers.
#include "runner/networking/Steam/Steam_Main.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/sys/DynLib.h"
#include "platform/sys/Files.h"
#include "runner/function/Http/Http_Requests.h"
#include "runner/core/Code/Console.h"
#include "runner/networking/Steam/Steam_Callbacks.h"

// Opens the Steam library at run time, looks its functions up by name and makes the calls into the
// API through the stored pointers. Steam_Init writes the id file, loads the library, starts the
// API, fills the interface table and starts the modules; a failed load or start is remembered, and
// later calls return at once. Steam_Process has to run regularly after that, since it is what
// delivers Steam's callbacks. Steam_Shutdown undoes the start in an order that keeps the library
// usable until the last object is gone.
bool g_bSteamInitialised = false;
SteamInterfaces* g_pSteamInterfaces = nullptr;
std::string g_SteamProgramFolder;

namespace {

using namespace steamapi;

struct EntryPoints {
  FnInit init = nullptr;
  FnInitSafe initSafe = nullptr;
  FnClient client = nullptr;
  FnRunCallbacks runCallbacks = nullptr;
  FnShutdown shutdown = nullptr;
  FnGetUser getUser = nullptr;
  FnGetPipe getPipe = nullptr;
  FnRegisterCallback registerCallback = nullptr;
  FnUnregisterCallback unregisterCallback = nullptr;
  FnRegisterCallResult registerCallResult = nullptr;
  FnUnregisterCallResult unregisterCallResult = nullptr;
};

bool s_StartFailed = false;
bool s_SteamWanted = false;
// Points at string literals, so it is never freed; null means no reason was recorded for the
// current attempt.
const char* s_FailureReason = nullptr;
void* s_Library = nullptr;
bool s_EntryMissing = false;
EntryPoints s_Entries;
// Handlers still waiting for an answer; they add and remove themselves, and shutdown deletes
// whatever is left.
std::vector<SteamHandler*> s_LiveHandlers;

// The override wins if set. Otherwise "C:\Games\run.exe" gives "C:\Games", and a path without a
// separator gives ".".
std::string ProgramFolder() {
  if (!g_SteamProgramFolder.empty()) return g_SteamProgramFolder;
  std::string exe = zb::sys::ExecutablePath();
  size_t cut = exe.find_last_of("\\/");
  return cut == std::string::npos ? std::string(".") : exe.substr(0, cut);
}

// Steam's library reads this file when the game was not launched from the Steam client. A failed
// open is only logged and start-up goes on.
void WriteAppIdFile(uint32_t appId) {
  std::string path = ProgramFolder() + "/steam_appid.txt";
  DebugConsole("steamfile:%s\n", path.c_str());
  s_SteamWanted = true;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    DebugConsole("Failed to open %s\n", path.c_str());
    return;
  }
  std::fprintf(f, "%d", int32_t(appId));
  std::fclose(f);
}

// A miss sets a flag instead of stopping, so one run logs each missing name before LoadSteamLib
// gives up.
void* Resolve(const char* name) {
  void* p = zb::sys::DynLibSymbol(s_Library, name);
  if (!p) {
    DebugConsole("ERROR: Failed to find function %s error %d\n", name, ENOENT);
    s_EntryMissing = true;
  }
  return p;
}

template <class Fn>
void ResolveInto(Fn* slot, const char* name) {
  *slot = reinterpret_cast<Fn>(Resolve(name));
}

// Slots and kEntryNames are paired by index alone; the cast hides a mismatch, so a reordered name
// table would still compile and call the wrong function.
void ResolveEntries() {
  s_EntryMissing = false;
  ResolveInto(&s_Entries.init, kEntryNames[0]);
  ResolveInto(&s_Entries.initSafe, kEntryNames[1]);
  ResolveInto(&s_Entries.client, kEntryNames[2]);
  ResolveInto(&s_Entries.runCallbacks, kEntryNames[3]);
  ResolveInto(&s_Entries.shutdown, kEntryNames[4]);
  ResolveInto(&s_Entries.getUser, kEntryNames[5]);
  ResolveInto(&s_Entries.getPipe, kEntryNames[6]);
  ResolveInto(&s_Entries.registerCallback, kEntryNames[7]);
  ResolveInto(&s_Entries.unregisterCallback, kEntryNames[8]);
  ResolveInto(&s_Entries.registerCallResult, kEntryNames[9]);
  ResolveInto(&s_Entries.unregisterCallResult, kEntryNames[10]);
}

void UnloadLibrary() {
  if (s_Library) zb::sys::DynLibClose(s_Library);
  s_Library = nullptr;
  // The pointers lead into the closed library. Cleared to null, they turn the registration helpers
  // into no-ops.
  s_Entries = EntryPoints{};
}

// Obtains the interfaces in table order and stops at the first that is missing.
void FillInterfaces() {
  delete g_pSteamInterfaces;
  g_pSteamInterfaces = new SteamInterfaces;
  Client* client = s_Entries.client();
  // The table stays allocated with null slots, so users of an interface must test the pointer even
  // after a successful start.
  if (!client) return;
  HUser user = s_Entries.getUser();
  HPipe pipe = s_Entries.getPipe();
  for (int32_t i = 0; i < kInterfaceCount; ++i) {
    void* p = i == kUtilsSlot ? client->GetUtilsInterface(pipe, kInterfaceVersions[i])
                              : client->GetInterface(user, pipe, kInterfaceVersions[i]);
    // If slot 5 is missing, slots 0 to 4 stay filled and everything from 5 on stays null, even
    // interfaces the library could supply.
    if (!p) return;
    g_pSteamInterfaces->slot[i] = p;
  }
}

bool StartApi() {
  DebugConsole("Steam - SteamAPI_InitSafe\n");
  if (!s_Entries.initSafe()) {
    DebugConsole("SteamAPI_InitSafe() failed\n");
    s_FailureReason = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
    return false;
  }
  FillInterfaces();
  DebugConsole("Steam - SteamClient()->SetWarningMessageHook()\n");
  if (Client* client = s_Entries.client()) client->SetWarningMessageHook(Steam_WarningHook);
  DebugConsole("Steam - Steam_UserStats_Init()\n");
  Steam_UserStats_Init();
  DebugConsole("Steam - Steam_RemoteStorage_Init()\n");
  Steam_RemoteStorage_Init();
  DebugConsole("Steam - Steam_Screenshots_Init()\n");
  Steam_Screenshots_Init();
  DebugConsole("Steam - Steam_Friends_Init()\n");
  Steam_Friends_Init();
  DebugConsole("Steam - Steam_UGC_Init()\n");
  Steam_UGC_Init();
  // Set last, so the module starts above still run with it false.
  g_bSteamInitialised = true;
  DebugConsole("g_bSteamInitialised being set to true");
  return true;
}

}  // namespace

// With an entry point missing the library is left open; Steam_Init closes it on its failure path.
bool LoadSteamLib() {
  std::string path = ProgramFolder() + "/steam_api.dll";
  s_Library = zb::sys::DynLibOpen(path);
  if (!s_Library) {
    // Error 0 means the file is there but could not be loaded; ENOENT means it is absent.
    DebugConsole("ERROR: Failed to load steam_api.dll error %d\n", zb::sys::FileExists(path) ? 0 : ENOENT);
    s_FailureReason = "Error loading steam_api.dll";
    return false;
  }
  ResolveEntries();
  if (s_EntryMissing) {
    s_FailureReason = "Failed to find steam api functions";
    return false;
  }
  return true;
}

void Steam_Init(uint32_t appId) {
  if (g_bSteamInitialised || s_StartFailed) {
    DebugConsole("Steam already initialised\n");
    return;
  }
  // Not recorded as a failure, so a later call with a real id still starts Steam.
  if (appId == 0) return;
  WriteAppIdFile(appId);
  DebugConsole("Steam_Init\n");
  s_FailureReason = nullptr;
  bool loaded = LoadSteamLib();
  if (loaded && StartApi()) {
    DebugConsole("Steam_Init\n");
    DebugConsole("LoadSteamLib and _steamInit both ok\n");
    return;
  }
  if (!loaded) DebugConsole("Failed LoadSteamLib() call: %s\n", s_FailureReason);
  else DebugConsole("Steam_Init\n");
  s_StartFailed = true;
  if (s_FailureReason) DebugConsole("SteamInit failed: %s\n", s_FailureReason);
  else DebugConsole("SteamInit failed with no msg\n");
  delete g_pSteamInterfaces;
  g_pSteamInterfaces = nullptr;
  UnloadLibrary();
}

void Steam_Process() {
  if (!g_bSteamInitialised) return;
  // Callbacks go first, so what they change is in place before the stats tick.
  s_Entries.runCallbacks();
  Stats_StoreTick();
}

// Modules and waiting handlers go while the entry pointers still work, so whatever they unregister
// reaches Steam; closing the library earlier would leave the shutdown call a null pointer.
void Steam_Shutdown() {
  if (!g_bSteamInitialised) return;
  DebugConsole("Steam_Shutdown\n");
  Steam_UserStats_Shutdown();
  Steam_RemoteStorage_Shutdown();
  Steam_Screenshots_Shutdown();
  Steam_Friends_Shutdown();
  Steam_UGC_Shutdown();
  Steam_FreeLiveHandlers();
  s_Entries.shutdown();
  g_bSteamInitialised = false;
  delete g_pSteamInterfaces;
  g_pSteamInterfaces = nullptr;
  UnloadLibrary();
}

bool Steam_Initialised() { return g_bSteamInitialised; }

// The text is passed as an argument, not as the format, so percent signs in it print as they are.
void Steam_WarningHook(int32_t, const char* text) { DebugConsole("%s", text ? text : ""); }

void Steam_ResetForTests() {
  Steam_Shutdown();
  s_StartFailed = false;
  s_SteamWanted = false;
}

void Steam_RegisterCallback(CCallbackBase* callback, int32_t id) {
  if (s_Entries.registerCallback) s_Entries.registerCallback(callback, id);
}
void Steam_UnregisterCallback(CCallbackBase* callback) {
  if (s_Entries.unregisterCallback && (callback->flags & 1)) s_Entries.unregisterCallback(callback);
}
void Steam_RegisterCallResult(CCallbackBase* callback, ApiCall call) {
  if (s_Entries.registerCallResult) s_Entries.registerCallResult(callback, call);
}
void Steam_UnregisterCallResult(CCallbackBase* callback, ApiCall call) {
  if (s_Entries.unregisterCallResult) s_Entries.unregisterCallResult(callback, call);
}

uint32_t Steam_AppId() {
  Utils* utils = g_pSteamInterfaces ? g_pSteamInterfaces->utils() : nullptr;
  return utils ? utils->GetAppID() : 0;
}

// The upper 32 bits must be zero: for application 480, id 480 matches but 4294967776 does not,
// although its lower half is also 480.
bool Steam_IsThisGame(uint64_t gameId) { return (gameId >> 32) == 0 && uint32_t(gameId) == Steam_AppId(); }

void Steam_PostMapEvent(int32_t map) { Async_PostMapEvent(map, 69); }

SteamHandler::SteamHandler() { s_LiveHandlers.push_back(this); }
SteamHandler::~SteamHandler() { std::erase(s_LiveHandlers, this); }

// Ends only because each destructor takes its handler off the list; handlers must therefore be
// created with new.
void Steam_FreeLiveHandlers() {
  while (!s_LiveHandlers.empty()) delete s_LiveHandlers.back();
}
