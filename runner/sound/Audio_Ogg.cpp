// Ogg back end: memory callbacks, decoder opening, whole-sound decoding, probing and stream control.
#include "runner/sound/Audio_Ogg.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/LoadSave.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Feeds Ogg data to the decoder from memory or from a file, decodes whole sounds into mixer
// buffers, and routes playback requests to worker threads and sync groups. The memory callbacks
// work on a channel's sound and memPosition, so both are in place before a decoder is opened. A
// channel id selects thread id % threadCount and slot id / threadCount; playing starts that thread
// on first use, while stop and seek only reach one already started. Workers clear a channel's busy
// flag when its stream ends, and Update polls those flags to finish voices and to let go of
// destroyed sounds.
const uint8_t* MemData(const AudioSound* s, uint32_t* size) {
    if (s->compressedData) {
        *size = static_cast<uint32_t>(s->compressedLength);
        return s->compressedData;
    }
    *size = s->dataLength;
    return s->data;
}

const ov_callbacks kMemCallbacks = {&OggMemRead, &OggMemSeek, &OggMemClose, &OggMemTell};

}  // namespace

// Returns a byte count, which is the same as fread's item count when size is 1. No data, or a
// position at the end, gives 0, and the decoder takes that as the end of the stream.
size_t OggMemRead(void* ptr, size_t size, size_t count, void* channel) {
    auto* ch = static_cast<SOggChannel*>(channel);
    uint32_t total = 0;
    const uint8_t* data = MemData(ch->sound, &total);
    if (!data || ch->memPosition >= total) return 0;
    // The line above has ruled out a position past the end, so the subtraction cannot wrap. With
    // 1,000 bytes in total and position 900, a request for 4,096 gets 100.
    size_t n = std::min<size_t>(size * count, total - ch->memPosition);
    memcpy(ptr, data + ch->memPosition, n);
    ch->memPosition += static_cast<uint32_t>(n);
    return n;
}

int OggMemSeek(void* channel, ogg_int64_t offset, int origin) {
    auto* ch = static_cast<SOggChannel*>(channel);
    uint32_t total = 0;
    MemData(ch->sound, &total);
    uint32_t off = static_cast<uint32_t>(offset);
    int64_t pos;
    switch (origin) {
        case SEEK_SET: pos = off; break;
        // The offset went through 32 unsigned bits and is turned back into a signed value here:
        // -10 from position 100 gives 90.
        case SEEK_CUR: pos = static_cast<int64_t>(ch->memPosition) + static_cast<int32_t>(off); break;
        case SEEK_END: pos = static_cast<int64_t>(total) - static_cast<int32_t>(off); break;
        default: return -1;
    }
    // A target before the start is moved to 0 and counts as success, while one past the end leaves
    // the position at the end and fails.
    if (pos < 0) pos = 0;
    if (pos > static_cast<int64_t>(total)) {
        ch->memPosition = total;
        return -1;
    }
    ch->memPosition = static_cast<uint32_t>(pos);
    return 0;
}

// The bytes belong to the sound, so closing a decoder releases nothing here.
int OggMemClose(void*) { return 0; }

long OggMemTell(void* channel) { return static_cast<long>(static_cast<SOggChannel*>(channel)->memPosition); }

// The channel must not hold an open decoder, as its state is written over. decoderOpen turns true
// only on success, which makes OggCloseDecoder do nothing after a failed open. A null sound fails
// without filling err.
bool OggOpenDecoder(SOggChannel* ch, AudioSound* sound, std::string* err) {
    ch->sound = sound;
    if (!sound) return false;
    if (!sound->streamedFromFile) {
        ch->memPosition = 0;
        int r = ov_open_callbacks(ch, &ch->vf, nullptr, 0, kMemCallbacks);
        if (r < 0) {
            if (err) *err = "ov_open_callbacks error " + std::to_string(r) + "\n";
            return false;
        }
    } else {
        FILE* f = fopen(sound->streamPath.c_str(), "rb");
        if (!f) {
            if (err) *err = "Could not open Ogg file " + sound->streamPath + "\n";
            return false;
        }
        int r = ov_open(f, &ch->vf, nullptr, 0);
        if (r < 0) {
            // A failed ov_open leaves the file with the caller; after a successful one ov_clear
            // closes it.
            fclose(f);
            if (err) *err = "ov_open error " + std::to_string(r) + "\n";
            return false;
        }
    }
    ch->decoderOpen = true;
    return true;
}

