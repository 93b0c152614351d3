// Listener, emitters and falloff models, heard through the hand-driven device.
#include "tests/runner/sound/AudioFixture.h"
#include "tests/runner/sound/Bounded.h"

namespace {
std::vector<uint8_t> Flat() { return MakeWav(std::vector<int16_t>(96000, 16384), 1, 48000); }
}  // namespace

// An emitter 300 (then 2000) units along +x with reference 100, maximum 1000, factor 1. The start-up
// orientation (at 0,0,1; up 0,1,0) puts +x on the listener's left, so only the left channel sounds:
// left = 0.5 * attenuation * 32768.
TEST_F(AudioTest, EmitterFalloffModels) {
    Start({Entry("snd", 101, 0)}, {Flat()});
    struct Case { int model; float x; int16_t left; };
    const Case cases[] = {
        {0, 300, 16384},  {1, 300, 5461},  {2, 300, 5461},  {3, 300, 12743}, {4, 300, 12743}, {5, 300, 5461},
        {6, 300, 5461},   {1, 2000, 819},  {2, 2000, 1638}, {3, 2000, 0},    {4, 2000, 0},     {5, 2000, 819},
        {6, 2000, 1638},
    };
    for (const Case& c : cases) {
        Audio_FalloffSetModel(c.model);
        int e = Audio_EmitterCreate();
        Audio_EmitterPosition(e, c.x, 0, 0);
        Audio_EmitterFalloff(e, 100, 1000, 1);
        Audio_Tick();
        int v = Audio_PlaySound(e, 0, 1, 1.0f);
        ASSERT_GT(v, 400000);
        const auto& out = device->Render(64);
        EXPECT_EQ(out[0], c.left) << "model " << c.model << " at " << c.x;
        EXPECT_EQ(out[1], 0) << "model " << c.model << " at " << c.x;
        Audio_StopAll(true);
        Audio_EmitterFree(e);
    }
}

TEST_F(AudioTest, VoicesFollowTheirEmitter) {
    Start({Entry("snd", 101, 0)}, {Flat()});
    int e = Audio_EmitterCreate();
    Audio_EmitterPosition(e, -300, 0, 0);  // to the right; no falloff model: full gain
    Audio_Tick();                          // the listener's orientation reaches the mixer
    int v = Audio_PlaySound(e, 0, 1, 1.0f);
    AudioVoice* voice = Audio_FindVoice(v);
    EXPECT_EQ(voice->emitter, Audio_GetEmitter(e));
    EXPECT_EQ(device->Render(16)[1], 16384);
    Audio_EmitterPosition(e, 300, 0, 0);
    Audio_Tick();
    device->Render(1600);  // the pan ramps over one pass
    const auto& out = device->Render(16);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], 0);
    Audio_EmitterGain(e, -0.5f);
    EXPECT_EQ(Audio_GetEmitter(e)->gain, 1.0f);
    Audio_EmitterGain(e, 0.5f);
    Audio_Tick();
    device->Render(1600);
    EXPECT_EQ(device->Render(16)[0], 8192);
    Audio_EmitterPitch(e, 2.0f);
    ALfloat p = 0;
    alGetSourcef(Audio_SourceIdAt(voice->sourceIndex), AL_PITCH, &p);
    EXPECT_EQ(p, 2.0f);
    // A finished voice leaves the emitter's list at the next tick.
    alSourceStop(Audio_SourceIdAt(voice->sourceIndex));
    Audio_Tick();
    EXPECT_FALSE(voice->active);
    EXPECT_EQ(voice->emitter, nullptr);
    EXPECT_EQ(Audio_GetEmitter(e)->voices[0], nullptr);
}

TEST_F(AudioTest, EmitterLifecycleAndMasks) {
    Start({Entry("snd", 101, 0)}, {Flat()});
    int e = Audio_EmitterCreate();
    EXPECT_EQ(e, 0);
    Audio_EmitterGain(e, 0.3f);
    Audio_EmitterSetListenerMask(e, 0x80000000u);
    int v = Audio_PlaySound(e, 0, 0, 1.0f);
    EXPECT_EQ(Audio_SoundGetListenerMask(v), 2147483648u);
    Audio_EmitterSetListenerMask(e, 4);
    EXPECT_EQ(Audio_SoundGetListenerMask(v), 2147483648u);  // voices keep the mask they started with
    EXPECT_EQ(device->Render(4)[0], 0);                      // no listener hears mask 0x80000000
    Audio_EmitterFree(e);
    EXPECT_FALSE(Audio_EmitterExists(e));
    EXPECT_FALSE(Audio_IsPlaying(v));  // deferred stop
    // A freed emitter keeps its values until it is reused.
    Audio_EmitterPosition(e, 7, 8, 9);
    ASSERT_NE(Audio_GetEmitter(e), nullptr);
    EXPECT_EQ(Audio_GetEmitter(e)->gain, 0.3f);
    EXPECT_EQ(Audio_GetEmitter(e)->position[0], 7.0f);
    EXPECT_EQ(Audio_EmitterGetListenerMask(e), 4u);
    EXPECT_EQ(Audio_PlaySound(e, 0, 0, 1.0f), -1);
    EXPECT_EQ(TakeLog(), "Audio_PlaySound Attempting to play sound on inactive emitter 0\n");
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_GetEmitter(0)->gain, 1.0f);
    EXPECT_EQ(Audio_GetEmitter(0)->listenerMask, 1u);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(Audio_EmitterCreate(), i);
    EXPECT_EQ(Audio_State().emitters.size(), 16u);
    EXPECT_EQ(Audio_PlaySound(99, 0, 0, 1.0f), -1);
    EXPECT_EQ(Audio_SoundGetListenerMask(5), 1u);
}

