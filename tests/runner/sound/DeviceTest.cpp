// Output devices: the file device's samples, the null device's pace, stop and exit, the sound hardware start and the ALC queries.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "runner/core/Platform/Thread.h"
#include "tests/runner/sound/MixerFixture.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
int16_t SampleAt(const std::vector<uint8_t>& wav, size_t i) {
    return static_cast<int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
}
uint32_t U32At(const std::vector<uint8_t>& w, size_t o) {
    return w[o] | (w[o + 1] << 8) | (w[o + 2] << 16) | (static_cast<uint32_t>(w[o + 3]) << 24);
}

// Starts a looping mono tone on a new source of the current device. Buffers keep pointing at their
// samples, so these are never freed: a device left mixing at exit may still read them.
void PlayLoopingTone() {
    static int16_t pcm[4800];
    std::fill(std::begin(pcm), std::end(pcm), int16_t{100});
    ALuint b = 0, s = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm, static_cast<ALsizei>(sizeof pcm), 48000);
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcei(s, AL_LOOPING, 1);
    alSourcePlay(s);
}

}  // namespace

TEST(AudioDevice, FileDeviceWritesTheMixedSamples) {
    Audio_Host().clock = [] { return int64_t{1}; };
    std::string path = ::testing::TempDir() + "zb_mix_out.wav";
    alcSetDeviceKind(ALCDeviceKind::File, path);
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    auto* dev = static_cast<ALCdevice_manual*>(alutGetDevice());
    ASSERT_STREQ(dev->KindName(), "file");
    ALu_SetLastMixTime(0);
    // A 1000-frame looping tone panned hard right at gain 1 with no attenuation, and a
    // second voice at the listener with gain 0.25.
    std::vector<int16_t> tone(1000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 2 ? 8192 : -8192);
    std::vector<int16_t> flat(4000, 16384);
    ALuint b[2];
    alGenBuffers(2, b);
    alBufferData(b[0], AL_FORMAT_MONO16, tone.data(), 2000, 48000);
    alBufferData(b[1], AL_FORMAT_MONO16, flat.data(), 8000, 48000);
    ALuint s[2];
    alGenSources(2, s);
    alSourcei(s[0], AL_SOURCE_RELATIVE, 1);
    alSourcei(s[0], AL_DISTANCE_MODEL, AL_NONE);
    alSource3f(s[0], AL_POSITION, 1, 0, 0);
    alSourcei(s[0], AL_BUFFER, static_cast<ALint>(b[0]));
    alSourcei(s[0], AL_LOOPING, 1);
    alSourcei(s[1], AL_SOURCE_RELATIVE, 1);
    alSourcef(s[1], AL_GAIN, 0.25f);
    alSourcei(s[1], AL_BUFFER, static_cast<ALint>(b[1]));
    alSourcePlay(s[0]);
    alSourcePlay(s[1]);
    dev->RenderBlocks(2, nullptr);
    alutExit();
    alcSetDeviceKind(ALCDeviceKind::Auto);
    Audio_Host().clock = nullptr;

    auto wav = ReadAll(path);
    ASSERT_EQ(wav.size(), 44u + 3200u * 4u);
    EXPECT_EQ(U32At(wav, 24), 48000u);
    EXPECT_EQ(U32At(wav, 40), 12800u);
    // Left: only the flat voice, 0.5 * 0.25 * 0.70710677 * 32768 = 2896.3.
    // Right: the tone at full gain plus the same: +-0.25 * 32768 + 2896.3 -> 11088 / -5295.
    for (size_t f = 0; f < 3200; ++f) {
        int16_t l = SampleAt(wav, 2 * f), r = SampleAt(wav, 2 * f + 1);
        ASSERT_EQ(l, 2896) << f;
        ASSERT_EQ(r, (f % 1000) % 2 ? 11088 : -5295) << f;
    }
    std::remove(path.c_str());
}

