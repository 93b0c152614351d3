// The audio system: sound records, voices, emitters, groups, buffer sounds, queues, streams and sync groups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/sound/AudioHost.h"
#include "runner/sound/QbOpenAL/al.h"

class COggAudio;
struct AudioEmitter;
struct AudioVoice;
struct AudioGroup;

constexpr int kBufferSoundBase = 100000;
constexpr int kQueueBase = 200000;
constexpr int kStreamBase = 300000;
constexpr int kVoiceBase = 400000;
// The most sources audio_channel_num gives: each stream thread keeps 32 KB of decode memory per channel.
constexpr int kMaxChannelCount = 256;

struct AudioSound {
    std::string name;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* data = nullptr;  // bytes of the "AUDO" entry (after its length word)
    uint32_t dataLength = 0;
    int32_t bufferId = -1;
    int32_t audioIndex = 0;
    int32_t mixerBuffer = 0;
    float gainStep = 0.0f;
    int32_t gainStepsLeft = 0;
    uint8_t streamedFromFile = 0;
    uint8_t compressed = 0;
    uint8_t decompressOnLoad = 0;
    uint8_t destroyed = 0;
    const uint8_t* compressedData = nullptr;
    int32_t compressedLength = 0;
    std::string streamPath;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channelCount = 1;
    int64_t totalFrames = 0;
    float startPosition = 0.0f;
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueChannelMode = 0;
    AudioVoice* queueVoice = nullptr;
    uint8_t isQueue = 0;
};

struct AudioVoice {
    uint8_t looping = 0;
    uint8_t active = 0;
    int32_t stopCountdown = 0;
    uint8_t streamed = 0;
    uint8_t stopping = 0;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainStep = 0.0f;
    int32_t gainStepsLeft = 0;
    int32_t syncGroup = -1;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
};

struct AudioListener {
    float position[3] = {};
    float velocity[3] = {};
    float at[3] = {0.0f, 0.0f, -1.0f};
    float up[3] = {0.0f, 0.0f, 1.0f};
    float gain = 1.0f;
};

struct AudioEmitter {
    float position[3] = {};
    float velocity[3] = {};
    uint8_t active = 0;
    float falloffRef = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<AudioVoice*> voices;
};

struct AudioRecorder {
    int32_t sampleRate = 16000;
    int32_t format = AL_FORMAT_MONO16;
    std::string deviceName;
    uint8_t recording = 0;
    struct ALCdevice_struct* device = nullptr;
};

// One entry of the "SOND" chunk as the game-data loader reads it (present = its offset was not 0).
struct AudioSoundEntry {
    bool present = false;
    std::string assetName;
    uint32_t kind = 0;
    std::string extension;
    std::string fileName;
    bool hasFileName = true;
    uint32_t effects = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    int32_t group = 0;
    int32_t audioIndex = 0;
};

