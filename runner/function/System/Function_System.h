// The maker's extension family (system queries, device input, hashes, platform services), dialogs and high scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/function/Function_Services.h"

// Registers the dialog and high-score built-ins, then the maker's functions in their fixed order (the
// achievement cache is loaded first), then the push-notification and Windows 8 tables.
void Function_System_Init();
// The maker's constants (the os_psp / kbv_ groups depend on the runtime version).
void Maker_RegisterConstants(bool version2);
// Each step after input polling: the achievement tick (idle here) and the one-step pause event.
void Maker_Tick();
// The main window lost activation to another program: the pause event shows in the next step.
void Maker_RequestPauseEvent();
// Shutdown: writes the achievement cache.
void Maker_Shutdown();

// The achievement cache: records of (kind, name, value) kept in the save area.
struct AchievementRecord {
  int32_t kind;
  std::string name;
  int32_t value;
};
void AchievementCache_Load();
void AchievementCache_Save();
bool AchievementCache_Add(int32_t kind, const char* name, int32_t value);
void AchievementCache_Clear();
std::vector<AchievementRecord> AchievementCache_Records();
constexpr const char* kAchievementCacheFile = "playerachievementcache.dat";

// The modal and asynchronous dialog built-ins.
void Function_Dialog_Init();
// The high-score and splash built-ins.
void Function_HighScore_Init();

// The system summary the usage report carries: processor, counts, 64-bit system, memory and displays.
struct SystemSummaryInput {
  std::string cpu;
  int cores = 0, logical = 0;
  bool system64 = true;
  uint64_t physicalMemory = 0;
  int memoryLoad = 0;
  std::vector<DisplayAdapter> adapters;
};
std::string OS_FormatSystemSummary(const SystemSummaryInput& in);
std::string OS_GetSystemSummary();
