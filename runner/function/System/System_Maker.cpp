// The maker's functions that keep state here: virtual keys, the achievement cache and its built-ins, cloud
// requests, URLs, device input, the pause event, analytics, release mode and the registration order.
#include <algorithm>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "platform/sys/SystemInfo.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/function/System/Function_System.h"
#include "runner/function/System/System_Internal.h"
#include "runner/function/World/Function_World.h"
#include "runner/graphics/Function/Graphics_Builtins.h"

namespace {

// Keeps the achievement cache and the pause event, and gives scripts the built-ins for virtual
// keys, achievements, cloud requests, URLs, device input and release mode. Work that depends on
// the platform goes through optional hooks in the shared services table, which are tested before
// use, and many built-ins just read their arguments and answer a fixed value. Function_System_Init
// is the entry point: it registers the dialog and high-score families, then clears and reloads the
// cache and registers the rest. After that, Maker_Tick advances the pause event once per call, and
// Maker_Shutdown writes the cache out a last time.
FunctionServices& S() { return g_FunctionServices; }

// ---------------------------------------------------------------- the achievement cache

struct AchievementState {
  // Set to false at registration and not raised anywhere here, so achievement_available answers 0.
  bool enabled = false;
  std::list<AchievementRecord> records;
  // True only between the append and the save inside AchievementCache_Add; saving and clearing
  // both reset it.
  bool dirty = false;
};
AchievementState s_Achievements;
std::mutex s_CacheLock;  // "comsachievementcache": held across an achievement tick

// The limit on cached records: the add that would make the list longer than this is refused, also
// while loading.
constexpr size_t kMostRecords = 2049;

// Writes the low byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. GetU32 must stay its exact inverse, or saved files stop loading correctly.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The caller must make sure four bytes can be read at p. Each byte is widened to unsigned before
// the shift, so a top byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// ---------------------------------------------------------------- the pause event

struct PauseEvent {
  // Holds a request until the next Maker_Tick, which turns it into the active state; several
  // requests before that tick count as one.
  bool requested = false;
  // This is what os_is_paused reports to scripts.
  bool active = false;
};
PauseEvent s_Pause;

}  // namespace

// Packs the records back to back with no header or count: kind in four bytes, the name, a zero
// byte, then the value in four bytes. Kind 1, name "abc" and value 5 take 4 + 3 + 1 + 4 = 12
// bytes. AchievementCache_Load relies on this exact layout.
void AchievementCache_Save() {
  std::vector<uint8_t> image;
  for (const AchievementRecord& r : s_Achievements.records) {
    PutU32(image, uint32_t(r.kind));
    image.insert(image.end(), r.name.begin(), r.name.end());
    image.push_back(0);
    PutU32(image, uint32_t(r.value));
  }
  // An empty list writes nothing, so an existing file keeps its contents.
  if (!image.empty()) LoadSave_WriteSaveFile(kAchievementCacheFile, image.data(), image.size());
  s_Achievements.dirty = false;
}

// Appends without looking for duplicates and rewrites the whole file at once, so its cost grows
// with the list. Returns false, changing nothing, when the list is full. A null name is stored as
// an empty one.
bool AchievementCache_Add(int32_t kind, const char* name, int32_t value) {
  if (s_Achievements.records.size() >= kMostRecords) return false;
  s_Achievements.records.push_back({kind, name ? name : "", value});
  s_Achievements.dirty = true;
  AchievementCache_Save();
  return true;
}

// Walks the records back to back; a record cut short by the end of the data is dropped.
void AchievementCache_Load() {
  // Loads only into an empty list; otherwise a second call would append the saved records again.
  if (!s_Achievements.records.empty()) return;
  std::vector<uint8_t> data;
  // The whole file has to be in memory before the loop starts, because each AchievementCache_Add
  // below rewrites that same file.
  if (!zbsys::InSaveArea(kAchievementCacheFile) || !LoadSave_ReadSaveFile(kAchievementCacheFile, data)) return;
  size_t pos = 0;
  while (pos + 4 <= data.size()) {
    int32_t kind = int32_t(GetU32(&data[pos]));
    size_t nameStart = pos + 4, end = nameStart;
    while (end < data.size() && data[end] != 0) ++end;
    // The first test catches a name with no terminator, the second a value cut short, as the zero
    // byte and the value need five bytes from end. In the 12-byte example end is 7, and 7 + 5 = 12
    // just fits; with 11 bytes the record is dropped.
    if (end >= data.size() || end + 5 > data.size()) break;
    std::string name(reinterpret_cast<const char*>(&data[nameStart]), end - nameStart);
    int32_t value = int32_t(GetU32(&data[end + 1]));
    AchievementCache_Add(kind, name.c_str(), value);
    // Steps over the zero byte and the value to the next record: from end = 7 to position 12.
    pos = end + 5;
  }
}

