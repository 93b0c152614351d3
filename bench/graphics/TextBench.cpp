// Time per frame of 2,000 characters of a sprite font drawn with draw_text into a 384 x 216 software target on one
// thread, against the same 2,000 glyph frames drawn one by one through the sprite drawer.
#include "runner/assets/Asset_Services.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kColumns = 50, kRows = 40, kGlyphW = 6, kGlyphH = 5;

// 64 glyph frames of 6 x 5 on a 48 x 40 page, each with its own pattern; a font over the characters 32..95.
struct FontScene {
    std::vector<TPageEntry> items;
    int32_t sprite = -1;
    int32_t font = -1;
    std::string text;

    FontScene() {
        g_GROptions = GROptions{};
        g_Display = GRDisplay{};
        GR_D3D_Init(nullptr, 384, 216, 0);
        g_GfxDevice->SetThreadCount(1);
        GR_Texture_ClearTable();
        std::vector<uint32_t> px(48 * 40);
        for (int i = 0; i < 48 * 40; ++i) px[size_t(i)] = (i * 7 % 5) ? 0xFFFFFFFFu : 0u;
        int32_t page = GR_Texture_Create(48, 40, reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4);
        items.resize(64);
        for (int f = 0; f < 64; ++f)
            items[size_t(f)] = TPageEntry{int16_t(f % 8 * kGlyphW), int16_t(f / 8 * kGlyphH), kGlyphW, kGlyphH, 0, 0,
                                          kGlyphW, kGlyphH, kGlyphW, kGlyphH, int16_t(page)};
        sprite = Sprite_New();
        CSprite* s = Sprite_Data(sprite);
        s->frameCount = 64;
        for (auto& it : items) s->entries.push_back(&it);
        s->width = kGlyphW;
        s->height = kGlyphH;
        s->radius = 4;
        g_AssetServices.fontFromSprite = Font_CreateFromSprite;
        g_AssetServices.fontDelete = Font_DeleteObject;
        Font_Init();
        font = Font_AddSprite(sprite, 32, false, 1);
        for (int r = 0; r < kRows; ++r) {
            if (r) text += '#';
            for (int c = 0; c < kColumns; ++c) text += char(33 + (r * 7 + c * 3) % 63);  // no spaces: all drawn
        }
        GR_Text_SetFont(font);
        GR_Draw_SetColour(0xFFFFFF);
        GR_Draw_SetAlpha(1.0f);
    }
    ~FontScene() {
        Font_Init();
        GR_Text_Reset();
        Sprite_FreeTable();
        GR_Texture_FreeAll();
        GR_D3D_Shutdown();
    }
};

void Report(benchmark::State& state, uint64_t frames) {
    state.counters["characters_per_frame"] = kColumns * kRows;
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void DrawTextFrame(benchmark::State& state) {
    FontScene scene;
    uint64_t frames = 0;
    for (auto _ : state) {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        GR_Text_Draw(4, 4, scene.text.c_str(), -1, -1);
        GR_D3D_EndFrame(true);
        ++frames;
    }
    Report(state, frames);
}

// The baseline: the same glyph frames at the same places, placed by hand.
void DrawGlyphSpritesFrame(benchmark::State& state) {
    FontScene scene;
    CSprite* s = Sprite_Data(scene.sprite);
    uint64_t frames = 0;
    for (auto _ : state) {
        GR_D3D_StartFrame();
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                Sprite_Draw(s, 1 + (r * 7 + c * 3) % 63, float(4 + c * (kGlyphW + 1)), float(4 + r * kGlyphH), 1, 1,
                            0, 0xFFFFFF, 1.0f);
        GR_D3D_EndFrame(true);
        ++frames;
    }
    Report(state, frames);
}

} // namespace

BENCHMARK(DrawTextFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DrawGlyphSpritesFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
