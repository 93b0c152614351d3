// Effect sources and their rendering: pulse, triangle, sine, saw and noise layers with slides and envelopes.
#include "tools/builder/synth/EffectSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zbb {
namespace {

// Parses a line-based text of named effects into layers, then renders an effect to samples by
// adding its layers into one shared buffer. ParseEffects checks settings as it reads them, and
// RenderEffect sizes the buffer, has RenderLayer fill it, folds a loop's tail back and scales the
// peak to this level. Noise seeds come from effect names, so the same text gives the same sound.
constexpr double kPeak = 0.9;

// FNV-1a in 32 bits, where unsigned overflow wraps by design. Reading the text as unsigned char
// gives bytes above 127 the same hash whether or not plain char is signed.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole string must be used up, so "3x" fails. Empty text needs its own test because strtod
// would also stop at its terminator, and isfinite turns away the "inf" and "nan" that strtod
// accepts. out is written even on failure.
bool ToNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && !*end && std::isfinite(out);
}

bool ParseWave(const std::string& w, Wave& out) {
  static const std::pair<const char*, Wave> names[] = {{"square", Wave::Square}, {"triangle", Wave::Triangle},
                                                       {"sine", Wave::Sine},     {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise},   {"metal", Wave::Metal}};
  for (auto& [n, v] : names)
    if (w == n) { out = v; return true; }
  return false;
}

// One key=value of a layer; "" when it was understood, else what is wrong.
std::string LayerSetting(EffectLayer& l, const std::string& key, const std::string& val) {
  // Handled before the numeric settings because its value is a list. A second arp replaces the
  // first.
  if (key == "arp") {
    l.arp.clear();
    std::stringstream ss(val);
    for (std::string p; std::getline(ss, p, ',');) {
      double v;
      if (!ToNumber(p, v) || std::fabs(v) > 48) return "arp takes semitones separated by commas";
      l.arp.push_back(v);
    }
    return "";
  }
  if (key == "slide") {
    if (val != "exp" && val != "lin") return "slide is exp or lin";
    l.expSlide = val == "exp";
    return "";
  }
  double v;
  if (!ToNumber(val, v)) return key + " takes a number";
  // Ties a setting's name to the member it fills and its inclusive limits. The lower limits on f
  // and arpstep matter to RenderLayer, which divides by both.
  struct Field { const char* name; double* at; double lo, hi; };
  Field fields[] = {{"at", &l.at, 0, 30},           {"len", &l.len, 0.001, 30},       {"f", &l.f, 1, 20000},
                    {"to", &l.to, 1, 20000},        {"duty", &l.duty, 0.01, 0.99},    {"vol", &l.vol, 0, 1},
                    {"attack", &l.attack, 0, 30},   {"decay", &l.decay, 0, 30},       {"release", &l.release, 0, 30},
                    {"vib", &l.vibDepth, 0, 24},    {"vibrate", &l.vibRate, 0, 100},  {"arpstep", &l.arpStep, 0.005, 5},
                    {"gap", &l.gap, 0, 30},         {"lp", &l.lowpass, 0, 20000},     {"hp", &l.highpass, 0, 20000}};
  for (auto& f : fields)
    if (key == f.name) {
      if (v < f.lo || v > f.hi) return key + " must lie from " + std::to_string(f.lo) + " to " + std::to_string(f.hi);
      *f.at = v;
      return "";
    }
  if (key == "repeat") {
    if (v < 1 || v > 64 || v != std::floor(v)) return "repeat takes a whole number from 1 to 64";
    l.repeat = int(v);
    return "";
  }
  return "unknown layer setting " + key;
}

double LayerEnd(const EffectLayer& l) { return l.at + (l.repeat - 1) * l.gap + l.len; }

// The 15-bit noise register: long mode is white noise, short mode a metallic buzz.
struct Noise {
  // Must not start at zero, because the feedback would then stay zero for good.
  uint32_t reg;
  bool metal;
  double level = 0;
  // The feedback bit is taken before the shift and enters at bit 14. From reg 1 in long mode it is
  // 1, reg becomes 0x4000 and the result is -1.
  int Next() {
    uint32_t bit = ((reg >> 0) ^ (reg >> (metal ? 6 : 1))) & 1u;
    reg = (reg >> 1) | (bit << 14);
    return (reg & 1u) ? 1 : -1;
  }
};

