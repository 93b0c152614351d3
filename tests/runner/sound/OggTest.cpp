// Ogg back end: whole-sound decoding, probing, stream channels and their threads, sync groups.
#include <cmath>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "platform/sys/LoadSave.h"
#include "runner/core/Platform/Thread.h"
#include "tests/runner/sound/AudioFixture.h"
#include "tests/runner/sound/Bounded.h"

namespace {

// Decodes a whole Ogg file with the decoder, as the reference for what the mixer must play.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& bytes, int* channels) {
    AudioSound s;
    s.data = bytes.data();
    s.dataLength = static_cast<uint32_t>(bytes.size());
    SOggChannel ch;
    EXPECT_TRUE(OggOpenDecoder(&ch, &s, nullptr));
    *channels = ov_info(&ch.vf, -1)->channels;
    std::vector<int16_t> out;
    char buf[4096];
    int bs = 0;
    long n;
    while ((n = ov_read(&ch.vf, buf, sizeof buf, &bs)) > 0) {
        size_t old = out.size();
        out.resize(old + static_cast<size_t>(n) / 2);
        memcpy(out.data() + old, buf, static_cast<size_t>(n));
    }
    OggCloseDecoder(&ch);
    return out;
}

// A mono sample at the listener, as the mixer writes it: ambient gain 1/sqrt(2) on both sides.
int16_t AtListener(int16_t s) {
    float g = 1.0f / std::sqrt(2.0f);
    float v = 0.0f + g * (static_cast<float>(s) * 3.0517578125e-05f);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f)));
}

// The same sample after resampling, as the mixer interpolates it: (1 - t) of a and t of b.
int16_t AtListener(int16_t a, int16_t b, float t) {
    float fa = static_cast<float>(a) * 3.0517578125e-05f;
    float fb = static_cast<float>(b) * 3.0517578125e-05f;
    float x = static_cast<float>((1.0f - t) * fa) + t * fb;
    float v = 0.0f + (1.0f / std::sqrt(2.0f)) * x;
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f)));
}

// The pages of an Ogg file up to its last header page (granule position 0), and then `extra` bytes
// of the first audio page: a file whose decoder opens but that holds no whole audio page.
std::vector<uint8_t> WithoutAudio(const std::vector<uint8_t>& bytes, size_t extra) {
    size_t at = 0;
    while (at + 27 <= bytes.size() && memcmp(&bytes[at], "OggS", 4) == 0) {
        uint64_t granule = 0;
        for (int i = 0; i < 8; ++i) granule |= static_cast<uint64_t>(bytes[at + 6 + static_cast<size_t>(i)]) << (8 * i);
        if (granule != 0) break;
        size_t segments = bytes[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
        at += 27 + segments + body;
    }
    EXPECT_GT(at, 0u);
    EXPECT_LT(at + extra, bytes.size());
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), at + extra)));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

