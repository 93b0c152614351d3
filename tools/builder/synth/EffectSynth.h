// The retro effect synthesiser: effects described as layers of tones and noise, rendered to samples.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zbb {

enum class Wave { Square, Triangle, Sine, Saw, Noise, Metal };

// One layer: a wave whose pitch slides from f to to over len seconds under an envelope.
struct EffectLayer {
  Wave wave = Wave::Square;
  double at = 0, len = 0.1;
  double f = 440, to = -1;  // to < 0: no slide
  bool expSlide = true;
  double duty = 0.5, vol = 0.4;
  double attack = 0.002, decay = 0, release = 0.02;
  double vibDepth = 0, vibRate = 0;  // semitones, Hz
  std::vector<double> arp;           // semitone steps cycled every arpStep seconds
  double arpStep = 0.05;
  int repeat = 1;
  double gap = 0;
  double lowpass = 0, highpass = 0;  // Hz; 0 off
  uint32_t seed = 1;
};

struct Effect {
  std::string name;
  bool loop = false;
  double loopLength = 0;  // seconds of one loop; 0: the end of the last layer
  std::vector<EffectLayer> layers;
};

// Reads effect sources: "effect NAME [loop=SECONDS]" lines, each followed by indented layer lines.
bool ParseEffects(const std::string& text, std::map<std::string, Effect>& out, std::string& err);
// Mono samples in [-1, 1]. A looping effect is cross-faded so its end runs into its start.
std::vector<float> RenderEffect(const Effect& e, int rate);

}  // namespace zbb
