// Preparing a loaded game: the prepare steps with their failure texts, the ini options, the debug companion file and graphics start-up.
#pragma once

#include <cstdint>

// Services of other subsystems the preparation calls; null entries are skipped (sounds succeed).
struct PrepareServices {
  void (*messageBox)(const char* text);
  void (*legacySoundStart)();
  bool (*soundPrepare)();
  void (*audioGroupsLoad)();
  bool audioOff;
  // Graphics start-up: display mode change, device start, then the texture makers.
  void (*changeDisplayMode)(int32_t width, int32_t height, int32_t frequency, int32_t depth);
  bool (*deviceInit)(int32_t width, int32_t height, uint32_t infoFlags);
  void (*backgroundTextures)();
  void (*spriteTextures)();
  void (*fontTextures)();
};
extern PrepareServices g_PrepareServices;

bool PrepareGame();
bool TimeLine_Prepare();
bool InitGraphicsAndTextures();

// Reads the "DEFAULT" keys through a lookup (section, key) -> value or null.
struct IniSettings {
  bool orient[4] = {true, true, true, true};  // landscape, portrait, landscape flipped, portrait flipped
  bool debug = false;
  bool trace = false;
  int32_t overlayFlags = 0;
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
};
extern DebugInfo g_DebugInfo;
void DebugInfo_PreScan(const uint8_t* data, uint64_t size);