TEST_F(AudioTest, DecompressOggWholeSounds) {
    struct Case { const char* file; int format; int bytes; };
    for (Case c : {Case{"mono_44100.ogg", AL_FORMAT_MONO16, 88200}, Case{"stereo_44100.ogg", AL_FORMAT_STEREO16, 176400}}) {
        auto bytes = ReadFileBytes(TestOgg(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        AudioSound s;
        s.name = c.file;
        s.compressedData = bytes.data();
        s.compressedLength = static_cast<int32_t>(bytes.size());
        ALuint b = DecompressOgg(&s);
        ASSERT_NE(b, 0u);
        ALint v = 0;
        alGetBufferi(b, AL_SIZE, &v);
        EXPECT_EQ(v, c.bytes);
        alGetBufferi(b, AL_FREQUENCY, &v);
        EXPECT_EQ(v, 44100);
        alGetBufferi(b, AL_CHANNELS, &v);
        EXPECT_EQ(v, c.format == AL_FORMAT_MONO16 ? 1 : 2);
        alBufferOwnsData(b);
        alDeleteBuffers(1, &b);
        EXPECT_EQ(TakeLog(), std::string("Decoding ogg ") + c.file + " ...\n");
    }
    std::vector<uint8_t> junk(100, 7);
    AudioSound bad;
    bad.name = "junk";
    bad.compressedData = junk.data();
    bad.compressedLength = 100;
    EXPECT_EQ(DecompressOgg(&bad), 0u);
    EXPECT_EQ(TakeLog(), "Decoding ogg junk ...\nError -132 opening ogg stream for junk\n");
}

TEST_F(AudioTest, DecodeOnLoadSoundPlaysFromItsBuffer) {
    Start({Entry("snd_a", 103, 0)}, {ReadFileBytes(TestOgg("mono_44100.ogg"))});
    EXPECT_GT(Audio_State().sounds[0]->mixerBuffer, 0);  // decoded when prepared
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 1.0f);
    int v = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_EQ(v, 400001);
    EXPECT_TRUE(Audio_IsPlaying(v));
    EXPECT_EQ(Audio_GetType(0), 0);
}

// A decompress-on-load sound is decoded when the system is prepared, before any play, to the samples
// a decode of its bytes gives; its first play binds that buffer.
TEST_F(AudioTest, DecodeOnLoadSoundIsDecodedAtPreparationToTheSameSamples) {
    auto bytes = ReadFileBytes(TestOgg("stereo_44100.ogg"));
    Start({Entry("snd_a", 103, 0)}, {bytes});
    AudioSound* s = Audio_State().sounds[0];
    ASSERT_GT(s->mixerBuffer, 0);
    const int32_t prepared = s->mixerBuffer;
    EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySimpleSound(0, 1.0f, 0)));
    EXPECT_EQ(s->mixerBuffer, prepared);
    AudioSound direct;
    direct.name = "direct";
    direct.compressedData = bytes.data();
    direct.compressedLength = static_cast<int32_t>(bytes.size());
    ALuint b = DecompressOgg(&direct);
    ALbuffer_struct* got = AL_FindBuffer(alcGetCurrentContext(), static_cast<ALuint>(s->mixerBuffer));
    ALbuffer_struct* want = AL_FindBuffer(alcGetCurrentContext(), b);
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(got->format, want->format);
    EXPECT_EQ(got->frequency, want->frequency);
    ASSERT_EQ(got->size, want->size);
    EXPECT_EQ(std::memcmp(got->data, want->data, want->size), 0);
    alBufferOwnsData(b);
    alDeleteBuffers(1, &b);
}

TEST_F(AudioTest, ProbeMeasuresCompressedSounds) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("stereo_44100.ogg"))});
    AudioSound* s = Audio_State().sounds[0];
    EXPECT_EQ(s->mixerBuffer, 0);
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 1.0f);
    EXPECT_EQ(s->sampleRate, 44100);
    EXPECT_EQ(s->channelCount, 2);
    EXPECT_EQ(s->totalFrames, 44100);
}

TEST_F(AudioTest, ChannelsMapToThreadsAndSources) {
    Start({}, {});
    int slot = -1;
    COggThread* t = Audio_State().ogg->GetStreamThread(37, &slot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->threadIndex, 1);
    EXPECT_EQ(slot, 9);
    EXPECT_EQ(t->channels[9].channelId, 37);
    EXPECT_EQ(t->channels[9].source, Audio_SourceIdAt(37));
}

TEST_F(AudioTest, StreamedFileMissingDoesNotStart) {
    Start({Entry("gone", 1, 0, "nope.ogg")}, {std::vector<uint8_t>{1, 2, 3}});
    int v = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_GE(v, 400001);
    EXPECT_EQ(TakeLog(), "COggAudio::PlaySound- could not find audio file for sound nope.ogg\n");
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_EQ(Audio_GetType(0), 1);
}