void OggCloseDecoder(SOggChannel* ch) {
    if (ch->decoderOpen) ov_clear(&ch->vf);
    ch->decoderOpen = false;
}

// Locks the mutex itself, so callers must not hold it.
void OggErrorText::Add(std::mutex& lock, const char* fmt, ...) {
    // As long as the whole error text may be: a message with a long file path is not cut.
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(lock);
    // The collected text stops growing at 2,047 characters until the next flush: with 2,000
    // already held, 47 more fit.
    size_t room = text.size() < 2047 ? 2047 - text.size() : 0;
    text.append(line, std::min(room, strlen(line)));
    hasError = true;
}

void OggErrorText::Flush(std::mutex& lock, int prefix) {
    std::lock_guard<std::mutex> g(lock);
    if (!hasError) return;
    Sound_Log("(%d): ", prefix);
    Sound_Log("%s", text.c_str());
    text.clear();
    hasError = false;
}

ALuint DecompressOgg(AudioSound* sound) {
    uint32_t size = 0;
    if (!MemData(sound, &size) || size == 0) return 0;
    Sound_Log("Decoding ogg %s ...\n", sound->name.c_str());
    SOggChannel ch;
    ch.sound = sound;
    int r = ov_open_callbacks(&ch, &ch.vf, nullptr, 0, kMemCallbacks);
    if (r < 0) {
        Sound_Log("Error %d opening ogg stream for %s\n", r, sound->name.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&ch.vf, -1);
    int channels = info ? info->channels : 1;
    long rate = info ? info->rate : 0;
    ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // Bytes are frames times 2 for mono and times 4 for stereo, so 44,100 stereo frames need
    // 176,400. An error code from ov_pcm_total is negative and ends in the failure branch through
    // a null buf.
    int64_t expected = static_cast<int64_t>(ov_pcm_total(&ch.vf, -1)) * (channels == 1 ? 2 : 4);
    uint8_t* buf = expected > 0 && expected <= INT32_MAX ? static_cast<uint8_t*>(malloc(static_cast<size_t>(expected)))
                                                         : nullptr;
    if (!buf) {
        Sound_Log("ERROR: failed to allocate buffer of %d bytes for sound %s\n", static_cast<int>(expected),
                  sound->name.c_str());
        ov_clear(&ch.vf);
        return 0;
    }
    int64_t done = 0;
    while (done < expected) {
        int bs = 0;
        long n = ov_read(&ch.vf, reinterpret_cast<char*>(buf + done), static_cast<int>(expected - done), &bs);
        if (n < 0) Sound_Log("ov_read error: %d\n", static_cast<int>(n));
        if (n <= 0) break;
        done += n;
    }
    if (done != expected)
        Sound_Log("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int>(done),
                  static_cast<int>(expected));
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, format, buf, static_cast<ALsizei>(done), static_cast<ALsizei>(rate));
    if (Audio_CheckError("DecompressOgg: alBufferData") != 0) free(buf);
    ov_clear(&ch.vf);
    return id;
}

// ---- COggAudio ----

void COggAudio::Init(int tc, int channelCount) {
    threadCount = tc;
    // Rounded down so that the threads have equal shares: 10 channels on 4 threads become 8, two
    // for each.
    totalChannels = (channelCount / tc) * tc;
    for (int i = 0; i < tc; ++i) threads.push_back(new COggThread());
}

void COggAudio::Quit() {
    for (COggThread* t : threads) {
        t->Quit();
        delete t;
    }
    threads.clear();
    for (COggSyncThread*& g : syncGroups) {
        if (!g) continue;
        g->Quit();
        delete g;
        g = nullptr;
    }
    syncGroups.clear();
}

namespace {
void ResolveStreamPath(AudioSound* s) {
    // A path that was found once is kept. When the file is missing, streamPath stays empty, and
    // PlaySound refuses a streamed sound in that state.
    if (!s->streamedFromFile || !s->streamPath.empty()) return;
    std::string path = LoadSave_BundleFileName(s->name);
    if (path.size() > 1023) path.resize(1023);
    if (!LoadSave_FileExists(path)) {
        Sound_Log("can't find file for %s at %s\n", s->name.c_str(), path.c_str());
        return;
    }
    s->streamPath = path;
}
}  // namespace

