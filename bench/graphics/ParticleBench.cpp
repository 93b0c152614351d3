// 10,000 particles updated and drawn a frame into a 384 x 216 target, as a share of a 16.7 ms frame.
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A system kept at 10,000 live particles by a stream of 100 a step over the whole target, each living 100 steps.
int32_t MakeSteadySystem() {
    // Google Benchmark may call the function several times, so each set-up starts from an empty
    // particle state.
    Particle_FreeAll();
    int32_t t = ParticleType_Create();
    ParticleType_SetShape(t, 1);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0.001f, 0.02f);
    ParticleType_SetSpeed(t, 0.5f, 2.0f, -0.01f, 0.2f);
    ParticleType_SetDirection(t, 0, 360, 1, 10);
    ParticleType_SetGravity(t, 0.02f, 270);
    ParticleType_SetColour2(t, 0x2080FF, 0xFF8020);
    ParticleType_SetAlpha3(t, 0.2f, 1, 0);
    // Equal bounds give each particle the same life, so once the stream has run that long, deaths
    // balance births.
    ParticleType_SetLife(t, 100, 100);
    int32_t s = ParticleSystem_Create(-1, true);
    int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 0, 384, 0, 216, 0, 0);
    ParticleEmitter_Stream(s, e, t, 100);
    // Runs the stream up to its steady level before timing: 100 steps of 100 particles make
    // 10,000.
    for (int i = 0; i < 100; ++i) ParticleSystem_Update(s);
    return s;
}

// range(0): 1 draws each frame too, 0 updates only.
void Particles10k(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    // One drawing thread keeps the result from depending on the number of cores.
    g_GfxDevice->SetThreadCount(1);
    int32_t s = MakeSteadySystem();
    double seconds = 0, count = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        // This clock covers the clear, update, draw and end of frame; the particle count below is
        // left out of it.
        auto start = std::chrono::steady_clock::now();
        if (draw) {
            GR_D3D_StartFrame();
            GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
        }
        ParticleSystem_Update(s);
        if (draw) {
            ParticleSystem_Draw(s);
            GR_D3D_EndFrame(true);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        count += ParticleSystem_ParticleCount(s);
        ++frames;
    }
    double perFrame = frames ? seconds / double(frames) : 0;
    // The average over the frames, which shows whether the population really held near 10,000
    // during the run.
    state.counters["particles"] = frames ? count / double(frames) : 0;
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    // Both values are in seconds: 0.00167 s a frame gives a share of 0.1.
    state.counters["share_of_16.7ms"] = perFrame / 0.0167;
    Particle_Shutdown();
    GR_D3D_Shutdown();
}

} // namespace

// The run with 0 never starts a frame, so the difference between the two runs is the cost of
// clearing, drawing and presenting.
BENCHMARK(Particles10k)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