// A looping stream keeps two buffers queued and wraps from its last sample to its first.
TEST_F(AudioTest, LoopingStreamIsGapless) {
    auto bytes = ReadFileBytes(TestOgg("tone_mono_48k.ogg"));
    int ch = 0;
    auto ref = DecodeAll(bytes, &ch);
    ASSERT_EQ(ch, 1);
    ASSERT_EQ(ref.size(), 20000u);
    Start({Entry("loop", 102, 0)}, {bytes});
    int id = Audio_PlaySimpleSound(0, 1.0f, 1);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_NE(v, nullptr);
    auto ready = [&] { return SrcInt(v, AL_BUFFERS_QUEUED) == 2 && SrcInt(v, AL_BUFFERS_PROCESSED) == 0 &&
                              SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; };
    size_t frame = 0;
    for (int block = 0; block < 20; ++block) {
        ASSERT_TRUE(WaitFor(ready)) << block;
        const auto& out = device->Render(1600);
        for (int i = 0; i < 1600; ++i, ++frame) {
            int16_t want = AtListener(ref[frame % ref.size()]);
            ASSERT_EQ(out[2 * i], want) << "frame " << frame;
            ASSERT_EQ(out[2 * i + 1], want) << "frame " << frame;
        }
    }
    EXPECT_TRUE(Audio_IsPlaying(id));
}

// 5,000 stereo frames: a full first buffer (4,096 frames) and a 904-frame second one, then the end.
TEST_F(AudioTest, ShortStreamEndsAfterItsSourceDrains) {
    Start({Entry("short", 102, 0)}, {ReadFileBytes(TestOgg("short_stereo_5000.ogg"))});
    int id = Audio_PlaySimpleSound(0, 1.0f, 0);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(WaitFor([&] { return SrcInt(v, AL_BUFFERS_QUEUED) == 2; }));
    SOggChannel* ch = Audio_State().ogg->GetChannel(v->sourceIndex, -1);
    ASSERT_NE(ch, nullptr);
    ALint sizeA = 0, sizeB = 0;
    alGetBufferi(ch->bufferA, AL_SIZE, &sizeA);
    alGetBufferi(ch->bufferB, AL_SIZE, &sizeB);
    EXPECT_EQ(sizeA, 16384);
    EXPECT_EQ(sizeB, 904 * 4);
    for (int i = 0; i < 4; ++i) device->Render(1600);
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_STOPPED);
    ASSERT_TRUE(WaitFor([&] {
        Audio_State().ogg->threads[static_cast<size_t>(v->sourceIndex % 4)]->Lock();
        bool busy = ch->busy;
        Audio_State().ogg->threads[static_cast<size_t>(v->sourceIndex % 4)]->Unlock();
        return !busy;
    }));
    EXPECT_TRUE(Audio_IsPlaying(id));  // until the next tick hears of it
    Audio_Tick();
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_FALSE(v->active);
}