TEST(AudioDevice, NullDeviceKeepsRealTimePace) {
    std::atomic<int64_t> clock{5000000};
    std::atomic<int> reads{0};
    Audio_Host().clock = [&] {
        reads++;
        return clock.load();
    };
    alcSetDeviceKind(ALCDeviceKind::Null);
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    EXPECT_STREQ(alutGetDevice()->KindName(), "null");
    std::vector<int16_t> pcm(480000, 100);
    ALuint b = 0, s = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 48000);
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcePlay(s);
    ALu_SetLastMixTime(0);
    // Once the thread has read its start time and polled once, let one second pass.
    for (int i = 0; i < 2000 && reads < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock += 1000000;  // one second: 30 blocks of 1,600 frames, all at once after the stall
    ALint pos = 0;
    for (int i = 0; i < 2000 && pos < 48000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        alGetSourcei(s, AL_SAMPLE_OFFSET, &pos);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    alGetSourcei(s, AL_SAMPLE_OFFSET, &pos);
    EXPECT_EQ(pos, 48000);
    alutExit();
    alcSetDeviceKind(ALCDeviceKind::Auto);
    Audio_Host().clock = nullptr;
}

// A program that exits with the null device still mixing: the device thread must be stopped before the
// mixer's state is torn down (the sanitizer build reports the use after free otherwise).
TEST(AudioDevice, ExitWhileTheNullDeviceMixesStopsItsThreadFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWhileMixing = [] {
        // A clock a second further on at every read keeps the thread mixing without a pause.
        static std::atomic<int64_t> fast{0};
        Audio_Host().clock = [] { return fast += 1000000; };
        alcSetDeviceKind(ALCDeviceKind::Null);
        if (!alutInit(nullptr, nullptr)) std::_Exit(3);
        PlayLoopingTone();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::exit(0);
    };
    // A report from the mixing thread can deadlock with the leak check at exit while it looks up symbols.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string saved = asan ? asan : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "symbolize=0").c_str(), 1);
    EXPECT_EXIT(exitWhileMixing(), ::testing::ExitedWithCode(0), "");
    if (asan) setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
}

// Stopping the null device stops its mixing at once; starting it again resumes it, however often.
TEST(AudioDevice, NullDeviceStartsAndStopsRepeatedly) {
    static std::atomic<int64_t> fast{0};
    Audio_Host().clock = [] { return fast += 20000; };  // a block is due at almost every read
    alcSetDeviceKind(ALCDeviceKind::Null);
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(alutInit(nullptr, nullptr)) << round;
        PlayLoopingTone();  // a thread left running after the end would read freed sources
        ALCdevice_struct* dev = alutGetDevice();
        for (int i = 0; i < 3; ++i) {
            // Every mix stamps a later clock reading.
            int64_t before = ALu_GetLastMixTime();
            for (int wait = 0; wait < 2000 && ALu_GetLastMixTime() == before; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_NE(ALu_GetLastMixTime(), before) << "round " << round << ": the device mixes once started";
            dev->StopPlayback();
            int64_t stopped = ALu_GetLastMixTime();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(ALu_GetLastMixTime(), stopped) << "round " << round << ": nothing mixes after the stop";
            dev->StartPlayback();
        }
        ASSERT_TRUE(alutExit()) << round;
    }
    alcSetDeviceKind(ALCDeviceKind::Auto);
    Audio_Host().clock = nullptr;
}

// A null device whose thread cannot be made is reported and stays open without mixing; a later start mixes.
TEST(AudioDevice, NullDeviceWhoseThreadCannotStartIsReportedAndSurvives) {
    static std::atomic<int64_t> fast{0};
    Audio_Host().clock = [] { return fast += 20000; };
    std::string errors;
    auto savedError = Audio_Host().showError;
    Audio_Host().showError = [&](const std::string& t) { errors += t; };
    alcSetDeviceKind(ALCDeviceKind::Null);
    g_CThreadFailStarts = 1;
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    EXPECT_EQ(errors, "Error 11 creating the audio mixer thread; sounds will not play");
    PlayLoopingTone();
    ALu_SetLastMixTime(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ALu_GetLastMixTime(), 0) << "no thread, no mixing";
    alutGetDevice()->StartPlayback();
    for (int wait = 0; wait < 2000 && ALu_GetLastMixTime() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(ALu_GetLastMixTime(), 0);
    EXPECT_TRUE(alutExit());
    alcSetDeviceKind(ALCDeviceKind::Auto);
    Audio_Host().showError = savedError;
    Audio_Host().clock = nullptr;
}

TEST(AudioDevice, SoundHardwareStartStopAndQueries) {
    alcSetDeviceKind(ALCDeviceKind::Manual);
    std::string log;
    Audio_Host().log = [&](const std::string& s) { log += s; };
    EXPECT_FALSE(alutExit());
    int argc = 0;
    EXPECT_FALSE(alutInit(&argc, nullptr));
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    EXPECT_FALSE(alutInit(nullptr, nullptr));
    ALCdevice_struct* dev = alutGetDevice();
    EXPECT_STREQ(alcGetString(dev, ALC_DEVICE_SPECIFIER), "QbOpenAL Device");
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], '\0');
    EXPECT_EQ(alcGetString(dev, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(alcCaptureOpenDevice("x", 16000, AL_FORMAT_MONO16, 32000), nullptr);
    ALint n = -1;
    alcGetIntegerv(dev, ALC_CAPTURE_SAMPLES, 1, &n);
    EXPECT_EQ(n, 0);
    alcGetIntegerv(dev, 77, 1, &n);
    EXPECT_EQ(log,
              "QbOpenAl alcGetString currently does not support getting the name of a device\n"
              "QbOpenAl alcGetIntegerv currently does not support parameter 77\n");
    EXPECT_TRUE(alutExit());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    alcSetDeviceKind(ALCDeviceKind::Auto);
    Audio_Host().log = nullptr;
}
