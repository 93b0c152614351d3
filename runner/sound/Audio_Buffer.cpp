// Buffer sounds over data buffers, play queues with their playback events, and streams from files.
#include <algorithm>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Id_Counters.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Wraps pieces of data buffers as sounds, chains such sounds on play queues, and registers files
// as streams. Each kind lives in its own table of the shared audio state, and its id is the
// table's base plus the slot. Queueing creates a buffer sound and appends it to the queue's voice;
// once the mixer has processed it, it is unqueued, freed and reported by an event. Ids can be
// reused after a slot is emptied.
AudioState& S() { return Audio_State(); }

// Callers pass an id minus its base; a negative, too large or emptied slot gives null, so one
// check covers them all.
AudioSound* Slot(std::vector<AudioSound*>& t, int k) {
    return k >= 0 && k < static_cast<int>(t.size()) ? t[static_cast<size_t>(k)] : nullptr;
}

// First empty slot, else the table grows by `grow` slots.
size_t TakeSlot(std::vector<AudioSound*>& t, size_t grow) {
    // The slot stays null until the caller stores a record in it, so a second call before that
    // would return the same one.
    for (size_t i = 0; i < t.size(); ++i)
        if (!t[i]) return i;
    size_t old = t.size();
    t.resize(old + grow, nullptr);
    return old;
}

// Only channel mode 1 is stereo; modes 0 and 2 both give a mono format.
ALenum MixerFormat(int format, int channels) {
    bool stereo = channels == 1;
    if (format == 1) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

}  // namespace

