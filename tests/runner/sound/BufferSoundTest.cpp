// Buffer sounds, play queues and their playback events, streams from files.
#include "tests/runner/sound/AudioFixture.h"

TEST_F(AudioTest, BufferSoundLengthsAndLimits) {
    Start({}, {});
    // At 16 bits, 44100 mono bytes are 22050 frames, which last 22.05 s at the raised rate of
    // 1000. The 176400 stereo bytes are 44100 frames, one second at 44100.
    int mono = AddBuffer(std::vector<uint8_t>(44100, 0));
    int stereo = AddBuffer(std::vector<uint8_t>(176400, 0));
    int id = Audio_CreateBufferSound(mono, 4, 500, 0, 0, 0);  // rate raised to 1000
    ASSERT_EQ(id, 100000);
    EXPECT_FLOAT_EQ(Audio_GetLength(id), 22.05f);
    EXPECT_EQ(inUse[mono], 1);
    int st = Audio_CreateBufferSound(stereo, 4, 44100, 0, 0, 1);
    EXPECT_FLOAT_EQ(Audio_GetLength(st), 1.0f);
    // A negative offset is accepted, even with a length that covers the whole buffer.
    EXPECT_EQ(Audio_CreateBufferSound(mono, 4, 44100, -5, 44100, 0), 100002);
    // One byte too many: 2 + 44099 is 44101, and the buffer has 44100.
    EXPECT_EQ(Audio_CreateBufferSound(mono, 4, 44100, 2, 44100 - 1, 0), -1);
    EXPECT_EQ(TakeLog(), "audio_create_buffer_sound: not enough data in buffer to create sound with offset 2 length 44099");
    // A bad format or channel count is reported through showError, while bad buffers and ranges go
    // to the log, so the two texts are checked apart.
    EXPECT_EQ(Audio_CreateBufferSound(mono, 2, 44100, 0, 0, 0), -1);
    EXPECT_EQ(errors, "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
    errors.clear();
    EXPECT_EQ(Audio_CreateBufferSound(mono, 1, 44100, 0, 0, 3), -1);
    EXPECT_EQ(errors, "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
    EXPECT_EQ(Audio_CreateBufferSound(77, 1, 44100, 0, 0, 0), -1);
    EXPECT_EQ(TakeLog(), "audio_create_buffer_sound: Invalid buffer id: 77\n");
    // Only the used size drops to 0; the buffer still has its 44100 bytes, so emptiness is judged
    // by what was written.
    buffers[mono].info.usedSize = 0;
    EXPECT_EQ(Audio_CreateBufferSound(mono, 1, 44100, 0, 0, 0), -1);
    EXPECT_EQ(TakeLog(), "audio_create_buffer_sound: not queueing data, buffer 1 is empty\n");
    // Two sounds hold the mono buffer here. The failed creations must not have added a hold, or
    // the count would not come down to 1.
    EXPECT_EQ(Audio_FreeBufferSound(id), 1);
    EXPECT_EQ(Audio_FreeBufferSound(id), 0);
    EXPECT_EQ(inUse[mono], 1);  // the -5 offset sound still holds it
}

TEST_F(AudioTest, BufferSoundPlaysItsBytes) {
    Start({}, {});
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); i += 2) { bytes[i] = 0x00; bytes[i + 1] = 0x40; }  // 16384
    int b = AddBuffer(bytes);
    int id = Audio_CreateBufferSound(b, 4, 48000, 0, 0, 0);
    int v = Audio_PlaySimpleSound(id, 1.0f, 0);
    EXPECT_GT(v, 400000);
    // A centred mono voice reaches each side at 0.70710677 of its level: 16384 * 0.70710677 =
    // 11585.2.
    EXPECT_EQ(device->Render(4)[0], 11585);
}

TEST_F(AudioTest, PlayQueueEvents) {
    Start({}, {});
    std::vector<int> bufs;
    // Each buffer holds 2000 bytes, which is 1000 frames of 16-bit mono.
    for (int i = 0; i < 3; ++i) bufs.push_back(AddBuffer(std::vector<uint8_t>(2000, 0x10)));
    int q = Audio_CreatePlayQueue(4, 48000, 0);
    EXPECT_EQ(q, 200000);
    EXPECT_EQ(TakeLog(), "create queue 200000\n");
    int v1 = -1;
    // Only the last handle is kept. Queueing returns a voice but does not start it; playing the
    // queue then returns a new handle.
    for (int b : bufs) v1 = Audio_QueueSound(q, b, 0, 0);
    EXPECT_EQ(v1, 400001);
    EXPECT_FALSE(Audio_IsPlaying(q));
    int v = Audio_PlaySimpleSound(q, 1.0f, 0);
    EXPECT_EQ(v, 400002);
    EXPECT_EQ(Audio_PlaySimpleSound(q, 1.0f, 0), -1);  // already playing
    device->Render(1600);  // plays 1000 + 600 frames
    Audio_Tick();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, 74);
    EXPECT_EQ(MapNum(events[0].map, "queue_id"), q);
    EXPECT_EQ(MapNum(events[0].map, "buffer_id"), bufs[0]);
    EXPECT_EQ(MapNum(events[0].map, "queue_shutdown"), 0);
    // Now 3200 frames have been rendered and the three buffers hold 3000, so the second and third
    // have both finished and one tick reports two more events.
    device->Render(1600);
    Audio_Tick();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(MapNum(events[2].map, "buffer_id"), bufs[2]);
    EXPECT_TRUE(Audio_State().bufferSounds[0] == nullptr);  // freed with their events
    EXPECT_EQ(inUse[bufs[0]], 0);
}