TEST_F(AudioTest, StreamPausedBeforeItStartsStartsPaused) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("tone_stereo_44k.ogg"))});
    int id = Audio_PlaySimpleSound(0, 1.0f, 1);
    Audio_PauseSound(id);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_TRUE(WaitFor([&] { return SrcInt(v, AL_BUFFERS_QUEUED) == 2; }));
    EXPECT_TRUE(WaitFor([&] { return SrcInt(v, AL_SOURCE_STATE) == AL_PAUSED; }, 200));
    EXPECT_TRUE(Audio_IsPaused(id));
    Audio_ResumeSound(id);
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioTest, SeekOnPausedStreamStaysPaused) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("tone_stereo_44k.ogg"))});
    int id = Audio_PlaySimpleSound(0, 1.0f, 0);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_TRUE(WaitFor([&] { return SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; }));
    device->Render(1600);
    Audio_PauseSound(id);
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_PAUSED);
    Audio_SetTrackPos(id, 0.5f);
    SOggChannel* ch = Audio_State().ogg->GetChannel(v->sourceIndex, -1);
    ASSERT_TRUE(WaitFor([&] { return SrcInt(v, AL_SAMPLE_OFFSET) == 0 && ch->buffersPlayed == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(SrcInt(v, AL_SOURCE_STATE), AL_PAUSED);
    // Track position: nothing played since the seek, so the start time of 0.5 s.
    EXPECT_NEAR(Audio_GetTrackPos(id), 0.5f, 1e-6);
}

// Stream and sync-group threads that cannot be made are reported; the play fails and a later one works.
TEST_F(AudioTest, OggThreadsThatCannotStartAreReportedAndSurvived) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("tone_stereo_44k.ogg"))});
    TakeLog();
    g_CThreadFailStarts = 1;
    int failed = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_EQ(TakeLog(), "Error 11 creating ogg thread\n");
    EXPECT_FALSE(Audio_IsPlaying(failed));
    int played = Audio_PlaySimpleSound(0, 1.0f, 0);
    EXPECT_TRUE(Audio_IsPlaying(played));
    AudioVoice* v = Audio_FindVoice(played);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(WaitFor([&] { return SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; }));

    g_CThreadFailStarts = 1;
    int g = Audio_CreateSyncGroup(0);
    EXPECT_EQ(TakeLog(), "Error 11 creating ogg thread\n");
    Audio_PlayInSyncGroup(g, 0);
    Audio_StartSyncGroup(g);
    Audio_Tick();
    Audio_DestroySyncGroup(g);
    int h = Audio_CreateSyncGroup(0);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Audio_PlayInSyncGroup(h, 0), 0);
    Audio_DestroySyncGroup(h);
}

TEST_F(AudioTest, SyncGroups) {
    Start({Entry("a", 102, 0), Entry("b", 102, 1), Entry("fx", 103, 2)},
          {ReadFileBytes(TestOgg("tone_stereo_44k.ogg")), ReadFileBytes(TestOgg("stereo_44100.ogg")),
           ReadFileBytes(TestOgg("mono_44100.ogg"))});
    Audio_SetChannelCount(16);  // four channels per thread: a group takes four sounds
    TakeLog();
    int g = Audio_CreateSyncGroup(1);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(g, 2), -1);
    EXPECT_EQ(TakeLog(), "Error: cannot play uncompressed sounds in a sync group\n");
    EXPECT_EQ(Audio_PlayInSyncGroup(g, 0), 0);
    EXPECT_EQ(Audio_PlayInSyncGroup(g, 1), 1);
    Audio_StartSyncGroup(g);
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
    COggSyncThread* grp = Audio_State().ogg->SyncGroup(g);
    ALint state = 0;
    ASSERT_TRUE(WaitFor([&] {
        alGetSourcei(grp->source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }));
    const auto& out = device->Render(1600);
    bool sound = false;
    for (int16_t s : out) sound = sound || s != 0;
    EXPECT_TRUE(sound);
    float p = Audio_SyncGroupGetTrackPos(g);
    EXPECT_GT(p, 0.0f);
    Audio_StartSyncGroup(g);
    // The group's thread refuses the request on its next turn; the tick passes its message on.
    std::string refused;
    EXPECT_TRUE(WaitFor([&] {
        Audio_Tick();
        refused += TakeLog();
        return refused.find("(0): OggSyncThread already playing, ignoring new play request\n") != std::string::npos;
    })) << refused;
    for (int i = 0; i < 3; ++i) Audio_PlayInSyncGroup(g, 0);  // the fifth add is one too many
    EXPECT_EQ(TakeLog(), "Too many sounds added to sync group, not adding this one.\n");
    Audio_PlayInSyncGroup(g, 1);
    EXPECT_EQ(TakeLog(), "Too many sounds added to sync group, not adding this one.\n");
    Audio_DestroySyncGroup(g);
    EXPECT_EQ(Audio_SyncGroupGetTrackPos(g), -1.0f);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
}

