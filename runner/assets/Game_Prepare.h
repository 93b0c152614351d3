// Preparing a loaded game: the prepare steps with their failure texts, the ini options, the debug companion file and graphics start-up.
#pragma once

#include <cstdint>
#include "runner/assets/Asset_Services.h"


bool PrepareGame();
bool TimeLine_Prepare();
bool InitGraphicsAndTextures();

// Reads the "DEFAULT" keys through a lookup (section, key) -> value or null.
// "Debug" and "Trace" count only when the last read found them (given); the shell then lets them replace
// what the command line set.
struct IniSettings {
  bool orient[4] = {true, true, true, true};  // landscape, portrait, landscape flipped, portrait flipped
  bool debug = false;
  bool debugGiven = false;
  bool trace = false;
  bool traceGiven = false;
};
extern IniSettings g_IniSettings;
using IniLookupFn = const char* (*)(const char* section, const char* key);
void Options_ReadIni(IniLookupFn lookup);

// The debug companion file (".qbdebug"): kept chunk addresses when the container is valid.
struct DebugInfo {
  const uint8_t* dbgi = nullptr;
  const uint8_t* scpt = nullptr;
  uint32_t instCount = 0;
  const uint8_t* inst = nullptr;
  // The whole file as loaded (the debugger sends it unchanged).
  const uint8_t* file = nullptr;
  uint64_t fileSize = 0;
};
extern DebugInfo g_DebugInfo;
void DebugInfo_PreScan(const uint8_t* data, uint64_t size);
