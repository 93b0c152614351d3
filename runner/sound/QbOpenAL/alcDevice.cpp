// Output devices, device opening and closing, the panning table and the sound hardware start and stop.
#include "runner/sound/QbOpenAL/alcDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioOut.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Read when alcOpenDevice runs, so a new kind has no effect on a device that is already open.
ALCDeviceKind g_kind = ALCDeviceKind::Auto;
std::string g_filePath;
bool g_alutStarted = false;
ALCcontext_struct* g_alutContext = nullptr;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Mixes one block into `out`, or silence when no context is current.
void MixBlock(ALCdevice_struct* d, void* out, uint32_t frames) {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    if (!ctx) {
        // Writes zero samples over the whole block, so old contents of the buffer are not played.
        memset(out, 0, static_cast<size_t>(frames) * static_cast<size_t>(d->FrameBytes()));
        return;
    }
    // Held across both calls, so a source cannot be stopped or changed by another thread between
    // mixing its samples and moving its position past them.
    std::lock_guard<std::recursive_mutex> lock(ctx->lock);
    ALu_MixData(d, out, frames);
    ALu_AdvanceSources(d, frames);
}

// Stores the low byte first whatever the host's byte order, as the WAV header requires.
void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// ---- Null device ----

ALCdevice_null::~ALCdevice_null() { StopPlayback(); }

void ALCdevice_null::StartPlayback() {
    // Starting and stopping share this lock, so two threads cannot do both at once.
    std::lock_guard<std::mutex> g(threadLock_);
    // A second start while the thread exists does nothing.
    if (thread_.handle) return;
    // Must be reset before the thread starts, or after an earlier stop Run would return at once.
    stop_ = false;
    // Without its thread the device stays open and silent: nothing is mixed.
    if (!thread_.Run([this] { Run(); }, 1))
        Audio_Host().showError("Error " + std::to_string(thread_.lastError) +
                               " creating the audio mixer thread; sounds will not play");
}

void ALCdevice_null::StopPlayback() {
    std::lock_guard<std::mutex> g(threadLock_);
    // Set before the wait below, as Run leaves its loops only when it sees this flag.
    stop_ = true;
    // Called from the device's own thread (an error that ends the program while mixing) it only asks to stop.
    if (!thread_.IsCurrent()) thread_.WaitForExit();
}

void ALCdevice_null::Run() {
    block_.assign(static_cast<size_t>(updateSize) * static_cast<size_t>(FrameBytes()), 0);
    int64_t start = Sound_TimeNowMicros();
    while (!stop_) {
        // Turns elapsed time into frames owed: 10 ms at 44100 Hz is 10000 * 44100 / 1000000 = 441.
        int64_t due = (Sound_TimeNowMicros() - start) * static_cast<int64_t>(frequency) / 1000000;
        // Less than a full block is owed, so give up the processor briefly instead of spinning.
        if (due < static_cast<int64_t>(updateSize)) {
            SleepMs(1);
            continue;
        }
        // Catches up after a late wake-up. If 2500 frames are due with an update size of 1024, two
        // blocks are mixed and 452 frames stay owed.
        while (due >= static_cast<int64_t>(updateSize) && !stop_) {
            ALu_MixData(this, block_.data(), updateSize);
            ALu_AdvanceSources(this, updateSize);
            due -= updateSize;
            // The start time moves on by the length of the block rather than jumping to the
            // present, so the remainder counts towards the next one. A block of 1024 frames at
            // 44100 Hz moves it 23219 microseconds.
            start += static_cast<int64_t>(updateSize) * 1000000 / static_cast<int64_t>(frequency);
        }
    }
}

// ---- Platform output device ----

ALCdevice_sdl::ALCdevice_sdl() { updateCount = 4; }

// Playback stops before the output is released, because the platform's callback uses this object.
// After alcCloseDevice has already closed the device, the second close finds nothing left to do.
ALCdevice_sdl::~ALCdevice_sdl() {
    StopPlayback();
    ClosePlayback();
}

