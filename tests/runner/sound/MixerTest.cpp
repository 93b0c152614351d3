// Mixer library calls, mixing, resampling, panning and gains checked sample for sample.
#include <cmath>
#include <limits>

#include "tests/runner/sound/Bounded.h"
#include "tests/runner/sound/MixerFixture.h"

namespace {

// Checks the mixer from its call rules down to single output samples. Most tests build PCM whose
// result can be worked out by hand, play it through the fixture's manual device and compare the
// interleaved stereo that Render returns, where frame i is at 2 * i and 2 * i + 1. Unpanned
// sources are used where speaker gains would blur the numbers. A few tests skip playback and call
// the step and gain functions directly on local structs.
std::vector<int16_t> Constant(size_t frames, int16_t v) { return std::vector<int16_t>(frames, v); }

}  // namespace

TEST_F(MixerTest, SourceRecordsAndParameterErrors) {
    ALuint s[2];
    alGenSources(2, s);
    EXPECT_EQ(s[0], 1u);
    EXPECT_EQ(s[1], 2u);
    alSourcef(s[0], AL_GAIN, 0.25f);
    alDeleteSources(1, &s[0]);
    ALuint again = 0;
    alGenSources(1, &again);
    EXPECT_EQ(again, 1u);  // reused with its old settings
    ALfloat g = 0;
    alSourcef(again, AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);  // context errors reach alGetError
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    ALCcontext_struct* ctx = alcGetCurrentContext();
    // 0.25 proves two things: the setting survived delete and reuse, and the rejected -1 was not
    // stored.
    EXPECT_EQ(AL_FindSource(ctx, again)->gain, 0.25f);

    // A pitch of 0 is not kept: it reads back as 0.001, so the source still moves forward.
    alSourcef(again, AL_PITCH, 0.0f);
    alGetSourcef(again, AL_PITCH, &g);
    EXPECT_EQ(g, 0.001f);
    ALint v = 0;
    // Pitch is readable through the float getter only; the integer getter treats it as an unknown
    // parameter.
    alGetSourcei(again, AL_PITCH, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // The three kinds of failure are told apart: unknown source gives a name error, a null result
    // pointer or a bad value gives a value error, and a parameter of the wrong shape gives an enum
    // error.
    alGetSourcei(99, AL_LOOPING, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcei(again, AL_LOOPING, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcei(again, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSource3f(again, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    struct Range { ALenum p; float bad; };
    // One value outside the accepted range for each parameter; the source is valid, so only the
    // value can be at fault.
    for (Range r : {Range{AL_CONE_INNER_ANGLE, 361.0f}, Range{AL_MIN_GAIN, 1.5f}, Range{AL_MAX_GAIN, -0.1f},
                    Range{AL_CONE_OUTER_GAIN, 2.0f}, Range{AL_DOPPLER_FACTOR, 1.5f}, Range{AL_REFERENCE_DISTANCE, -1.0f}}) {
        alSourcef(again, r.p, r.bad);
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << std::hex << r.p;
    }
}

TEST_F(MixerTest, BufferParameterAndStatePlayRules) {
    auto pcm = Constant(100, 1000);
    ALuint b = MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000);
    ALint v = 0;
    alGetBufferi(b, AL_BITS, &v);
    EXPECT_EQ(v, 16);
    alGetBufferi(b, AL_SIZE, &v);
    // 100 mono frames of 2 bytes each.
    EXPECT_EQ(v, 200);
    ALuint s = MakeSource(b);
    EXPECT_EQ(Geti(s, AL_BUFFER), 1);  // a flag, not the id
    alSourcePlay(s);
    // The buffer cannot be swapped, or detached with 0, while the source is playing.
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Nothing is rendered in this test, so an offset changes only through these calls and can be
    // compared exactly.
    alSourcef(s, AL_SAMPLE_OFFSET, 40.0f);
    alSourcePause(s);
    alSourcePlay(s);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 40);  // resumed from pause keeps the position
    alSourceStop(s);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 0);
    alSourcef(s, AL_SAMPLE_OFFSET, 40.0f);
    alSourcePlay(s);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 0);  // from stopped it restarts
}

TEST_F(MixerTest, BufferDataRejectsBadSizesAndFormats) {
    int16_t pcm[8] = {};
    ALuint b = MakeBuffer(AL_FORMAT_STEREO16, pcm, 16, 22050);
    // 6 bytes is one and a half stereo frames of 4 bytes, so the size is refused.
    alBufferData(b, AL_FORMAT_STEREO16, pcm, 6, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alBufferData(b, AL_FORMAT_QUAD16, pcm, 16, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alBufferData(b, AL_FORMAT_MONO16, pcm, 0, 48000);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // None of the three refused calls touched the buffer: it still has the rate and channels from
    // MakeBuffer.
    ALint v = 0;
    alGetBufferi(b, AL_FREQUENCY, &v);
    EXPECT_EQ(v, 22050);
    alGetBufferi(b, AL_CHANNELS, &v);
    EXPECT_EQ(v, 2);
    alGetBufferi(b, 0x9999, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetBufferi(4242, AL_SIZE, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
}

TEST_F(MixerTest, QueueUnqueueAndDeleteHeldBuffers) {
    auto pcm = Constant(10, 100);
    ALuint b[2] = {MakeBuffer(AL_FORMAT_MONO16, pcm.data(), 20, 48000),
                   MakeBuffer(AL_FORMAT_MONO16, pcm.data(), 20, 48000)};
    ALuint s = MakeSource(0);
    // The 0 in the middle is skipped rather than ending the list, so three ids queue two buffers.
    ALuint ids[3] = {b[0], 0, b[1]};
    alSourceQueueBuffers(s, 3, ids);
    EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 2);
    ALuint out[2] = {};
    // No buffer has been processed yet, so the unqueue fails and must leave the queue as it was.
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 2);
    alDeleteBuffers(1, &b[0]);
    EXPECT_TRUE(alIsBuffer(b[0]));  // still queued
    // Stopping makes the whole queue removable even though the source never played; the buffers
    // come back in queue order.
    alSourceStop(s);
    alSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(out[0], b[0]);
    EXPECT_EQ(out[1], b[1]);
    EXPECT_EQ(Geti(s, AL_BUFFER), 0);
    // With no source holding them, the same delete that had no effect above now works.
    alDeleteBuffers(2, b);
    EXPECT_FALSE(alIsBuffer(b[0]));
    EXPECT_FALSE(alIsBuffer(0));
}

namespace {
// Builds a small mono WAV image in memory: 22050 Hz, 16 bits, hence 44100 bytes per second and 2
// bytes per frame, with four samples (8 bytes) of data. The RIFF size stays 0, so a loader that
// trusted it would reject even the good image. Numbers are copied in host byte order, which
// matches WAV on little-endian machines.
std::vector<uint8_t> Wav(uint16_t tag, bool dataFirst) {
    std::vector<uint8_t> w;
    auto put = [&](const void* p, size_t n) { w.insert(w.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4); u32(0); put("WAVE", 4);
    auto fmt = [&] { put("fmt ", 4); u32(16); u16(tag); u16(1); u32(22050); u32(44100); u16(2); u16(16); };
    auto data = [&] { put("data", 4); u32(8); for (int i = 0; i < 4; ++i) u16(static_cast<uint16_t>(i)); };
    // A reader that skips only the 3 declared bytes lands on the pad byte and misreads every chunk
    // after it.
    put("LIST", 4); u32(3); put("abc", 3); w.push_back(0);  // odd chunk and its pad byte
    if (dataFirst) { data(); fmt(); } else { fmt(); data(); }
    return w;
}
}  // namespace

TEST_F(MixerTest, WavImages) {
    auto good = Wav(1, false);
    ALuint b = alBufferFromWAV(good.data(), good.size());
    ASSERT_NE(b, 0u);
    ALint v = 0;
    alGetBufferi(b, AL_FREQUENCY, &v);
    EXPECT_EQ(v, 22050);
    alGetBufferi(b, AL_SIZE, &v);
    EXPECT_EQ(v, 8);
    // Format tag 3 means float samples in WAV; only the tag differs from the good image, and the
    // loader answers with buffer 0.
    auto flt = Wav(3, false);
    EXPECT_EQ(alBufferFromWAV(flt.data(), flt.size()), 0u);
    // Data ahead of its format chunk is refused, since nothing yet says how to read it.
    auto early = Wav(1, true);
    EXPECT_EQ(alBufferFromWAV(early.data(), early.size()), 0u);
    EXPECT_EQ(alBufferFromWAV(good.data(), good.size() - 3), 0u);  // data runs past the image
}

// One constant tone at the listener: gain 0.5, ambient 1/sqrt(2) per speaker.
// 16384 * 2^-15 = 0.5; 0.5 * 0.70710677 * 0.5 * 32768 = 5792.6 -> 5792 on both channels.
TEST_F(MixerTest, ConstantToneAtListener) {
    auto pcm = Constant(4000, 16384);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000), 0.5f);
    alSourcePlay(s);
    // 1600 frames give 3200 interleaved samples, so the loop covers both channels.
    const auto& out = device->Render(1600);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 5792) << i;
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 1600);
}

