// Output devices: the device base, the null, SDL, hand-driven and file devices, opening and panning.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/sound/QbOpenAL/al.h"
#include "runner/sound/SoundThread.h"

namespace zb::platform { class AudioOut; }

struct ALCdevice_struct {
    uint32_t format = AL_FORMAT_STEREO16;
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;
    uint32_t updateCount = 1;
    uint32_t listenerMask = 1;
    int32_t speakerCount = 2;
    uint32_t speakerOrder[9] = {};
    float panning[512][9] = {};

    virtual ~ALCdevice_struct() = default;
    virtual void OpenPlayback(const char* name) { (void)name; }
    virtual void ClosePlayback() {}
    virtual void ResetPlayback() {}
    virtual void StartPlayback() {}
    virtual void StopPlayback() {}
    virtual void Spare1() {}
    virtual void Spare2() {}
    virtual void OpenCapture(const char*, int) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void*, int) {}
    virtual int AvailableSamples() { return 0; }
    virtual const char* KindName() const { return "base"; }

    int Channels() const { return AL_FormatChannels(static_cast<ALenum>(format)); }
    int FrameBytes() const { return Channels() * AL_FormatBytes(static_cast<ALenum>(format)); }
};

// Consumes blocks at the real-time rate and discards them.
struct ALCdevice_null : ALCdevice_struct {
    ~ALCdevice_null() override;
    void StartPlayback() override;
    void StopPlayback() override;
    const char* KindName() const override { return "null"; }

private:
    void Run();
    std::mutex threadLock_;
    std::atomic<bool> stop_{false};
    std::vector<uint8_t> block_;
    SoundThread thread_;
};

// Plays through the platform audio output; the mixer fills whole blocks under the context lock.
struct ALCdevice_sdl : ALCdevice_struct {
    ALCdevice_sdl();
    ~ALCdevice_sdl() override;
    void OpenPlayback(const char* name) override;
    void ClosePlayback() override;
    void ResetPlayback() override;
    void StartPlayback() override;
    void StopPlayback() override;
    const char* KindName() const override { return "sdl"; }
    const std::string& DeviceName() const { return name_; }

    // Copies mixed frames into the platform's request, mixing new blocks as needed.
    void Fill(int16_t* out, int frames);

private:
    bool driverUp_ = false;
    std::string name_;
    std::unique_ptr<zb::platform::AudioOut> out_;
    std::vector<uint8_t> block_;
    uint32_t blockUsed_ = 0;   // frames of block_ already handed out
    uint32_t blockFrames_ = 0; // frames mixed into block_
};

// Mixes only when a caller asks: no thread, time from the sound clock (tests drive both).
struct ALCdevice_manual : ALCdevice_struct {
    const char* KindName() const override { return "manual"; }
    // Mixes and advances `frames` frames (one pass) and returns the output samples of that pass.
    const std::vector<int16_t>& Render(uint32_t frames);
    // Renders `count` whole blocks of the update size, appending every sample to `all`.
    void RenderBlocks(int count, std::vector<int16_t>* all);

protected:
    virtual void Deliver(const int16_t*, uint32_t) {}
    std::vector<int16_t> last_;
};

// A hand-driven device that also writes every rendered sample to a 16-bit stereo WAV file.
struct ALCdevice_file : ALCdevice_manual {
    explicit ALCdevice_file(std::string path) : path_(std::move(path)) {}
    ~ALCdevice_file() override;
    void OpenPlayback(const char* name) override;
    void ClosePlayback() override;
    const char* KindName() const override { return "file"; }

protected:
    void Deliver(const int16_t* samples, uint32_t frames) override;

private:
    void PatchHeader();
    std::string path_;
    FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
};

// What alcOpenDevice makes: the platform output falling back to null, or one named kind.
enum class ALCDeviceKind { Auto, Null, Manual, File };
void alcSetDeviceKind(ALCDeviceKind kind, const std::string& filePath = std::string());

ALCdevice_struct* alcOpenDevice(const char* name);
bool alcCloseDevice(ALCdevice_struct* device);
void alcGetIntegerv(ALCdevice_struct* device, ALenum param, ALsizei size, ALint* out);
const char* alcGetString(ALCdevice_struct* device, ALenum param);
ALCdevice_struct* alcCaptureOpenDevice(const char* name, ALuint frequency, ALenum format, ALsizei bufferSize);
bool alcCaptureCloseDevice(ALCdevice_struct* device);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
void alcCaptureSamples(ALCdevice_struct* device, void* buffer, ALsizei count);

bool alutInit(int* argc, char** argv);
bool alutExit();
void ALu_InitPanning(ALCdevice_struct* device);
bool GetConfigValueBool(const char* block, const char* key, bool def);
const char* GetConfigValue(const char* block, const char* key, const char* def);

// Mixing (the mix pass writes a block, the advance pass moves the sources on).
void ALu_MixData(ALCdevice_struct* device, void* out, uint32_t frames);
void ALu_AdvanceSources(ALCdevice_struct* device, uint32_t frames);
// Source frames per output frame in 14-bit fixed point, at most kALuMaxStep (1,024 frames: a pitch
// of 256 over data at four times the device rate), so that no pitch can overflow the step.
constexpr int32_t kALuMaxStep = 1024 * 16384;
int32_t ALu_SourceStep(const ALbuffer_struct* buffer, const ALsource_struct* source, const ALCdevice_struct* device);
void ALu_CalcSourceGains(const ALsource_struct* s, const ALCcontext_struct* ctx, const ALCdevice_struct* d,
                         float gain, float* out);
float ALu_StereoSpread(int outChannels, int sourceChannel, int position);
void ALu_RampMix(int sc, const float* src, int oc, float* dst, const float* cur, const float* tgt, int rampLength,
                 int first, int n);
int64_t ALu_GetLastMixTime();
void ALu_SetLastMixTime(int64_t micros);
ALCdevice_struct* alutGetDevice();
