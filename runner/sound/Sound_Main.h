// Legacy sound layer: its sound table, slots, the small sample back end and the sound_* operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Support_Stream.h"
#include "runner/sound/AudioSystem.h"

struct SoundSample {
    ALuint buffer = 0;
    ALuint sources[4] = {};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float volumeStep = 0.0f;
    int32_t volumeStepsLeft = 0;
};

struct CSound {
    int32_t kind = -1;
    std::string extension;
    std::string fileName;
    std::unique_ptr<CStream> stream;  // the file's bytes, for sounds added from a file
    uint8_t preload = 1;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t handle = -1;
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    int32_t audioIndex = 0;

    void Reset();
    // Takes a slot and loads the sample when the sound has none yet; returns the handle or -1.
    int32_t GetHandle();
    void Prepare();
    // Loads from a file of the save area or the game bundle (sound_add, sound_replace).
    bool LoadFromFile(const std::string& file, int kind, bool preload);
};

// Loading (with the new-audio flag clear).
void Sound_Init(const std::vector<AudioSoundEntry>& entries);
void Wave_Init(const std::vector<AudioBlob>& list);
// The "Sound_Prepare" step: the back end, the sound hardware, the new system and the preloads.
bool Sound_Prepare();
// Per frame, before Audio_Tick, and at the end of the main loop.
void SoundHardware_Tick();
void SoundHardware_Quit();
void Sound_Shutdown();

int Sound_Count();
bool Sound_Exists(int i);
std::string Sound_GetName(int i);
int Sound_Find(const std::string& name);
CSound* Sound_Get(int i);
int Sound_Add(const std::string& file, int kind, bool preload);
bool Sound_Replace(int i, const std::string& file, int kind, bool preload);
bool Sound_Delete(int i);

// The sound_* operations; those taking an index return false when the legacy table has no such sound.
bool Sound_Play(int i, bool loop);
bool Sound_Stop(int i);
void Sound_StopAll();
bool Sound_IsPlaying(int i);
bool Sound_Volume(int i, double volume);
bool Sound_Fade(int i, double volume, int timeMs);
void Sound_GlobalVolume(float volume);
bool Sound_Restore(int i);
bool Sound_Discard(int i);
// Operations without effect here (pan, effects, 3D): prepare the sound so that it has a handle.
bool Sound_Touch(int i);

// Back end state for tests.
SoundSample* Sound_SlotSample(int handle);
