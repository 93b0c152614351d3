// Test fixture: a hand-driven output device, a controlled clock and a captured debug console.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/SoundDebug.h"

// Runs the mixer by hand, with no real time passing. SetUp points the host's clock and log at
// members, picks the manual device before alutInit opens it, and zeroes the mix and tick times; a
// test then builds buffers and sources and pulls output from device. TearDown clears the two
// callbacks after alutExit, because they capture this and must not outlive the fixture.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        now = 1000000;
        Audio_Host().clock = [this] { return now; };
        Audio_Host().log = [this](const std::string& s) { log += s; };
        alcSetDeviceKind(ALCDeviceKind::Manual);
        ASSERT_TRUE(alutInit(nullptr, nullptr));
        // The cast relies on the Manual kind having been selected before alutInit.
        device = static_cast<ALCdevice_manual*>(alutGetDevice());
        ALu_SetLastMixTime(0);
        AL_SetAudioTickTime(0);
        // Drops any error left by setup, so a test's first alGetError reports its own calls.
        alGetError();
    }
    void TearDown() override {
        alutExit();
        alcSetDeviceKind(ALCDeviceKind::Auto);
        Audio_Host().clock = nullptr;
        Audio_Host().log = nullptr;
    }

    // A buffer over `data` (kept alive by the test) in the given format.
    ALuint MakeBuffer(ALenum format, const void* data, size_t bytes, int frequency) {
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, format, data, static_cast<ALsizei>(bytes), frequency);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return b;
    }
    // A source at the listener, relative, playing `buffer`.
    ALuint MakeSource(ALuint buffer, float gain = 1.0f, bool unpanned = false) {
        ALuint s = 0;
        alGenSources(1, &s);
        alSourcei(s, AL_SOURCE_RELATIVE, 1);
        alSourcef(s, AL_GAIN, gain);
        if (unpanned) alSourcei(s, AL_UNPANNED, 1);
        // Buffer 0 leaves the source empty, ready for a queue.
        if (buffer) alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        return s;
    }
    ALint Geti(ALuint s, ALenum p) {
        // An unlikely start value, so a query that writes nothing is not mistaken for a real 0.
        ALint v = -12345;
        alGetSourcei(s, p, &v);
        return v;
    }

    int64_t now = 0;
    std::string log;
    ALCdevice_manual* device = nullptr;
};
