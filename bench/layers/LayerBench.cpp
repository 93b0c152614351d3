// A layered room's step update and draw into a 384 x 216 target: 64 layers, a 250 x 32 tilemap of 16 x 16 tiles
// and 5,000 animated sprite elements, as a share of a 16.7 ms frame; the update alone, and the same content drawn
// without layers, are measured in the same run.
#include "runner/assets/Background_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/function/Layer/Layer_Manager.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

CBackground* s_Tileset = nullptr;
CRoom* s_Room = nullptr;

// A 64 x 32 page: four 16 x 16 sprite frames on the left half, a tile set of eight 16 x 16 tiles on the right.
int32_t MakePage() {
    std::vector<uint32_t> px(64 * 32);
    for (int i = 0; i < 64 * 32; ++i) px[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x010305u;
    return GR_Texture_Create(64, 32, reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4);
}

void BuildRoom(CRoom* room, int32_t sprite) {
    std::vector<CLayer*> layers;
    for (int i = 0; i < 64; ++i) {
        CLayer* l = CLayerManager::NewLayer(room, i * 10, nullptr);
        l->hspeed = 0.25f;
        layers.push_back(l);
    }
    auto* map = new CTilemap;
    map->tileset = 0;
    map->NewCells(250, 32);
    for (int i = 0; i < 250 * 32; ++i) map->cells[i] = uint32_t(i % 7 + 1) | (i % 3 == 0 ? kTileMirror : 0u);
    CLayerManager::AddNewElement(room, layers[32], map, true);
    for (int i = 0; i < 5000; ++i) {
        auto* s = new CLayerSpriteElement;
        s->spriteIndex = sprite;
        s->x = float(i * 37 % 384);
        s->y = float(i * 53 % 216);
        s->imageSpeed = 0.2f;
        s->speedType = 1;
        CLayerManager::AddNewElement(room, layers[size_t(i % 64)], s, true);
    }
}

// The same sprites and tilemap drawn straight, without layers: the baseline of the drawing's cost.
void DrawDirect(CRoom* room) {
    for (CLayer* l = room->layerSet.list.last; l; l = l->previous)
        for (CLayerElement* e = l->first; e; e = e->next) {
            if (e->kind == kLayerSprite) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                Sprite_Draw(Sprite_Data(s->spriteIndex), int32_t(s->imageIndex), s->x + l->x, s->y + l->y, 1, 1, 0,
                            0xFFFFFF, 1);
            } else if (e->kind == kLayerTilemap) {
                GR_Tilemap_Draw(GRViewRect{0, 0, 384, 216}, l, static_cast<CTilemap*>(e), 0, 0, 0);
            }
        }
}

// range(0): 0 updates only, 1 updates and draws the layers, 2 draws the same content straight (baseline).
void LayeredRoom(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    const bool direct = state.range(0) == 2;
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    GR_D3D_Init(nullptr, 384, 216, 0);
    g_GfxDevice->SetThreadCount(1);
    GR_Texture_ClearTable();
    int32_t page = MakePage();
    TPageEntry items[4];
    for (int f = 0; f < 4; ++f)
        items[f] = TPageEntry{int16_t(f % 2 * 16), int16_t(f / 2 * 16), 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
    int32_t spr = Sprite_New();
    CSprite* sp = Sprite_Data(spr);
    sp->frameCount = 4;
    sp->entries = {&items[0], &items[1], &items[2], &items[3]};
    sp->width = sp->height = 16;
    TPageEntry tiles{32, 0, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(page)};
    auto tileset = std::make_unique<CBackground>();
    static const int32_t kFrames[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int32_t words[9] = {16, 16, 0, 0, 2, 1, 8, 0, 0};
    for (int i = 0; i < 9; ++i) tileset->tileWords[i] = words[i];
    tileset->tileData = reinterpret_cast<const uint8_t*>(kFrames);
    tileset->entry = &tiles;
    tileset->width = tileset->height = 32;
    s_Tileset = tileset.get();
    GRTilesetLookupFn savedLookup = g_GR_TilesetLookup;
    g_GR_TilesetLookup = [](int32_t i) { return i == 0 ? s_Tileset : nullptr; };
    auto room = std::make_unique<CRoom>();
    room->width = 4000;
    room->height = 512;
    room->showColour = false;
    s_Room = room.get();
    GRCurrentRoomFn savedRoom = g_GR_CurrentRoom;
    g_GR_CurrentRoom = [] { return s_Room; };
    BuildRoom(room.get(), spr);
    double seconds = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!direct) CLayerManager::UpdateLayers(room.get());
        if (draw) {
            GR_D3D_StartFrame();
            GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
            if (direct) DrawDirect(room.get());
            else GR_Layer_DrawAll(room.get(), GRViewRect{0, 0, 384, 216});
            GR_D3D_EndFrame(true);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        // The layers scroll: keep them within 64 pixels of the start, so that every frame draws about as
        // much however many frames run (unbounded, the content would leave the view after 1,536 frames).
        for (CLayer* l = room->layerSet.list.last; l; l = l->previous)
            if (l->x >= 64) l->x -= 64;
    }
    double perFrame = frames ? seconds / double(frames) : 0;
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["share_of_16.7ms"] = perFrame / 0.0167;
    room.reset();
    g_GR_CurrentRoom = savedRoom;
    g_GR_TilesetLookup = savedLookup;
    Sprite_FreeAll();
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
}

} // namespace

BENCHMARK(LayeredRoom)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