// A source 10 units away at reference 1 is attenuated to 0.1 (inverse clamped) and panned.
TEST_F(MixerTest, PanningByDirection) {
    auto pcm = Constant(4000, 16384);
    ALuint b = MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000);
    // x runs to the right and negative z lies ahead. Ahead and behind give the same pair, because
    // two speakers cannot tell them apart.
    struct Case { float x, z; int16_t left, right; };
    // right: 0.5*0.1*32768 = 1638.4; ahead: 0.5*0.1*0.70710677*32768 = 1158.5
    for (Case c : {Case{10, 0, 0, 1638}, Case{-10, 0, 1638, 0}, Case{0, -10, 1158, 1158}, Case{0, 10, 1158, 1158}}) {
        ALuint s = MakeSource(b);
        alSource3f(s, AL_POSITION, c.x, 0, c.z);
        alSourcePlay(s);
        const auto& out = device->Render(100);
        EXPECT_EQ(out[0], c.left) << c.x << "," << c.z;
        EXPECT_EQ(out[1], c.right) << c.x << "," << c.z;
        // Index 198 is the left sample of the last of the 100 frames: the gain must not drift
        // within the pass.
        EXPECT_EQ(out[198], c.left);
        // Without the stop this voice would be added to the next case's output.
        alSourceStop(s);
    }
}

