// Audio output stream: an SDL2 playback device that asks a callback for 16-bit interleaved frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zb::platform {

// Called on the device's own thread with room for `frames` frames.
using AudioFillFn = void (*)(void* user, int16_t* out, int frames);

struct AudioOutSpec {
    int frequency = 48000;
    int channels = 2;
    int frames = 1600;  // preferred frames per callback
};

class AudioOut {
public:
    virtual ~AudioOut() = default;
    // Starts the device thread calling the fill function.
    virtual void Start() = 0;
    // Stops calling the fill function; returns once no call is running.
    virtual void Stop() = 0;
    virtual std::string Name() const = 0;
    virtual AudioOutSpec Spec() const = 0;
};

// True when the audio driver can be brought up; otherwise `why` says what failed.
bool AudioOut_Init(std::string* why);
// Number of playback devices the driver lists, the system default first (a driver may list none).
int AudioOut_DeviceCount();
std::string AudioOut_DeviceName(int index);
// Opens the named device (empty: the default one) with exactly the given format.
std::unique_ptr<AudioOut> AudioOut_Open(const std::string& name, const AudioOutSpec& spec,
                                        AudioFillFn fill, void* user, std::string* why);
// Releases the driver once no device is open.
void AudioOut_Quit();

}  // namespace zb::platform
