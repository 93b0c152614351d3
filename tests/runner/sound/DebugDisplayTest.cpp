// Audio debug displays drawn through recording overlay helpers.
#include <array>

#include "tests/runner/sound/AudioFixture.h"

namespace {
// The rectangles and their colours are parallel: the same index in both belongs to one drawRect
// call.
struct Drawn {
    std::vector<std::string> texts;
    std::vector<std::array<float, 4>> rects;
    std::vector<uint32_t> rectColours;
};
}  // namespace

TEST_F(AudioTest, MixerDebugDisplay) {
    Start({}, {});
    Drawn d;
    // These hooks refer to a local that ends with the test body; TearDown drops them when it
    // restores the host.
    Audio_Host().drawTextOutlined = [&](float, float, uint32_t, uint32_t, const std::string& t) { d.texts.push_back(t); };
    Audio_Host().drawRect = [&](float x, float y, float w, float h, uint32_t c) {
        d.rects.push_back({x, y, w, h});
        d.rectColours.push_back(c);
    };
    std::vector<int16_t> pcm(1000, 100);
    ALuint b[2];
    alGenBuffers(2, b);
    alBufferData(b[0], AL_FORMAT_MONO16, pcm.data(), 2000, 48000);
    alBufferData(b[1], AL_FORMAT_MONO16, pcm.data(), 2000, 48000);
    // Takes a source directly, with no voice or sound behind it, so the display has to read its
    // state from the mixer.
    ALuint s = Audio_SourceIdAt(0);
    alSourceQueueBuffers(s, 2, b);
    alSourcePlay(s);
    device->Render(250);  // a quarter into the first buffer
    AudioDebug_Draw();
    ASSERT_GE(d.texts.size(), 9u);
    EXPECT_EQ(d.texts[0], "Audio Debug!");
    EXPECT_EQ(d.texts[1], "Active Sources");
    EXPECT_EQ(d.texts[2], std::to_string(s));
    EXPECT_EQ(d.texts[7], "test      ");
    // The play position in hexadecimal: 250 frames are fa.
    EXPECT_EQ(d.texts[8], "000000fa");
    // Two queue rectangles 105 apart, and the marker a quarter across the first.
    ASSERT_EQ(d.rects.size(), 3u);
    // The marker is drawn between the two buffers, so the second buffer is rectangle 2. 250 of
    // 1000 frames put the marker 25 units in.
    EXPECT_EQ(d.rects[2][0] - d.rects[0][0], 105.0f);
    EXPECT_EQ(d.rects[1][0] - d.rects[0][0], 25.0f);
    EXPECT_EQ(d.rectColours[1], 0xFFFF0000u);
    // With no device open the display must draw no text. The device is opened again afterwards so
    // that TearDown finds one to close.
    alutExit();
    d.texts.clear();
    AudioDebug_Draw();
    EXPECT_TRUE(d.texts.empty());
    alutInit(nullptr, nullptr);
}

TEST_F(AudioTest, SyncDebugDisplayWithoutGroup) {
    Start({}, {});
    std::vector<std::string> texts;
    Audio_Host().drawTextOutlined = [&](float, float, uint32_t, uint32_t, const std::string& t) { texts.push_back(t); };
    Audio_DrawSyncDebug();
    EXPECT_TRUE(texts.empty());
    // Group 3 was never created, yet choosing it makes the display show a count of 0 instead of
    // nothing.
    Audio_SyncGroupDebug(3);
    Audio_DrawSyncDebug();
    EXPECT_EQ(texts, std::vector<std::string>{"Audio Sync Count 0"});
}