// One looping 48 kHz mono sound in a sync group at gain 1: the group's mix is the decoded data,
// and its unpanned source plays it unchanged, wrapping at the sound's own length.
TEST_F(AudioTest, SyncGroupPlaysItsSoundSampleForSample) {
    auto bytes = ReadFileBytes(TestOgg("tone_mono_48k.ogg"));
    int ch = 0;
    auto ref = DecodeAll(bytes, &ch);
    ASSERT_EQ(ref.size(), 20000u);
    Start({Entry("loop", 102, 0)}, {bytes});
    int g = Audio_CreateSyncGroup(1);
    ASSERT_EQ(Audio_PlayInSyncGroup(g, 0), 0);
    Audio_StartSyncGroup(g);
    COggSyncThread* grp = Audio_State().ogg->SyncGroup(g);
    ALCcontext_struct* ctx = alcGetCurrentContext();
    auto ready = [&] {
        std::lock_guard<std::recursive_mutex> l(ctx->lock);
        ALsource_struct* s = AL_FindSource(ctx, grp->source);
        return s->state == static_cast<uint32_t>(AL_PLAYING) && s->gain == 1.0f && s->buffersQueued == 2 &&
               s->buffersProcessed == 0;
    };
    size_t frame = 0;
    for (int block = 0; block < 16; ++block) {
        ASSERT_TRUE(WaitFor(ready)) << block;
        const auto& out = device->Render(1600);
        for (int i = 0; i < 1600; ++i, ++frame) {
            int16_t want = std::max<int16_t>(-32767, ref[frame % ref.size()]);
            ASSERT_EQ(out[2 * i], want) << "frame " << frame;
            ASSERT_EQ(out[2 * i + 1], want) << "frame " << frame;
        }
    }
}

// Two looping sounds of 20,000 and 13,000 frames in one group: each wraps at its own length.
TEST_F(AudioTest, SyncGroupSoundsWrapAtTheirOwnLengths) {
    auto a = ReadFileBytes(TestOgg("tone_mono_48k.ogg"));
    auto b = ReadFileBytes(TestOgg("tone_mono_48k_short.ogg"));
    int ch = 0;
    auto refA = DecodeAll(a, &ch);
    auto refB = DecodeAll(b, &ch);
    ASSERT_EQ(refB.size(), 13000u);
    Start({Entry("a", 102, 0), Entry("b", 102, 1)}, {a, b});
    int g = Audio_CreateSyncGroup(1);
    Audio_PlayInSyncGroup(g, 0);
    Audio_PlayInSyncGroup(g, 1);
    Audio_StartSyncGroup(g);
    COggSyncThread* grp = Audio_State().ogg->SyncGroup(g);
    ALCcontext_struct* ctx = alcGetCurrentContext();
    auto ready = [&] {
        std::lock_guard<std::recursive_mutex> l(ctx->lock);
        ALsource_struct* s = AL_FindSource(ctx, grp->source);
        return s->state == static_cast<uint32_t>(AL_PLAYING) && s->gain == 1.0f && s->buffersQueued == 2 &&
               s->buffersProcessed == 0;
    };
    size_t frame = 0;
    for (int block = 0; block < 20; ++block) {
        ASSERT_TRUE(WaitFor(ready)) << block;
        const auto& out = device->Render(1600);
        for (int i = 0; i < 1600; ++i, ++frame) {
            int sum = refA[frame % refA.size()] + refB[frame % refB.size()];
            int16_t want = static_cast<int16_t>(std::min(32767, std::max(-32767, sum)));
            ASSERT_EQ(out[2 * i], want) << "frame " << frame;
        }
    }
    EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
}