namespace {
// The platform takes a plain function and a user pointer; this turns the pointer back into the
// device it was given in OpenPlayback.
void SdlFill(void* user, int16_t* out, int frames) { static_cast<ALCdevice_sdl*>(user)->Fill(out, frames); }
}  // namespace

void ALCdevice_sdl::OpenPlayback(const char* name) {
    std::string why;
    if (!zb::platform::AudioOut_Init(&why)) {
        Sound_Log("No audio output devices found.  Will fallback to use dummy output.\n");
        // OpenPlayback returns nothing, so the error word is how alcOpenDevice learns that it must
        // fall back.
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    // Remembered so that ClosePlayback shuts the platform audio down only if it came up, even when
    // opening the output fails afterwards.
    driverUp_ = true;
    std::string chosen;
    int count = zb::platform::AudioOut_DeviceCount();
    if (name) {
        for (int i = 0; i < count && chosen.empty(); ++i)
            if (zb::platform::AudioOut_DeviceName(i) == name) chosen = name;
        // A name that matches no device selects the first one listed. With no name, or an empty
        // list, chosen stays empty.
        if (chosen.empty() && count > 0) {
            std::string first = zb::platform::AudioOut_DeviceName(0);
            Sound_Log("Unable to find output device \"%s\" defaulting to \"%s\"\n", name, first.c_str());
            chosen = first;
        }
    }
    zb::platform::AudioOutSpec spec;
    spec.frequency = static_cast<int>(frequency);
    spec.channels = Channels();
    spec.frames = 1024;  // a power of two suits every driver; Fill mixes whole blocks of the update size
    out_ = zb::platform::AudioOut_Open(chosen, spec, &SdlFill, this, &why);
    if (!out_) {
        Sound_Log("Unable to create DirectSound device for device \"%s\"\n", chosen.empty() ? "default" : chosen.c_str());
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    name_ = out_->Name();
}

void ALCdevice_sdl::ClosePlayback() {
    // The output goes before the platform audio that it was opened from is shut down.
    out_.reset();
    if (driverUp_) {
        zb::platform::AudioOut_Quit();
        driverUp_ = false;
    }
}

void ALCdevice_sdl::ResetPlayback() {
    if (!out_) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    block_.assign(static_cast<size_t>(updateSize) * static_cast<size_t>(FrameBytes()), 0);
    // Equal counters mark the block as used up, so the first Fill mixes a new one.
    blockUsed_ = blockFrames_ = 0;
}

void ALCdevice_sdl::StartPlayback() {
    if (out_) out_->Start();
}

void ALCdevice_sdl::StopPlayback() {
    if (out_) out_->Stop();
}

// Fits the platform's request size to the mixer's fixed block size by keeping the unused part
// between calls. With an update size of 800 and a request for 1024 frames, it copies 800, mixes
// again, copies 224 and leaves 576 for next time.
void ALCdevice_sdl::Fill(int16_t* out, int frames) {
    const int ch = Channels();
    while (frames > 0) {
        if (blockUsed_ >= blockFrames_) {
            MixBlock(this, block_.data(), updateSize);
            blockFrames_ = updateSize;
            blockUsed_ = 0;
        }
        uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(frames), blockFrames_ - blockUsed_);
        // Offsets and lengths here are in bytes, while out moves on in samples, which is frames
        // times channels.
        memcpy(out, block_.data() + static_cast<size_t>(blockUsed_) * FrameBytes(), static_cast<size_t>(n) * FrameBytes());
        out += static_cast<size_t>(n) * ch;
        frames -= static_cast<int>(n);
        blockUsed_ += n;
    }
}

// ---- Hand-driven and file devices ----

const std::vector<int16_t>& ALCdevice_manual::Render(uint32_t frames) {
    // Callers receive a reference to this vector, so the next Render overwrites what they see;
    // copy it to keep it.
    last_.assign(static_cast<size_t>(frames) * static_cast<size_t>(Channels()), 0);
    MixBlock(this, last_.data(), frames);
    Deliver(last_.data(), frames);
    return last_;
}

void ALCdevice_manual::RenderBlocks(int count, std::vector<int16_t>* all) {
    for (int i = 0; i < count; ++i) {
        const auto& s = Render(updateSize);
        // Appended at once because the next pass reuses the same samples. Passing null still moves
        // the sources forward.
        if (all) all->insert(all->end(), s.begin(), s.end());
    }
}

ALCdevice_file::~ALCdevice_file() { ClosePlayback(); }

void ALCdevice_file::OpenPlayback(const char*) {
    file_ = fopen(path_.c_str(), "wb");
    if (!file_) {
        Sound_Log("Unable to create audio output device for device \"%s\"\n", path_.c_str());
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    dataBytes_ = 0;
    // Written now with a data size of zero to reserve the first 44 bytes; ClosePlayback writes it
    // again with the real size.
    PatchHeader();
}

void ALCdevice_file::PatchHeader() {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    uint32_t channels = static_cast<uint32_t>(Channels());
    // Samples are 16-bit, so a frame is two bytes per channel: 4 for stereo.
    uint32_t align = channels * 2;
    // The RIFF size field holds 36 + data in 32 bits. The cap keeps that sum from wrapping when
    // more has been written than a WAV header can express.
    uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    WriteLE32(h + 4, 36 + data);
    h[22] = static_cast<uint8_t>(channels);
    WriteLE32(h + 24, frequency);
    WriteLE32(h + 28, frequency * align);
    h[32] = static_cast<uint8_t>(align);
    h[34] = 16;
    memcpy(h + 36, "data", 4);
    WriteLE32(h + 40, data);
    fseek(file_, 0, SEEK_SET);
    fwrite(h, 1, sizeof h, file_);
    // Returns to the end so that the next samples are appended instead of overwriting the start of
    // the data.
    fseek(file_, 0, SEEK_END);
}

void ALCdevice_file::Deliver(const int16_t* samples, uint32_t frames) {
    if (!file_) return;
    size_t n = static_cast<size_t>(frames) * static_cast<size_t>(Channels());
    for (size_t i = 0; i < n; ++i) {
        // The low byte goes first, so the file is little-endian on any host.
        uint8_t b[2] = {static_cast<uint8_t>(samples[i]), static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8)};
        fwrite(b, 1, 2, file_);
    }
    dataBytes_ += n * 2;
}

void ALCdevice_file::ClosePlayback() {
    if (!file_) return;
    // Must come before fclose, and after the last Deliver so that dataBytes_ is final.
    PatchHeader();
    fclose(file_);
    // Makes a second close harmless: alcCloseDevice closes the file and the destructor then calls
    // this again.
    file_ = nullptr;
}

// ---- Opening and closing ----

void alcSetDeviceKind(ALCDeviceKind kind, const std::string& filePath) {
    g_kind = kind;
    g_filePath = filePath;
}

namespace {
// Every device is opened under the name "null", which names no output device.
constexpr const char* kOpenName = "null";

// Opens the device and then starts it. The panning table and the mixing block must be ready first,
// because mixing may begin as soon as StartPlayback is called. Errors are not examined here.
ALCdevice_struct* StartDevice(ALCdevice_struct* d) {
    d->OpenPlayback(kOpenName);
    ALu_InitPanning(d);
    d->ResetPlayback();
    d->StartPlayback();
    return d;
}
}  // namespace

ALCdevice_struct* alcOpenDevice(const char*) {
    switch (g_kind) {
        case ALCDeviceKind::Null: return StartDevice(new ALCdevice_null());
        case ALCDeviceKind::Manual: return StartDevice(new ALCdevice_manual());
        case ALCDeviceKind::File: return StartDevice(new ALCdevice_file(g_filePath));
        case ALCDeviceKind::Auto: break;
    }
    auto* d = new ALCdevice_sdl();
    // Discards any earlier error, so that the check after OpenPlayback sees only what opening
    // reported.
    alGetError();
    d->OpenPlayback(kOpenName);
    bool ok = alGetError() == AL_NO_ERROR;
    // Each step runs only if the one before it left no error, and alGetError clears the word each
    // time.
    if (ok) { ALu_InitPanning(d); ok = alGetError() == AL_NO_ERROR; }
    if (ok) { d->ResetPlayback(); ok = alGetError() == AL_NO_ERROR; }
    if (ok) { d->StartPlayback(); ok = alGetError() == AL_NO_ERROR; }
    if (ok) return d;
    // The destructor stops and closes whatever part of the device had been opened.
    delete d;
    Sound_Log("Could not initialize audio output device.  Falling back to use dummy output.\n");
    // With no usable output the program still gets a device, one that mixes on a timer and plays
    // nothing, so sounds keep advancing.
    return StartDevice(new ALCdevice_null());
}

bool alcCloseDevice(ALCdevice_struct* device) {
    if (!device) return false;
    // Mixing has to end before the output is closed and the object deleted.
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    return true;
}

void alcGetIntegerv(ALCdevice_struct* device, ALenum param, ALsizei size, ALint* out) {
    if (param == ALC_CAPTURE_SAMPLES) {
        // Other requests, or missing arguments, leave *out unchanged.
        if (out && size >= 1 && device) *out = device->AvailableSamples();
        return;
    }
    Sound_Log("QbOpenAl alcGetIntegerv currently does not support parameter %d\n", param);
}

const char* alcGetString(ALCdevice_struct* device, ALenum param) {
    if (param == ALC_CAPTURE_DEVICE_SPECIFIER) {
        if (!device) return "\0";
        Sound_Log("QbOpenAl alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    }
    if (param == ALC_DEVICE_SPECIFIER) return device ? "QbOpenAL Device" : nullptr;
    Sound_Log("QbOpenAl alcGetIntegerv currently does not support parameter %d\n", param);
    return nullptr;
}

// Recording devices are not offered, so callers get null; the capture calls below accept null and
// do nothing with it.
ALCdevice_struct* alcCaptureOpenDevice(const char*, ALuint, ALenum, ALsizei) { return nullptr; }

bool alcCaptureCloseDevice(ALCdevice_struct* device) {
    if (device) {
        device->StopCapture();
        device->CloseCapture();
    }
    return true;
}
void alcCaptureStart(ALCdevice_struct* device) { if (device) device->StartCapture(); }
void alcCaptureStop(ALCdevice_struct* device) { if (device) device->StopCapture(); }
void alcCaptureSamples(ALCdevice_struct* device, void* buffer, ALsizei count) {
    if (device) device->CaptureSamples(buffer, count);
}

// No settings are looked up: both functions hand back the caller's default.
bool GetConfigValueBool(const char*, const char*, bool def) { return def; }
const char* GetConfigValue(const char*, const char*, const char* def) { return def; }

// Fills a table of 512 directions around the listener, with a gain per output channel for each. A
// direction is shared between the two speakers on either side of it.
void ALu_InitPanning(ALCdevice_struct* d) {
    constexpr float kPi = 3.14159265358979323846f;
    float angles[9] = {};
    int count = 2;
    d->speakerCount = 2;
    d->speakerOrder[0] = 0;  // front-left
    d->speakerOrder[1] = 1;  // front-right
    // Speaker directions in radians: 90 degrees to the left and 90 to the right, with 0 straight
    // ahead.
    angles[0] = -1.5707964f;
    angles[1] = 1.5707964f;
    (void)GetConfigValueBool(nullptr, "scalemix", false);
    const char* layout = GetConfigValue(nullptr, "layout", "");
    (void)layout;  // no layout text: the angles above stand, already sorted
    for (int k = 0; k < 512; ++k) {
        float* e = d->panning[k];
        for (int c = 0; c < 9; ++c) e[c] = 0.0f;
        if (count == 1) {
            e[d->speakerOrder[0]] = 1.0f;
            continue;
        }
        float th;
        float fk = static_cast<float>(k);
        // Each run of 128 entries covers a quarter turn. Entry 64 gives atan(64 / 64), 45 degrees,
        // and entries 192, 320 and 448 give 135, -135 and -45. k stays below the upper end of its
        // quarter, so no divisor is zero.
        if (k < 128) th = std::atan(fk / (128.0f - fk));
        else if (k < 256) th = std::atan((fk - 128.0f) / (256.0f - fk)) + kPi / 2.0f;
        else if (k < 384) th = std::atan((fk - 256.0f) / (384.0f - fk)) - kPi;
        else th = std::atan((fk - 384.0f) / (512.0f - fk)) - kPi / 2.0f;
        bool done = false;
        for (int s = 0; s + 1 < count; ++s) {
            if (angles[s] <= th && th < angles[s + 1]) {
                // Scales the place between the two speakers to a quarter circle, so the squares of
                // the two gains add up to 1 and loudness stays even. Straight ahead gives an angle
                // of 45 degrees and about 0.707 on both sides.
                float a = (kPi / 2.0f) * (th - angles[s]) / (angles[s + 1] - angles[s]);
                e[d->speakerOrder[s]] = std::cos(a);
                e[d->speakerOrder[s + 1]] = std::sin(a);
                done = true;
                break;
            }
        }
        // What remains is the arc behind the listener, from the last speaker round to the first.
        // Entry 256 is -180 degrees, which becomes 180 after adding a full turn; that is halfway
        // along the arc, so both speakers get about 0.707.
        if (!done) {
            int last = count - 1;
            if (th < angles[0]) th += 2.0f * kPi;
            float a = (kPi / 2.0f) * (th - angles[last]) / (2.0f * kPi + angles[0] - angles[last]);
            e[d->speakerOrder[last]] = std::cos(a);
            e[d->speakerOrder[0]] = std::sin(a);
        }
    }
}

namespace {
// A program may exit with the device still playing: its thread (or the platform's) is stopped and
// joined here, before the static state it mixes from is destroyed. Registered after that state, so run first.
void StopDeviceAtExit() {
    // Gives null once alutExit has run, so a program that shut down its sound has nothing left to
    // stop.
    ALCdevice_struct* device = g_alutStarted ? alutGetDevice() : nullptr;
    if (device) device->StopPlayback();
}
}  // namespace

bool alutInit(int* argc, char** argv) {
    // A second start without alutExit is refused, and argc and argv must be given both or neither.
    if (g_alutStarted || ((argc == nullptr) != (argv == nullptr))) return false;
    // A static local is set up once, so the exit hook is registered a single time however often
    // sound is started and stopped.
    static const bool exitHookSet = std::atexit(StopDeviceAtExit) == 0;
    (void)exitHookSet;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    ALCcontext_struct* ctx = alcCreateContext(device, nullptr);
    if (!ctx) {
        alcCloseDevice(device);
        return false;
    }
    if (!alcMakeContextCurrent(ctx)) {
        // A failed start is undone in reverse order, context first and then device.
        alcDestroyContext(ctx);
        alcCloseDevice(device);
        return false;
    }
    g_alutContext = ctx;
    g_alutStarted = true;
    return true;
}

bool alutExit() {
    if (!g_alutStarted) return false;
    alcMakeContextCurrent(nullptr);
    // The device is closed, which ends its mixing, before the context it mixed from is destroyed.
    // alutGetDevice reads the device through g_alutContext, so that pointer must still be valid
    // here.
    alcCloseDevice(alutGetDevice());
    alcDestroyContext(g_alutContext);
    g_alutContext = nullptr;
    g_alutStarted = false;
    return true;
}

// The device the sound hardware start made, for tests and the debug display.
ALCdevice_struct* alutGetDevice() { return g_alutContext ? g_alutContext->device : nullptr; }
