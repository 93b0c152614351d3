// The SDL2 output stream: opened on the dummy driver it asks for frames; a bad driver fails to start.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/AudioOut.h"

namespace {
std::atomic<int> g_frames{0};
void Fill(void*, int16_t* out, int frames) {
    for (int i = 0; i < frames * 2; ++i) out[i] = 0;
    g_frames += frames;
}
}  // namespace

TEST(AudioOut, DriverStartsOrSaysWhy) {
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    std::string why;
    bool up = zb::platform::AudioOut_Init(&why);
    if (driver != "dummy") {
        EXPECT_FALSE(up);
        EXPECT_FALSE(why.empty());
        return;
    }
    ASSERT_TRUE(up) << why;
    zb::platform::AudioOutSpec spec;
    auto out = zb::platform::AudioOut_Open("", spec, &Fill, nullptr, &why);
    ASSERT_NE(out, nullptr) << why;
    EXPECT_EQ(out->Spec().frequency, 48000);
    out->Start();
    for (int i = 0; i < 300 && g_frames < 4800; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    out->Stop();
    int after = g_frames;
    EXPECT_GE(after, 4800);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_frames, after);  // stopped: no more calls
    out.reset();
    zb::platform::AudioOut_Quit();
}
