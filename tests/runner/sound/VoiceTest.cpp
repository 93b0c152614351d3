// Voices: allocation and stealing, deferred stops, fades, pitch, positions, queries and the channel count.
#include <cmath>

#include "tests/runner/sound/AudioFixture.h"

namespace {
// A constant sample value makes the rendered output depend on gain alone, so one output frame is
// enough to read the gain back. Duration is frames / rate: 24000 frames at 24000 Hz last one
// second.
std::vector<uint8_t> FlatWav(size_t frames, int16_t v, int rate = 48000) {
    return MakeWav(std::vector<int16_t>(frames, v), 1, rate);
}
}  // namespace

TEST_F(AudioTest, MissingAndUnloadedSounds) {
    AudioGroup_Load({"audiogroup_default", "music"});
    AudioSoundEntry e = Entry("snd_music", 101, 0);
    // Group 1 is the second name in the list above, "music", which this test never loads, so sound
    // 1 is known but not playable.
    e.group = 1;
    Start({Entry("snd_a", 101, 0), e}, {FlatWav(100, 1000)});
    EXPECT_EQ(Audio_PlaySimpleSound(7, 1.0f, 0), 0);
    EXPECT_EQ(TakeLog(), "Error: no sound exists for soundid 7\n");
    EXPECT_EQ(Audio_PlaySimpleSound(1, 1.0f, 0), -1);
    EXPECT_EQ(TakeLog(), "snd_music: Audio Group 1 is not loaded\n");
    // The positional play returns 0 for the unloaded group as well as for the unknown id, whereas
    // the simple play above tells them apart with -1 and 0.
    EXPECT_EQ(Audio_PlaySoundAt(1, 0, 0, 0, 1, 100, 1, 0, 1.0f), 0);
    EXPECT_EQ(Audio_PlaySoundAt(7, 0, 0, 0, 1, 100, 1, 0, 1.0f), 0);
    // With this flag cleared even the loaded sound 0 is refused and has no name.
    Audio_State().newAudio = false;
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, 0), -1);
    EXPECT_EQ(Audio_GetName(0), "<undefined>");
}

TEST_F(AudioTest, StealingByPriority) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(48000, 1000)});
    Audio_SetChannelCount(16);
    EXPECT_EQ(TakeLog(), "Audio setting channel count to 16\n");
    std::vector<int> ids;
    // Fills all 16 voices, with the one at index 5 the only one of lower priority and so the only
    // candidate for a 1.0 play to steal.
    for (int i = 0; i < 16; ++i) ids.push_back(Audio_PlaySimpleSound(0, i == 5 ? 0.5f : 1.0f, 0));
    EXPECT_EQ(ids[15], 400016);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0.5f, 0), -1);   // nothing strictly lower than 0.5
    int stolen = Audio_PlaySimpleSound(0, 1.0f, 0);      // takes the 0.5 voice
    // The refused play before this one used up no handle: the sixteenth voice was 400016 and this
    // is the next number.
    EXPECT_EQ(stolen, 400017);
    EXPECT_EQ(Audio_FindVoice(stolen)->sourceIndex, 5);
    EXPECT_FALSE(Audio_IsPlaying(ids[5]));
    // All 16 voices now have priority 1.0, and an equal priority does not steal.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, 0), -1);
    int high = Audio_PlaySimpleSound(0, 2.0f, 0);        // equal priorities: the first in table order
    EXPECT_EQ(Audio_FindVoice(high)->sourceIndex, 0);
}

TEST_F(AudioTest, DeferredStopSilencesAtOnceAndStopsTwoTicksLater) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(48000, 16384)});
    int id = Audio_PlaySimpleSound(0, 1.0f, 1);
    // The record is fetched before the stop because the checks below follow it and its source
    // after the handle has ceased to count as playing.
    AudioVoice* v = Audio_FindVoice(id);
    // The first pass after a play uses the exact gain, so this one settles it at full level; the
    // drop to silence then shows up as a ramp in the next pass.
    device->Render(100);
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_FALSE(Audio_IsPlaying(0));
    const auto& out = device->Render(1600);  // ramps to silence over the pass: 11585 / 1600 at the end
    EXPECT_EQ(out[0], 11585);
    // Output is interleaved stereo, so 2 * 1599 is the left sample of the last frame, where 1/1600
    // of the gain is left: 11585 / 1600 = 7.2, cut to 7.
    EXPECT_EQ(out[2 * 1599], 7);
    EXPECT_EQ(device->Render(10)[0], 0);
    Audio_Tick();
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_PLAYING);
    Audio_Tick();
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_FALSE(v->active);
}

