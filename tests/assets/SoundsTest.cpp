// The game's sounds as built from assets/: all different, loops seamless, noisy effects noisy.
#include <gtest/gtest.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Runner_Form.h"
#include "tests/assets/SoundMeasures.h"

namespace {

struct Memory {
  const uint8_t* data;
  size_t size, at;
};

size_t MemRead(void* out, size_t size, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  size_t want = std::min(size * n, m->size - m->at);
  std::memcpy(out, m->data + m->at, want);
  m->at += want;
  return size ? want / size : 0;
}
int MemSeek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<Memory*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->at) : ogg_int64_t(m->size);
  if (base + off < 0 || base + off > ogg_int64_t(m->size)) return -1;
  m->at = size_t(base + off);
  return 0;
}
long MemTell(void* src) { return long(static_cast<Memory*>(src)->at); }

// The whole sound as 16-bit samples; empty when the stream does not decode.
std::vector<int16_t> Decode(const AudioDataRecord& a, int& rate) {
  Memory m{a.data, a.length, 0};
  OggVorbis_File vf;
  ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return {};
  rate = int(ov_info(&vf, -1)->rate);
  std::vector<int16_t> out;
  char buf[8192];
  int section = 0;
  for (long n; (n = ov_read(&vf, buf, sizeof buf, &section)) > 0;) {
    size_t at = out.size();
    out.resize(at + size_t(n) / 2);
    std::memcpy(out.data() + at, buf, size_t(n));
  }
  ov_clear(&vf);
  return out;
}

// The length the stream states, without decoding it; 0 when it does not open.
double PlayedSeconds(const AudioDataRecord& a) {
  Memory m{a.data, a.length, 0};
  OggVorbis_File vf;
  ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return 0;
  double seconds = double(ov_pcm_total(&vf, -1)) / double(ov_info(&vf, -1)->rate);
  ov_clear(&vf);
  return seconds;
}

// Effects the game plays looping, besides the music.
const std::set<std::string> kLoopedEffects = {"snd_starman", "snd_switchsong", "snd_pmeter",
                                              "snd_heartbeat", "snd_rain", "snd_horror2"};

// A sound of the loaded game; its samples are decoded when a test first asks for them.
struct GameSound {
  std::string name;
  uint32_t kind = 0;
  AudioDataRecord file{};
  int rate = 0;
  bool decoded = false;
  std::vector<int16_t> samples;
  const std::vector<int16_t>& Samples() {
    if (!decoded) samples = Decode(file, rate);
    decoded = true;
    return samples;
  }
};

class GameSounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_LoaderLinkPresent = false;
    s_loaded = GameData_LoadFile(ZB_FACTS_DATA_FILE) && LoadGameData();
    if (!s_loaded) return;
    const auto& audio = AudioDataChunk_Records();
    for (const SoundChunkRecord& s : SoundChunk_Records()) {
      GameSound g;
      g.name = s.name ? s.name : "";
      g.kind = s.kind;
      if (s.audioIndex >= 0 && size_t(s.audioIndex) < audio.size()) g.file = audio[size_t(s.audioIndex)];
      s_sounds.push_back(std::move(g));
    }
  }
  static void TearDownTestSuite() {
    s_sounds.clear();
    UnloadGameData();
  }
  void SetUp() override { ASSERT_TRUE(s_loaded) << "the runner's loader refused " << ZB_FACTS_DATA_FILE; }

  static GameSound* Find(const std::string& name) {
    for (auto& d : s_sounds)
      if (d.name == name) return &d;
    return nullptr;
  }

  static inline bool s_loaded = false;
  static inline std::vector<GameSound> s_sounds;
};

// Every one of the 84 sounds decodes, and no two are the same file or the same samples.
TEST_F(GameSounds, EverySoundDecodesAndNoTwoAreIdentical) {
  ASSERT_EQ(s_sounds.size(), 84u);
  std::map<std::vector<uint8_t>, std::string> files;
  std::map<std::vector<int16_t>, std::string> heard;
  for (auto& d : s_sounds) {
    ASSERT_NE(d.file.data, nullptr) << d.name;
    auto [f, freshFile] = files.emplace(std::vector<uint8_t>(d.file.data, d.file.data + d.file.length), d.name);
    EXPECT_TRUE(freshFile) << d.name << " has the same file as " << f->second;
    EXPECT_GT(d.Samples().size(), 100u) << d.name;
    EXPECT_EQ(d.rate, 22050) << d.name;
    auto [h, freshSound] = heard.emplace(d.Samples(), d.name);
    EXPECT_TRUE(freshSound) << d.name << " sounds the same as " << h->second;
  }
}

TEST_F(GameSounds, LoopsRunIntoTheirStartWithoutAClick) {
  int looped = 0;
  for (auto& d : s_sounds) {
    if (d.kind != 102 && !kLoopedEffects.count(d.name)) continue;
    ++looped;
    ASSERT_GT(d.Samples().size(), 2u) << d.name;
    EXPECT_LE(zbt::WrapStep(d.samples), zbt::LargestInnerStep(d.samples)) << d.name;
  }
  EXPECT_EQ(looped, 19 + int(kLoopedEffects.size()));
}

TEST_F(GameSounds, TunesAreLoopsOfReasonableLength) {
  for (auto& d : s_sounds) {
    if (d.kind != 102) continue;
    double seconds = PlayedSeconds(d.file);
    EXPECT_GE(seconds, 12.0) << d.name;
    EXPECT_LE(seconds, 45.0) << d.name;
  }
}

// Explosions, thunder, rain and stomps are noise, not tones, and the big ones last.
TEST_F(GameSounds, NoisyEffectsAreNoise) {
  struct Want { const char* name; double minSeconds; };
  const Want wants[] = {{"snd_explode", 0.8}, {"snd_thunder", 1.5}, {"snd_rain", 1.0},
                        {"snd_stomp", 0.1},   {"snd_stomp2", 0.1}};
  for (const Want& w : wants) {
    GameSound* d = Find(w.name);
    ASSERT_NE(d, nullptr) << w.name;
    EXPECT_GE(PlayedSeconds(d->file), w.minSeconds) << w.name;
    EXPECT_LT(zbt::Periodicity(d->Samples()), 0.5) << w.name;
  }
  // The measure tells a tone from noise: the coin is a clean tone.
  GameSound* coin = Find("snd_coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_GT(zbt::Periodicity(coin->Samples()), 0.9);
}

}  // namespace
