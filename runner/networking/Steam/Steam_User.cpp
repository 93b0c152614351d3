// Steam user, overlay and screenshots: the friends and screenshot modules and the direct user queries.
#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Steam/Steam_Callbacks.h"
#include "runner/networking/Steam/Steam_Ops.h"

namespace {

using namespace steamapi;

// Gives the game the Steam user's data, the overlay and screenshots. Most functions fetch the
// interface they need on each call and return a fallback value when it is missing. The overlay and
// screenshot callbacks do not post events: they set a flag in a heap object made by the init
// functions, and the game polls it through Overlay_IsActive and Screenshot_IsRequested.
// Friends_GetUserPersonaName is different in that it hands back a request id and can deliver the
// name in an event.
constexpr const char* kOverlayPages[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                         "Achievements"};
const char* const kNoText = nullptr;  // a map value given as a number

class CSteamFriendsCallbacks {
 public:
  // Holds the last state Steam reported and starts as false, so it is right only from the first
  // overlay event onwards.
  bool overlayActive = false;

 private:
  void OnOverlay(GameOverlayActivated_t* r) {
    overlayActive = r->active != 0;
    DebugConsole(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
  }
  CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> overlay_{this, &CSteamFriendsCallbacks::OnOverlay,
                                                                     kGameOverlayActivated};
};

class ScreenshotCallbacks {
 public:
  // Stays set until Screenshot_IsRequested reads it, so several requests between two polls count
  // as one.
  bool requested = false;

 private:
  void OnRequested(ScreenshotRequested_t*) { requested = true; }
  CCallback<ScreenshotCallbacks, ScreenshotRequested_t> request_{this, &ScreenshotCallbacks::OnRequested,
                                                                 kScreenshotRequested};
};

CSteamFriendsCallbacks* s_Friends = nullptr;
ScreenshotCallbacks* s_Screenshots = nullptr;

User* UserApi() { return g_pSteamInterfaces ? g_pSteamInterfaces->user() : nullptr; }
Friends* FriendsApi() { return g_pSteamInterfaces ? g_pSteamInterfaces->friends() : nullptr; }
Utils* UtilsApi() { return g_pSteamInterfaces ? g_pSteamInterfaces->utils() : nullptr; }
Apps* AppsApi() { return g_pSteamInterfaces ? g_pSteamInterfaces->apps() : nullptr; }

// Building a std::string from a null pointer is undefined, so a null text becomes an empty string
// here.
std::string Text(const char* t) { return t ? t : ""; }

}  // namespace

void Steam_Screenshots_Init() {
  s_Screenshots = new ScreenshotCallbacks;
  // Hooking tells Steam to send a request instead of taking the picture itself, so the game must
  // then supply the image through Screenshot_Send. The callback object is made first so that it is
  // there for the first request.
  if (Screenshots* s = g_pSteamInterfaces ? g_pSteamInterfaces->screenshots() : nullptr) s->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() {
  delete s_Screenshots;
  // With the pointer null, Screenshot_IsRequested answers 0 instead of touching the deleted
  // object.
  s_Screenshots = nullptr;
}

void Steam_Friends_Init() { s_Friends = new CSteamFriendsCallbacks; }

void Steam_Friends_Shutdown() {
  delete s_Friends;
  s_Friends = nullptr;
}

double User_IsLoggedOn() { return UserApi() && UserApi()->BLoggedOn() ? 1 : 0; }

int64_t User_GetSteamId() { return UserApi() ? int64_t(UserApi()->GetSteamID()) : 0; }

// The account id is the low 32 bits of the Steam id, taken as unsigned, and fits a double exactly.
double User_GetAccountId() { return UserApi() ? double(uint32_t(UserApi()->GetSteamID())) : 0; }

double User_GetAppId() { return double(Steam_AppId()); }

std::string User_GetGameLanguage() { return AppsApi() ? Text(AppsApi()->GetCurrentGameLanguage()) : ""; }

std::string User_GetAvailableLanguages() { return AppsApi() ? Text(AppsApi()->GetAvailableGameLanguages()) : ""; }

// "Unknown" stands for a missing interface; a null name from Steam gives an empty string instead.
std::string Friends_GetPersonaName() { return FriendsApi() ? Text(FriendsApi()->GetPersonaName()) : "Unknown"; }

double Friends_GetUserPersonaName(uint64_t user) {
  Friends* f = FriendsApi();
  if (!f) return -1;
  if (f->RequestUserInformation(user, true)) return Async_TakeRequestId();
  // Steam returns false when it already holds the user's details, so the name can be read at once.
  // It still goes out as an event with the returned id, not as a direct return value.
  std::string name = Text(f->GetFriendPersonaName(user));
  int32_t id = Async_TakeRequestId();
  int32_t map = DsMap_CreateFromPairs(3, "id", double(id), kNoText, "event_type", 0.0, "user_persona_name",
                                      "persona_name", 0.0, name.c_str());
  DsMap_AddInt64(map, "steamid", int64_t(user));
  Steam_PostMapEvent(map);
  return id;
}

double Overlay_Activate(int32_t page) {
  Friends* f = FriendsApi();
  // The bound 5 is the last index of kOverlayPages and must change with it. Page 0 opens
  // "Friends", and 6 or -1 returns 0 without calling Steam.
  if (!f || page < 0 || page > 5) return 0;
  f->ActivateGameOverlay(kOverlayPages[page]);
  return 1;
}

double Overlay_ActivateWebPage(const char* address) {
  if (!FriendsApi()) return 0;
  FriendsApi()->ActivateGameOverlayToWebPage(address);
  return 1;
}

double Overlay_ActivateUser(const char* dialog, uint64_t user) {
  if (!FriendsApi()) return 0;
  FriendsApi()->ActivateGameOverlayToUser(dialog, user);
  return 1;
}

double Overlay_ActivateStore(uint32_t appId) {
  if (!FriendsApi()) return 0;
  FriendsApi()->ActivateGameOverlayToStore(appId, 0);
  return 1;
}

// Tells whether the overlay can be used at all; Overlay_IsActive tells whether it is open now.
double Overlay_IsEnabled() { return UtilsApi() && UtilsApi()->IsOverlayEnabled() ? 1 : 0; }

double Overlay_IsActive() { return s_Friends && s_Friends->overlayActive ? 1 : 0; }

double Screenshot_IsRequested() {
  if (!s_Screenshots || !s_Screenshots->requested) return 0;
  // Reading consumes the request: the first poll returns 1 and the next returns 0 until Steam asks
  // again.
  s_Screenshots->requested = false;
  return 1;
}

double Screenshot_Send(const char* file, double width, double height) {
  std::string path;
  // A file in the save area is preferred over one of the same name in the bundle.
  if (LoadSave_SaveFileExists(file)) path = LoadSave_SaveFileName(file);
  else if (LoadSave_BundleFileExists(file)) path = LoadSave_BundleFileName(file);
  Screenshots* s = g_pSteamInterfaces ? g_pSteamInterfaces->screenshots() : nullptr;
  // A missing screenshot interface ends up here as well, with the same message as a missing file.
  if (path.empty() || !s) {
    DebugConsole("steam_send_screenshot: failed to find file %s\n", file);
    return -1;
  }
  // Returns Steam's screenshot handle as a number. The null argument means no thumbnail is
  // supplied, and the sizes lose any fraction, so 1920.7 becomes 1920.
  return double(s->AddScreenshotToLibrary(path.c_str(), nullptr, int32_t(width), int32_t(height)));
}