// Two voices at the listener add: 0.70710677 * (0.5*0.5 + 0.5*0.25) * 32768 = 8688.9.
TEST_F(MixerTest, TwoVoicesSum) {
    auto a = Constant(2000, 16384), b = Constant(2000, 8192);
    ALuint s1 = MakeSource(MakeBuffer(AL_FORMAT_MONO16, a.data(), a.size() * 2, 48000), 0.5f);
    ALuint s2 = MakeSource(MakeBuffer(AL_FORMAT_MONO16, b.data(), b.size() * 2, 48000), 0.5f);
    alSourcePlay(s1);
    alSourcePlay(s2);
    const auto& out = device->Render(1600);
    EXPECT_EQ(out[0], 8688);
    // Index 3199 is the right sample of the last frame.
    EXPECT_EQ(out[3199], 8688);
}

TEST_F(MixerTest, OutputConversionClampsAndTruncates) {
    // 1.5 and -2.0 go past the 16-bit range and clamp to its ends. 0.99999 * 32768 = 32767.67 is
    // cut to 32767, and -0.00001 gives -0.33, which becomes 0; rounding down would give -1.
    float data[4] = {1.5f, -2.0f, 0.99999f, -0.00001f};
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO_FLOAT32, data, sizeof data, 48000), 1.0f, true);
    alSourcePlay(s);
    const auto& out = device->Render(4);
    const int16_t want[4] = {32767, -32768, 32767, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], want[i]) << i;
        EXPECT_EQ(out[2 * i + 1], want[i]) << i;
    }
}

// 44.1 kHz data at a 48 kHz device steps trunc(0.91875 * 16384) = 15052 per output frame.
TEST_F(MixerTest, Resamples44100To48000) {
    // 3000 frames outlast the 2939.84 consumed, and the largest sample, 2999 * 8 = 23992, fits in
    // 16 bits.
    std::vector<int16_t> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 8);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, ramp.data(), ramp.size() * 2, 44100), 1.0f, true);
    alSourcePlay(s);
    std::vector<int16_t> all;
    device->RenderBlocks(2, &all);
    // A stride of 37 visits many different fractions. For n = 1 the position is 15052 / 16384 =
    // 0.919, so about 7.35 is expected; the tolerance of 1 allows for the cut to an integer.
    for (uint32_t n = 0; n < 3200; n += 37) {
        uint64_t fixed = static_cast<uint64_t>(n) * 15052;
        double pos = static_cast<double>(fixed >> 14) + static_cast<double>(fixed & 16383) / 16384.0;
        double want = pos * 8.0;  // the ramp is linear, so interpolation is exact up to float rounding
        EXPECT_NEAR(all[2 * n], want, 1.0) << n;
    }
    // Two blocks: 3200 * 15052 / 16384 = 2939.84 frames in.
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 2939);
}

