// Mixes 64 simultaneous voices for one second of 48 kHz output and reports the cost as a fraction of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "runner/sound/QbOpenAL/alcDevice.h"

namespace {

// Renders audio through a manually driven device and measures how long one second of output takes.
// Two buffers feed 64 looping sources, and the loop then pulls blocks straight from the device.
// The device kind must be set before alutInit, because the cast to ALCdevice_manual is unchecked;
// it goes back to Auto after alutExit.
void BM_Mix64VoicesOneSecond(benchmark::State& state) {
    alcSetDeviceKind(ALCDeviceKind::Manual);
    alutInit(nullptr, nullptr);
    auto* dev = static_cast<ALCdevice_manual*>(alutGetDevice());
    // Half the voices mono 44.1 kHz (resampled), half stereo 48 kHz; all looping, spread around the listener.
    std::vector<int16_t> mono(44100), stereo(96000);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(6000 * std::sin(i * 0.03));
    ALuint buf[2];
    alGenBuffers(2, buf);
    // The size is in bytes, two for each 16-bit sample.
    alBufferData(buf[0], AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2), 44100);
    alBufferData(buf[1], AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2), 48000);
    ALuint src[64];
    alGenSources(64, src);
    for (int i = 0; i < 64; ++i) {
        // Even sources take the mono buffer and odd ones the stereo buffer, 32 of each.
        alSourcei(src[i], AL_BUFFER, static_cast<ALint>(buf[i % 2]));
        alSourcei(src[i], AL_LOOPING, 1);
        alSource3f(src[i], AL_POSITION, static_cast<float>(std::cos(i)) * 10.0f, 0.0f, static_cast<float>(std::sin(i)) * 10.0f);
        alSourcef(src[i], AL_GAIN, 0.1f);
        alSourcePlay(src[i]);
    }
    double wall = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // 30 blocks of 1600 frames make 48,000 frames, one second at 48 kHz.
        for (int block = 0; block < 30; ++block) benchmark::DoNotOptimize(dev->Render(1600).data());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Each iteration renders one second, so the mean wall time is already the fraction: 0.05 s
    // means 5% of real time.
    state.counters["fraction_of_real_time"] = wall / static_cast<double>(state.iterations());
    alutExit();
    alcSetDeviceKind(ALCDeviceKind::Auto);
}
BENCHMARK(BM_Mix64VoicesOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
