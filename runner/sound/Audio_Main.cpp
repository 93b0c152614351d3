// Audio system: sound records, loading, preparation and start-up of the source pool.
#include <cstdio>

#include "runner/sound/AudioSystem.h"
#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"

// Holds the one shared audio state and builds the sound records in it. Audio_Load creates a record
// per entry, Audio_ParseAudoList locates the audio bytes in a file, and Audio_WAVs hands them to
// the sounds by audio index. Audio_Prepare then turns the sounds into mixer buffers or leaves them
// compressed, according to their flags. Audio_Init separately creates the sources and the default
// listener.
AudioState& Audio_State() {
    static AudioState state;
    return state;
}

// Returns the error code and clears it, as alGetError does, so a second call does not report the
// same error. The label may be null.
int Audio_CheckError(const char* label) {
    ALenum e = alGetError();
    if (e != AL_NO_ERROR) {
        if (label)
            Sound_Log("OpenAL error: %d (%s)\n", e, label);
        else
            Sound_Log("OpenAL error: %d\n", e);
    }
    return e;
}

ALuint Audio_SourceIdAt(int index) {
    auto& st = Audio_State();
    if (index < 0 || index >= static_cast<int>(st.sourceIds.size())) return 0;
    return st.sourceIds[static_cast<size_t>(index)];
}

// A sound that is only compressed counts as streamed too, even if it does not come from a file.
bool AudioSound_IsStreamed(const AudioSound* s) { return s && (s->streamedFromFile || s->compressed); }

// The id's range selects the table, and the range's base is subtracted to get the index:
// kQueueBase + 2 is queues[2]. Voice ids, empty slots and destroyed streams give null.
AudioSound* Audio_GetSound(int id) {
    auto& st = Audio_State();
    auto slot = [](std::vector<AudioSound*>& t, int k) -> AudioSound* {
        return k >= 0 && k < static_cast<int>(t.size()) ? t[static_cast<size_t>(k)] : nullptr;
    };
    if (id >= 0 && id < static_cast<int>(st.sounds.size())) return st.sounds[static_cast<size_t>(id)];
    if (id >= kBufferSoundBase && id < kQueueBase) return slot(st.bufferSounds, id - kBufferSoundBase);
    if (id >= kQueueBase && id < kStreamBase) return slot(st.queues, id - kQueueBase);
    if (id >= kStreamBase && id < kVoiceBase) {
        AudioSound* s = slot(st.streams, id - kStreamBase);
        return s && !s->destroyed ? s : nullptr;
    }
    return nullptr;
}

// The position in entries becomes the sound id. Absent entries keep their place as null, so later
// ids do not shift. Pointers to the previous records are invalid after this call.
void Audio_Load(const std::vector<AudioSoundEntry>& entries) {
    Sound_ReleaseLog("Audio_Load()\n");
    auto& st = Audio_State();
    for (AudioSound* s : st.sounds) delete s;
    st.sounds.assign(entries.size(), nullptr);
    st.soundNames.assign(entries.size(), std::string());
    st.soundNamePresent.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        const AudioSoundEntry& e = entries[i];
        if (!e.present) continue;
        auto* s = new AudioSound();
        if (e.hasFileName) s->name = e.fileName;
        s->gain = e.volume;
        s->pitch = 1.0f;
        s->audioIndex = e.audioIndex;
        s->group = e.group;
        s->mixerBuffer = 0;
        s->length = -1.0f;
        // Kinds 1 to 99 and 100 set both the file-stream and compressed flags, 102 sets compressed
        // alone, and 103 asks for decoding at load. The rest, including 0 and 101, set none and
        // are prepared as WAV data.
        if (e.kind < 100) {
            s->streamedFromFile = s->compressed = e.kind > 0 ? 1 : 0;
        } else if (e.kind == 100) {
            s->streamedFromFile = s->compressed = 1;
        } else if (e.kind == 102) {
            s->compressed = 1;
        } else if (e.kind == 103) {
            s->decompressOnLoad = 1;
        }
        st.sounds[i] = s;
        st.soundNames[i] = e.assetName;
        st.soundNamePresent[i] = true;
    }
}

// Stores pointers into the caller's bytes without copying, so those bytes must outlive their use
// by the sounds. Sounds of other groups are left untouched.
void Audio_WAVs(const std::vector<AudioBlob>& list, int group) {
    Sound_ReleaseLog("Audio_WAVs()\n");
    auto& st = Audio_State();
    for (AudioSound* s : st.sounds) {
        if (!s) continue;
        if (st.groups.empty()) s->group = 0;
        if (s->group != group) continue;
        if (s->audioIndex >= 0 && s->audioIndex < static_cast<int>(list.size()) &&
            list[static_cast<size_t>(s->audioIndex)].bytes) {
            s->data = list[static_cast<size_t>(s->audioIndex)].bytes;
            s->dataLength = list[static_cast<size_t>(s->audioIndex)].length;
        } else {
            // With no data, AudioSound_Prepare passes over this sound.
            s->data = nullptr;
            s->dataLength = 0;
        }
    }
}