// A looping 44.1 kHz stereo stream on the 48 kHz device, played across its loop point: every output
// frame interpolates two source frames, except on the last frame of a streamed buffer (4,096 frames),
// where the mixer holds that frame; the data runs on from the last sample to the first without a gap.
TEST_F(AudioTest, LoopingStreamAt44kResamplesAcrossItsLoopPoint) {
    auto bytes = ReadFileBytes(TestOgg("stereo_44100.ogg"));
    int ch = 0;
    auto ref = DecodeAll(bytes, &ch);
    ASSERT_EQ(ch, 2);
    const uint64_t n = ref.size() / 2;
    ASSERT_EQ(n, 44100u);  // the loop point lies inside the eleventh buffer
    Start({Entry("loop", 102, 0)}, {bytes});
    int id = Audio_PlaySimpleSound(0, 1.0f, 1);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_NE(v, nullptr);
    auto ready = [&] { return SrcInt(v, AL_BUFFERS_QUEUED) == 2 && SrcInt(v, AL_BUFFERS_PROCESSED) == 0 &&
                              SrcInt(v, AL_SOURCE_STATE) == AL_PLAYING; };
    const uint64_t step = 15052;  // 44,100 / 48,000 of a frame in 14-bit fixed point
    const uint64_t perBuffer = 4096;
    uint64_t pos = 0;
    for (int block = 0; block < 34; ++block) {  // about 50,000 source frames
        ASSERT_TRUE(WaitFor(ready)) << block;
        const auto& out = device->Render(1600);
        for (int i = 0; i < 1600; ++i, pos += step) {
            uint64_t k = pos >> 14;
            uint64_t next = (k + 1) % perBuffer == 0 ? k : k + 1;
            float t = static_cast<float>(pos & 16383) / 16384.0f;
            for (int c = 0; c < 2; ++c) {
                int16_t want = AtListener(ref[2 * (k % n) + static_cast<uint64_t>(c)],
                                          ref[2 * (next % n) + static_cast<uint64_t>(c)], t);
                ASSERT_EQ(out[2 * i + c], want) << "source frame " << k << " channel " << c;
            }
        }
    }
    EXPECT_GT(pos >> 14, n + perBuffer);
}

// A looping stream over an Ogg file that opens but has no audio (a truncated file) ends with an error
// line instead of rewinding for ever, so that its thread still quits.
TEST_F(AudioTest, LoopingStreamWithoutAudioEnds) {
    auto good = ReadFileBytes(TestOgg("tone_mono_48k.ogg"));
    auto headers = WithoutAudio(good, 0);
    auto cut = WithoutAudio(good, 300);
    // A game folder of its own: the files must not lie beside the test data, wherever the tree is.
    const std::string dir = ::testing::TempDir() + "zb_noaudio_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dir);
    WriteFile(dir + "zb_noaudio_headers.ogg", headers);
    WriteFile(dir + "zb_noaudio_cut.ogg", cut);
    LoadSave_SetGamePath(dir + "data.win");  // the stream files lie beside the game
    Start({Entry("mem_headers", 102, 0), Entry("mem_cut", 102, 1), Entry("file_headers", 100, 2, "zb_noaudio_headers.ogg"),
           Entry("file_cut", 100, 2, "zb_noaudio_cut.ogg")},
          {headers, cut, {1}});
    std::vector<int> ids;
    for (int s = 0; s < 4; ++s) ids.push_back(Audio_PlaySimpleSound(s, 1.0f, 1));
    EXPECT_TRUE(WaitFor([&] {
        Audio_Tick();
        for (int id : ids)
            if (Audio_IsPlaying(id)) return false;
        return true;
    }));
    std::string log = TakeLog();
    for (const char* name : {"mem_headers.ogg", "mem_cut.ogg", "zb_noaudio_headers.ogg", "zb_noaudio_cut.ogg"})
        EXPECT_NE(log.find(std::string("No audio data in Ogg stream ") + name + "\n"), std::string::npos) << log;
    MustFinishWithin(10000, "changing the channel count", [] { Audio_SetChannelCount(8); });
    for (int s = 0; s < 4; ++s) Audio_PlaySimpleSound(s, 1.0f, 1);
    MustFinishWithin(10000, "ending the audio", [] { Audio_Quit(); });
    std::remove((dir + "zb_noaudio_headers.ogg").c_str());
    std::remove((dir + "zb_noaudio_cut.ogg").c_str());
    std::filesystem::remove_all(dir);
}

