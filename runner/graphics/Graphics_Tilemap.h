// Tilemaps and single tiles: cell words, tileset addressing and drawing through the vertex batcher.
#pragma once

#include <cstdint>

#include "runner/graphics/Graphics_Room.h"

class CBackground;
struct CLayer;
struct CTilemap;
struct DeviceTexture;

// Cell word bits.
constexpr uint32_t kTileIndexMask = 0x7FFFFu;
constexpr uint32_t kTileMirror = 0x10000000u;
constexpr uint32_t kTileFlip = 0x20000000u;
constexpr uint32_t kTileRotate = 0x40000000u;

inline uint32_t TileCell_Make(uint32_t index, bool mirror, bool flip, bool rotate) {
    return (index & kTileIndexMask) | (mirror ? kTileMirror : 0u) | (flip ? kTileFlip : 0u) |
           (rotate ? kTileRotate : 0u);
}
inline uint32_t TileCell_Index(uint32_t cell) { return cell & kTileIndexMask; }
inline bool TileCell_Mirror(uint32_t cell) { return (cell & kTileMirror) != 0; }
inline bool TileCell_Flip(uint32_t cell) { return (cell & kTileFlip) != 0; }
inline bool TileCell_Rotate(uint32_t cell) { return (cell & kTileRotate) != 0; }

// The tile-set data of a background: tile-set words 6-11, 12, 14, 15 and the frame table from word 16.
struct GRTileset {
    CBackground* background = nullptr;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t frameTime = 0;  // microseconds
    const int32_t* frames = nullptr;  // tileCount x framesPerTile tile numbers
};
// False when the background has no usable tile-set data.
bool GR_Tileset_Get(CBackground* background, GRTileset* out);
// The tile number of a cell index in a frame (already reduced to 0 .. framesPerTile - 1); 0 draws nothing.
int32_t GR_Tileset_TileNumber(const GRTileset& ts, uint32_t index, int32_t frame);

// Texture addressing of a tileset.
struct GRTilesetUV {
    DeviceTexture* texture = nullptr;
    float u0 = 0, v0 = 0;        // first tile's top-left, border included
    float uStep = 0, vStep = 0;  // from one tile column or row to the next
    float uExtent = 0, vExtent = 0;
    float ratioX = 1, ratioY = 1;
    bool direct = false;
};
// False when the tileset has no texture to draw with.
bool GR_Tileset_GetUV(const GRTileset& ts, GRTilesetUV* out);

// The background a tileset index names (the background table; tests may point it elsewhere).
using GRTilesetLookupFn = CBackground* (*)(int32_t index);
extern GRTilesetLookupFn g_GR_TilesetLookup;

// A tilemap for one view: with a layer at its offsets and the current 2D depth, else at (x, y, z).
void GR_Tilemap_Draw(const GRViewRect& view, const CLayer* layer, const CTilemap* map, float x, float y, float z);
// One tile of a tileset (tile data masked by the global tile mask).
void GR_Tile_Draw(int32_t tileset, uint32_t data, int32_t frame, float x, float y, float z);