// Empties the list in memory only; the saved file is not touched.
void AchievementCache_Clear() {
  s_Achievements.records.clear();
  s_Achievements.dirty = false;
}

// Hands out a copy, so the caller can keep or change it without affecting the cache.
std::vector<AchievementRecord> AchievementCache_Records() {
  return {s_Achievements.records.begin(), s_Achievements.records.end()};
}

void Maker_RequestPauseEvent() { s_Pause.requested = true; }

// A request makes the event active for one tick: the first tick raises it, and the next one drops
// it. A new request made in between takes the first branch again, so the event stays active
// without a gap.
void Maker_Tick() {
  // The achievement tick runs only while the service is enabled, which it never is here.
  if (s_Pause.requested) {
    DebugConsole("Pause event has been registered for this frame\n");
    s_Pause.active = true;
    // The request must be used up here, or the event would be raised again on every tick and the
    // second branch never reached.
    s_Pause.requested = false;
  } else if (s_Pause.active) {
    DebugConsole("Pause event has been unregistered\n");
    s_Pause.active = false;
  }
}

void Maker_Shutdown() { AchievementCache_Save(); }

namespace zbsys {

// With an empty save prefix the answer is false before any file lookup is made.
bool InSaveArea(const std::string& name) { return !GetSavePrePend().empty() && LoadSave_SaveFileExists(name); }

namespace {

ZB_BUILTIN(F_Nothing) {}
ZB_BUILTIN(F_Zero) { SetReal(r, 0); }

// ---------------------------------------------------------------- virtual keys

ZB_BUILTIN(F_VirtualKeyAdd) {
  // The failure answer is set first and stands when there is no hook or the hook returns a
  // negative index.
  SetReal(r, -1);
  int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1), w = Arg_GetInt32(args, 2);
  int32_t h = Arg_GetInt32(args, 3), key = Arg_GetInt32(args, 4);
  int32_t index = S().virtualKeyAdd ? S().virtualKeyAdd(x, y, w, h, key) : -1;
  // Shifts the index by one so that valid handles start at 1: index 0 becomes handle 1.
  // VirtualKeyChange takes the one off again.
  if (index >= 0) SetReal(r, index + 1);
}

// A handle is the record index + 1; 1 to 128 are valid.
void VirtualKeyChange(RValue* args, int32_t change) {
  int32_t index = Arg_GetInt32(args, 0) - 1;
  // Handle 1 gives index 0 and handle 128 gives 127, both accepted; 0 and 129 are reported. So is
  // the -1 of a failed virtual_key_add, which becomes -2 here.
  if (index < 0 || index >= 128) {
    Report("Illegal virtual key handle");
    return;
  }
  if (S().virtualKeyChange) S().virtualKeyChange(index, change);
}
// The second argument tells the hook what to do: 0 deletes, 1 shows, 2 hides.
ZB_BUILTIN(F_VirtualKeyDelete) { VirtualKeyChange(args, 0); }
ZB_BUILTIN(F_VirtualKeyShow) { VirtualKeyChange(args, 1); }
ZB_BUILTIN(F_VirtualKeyHide) { VirtualKeyChange(args, 2); }

// ---------------------------------------------------------------- achievements

// Exactly (string, real); anything else is reported.
bool NameAndNumber(int32_t argc, RValue* args) {
  // The count comes first because the type test below reads both args[0] and args[1].
  if (argc != 2) {
    Report("Illegal argument count");
    return false;
  }
  if (args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_REAL) {
    Report("Illegal argument type");
    return false;
  }
  return true;
}

ZB_BUILTIN(F_AchievementAvailable) { SetReal(r, s_Achievements.enabled ? 1 : 0); }
ZB_BUILTIN(F_AchievementPost) {
  SetReal(r, 0);
  // The check is made only for its error report; the answer is 0 whether it passes or not.
  NameAndNumber(argc, args);  // the platform's post does nothing here
}
ZB_BUILTIN(F_AchievementEvent) {
  DebugConsole("Calling F_Tamsil_AchievementEvent\n");
  SetReal(r, 0);
}
// Reads the argument and leaves the result alone, unlike F_TextZero, which answers 0. It serves
// both achievement_get_pic and analytics_event.
ZB_BUILTIN(F_ReadText) { Arg_GetText(args, 0); }
ZB_BUILTIN(F_TextZero) {
  Arg_GetText(args, 0);
  SetReal(r, 0);
}
ZB_BUILTIN(F_LoadLeaderboard) {
  Arg_GetText(args, 0);
  for (int32_t i = 1; i < 4; ++i) Arg_GetInt32(args, i);
  SetReal(r, 0);
}
ZB_BUILTIN(F_SendChallenge) {
  Arg_GetText(args, 0);
  Arg_GetText(args, 1);
  Arg_GetInt32(args, 2);
  Arg_GetInt32(args, 3);
  Arg_GetText(args, 4);
  SetReal(r, 0);
}
ZB_BUILTIN(F_ThreeIntegers) {
  for (int32_t i = 0; i < 3; ++i) Arg_GetInt32(args, i);
}

// ---------------------------------------------------------------- cloud

bool CloudArgs(int32_t argc, RValue* args) {
  if (argc != 2) {
    Report("Illegal argument count");
    return false;
  }
  if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING) {
    Report("Illegal argument type");
    return false;
  }
  return true;
}