TEST_F(AudioTest, ExistsAndNameQueries) {
    // The default entry leaves a hole at id 1, and the repeated name at id 2 shows which duplicate
    // a lookup by name returns: the later one.
    Start({Entry("snd_a", 101, 0), AudioSoundEntry{}, Entry("snd_a", 101, 0)}, {FlatWav(100, 1)});
    buffers.clear();
    int buf = AddBuffer(std::vector<uint8_t>(100, 0));
    int bs = Audio_CreateBufferSound(buf, 4, 44100, 0, 0, 0);
    ASSERT_EQ(bs, 100000);
    struct Case { int id; bool exists; };
    // The ids 200000, 299999 and 399999 exist although the test created nothing for them, while
    // the buffer sound does not, even though its type query below succeeds. 400000 is false
    // because no voice has been played yet.
    for (Case c : {Case{0, true}, Case{1, false}, Case{3, false}, Case{bs, false}, Case{200000, true},
                   Case{299999, true}, Case{399999, true}, Case{400000, false}, Case{-1, false}})
        EXPECT_EQ(Audio_Exists(c.id), c.exists) << c.id;
    EXPECT_EQ(Audio_Find("snd_a"), 2);
    EXPECT_EQ(Audio_Find(""), -1);
    EXPECT_EQ(Audio_GetName(2), "snd_a");
    EXPECT_EQ(Audio_GetName(bs), "<undefined>");
    EXPECT_EQ(Audio_GetType(bs), 0);
    EXPECT_EQ(Audio_GetType(1), -1);
    int v = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_EQ(Audio_GetName(v), "snd_a");
    EXPECT_TRUE(Audio_Exists(v));
    // The resource-name listing and the usage report's device name.
    ASSERT_EQ(Audio_GetNameCount(), 3);
    // The listing keeps holes: the count of 3 includes id 1, whose name is null, as is the name
    // one past the end.
    EXPECT_STREQ(Audio_GetNameAt(0), "snd_a");
    EXPECT_EQ(Audio_GetNameAt(1), nullptr);
    EXPECT_EQ(Audio_GetNameAt(3), nullptr);
    EXPECT_STREQ(Audio_GetDeviceName(), "QbOpenAL Device");
}

TEST_F(AudioTest, SoundGainFadesAndImmediateSets) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(48000, 16384)});
    int v = Audio_PlaySimpleSound(0, 1.0f, 1);
    // A time of 0 applies the gain at once with no steps pending, and unlike a timed fade it may
    // go above 1.
    Audio_SetSoundGain(0, 1.5f, 0);
    EXPECT_EQ(Audio_GetGain(0), 1.5f);
    EXPECT_EQ(Audio_State().sounds[0]->gainStepsLeft, 0);
    ALfloat g = 0;
    device->Render(10);
    alGetSourcef(Audio_SourceIdAt(0), AL_GAIN, &g);
    EXPECT_EQ(g, 1.5f);
    // 60 fps: frame time 1000 div 60 = 16 ms, 1000 ms = 62 steps; a fade never ends above 1.
    Audio_SetSoundGain(0, 1.5f, 1000);
    EXPECT_EQ(Audio_State().sounds[0]->gainStepsLeft, 62);
    for (int i = 0; i < 70; ++i) Audio_Tick();
    EXPECT_EQ(Audio_GetGain(0), 1.0f);
    struct Case { int fps, ms, steps; };
    // Steps are ms divided by the whole-number frame time, and at least 1. At 2000 fps, 1000 /
    // 2000 gives 0, so a frame counts as 1 ms and 1000 steps result; 5 ms at 60 fps is 5 / 16 = 0,
    // raised to 1; 0 fps behaves as 1 fps, so 3000 ms takes 3 steps. A negative time also gives 1.
    for (Case c : {Case{60, 1000, 62}, Case{2000, 1000, 1000}, Case{60, 5, 1}, Case{0, 3000, 3}, Case{30, -50, 1}}) {
        fps = c.fps;
        Audio_SetSoundGain(v, 0.25f, c.ms);
        EXPECT_EQ(Audio_FindVoice(v)->gainStepsLeft, c.steps) << c.fps << " " << c.ms;
    }
    Audio_SetSoundGain(v, -3.0f, 0);
    EXPECT_EQ(Audio_GetGain(v), 0.0f);
    EXPECT_EQ(Audio_GetGain(999), 0.0f);
}

