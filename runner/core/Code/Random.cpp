// The engine's random-number generator, the frame-timing record and the runner's start and end resets.
#include "runner/core/Code/Random.h"

#include <cstdlib>
#include <cstring>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Platform/Timer.h"

namespace {
// Sixteen words used as a ring, with s_Index as the current position. s_Seed is kept only to be
// reported back.
uint32_t s_State[16];
uint32_t s_Index = 0;
uint32_t s_Seed = 0;
uint32_t s_Mask = 0xDA442D24u;

// Seeds before any explicit call. An all-zero state would give 0 on every draw.
struct SeedAtStart {
  SeedAtStart() { Random_SetSeed(0); }
} s_SeedAtStart;
}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
  s_Seed = seed;
  uint32_t x = seed;
  for (uint32_t& w : s_State) {
    // The signed shift copies the top bit down and the mask then clears bit 31. Seed 0 gives
    // 2531011 >> 16 = 38 as the first word, and 38 gives 162 as the second.
    x = uint32_t(int32_t(x * 214013u + 2531011u) >> 16) & 0x7FFFFFFFu;
    w = x;
  }
  s_Index = 0;
  return seed;
}

uint32_t Random_GetSeed() { return s_Seed; }
void Random_UseOldVersion(bool flag) { s_Mask = flag ? 0xDA442D20u : 0xDA442D24u; }
const uint32_t* Random_State() { return s_State; }

// Each draw rewrites the current word and the one before it in the ring, then returns the latter.
// The position steps backwards, from 0 to 15.
uint32_t Random_Next() {
  uint32_t* s = s_State;
  uint32_t i = s_Index;
  uint32_t a = s[i];
  uint32_t c = s[(i + 13) & 15];
  uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
  c = s[(i + 9) & 15];
  c ^= c >> 11;
  a = s[i] = b ^ c;
  uint32_t d = a ^ ((a << 5) & s_Mask);
  i = (i + 15) & 15;
  a = s[i];
  s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
  s_Index = i;
  return s[i];
}

// For a positive n the result runs from 0 to just below n; a draw of 2147483648 with n = 10 gives
// 5.
double Random_Real(double n) { return double(Random_Next()) * (1.0 / 4294967296.0) * n; }

uint32_t Random_UInt(int32_t n) {
  // Widening before the negation keeps the lowest 32-bit value in range: it becomes 2147483648. So
  // -6 draws from 0 to 5, as 6 does.
  uint32_t m = n < 0 ? uint32_t(-int64_t(n)) : uint32_t(n);
  if (m == 0) return 0;  // callers never pass 0
  return Random_Next() % m;
}

// ---------------------------------------------------------------- timing

TimingSource g_TimingSource;

void TimingSource::Reset() {
  elapsed = 0;
  lastDelta = 0;
  paused = 0;
  last = fixedRate > 0 ? uint64_t(TimeNowMicros()) : 0;
}

void TimingSource::SetFixedRate(double rate) {
  fixedRate = rate;
  Reset();
}

void TimingSource::Update() {
  // A fixed rate ignores the real clock: 60 advances by 16666 microseconds per call.
  uint64_t now = fixedRate > 0 ? last + uint64_t(int64_t(1000000.0 / fixedRate)) : uint64_t(TimeNowMicros());
  lastDelta = int64_t(now - last);
  // While paused, `last` still moves on, so the pause is not added to `elapsed` on resuming.
  if (!paused) elapsed += uint64_t(lastDelta);
  last = now;
}

double TimingSource::GetFPS() const {
  if (fixedRate > 0) return fixedRate;
  if (lastDelta > 0) return 1000000.0 / double(lastDelta);
  return 30;
}

// Truncates and does not round: a frame of 16667 microseconds is about 59.999 per second and gives
// 59.
int32_t TimingSource::Whole(double rate) { return rate >= 2147483647.0 ? INT32_MAX : int32_t(rate); }

int32_t TimingSource::GetWholeFPS() const { return Whole(GetFPS()); }

// ---------------------------------------------------------------- runner state

RunnerState g_RunnerState = {};

void InitCaptions() {
  g_RunnerState.captionScore = RefString::New("Score: '");
  g_RunnerState.captionLives = RefString::New("Lives: ");
  g_RunnerState.captionHealth = RefString::New("Health: ");
  g_RunnerState.score = 0;
  g_RunnerState.lives = -1;
  g_RunnerState.health = 100.0;
  g_RunnerState.showScore = true;
  g_RunnerState.showLives = false;
  g_RunnerState.showHealth = false;
  g_RunnerState.transitionKind = 0;
  g_RunnerState.gameId = 0;
  g_RunnerState.viewCurrent = 0;
  g_RunnerState.cursorSprite = -1;
  g_RunnerState.applicationSurface = APPLICATION_SURFACE_NOT_MADE;
}

void Runner_ResetGlobals() {
  RefString_ReleasePtr(g_RunnerState.captionScore);
  RefString_ReleasePtr(g_RunnerState.captionLives);
  RefString_ReleasePtr(g_RunnerState.captionHealth);
  // Cleared pointers make a second reset harmless.
  g_RunnerState.captionScore = g_RunnerState.captionLives = g_RunnerState.captionHealth = nullptr;
  for (char*& t : g_RunnerState.optionTexts) {
    std::free(t);
    t = nullptr;
  }
  g_RunnerState.cursorSprite = -1;
  g_RunnerState.applicationSurface = APPLICATION_SURFACE_NOT_MADE;
  if (g_GlobalObject) {
    // The scope is cleared first so that it does not point at the freed global object.
    if (g_GlobalScope == g_GlobalObject) g_GlobalScope = nullptr;
    QbObjectBase::Free(g_GlobalObject);
    g_GlobalObject = nullptr;
  }
  QbObjectBase_DeletePooled();
}
