// Ogg streaming threads: stream channels kept filled on their mixer sources, and sync groups mixed in step.
#include <chrono>
#include <cstring>
#include <thread>

#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Keeps streamed sounds supplied with decoded audio: a COggThread serves several mixer sources
// with two buffers each, while a COggSyncThread mixes its channels into one source so they stay in
// step. The main side posts requests under the lock; the worker copies and clears them at the
// start of a pass, then decodes with the lock released. The mutex is not recursive, and error
// reporting and ClearBusy take it themselves, so neither may be called with it held. Quit sets a
// flag, waits for the worker to leave, and only then frees buffers and decoders.
void SleepRest(int64_t t0) {
    // The pass's own working time counts against the 16 ms: 5,000 microseconds of work leave a
    // sleep of 11 ms, and a pass of 16 ms or more does not sleep at all.
    int64_t ms = 16 - static_cast<int64_t>(static_cast<double>(Sound_TimeNowMicros() - t0) * 0.001);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ALint SourceInt(ALuint s, ALenum p) {
    ALint v = 0;
    alGetSourcei(s, p, &v);
    return v;
}

// The source has to be stopped first, because OpenAL gives back only processed buffers and
// stopping marks the whole queue as processed.
void UnqueueAll(ALuint source) {
    ALint n = SourceInt(source, AL_BUFFERS_QUEUED);
    for (ALint i = 0; i < n; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
    }
}

// Decodes up to one half (16,384 bytes) into the channel's next half; loops the data when asked.
// A stream that gives nothing right after a rewind has no audio to loop: the filling ends there.
int DecodeHalf(SOggChannel& ch, bool loop, OggErrorText& errors, std::mutex& lock, uint8_t** halfOut) {
    uint8_t* half = ch.decodeMemory.data() + static_cast<size_t>(ch.nextHalf) * kOggHalfBytes;
    *halfOut = half;
    int filled = 0;
    bool rewound = false;  // rewound, and nothing decoded since
    while (filled < kOggHalfBytes) {
        int bs = 0;
        long n = ov_read(&ch.vf, reinterpret_cast<char*>(half + filled), kOggHalfBytes - filled, &bs);
        if (n < 0) {
            errors.Add(lock, "ov_read error: %d\n", static_cast<int>(n));
            // A failed read flips the half here and drops what this call had decoded; callers flip
            // it themselves for a result of 0 or more, so each call moves on by exactly one half.
            ch.nextHalf ^= 1;
            return -1;
        }
        if (n == 0) {
            if (!loop) break;
            if (rewound) {
                errors.Add(lock, "No audio data in Ogg stream %s\n", ch.sound ? ch.sound->name.c_str() : "");
                break;
            }
            // A short loop can wrap several times within one half: a clip of 6,000 decoded bytes
            // fills it with two full passes and 4,384 bytes of a third.
            int r = ov_raw_seek(&ch.vf, 0);
            if (r != 0) {
                errors.Add(lock, "ov_raw_seek error %d\n", r);
                break;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        filled += static_cast<int>(n);
    }
    return filled;
}

}  // namespace

// ---- Stream threads ----

bool COggThread::Init(int index, int tc, int perThread) {
    // The thread's sources lie tc apart, and the highest one has to exist: index 3 with 4 threads
    // and 8 channels each reaches 3 + 7 * 4 = 31, so 32 source ids are needed.
    if (perThread < 1 || index + (perThread - 1) * tc >= static_cast<int>(Audio_State().sourceIds.size())) return false;
    channels = std::vector<SOggChannel>(static_cast<size_t>(perThread));
    for (int k = 0; k < perThread; ++k) {
        SOggChannel& ch = channels[static_cast<size_t>(k)];
        ch.source = Audio_SourceIdAt(index + k * tc);
        Audio_CheckError("SOggChannel before alGenBuffers");
        ALuint b[2] = {0, 0};
        alGenBuffers(2, b);
        Audio_CheckError("SOggChannel alGenBuffers");
        ch.bufferA = b[0];
        ch.bufferB = b[1];
        ch.buffersMade = 1;
        ch.decodeMemory.assign(2 * kOggHalfBytes, 0);
        ch.channelId = index + k * tc;
    }
    snapshot_.assign(static_cast<size_t>(perThread), 0);
    threadIndex = index;
    quit_ = false;
    running_ = true;
    if (!thread_.Run([this] { Proc(); }, 2)) {
        Sound_Log("Error %d creating ogg thread\n", static_cast<int>(thread_.lastError));
        running_ = false;
        for (SOggChannel& ch : channels) {
            ALuint b[2] = {ch.bufferA, ch.bufferB};
            alDeleteBuffers(2, b);
        }
        channels.clear();
        return false;
    }
    started = true;
    return true;
}

// A new play replaces whatever command was waiting; looping from an offset gives 1 + 2 + 16 = 19.
// busy is raised here rather than in the worker, so that Update does not take a voice whose play
// is still waiting for a finished one.
void COggThread::Play(int slot, AudioSound* sound, bool loop, float start, uint32_t mask) {
    std::lock_guard<std::mutex> g(lock_);
    SOggChannel& ch = channels[static_cast<size_t>(slot)];
    ch.command = static_cast<uint8_t>(1 | (loop ? 2 : 0) | (start > 0.0f ? 16 : 0));
    ch.listenerMask = mask;
    ch.pendingSeconds = start > 0.0f ? start : 0.0f;
    ch.pendingSound = sound;
    ch.busy = 1;
    ch.buffersPlayed = 0;
}

// Matters only while the play command is still waiting. Once the worker has taken it, command is
// 0, nothing changes here and pausing goes through the mixer source instead.
void COggThread::SetPauseBit(int slot, bool paused) {
    std::lock_guard<std::mutex> g(lock_);
    SOggChannel& ch = channels[static_cast<size_t>(slot)];
    if (ch.command & 1) ch.command = static_cast<uint8_t>(paused ? (ch.command | 4) : (ch.command & ~4));
}

void COggThread::Stop(int slot) {
    std::lock_guard<std::mutex> g(lock_);
    channels[static_cast<size_t>(slot)].command = 8;
}

// Adds to the waiting command rather than replacing it: a pending play of 1 becomes 17 and starts
// at the new position.
void COggThread::Seek(int slot, float seconds) {
    std::lock_guard<std::mutex> g(lock_);
    SOggChannel& ch = channels[static_cast<size_t>(slot)];
    ch.command |= 16;
    ch.pendingSeconds = seconds;
}

void COggThread::FlushErrors() { errors_.Flush(lock_, threadIndex); }

void COggThread::Quit() {
    if (!started) return;
    {
        std::lock_guard<std::mutex> g(lock_);
        quit_ = true;
    }
    thread_.WaitForExit();
    for (SOggChannel& ch : channels) {
        ALuint b[2] = {ch.bufferA, ch.bufferB};
        alDeleteBuffers(2, b);
        OggCloseDecoder(&ch);
    }
    channels.clear();
    snapshot_.clear();
    started = false;
}

void COggThread::ClearBusy(SOggChannel& ch) {
    std::lock_guard<std::mutex> g(lock_);
    ch.busy = 0;
}

// Leaves busy alone, since a new play on the same slot also comes through here and its voice must
// stay alive. It takes no lock, which lets Proc call it at exit while holding lock_.
void COggThread::StopChannel(SOggChannel& ch) {
    if (ch.mode == 0) return;
    ALuint src = static_cast<ALuint>(ch.source);
    alSourceStop(src);
    UnqueueAll(src);
    OggCloseDecoder(&ch);
    ch.mode = 0;
    ch.buffersPlayed = 0;
}

int COggThread::FillBuffer(SOggChannel& ch, ALuint buffer, bool loop) {
    uint8_t* half = nullptr;
    int filled = DecodeHalf(ch, loop, errors_, lock_, &half);
    if (filled <= 0) {
        if (filled == 0) ch.nextHalf ^= 1;
        return 0;
    }
    alBufferData(buffer, ch.infoChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, half, filled, ch.infoRate);
    ch.nextHalf ^= 1;
    return filled;
}

// Needs an idle slot, so Proc stops an earlier stream first. When the open fails or the first half
// comes out empty, busy is cleared so that the voice can finish.
void COggThread::StartChannel(SOggChannel& ch, bool loop, int seekMs, bool paused) {
    std::string err;
    if (!OggOpenDecoder(&ch, ch.sound, &err)) {
        if (!err.empty()) errors_.Add(lock_, "%s", err.c_str());
        ClearBusy(ch);
        return;
    }
    ch.mode = loop ? 2 : 1;
    vorbis_info* info = ov_info(&ch.vf, -1);
    ch.infoChannels = info ? info->channels : 1;
    ch.infoRate = info ? static_cast<int>(info->rate) : 44100;
    ch.buffersPlayed = 0;
    ALuint src = static_cast<ALuint>(ch.source);
    alSourcei(src, AL_BUFFER, 0);
    if (ALenum e = alGetError()) errors_.Add(lock_, "AL Error %x detaching buffer", e);
    // Looping is done by rewinding the decoder. AL_LOOPING would make the source repeat its queued
    // buffers, and they would not come back as processed.
    alSourcei(src, AL_LOOPING, 0);
    if (ALenum e = alGetError()) errors_.Add(lock_, "AL Error %x set looping to false", e);
    // Tremor's ov_time_seek takes milliseconds, so 1.5 seconds arrives as 1500.
    if (seekMs > 0) ov_time_seek(&ch.vf, seekMs);
    ch.nextHalf = 0;
    if (FillBuffer(ch, ch.bufferA, loop) == 0) {
        StopChannel(ch);
        ClearBusy(ch);
        return;
    }
    ALuint ids[2] = {ch.bufferA, ch.bufferB};
    // A sound that ends within the first half leaves bufferB empty, and only one id is queued:
    // 10,000 bytes played once fill bufferA alone.
    int n = FillBuffer(ch, ch.bufferB, loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(src, n, ids);
    alSetPlayMask(ch.listenerMask);
    alSourcePlay(src);
    // A stream paused while its play command waited starts paused.
    if (paused) alSourcePause(src);
}

void COggThread::ServiceChannel(SOggChannel& ch, bool loop) {
    ALuint src = static_cast<ALuint>(ch.source);
    ALint n = SourceInt(src, AL_BUFFERS_PROCESSED);
    for (ALint i = 0; i < n; ++i) {
        ALuint b = 0;
        alSourceUnqueueBuffers(src, 1, &b);
        ch.buffersPlayed++;
        if (FillBuffer(ch, b, loop) > 0)
            alSourceQueueBuffers(src, 1, &b);
        else
            ch.mode = 3;
    }
    // A stopped source means one of two things. In mode 3 the last buffer has been heard and the
    // channel is closed; in other modes the queue ran dry before the refill, so playback is
    // started again on the fresh buffers.
    if (SourceInt(src, AL_SOURCE_STATE) == AL_STOPPED) {
        if (ch.mode == 3) {
            StopChannel(ch);
            ClearBusy(ch);
        } else {
            alSourcePlay(src);
        }
    }
}

void COggThread::SeekChannel(SOggChannel& ch, int ms) {
    if (ch.mode == 0) return;
    ALuint src = static_cast<ALuint>(ch.source);
    // Read before the stop, which would lose the paused state; the source is paused again at the
    // end.
    bool paused = SourceInt(src, AL_SOURCE_STATE) == AL_PAUSED;
    alSourceStop(src);
    UnqueueAll(src);
    ch.buffersPlayed = 0;
    ov_time_seek(&ch.vf, ms);
    ch.nextHalf = 0;
    bool loop = ch.mode == 2;
    if (FillBuffer(ch, ch.bufferA, loop) == 0) {
        StopChannel(ch);
        ClearBusy(ch);
        return;
    }
    ALuint ids[2] = {ch.bufferA, ch.bufferB};
    int n = FillBuffer(ch, ch.bufferB, loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(src, n, ids);
    alSourcePlay(src);
    alSourcef(src, AL_SAMPLE_OFFSET, 0.0f);
    if (paused) alSourcePause(src);
}

void COggThread::Proc() {
    for (;;) {
        int64_t t0 = Sound_TimeNowMicros();
        bool quit;
        {
            std::lock_guard<std::mutex> g(lock_);
            quit = quit_;
            for (size_t c = 0; c < channels.size(); ++c) {
                SOggChannel& ch = channels[c];
                snapshot_[c] = ch.command;
                ch.sound = ch.pendingSound;
                ch.seekMs = static_cast<int32_t>(ch.pendingSeconds * 1000.0f);
                ch.command = 0;
            }
        }
        if (quit) break;
        for (size_t c = 0; c < channels.size(); ++c) {
            SOggChannel& ch = channels[c];
            uint8_t cmd = snapshot_[c];
            if (cmd == 0 && ch.mode == 0) continue;
            bool play = cmd != 8 && (cmd & 1);
            if ((play || cmd == 8) && ch.mode != 0) StopChannel(ch);
            // A stop also ends a play that was still pending: the voice waits for the busy flag.
            if (cmd == 8) ClearBusy(ch);
            if (play) {
                StartChannel(ch, (cmd & 2) != 0, (cmd & 16) ? ch.seekMs : 0, (cmd & 4) != 0);
            } else if (cmd != 8 && (cmd & 16)) {
                SeekChannel(ch, ch.seekMs);
            }
            if (ch.mode != 0) ServiceChannel(ch, ch.mode == 2);
        }
        SleepRest(t0);
    }
    std::lock_guard<std::mutex> g(lock_);
    for (SOggChannel& ch : channels) {
        if (ch.mode != 0) StopChannel(ch);
        // Written directly, since ClearBusy would lock the mutex already held here.
        ch.busy = 0;
    }
    running_ = false;
}

// ---- Sync groups ----

bool COggSyncThread::Init(int id, int, int cap) {
    capacity = cap;
    groupId = id;
    channels = std::vector<SOggChannel>(static_cast<size_t>(std::max(cap, 0)));
    for (SOggChannel& ch : channels) {
        ch.source = -1;
        ch.channelId = -1;
        ch.decodeMemory.assign(2 * kOggHalfBytes, 0);
    }
    mix_[0].assign(kOggHalfBytes / 2, 0);
    mix_[1].assign(kOggHalfBytes / 2, 0);
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(source, AL_UNPANNED, 1);
    alGenBuffers(2, buffers_);
    running_ = true;
    if (!thread_.Run([this] { Proc(); }, 0)) {
        Sound_Log("Error %d creating ogg thread\n", static_cast<int>(thread_.lastError));
        running_ = false;
        alDeleteBuffers(2, buffers_);
        alDeleteSources(1, &source);
        channels.clear();
        return false;
    }
    started_ = true;
    return true;
}

// While countingAdds is set, places follow the order of arrival: the first sound gets 0, the
// second 1. The sound is only recorded here; decoding waits for RequestPlay.
void COggSyncThread::Add(int* place, AudioSound* sound, bool loopIt, float start, uint32_t mask) {
    if (countingAdds) {
        *place = soundsAdded;
        soundsAdded++;
        if (soundsAdded > capacity) {
            Sound_Log("Too many sounds added to sync group, not adding this one.\n");
            return;
        }
    }
    if (*place < 0 || *place >= static_cast<int>(channels.size())) return;
    std::lock_guard<std::mutex> g(lock);
    SOggChannel& ch = channels[static_cast<size_t>(*place)];
    ch.command = static_cast<uint8_t>(1 | (loopIt ? 2 : 0) | (start > 0.0f ? 16 : 0));
    ch.listenerMask = mask;
    ch.pendingSeconds = start > 0.0f ? start : 0.0f;
    ch.pendingSound = sound;
    ch.busy = 1;
    ch.buffersPlayed = 0;
}

// A group with no sounds ignores the request. isPlaying changes at once, ahead of the worker, so
// it reports what was asked for rather than the state of the source.
void COggSyncThread::RequestPlay() {
    std::lock_guard<std::mutex> g(lock);
    if (soundsAdded > 0) {
        playRequest_ = true;
        isPlaying = true;
    }
}
void COggSyncThread::RequestStop() {
    std::lock_guard<std::mutex> g(lock);
    stopRequest_ = true;
    isPlaying = false;
}
void COggSyncThread::RequestPause() {
    std::lock_guard<std::mutex> g(lock);
    pauseRequest_ = true;
}
void COggSyncThread::RequestResume() {
    std::lock_guard<std::mutex> g(lock);
    resumeRequest_ = true;
}

// The worker sets finished_ only when a play could not start, so a group that is merely stopped is
// not reported as finished.
bool COggSyncThread::IsFinished() {
    errors_.Flush(lock, groupId);
    std::lock_guard<std::mutex> g(lock);
    return finished_;
}

void COggSyncThread::Quit() {
    if (!started_) return;
    {
        std::lock_guard<std::mutex> g(lock);
        quit_ = true;
    }
    thread_.WaitForExit();
    errors_.Flush(lock, groupId);
    alDeleteBuffers(2, buffers_);
    alDeleteSources(1, &source);
    for (SOggChannel& ch : channels) OggCloseDecoder(&ch);
    channels.clear();
    started_ = false;
}

void COggSyncThread::CloseChannel(SOggChannel& ch) {
    OggCloseDecoder(&ch);
    ch.mode = 0;
    ch.buffersPlayed = 0;
    std::lock_guard<std::mutex> g(lock);
    ch.busy = 0;
}

// Samples are summed as they come, with no conversion of rate or channel count, so members have to
// match the sound in place 0. A result of 0 makes callers close the channel.
int COggSyncThread::DecodeAndMix(SOggChannel& ch, bool loopIt, int16_t* mix) {
    uint8_t* half = nullptr;
    int bytes = DecodeHalf(ch, loopIt, errors_, lock, &half);
    if (bytes <= 0) {
        if (bytes == 0) ch.nextHalf ^= 1;
        return 0;
    }
    float g0 = ch.lastGain;
    float g1 = ch.sound ? ch.sound->gain : 0.0f;
    int n = bytes / 2;
    for (int i = 0; i < n; ++i) {
        int16_t in;
        memcpy(&in, half + 2 * i, 2);
        // Gain moves in a straight line from the last block's value to the sound's present one,
        // which avoids a jump at the block border. From 0.0 to 1.0 over 8,192 samples, sample
        // 4,096 gets 0.5.
        float g = static_cast<float>(static_cast<float>(i) / static_cast<float>(n) * (g1 - g0) + g0);
        int v = static_cast<int>(g * static_cast<float>(in) + static_cast<float>(mix[i]));
        // The sum is clamped before it is narrowed, or loud mixes would wrap round: 30,000 +
        // 10,000 becomes 32,767.
        mix[i] = static_cast<int16_t>(std::min(32767, std::max(-32767, v)));
    }
    ch.lastGain = g1;
    ch.nextHalf ^= 1;
    return bytes;
}

// The block starts at framesWritten, which callers must not move past that start until this
// returns.
void COggSyncThread::FillPass(int count, bool loopIt, int16_t* mix) {
    for (int c = 0; c < count && c < static_cast<int>(channels.size()); ++c) {
        SOggChannel& ch = channels[static_cast<size_t>(c)];
        if (!ch.decoderOpen) continue;
        // With 12,288 frames written and a loop of 10,000, the channel belongs at frame 2,288. A
        // length of 0 or a negative error code skips the modulo.
        int64_t target = ch.loopLength > 0 ? framesWritten % ch.loopLength : framesWritten;
        bool busy;
        {
            std::lock_guard<std::mutex> g(lock);
            busy = ch.busy != 0;
        }
        // lastGain is tested too, so that a sound just set to 0 gets one more block in which it
        // fades out instead of being cut.
        bool audible = ch.lastGain >= 0.01f || (ch.sound && ch.sound->gain >= 0.01f);
        if (audible && busy) {
            ch.buffersPlayed++;
            // Silent channels are not decoded and fall behind; this seek brings them back in step
            // when they are heard again.
            if (ov_pcm_tell(&ch.vf) != target) ov_pcm_seek(&ch.vf, target);
            if (DecodeAndMix(ch, loopIt, mix) == 0) ch.mode = 3;
        }
        if (ch.mode == 3) CloseChannel(ch);
    }
}

// A pass handles play, stop, refill, pause and resume in that order, judging by the source state
// read near its top. count is one more than the highest filled place, and 0 means nothing is to be
// kept playing.
void COggSyncThread::Proc() {
    ALenum format = -1;
    int rate = -1;
    int count = 0;
    int frames = 0;  // F: frames per block of the group's format
    for (;;) {
        int64_t t0 = Sound_TimeNowMicros();
        bool play, stop, pause, resume, quit, finished;
        {
            std::lock_guard<std::mutex> g(lock);
            play = playRequest_; stop = stopRequest_; pause = pauseRequest_; resume = resumeRequest_;
            playRequest_ = stopRequest_ = pauseRequest_ = resumeRequest_ = false;
            quit = quit_;
            finished = finished_;
            for (SOggChannel& ch : channels) {
                ch.sound = ch.pendingSound;
                ch.seekMs = static_cast<int32_t>(ch.pendingSeconds * 1000.0f);
            }
        }
        if (finished || quit) break;
        ALint state = SourceInt(source, AL_SOURCE_STATE);
        if (play) {
            if (state == AL_PLAYING) {
                errors_.Add(lock, "OggSyncThread already playing, ignoring new play request\n");
                continue;
            }
            std::fill(mix_[0].begin(), mix_[0].end(), 0);
            std::fill(mix_[1].begin(), mix_[1].end(), 0);
            framesWritten = 0;
            count = 0;
            for (size_t c = 0; c < channels.size(); ++c)
                if (channels[c].sound) count = static_cast<int>(c) + 1;
            nextMix_ = 0;
            bool failed = false;
            for (int c = 0; c < count; ++c) {
                SOggChannel& ch = channels[static_cast<size_t>(c)];
                if (!ch.sound) continue;
                ch.lastGain = ch.sound->gain;
                OggCloseDecoder(&ch);
                if (!OggOpenDecoder(&ch, ch.sound, nullptr)) {
                    errors_.Add(lock, "failed to open stream file!");
                    failed = true;
                    break;
                }
                ch.mode = 2;
                vorbis_info* info = ov_info(&ch.vf, -1);
                ch.infoChannels = info ? info->channels : 1;
                ch.infoRate = info ? static_cast<int>(info->rate) : 44100;
                ch.buffersPlayed = 0;
                ch.loopLength = ov_pcm_total(&ch.vf, -1);
                // A sound silent at the start is opened but not decoded; FillPass seeks it into
                // step once its gain rises.
                if (ch.sound->gain >= 0.01f) {
                    ch.nextHalf = 0;
                    if (DecodeAndMix(ch, loop, mix_[0].data()) == 0) CloseChannel(ch);
                }
            }
            // Place 0 gives the group its format and rate, so it cannot run without one. finished_
            // ends this thread on the next pass, and Update then removes the group.
            if (failed || !channels[0].sound) {
                std::lock_guard<std::mutex> g(lock);
                finished_ = true;
                continue;
            }
            format = channels[0].infoChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            rate = channels[0].infoRate;
            // One block is 16,384 / (2 * 2) = 4,096 frames in stereo and 8,192 in mono.
            frames = kOggHalfBytes / (2 * (channels[0].infoChannels == 1 ? 1 : 2));
            alBufferData(buffers_[0], format, mix_[0].data(), kOggHalfBytes, rate);
            nextMix_ = 1;
            framesWritten += frames;
            {
                std::lock_guard<std::mutex> g(lock);
                positionMark = framesWritten;
            }
            FillPass(count, loop, mix_[1].data());
            alBufferData(buffers_[1], format, mix_[1].data(), kOggHalfBytes, rate);
            framesWritten += frames;
            alSourceQueueBuffers(source, 2, buffers_);
            {
                std::lock_guard<std::mutex> g(lock);
                positionMark = framesWritten;
            }
            alSourcePlay(source);
            alSourcef(source, AL_GAIN, 1.0f);
            nextMix_ = 0;
        }
        bool restart = false;
        if (stop) {
            alSourceStop(source);
            UnqueueAll(source);
            // Without this the stopped source would be taken for one that ran dry and be started
            // again on a later pass.
            count = 0;
        } else if (count > 0 && state == AL_STOPPED) {
            restart = true;
        }
        if ((state == AL_PLAYING || restart) && format != -1) {
            ALint n = SourceInt(source, AL_BUFFERS_PROCESSED);
            for (ALint i = 0; i < n; ++i) {
                ALuint b = 0;
                alSourceUnqueueBuffers(source, 1, &b);
                // The mark is the end of the block about to be mixed, while framesWritten stays at
                // its start because FillPass takes its target from there. At 8,192 stereo frames
                // written, the mark becomes 12,288.
                int64_t mark = framesWritten + frames;
                {
                    std::lock_guard<std::mutex> g(lock);
                    positionMark = mark;
                }
                std::vector<int16_t>& m = mix_[nextMix_];
                std::fill(m.begin(), m.end(), 0);
                FillPass(count, loop, m.data());
                alBufferData(b, format, m.data(), kOggHalfBytes, rate);
                framesWritten = mark;
                nextMix_ ^= 1;
                alSourceQueueBuffers(source, 1, &b);
            }
            if (restart) {
                alSourcePlay(source);
                restartCount++;
            }
        }
        // A paused source is neither playing nor stopped, so the refill above leaves it alone
        // until it resumes.
        if (pause && state == AL_PLAYING) alSourcePause(source);
        if (resume && state == AL_PAUSED) alSourcePlay(source);
        SleepRest(t0);
    }
    alSourceStop(source);
    // The queue has to be empty before Quit deletes the buffers.
    UnqueueAll(source);
    for (SOggChannel& ch : channels) {
        if (ch.mode != 0) {
            OggCloseDecoder(&ch);
            ch.mode = 0;
            ch.buffersPlayed = 0;
        }
        std::lock_guard<std::mutex> g(lock);
        ch.busy = 0;
    }
    running_ = false;
}
