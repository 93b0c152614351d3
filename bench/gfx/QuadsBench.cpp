// Frames per second (wall clock: the device draws on several threads) of 16 x 16 textured quads drawn
// through the batcher into a 384 x 216 target.
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Makes a small sprite and a repeatable scatter of positions before timing starts, then in each
// iteration clears the target, writes the quads into the batcher and ends the frame. Both
// benchmarks run the same DrawFrames and differ only in the device kind they choose and the
// arguments they register. QV is written straight into memory the batcher hands out, so its 24
// bytes (three floats, a colour, two floats) must match the stride passed to BatchAllocVerts.
struct QV {
    float x, y, z;
    uint32_t c;
    float u, v;
};

// Draws `quads` sprites per frame; range(1): 0 point sampling, 1 linear; range(2): 1 tinted colour.
void DrawFrames(benchmark::State& state, bool useNull) {
    const int quads = int(state.range(0));
    g_GROptions = GROptions{};
    g_GROptions.device = useNull ? GRDeviceKind::Null : GRDeviceKind::Software;
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    std::vector<uint32_t> px(16 * 16);
    // A round sprite: opaque inside a circle, transparent corners.
    for (int i = 0; i < 256; ++i) {
        // Doubling and subtracting 15 centres the grid on odd offsets from -15 to 15. The corner i
        // = 0 gives 225 + 225 = 450 and stays transparent, while i = 7 gives 1 + 225 = 226 and is
        // opaque.
        int dx = i % 16 * 2 - 15, dy = i / 16 * 2 - 15;
        px[size_t(i)] = dx * dx + dy * dy < 256 ? 0xFF000000u | uint32_t(i) * 0x010203u : 0u;
    }
    DeviceTexture* tex = DeviceTexture_CreateFromPixels(px.data(), 16, 16, nullptr);
    GR_Texture_SetInterpolation(state.range(1) != 0);
    const uint32_t colour = state.range(2) ? 0xC0FF8040u : 0xFFFFFFFFu;
    std::vector<float> pos(size_t(quads) * 2);
    uint32_t seed = 12345;
    for (auto& p : pos) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 fit a float exactly and give 0 up to just under 1. The fixed
        // seed repeats the same layout in each run.
        p = float(seed >> 8) / float(1 << 24);
    }
    uint64_t calls = 0, frames = 0;
    for (auto _ : state) {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        for (int i = 0; i < quads; ++i) {
            // Taking off the sprite's 16 pixels keeps each quad wholly inside the target.
            float x = pos[size_t(2 * i)] * (384 - 16), y = pos[size_t(2 * i + 1)] * (216 - 16);
            auto* v = static_cast<QV*>(BatchAllocVerts(4, tex, 24, 6));
            v[0] = {x, y, 0, colour, 0, 0};
            v[1] = {x + 16, y, 0, colour, 1, 0};
            // Two triangles without indices, so this corner and the first are written twice.
            v[2] = {x + 16, y + 16, 0, colour, 1, 1};
            v[3] = {x + 16, y + 16, 0, colour, 1, 1};
            v[4] = {x, y + 16, 0, colour, 0, 1};
            v[5] = {x, y, 0, colour, 0, 0};
        }
        GR_D3D_EndFrame(true);
        calls += g_GRFrameStats.drawCalls;
        ++frames;
    }
    // A rate divides by the benchmark's measured time: wall time under UseRealTime, otherwise CPU
    // time, as for the null device.
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = frames ? double(calls) / double(frames) : 0.0;
    state.counters["quads_per_frame"] = quads;
    DeviceTexture_Free(tex);
    GR_D3D_Shutdown();
}

void BM_QuadsSoftware(benchmark::State& state) { DrawFrames(state, false); }
void BM_QuadsNullDevice(benchmark::State& state) { DrawFrames(state, true); }

} // namespace

BENCHMARK(BM_QuadsSoftware)
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 0})
    ->Args({20000, 0, 1})
    ->Args({2000, 0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsNullDevice)->Args({20000, 0, 0})->Unit(benchmark::kMillisecond);
