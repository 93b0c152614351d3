// Tilemaps and tiles: cell words, tileset addressing, direct and general quads with mirror, flip and rotate, culling.
#include "DrawFixture.h"

#include <cstdarg>
#include <memory>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/assets/Room_Data.h"
#include "runner/graphics_api/TBitmap.h"  // with Code_GameData.h: the two bounding-box types no longer clash
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

constexpr uint32_t kA = 0xFFFF0000u;  // tile's top-left pixel
constexpr uint32_t kB = 0xFF00FF00u;  // top-right
constexpr uint32_t kC = 0xFF0000FFu;  // bottom-left
constexpr uint32_t kD = 0xFFFFFFFFu;  // bottom-right
constexpr uint32_t kGrey = 0xFF808080u;

// A 2 x 2 tile of four colours whose top-left pixel is (x0, y0).
uint32_t Quadrant(int x, int y, int x0, int y0) {
    int dx = x - x0, dy = y - y0;
    if (dx < 0 || dy < 0 || dx > 1 || dy > 1) return kGrey;
    return dy == 0 ? (dx == 0 ? kA : kB) : (dx == 0 ? kC : kD);
}

std::vector<CBackground*>& Tilesets() {
    static std::vector<CBackground*> sets;
    return sets;
}
CBackground* LookupTileset(int32_t i) {
    return (i >= 0 && i < int32_t(Tilesets().size())) ? Tilesets()[size_t(i)] : nullptr;
}

using CapturingConsole = consoletest::ConsoleCapture;

struct Tilemaps : DrawTest {
    std::unique_ptr<CBackground> bg;
    std::vector<int32_t> frames;
    TPageEntry item{};
    std::unique_ptr<CTilemap> map;
    std::vector<uint32_t> cells;

    void SetUp() override {
        DrawTest::SetUp();
        g_GR_TilesetLookup = LookupTileset;
        g_TileGlobalMask = 0x7FFFFFFFu;
        bg = std::make_unique<CBackground>();
        Tilesets() = {bg.get()};
        map = std::make_unique<CTilemap>();
        map->tileset = 0;
    }
    void TearDown() override {
        Tilesets().clear();
        g_GR_TilesetLookup = Background_Data;
        g_TileGlobalMask = 0x7FFFFFFFu;
        DrawTest::TearDown();
    }
    // Tiles of tw x th with borders, in `columns` columns; index i draws frame table entry i.
    void Tileset(int tw, int th, int border, int columns, int count, int framesPerTile, std::vector<int32_t> table) {
        int32_t* w = bg->tileWords;
        w[0] = tw, w[1] = th, w[2] = border, w[3] = border, w[4] = columns, w[5] = framesPerTile, w[6] = count;
        frames = std::move(table);
        bg->tileData = reinterpret_cast<const uint8_t*>(frames.data());
    }
    // Own texture: a 4 x 2 image, tile number 1 is the four-colour tile at (2, 0).
    void OwnTextureTileset() {
        bg->textureId = MakePage(4, 2, [](int x, int y) { return Quadrant(x, y, 2, 0); });
        bg->width = 4;
        bg->height = 2;
        Tileset(2, 2, 0, 2, 2, 1, {0, 1});
    }
    void Map(int w, int h, std::vector<uint32_t> c) {
        cells = std::move(c);
        map->width = w;
        map->height = h;
        map->cells = cells.data();
    }
    void ExpectTile(int x, int y, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
        EXPECT_EQ(Px(x, y), tl);
        EXPECT_EQ(Px(x + 1, y), tr);
        EXPECT_EQ(Px(x, y + 1), bl);
        EXPECT_EQ(Px(x + 1, y + 1), br);
    }
};

const GRViewRect kView{0, 0, 32, 32};

} // namespace

TEST(TileCells, PackingAndUnpacking) {
    uint32_t c = TileCell_Make(5, true, false, true);
    EXPECT_EQ(c, 0x50000005u);
    EXPECT_EQ(TileCell_Index(c), 5u);
    EXPECT_TRUE(TileCell_Mirror(c));
    EXPECT_FALSE(TileCell_Flip(c));
    EXPECT_TRUE(TileCell_Rotate(c));
    EXPECT_EQ(TileCell_Make(0x80001, false, true, false), 0x20000001u);  // the index keeps 19 bits
    EXPECT_EQ(TileCell_Index(0x8FFFFFFFu), 0x7FFFFu);                     // bits 19-27 and 31 are not index
}

struct FlagCase {
    const char* name;
    uint32_t flags;
    uint32_t tl, tr, bl, br;
};

// The four-colour tile  A B / C D  under each flag, worked out by hand.
const FlagCase kFlagCases[] = {
    {"plain", 0, kA, kB, kC, kD},
    {"mirror", kTileMirror, kB, kA, kD, kC},
    {"flip", kTileFlip, kC, kD, kA, kB},
    {"rotate clockwise", kTileRotate, kC, kA, kD, kB},
    {"mirror and flip", kTileMirror | kTileFlip, kD, kC, kB, kA},
};