// Phase, filters and noise register start afresh for every repeat, so none carries state into the
// next. Samples are added to the mix, which lets layers and repeats overlap.
void RenderLayer(const EffectLayer& l, int rate, std::vector<double>& mix) {
  for (int r = 0; r < l.repeat; ++r) {
    size_t start = size_t(std::lround((l.at + r * l.gap) * rate));
    size_t n = size_t(std::lround(l.len * rate));
    Noise noise{(l.seed & 0x7FFFu) | 1u, l.wave == Wave::Metal};
    double phase = 0, lp = 0, hpIn = 0, hpOut = 0;
    // With no low-pass the coefficient is 1, which makes the filter below pass its input
    // unchanged.
    double lpA = l.lowpass > 0 ? 1.0 - std::exp(-2 * M_PI * l.lowpass / rate) : 1.0;
    double hpA = l.highpass > 0 ? std::exp(-2 * M_PI * l.highpass / rate) : 0.0;
    // Start and length are rounded separately, so the buffer's end is checked as well.
    for (size_t i = 0; i < n && start + i < mix.size(); ++i) {
      double t = double(i) / rate, u = double(i) / double(n);
      double to = l.to > 0 ? l.to : l.f;
      // Halfway from 200 to 800 the exponential slide is at 400, an even step in pitch, and the
      // linear one at 500.
      double f = l.expSlide ? l.f * std::pow(to / l.f, u) : l.f + (to - l.f) * u;
      // Steps through the semitone list and wraps: with three notes and a step of 0.05, t = 0.17
      // gives step 3, the first note again.
      if (!l.arp.empty()) f *= std::pow(2.0, l.arp[size_t(t / l.arpStep) % l.arp.size()] / 12.0);
      if (l.vibDepth > 0) f *= std::pow(2.0, l.vibDepth / 12.0 * std::sin(2 * M_PI * l.vibRate * t));
      double before = phase;
      // Adding up the phase, rather than computing it from t, keeps the wave unbroken while the
      // frequency changes.
      phase += f / rate;
      double p = phase - std::floor(phase), w = 0;
      switch (l.wave) {
        case Wave::Square: w = p < l.duty ? 1 : -1; break;
        case Wave::Triangle: w = 4 * std::fabs(p - 0.5) - 1; break;
        case Wave::Sine: w = std::sin(2 * M_PI * phase); break;
        case Wave::Saw: w = 2 * p - 1; break;
        case Wave::Noise:
        case Wave::Metal:
          // The register clocks at f: a high rate hisses, a low one rumbles.
          for (long k = long(std::floor(before)); k < long(std::floor(phase)); ++k) noise.level = noise.Next();
          // The level holds between clocks: at a quarter of the sample rate it changes at most
          // every fourth sample. It is 0 until the phase first reaches 1.
          w = noise.level;
          break;
      }
      lp += lpA * (w - lp);
      w = lp;
      if (hpA > 0) {
        // Passes on changes in the input while a steady level fades to zero.
        hpOut = hpA * (hpOut + w - hpIn);
        hpIn = w;
        w = hpOut;
      }
      double env = l.vol;
      if (l.attack > 0) env *= std::min(1.0, t / l.attack);
      if (l.decay > 0) env *= std::exp(-t / l.decay);
      // Falls in a straight line to zero at len: with len 0.5 and release 0.1, t = 0.45 gives a
      // factor of 0.5.
      if (l.release > 0) env *= std::min(1.0, (l.len - t) / l.release);
      mix[start + i] += w * env;
    }
  }
}

}  // namespace

bool ParseEffects(const std::string& text, std::map<std::string, Effect>& out, std::string& err) {
  std::istringstream in(text);
  Effect* cur = nullptr;
  int line = 0;
  auto fail = [&](const std::string& what) {
    err = std::to_string(line) + ": " + what;
    return false;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    std::vector<std::string> w = Words(raw.substr(0, raw.find('#')));
    if (w.empty()) continue;
    if (w[0] == "effect") {
      if (w.size() < 2 || w.size() > 3) return fail("expected: effect NAME [loop=SECONDS]");
      if (out.count(w[1])) return fail("effect " + w[1] + " is given twice");
      // std::map doesn't move its entries on insertion, so this pointer stays good while layers
      // are added.
      cur = &out[w[1]];
      cur->name = w[1];
      if (w.size() == 3) {
        double v;
        if (w[2].rfind("loop=", 0) != 0 || !ToNumber(w[2].substr(5), v) || v < 0.05 || v > 30)
          return fail("expected loop=SECONDS (0.05 to 30), found " + w[2]);
        cur->loop = true;
        cur->loopLength = v;
      }
      continue;
    }
    if (!cur) return fail("a layer must follow an effect line");
    EffectLayer l;
    if (!ParseWave(w[0], l.wave)) return fail("unknown wave " + w[0] + " (square, triangle, sine, saw, noise, metal)");
    // The layer's index is part of the hashed text, as in "zap/0" and "zap/1", so that noise
    // layers of one effect get their own seeds.
    l.seed = Hash(cur->name + "/" + std::to_string(cur->layers.size()));
    for (size_t i = 1; i < w.size(); ++i) {
      size_t eq = w[i].find('=');
      if (eq == std::string::npos) return fail("expected key=value, found " + w[i]);
      std::string e = LayerSetting(l, w[i].substr(0, eq), w[i].substr(eq + 1));
      if (!e.empty()) return fail(e);
    }
    cur->layers.push_back(l);
  }
  // Can only be checked once the text is read, since layers follow their effect line.
  for (const auto& [name, e] : out)
    if (e.layers.empty()) {
      err = "effect " + name + " has no layers";
      return false;
    }
  return true;
}

std::vector<float> RenderEffect(const Effect& e, int rate) {
  double end = 0;
  for (const auto& l : e.layers) end = std::max(end, LayerEnd(l));
  size_t loopN = e.loop ? size_t(std::lround(e.loopLength * rate)) : 0;
  // At least a full loop long, so layers that end early are followed by silence up to the loop
  // point.
  size_t total = std::max(size_t(std::lround(end * rate)), loopN) + 1;
  std::vector<double> mix(total, 0.0);
  for (const auto& l : e.layers) RenderLayer(l, rate, mix);
  if (e.loop) {
    // Whatever rings past the loop's end is laid over its start, so the end runs into the start.
    for (size_t i = loopN; i < mix.size(); ++i) mix[i % loopN] += mix[i];
    mix.resize(loopN);
  }
  // Loud layers that add up past full scale are brought down together rather than clipped.
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  // Measured after the loop is folded, so the overlaid tail counts. A peak of 1.8 halves every
  // sample; at 0.9 or below nothing changes, and silence never reaches the division.
  double k = peak > kPeak ? kPeak / peak : 1.0;
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = float(std::clamp(mix[i] * k, -1.0, 1.0));
  return out;
}

}  // namespace zbb