// Expects a count at the given position, then that many offsets measured from base, each leading
// to a length and its bytes. With the list at 16, the offset of entry 2 is read at 16 + 4 + 8 =
// 28.
bool Audio_ParseAudoList(const uint8_t* base, size_t size, size_t at, std::vector<AudioBlob>* out) {
    auto u32 = [base](size_t o) {
        return static_cast<uint32_t>(base[o]) | (static_cast<uint32_t>(base[o + 1]) << 8) |
               (static_cast<uint32_t>(base[o + 2]) << 16) | (static_cast<uint32_t>(base[o + 3]) << 24);
    };
    out->clear();
    // Testing at > size first keeps the unsigned subtraction from wrapping.
    if (!base || at > size || size - at < 4) return false;
    uint32_t count = u32(at);
    // Dividing the space left avoids overflow in count * 4. With size 100 and a list at 16, at
    // most 20 entries are accepted.
    if (count > (size - at - 4) / 4) return false;
    out->assign(count, AudioBlob());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off = u32(at + 4 + 4 * static_cast<size_t>(i));
        // A zero offset, or one without room for a length field, leaves this entry empty and the
        // rest are still read. It also keeps the subtraction in the length test below from
        // wrapping.
        if (off == 0 || off > size - 4) continue;
        uint32_t len = u32(off);
        if (len > size - off - 4) continue;
        (*out)[i] = AudioBlob{base + off + 4, len};
    }
    return true;
}

// Does nothing for a sound without data or one that belongs to another group. If no groups exist,
// the sound is put in group 0 and prepared whatever group was passed.
void AudioSound_Prepare(AudioSound* s, int group) {
    auto& st = Audio_State();
    if (st.noAudio || !s || !s->data) return;
    if (st.groups.empty()) {
        s->group = 0;
    } else if (s->group != group) {
        return;
    }
    // Tested before compressed because file-streamed sounds from Audio_Load carry both flags.
    if (s->streamedFromFile) {
        s->streamPath.clear();
    } else if (s->decompressOnLoad) {
        // DecompressOgg receives just the sound, so its compressed pointer and length are set
        // beforehand.
        s->compressedData = s->data;
        s->compressedLength = static_cast<int32_t>(s->dataLength);
        ALuint b = DecompressOgg(s);
        s->mixerBuffer = static_cast<int32_t>(b);
        if (b > 0) alBufferOwnsData(b);
    } else if (s->compressed) {
        // Shares the pointer instead of copying, so the source bytes must stay alive while the
        // sound is in use.
        s->compressedData = s->data;
        s->compressedLength = static_cast<int32_t>(s->dataLength);
    } else {
        ALuint b = alBufferFromWAV(s->data, s->dataLength);
        // If the conversion fails, mixerBuffer keeps its previous value.
        if (alGetError() == AL_NO_ERROR && b != 0) s->mixerBuffer = static_cast<int32_t>(b);
    }
}

// Builds the group lists first, then prepares group 0. Sounds in other groups are turned away by
// AudioSound_Prepare and wait for AudioGroup_LoadGroup.
void Audio_Prepare() {
    auto& st = Audio_State();
    if (st.noAudio || !st.newAudio) return;
    AudioGroup_BuildLists();
    for (AudioSound* s : st.sounds)
        if (s) AudioSound_Prepare(s, 0);
}

// The number of sources requested also becomes the voice limit and is passed to the Ogg player.
void Audio_CreateSources(int n) {
    auto& st = Audio_State();
    st.sourceIds.assign(static_cast<size_t>(n), 0);
    alGenSources(n, st.sourceIds.data());
    st.sourceCount = n;
    if (ALenum e = alGetError()) Sound_Log("Error creating audio sources %d\n", e);
    if (!st.ogg) st.ogg = new COggAudio();
    st.ogg->Init(4, n);
    st.voiceLimit = n;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_Init() {
    auto& st = Audio_State();
    if (st.noAudio) {
        // Clearing newAudio as well lets code that tests that flag alone see audio as off.
        st.newAudio = false;
        return;
    }
    if (!st.newAudio) return;
    if (!st.ogg) st.ogg = new COggAudio();
    // An existing listener is kept, but its position and orientation are reset below.
    if (!st.listener) st.listener = std::make_unique<AudioListener>();
    Audio_CreateSources(st.voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    AudioListener& l = *st.listener;
    l.position[0] = l.position[1] = l.position[2] = 0.0f;
    // The default listener looks along +z with +y up.
    l.at[0] = 0.0f; l.at[1] = 0.0f; l.at[2] = 1.0f;
    l.up[0] = 0.0f; l.up[1] = 1.0f; l.up[2] = 0.0f;
    Audio_CheckError("Audio_Init");
}

// Counts absent entries too, so Audio_GetNameAt can return null for an index below this count.
int Audio_GetNameCount() { return static_cast<int>(Audio_State().soundNames.size()); }

// The pointer refers to the stored string and is valid until Audio_Load rebuilds the name table.
const char* Audio_GetNameAt(int i) {
    auto& st = Audio_State();
    if (i < 0 || i >= static_cast<int>(st.soundNames.size()) || !st.soundNamePresent[static_cast<size_t>(i)])
        return nullptr;
    return st.soundNames[static_cast<size_t>(i)].c_str();
}

// Finds the device through the current context, so the answer depends on which context is current.
const char* Audio_GetDeviceName() {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    return alcGetString(alcGetContextsDevice(ctx), ALC_DEVICE_SPECIFIER);
}
