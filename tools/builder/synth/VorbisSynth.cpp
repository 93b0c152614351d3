// Recipes to samples (effects and short melodies) and their Ogg Vorbis encoding.
#include "tools/builder/synth/VorbisSynth.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

#include "tools/builder/SoundSynth.h"

namespace zbb {
namespace {

constexpr int kRate = 22050;

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A decaying tone whose pitch slides: a blip, a jump, a hit, by the recipe's hash.
std::vector<float> Effect(const std::string& recipe, int rate) {
  uint32_t h = Hash(recipe);
  double seconds = 0.12 + double(h % 5) * 0.06;
  double f0 = 220.0 * std::pow(2.0, double((h >> 4) % 24) / 12.0);
  double slide = ((h >> 12) & 1) ? 1.8 : 0.55;
  bool square = (h >> 13) & 1;
  int n = int(seconds * rate);
  std::vector<float> out(static_cast<size_t>(n), 0.0f);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = double(i) / n;
    double f = f0 * (1.0 + (slide - 1.0) * t);
    phase += f / rate;
    double w = square ? (std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0) * 0.5 : std::sin(2 * M_PI * phase);
    out[size_t(i)] = float(w * (1.0 - t) * 0.6);
  }
  return out;
}

// Eight bars of a four-note arpeggio in a key chosen by the name.
std::vector<float> Tune(const std::string& name, int rate) {
  uint32_t h = Hash(name);
  static const int steps[4][4] = {{0, 4, 7, 12}, {0, 3, 7, 10}, {0, 5, 9, 12}, {0, 4, 9, 7}};
  const int* pattern = steps[h % 4];
  double root = 110.0 * std::pow(2.0, double((h >> 3) % 12) / 12.0);
  double beat = 0.15 + double((h >> 8) % 3) * 0.03;
  int notes = 32;
  int per = int(beat * rate);
  std::vector<float> out(size_t(per) * notes);
  double phase = 0;
  for (int k = 0; k < notes; ++k) {
    int bar = k / 4;
    double f = root * std::pow(2.0, double(pattern[k % 4] + ((bar % 2) ? 5 : 0)) / 12.0);
    for (int i = 0; i < per; ++i) {
      phase += f / rate;
      double env = 1.0 - double(i) / per * 0.7;
      out[size_t(k) * per + i] = float(std::sin(2 * M_PI * phase) * env * 0.4);
    }
  }
  return out;
}

bool Synth(Sound& s, std::string& err) {
  std::string recipe = s.recipe.empty() ? s.name : s.recipe;
  std::vector<float> samples = SynthesiseRecipe(recipe, kRate);
  if (!EncodeOggVorbis(samples, kRate, s.data, err)) {
    err = "sound " + s.name + ": " + err;
    return false;
  }
  return true;
}

}  // namespace

std::vector<float> SynthesiseRecipe(const std::string& recipe, int rate) {
  if (recipe.rfind("tune:", 0) == 0) return Tune(recipe.substr(5), rate);
  return Effect(recipe, rate);
}

bool EncodeOggVorbis(const std::vector<float>& samples, int rate, std::vector<uint8_t>& out, std::string& err) {
  out.clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.1f) != 0) {
    vorbis_info_clear(&vi);
    err = "the Vorbis encoder refused the settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5A42);  // fixed serial: the same recipe gives the same bytes
  ogg_page og;
  ogg_packet op, hc, hcode;
  auto page = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header;
  vorbis_analysis_headerout(&vd, &vc, &header, &hc, &hcode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  while (ogg_stream_flush(&os, &og)) page(og);
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) page(og);
      }
    }
  };
  const size_t chunk = 4096;
  for (size_t at = 0; at < samples.size(); at += chunk) {
    size_t n = std::min(chunk, samples.size() - at);
    float** buf = vorbis_analysis_buffer(&vd, int(n));
    for (size_t i = 0; i < n; ++i) buf[0][i] = samples[at + i];
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) page(og);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return !out.empty();
}

void InstallVorbisSynth() { g_SoundSynth = Synth; }

}  // namespace zbb