TEST_F(AudioTest, SyncGroupOverSoundWithoutAudio) {
    Start({Entry("empty", 102, 0)}, {WithoutAudio(ReadFileBytes(TestOgg("tone_mono_48k.ogg")), 0)});
    int g = Audio_CreateSyncGroup(1);
    ASSERT_EQ(Audio_PlayInSyncGroup(g, 0), 0);
    Audio_StartSyncGroup(g);
    COggSyncThread* grp = Audio_State().ogg->SyncGroup(g);
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> l(grp->lock);
        return grp->channels[0].busy == 0;
    }));
    Audio_Tick();  // prints the group's messages
    EXPECT_NE(TakeLog().find("(0): No audio data in Ogg stream empty.ogg\n"), std::string::npos);
    MustFinishWithin(10000, "destroying the sync group", [g] { Audio_DestroySyncGroup(g); });
}

// A stream stopped before its thread took the play command still gives its voice back.
TEST_F(AudioTest, StreamStoppedInTheFrameItWasPlayedEnds) {
    Start({Entry("music", 102, 0)}, {ReadFileBytes(TestOgg("tone_stereo_44k.ogg"))});
    int slot = 0;
    ASSERT_NE(Audio_State().ogg->GetStreamThread(0, &slot), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the thread waits out its cycle
    int id = Audio_PlaySimpleSound(0, 1.0f, 1);
    AudioVoice* v = Audio_FindVoice(id);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->sourceIndex, 0);
    Audio_StopSound(id);
    Audio_Tick();
    Audio_Tick();  // the deferred stop becomes an immediate one
    EXPECT_TRUE(v->stopping);
    EXPECT_TRUE(WaitFor([&] {
        Audio_Tick();
        return !v->active;
    }));
    EXPECT_FALSE(Audio_IsPlaying(0));
}

// A stream whose decoder cannot be opened: its thread's message, whole, is printed by the main thread after
// the thread's number.
TEST_F(AudioTest, StreamOpenFailuresArePrintedWhole) {
    // Folders deep enough that the path passes 255 characters.
    const std::string dir = ::testing::TempDir() + "zb_openfail_" + std::to_string(::getpid()) + "/" +
                            std::string(100, 'a') + "/" + std::string(100, 'b') + "/";
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> junk(64, 'x');
    WriteFile(dir + "junk.ogg", junk);
    WriteFile(dir + "gone.ogg", ReadFileBytes(TestOgg("tone_mono_48k.ogg")));
    LoadSave_SetGamePath(dir + "data.win");
    Start({Entry("junk", 100, 0, "junk.ogg"), Entry("gone", 100, 0, "gone.ogg"), Entry("mem", 102, 0)}, {junk});
    for (int s = 0; s < 3; ++s) Audio_GetLength(s);  // finds each file
    std::remove((dir + "gone.ogg").c_str());
    TakeLog();
    struct Case {
        int sound;
        std::string line;
    };
    const Case cases[] = {{0, "ov_open error -132\n"},
                          {1, "Could not open Ogg file " + LoadSave_BundleFileName("gone.ogg") + "\n"},
                          {2, "ov_open_callbacks error -132\n"}};
    for (const Case& c : cases) {
        Audio_PlaySimpleSound(c.sound, 1.0f, 0);
        std::string log;
        EXPECT_TRUE(WaitFor([&] {
            Audio_Tick();
            log += TakeLog();
            return log.find(c.line) != std::string::npos;
        })) << log;
        EXPECT_NE(log.find("): " + c.line), std::string::npos) << log;
    }
    std::filesystem::remove_all(::testing::TempDir() + "zb_openfail_" + std::to_string(::getpid()));
}