void COggAudio::ProbeSound(AudioSound* s) {
    if (!s) return;
    ResolveStreamPath(s);
    if (s->streamedFromFile && s->streamPath.empty()) return;
    SOggChannel ch;
    if (!OggOpenDecoder(&ch, s, nullptr)) return;
    vorbis_info* info = ov_info(&ch.vf, -1);
    ogg_int64_t total = ov_pcm_total(&ch.vf, -1);
    if (info && info->rate > 0) {
        s->length = total == OV_EINVAL ? 0.0f : static_cast<float>(total) / static_cast<float>(info->rate);
        s->sampleRate = static_cast<int32_t>(info->rate);
        s->channelCount = info->channels;
        s->totalFrames = total;
    }
    OggCloseDecoder(&ch);
}

COggThread* COggAudio::GetStreamThread(int channelId, int* slot) {
    if (threadCount <= 0 || channelId < 0) return nullptr;
    *slot = channelId / threadCount;
    COggThread* t = threads[static_cast<size_t>(channelId % threadCount)];
    // Workers start on the first play that needs them, and a failed start is tried again on the
    // next. With 4 threads, channel 5 goes to thread 1, slot 1.
    if (!t->started && !t->Init(channelId % threadCount, threadCount, totalChannels / threadCount)) return nullptr;
    if (*slot >= static_cast<int>(t->channels.size())) return nullptr;
    return t;
}

int COggAudio::PlaySound(int channelId, AudioSound* s, bool loop, float start, uint32_t mask, int group) {
    if (s->streamedFromFile && s->streamPath.empty()) {
        Sound_Log("COggAudio::PlaySound- could not find audio file for sound %s\n", s->name.c_str());
        return -1;
    }
    // Outside a group the result is the slot within the thread, not the channel id; inside one it
    // is the sound's place in the group.
    if (group == -1) {
        int slot = 0;
        COggThread* t = GetStreamThread(channelId, &slot);
        if (!t) return -1;
        t->Play(slot, s, loop, start, mask);
        return slot;
    }
    COggSyncThread* g = SyncGroup(group);
    if (!g) return 0;
    int place = channelId;
    g->Add(&place, s, loop, start, mask);
    return place;
}

namespace {
// Uses the same split as GetStreamThread but never starts a thread, so stopping or seeking a
// channel whose thread is not running does nothing.
COggThread* StartedThread(COggAudio* a, int id, int* slot) {
    if (a->threadCount <= 0 || id < 0) return nullptr;
    COggThread* t = a->threads[static_cast<size_t>(id % a->threadCount)];
    *slot = id / a->threadCount;
    if (!t->started || *slot >= static_cast<int>(t->channels.size())) return nullptr;
    return t;
}
}  // namespace

void COggAudio::StopSound(int id) {
    int slot = 0;
    if (COggThread* t = StartedThread(this, id, &slot)) t->Stop(slot);
}

void COggAudio::SeekSound(int id, float seconds) {
    int slot = 0;
    if (COggThread* t = StartedThread(this, id, &slot)) t->Seek(slot, seconds);
}

void COggAudio::PauseSound(int id) {
    ALint state = 0;
    alGetSourcei(Audio_SourceIdAt(id), AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcePause(Audio_SourceIdAt(id));
    } else if (state != AL_PAUSED) {
        // A source neither playing nor paused may have its play command still waiting, so the
        // pause is noted on that command instead.
        int slot = 0;
        if (COggThread* t = StartedThread(this, id, &slot)) t->SetPauseBit(slot, true);
    }
}

void COggAudio::ResumeSound(int id) {
    ALint state = 0;
    alGetSourcei(Audio_SourceIdAt(id), AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) {
        alSourcePlay(Audio_SourceIdAt(id));
    } else if (state != AL_PLAYING) {
        int slot = 0;
        if (COggThread* t = StartedThread(this, id, &slot)) t->SetPauseBit(slot, false);
    }
}

SOggChannel* COggAudio::GetChannel(int id, int group) {
    if (group == -1) {
        int slot = 0;
        COggThread* t = StartedThread(this, id, &slot);
        return t ? &t->channels[static_cast<size_t>(slot)] : nullptr;
    }
    COggSyncThread* g = SyncGroup(group);
    if (!g) return nullptr;
    for (SOggChannel& ch : g->channels)
        if (ch.channelId == id) return &ch;
    return nullptr;
}

COggSyncThread* COggAudio::SyncGroup(int g) {
    if (g < 0 || g >= static_cast<int>(syncGroups.size())) return nullptr;
    return syncGroups[static_cast<size_t>(g)];
}