// The step per output frame, in 14-bit fixed point, is bounded whatever the pitch: at most 1,024 frames.
TEST_F(MixerTest, StepIsBoundedForAnyPitch) {
    ALbuffer_struct b;
    ALsource_struct s;
    struct Case { uint32_t rate; float pitch; int32_t step; };
    const float inf = std::numeric_limits<float>::infinity();
    // The cap is met exactly by 192000 Hz at pitch 256: 4 * 256 = 1,024 frames. Pitch 153600 would
    // need 153600 * 16384 = 2,516,582,400, more than an int32_t holds, so the bound has to apply
    // before the conversion; infinity must land on it too.
    for (Case c : {Case{48000, 1.0f, 16384}, Case{48000, 0.5f, 8192}, Case{44100, 1.0f, 15052},
                   Case{48000, 256.0f, 256 * 16384}, Case{192000, 256.0f, kALuMaxStep},
                   Case{48000, 153600.0f, kALuMaxStep}, Case{48000, 1e6f, kALuMaxStep}, Case{48000, inf, kALuMaxStep}}) {
        b.frequency = c.rate;
        s.pitch = c.pitch;
        EXPECT_EQ(ALu_SourceStep(&b, &s, device), c.step) << c.rate << " Hz at pitch " << c.pitch;
    }
}

// At a pitch of a million a source moves 1,024 frames per output frame: a looping source wraps by
// its length at once, one that does not loop ends.
TEST_F(MixerTest, HugePitchMixesInBoundedTime) {
    // The top sample is 4095 * 8 = 32760, still inside 16 bits.
    std::vector<int16_t> ramp(4096);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 8);
    struct Case { size_t frames; bool looping; };
    for (Case c : {Case{1000, true}, Case{4096, false}}) {
        ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, ramp.data(), c.frames * 2, 48000), 1.0f, true);
        alSourcei(s, AL_LOOPING, c.looping ? 1 : 0);
        alSourcef(s, AL_PITCH, 1e6f);
        alSourcePlay(s);
        std::vector<int16_t> out;
        MustFinishWithin(10000, "mixing at pitch 1e6", [&] { out = device->Render(1600); });
        for (size_t i = 0; i < 1600; ++i) {
            size_t k = i * 1024;
            // Looping over 1000 frames, output frame 1 reads source frame 1024 % 1000 = 24.
            // Without looping, 4096 frames give just four samples, from 0, 1024, 2048 and 3072,
            // then silence.
            int16_t want = c.looping ? ramp[k % c.frames] : (k < c.frames ? ramp[k] : 0);
            ASSERT_EQ(out[2 * i], want) << "frame " << i << (c.looping ? " looping" : "");
        }
        if (c.looping) {
            // 1,638,400 frames travelled leave 400 after the last wrap.
            EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 1600 * 1024 % 1000);
            EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_PLAYING);
        } else {
            EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
        }
        // The looping source would otherwise sound in the second case.
        alSourceStop(s);
    }
}

TEST_F(MixerTest, HalfPitchInterpolatesHalfway) {
    // At half pitch the positions are 0, 0.5, 1, 1.5 and so on, so every second output is the mean
    // of 0 and 16384. Six outputs use 3 of the 4 source frames, which keeps the end of the buffer
    // out of the test.
    int16_t pcm[4] = {0, 16384, 0, 16384};
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm, sizeof pcm, 48000), 1.0f, true);
    alSourcef(s, AL_PITCH, 0.5f);
    alSourcePlay(s);
    const auto& out = device->Render(6);
    const int16_t want[6] = {0, 8192, 16384, 8192, 0, 8192};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 3);
}

TEST_F(MixerTest, LoopingWrapsWithinTheBlock) {
    std::vector<int16_t> pcm(1000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 16);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000), 1.0f, true);
    alSourcei(s, AL_LOOPING, 1);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    // Output frame 1000 must be sample 0 again, with no silent or repeated frame at the seam.
    for (int i = 0; i < 1600; ++i) ASSERT_EQ(out[2 * i], pcm[i % 1000]) << i;
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 600);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(MixerTest, NonLoopingSourceEndsInTheBlock) {
    auto pcm = Constant(1000, 16384);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000), 1.0f, true);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    // Frame 999 is the last sample at full level and 1000 is already silent; after the end the
    // offset reads 0, not 1000.
    EXPECT_EQ(out[2 * 999], 16384);
    EXPECT_EQ(out[2 * 1000], 0);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 0);
}