int Audio_CreateBufferSound(int buffer, int format, int rate, int offset, int length, int channels) {
    AudioHost& host = Audio_Host();
    if (format != 1 && format != 4) {
        host.showError("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    AudioDataBuffer* b = host.getBuffer(buffer);
    if (!b) {
        Sound_Log("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    // The written size counts here, not the allocated one, so a buffer that was allocated but
    // never filled is refused.
    if (b->usedSize == 0) {
        Sound_Log("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (channels < 0 || channels > 2) {
        host.showError("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (offset < 0) offset = 0;
    // The sum is made in 64 bits because offset 2147483647 plus length 1 would overflow an int.
    if (length < 0 || static_cast<int64_t>(offset) + length > static_cast<int64_t>(b->usedSize)) {
        Sound_Log("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                  offset, length);
        return -1;
    }
    // Length 0 means the rest of the written data: 1000 bytes used with offset 200 gives 800.
    if (length == 0) length = static_cast<int>(b->usedSize) - offset;
    auto& t = S().bufferSounds;
    size_t slot = TakeSlot(t, 16);
    auto* s = new AudioSound();
    t[slot] = s;
    ALuint mb = 0;
    alGenBuffers(1, &mb);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    alBufferData(mb, MixerFormat(format, channels), b->data + offset, length, rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    s->mixerBuffer = static_cast<int32_t>(mb);
    s->channelCount = channels == 1 ? 2 : 1;
    int bytes = format == 1 ? 1 : 2;
    // Seconds are bytes over frame size over rate: 88200 bytes of 16-bit stereo at 22050 give
    // 88200 / 4 / 22050 = 1.
    s->length = static_cast<float>(length) / static_cast<float>(s->channelCount * bytes) / static_cast<float>(rate);
    s->sampleRate = rate;
    s->bufferId = buffer;
    // This hold on the data buffer is given back in Audio_FreeBufferSound, so the two must stay
    // paired.
    host.bufferInUse(buffer, 1);
    return kBufferSoundBase + static_cast<int>(slot);
}

int Audio_FreeBufferSound(int id) {
    auto& t = S().bufferSounds;
    int k = id - kBufferSoundBase;
    AudioSound* s = Slot(t, k);
    if (!s) return 0;
    // Voices stop first, since OpenAL refuses to delete a buffer still attached to a source.
    for (AudioVoice* v : S().voices)
        if (v->soundId == id) Audio_StopVoice(v, true);
    // The data buffer may be gone by now, so its count is lowered only when the lookup still finds
    // it.
    if (Audio_Host().getBuffer(s->bufferId)) Audio_Host().bufferInUse(s->bufferId, -1);
    if (s->mixerBuffer > 0 && alIsBuffer(static_cast<ALuint>(s->mixerBuffer))) {
        ALuint b = static_cast<ALuint>(s->mixerBuffer);
        alDeleteBuffers(1, &b);
    }
    delete s;
    t[static_cast<size_t>(k)] = nullptr;
    return 1;
}

int Audio_CreatePlayQueue(int format, int rate, int channels) {
    AudioHost& host = Audio_Host();
    if (channels < 0 || channels > 2) {
        host.showError("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (format != 1 && format != 4) {
        host.showError("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    auto& t = S().queues;
    size_t slot = TakeSlot(t, 1);
    auto* q = new AudioSound();
    // A queue has no mixer buffer of its own; its audio sits in the buffer sounds queued on its
    // voice.
    q->mixerBuffer = -1;
    q->channelCount = 1;
    q->length = 0.0f;
    q->sampleRate = rate;
    // Format, rate and channel mode are fixed here and applied to every piece queued later, which
    // keeps the buffers on one source alike.
    q->queueFormat = format;
    q->queueChannelMode = channels;
    q->isQueue = 1;
    t[slot] = q;
    int id = kQueueBase + static_cast<int>(slot);
    Sound_Log("create queue %d\n", id);
    return id;
}

namespace {
void PostPlayback(int queueId, int bufferIndex, bool shutdown) {
    // Numbers go in as doubles because a map value holds only a double or a string; the final -1
    // says no data buffer goes with the event.
    Audio_Host().postAsyncEvent(74, {{"queue_id", static_cast<double>(queueId)},
                                     {"buffer_id", static_cast<double>(bufferIndex)},
                                     {"queue_shutdown", shutdown ? 1.0 : 0.0}}, -1);
}

// Unqueues one processed buffer of the source and frees the buffer sound over it; returns its data buffer.
int UnqueueAndFree(ALuint src) {
    ALuint b = 0;
    alSourceUnqueueBuffers(src, 1, &b);
    auto& t = S().bufferSounds;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k] && t[k]->mixerBuffer == static_cast<int32_t>(b)) {
            // Read before the free, which deletes the record.
            int index = t[k]->bufferId;
            Audio_FreeBufferSound(kBufferSoundBase + static_cast<int>(k));
            return index;
        }
    }
    return -1;
}
}  // namespace

void Audio_ReleaseQueueBuffers(AudioVoice* v, int queueId, bool shutdown) {
    if (!v) return;
    ALuint src = Audio_SourceIdAt(v->sourceIndex);
    ALint n = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &n);
    AudioSound* vs = Audio_GetSound(v->soundId);
    // Processed buffers are unqueued and freed in either case; only a queue's voice also posts
    // events.
    bool isQueue = vs && vs->isQueue;
    for (ALint i = 0; i < n; ++i) {
        int index = UnqueueAndFree(src);
        if (isQueue) PostPlayback(queueId, index, shutdown);
    }
}

AudioVoice* Audio_QueueVoice(AudioSound* q, int queueId) {
    if (!q || !q->queueVoice) return nullptr;
    // A voice that has moved on to another sound carries that sound's id, so the stale pointer is
    // dropped and the next queueing call allocates afresh.
    if (q->queueVoice->soundId != queueId) q->queueVoice = nullptr;
    return q->queueVoice;
}

int Audio_QueueSound(int queueId, int buffer, int offset, int length) {
    auto& st = S();
    if (st.noAudio || !st.newAudio) return -1;
    // The id must lie in the queue range before its base is subtracted, so 300000, the first
    // stream id, is refused.
    AudioSound* q = queueId >= kQueueBase && queueId < kStreamBase ? Slot(st.queues, queueId - kQueueBase) : nullptr;
    if (!q) {
        Sound_Log("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    int bs = Audio_CreateBufferSound(buffer, q->queueFormat, q->sampleRate, offset, length, q->queueChannelMode);
    if (bs < 0) {
        Sound_Log("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", bs);
        return -1;
    }
    // Runs for the first piece or after the voice was lost; otherwise the piece joins the present
    // voice and the same voice id is returned.
    if (!Audio_QueueVoice(q, queueId)) {
        AudioVoice* v = Audio_AllocVoice(queueId, 10.0f);
        if (!v) return -1;
        v->voiceId = g_IdCounters.nextVoice++;
        v->soundId = queueId;
        v->gain = 1.0f;
        v->gainStepsLeft = 0;
        v->listenerMask = st.defaultListenerMask;
        v->looping = 0;
        v->priority = 10.0f;
        ALuint src = Audio_SourceIdAt(v->sourceIndex);
        alSourcef(src, AL_MAX_DISTANCE, 100000.0f);
        alSourcef(src, AL_GAIN, q->gain);
        alSourcef(src, AL_PITCH, q->pitch);
        // Relative to the listener, at the origin and with no distance model, the queue plays
        // without position or falloff.
        alSourcei(src, AL_SOURCE_RELATIVE, 1);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSource3f(src, AL_VELOCITY, 0, 0, 0);
        alSourcei(src, AL_DISTANCE_MODEL, AL_NONE);
        q->queueVoice = v;
    }
    AudioSound* b = Audio_GetSound(bs);
    ALuint src = Audio_SourceIdAt(q->queueVoice->sourceIndex);
    if (b && b->mixerBuffer != 0) {
        ALuint mb = static_cast<ALuint>(b->mixerBuffer);
        alSourceQueueBuffers(src, 1, &mb);
        // Reading the OpenAL error also clears it, so the later check reports only what happens
        // after this point.
        if (alGetError() != AL_NO_ERROR) Sound_Log("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // A looping source never marks its buffers as processed, and Audio_ReleaseQueueBuffers
        // depends on that count.
        alSourcei(src, AL_LOOPING, 0);
    }
    if (alGetError() != AL_NO_ERROR) Sound_Log("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return q->queueVoice->voiceId;
}

int Audio_FreePlayQueue(int id) {
    auto& t = S().queues;
    int k = id - kQueueBase;
    AudioSound* q = Slot(t, k);
    if (!q) return 0;
    if (AudioVoice* v = Audio_QueueVoice(q, id)) {
        ALuint src = Audio_SourceIdAt(v->sourceIndex);
        // Stopping marks all queued buffers as processed, but has no effect on a source that was
        // never started; playing first makes the stop count for both.
        alSourcePlay(src);
        alSourceStop(src);
        ALint n = 0;
        alGetSourcei(src, AL_BUFFERS_PROCESSED, &n);
        // Each remaining buffer gets its own event with the shutdown flag set, and its buffer
        // sound is freed.
        for (ALint i = 0; i < n; ++i) PostPlayback(id, UnqueueAndFree(src), true);
        Audio_StopVoice(v, true);
    }
    delete q;
    t[static_cast<size_t>(k)] = nullptr;
    return 1;
}

int Audio_CreateStream(const std::string& name) {
    // The save area is tried before the bundle, so a saved file hides an included one of the same
    // name.
    std::string path = LoadSave_SaveFileName(name);
    if (!LoadSave_FileExists(path)) {
        path = LoadSave_BundleFileName(name);
        if (!LoadSave_FileExists(path)) {
            Sound_Log("audio_create_stream : could not file file '%s'\n", name.c_str());
            return -1;
        }
    }
    if (path.size() > 2047) path.resize(2047);
    auto& t = S().streams;
    size_t slot = TakeSlot(t, 1);
    auto* s = new AudioSound();
    s->mixerBuffer = 0;
    s->channelCount = 1;
    s->length = 0.0f;
    // Only the record is made here; no audio is read, and length and channel count are
    // placeholders.
    s->streamedFromFile = 1;
    s->compressed = 1;
    s->name = path;
    s->streamPath = path;
    t[slot] = s;
    int id = kStreamBase + static_cast<int>(slot);
    Sound_Log("create stream %d\n", id);
    return id;
}

int Audio_DestroyStream(int id) {
    if (id < kStreamBase || id >= kVoiceBase) {
        Sound_Log("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    auto& st = S();
    AudioSound* s = Slot(st.streams, id - kStreamBase);
    if (!s) return -1;
    for (AudioVoice* v : st.voices)
        if (v->soundId == id) Audio_StopVoice(v, true);
    // The record is neither deleted nor taken out of its slot here. The flag keeps a second call
    // for the same id from listing it twice.
    if (!s->destroyed) st.destroyedStreams.push_back(s);
    s->destroyed = 1;
    return 1;
}