TEST_F(Tilemaps, DirectQuadsOfAnOwnTextureHonourMirrorFlipAndRotate) {
    OwnTextureTileset();
    for (const FlagCase& f : kFlagCases) {
        SCOPED_TRACE(f.name);
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Map(1, 1, {1u | f.flags});
        GR_Tilemap_Draw(kView, nullptr, map.get(), 4, 6, 0);
        ExpectTile(4, 6, f.tl, f.tr, f.bl, f.br);
        EXPECT_EQ(Px(6, 6), kBlack);
        EXPECT_EQ(Px(4, 8), kBlack);
    }
}

TEST_F(Tilemaps, TexturePageItemWithBordersAndSingleTiles) {
    // Page 10 x 4; the tileset item starts at x 2: two columns of (1 + 2 + 1) pixels, tile 1's pixels at (7, 1).
    int32_t page = MakePage(10, 4, [](int x, int y) { return Quadrant(x, y, 7, 1); });
    item = TPageEntry{2, 0, 8, 4, 0, 0, 8, 4, 8, 4, int16_t(page)};
    bg->entry = &item;
    bg->width = 8;
    bg->height = 4;
    Tileset(2, 2, 1, 2, 2, 1, {0, 1});
    Map(2, 1, {1u, 1u | kTileRotate});
    GR_Tilemap_Draw(kView, nullptr, map.get(), 10, 10, 0);
    ExpectTile(10, 10, kA, kB, kC, kD);
    ExpectTile(12, 10, kC, kA, kD, kB);
    GR_Tile_Draw(0, 1u | kTileFlip, 0, 20, 20, 0);
    ExpectTile(20, 20, kC, kD, kA, kB);
}

TEST_F(Tilemaps, CroppedItemGoesThroughTheGeneralDraw) {
    // The item's target is one row shorter than its frame: cropped, so no direct quads. Source and frame sizes
    // are equal (ratios 1); tile 1's pixels are at (5, 1).
    int32_t page = MakePage(8, 4, [](int x, int y) { return Quadrant(x, y, 5, 1); });
    item = TPageEntry{0, 0, 8, 4, 0, 0, 8, 3, 8, 4, int16_t(page)};
    bg->entry = &item;
    bg->width = 8;
    bg->height = 4;
    Tileset(2, 2, 1, 2, 2, 1, {0, 1});
    GRTileset ts;
    ASSERT_TRUE(GR_Tileset_Get(bg.get(), &ts));
    GRTilesetUV uv;
    ASSERT_TRUE(GR_Tileset_GetUV(ts, &uv));
    EXPECT_FALSE(uv.direct);
    for (const FlagCase& f : kFlagCases) {
        SCOPED_TRACE(f.name);
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Map(1, 1, {1u | f.flags});
        GR_Tilemap_Draw(kView, nullptr, map.get(), 4, 6, 0);
        ExpectTile(4, 6, f.tl, f.tr, f.bl, f.br);
    }
}

TEST_F(Tilemaps, UVsOfAnOwnTexture) {
    OwnTextureTileset();
    bg->tileWords[2] = bg->tileWords[3] = 0;
    GRTileset ts;
    ASSERT_TRUE(GR_Tileset_Get(bg.get(), &ts));
    GRTilesetUV uv;
    ASSERT_TRUE(GR_Tileset_GetUV(ts, &uv));
    EXPECT_TRUE(uv.direct);
    EXPECT_FLOAT_EQ(uv.uExtent, 0.5f);
    EXPECT_FLOAT_EQ(uv.vExtent, 1.0f);
    EXPECT_FLOAT_EQ(uv.uStep, 0.5f);
    bg->textureId = 999;  // not a live texture: nothing to draw with
    EXPECT_FALSE(GR_Tileset_GetUV(ts, &uv));
}