// Once another sound has taken the stopped voice of a queue, the queue leaves that sound alone:
// new buffers go to a voice of the queue's own, and freeing the queue does not stop the other sound.
TEST_F(AudioTest, QueueForgetsAVoiceAnotherSoundTook) {
    Start({Entry("fx", 101, 0)}, {MakeWav(std::vector<int16_t>(48000, 1000), 1, 48000)});
    int q = Audio_CreatePlayQueue(4, 48000, 0);
    Audio_QueueSound(q, AddBuffer(std::vector<uint8_t>(2000, 0x10)), 0, 0);
    // Keeps the voice itself rather than its handle, because a reused voice gets a new handle and
    // only the pointer shows that it is the same one.
    AudioVoice* queueVoice = Audio_FindVoice(Audio_PlaySimpleSound(q, 1.0f, 0));
    ASSERT_NE(queueVoice, nullptr);
    device->Render(1600);  // the queue's one buffer plays out
    Audio_Tick();          // and is given back
    int fx = Audio_PlaySimpleSound(0, 1.0f, 1);
    // The rest of the test means nothing unless the sound really took over the queue's voice, so
    // this ends the test if it did not.
    ASSERT_EQ(Audio_FindVoice(fx), queueVoice);  // the stopped voice is reused
    int qv = Audio_QueueSound(q, AddBuffer(std::vector<uint8_t>(2000, 0x10)), 0, 0);
    EXPECT_NE(qv, fx);
    // The new buffer must not have landed on the source that now plays the other sound.
    EXPECT_EQ(SrcInt(queueVoice, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(Audio_FreePlayQueue(q), 1);
    EXPECT_TRUE(Audio_IsPlaying(fx));
    EXPECT_EQ(SrcInt(queueVoice, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioTest, FreeingAQueueReportsLeftBuffers) {
    Start({}, {});
    int q = Audio_CreatePlayQueue(1, 8000, 1);
    // Drops the creation message so that the log check further down sees only the invalid id.
    TakeLog();
    // The value 128 is the midpoint of unsigned 8-bit samples, that is, silence.
    int a = AddBuffer(std::vector<uint8_t>(800, 128)), b = AddBuffer(std::vector<uint8_t>(800, 128));
    Audio_QueueSound(q, a, 0, 0);
    Audio_QueueSound(q, b, 0, 0);
    Audio_PlaySimpleSound(q, 1.0f, 0);
    // Nothing is rendered or ticked before this call, so neither buffer has played out: the free
    // itself must report both, in queue order, with the shutdown flag set.
    EXPECT_EQ(Audio_FreePlayQueue(q), 1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(MapNum(events[0].map, "buffer_id"), a);
    EXPECT_EQ(MapNum(events[1].map, "buffer_id"), b);
    EXPECT_EQ(MapNum(events[1].map, "queue_shutdown"), 1);
    EXPECT_EQ(Audio_FreePlayQueue(q), 0);
    EXPECT_EQ(Audio_QueueSound(q, a, 0, 0), -1);
    EXPECT_EQ(TakeLog(), "audio_queue_buffer_sound : Invalid queue id: 200000\n");
    EXPECT_EQ(Audio_CreatePlayQueue(4, 100, 5), -1);
    EXPECT_EQ(errors, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
}

TEST_F(AudioTest, StreamsFromFiles) {
    Start({}, {});
    EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
    EXPECT_EQ(TakeLog(), "audio_create_stream : could not file file 'missing.ogg'\n");
    int s = Audio_CreateStream("tone_stereo_44k.ogg");
    EXPECT_EQ(s, 300000);
    EXPECT_EQ(TakeLog(), "create stream 300000\n");
    EXPECT_EQ(Audio_GetType(s), 1);
    EXPECT_EQ(Audio_GetLength(s), 0.0f);
    int v = Audio_PlaySimpleSound(s, 1.0f, 0);
    AudioVoice* voice = Audio_FindVoice(v);
    // The buffers are filled by a streaming thread, so the count is waited for instead of checked
    // at once.
    ASSERT_TRUE(WaitFor([&] { return SrcInt(voice, AL_BUFFERS_QUEUED) == 2; }));
    // A stream destroyed while its voice is playing goes away later. Until then it still exists
    // and a second destroy succeeds too, but it can no longer be played.
    EXPECT_EQ(Audio_DestroyStream(s), 1);
    EXPECT_EQ(Audio_DestroyStream(s), 1);
    EXPECT_TRUE(Audio_Exists(s));
    EXPECT_EQ(Audio_PlaySimpleSound(s, 1.0f, 0), 0);
    EXPECT_EQ(TakeLog(), "Error: no sound exists for soundid 300000\n");
    EXPECT_EQ(Audio_DestroyStream(5), -1);
    EXPECT_EQ(TakeLog(), "audio_destroy_stream : Invalid stream id: 5\n");
    // An id in the stream range that was never created fails without a message, unlike 5 above.
    EXPECT_EQ(Audio_DestroyStream(300001), -1);
    EXPECT_EQ(TakeLog(), "");
    // The condition calls Audio_Tick at each poll, so the wait itself drives the clean-up it is
    // waiting for.
    ASSERT_TRUE(WaitFor([&] {
        Audio_Tick();
        return Audio_State().destroyedStreams.empty();
    }));
}
