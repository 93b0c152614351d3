// 500 legacy 3D blocks a frame through d3d_draw_block with depth testing on, into a 384 x 216 target:
// the frame time and its share of a 60 Hz frame (16.7 ms; the goal is at most a quarter), and a checksum
// of the presented picture, which a change for speed must leave as it was.
#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// FNV-1a over the rows of the presented frame (low 32 bits, exact as a counter).
double FrameChecksum() {
    const zb::gfx::FrameView f = g_GfxDevice->PresentedFrame();
    uint32_t h = 2166136261u;
    for (int y = 0; f.pixels && y < f.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch);
        for (size_t i = 0; i < size_t(f.width) * 4; ++i) h = (h ^ row[i]) * 16777619u;
    }
    return double(h);
}

// range(0): blocks per frame; range(1): drawing threads (0: one per hardware thread).
void DrawBlocks(benchmark::State& state) {
    const int blocks = int(state.range(0));
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    g_GfxDevice->SetThreadCount(int(state.range(1)));
    GR_Texture_ClearTable();
    static bool registered = false;
    if (!registered) {
        Function_Graphics_Init();
        Function_DisplayBuiltins_Init();
        registered = true;
    }
    Graphics_InitDefaults();
    int32_t start = -1, block = -1, end = -1;
    Function_Find("d3d_start", &start);
    Function_Find("d3d_draw_block", &block);
    Function_Find("d3d_end", &end);
    std::vector<float> v(size_t(blocks) * 4);
    uint32_t seed = 12345;
    for (auto& p : v) {
        seed = seed * 1664525u + 1013904223u;
        p = float(seed >> 8) / float(1 << 24);
    }
    RValue args[9];
    RValue result = RValue_Undefined();
    double seconds = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GR_D3D_StartFrame();
        Function_GetRoutine(start)(result, nullptr, nullptr, 0, args);
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 3);
        for (int i = 0; i < blocks; ++i) {
            const float* r = &v[size_t(4 * i)];
            float x = r[0] * 352, y = r[1] * 184, z = r[2] * 100, s = 8 + r[3] * 24;
            GR_Draw_SetColour(int32_t(seed ^ uint32_t(i) * 2654435761u) & 0xFFFFFF);
            const double a[9] = {x, y, z, x + s, y + s, z + s, -1, 1, 1};
            for (int k = 0; k < 9; ++k) args[k] = RValue_Real(a[k]);
            Function_GetRoutine(block)(result, nullptr, nullptr, 9, args);
        }
        Function_GetRoutine(end)(result, nullptr, nullptr, 0, args);
        GR_D3D_EndFrame(true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    double ms = frames ? seconds * 1000.0 / double(frames) : 0.0;
    state.counters["frame_ms"] = ms;
    state.counters["share_of_16.7ms"] = ms / (1000.0 / 60.0);
    state.counters["blocks_per_frame"] = blocks;
    state.counters["threads"] = double(g_GfxDevice->ThreadCount());
    state.counters["checksum"] = FrameChecksum();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
}

} // namespace

BENCHMARK(DrawBlocks)->Args({500, 1})->Args({500, 0})->UseRealTime()->Unit(benchmark::kMillisecond);
