// The engine's random-number generator, the frame-timing record and the runner's start and end resets.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct RefString;

// WELL512 with a tempering mask (0xDA442D24, or 0xDA442D20 in the old-version mode).
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();
void Random_UseOldVersion(bool flag);
uint32_t Random_Next();
double Random_Real(double n);
uint32_t Random_UInt(int32_t n);
const uint32_t* Random_State();

// A game clock: a fixed rate in frames per second (0 or less: real time) or the runner's clock.
struct TimingSource {
  uint64_t elapsed = 0;
  uint64_t last = 0;
  uint8_t paused = 0;
  double fixedRate = 0;
  int64_t lastDelta = 0;

  void Reset();
  void SetFixedRate(double rate);
  void Update();
  // The fixed rate when above 0, else 1e6 / the last frame time, else 30.
  double GetFPS() const;
  // GetFPS truncated to a whole number (a rate past the 32-bit range gives the largest one).
  int32_t GetWholeFPS() const;
  // A rate truncated to a whole number the same way.
  static int32_t Whole(double rate);
};
// The game's one timing source: game_set_speed, the header's game speed and the version-2 room_speed
// set its rate; the version-2 frame loop advances it; every version-2 rate reader asks it.
extern TimingSource g_TimingSource;

// Runner state words the start-up and end-of-run resets set.
struct RunnerState {
  double score;
  double lives;
  double health;
  bool showScore, showLives, showHealth;
  int32_t transitionKind;
  int32_t gameId;
  int32_t viewCurrent;
  int32_t cursorSprite;
  uint32_t applicationSurface;
  RefString* captionScore;
  RefString* captionLives;
  RefString* captionHealth;
  char* optionTexts[4];
};
extern RunnerState g_RunnerState;
constexpr uint32_t APPLICATION_SURFACE_NOT_MADE = 0xFEEEDEAD;

void InitCaptions();
void Runner_ResetGlobals();

