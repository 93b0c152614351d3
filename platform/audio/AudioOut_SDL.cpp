// SDL2 implementation of the audio output stream.
#include "platform/audio/AudioOut.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zb::platform {
namespace {

// Successful AudioOut_Init calls not yet matched by AudioOut_Quit; a failed one adds nothing.
int g_initCount = 0;

// SDL holds a raw pointer to this object as the callback's user data, so it must stay at one
// address until the device is closed.
class SdlAudioOut final : public AudioOut {
public:
    SdlAudioOut(SDL_AudioDeviceID id, std::string name, AudioOutSpec spec, AudioFillFn fill, void* user)
        : id_(id), name_(std::move(name)), spec_(spec), fill_(fill), user_(user) {}
    ~SdlAudioOut() override {
        Stop();
        SDL_CloseAudioDevice(id_);
    }
    // SDL opens devices paused, so the fill function isn't called before this.
    void Start() override { SDL_PauseAudioDevice(id_, 0); }
    void Stop() override {
        SDL_PauseAudioDevice(id_, 1);
        // Taking the device lock waits for a callback in progress.
        SDL_LockAudioDevice(id_);
        SDL_UnlockAudioDevice(id_);
    }
    std::string Name() const override { return name_; }
    AudioOutSpec Spec() const override { return spec_; }

    static void Callback(void* self, Uint8* stream, int len) {
        auto* out = static_cast<SdlAudioOut*>(self);
        // Two bytes per 16-bit sample: in stereo a frame is 4 bytes, so a buffer of 6400 bytes
        // asks for 1600 frames.
        int frameBytes = out->spec_.channels * 2;
        out->fill_(out->user_, reinterpret_cast<int16_t*>(stream), len / frameBytes);
    }
    void SetId(SDL_AudioDeviceID id) { id_ = id; }

private:
    SDL_AudioDeviceID id_;
    std::string name_;
    AudioOutSpec spec_;
    AudioFillFn fill_;
    void* user_;
};

}  // namespace

bool AudioOut_Init(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    ++g_initCount;
    return true;
}

namespace {
// The driver's playback devices, the system's default one first when the driver can name it.
std::vector<std::string> AudioOut_ListDevices() {
    std::vector<std::string> names;
    // SDL returns -1 when it can't list the devices; the loop then adds nothing.
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* n = SDL_GetAudioDeviceName(i, 0);
        names.push_back(n ? n : "");
    }
#if SDL_VERSION_ATLEAST(2, 24, 0)
    char* def = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&def, &spec, 0) == 0 && def) {
        auto it = std::find(names.begin(), names.end(), std::string(def));
        // Moves the default to the front and keeps the order of the rest: A, B, C with default C
        // becomes C, A, B.
        if (it != names.end()) std::rotate(names.begin(), it, it + 1);
        SDL_free(def);
    }
#endif
    return names;
}
}  // namespace

int AudioOut_DeviceCount() { return static_cast<int>(AudioOut_ListDevices().size()); }

std::string AudioOut_DeviceName(int index) {
    // The list is read afresh on each call, so an index may mean another device after one is
    // plugged in or removed.
    std::vector<std::string> names = AudioOut_ListDevices();
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : "";
}

std::unique_ptr<AudioOut> AudioOut_Open(const std::string& name, const AudioOutSpec& spec,
                                        AudioFillFn fill, void* user, std::string* why) {
    // Created before the device exists because SDL needs its address; the id follows through
    // SetId.
    auto out = std::make_unique<SdlAudioOut>(0, name.empty() ? "default" : name, spec, fill, user);
    SDL_AudioSpec want{};
    want.freq = spec.frequency;
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(spec.channels);
    want.samples = static_cast<Uint16>(spec.frames);
    want.callback = &SdlAudioOut::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts where the hardware differs and the
    // callback still gets the requested layout.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        // Copied before `out` is destroyed on return, as its destructor makes further SDL calls
        // that can replace the error text.
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    out->SetId(id);
    return out;
}

void AudioOut_Quit() {
    // The first test keeps surplus calls from taking the count below zero.
    if (g_initCount > 0 && --g_initCount == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace zb::platform