ZB_BUILTIN(F_CloudFileSave) {
  SetReal(r, 0);
  if (!CloudArgs(argc, args)) return;
  std::string name = Arg_GetText(args, 0);
  std::vector<uint8_t> contents;
  // The save area wins over the bundle when both hold the name, and the choice is kept so that the
  // read and the error message refer to the same place.
  bool inSave = InSaveArea(name);
  if (!inSave && !LoadSave_BundleFileExists(name)) {
    ErrorConsole("ERROR!!! :: Failed to open file: %s\n", name.c_str());
    return;
  }
  // The contents are not used further; the read decides whether the script gets an id or 0.
  bool read = inSave ? LoadSave_ReadSaveFile(name, contents) : LoadSave_ReadBundleFile(name, contents);
  if (!read) {
    // Names the mapped file rather than the script's name, which shows which of the two areas
    // failed.
    std::string mapped = inSave ? LoadSave_SaveFileName(name) : LoadSave_BundleFileName(name);
    ErrorConsole("ERROR!!! :: Failed to open file: %s\n", mapped.c_str());
    return;
  }
  // The platform's cloud save does nothing here; the id is the counter's current value.
  SetReal(r, Async_PeekRequestId());
}

ZB_BUILTIN(F_CloudStringSave) {
  SetReal(r, 0);
  // The answer stays 0 when the arguments are rejected.
  if (CloudArgs(argc, args)) SetReal(r, Async_PeekRequestId());
}

ZB_BUILTIN(F_CloudSynchronise) { SetReal(r, Async_PeekRequestId()); }

// ---------------------------------------------------------------- URLs

// The ext and full forms read only their first argument.
ZB_BUILTIN(F_UrlOpen) {
  SetReal(r, 0);
  // Capping the count at 1 lets one routine serve all three forms: counts of 1, 2 and 3 all give 1
  // and pass, while 0 is reported.
  if (std::min(argc, 1) != 1) return Report("Illegal argument count");
  if (args[0].Kind() != VALUE_STRING) return Report("Illegal argument type");
  const char* text = RValue_GetText(&args[0]);
  // The urlOpen hook is preferred because it returns an answer for the script; with openUrl the
  // result stays 0.
  if (S().urlOpen) SetReal(r, S().urlOpen(text ? text : ""));
  else if (S().openUrl) S().openUrl(text);
}
ZB_BUILTIN(F_UrlDomain) { SetText(r, "localhost"); }

// ---------------------------------------------------------------- device input

ZB_BUILTIN(F_DeviceCheck) { SetReal(r, IO_MouseCheckButtonTable(0, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0))); }
// The first number picks the button table: 0 for held, 1 for pressed, 2 for released. Scripts pass
// the device first, so arguments 1 and 0 are handed over in swapped order.
ZB_BUILTIN(F_DevicePressed) { SetReal(r, IO_MouseCheckButtonTable(1, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0))); }
ZB_BUILTIN(F_DeviceReleased) { SetReal(r, IO_MouseCheckButtonTable(2, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0))); }

// Devices 0 to 9 are accepted; any other number, or a missing hook, gives 0 and no report. The
// which value selects x, y, raw x or raw y as 0 to 3, matching the four built-ins below.
double DeviceMouse(RValue* args, int32_t which) {
  int32_t device = Arg_GetInt32(args, 0);
  if (device < 0 || device > 9 || !S().deviceMouse) return 0;
  return S().deviceMouse(device, which);
}
ZB_BUILTIN(F_DeviceX) { SetReal(r, DeviceMouse(args, 0)); }
ZB_BUILTIN(F_DeviceY) { SetReal(r, DeviceMouse(args, 1)); }
ZB_BUILTIN(F_DeviceRawX) { SetReal(r, DeviceMouse(args, 2)); }
ZB_BUILTIN(F_DeviceRawY) { SetReal(r, DeviceMouse(args, 3)); }

