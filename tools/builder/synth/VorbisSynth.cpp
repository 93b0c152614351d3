// Recipes to samples (effects and tunes from the sources) and their Ogg Vorbis encoding.
#include "tools/builder/synth/VorbisSynth.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/builder/SoundSynth.h"
#include "tools/builder/synth/EffectSynth.h"
#include "tools/builder/synth/TuneRender.h"
#include "tools/builder/synth/TuneScore.h"

namespace zbb {
namespace {

// Makes the data of a sound from its recipe: a tune or an effect is rendered to mono samples,
// optionally saved as a WAV file, and encoded as Ogg Vorbis in memory. InstallVorbisSynth stores
// the source paths in g_Sources and puts Synth into the g_SoundSynth hook, so it has to run before
// a sound is asked for. Synth then picks TuneSamples or EffectSamples by the recipe's prefix and
// hands the samples to EncodeOggVorbis. Errors pass up through err, gaining the file and the
// sound's name on the way.
constexpr int kRate = 22050;
constexpr float kEffectQuality = 0.1f;
constexpr float kTuneQuality = 0.0f;

// Where the recipes are read from, and what has been read of them.
struct SynthSources {
  std::filesystem::path dir;
  std::string soundFont;
  std::filesystem::path wavDir;  // when set, every sound is also written there as a WAV file
  bool effectsRead = false;
  std::map<std::string, Effect> effects;
};
SynthSources g_Sources;

bool ReadText(const std::filesystem::path& path, std::string& text, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read " + path.string();
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool TuneSamples(const std::string& name, std::vector<float>& out, std::string& err) {
  std::filesystem::path path = g_Sources.dir / "music" / (name + ".txt");
  std::string text;
  TuneScore score;
  if (!ReadText(path, text, err)) return false;
  if (!ParseTune(text, score, err)) {
    // The parser's text usually starts with a line number, so the message reads like
    // "music/NAME.txt:12: ...".
    err = path.string() + ":" + err;
    return false;
  }
  score.name = name;
  return RenderTune(score, g_Sources.soundFont, kRate, out, err);
}

bool EffectSamples(const std::string& name, std::vector<float>& out, std::string& err) {
  std::filesystem::path path = g_Sources.dir / "effects.txt";
  // All effects share one file, which is read on the first request and then served from the map.
  // The flag is set only after a successful parse, so a failed read is tried again.
  if (!g_Sources.effectsRead) {
    std::string text;
    if (!ReadText(path, text, err)) return false;
    if (!ParseEffects(text, g_Sources.effects, err)) {
      err = path.string() + ":" + err;
      return false;
    }
    g_Sources.effectsRead = true;
  }
  auto e = g_Sources.effects.find(name);
  if (e == g_Sources.effects.end()) {
    err = "no effect named " + name + " in " + path.string();
    return false;
  }
  out = RenderEffect(e->second, kRate);
  return true;
}

// 16-bit mono PCM in a RIFF file, for listening to and inspecting the sounds.
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate, std::string& err) {
  std::ofstream out(path, std::ios::binary);
  // Bytes are written one by one, lowest first, so the file does not depend on the byte order of
  // the machine.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { out.put(char(v & 0xFF)); out.put(char(v >> 8)); };
  uint32_t bytes = uint32_t(samples.size() * 2);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data header make 36, plus the samples.
  out.write("RIFF", 4); u32(36 + bytes); out.write("WAVEfmt ", 8);
  u32(16); u16(1); u16(1); u32(uint32_t(rate)); u32(uint32_t(rate) * 2); u16(2); u16(16);
  out.write("data", 4); u32(bytes);
  // Clamping comes first because a value beyond full scale would wrap to the opposite sign in 16
  // bits.
  for (float f : samples) u16(uint16_t(int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f))));
  // Stream errors stick, so this one test also catches a file that could not be opened.
  if (!out) {
    err = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool Synth(Sound& s, std::string& err) {
  // A sound without a recipe is looked up under its own name.
  std::string recipe = s.recipe.empty() ? s.name : s.recipe;
  bool tune = recipe.rfind("tune:", 0) == 0;
  std::vector<float> samples;
  bool ok = tune ? TuneSamples(recipe.substr(5), samples, err) : EffectSamples(recipe, samples, err);
  // Written before encoding, so the WAV file holds the samples without any Vorbis loss.
  if (ok && !g_Sources.wavDir.empty()) ok = WriteWav(g_Sources.wavDir / (s.name + ".wav"), samples, kRate, err);
  if (!ok || !EncodeOggVorbis(samples, kRate, tune ? kTuneQuality : kEffectQuality, s.data, err)) {
    err = "sound " + s.name + ": " + err;
    return false;
  }
  return true;
}

}  // namespace

bool EncodeOggVorbis(const std::vector<float>& samples, int rate, float quality, std::vector<uint8_t>& out,
                     std::string& err) {
  out.clear();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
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
  // A page points into memory owned by the ogg stream, so its bytes are copied out before the next
  // call on that stream.
  auto page = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header;
  // Vorbis needs its three header packets first. The flush after them closes their page even if it
  // is not full, so that audio begins on a new one.
  vorbis_analysis_headerout(&vd, &vc, &header, &hc, &hcode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  while (ogg_stream_flush(&os, &og)) page(og);
  // Takes everything the encoder has ready: blocks become packets, and packets become pages once
  // enough have gathered. It runs after each chunk, so input does not pile up inside the encoder.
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
  // Writing zero samples marks the end of the input. The second drain is then needed to fetch the
  // last blocks, and the flush to write out the final, partly filled page.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) page(og);
  // The block and the encoder state are cleared before the vorbis_info they were built on, which
  // goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return !out.empty();
}

void InstallVorbisSynth(const std::string& sourcesDir, const std::string& soundFont, const std::string& wavDir) {
  // Starting from a fresh value also drops effects read from an earlier directory.
  g_Sources = SynthSources();
  g_Sources.wavDir = wavDir;
  g_Sources.dir = sourcesDir;
  g_Sources.soundFont = soundFont;
  g_SoundSynth = Synth;
}

}  // namespace zbb
