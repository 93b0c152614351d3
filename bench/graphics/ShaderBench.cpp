// The 384 x 216 application surface drawn to a 1536 x 864 window with sha_bloom, against the same draw
// without a shader in the same run, and the water's overlay through sha_water, by number of drawing threads.
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

// A room-like picture: a dark backdrop with a few hundred coloured blocks, some bright.
void FillSurface(int32_t surface) {
    GR_Surface_SetTarget(0, surface);
    GR_D3D_Clear(0xFF201008u, 1.0f, 0, 1);
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        float x = float(next() % 384), y = float(next() % 216), w = float(4 + next() % 40), h = float(4 + next() % 24);
        GR_Draw_SetColour(int32_t(next() & 0xFFFFFF));
        GR_Draw_Rectangle(x, y, x + w, y + h, false);
    }
    BatchFlush();
    GR_Surface_ResetTarget();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// range(0): drawing threads. Each iteration draws the surface once plainly and once through sha_bloom.
void BloomToWindow(benchmark::State& state) {
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 1536, 864, 0);
    g_GfxDevice->SetThreadCount(int(state.range(0)));
    GR_Texture_ClearTable();
    Graphics_InitDefaults();
    int32_t app = GR_Surface_Create(384, 216, -1);
    FillSurface(app);
    const char* const sources[8] = {"", "", "", "", "", "", "vs", "ps"};
    int32_t bloom = Shader_Add("sha_bloom", 1, sources);
    Shader_Compile(Shader_Data(bloom));
    double plain = 0, shaded = 0;
    for (auto _ : state) {
        GR_D3D_StartFrame();
        auto t0 = Clock::now();
        GR_DrawApplicationSurface(app, 0, 0, 1536, 864, false, true);
        auto t1 = Clock::now();
        F_ShaderSet(bloom);
        GR_DrawApplicationSurface(app, 0, 0, 1536, 864, false, true);
        F_ShaderReset();
        auto t2 = Clock::now();
        GR_D3D_EndFrame(false);
        plain += Ms(t1 - t0);
        shaded += Ms(t2 - t1);
    }
    double n = double(state.iterations());
    state.counters["plain_ms"] = plain / n;
    state.counters["bloom_ms"] = shaded / n;
    state.counters["ratio"] = plain > 0 ? shaded / plain : 0.0;
    state.counters["threads"] = double(g_GfxDevice->ThreadCount());
    Shader_Clear();
    GR_Surface_FreeAll();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
}

// range(0): drawing threads. The water's frame: the lower part of the 384 x 216 application surface copied
// to a 384 x 216 overlay through sha_water, blending off, as the water object draws it every frame.
void WaterOverlay(benchmark::State& state) {
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    g_GfxDevice->SetThreadCount(int(state.range(0)));
    GR_Texture_ClearTable();
    Graphics_InitDefaults();
    int32_t app = GR_Surface_Create(384, 216, -1);
    int32_t overlay = GR_Surface_Create(384, 216, -1);
    FillSurface(app);
    const char* const sources[8] = {"", "", "", "", "", "", "vs", "ps"};
    int32_t water = Shader_Add("sha_water", 1, sources);
    Shader_Compile(Shader_Data(water));
    const float line = 40;  // the surface line in view coordinates
    float move = 0;
    for (auto _ : state) {
        GR_D3D_StartFrame();
        GR_Surface_SetTarget(0, overlay);
        F_ShaderSet(water);
        move += 1;
        Shader_SetUniformF(0, 1, &move);
        g_States.SetRenderState(12, 0);
        GR_Surface_DrawPart(app, 0, line, 384, 216 - line, 0, line, 1, 1, 0xFFFFFF, 1);
        g_States.SetRenderState(12, 1);
        F_ShaderReset();
        GR_Surface_ResetTarget();
        GR_D3D_EndFrame(false);
    }
    state.counters["threads"] = double(g_GfxDevice->ThreadCount());
    Shader_Clear();
    GR_Surface_FreeAll();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
}

} // namespace

BENCHMARK(WaterOverlay)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BloomToWindow)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