// ---------------------------------------------------------------- pause, network, power, orientation, analytics

ZB_BUILTIN(F_OsIsPaused) { SetReal(r, s_Pause.active ? 1 : 0); }
ZB_BUILTIN(F_NetworkConnected) { SetReal(r, zb::sys::NetworkConnected() ? 1 : 0); }
ZB_BUILTIN(F_PowerSave) { Arg_GetBool(args, 0); }
ZB_BUILTIN(F_LockOrientation) {
  SetReal(r, 0);
  Arg_GetInt32(args, 0);  // the allowed orientations go to a platform hook that does nothing here
}
ZB_BUILTIN(F_AnalyticsEventExt) {
  Arg_GetText(args, 0);
  // Argument 0 is the event name, so pairs start at 1. With five arguments the pairs (1, 2) and
  // (3, 4) are checked; with four, the last has no partner and is not looked at.
  for (int32_t i = 1; i + 1 < argc; i += 2) {
    if (args[i].Kind() != VALUE_STRING || args[i + 1].Kind() != VALUE_REAL) {
      if (g_CoreServices.showError) g_CoreServices.showError("malformed analytics parameter must be string, number pair", false);
      return;
    }
  }
}

// ---------------------------------------------------------------- release mode

ZB_BUILTIN(F_ReleaseMode) {
  double flag = Arg_GetReal(args, 0);
  // The checking byte is set for a flag below 0.5 (NaN: not set); it picks the checked grid accessors.
  DsGrid_SelectAccessors(flag < 0.5);
  // Uses the same test as the grid accessors so the two switch together: a flag of 0 turns both
  // kinds of checking on, and 1 turns both off.
  VertexBuilder_SelectValidating(flag < 0.5);
}

}  // namespace

void RegisterVirtualKeys() {
  // The two names in each pair share one routine, so a change to it affects both spellings.
  const Builtin table[] = {
      {"virtual_key_add", F_VirtualKeyAdd, 5},       {"Tamsil_AddVirtualKey", F_VirtualKeyAdd, 5},
      {"virtual_key_delete", F_VirtualKeyDelete, 1}, {"Tamsil_DeleteVirtualKey", F_VirtualKeyDelete, 1},
      {"virtual_key_show", F_VirtualKeyShow, 1},     {"Tamsil_ShowVirtualKey", F_VirtualKeyShow, 1},
      {"virtual_key_hide", F_VirtualKeyHide, 1},     {"Tamsil_HideVirtualKey", F_VirtualKeyHide, 1},
  };
  AddAll(table, 0);
}

void RegisterAchievements() {
  const Builtin table[] = {
      {"achievement_login", F_Nothing, 0},
      {"Tamsil_LoginAchievements", F_Nothing, 0},
      {"achievement_logout", F_Nothing, 0},
      {"Tamsil_LogoutAchievements", F_Nothing, 0},
      {"achievement_available", F_AchievementAvailable, 0},
      {"Tamsil_AchievementsAvailable", F_AchievementAvailable, 0},
      {"achievement_post", F_AchievementPost, 2},
      {"Tamsil_PostAchievement", F_AchievementPost, 2},
      {"achievement_increment", F_AchievementPost, 2},
      {"achievement_post_score", F_AchievementPost, 2},
      {"Tamsil_PostScore", F_AchievementPost, 2},
      {"achievement_event", F_AchievementEvent, 1},
      {"achievement_reset", F_Nothing, 0},
      {"achievement_show_achievements", F_Nothing, 0},
      {"achievement_show_leaderboards", F_Nothing, 0},
      {"achievement_load_friends", F_Nothing, 0},
      {"achievement_get_challenges", F_Nothing, 0},
      {"achievement_show", F_Nothing, 2},
      {"achievement_get_pic", F_ReadText, 1},
      {"achievement_get_info", F_TextZero, 1},
      {"achievement_load_leaderboard", F_LoadLeaderboard, 4},
      {"achievement_load_progress", F_Zero, 0},
      {"achievement_send_challenge", F_SendChallenge, 5},
      {"achievement_show_challenge_notifications", F_ThreeIntegers, 3},
  };
  AddAll(table, 0);
}

void RegisterCloud() {
  const Builtin table[] = {
      {"cloud_file_save", F_CloudFileSave, 2},
      {"cloud_string_save", F_CloudStringSave, 2},
      {"cloud_synchronise", F_CloudSynchronise, 0},
  };
  // Registered with flag 1, where the other tables in these functions use 0.
  AddAll(table, 1);
}