TEST_F(MixerTest, QueuedBuffersPlayInTurn) {
    auto a = Constant(1000, 1000), b = Constant(1000, 2000);
    ALuint ids[2] = {MakeBuffer(AL_FORMAT_MONO16, a.data(), 2000, 48000),
                     MakeBuffer(AL_FORMAT_MONO16, b.data(), 2000, 48000)};
    ALuint s = MakeSource(0, 1.0f, true);
    alSourceQueueBuffers(s, 2, ids);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    // The change of buffer falls exactly between frames 999 and 1000. The second buffer has 400
    // frames left after this pass, so the next one finishes it and stops the source.
    EXPECT_EQ(out[2 * 999], 1000);
    EXPECT_EQ(out[2 * 1000], 2000);
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 1);
    device->Render(1600);
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 2);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
    // The flag reads 0 once the queue has played out, although no buffer was unqueued.
    EXPECT_EQ(Geti(s, AL_BUFFER), 0);
}

TEST_F(MixerTest, LoopingQueuedSourceRepeatsItsBuffer) {
    auto a = Constant(1000, 1000), b = Constant(1000, 2000);
    ALuint ids[2] = {MakeBuffer(AL_FORMAT_MONO16, a.data(), 2000, 48000),
                     MakeBuffer(AL_FORMAT_MONO16, b.data(), 2000, 48000)};
    ALuint s = MakeSource(0, 1.0f, true);
    alSourceQueueBuffers(s, 2, ids);
    alSourcei(s, AL_LOOPING, 1);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    // Output frame 1200 is frame 200 of the first buffer again: the loop stays on that buffer, so
    // the second is not heard and none counts as processed.
    EXPECT_EQ(out[2 * 1200], 1000);
    EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 0);
}

TEST_F(MixerTest, GainChangeRampsOverOnePass) {
    auto pcm = Constant(8000, 16384);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000), 1.0f, true);
    alSourcePlay(s);
    // This pass establishes a gain of 1 as the start of the ramp; a new gain is reached gradually
    // over the next pass to avoid a click.
    device->Render(1600);
    alSourcef(s, AL_GAIN, 0.0f);
    const auto& out = device->Render(1600);
    // From gain 1 toward 0 in 1600 steps: frame i carries 0.5 * (1 - i/1600).
    EXPECT_EQ(out[0], 16384);
    // Halfway the level is 16384 * 0.5 = 8192, and on the last frame 16384 / 1600 = 10.24.
    EXPECT_NEAR(out[2 * 800], 8192, 2);
    EXPECT_NEAR(out[2 * 1599], 10, 2);
    for (int i = 1; i < 1600; ++i) ASSERT_LE(out[2 * i], out[2 * i - 2]);
    ALfloat g = -1;
    // The getter reports the requested gain at once, and the next pass begins at zero with nothing
    // left of the ramp.
    alGetSourcef(s, AL_GAIN, &g);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(device->Render(10)[0], 0);
}

// Played 10 ms after the last mix pass: starts 480 frames into the next block.
TEST_F(MixerTest, StartOffsetFollowsPlayTime) {
    device->Render(1600);  // last mix time = now (1 s)
    // 10,000 microseconds at 48 kHz are 480 frames.
    AL_SetAudioTickTime(now + 10000);
    auto pcm = Constant(4000, 16384);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 24000), 1.0f, true);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    EXPECT_EQ(out[2 * 479], 0);
    EXPECT_EQ(out[2 * 480], 16384);
    // 1120 output frames at half the device rate.
    EXPECT_EQ(Geti(s, AL_SAMPLE_OFFSET), 560);
}