TEST_F(AudioTest, ListenerCalls) {
    Start({}, {});
    Audio_ListenerPosition(1, 5, 5, 5);
    AudioMap m;
    EXPECT_FALSE(Audio_ListenerGetData(1, &m));
    ASSERT_TRUE(Audio_ListenerGetData(0, &m));
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m[0].first, "x");
    EXPECT_EQ(MapNum(m, "x"), 0.0);
    EXPECT_EQ(MapNum(m, "lookat_z"), 1.0);
    EXPECT_EQ(MapNum(m, "up_y"), 1.0);
    Audio_ListenerPosition(0, 1, 2, 3);
    ASSERT_TRUE(Audio_ListenerGetData(0, &m));
    EXPECT_EQ(MapNum(m, "z"), 3.0);
    Audio_SetMasterGain(0, -1.0f);
    EXPECT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_EQ(Audio_GetMasterGain(1), 0.0f);
    EXPECT_EQ(alcGetCurrentContext()->listenerGain, 0.0f);
    ASSERT_TRUE(Audio_GetListenerInfo(0, &m));
    EXPECT_EQ(std::get<std::string>(m[0].second), "default");
    EXPECT_EQ(MapNum(m, "mask"), 1.0);
    EXPECT_FALSE(Audio_GetListenerInfo(1, &m));
    Audio_Tick();
    EXPECT_EQ(alcGetCurrentContext()->listenerPosition[2], 3.0f);
}

TEST_F(AudioTest, UnknownFalloffModel) {
    Start({Entry("snd", 101, 0)}, {Flat()});
    Audio_FalloffSetModel(7);
    EXPECT_EQ(TakeLog(), "Attempting to set audio falloff to unknown model\n");
    EXPECT_EQ(alcGetCurrentContext()->distanceModel, static_cast<uint32_t>(AL_INVERSE_DISTANCE));
    int v = Audio_PlaySoundAt(0, 0, 0, -5000, 1, 10, 1, 0, 1.0f);
    EXPECT_EQ(TakeLog(), "Audio falloff is an unknown model\n");
    // No attenuation: straight ahead, 0.5 * 0.70710677 * 32768.
    EXPECT_EQ(device->Render(4)[0], 11585);
    EXPECT_TRUE(Audio_IsPlaying(v));
}

// An emitter's pitch times the sound's pitch reaches the source unclamped; the mixer still moves it
// at most 1,024 frames per output frame, so a looping 1,000-frame sound mixes in bounded time.
TEST_F(AudioTest, HugeEmitterPitchMixesInBoundedTime) {
    Start({Entry("snd", 101, 0)}, {MakeWav(std::vector<int16_t>(1000, 1000), 1, 48000)});
    Audio_SetPitch(0, 256.0f);
    int e = Audio_EmitterCreate();
    Audio_EmitterPitch(e, 600.0f);
    AudioVoice* voice = Audio_FindVoice(Audio_PlaySound(e, 0, 1, 1.0f));
    ASSERT_NE(voice, nullptr);
    ALfloat p = 0;
    alGetSourcef(Audio_SourceIdAt(voice->sourceIndex), AL_PITCH, &p);
    EXPECT_EQ(p, 153600.0f);
    MustFinishWithin(10000, "mixing at pitch 153600", [&] { device->Render(1600); });
    EXPECT_EQ(SrcInt(voice, AL_SAMPLE_OFFSET), 1600 * 1024 % 1000);
    Audio_EmitterPitch(e, 1000000.0f);
    MustFinishWithin(10000, "mixing at pitch 256e6", [&] { device->Render(1600); });
    EXPECT_EQ(SrcInt(voice, AL_SAMPLE_OFFSET), 2 * 1600 * 1024 % 1000);
    EXPECT_TRUE(Audio_IsPlaying(0));
}