TEST_F(AudioTest, VoiceFadeRampsTheOutput) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(96000, 16384)});
    int v = Audio_PlaySimpleSound(0, 1.0f, 1);
    fps = 10;  // 100 ms frames: a 200 ms fade is two ticks
    Audio_SetSoundGain(v, 0.0f, 200);
    Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(v), 0.5f);
    const auto& out = device->Render(100);
    // 0.5 * 0.5 * 0.70710677 * 32768 = 5792.6 (the first pass after play uses the exact gain).
    EXPECT_EQ(out[0], 5792);
    Audio_Tick();
    EXPECT_EQ(Audio_GetGain(v), 0.0f);
    // This pass still ramps down from the previous gain of 0.5, so only the one after it is silent
    // from its first frame. The voice keeps playing at gain 0: a fade does not stop it.
    device->Render(100);
    EXPECT_EQ(device->Render(100)[0], 0);
    EXPECT_TRUE(Audio_IsPlaying(v));
}

TEST_F(AudioTest, PitchClampsAndReachesTheSource) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(48000, 100)});
    int v = Audio_PlaySimpleSound(0, 1.0f, 0);
    ALfloat p = 0;
    Audio_SetPitch(0, 1000.0f);
    EXPECT_EQ(Audio_GetPitch(0), 256.0f);
    alGetSourcef(Audio_SourceIdAt(0), AL_PITCH, &p);
    EXPECT_EQ(p, 256.0f);
    Audio_SetPitch(v, 0.0f);
    EXPECT_EQ(Audio_GetPitch(v), 0.0039f);
    alGetSourcef(Audio_SourceIdAt(0), AL_PITCH, &p);
    // The source has the voice's own value, not its product with the sound's pitch, which would be
    // 256 * 0.0039 = 0.998.
    EXPECT_EQ(p, 0.0039f);
    EXPECT_EQ(Audio_GetPitch(12345), 1.0f);
}

TEST_F(AudioTest, TrackPositionAndLength) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(24000, 100, 24000)});
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 1.0f);
    Audio_SetTrackPos(0, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), 0.5f);
    Audio_SetTrackPos(0, 2.0f);  // past the length: ignored
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), 0.5f);
    int v = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(v), 0.5f);  // starts at the sound's start position
    device->Render(4800);                          // 0.1 s of output
    // At 48000 Hz output, 4800 frames consume 2400 frames of the 24000 Hz sound: 12000 + 2400 =
    // 14400, or 0.6 s.
    EXPECT_NEAR(Audio_GetTrackPos(v), 0.6f, 1e-6);
    Audio_SetTrackPos(v, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(v), 0.25f);
    Audio_SetTrackPos(200000, 1.0f);
    EXPECT_EQ(TakeLog(), "Error: audio_sound_set_track_position not supported on sound queues.\n");
    EXPECT_FLOAT_EQ(Audio_GetLength(v), 1.0f);
    EXPECT_EQ(Audio_GetLength(77), -1.0f);
    EXPECT_EQ(Audio_GetTrackPos(499999), 0.0f);
}

TEST_F(AudioTest, StreamedTrackPositionPastTheEndIsTheLength) {
    Start({Entry("short", 102, 0)}, {ReadFileBytes(TestOgg("short_stereo_5000.ogg"))});
    int id = Audio_PlaySimpleSound(0, 1.0f, 0);
    AudioVoice* v = Audio_FindVoice(id);
    // The stream thread fills the source in its own time, so rendering before both buffers are
    // queued and playing would give an unpredictable position.
    ASSERT_TRUE(WaitFor([&] { return SrcInt(v, AL_BUFFERS_QUEUED) == 2 && SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; }));
    device->Render(1600);  // 1600 output frames step 1600 x 15052 / 16384 = 1469.9 input frames
    EXPECT_NEAR(Audio_GetTrackPos(id), 1469.0f / 44100.0f, 1e-6);
    // Hold the stream thread at its next cycle so that the drained source stays as the mixer left it:
    // two processed buffers count 2 x 4,096 frames, past the 5,000-frame length.
    COggThread* t = Audio_State().ogg->threads[static_cast<size_t>(v->sourceIndex % 4)];
    // Checks made while the lock is held must stay EXPECTs: a failing ASSERT would return from the
    // test without reaching Unlock.
    t->Lock();
    for (int i = 0; i < 4; ++i) device->Render(1600);
    EXPECT_EQ(SrcInt(v, AL_BUFFERS_PROCESSED), 2);
    float len = Audio_GetLength(0);
    EXPECT_NEAR(len, 5000.0f / 44100.0f, 1e-6);
    EXPECT_EQ(Audio_GetTrackPos(id), len);
    v->looping = 1;
    // A looping voice wraps instead of stopping at the length: 8192 - 5000 = 3192 frames, about
    // 0.072 s.
    EXPECT_NEAR(Audio_GetTrackPos(id), std::fmod(8192.0f / 44100.0f, len), 1e-6);
    t->Unlock();
}