int COggAudio::CreateSyncGroup(bool loop) {
    auto* g = new COggSyncThread();
    g->countingAdds = true;
    g->loop = loop;
    // Freed ids are reused, and live groups keep theirs: with 0 and 2 taken, the next group gets
    // 1.
    size_t id = 0;
    while (id < syncGroups.size() && syncGroups[id]) ++id;
    if (id == syncGroups.size()) syncGroups.push_back(nullptr);
    syncGroups[id] = g;
    // A group holds as many sounds as one thread has channels, so 32 for 128 channels on 4
    // threads.
    int perThread = threadCount > 0 ? totalChannels / threadCount : 0;
    g->Init(static_cast<int>(id), threadCount, perThread);
    return static_cast<int>(id);
}

void COggAudio::DestroySyncGroup(int id) {
    COggSyncThread* g = SyncGroup(id);
    if (!g) return;
    g->Quit();
    delete g;
    syncGroups[static_cast<size_t>(id)] = nullptr;
}

void COggAudio::SyncGroupPlay(int g) { if (auto* s = SyncGroup(g)) s->RequestPlay(); }
void COggAudio::SyncGroupStop(int g) { if (auto* s = SyncGroup(g)) s->RequestStop(); }
void COggAudio::SyncGroupPause(int g) { if (auto* s = SyncGroup(g)) s->RequestPause(); }
void COggAudio::SyncGroupResume(int g) { if (auto* s = SyncGroup(g)) s->RequestResume(); }

bool COggAudio::SyncGroupIsPlaying(int g) {
    COggSyncThread* s = SyncGroup(g);
    if (!s) return false;
    std::lock_guard<std::mutex> l(s->lock);
    return s->isPlaying;
}

float COggAudio::SyncGroupPosition(int g) {
    COggSyncThread* s = SyncGroup(g);
    if (!s) return -1.0f;
    ALint offset = 0;
    alGetSourcei(s->source, AL_SAMPLE_OFFSET, &offset);
    int64_t samples = offset;
    int64_t mark;
    AudioSound* first;
    {
        std::lock_guard<std::mutex> l(s->lock);
        mark = s->positionMark;
        first = s->channels.empty() ? nullptr : s->channels[0].pendingSound;
    }
    samples += mark;
    float rate = 44100.0f;
    if (first) {
        if (first->sampleRate < 1) ProbeSound(first);
        if (first->sampleRate >= 1) rate = static_cast<float>(first->sampleRate);
    }
    // A mark of 8,192 and an offset of 1,000 at 44,100 give about 0.21 seconds.
    return static_cast<float>(samples) / rate;
}

bool COggAudio::IsStreamBusy(const AudioSound* sound) {
    for (COggThread* t : threads) {
        if (!t->started) continue;
        t->Lock();
        bool busy = false;
        // Both pointers count: after a new play has been posted, the worker may still be decoding
        // the earlier sound.
        for (const SOggChannel& ch : t->channels)
            if (ch.busy && (ch.sound == sound || ch.pendingSound == sound)) busy = true;
        t->Unlock();
        if (busy) return true;
    }
    return false;
}

void COggAudio::Update(std::vector<AudioVoice*>& voices) {
    for (COggThread* t : threads) {
        if (!t->started) continue;
        t->FlushErrors();
        for (SOggChannel& ch : t->channels) {
            // Channel ids rise with the slot, so the first one beyond the voices ends the search
            // of this thread.
            if (ch.channelId >= static_cast<int>(voices.size())) break;
            AudioVoice* v = voices[static_cast<size_t>(ch.channelId)];
            if (!v || !v->active || !v->streamed) continue;
            t->Lock();
            bool busy = ch.busy != 0;
            t->Unlock();
            if (!busy) Audio_StreamVoiceFinished(v);
        }
    }
    auto& dead = Audio_State().destroyedStreams;
    // Walks backwards so that erasing an entry does not shift those still to be visited. A
    // destroyed sound stays listed while a stream thread still uses it.
    for (size_t i = dead.size(); i-- > 0;) {
        AudioSound* s = dead[i];
        if (s && s->destroyed && !IsStreamBusy(s)) dead.erase(dead.begin() + static_cast<long>(i));
    }
    for (COggSyncThread*& g : syncGroups) {
        if (g && g->IsFinished()) {
            g->Quit();
            delete g;
            g = nullptr;
        }
    }
}
