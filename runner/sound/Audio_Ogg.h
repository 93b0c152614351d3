// Ogg back end: whole-sound decoding, probing, stream channels, streaming threads and sync groups.
#pragma once

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "runner/sound/AudioSystem.h"
#include "runner/sound/SoundThread.h"

constexpr int kOggHalfBytes = 16384;

struct SOggChannel {
    OggVorbis_File vf{};
    bool decoderOpen = false;
    int infoChannels = 0;
    int infoRate = 0;
    std::vector<uint8_t> decodeMemory;  // two halves of 16,384 bytes
    int nextHalf = 0;
    ALuint bufferA = 0;
    ALuint bufferB = 0;
    int64_t source = -1;  // mixer source id; -1 in a sync group
    int32_t channelId = -1;
    AudioSound* sound = nullptr;
    uint32_t memPosition = 0;
    uint32_t mode = 0;  // 0 idle, 1 once, 2 looping, 3 ending
    uint8_t buffersMade = 0;
    uint8_t busy = 0;
    uint8_t command = 0;  // 1 play, 2 loop, 4 pause, 16 seek; 8 = stop
    AudioSound* pendingSound = nullptr;
    uint32_t listenerMask = 1;
    int32_t buffersPlayed = 0;
    int32_t seekMs = 0;
    float pendingSeconds = 0.0f;
    float lastGain = 1.0f;
    int64_t loopLength = std::numeric_limits<int64_t>::max();
};

// Memory data source callbacks over a channel's sound.
size_t OggMemRead(void* ptr, size_t size, size_t count, void* channel);
int OggMemSeek(void* channel, ogg_int64_t offset, int origin);
int OggMemClose(void* channel);
long OggMemTell(void* channel);

// Opens a channel's decoder over its sound (memory or file); errors go to `err` when given.
bool OggOpenDecoder(SOggChannel* ch, AudioSound* sound, std::string* err);
void OggCloseDecoder(SOggChannel* ch);

// Shared by stream threads and sync groups: error text collected for the main thread.
struct OggErrorText {
    std::string text;
    bool hasError = false;
    void Add(std::mutex& lock, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void Flush(std::mutex& lock, int prefix);
};

class COggThread {
public:
    bool Init(int index, int threadCount, int channelsPerThread);
    void Play(int slot, AudioSound* sound, bool loop, float startSeconds, uint32_t mask);
    void SetPauseBit(int slot, bool paused);
    void Stop(int slot);
    void Seek(int slot, float seconds);
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }
    void FlushErrors();
    void Quit();

    bool started = false;
    int threadIndex = -1;
    std::vector<SOggChannel> channels;

private:
    void Proc();
    void StopChannel(SOggChannel& ch);
    void StartChannel(SOggChannel& ch, bool loop, int seekMs, bool paused);
    void ServiceChannel(SOggChannel& ch, bool loop);
    void SeekChannel(SOggChannel& ch, int ms);
    int FillBuffer(SOggChannel& ch, ALuint buffer, bool loop);
    void ClearBusy(SOggChannel& ch);

    OggErrorText errors_;
    bool quit_ = false;
    std::vector<uint8_t> snapshot_;
    std::mutex lock_;  // "OggMutex"
    std::atomic<bool> running_{false};
    SoundThread thread_;  // last: joined before the rest goes
};

class COggSyncThread {
public:
    bool Init(int groupId, int threadCount, int capacity);
    void Add(int* place, AudioSound* sound, bool loop, float startSeconds, uint32_t mask);
    void RequestPlay();
    void RequestStop();
    void RequestPause();
    void RequestResume();
    bool IsFinished();
    void Quit();

    bool countingAdds = true;
    bool loop = false;
    bool isPlaying = false;
    int capacity = 0;
    int soundsAdded = 0;
    int groupId = -1;
    int64_t positionMark = 0;
    int64_t framesWritten = 0;
    int32_t restartCount = 0;
    ALuint source = 0;
    std::vector<SOggChannel> channels;
    std::mutex lock;  // "OggMutex"

private:
    void Proc();
    int DecodeAndMix(SOggChannel& ch, bool loopIt, int16_t* mix);
    void FillPass(int count, bool loopIt, int16_t* mix);
    void CloseChannel(SOggChannel& ch);

    OggErrorText errors_;
    bool started_ = false;
    bool finished_ = false;
    bool quit_ = false;
    bool stopRequest_ = false, playRequest_ = false, pauseRequest_ = false, resumeRequest_ = false;
    std::vector<int16_t> mix_[2];
    ALuint buffers_[2] = {0, 0};
    int nextMix_ = 0;
    std::atomic<bool> running_{false};
    SoundThread thread_;  // last: joined before the rest goes
};

class COggAudio {
public:
    void Init(int threadCount, int channelCount);
    void Quit();
    void ProbeSound(AudioSound* sound);
    int PlaySound(int channelId, AudioSound* sound, bool loop, float startSeconds, uint32_t mask, int syncGroup);
    void StopSound(int channelId);
    void SeekSound(int channelId, float seconds);
    void PauseSound(int channelId);
    void ResumeSound(int channelId);
    SOggChannel* GetChannel(int channelId, int syncGroup);
    COggThread* GetStreamThread(int channelId, int* slot);
    int CreateSyncGroup(bool loop);
    void DestroySyncGroup(int g);
    void SyncGroupPlay(int g);
    void SyncGroupStop(int g);
    void SyncGroupPause(int g);
    void SyncGroupResume(int g);
    bool SyncGroupIsPlaying(int g);
    float SyncGroupPosition(int g);
    void SetDebugGroup(int g) { debugSyncGroup = g; }
    // The sync-group debug display (overlay bit 0x20).
    void DrawSyncDebug();
    void Update(std::vector<AudioVoice*>& voices);
    COggSyncThread* SyncGroup(int g);
    bool IsStreamBusy(const AudioSound* sound);

    std::vector<COggThread*> threads;
    std::vector<COggSyncThread*> syncGroups;
    int threadCount = 0;
    int totalChannels = 0;
    int debugSyncGroup = -1;
};

// The mixer debug display (overlay bit 0x10); draws nothing without a current context.
void AudioDebug_Draw();
// The overlay's sync-debug hook: hands the drawing to the audio system's Ogg layer.
void Audio_DrawSyncDebug();

// Decodes a whole in-memory Ogg sound into a new mixer buffer; 0 on failure.
ALuint DecompressOgg(AudioSound* sound);