TEST_F(AudioTest, PauseResumeAndStopAll) {
    Start({Entry("snd_a", 101, 0)}, {FlatWav(48000, 100)});
    int a = Audio_PlaySimpleSound(0, 1.0f, 1);
    int b = Audio_PlaySimpleSound(0, 1.0f, 1);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_FALSE(Audio_IsPaused(b));
    EXPECT_TRUE(Audio_IsPlaying(a));  // paused counts as playing
    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(b));
    // Passing the sound's id rather than a handle resumes both of its voices, a and b.
    Audio_ResumeSound(0);
    EXPECT_FALSE(Audio_IsPaused(0));
    Audio_StopAll(false);
    EXPECT_FALSE(Audio_IsPlaying(0));
    // With true, the handle no longer finds a voice record at all.
    Audio_StopAll(true);
    EXPECT_FALSE(Audio_FindVoice(a));
}

TEST_F(AudioTest, ChannelCountRoundsUpToFours) {
    Start({}, {});
    struct Case { int n, sources; };
    // The last case puts the count back to 16, so the call after the loop repeats the current
    // count, which must log nothing.
    for (Case c : {Case{16, 16}, Case{1, 4}, Case{2, 4}, Case{3, 4}, Case{5, 8}, Case{16, 16}}) {
        Audio_SetChannelCount(c.n);
        EXPECT_EQ(Audio_State().sourceCount, c.sources) << c.n;
        EXPECT_EQ(static_cast<int>(Audio_State().sourceIds.size()), c.sources);
        EXPECT_EQ(Audio_State().voiceLimit, c.sources);
    }
    TakeLog();
    Audio_SetChannelCount(16);
    EXPECT_EQ(TakeLog(), "");
}

// The channel count stops at 256 sources, however many are asked for; a streamed play then sets up
// 64 channels on its thread.
TEST_F(AudioTest, ChannelCountHasAMaximum) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("tone_stereo_44k.ogg"))});
    // The largest int comes first because rounding it up to a multiple of 4 before capping would
    // overflow. All four requests end at 256, so only the first changes the count and logs.
    for (int n : {2147483647, 1000000, 257, 256}) {
        Audio_SetChannelCount(n);
        EXPECT_EQ(Audio_State().sourceCount, kMaxChannelCount) << n;
        EXPECT_EQ(Audio_State().sourceIds.size(), 256u) << n;
        EXPECT_EQ(Audio_State().voiceLimit, 256) << n;
    }
    EXPECT_EQ(TakeLog(), "Audio setting channel count to 256\n");
    Audio_SetChannelCount(-5);
    EXPECT_EQ(Audio_State().sourceCount, 4);
    Audio_SetChannelCount(1000000);
    AudioVoice* v = Audio_FindVoice(Audio_PlaySimpleSound(0, 1.0f, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(WaitFor([&] { return SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; }));
    // Sources are shared among threads by index modulo 4, so 256 sources give each thread 64
    // channels, and the first voice, on source 0, belongs to thread 0.
    EXPECT_EQ(Audio_State().ogg->threads[0]->channels.size(), 64u);
}

TEST_F(AudioTest, NoAudioSwitchTurnsEverythingOff) {
    // Set before Start, which then leaves newAudio false; the queries below answer for sound 0 as
    // they would for an unknown id.
    Audio_State().noAudio = true;
    Start({Entry("snd_a", 101, 0)}, {FlatWav(100, 100)});
    EXPECT_FALSE(Audio_State().newAudio);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 1.0f, 0), -1);
    EXPECT_FALSE(Audio_Exists(0));
    EXPECT_EQ(Audio_GetType(0), -1);
    EXPECT_EQ(Audio_GetLength(0), -1.0f);
}
