// Tune rendering through FluidSynth: note events placed by sample, the second pass of a loop kept.
#include "tools/builder/synth/TuneRender.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zbb {
namespace {

// Turns a tune score into mono samples by playing it through a FluidSynth synthesiser. Events lays
// the notes out as note-ons and note-offs at absolute sample positions, once per pass, and sorts
// them. Render then alternates between sending the events that are due and writing audio up to the
// next one. RenderTune picks each channel's program first, since the events carry only channel,
// key and velocity, and afterwards cuts, fades and scales the result.
struct Event {
  long sample;
  int order;  // note-offs before note-ons at the same sample
  int channel, key, velocity;
};

struct SynthDeleter {
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct SettingsDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};

std::vector<Event> Events(const TuneScore& score, int passes, double samplesPerStep, long loopSamples) {
  std::vector<Event> ev;
  for (int p = 0; p < passes; ++p)
    for (const TuneNote& n : score.notes) {
      int ch = score.voices[size_t(n.voice)].channel;
      // Positions are rounded from the start of the pass, so rounding errors do not add up from
      // step to step. At 120 beats a minute, 4 steps a beat and 22050 samples a second, a step is
      // 2756.25 samples and step 4 falls on 11025.
      long on = p * loopSamples + std::lround(n.step * samplesPerStep);
      long off = p * loopSamples + std::lround((n.step + n.length) * samplesPerStep);
      // Drum hits and repeated keys are released a little early so the next strike sounds.
      ev.push_back({on, 1, ch, n.key, n.velocity});
      // The release comes a tenth of a step before the written end, but at least one sample after
      // the strike, so a note-off cannot sort before its own note-on.
      ev.push_back({std::max(on + 1, off - long(samplesPerStep * 0.1)), 0, ch, n.key, 0});
    }
  std::stable_sort(ev.begin(), ev.end(),
                   [](const Event& a, const Event& b) { return a.sample != b.sample ? a.sample < b.sample : a.order < b.order; });
  return ev;
}

bool Render(fluid_synth_t* synth, const std::vector<Event>& ev, long total, std::vector<float>& mono) {
  mono.assign(size_t(total), 0.0f);
  std::vector<float> left(4096), right(4096);
  long at = 0;
  size_t e = 0;
  while (at < total) {
    while (e < ev.size() && ev[e].sample <= at) {
      const Event& x = ev[e++];
      if (x.velocity > 0) fluid_synth_noteon(synth, x.channel, x.key, x.velocity);
      else fluid_synth_noteoff(synth, x.channel, x.key);
    }
    // A block ends at the next event, so that event is sent before any audio after it is written.
    // Everything due by now has been sent, which leaves at least one sample to write.
    long next = e < ev.size() ? std::min(ev[e].sample, total) : total;
    int n = int(std::min<long>(next - at, 4096));
    if (n <= 0) continue;
    if (fluid_synth_write_float(synth, n, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK) return false;
    for (int i = 0; i < n; ++i) mono[size_t(at + i)] = 0.5f * (left[size_t(i)] + right[size_t(i)]);
    at += n;
  }
  return true;
}

}  // namespace

bool RenderTune(const TuneScore& score, const std::string& soundFont, int rate, std::vector<float>& out,
                std::string& err) {
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) { err = "the synthesiser could not be set up"; return false; }
  fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
  fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
  fluid_settings_setint(settings.get(), "synth.polyphony", 128);
  fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 1);
  // Declared after the settings so that it is destroyed before them, as FluidSynth requires.
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) { err = "the synthesiser could not be started"; return false; }
  int font = fluid_synth_sfload(synth.get(), soundFont.c_str(), 1);
  if (font == FLUID_FAILED) { err = "cannot load the sound font " + soundFont; return false; }
  for (const TuneVoice& v : score.voices) {
    // Sound fonts keep their percussion kits in bank 128; pitched programs are taken from bank 0.
    if (v.drums) fluid_synth_program_select(synth.get(), v.channel, font, 128, 0);
    else fluid_synth_program_select(synth.get(), v.channel, font, 0, v.program);
    fluid_synth_cc(synth.get(), v.channel, 7, v.volume);
    fluid_synth_cc(synth.get(), v.channel, 10, v.pan);
    fluid_synth_cc(synth.get(), v.channel, 91, 40);  // reverb send
  }
  double sps = score.SecondsPerStep() * rate;
  long loop = std::lround(score.totalSteps * sps);
  int passes = score.loop ? 2 : 1;
  long total = passes * loop + (score.loop ? 0 : std::lround(score.tail * rate));
  std::vector<float> all;
  if (!Render(synth.get(), Events(score, passes, sps, loop), total, all)) {
    err = "the synthesiser failed while rendering";
    return false;
  }
  if (score.loop) out.assign(all.begin() + loop, all.end());
  else out = std::move(all);
  if (!score.loop) {
    // The fade covers the last quarter second, or the whole tune if that is shorter. It counts
    // back from the end, so i = 0 brings the last sample to zero.
    size_t fade = std::min(out.size(), size_t(rate / 4));
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  // The scaling divides by the peak, so silence has to stop here. With a peak of 0.25 and a gain
  // of 0.8, k is 3.2 and the loudest sample lands on 0.8.
  if (peak <= 0) { err = "the tune is silent"; return false; }
  float k = float(score.gain) / peak;
  for (float& s : out) s *= k;
  return true;
}

}  // namespace zbb
