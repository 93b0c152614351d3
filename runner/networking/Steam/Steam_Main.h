// The Steam layer: start-up, the interface table, the per-step tick, shutdown and the callback plumbing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/steam/SteamApi.h"

// The twenty interfaces, in the order they are obtained; empty until start-up fills them.
struct SteamInterfaces {
  void* slot[steamapi::kInterfaceCount] = {};
  steamapi::User* user() const { return static_cast<steamapi::User*>(slot[0]); }
  steamapi::Friends* friends() const { return static_cast<steamapi::Friends*>(slot[1]); }
  steamapi::Utils* utils() const { return static_cast<steamapi::Utils*>(slot[2]); }
  steamapi::UserStats* userStats() const { return static_cast<steamapi::UserStats*>(slot[5]); }
  steamapi::Apps* apps() const { return static_cast<steamapi::Apps*>(slot[6]); }
  steamapi::RemoteStorage* remoteStorage() const { return static_cast<steamapi::RemoteStorage*>(slot[8]); }
  steamapi::Screenshots* screenshots() const { return static_cast<steamapi::Screenshots*>(slot[9]); }
  steamapi::UGC* ugc() const { return static_cast<steamapi::UGC*>(slot[13]); }
};

extern bool g_bSteamInitialised;
extern SteamInterfaces* g_pSteamInterfaces;
// Where steam_appid.txt is written and steam_api.dll is opened; empty: the running program's folder.
extern std::string g_SteamProgramFolder;

// Start-up for the game's application id (0: the game does not use Steam). Not retried after a failure.
void Steam_Init(uint32_t appId);
// Opens the library and resolves every entry point; false (with the reason kept) on failure.
bool LoadSteamLib();
// The per-step tick: runs Steam's callbacks, then the stats store tick.
void Steam_Process();
void Steam_Shutdown();
bool Steam_Initialised();
void Steam_WarningHook(int32_t severity, const char* text);
// Forgets a failed start-up and the application id, so tests can start again.
void Steam_ResetForTests();

// Registration of callback objects through the library (nothing when it is not loaded).
void Steam_RegisterCallback(steamapi::CCallbackBase* callback, int32_t id);
void Steam_UnregisterCallback(steamapi::CCallbackBase* callback);
void Steam_RegisterCallResult(steamapi::CCallbackBase* callback, steamapi::ApiCall call);
void Steam_UnregisterCallResult(steamapi::CCallbackBase* callback, steamapi::ApiCall call);

// The application id from the utilities interface (0 without it).
uint32_t Steam_AppId();
// Whether a result's 64-bit game id is this game's.
bool Steam_IsThisGame(uint64_t gameId);
// Posts a ready map as an asynchronous Steam event (subtype 69) for the next asynchronous stage.
void Steam_PostMapEvent(int32_t map);

// Module starts and ends.
void Steam_UserStats_Init();
void Steam_UserStats_Shutdown();
void Stats_StoreTick();
void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();
void Steam_Friends_Init();
void Steam_Friends_Shutdown();
void Steam_RemoteStorage_Init();
void Steam_RemoteStorage_Shutdown();
void Steam_UGC_Init();
void Steam_UGC_Shutdown();
