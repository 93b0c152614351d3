// Test fixture for the audio system: a hand-driven device, sounds made in memory, a fake host.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Id_Counters.h"
#include "runner/sound/AudioSystem.h"
#include "tests/platform/sys/TempDir.h"
#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/SoundDebug.h"

// One call of the host's postAsyncEvent hook as AudioTest recorded it; the hook's third argument
// is not kept.
struct PostedEvent {
    int subtype;
    AudioMap map;
};

// Looks for a key that holds a number. A missing key and a value of another type both give -9999,
// which matches none of the ids and flags the tests compare with, so a malformed event fails the
// comparison.
inline double MapNum(const AudioMap& m, const std::string& k) {
    for (auto& [key, v] : m)
        if (key == k && std::holds_alternative<double>(v)) return std::get<double>(v);
    return -9999;
}

// A RIFF image of 16-bit PCM.
inline std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int rate) {
    std::vector<uint8_t> w;
    // Writes the lowest byte first, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    // The samples are already interleaved, so their count times 2 is the data size for mono and
    // stereo alike. The RIFF size leaves out its own 8-byte header: one second of mono at 48000
    // has 96000 data bytes, a RIFF size of 96036 and 96044 bytes in all.
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF"); u32(36 + bytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(static_cast<uint16_t>(channels)); u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2)); u16(static_cast<uint16_t>(channels * 2)); u16(16);
    tag("data"); u32(bytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return w;
}

inline std::string TestOgg(const std::string& name) { return std::string(ZB_SOUND_TEST_DATA) + "/" + name; }

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// SetUp opens a manual device, on which time passes only when a test calls Render, and swaps in
// the fake host. A test then calls Start, and TearDown puts the process-wide audio state back by
// hand, because that state outlives each test.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio_Host().clock = [] { return int64_t{1000000}; };
        Audio_Host().log = [this](const std::string& s) {
            // Messages may come from the streaming threads, so the text is guarded here and in
            // TakeLog.
            std::lock_guard<std::mutex> g(logLock);
            log += s;
        };
        // The kind must be chosen before alutInit opens the device; the cast below relies on
        // getting a manual one.
        alcSetDeviceKind(ALCDeviceKind::Manual);
        ASSERT_TRUE(alutInit(nullptr, nullptr));
        device = static_cast<ALCdevice_manual*>(alutGetDevice());
        ALu_SetLastMixTime(0);
        AL_SetAudioTickTime(0);
        // The test files are the game's bundle; there is no save area (no game name).
        LoadSave_Reset();
        LoadSave_SetGamePath(TestOgg("data.win"));
        cwd = std::make_unique<ScopedCwd>(ZB_SOUND_TEST_DATA);
        AudioHost& h = Audio_Host();
        // The copy is taken after clock and log were set, so it contains them; TearDown therefore
        // has to clear both once more after restoring it.
        saved = h;
        h.framesPerSecond = [this] { return fps; };
        h.postAsyncEvent = [this](int sub, const AudioMap& m, int) { events.push_back({sub, m}); };
        h.getBuffer = [this](int i) -> AudioDataBuffer* {
            // The pointer handed out stays valid while later buffers are added, since a std::map
            // does not move its elements.
            auto it = buffers.find(i);
            return it == buffers.end() ? nullptr : &it->second.info;
        };
        // Keeps the net number of holds on each buffer, so a test can see a missing or a doubled
        // release.
        h.bufferInUse = [this](int i, int d) { inUse[i] += d; };
        h.showError = [this](const std::string& t) { errors += t; };
        h.createBuffer = [this](size_t n) { return AddBuffer(std::vector<uint8_t>(n)); };
        auto& st = Audio_State();
        st.newAudio = true;
        st.noAudio = false;
        alGetError();
    }
    void TearDown() override {
        // A test may have changed these flags; Audio_Quit has to run with the values SetUp chose.
        auto& st = Audio_State();
        st.newAudio = true;
        st.noAudio = false;
        Audio_Quit();
        delete st.ogg;
        st.ogg = nullptr;
        st.listener.reset();
        // The list holds plain pointers, so the emitters are deleted before it is cleared.
        for (AudioEmitter* e : st.emitters) delete e;
        st.emitters.clear();
        st.falloffModel = 0;
        st.defaultListenerMask = 1;
        st.voiceLimit = 127;
        st.sourceCount = 128;
        // Takes the counter's initial value from a fresh IdCounters, so that tests can expect
        // exact voice handles such as 400001 whatever ran before them.
        g_IdCounters.nextVoice = IdCounters{}.nextVoice;
        st.newAudio = false;
        st.noAudio = false;
        alutExit();
        alcSetDeviceKind(ALCDeviceKind::Auto);
        // Drops the hooks that capture this fixture before it is destroyed.
        Audio_Host() = saved;
        cwd.reset();
        LoadSave_Reset();
        Audio_Host().clock = nullptr;
        Audio_Host().log = nullptr;
    }

    // Loads the given sounds ("SOND" entries) and points them at blobs, then starts the system.
    void Start(const std::vector<AudioSoundEntry>& entries, const std::vector<std::vector<uint8_t>>& files) {
        // The AudioBlob entries point into these bytes without owning them, so the files are
        // copied into a member that lasts as long as the fixture.
        blobs = files;
        Audio_Load(entries);
        std::vector<AudioBlob> list;
        for (auto& b : blobs) list.push_back(AudioBlob{b.data(), static_cast<uint32_t>(b.size())});
        Audio_WAVs(list, 0);
        Audio_Init();
        Audio_Prepare();
        alGetError();
    }
    static AudioSoundEntry Entry(const std::string& asset, uint32_t kind, int audioIndex, const std::string& file = "") {
        AudioSoundEntry e;
        e.present = true;
        e.assetName = asset;
        e.fileName = file.empty() ? asset + ".ogg" : file;
        e.kind = kind;
        e.audioIndex = audioIndex;
        return e;
    }
    // Ids start at 1 and follow the size of the map, so erasing a buffer would let a later one
    // reuse an id still in use. The data pointer is taken only after the bytes have reached their
    // final place.
    int AddBuffer(std::vector<uint8_t> bytes) {
        int i = static_cast<int>(buffers.size()) + 1;
        Buf& b = buffers[i];
        b.bytes = std::move(bytes);
        b.info.data = b.bytes.data();
        b.info.size = b.info.usedSize = b.bytes.size();
        return i;
    }
    // Stays -1 if the query writes nothing, so a failed query is not mistaken for a count of 0.
    ALint SrcInt(const AudioVoice* v, ALenum p) {
        ALint x = -1;
        alGetSourcei(Audio_SourceIdAt(v->sourceIndex), p, &x);
        return x;
    }
    // Empties the log as it returns it, so each check sees only the messages since the previous
    // call.
    std::string TakeLog() {
        std::lock_guard<std::mutex> g(logLock);
        std::string s;
        s.swap(log);
        return s;
    }
    // Waits (bounded) for a condition the streaming threads bring about.
    template <class F>
    bool WaitFor(F cond, int ms = 3000) {
        // Polls every 2 ms, 1500 times for the default 3000. The check after the loop catches a
        // condition met during the last sleep.
        for (int i = 0; i < ms / 2; ++i) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }

    // The info points into the bytes beside it, so a copied Buf would still refer to the
    // original's bytes.
    struct Buf {
        std::vector<uint8_t> bytes;
        AudioDataBuffer info;
    };
    std::map<int, Buf> buffers;
    std::map<int, int> inUse;
    std::vector<PostedEvent> events;
    std::vector<std::vector<uint8_t>> blobs;
    std::string errors;
    std::mutex logLock;
    std::string log;
    int fps = 60;
    AudioHost saved;
    std::unique_ptr<ScopedCwd> cwd;
    // Fetched once in SetUp; a test that closes and reopens the device must fetch it again before
    // rendering.
    ALCdevice_manual* device = nullptr;
};