// One entry of an "AUDO" list: the file's bytes (null for an offset of 0).
struct AudioBlob {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

struct AudioState {
    bool newAudio = false;
    bool noAudio = false;
    std::vector<AudioSound*> sounds;
    std::vector<std::string> soundNames;
    std::vector<bool> soundNamePresent;
    std::vector<AudioSound*> bufferSounds;
    std::vector<AudioSound*> queues;
    std::vector<AudioSound*> streams;
    std::vector<AudioSound*> destroyedStreams;
    std::vector<AudioVoice*> voices;
    std::vector<ALuint> sourceIds;
    int32_t sourceCount = 128;
    int32_t voiceLimit = 127;
    std::unique_ptr<AudioListener> listener;
    std::vector<AudioEmitter*> emitters;
    int32_t falloffModel = 0;
    uint32_t defaultListenerMask = 1;
    std::vector<AudioGroup*> groups;
    COggAudio* ogg = nullptr;
    std::vector<std::string> recorderNames;
    std::vector<AudioRecorder*> recorders;
    std::vector<std::vector<uint8_t>> blobStore;  // group files kept while loaded
};

AudioState& Audio_State();

// ---- Sound records, loading and start-up ----
void Audio_Load(const std::vector<AudioSoundEntry>& entries);
void Audio_WAVs(const std::vector<AudioBlob>& list, int group);
// Reads an "AUDO" list at `listOffset` of `base` (offsets count from `base`): a u32 count, that many
// u32 offsets, each to a u32 length and the bytes. Entries of offset 0, or that would leave the
// `baseSize` bytes, are left empty; false when the list itself does not fit.
bool Audio_ParseAudoList(const uint8_t* base, size_t baseSize, size_t listOffset, std::vector<AudioBlob>* out);
void Audio_Init();
void Audio_Prepare();
void AudioSound_Prepare(AudioSound* sound, int group);
void Audio_CreateSources(int n);
AudioSound* Audio_GetSound(int id);
bool AudioSound_IsStreamed(const AudioSound* s);
int Audio_GetNameCount();
const char* Audio_GetNameAt(int i);
const char* Audio_GetDeviceName();
// Checks the mixer's error word; logs "OpenAL error: %d (%s)\n" (or without a label) and returns the code.
int Audio_CheckError(const char* label);
ALuint Audio_SourceIdAt(int index);

// ---- Voices ----
AudioVoice* Audio_AllocVoice(int soundId, float priority);
bool Audio_StartVoice(AudioSound* sound, AudioVoice* voice);
int Audio_PlaySimpleSound(int soundId, float priority, int loop);
int Audio_PlaySoundAt(int soundId, float x, float y, float z, float ref, float max, float factor, int loop,
                      float priority);
void Audio_StopVoice(AudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(AudioVoice* voice);
void Audio_StopSound(int id);
void Audio_StopAll(bool immediate);
void Audio_PauseSound(int id);
void Audio_ResumeSound(int id);
void Audio_PauseAll();
void Audio_ResumeAll();
void Audio_SetSoundGain(int id, float gain, int timeMs);
float Audio_GetGain(int id);
void Audio_SetPitch(int id, float pitch);
float Audio_GetPitch(int id);
void Audio_SetTrackPos(int id, float seconds);
float Audio_GetTrackPos(int id);
float Audio_GetLength(int id);
bool Audio_Exists(int id);
bool Audio_IsPlaying(int id);
bool Audio_IsPaused(int id);
int Audio_GetType(int id);
std::string Audio_GetName(int id);
int Audio_Find(const std::string& name);
void Audio_SetChannelCount(int n);
void Audio_Tick();
void Audio_Quit();
// Frees every sound record (loaded, buffer, queue and stream), also when the mixer never started.
void Audio_FreeSounds();
AudioVoice* Audio_FindVoice(int voiceId);  // a live voice (active, countdown 0) with that id
// Called by the Ogg layer when a streamed voice's channel is no longer busy.
void Audio_StreamVoiceFinished(AudioVoice* voice);
bool Audio_VoiceIsPlaying(const AudioVoice* v);

// ---- Listener, emitters and falloff ----
void Audio_ApplyListener();
void Audio_ListenerPosition(int index, float x, float y, float z);
void Audio_ListenerVelocity(int index, float x, float y, float z);
void Audio_ListenerOrientation(int index, float ax, float ay, float az, float ux, float uy, float uz);
bool Audio_ListenerGetData(int index, AudioMap* out);
void Audio_SetMasterGain(int index, float gain);
float Audio_GetMasterGain(int index);
bool Audio_GetListenerInfo(int index, AudioMap* out);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
uint32_t Audio_SoundGetListenerMask(int voiceId);
void Audio_SoundSetListenerMask(int voiceId, uint32_t mask);
int Audio_EmitterCreate();
void Audio_EmitterFree(int e);
bool Audio_EmitterExists(int e);
AudioEmitter* Audio_GetEmitter(int e);  // emitter record, active or freed, or null
void Audio_EmitterPosition(int e, float x, float y, float z);
void Audio_EmitterVelocity(int e, float x, float y, float z);
void Audio_EmitterGain(int e, float gain);
void Audio_EmitterPitch(int e, float pitch);
void Audio_EmitterFalloff(int e, float ref, float max, float factor);
void Audio_EmitterSetListenerMask(int e, uint32_t mask);
uint32_t Audio_EmitterGetListenerMask(int e);
int Audio_PlaySound(int e, int soundId, int loop, float priority);
void Audio_FalloffSetModel(int model);
void Audio_EmitterAddVoice(AudioEmitter* e, AudioVoice* v);
void Audio_EmitterRemoveVoice(AudioVoice* v);
void Audio_TickEmitters();

// ---- Audio groups ----
void AudioGroup_Load(const std::vector<std::string>& names);
void AudioGroup_BuildLists();
bool AudioGroup_LoadGroup(int g);
bool AudioGroup_Unload(int g);
bool AudioGroup_IsLoaded(int g);
int AudioGroup_LoadProgress(int g);
std::string AudioGroup_Name(int g);
void AudioGroup_StopAll(int g);
void AudioGroup_SetGain(int g, float gain, int timeMs);
void AudioGroup_Tick();
void AudioGroup_FreeAll();

// ---- Buffer sounds, play queues and streams ----
int Audio_CreateBufferSound(int buffer, int format, int rate, int offset, int length, int channels);
int Audio_FreeBufferSound(int id);
int Audio_CreatePlayQueue(int format, int rate, int channels);
int Audio_FreePlayQueue(int id);
int Audio_QueueSound(int queueId, int buffer, int offset, int length);
void Audio_ReleaseQueueBuffers(AudioVoice* voice, int queueId, bool shutdown);
// The voice a play queue remembers, while it still carries the queue's id (another sound may have
// taken it since); null otherwise, and the queue forgets it.
AudioVoice* Audio_QueueVoice(AudioSound* queue, int queueId);
int Audio_CreateStream(const std::string& name);
int Audio_DestroyStream(int id);

// ---- Sync groups and recording ----
int Audio_CreateSyncGroup(int looping);
void Audio_DestroySyncGroup(int g);
int Audio_PlayInSyncGroup(int g, int soundId);
void Audio_StartSyncGroup(int g);
void Audio_StopSyncGroup(int g);
void Audio_PauseSyncGroup(int g);
void Audio_ResumeSyncGroup(int g);
float Audio_SyncGroupGetTrackPos(int g);
bool Audio_SyncGroupIsPlaying(int g);
void Audio_SyncGroupDebug(int g);
void Audio_Debug(int on);
int Audio_GetRecorderCount();
bool Audio_GetRecorderInfo(int i, AudioMap* out);
int Audio_StartRecording(int i);
int Audio_StopRecording(int r);
void Audio_TickRecorders();
