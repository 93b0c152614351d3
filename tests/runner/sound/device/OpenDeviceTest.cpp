// Opening the output device: the platform device where the driver has one, else the null device.
// Run twice by CTest: with a working audio driver and with one that cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioOut.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/SoundDebug.h"

TEST(OpenDevice, ChoosesDeviceOrFallsBack) {
    const char* expect = std::getenv("ZB_EXPECT_DEVICE");
    ASSERT_NE(expect, nullptr);
    std::string log;
    Audio_Host().log = [&](const std::string& s) { log += s; };
    ASSERT_TRUE(alutInit(nullptr, nullptr));
    ALCdevice_struct* dev = alutGetDevice();
    EXPECT_STREQ(dev->KindName(), expect);
    if (std::string(expect) == "null") {
        EXPECT_EQ(log,
                  "No audio output devices found.  Will fallback to use dummy output.\n"
                  "Could not initialize audio output device.  Falling back to use dummy output.\n");
    } else {
        // The device is opened under the name "null", which no device has: the first one listed is taken.
        ASSERT_GE(zb::platform::AudioOut_DeviceCount(), 1);
        EXPECT_EQ(log, "Unable to find output device \"null\" defaulting to \"" + zb::platform::AudioOut_DeviceName(0) +
                           "\"\n");
        EXPECT_EQ(dev->updateCount, 4u);
    }
    // Either way sounds start, advance and end.
    std::vector<int16_t> pcm(4800, 1000);
    ALuint b = 0, s = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), 48000);
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
    alSourcePlay(s);
    ALint state = AL_PLAYING;
    for (int i = 0; i < 400 && state == AL_PLAYING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        alGetSourcei(s, AL_SOURCE_STATE, &state);
    }
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_TRUE(alutExit());
    Audio_Host().log = nullptr;
}
