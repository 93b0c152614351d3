// The effect synthesiser: sources, lengths, envelopes, slides, noise and seamless loops.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/assets/SoundMeasures.h"
#include "tools/builder/synth/EffectSynth.h"

namespace {

using zbb::Effect;

constexpr int kRate = 22050;

// Uses EXPECT because ASSERT needs a function returning void; after a parse error the caller still
// gets whatever the map holds.
std::map<std::string, Effect> Parse(const std::string& text) {
  std::map<std::string, Effect> out;
  std::string err;
  EXPECT_TRUE(zbb::ParseEffects(text, out, err)) << err;
  return out;
}

std::vector<float> Render(const std::string& text, const std::string& name = "e") {
  auto effects = Parse(text);
  return effects.count(name) ? zbb::RenderEffect(effects.at(name), kRate) : std::vector<float>();
}

// Counts sign changes between neighbours in [from, to), with zero taken as positive. A plain tone
// crosses twice a cycle, so over equal spans the counts compare pitch.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(EffectSynth, LayersLastTheirLengthAndFadeToSilence) {
  auto s = Render("effect e\n  square f=440 len=0.2 vol=0.5\n  sine f=300 at=0.1 len=0.3 vol=0.3\n");
  // The sheet of layers ends with its latest one: 0.1 + 0.3 = 0.4 s, or 8820 samples, not the sum
  // of both lengths.
  ASSERT_NEAR(double(s.size()) / kRate, 0.4, 0.001);
  EXPECT_NEAR(s.back(), 0.0f, 1e-6);
  EXPECT_NEAR(s.front(), 0.0f, 1e-6);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // Silence would pass the two checks at the ends, so the middle must be loud.
  EXPECT_GT(peak, 0.4f);
}

TEST(EffectSynth, ASlideRaisesThePitch) {
  auto up = Render("effect e\n  square f=200 to=1600 len=1 vol=0.5\n");
  size_t q = up.size() / 4;
  // Even a straight-line slide passes: it averages 375 Hz in the first quarter and 1425 Hz in the
  // last, a ratio of 3.8. An exponential one gives 8^0.75, about 4.8.
  EXPECT_GT(ZeroCrossings(up, 3 * q, 4 * q), 3 * ZeroCrossings(up, 0, q));
  auto down = Render("effect e\n  triangle f=1600 to=200 len=1 vol=0.5\n");
  EXPECT_LT(ZeroCrossings(down, 3 * q, 4 * q), ZeroCrossings(down, 0, q) / 3);
}

TEST(EffectSynth, NoiseIsNotATone) {
  auto tone = Render("effect e\n  square f=300 len=0.5 vol=0.5\n");
  auto noise = Render("effect e\n  noise f=8000 len=0.5 vol=0.5\n");
  auto rumble = Render("effect e\n  noise f=600 len=0.5 vol=0.5 lp=400\n");
  EXPECT_GT(zbt::Periodicity(tone), 0.9);
  EXPECT_LT(zbt::Periodicity(noise), 0.3);
  EXPECT_LT(zbt::Periodicity(rumble), 0.5);
}

TEST(EffectSynth, TheSameLayersUnderAnotherNameMakeOtherNoise) {
  // The layers are identical, so the name alone can make the noise differ.
  auto effects = Parse("effect a\n  noise f=8000 len=0.2\neffect b\n  noise f=8000 len=0.2\n");
  EXPECT_NE(zbb::RenderEffect(effects.at("a"), kRate), zbb::RenderEffect(effects.at("b"), kRate));
  // And each renders the same samples every time.
  EXPECT_EQ(zbb::RenderEffect(effects.at("a"), kRate), zbb::RenderEffect(effects.at("a"), kRate));
}

TEST(EffectSynth, ALoopRunsIntoItsStart) {
  // The layer outlasts the loop by 0.3 s, and 0.5 s holds 50.35 cycles, so the loop's end doesn't
  // fall on a whole cycle.
  auto s = Render("effect e loop=0.5\n  sine f=100.7 len=0.8 vol=0.5 attack=0 release=0.2\n");
  ASSERT_EQ(s.size(), size_t(std::lround(0.5 * kRate)));
  EXPECT_LE(zbt::WrapStep(s), zbt::LargestInnerStep(s));
  // Without the fold the same layer would end mid-wave far from its start.
  auto open = Render("effect e\n  sine f=100.7 len=0.8 vol=0.5 attack=0 release=0.2\n");
  // Cut to the loop's length, a sine begun at zero stops near 0.5 * sin(126°) = 0.40, while
  // neighbouring samples differ by at most about 0.014. That jump shows the measure can detect a
  // bad seam.
  std::vector<float> cut(open.begin(), open.begin() + long(s.size()));
  EXPECT_GT(zbt::WrapStep(cut), zbt::LargestInnerStep(cut));
}

TEST(EffectSynth, LoudLayersAreBroughtDownNotClipped) {
  // Two equal sines in phase add up to a peak of 2, which has to come down to 0.9.
  auto s = Render("effect e\n  sine f=100 len=0.3 vol=1 release=0\n  sine f=100 len=0.3 vol=1 release=0\n");
  float peak = 0;
  int atPeak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  // Needs the final peak, hence a second pass. A scaled sine stays this close to its peak for
  // about 1% of its samples, well under the 5% allowed below.
  for (float v : s) atPeak += std::fabs(v) > peak - 1e-4f;
  EXPECT_NEAR(peak, 0.9f, 0.01f);
  EXPECT_LT(atPeak, int(s.size() / 20));  // a clipped sine sits flat at its peak for a third of each cycle
}

TEST(EffectSynth, MistakesAreReportedWithTheirLine) {
  struct Case { const char* text; const char* says; };
  const Case cases[] = {
      {"  square f=1\n", "1: a layer must follow an effect line"},
      {"effect e\n  buzz f=1\n", "2: unknown wave buzz"},
      {"effect e\n  square f=abc\n", "2: f takes a number"},
      {"effect e\n  square f=0\n", "2: f must lie from"},
      {"effect e\n  square speed=3\n", "2: unknown layer setting speed"},
      {"effect e\n  square f\n", "2: expected key=value"},
      {"effect e\n  square repeat=1.5\n", "repeat takes a whole number"},
      {"effect e loop=x\n  square\n", "1: expected loop=SECONDS"},
      {"effect e\n  square\neffect e\n  sine\n", "3: effect e is given twice"},
      {"effect e\n", "effect e has no layers"},
      {"effect e\n  square slide=up\n", "slide is exp or lin"},
      {"effect e\n  square arp=0,x\n", "arp takes semitones"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message can't satisfy a later check.
    std::map<std::string, Effect> out;
    std::string err;
    EXPECT_FALSE(zbb::ParseEffects(c.text, out, err)) << c.text;
    EXPECT_NE(err.find(c.says), std::string::npos) << "for:\n" << c.text << "got: " << err;
  }
}

}  // namespace