TEST_F(MixerTest, MaskedSourceIsSilentButAdvances) {
    auto pcm = Constant(1000, 16384);
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO16, pcm.data(), pcm.size() * 2, 48000), 1.0f, true);
    // The source is left out by this mask, yet its 1000 frames still run out within the 1600
    // rendered, so it stops as an audible one would.
    alSetPlayMask(2);
    alSourcePlay(s);
    const auto& out = device->Render(1600);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(MixerTest, UnsupportedFormatIsLoggedAndStillEnds) {
    // 100 mono frames of 8-byte samples: rendering 200 runs past the end, so the source must stop
    // even though nothing could mix it.
    double pcm[100] = {};
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_MONO_DOUBLE_EXT, pcm, sizeof pcm, 48000));
    alSourcePlay(s);
    device->Render(200);
    // Comparing the whole log also shows that the message appears just once.
    EXPECT_EQ(log, "no mixing function for 1 source channels 8 source bytes\n");
    EXPECT_EQ(Geti(s, AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(MixerTest, StereoSourceKeepsItsSides) {
    int16_t pcm[8] = {16384, -16384, 16384, -16384, 16384, -16384, 16384, -16384};
    ALuint s = MakeSource(MakeBuffer(AL_FORMAT_STEREO16, pcm, sizeof pcm, 48000), 1.0f, true);
    alSourcePlay(s);
    const auto& out = device->Render(4);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -16384);
}

TEST_F(MixerTest, PanningTable) {
    struct Case { int k; float left, right; };
    // 128 entries make a quarter turn: 0 is ahead, 128 right, 256 behind and 384 left.
    for (Case c : {Case{0, 0.70710677f, 0.70710677f}, Case{128, 0.0f, 1.0f}, Case{256, 0.70710677f, 0.70710677f},
                   Case{384, 1.0f, 0.0f}}) {
        EXPECT_NEAR(device->panning[c.k][0], c.left, 1e-6) << c.k;
        EXPECT_NEAR(device->panning[c.k][1], c.right, 1e-6) << c.k;
    }
}

// Attenuation of each distance model, read through an unpanned source (gain = attenuation).
TEST_F(MixerTest, DistanceModels) {
    struct Case { ALenum model; float dist, ref, max, roll, want; };
    // Inverse: 2 / (2 + 1 * (10 - 2)) = 0.2; clamped, 200 becomes 100, giving 0.02. Where the
    // maximum (2) is below the reference (5), the result is 1. Linear: 1 - 50 / 100 = 0.5, and
    // past the maximum it stops at 0. Exponent: (4 / 2) to the power -2 = 0.25. The unknown model
    // -1 does not attenuate.
    const Case cases[] = {
        {AL_NONE, 50, 1, 100, 1, 1.0f},
        {AL_INVERSE_DISTANCE, 10, 2, 100, 1, 0.2f},
        {AL_INVERSE_DISTANCE_CLAMPED, 200, 2, 100, 1, 0.02f},
        {AL_INVERSE_DISTANCE_CLAMPED, 200, 5, 2, 1, 1.0f},
        {AL_LINEAR_DISTANCE, 50, 0, 100, 1, 0.5f},
        {AL_LINEAR_DISTANCE, 150, 0, 100, 1, 0.0f},
        {AL_LINEAR_DISTANCE_CLAMPED, 0, 10, 100, 1, 1.0f},
        {AL_EXPONENT_DISTANCE, 4, 2, 100, 2, 0.25f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 1, 2, 100, 2, 1.0f},
        {-1, 4, 2, 100, 2, 1.0f},
    };
    ALCcontext_struct* ctx = alcGetCurrentContext();
    for (const Case& c : cases) {
        ALsource_struct src;
        // Relative to the listener, so position[0] is the distance itself whatever the listener's
        // place.
        src.sourceRelative = true;
        src.unpanned = true;
        src.position[0] = c.dist;
        src.distanceModel = static_cast<uint32_t>(c.model);
        src.referenceDistance = c.ref;
        src.maxDistance = c.max;
        src.rolloffFactor = c.roll;
        // Only the first two gains, left and right, are checked.
        float G[9];
        ALu_CalcSourceGains(&src, ctx, device, 1.0f, G);
        EXPECT_NEAR(G[0], c.want, 1e-6) << std::hex << c.model << " dist " << c.dist;
        EXPECT_EQ(G[0], G[1]);
    }
}

TEST_F(MixerTest, ListenerGainAndSpaceTransform) {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_GAIN, 0.5f);
    alListener3f(AL_POSITION, 5, 0, 0);
    ALsource_struct src;
    // With no distance model the expected 0.5 can come only from the listener gain; the panning
    // itself is fully to the right.
    src.distanceModel = AL_NONE;
    src.position[0] = 15;  // 10 to the right of the listener
    float G[9];
    ALu_CalcSourceGains(&src, ctx, device, 1.0f, G);
    EXPECT_NEAR(G[0], 0.0f, 1e-6);
    EXPECT_NEAR(G[1], 0.5f, 1e-6);
    alDistanceModel(0x1234);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}
