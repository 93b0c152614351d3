// Frames per second and draw calls per frame of 16 x 16 sprites drawn with draw_sprite into a 384 x 216 target,
// with a hash of the frame that must not depend on the number of drawing threads.
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 32-bit FNV-1a of the back buffer's pixels.
uint32_t FrameHash() {
    const zb::gfx::Texture* t = g_GfxDevice->BackBuffer();
    const auto* p = reinterpret_cast<const uint8_t*>(t->Pixels());
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size_t(t->Width()) * size_t(t->Height()) * 4; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// range(0): sprites per frame; range(1): 1 through the built-in registry, 0 the typed entry;
// range(2): drawing threads (0: one per hardware thread).
void DrawSprites(benchmark::State& state) {
    const int sprites = int(state.range(0));
    const bool viaRegistry = state.range(1) != 0;
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    g_GfxDevice->SetThreadCount(int(state.range(2)));
    GR_Texture_ClearTable();
    static bool registered = false;
    if (!registered) {
        Function_Graphics_Init();
        registered = true;
    }
    // A 32 x 32 page holding four 16 x 16 frames; round sprites with transparent corners.
    std::vector<uint32_t> px(32 * 32);
    for (int i = 0; i < 32 * 32; ++i) {
        int dx = i % 16 * 2 - 15, dy = i / 32 % 16 * 2 - 15;
        px[size_t(i)] = dx * dx + dy * dy < 256 ? 0xFF000000u | uint32_t(i) * 0x010203u : 0u;
    }
    int32_t page = GR_Texture_Create(32, 32, reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4);
    TPageEntry items[4];
    for (int f = 0; f < 4; ++f)
        items[f] = TPageEntry{int16_t(f % 2 * 16), int16_t(f / 2 * 16), 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
    int32_t spr = Sprite_New();
    CSprite* s = Sprite_Data(spr);
    s->frameCount = 4;
    s->entries = {&items[0], &items[1], &items[2], &items[3]};
    s->width = s->height = 16;
    s->xOrigin = s->yOrigin = 8;
    s->radius = 12;
    int32_t index = -1;
    Function_Find("draw_sprite", &index);
    TRoutine drawSprite = Function_GetRoutine(index);
    std::vector<float> pos(size_t(sprites) * 2);
    uint32_t seed = 12345;
    for (auto& p : pos) {
        seed = seed * 1664525u + 1013904223u;
        p = float(seed >> 8) / float(1 << 24);
    }
    uint64_t calls = 0, frames = 0;
    RValue args[4];
    RValue result = RValue_Undefined();
    for (auto _ : state) {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        for (int i = 0; i < sprites; ++i) {
            float x = 8 + pos[size_t(2 * i)] * (384 - 16), y = 8 + pos[size_t(2 * i + 1)] * (216 - 16);
            if (viaRegistry) {
                args[0] = RValue_Real(spr);
                args[1] = RValue_Real(i & 3);
                args[2] = RValue_Real(x);
                args[3] = RValue_Real(y);
                drawSprite(result, nullptr, nullptr, 4, args);
            } else {
                F_DrawSprite(nullptr, spr, i & 3, x, y);
            }
        }
        GR_D3D_EndFrame(true);
        calls += g_GRFrameStats.drawCalls;
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_frame"] = frames ? double(calls) / double(frames) : 0.0;
    state.counters["sprites_per_frame"] = sprites;
    state.counters["threads"] = double(g_GfxDevice->ThreadCount());
    state.counters["frame_hash"] = double(FrameHash());
    Sprite_FreeTable();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
}

} // namespace

BENCHMARK(DrawSprites)
    ->Args({20000, 1, 1})
    ->Args({20000, 0, 1})
    ->Args({20000, 0, 2})
    ->Args({20000, 0, 4})
    ->Args({20000, 1, 8})
    ->Args({20000, 0, 8})
    ->Args({20000, 1, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
