// Helpers shared by the system, dialog and high-score built-ins: results, reports and registration tables.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"

namespace zbsys {

inline void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

inline void SetText(RValue& r, const char* text) {
  RValue_Clear(&r);
  r = RValue_Undefined();
  RValue::SetString(&r, text ? text : "");
}

// A script error reported through the shell's error trace; the built-in then stops.
inline void Report(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

// Whether a file is in the save area; false without one (no error line).
bool InSaveArea(const std::string& name);

struct Builtin {
  const char* name;
  TRoutine routine;
  int32_t count;
};

// Registers each entry of the table with one flag byte.
template <size_t N>
void AddAll(const Builtin (&table)[N], uint8_t flag) {
  for (const Builtin& b : table) Function_Add(b.name, b.routine, b.count, flag);
}

#define ZB_BUILTIN(name)                                                                              \
  void name([[maybe_unused]] RValue& r, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
            [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// The families registered by Function_System_Init, in order.
void RegisterVirtualKeys();
void RegisterAchievements();
void RegisterCloud();
void RegisterUrl();
void RegisterAdvertising();
void RegisterSystemQueries();
void RegisterOpenFeint();
void RegisterDeviceInput();
void RegisterFacebook();
void RegisterPause();
void RegisterFocusAndHashes();
void RegisterDeviceQueries();
void RegisterReleaseMode();
void RegisterExtensionStubs();
// os_version of the built-in variables.
void SetOsVersion();
void RegisterNetworkAndAnalytics();
void RegisterWinPhone();
void RegisterApplication();
void RegisterConsoles();
void RegisterWin8();
void RegisterPush();

}  // namespace zbsys

// Language code of a locale name ("--" when not known), its region, and the kernel version number.
std::string OS_GetLanguage(const std::string& locale);
std::string OS_GetRegion(const std::string& locale);
int32_t OS_GetVersion();