void RegisterUrl() {
  const Builtin table[] = {
      {"url_open", F_UrlOpen, 1},      {"Tamsil_OpenURL", F_UrlOpen, 1},
      {"url_open_ext", F_UrlOpen, 2},  {"Tamsil_OpenURL_ext", F_UrlOpen, 2},
      {"url_open_full", F_UrlOpen, 3}, {"Tamsil_OpenURL_full", F_UrlOpen, 3},
      {"url_get_domain", F_UrlDomain, 1},
  };
  AddAll(table, 0);
}

void RegisterDeviceInput() {
  const Builtin table[] = {
      {"device_mouse_check_button", F_DeviceCheck, 2},
      {"Tamsil_MouseCheckButton", F_DeviceCheck, 2},
      {"device_mouse_check_button_pressed", F_DevicePressed, 2},
      {"Tamsil_MouseCheckButtonPressed", F_DevicePressed, 2},
      {"device_mouse_check_button_released", F_DeviceReleased, 2},
      {"Tamsil_MouseCheckButtonReleased", F_DeviceReleased, 2},
      {"device_mouse_x", F_DeviceX, 1},
      {"Tamsil_MouseX", F_DeviceX, 1},
      {"device_mouse_y", F_DeviceY, 1},
      {"Tamsil_MouseY", F_DeviceY, 1},
      {"device_mouse_raw_x", F_DeviceRawX, 1},
      {"Tamsil_MouseXRaw", F_DeviceRawX, 1},
      {"device_mouse_raw_y", F_DeviceRawY, 1},
      {"Tamsil_MouseYRaw", F_DeviceRawY, 1},
  };
  AddAll(table, 0);
  // Called between the two tables, so its entries are registered after the mouse functions and
  // before the tilt ones.
  RegisterDeviceQueries();
  const Builtin tilt[] = {
      {"device_get_tilt_x", F_Zero, 0},     {"Tamsil_GetTiltX", F_Zero, 0},
      {"device_get_tilt_y", F_Zero, 0},     {"Tamsil_GetTiltY", F_Zero, 0},
      {"device_get_tilt_z", F_Zero, 0},     {"Tamsil_GetTiltZ", F_Zero, 0},
      {"device_is_keypad_open", F_Zero, 0}, {"Tamsil_IsKeypadOpen", F_Zero, 0},
  };
  AddAll(tilt, 0);
}

void RegisterPause() {
  const Builtin table[] = {
      {"os_is_paused", F_OsIsPaused, 0},
      {"Tamsil_OSPauseEvent", F_OsIsPaused, 0},
  };
  AddAll(table, 0);
}

void RegisterNetworkAndAnalytics() {
  const Builtin table[] = {
      {"os_is_network_connected", F_NetworkConnected, 0},
      {"os_powersave_enable", F_PowerSave, 1},
      {"os_lock_orientation", F_LockOrientation, 1},
      {"analytics_event", F_ReadText, 1},
      {"analytics_event_ext", F_AnalyticsEventExt, -1},
  };
  AddAll(table, 0);
}

// A single entry, so it goes straight to Function_Add: one argument, then flag 1.
void RegisterReleaseMode() { Function_Add("zbl_release_mode", F_ReleaseMode, 1, 1); }

}  // namespace zbsys

namespace {
void Maker_RegisterFunctions() {
  using namespace zbsys;
  {
    std::lock_guard<std::mutex> lock(s_CacheLock);
    // The list must be empty before the load, which returns at once when it finds records. This
    // lets a repeated initialisation read the file afresh.
    s_Achievements.records.clear();
  }
  // The queue of script calls is never created on this platform, so it has no lock here.
  AchievementCache_Load();
  s_Achievements.enabled = false;
  SetOsVersion();
  RegisterVirtualKeys();
  RegisterAchievements();
  RegisterCloud();
  RegisterUrl();
  RegisterAdvertising();
  RegisterSystemQueries();
  RegisterOpenFeint();
  // This also registers the device queries, which is why RegisterDeviceQueries does not appear in
  // this list.
  RegisterDeviceInput();
  RegisterFacebook();
  RegisterPause();
  RegisterFocusAndHashes();
  RegisterNetworkAndAnalytics();
  RegisterWinPhone();
  RegisterReleaseMode();
  RegisterApplication();
  RegisterExtensionStubs();
  RegisterConsoles();
}
}  // namespace

void Function_System_Init() {
  Function_Dialog_Init();
  Function_HighScore_Init();
  Maker_RegisterFunctions();
  zbsys::RegisterPush();
  zbsys::RegisterWin8();
}
