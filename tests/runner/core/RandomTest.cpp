// Random numbers, frame timing and runner captions.
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/RValue.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

// Checks the random generator's seeding, ranges and first output, then a fixed-rate timing source,
// the caption globals and the hook that prints Spine errors. The generator keeps one global state,
// so each random test seeds it before drawing.
TEST(Random, SeedFillsTheStateAndRepeatsTheSequence) {
  Random_SetSeed(0);
  EXPECT_EQ(Random_State()[0], 38u);
  EXPECT_EQ(Random_GetSeed(), 0u);
  Random_SetSeed(12345);
  std::vector<uint32_t> first;
  for (int i = 0; i < 40; ++i) first.push_back(Random_Next());
  Random_SetSeed(12345);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Random_Next(), first[size_t(i)]);

  // The two masks differ only in bit 2, which (a << 5) never has: the sequences agree.
  Random_SetSeed(12345);
  Random_UseOldVersion(true);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Random_Next(), first[size_t(i)]);
  // The switch is global too, so it is turned off again for later draws.
  Random_UseOldVersion(false);
}

TEST(Random, RangesOfRealAndUInt) {
  Random_SetSeed(7);
  for (int i = 0; i < 2000; ++i) {
    double r = Random_Real(1);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    // A negative bound counts by its magnitude: -5 must give 0 to 4.
    uint32_t u = Random_UInt(-5);
    EXPECT_LT(u, 5u);
  }
}

TEST(Random, KnownFirstValueOfSeedZero) {
  // Computed by hand from the state of seed 0 (words 38, ...) and the WELL512 steps.
  Random_SetSeed(0);
  // The expected value is worked out before Random_Next, since s points at the generator's own
  // state. From position 0 the step reads words 0, 13 and 9, and word 15, which is 0 - 1 wrapped
  // round 16 words.
  const uint32_t* s = Random_State();
  uint32_t a = s[0], c = s[13];
  uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
  c = s[9] ^ (s[9] >> 11);
  uint32_t z = b ^ c;
  uint32_t d = z ^ ((z << 5) & 0xDA442D24u);
  uint32_t expected = s[15] ^ b ^ d ^ (s[15] << 2) ^ (b << 18) ^ (c << 28);
  EXPECT_EQ(Random_Next(), expected);
}

TEST(Timing, FixedRateAndRealTime) {
  TimingSource t;
  EXPECT_EQ(t.GetFPS(), 30);
  t.SetFixedRate(60);
  EXPECT_EQ(t.GetFPS(), 60);
  uint64_t start = t.last;
  t.Update();
  // 1,000,000 / 60 is 16,666.67, and the fraction is dropped.
  EXPECT_EQ(t.last - start, 16666u);
  EXPECT_EQ(t.elapsed, 16666u);
  t.paused = 1;
  t.Update();
  // A paused update must not bring elapsed to 33,332, though lastDelta still reads one step.
  EXPECT_EQ(t.elapsed, 16666u);
  EXPECT_EQ(t.lastDelta, 16666);
}

TEST(RunnerGlobals, CaptionsAndReset) {
  InitCaptions();
  EXPECT_STREQ(g_RunnerState.captionHealth->text, "Health: ");
  EXPECT_EQ(g_RunnerState.captionScore->length, 8);
  EXPECT_EQ(g_RunnerState.lives, -1);
  EXPECT_EQ(g_RunnerState.health, 100);
  EXPECT_EQ(g_RunnerState.applicationSurface, APPLICATION_SURFACE_NOT_MADE);
  Runner_ResetGlobals();
  EXPECT_EQ(g_RunnerState.captionHealth, nullptr);
}

TEST(Helpers, SpineErrorsGoToTheDebugConsole) {
  consoletest::ConsoleCapture capture;
  tagIConsole* saved = g_DebugConsole;
  // The capture is a local, so the saved console goes back before the test returns.
  g_DebugConsole = &capture;
  SpineErrorHook("bad atlas");
  g_DebugConsole = saved;
  EXPECT_EQ(capture.text, "Spine Error:bad atlas\n");
  DummyConsole dummy;
  EXPECT_TRUE(dummy.Open(nullptr, nullptr));
}