TEST_F(Tilemaps, MasksAnimationFramesAndEmptyCellsDrawNothing) {
    OwnTextureTileset();
    Map(1, 1, {1u});
    g_TileGlobalMask = ~1u;  // cell 1 becomes the empty cell
    GR_Tilemap_Draw(kView, nullptr, map.get(), 0, 0, 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    g_TileGlobalMask = 0x7FFFFFFFu;
    map->mask = ~1u;
    GR_Tilemap_Draw(kView, nullptr, map.get(), 0, 0, 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    map->mask = 0x7FFFFFFFu;
    Tileset(2, 2, 0, 2, 2, 2, {0, 0, 1, 0});  // index 1: tile 1 in frame 0, empty in frame 1
    map->animationFrame = 1.5f;
    GR_Tilemap_Draw(kView, nullptr, map.get(), 0, 0, 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    map->animationFrame = 0.0f;
    GR_Tilemap_Draw(kView, nullptr, map.get(), 0, 0, 0);
    EXPECT_EQ(Px(0, 0), kA);
    // An index past the tile count names no frame-table entry and draws nothing.
    Map(1, 1, {7u});
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    GR_Tilemap_Draw(kView, nullptr, map.get(), 0, 0, 0);
    EXPECT_EQ(Px(0, 0), kBlack);
}

TEST_F(Tilemaps, OnlyVisibleCellsAndOnlyDrawnTilesReachTheBatch) {
    OwnTextureTileset();
    // 30 cells in a row at x = -10: the window starts at column 5 and ends with the map.
    std::vector<uint32_t> row(30, 1u);
    for (size_t i = 0; i < row.size(); i += 3) row[i] = 0;  // every third cell empty
    Map(30, 1, row);
    uint64_t before = Primitives();
    GR_Tilemap_Draw(GRViewRect{0, 0, 32, 32}, nullptr, map.get(), -10, 0, 0);
    // Columns 5 ((0 + 10) / 2) to 21 (end column (32 + 10 + 2) / 2 = 22).
    uint64_t drawn = 0;
    for (int c = 5; c < 22; ++c) drawn += row[size_t(c)] ? 1 : 0;
    EXPECT_EQ(Primitives() - before, 2 * drawn);
    EXPECT_EQ(Px(0, 0), kA);  // column 5 at x 0 holds a tile (5 is not a multiple of 3)
}

TEST_F(Tilemaps, LayerOffsetsAndDepth) {
    OwnTextureTileset();
    Map(1, 1, {1u});
    map->x = 3;
    CLayer layer;
    layer.x = 2;
    layer.y = 5;
    GR_Tilemap_Draw(kView, &layer, map.get(), 100, 100, 0);  // the given position is ignored with a layer
    ExpectTile(5, 5, kA, kB, kC, kD);
}

TEST_F(Tilemaps, DrawBuiltinsReportTheirErrors) {
    OwnTextureTileset();
    CapturingConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    std::vector<std::string> shown;
    static std::vector<std::string>* sink;
    sink = &shown;
    ShowErrorFn savedShow = g_CoreServices.showError;
    g_CoreServices.showError = [](const char* text, bool) { sink->push_back(text); };

    RValue r = Call("draw_tile", {R(0), R(1), R(0), R(0)});
    EXPECT_EQ(r.real, -1.0);
    Call("draw_tile", {R(5), R(1), R(0), R(0), R(0)});
    Call("draw_tile", {R(0), R(2), R(0), R(0), R(0)});
    g_TileGlobalMask = 1;  // the index check ignores the masks
    Call("draw_tile", {R(0), R(3), R(0), R(0), R(0)});
    g_TileGlobalMask = 0x7FFFFFFFu;
    Call("draw_tilemap", {R(0), R(0)});
    Call("draw_tilemap", {R(12345), R(0), R(0)});

    ASSERT_EQ(console.lines.size(), 4u);
    EXPECT_EQ(console.lines[0], "draw_tile() - couldn't find specified tilemap\n");
    EXPECT_EQ(console.lines[1], "draw_tile() - tile index outside tile set count\n");
    EXPECT_EQ(console.lines[2], "draw_tile() - tile index outside tile set count\n");
    EXPECT_EQ(console.lines[3], "draw_tilemap() - couldn't find specified tilemap\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "draw_tile() - wrong number of arguments");
    EXPECT_EQ(shown[1], "draw_tilemap() - wrong number of arguments");
    EXPECT_EQ(Px(0, 0), kBlack);

    // A tilemap on a layer of the current room, found by its element id.
    CRoom room;
    GRCurrentRoomFn savedRoom = g_GR_CurrentRoom;
    static CRoom* current;
    current = &room;
    g_GR_CurrentRoom = [] { return current; };
    auto* layer = new CLayer;
    CLayerManager::InsertLayer(&room, layer);
    auto* tm = new CTilemap;
    tm->tileset = 0;
    int32_t id = tm->id = g_IdCounters.nextLayerElement++;
    CLayerManager::AddElementToLayer(&room, layer, tm, true);
    Call("draw_tilemap", {R(id), R(0), R(0)});
    EXPECT_EQ(shown.back(), "draw_tilemap() - tilemap element corrupted");
    uint32_t one = 1;
    tm->cells = &one;
    tm->width = tm->height = 1;
    g_Transform.viewArea = GRArea{0, 0, 32, 32};
    Call("draw_tilemap", {R(id), R(8), R(8)});
    ExpectTile(8, 8, kA, kB, kC, kD);
    Call("draw_tile", {R(0), R(1u | kTileMirror), R(0), R(20), R(20)});
    ExpectTile(20, 20, kB, kA, kD, kC);
    tm->cells = nullptr;
    CLayerManager::FreeRoomLayers(&room);

    g_GR_CurrentRoom = savedRoom;
    g_CoreServices.showError = savedShow;
    g_DebugConsole = saved;
}
