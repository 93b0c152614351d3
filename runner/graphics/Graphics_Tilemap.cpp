// Tilemap and tile drawing: direct quads culled to the view where the tileset is a regular grid, else general draws.
#include "runner/graphics/Graphics_Tilemap.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Transforms.h"

// Draws whole tilemaps and single tiles as textured quads. Both draw functions fetch the tile-set
// data, work out its texture addressing, and turn a masked cell word and a frame into a tile
// number, where 0 means nothing to draw. If the addressing is direct, the quads are written
// straight into batcher memory; otherwise each tile goes through Background_DrawGeneral. The
// background comes through this replaceable pointer, and a null result simply ends the draw.
GRTilesetLookupFn g_GR_TilesetLookup = Background_Data;

namespace {

struct TileVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The batcher is told a literal stride of 24, so a change of layout must change those calls too.
static_assert(sizeof(TileVertex) == 24, "tile vertex is 24 bytes");

struct UV {
    float u, v;
};

// Texture corners TL, TR, BL, BR of a tile number, after mirror, flip and rotate.
void TileCorners(const GRTilesetUV& a, int32_t columns, int32_t tile, uint32_t cell, UV out[4]) {
    // Tile 10 in a sheet of 8 columns is column 2, row 1.
    int32_t column = tile % columns, row = tile / columns;
    float l = a.u0 + float(column) * a.uStep, t = a.v0 + float(row) * a.vStep;
    float r = l + a.uExtent, b = t + a.vExtent;
    out[0] = {l, t};
    out[1] = {r, t};
    out[2] = {l, b};
    out[3] = {r, b};
    // Mirror and flip come before the rotation; rotating first would make them act on the wrong
    // axes.
    if (TileCell_Mirror(cell)) {
        std::swap(out[0], out[1]);
        std::swap(out[2], out[3]);
    }
    if (TileCell_Flip(cell)) {
        std::swap(out[0], out[2]);
        std::swap(out[1], out[3]);
    }
    if (TileCell_Rotate(cell)) {
        // A quarter turn clockwise: the bottom-left texel corner moves to the top left. The copies
        // are needed because the corners are overwritten one by one.
        UV tl = out[0], tr = out[1], bl = out[2], br = out[3];
        out[0] = bl;
        out[1] = tl;
        out[3] = tr;
        out[2] = br;
    }
}

// Six vertices: TL, TR, BL, BL, TR, BR.
void WriteQuad(TileVertex* v, float px, float py, float w, float h, float z, const UV c[4]) {
    const float xs[4] = {px, px + w, px, px + w}, ys[4] = {py, py, py + h, py + h};
    // Two triangles that share the edge from top right to bottom left.
    static const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        int k = order[i];
        v[i] = {xs[k], ys[k], z, 0xFFFFFFFFu, c[k].u, c[k].v};
    }
}

// A tile through the background's general draw, placed so that after mirror, flip and rotation it covers its cell.
void DrawGeneralTile(const GRTileset& ts, const GRTilesetUV& a, int32_t tile, uint32_t cell, float cellX,
                     float cellY) {
    int32_t column = tile % ts.columns, row = tile / ts.columns;
    // Each tile has a border on both sides, so width 16 with border 2 repeats every 20 pixels and
    // column 3 starts at 62, before scaling by the ratio.
    float left = float(column * (2 * ts.borderX + ts.tileWidth)) * a.ratioX + float(ts.borderX) * a.ratioX;
    float top = float(row * (2 * ts.borderY + ts.tileHeight)) * a.ratioY + float(ts.borderY) * a.ratioY;
    float w = float(ts.tileWidth) * a.ratioX, h = float(ts.tileHeight) * a.ratioY;
    float sx = TileCell_Mirror(cell) ? -1.0f : 1.0f, sy = TileCell_Flip(cell) ? -1.0f : 1.0f;
    bool rotate = TileCell_Rotate(cell);
    float cx = float(ts.tileWidth) / 2.0f, cy = float(ts.tileHeight) / 2.0f;
    // A negative scale draws backwards from the anchor, so the anchor moves to the opposite edge:
    // mirrored at width 16 it is cellX + 16. With the clockwise turn the tile's top left lands at
    // the cell's top right, so an unflipped tile of height 16 is also anchored at cellX + 16.
    float ax = rotate ? cellX + cy + cy * sy : cellX + cx - cx * sx;
    float ay = rotate ? cellY + cx - cx * sx : cellY + cy - cy * sy;
    // Dividing by the ratios undoes the scaling of the source rectangle, so the tile keeps its
    // nominal size on screen.
    Background_DrawGeneral(ts.background, left, top, w, h, ax, ay, sx / a.ratioX, sy / a.ratioY,
                           rotate ? -90.0f : 0.0f, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
}

// Remainder in 0 to n - 1 for a positive n; -1 with n = 4 gives 3 where % alone gives -1.
int32_t FloorMod(int32_t a, int32_t n) {
    int32_t m = a % n;
    return m < 0 ? m + n : m;
}

} // namespace

// Fills the output even when it returns false, so the result must be tested. The checks for
// positive values are what let the drawing code divide by the tile size, the column count and the
// frame count.
bool GR_Tileset_Get(CBackground* b, GRTileset* out) {
    if (!b || !out) return false;
    GRTileset ts;
    ts.background = b;
    ts.tileWidth = b->tileWords[0];
    ts.tileHeight = b->tileWords[1];
    ts.borderX = b->tileWords[2];
    ts.borderY = b->tileWords[3];
    ts.columns = b->tileWords[4];
    ts.framesPerTile = b->tileWords[5];
    ts.tileCount = b->tileWords[6];
    ts.frameTime = b->tileWords[8];
    // Points into the background's own data, so the tileset is usable only as long as that data
    // stays in place.
    ts.frames = reinterpret_cast<const int32_t*>(b->tileData);
    *out = ts;
    return ts.tileWidth > 0 && ts.tileHeight > 0 && ts.columns > 0 && ts.framesPerTile > 0 && ts.tileCount > 0 &&
           ts.frames;
}

int32_t GR_Tileset_TileNumber(const GRTileset& ts, uint32_t index, int32_t frame) {
    // Index 0 is the empty cell. Out-of-range indices and frames also give 0, which keeps the
    // table read in bounds; with 4 frames per tile, index 3 in frame 2 reads entry 14.
    if (index == 0 || index >= uint32_t(ts.tileCount) || frame < 0 || frame >= ts.framesPerTile) return 0;
    int32_t tile = ts.frames[size_t(index) * size_t(ts.framesPerTile) + size_t(frame)];
    return tile > 0 ? tile : 0;
}

// There are three outcomes: false when there is no page or a size is not positive, true with
// direct set when tiles form an even grid in the texture, and true without direct when only the
// texture and ratios are filled and the general draw must be used.
bool GR_Tileset_GetUV(const GRTileset& ts, GRTilesetUV* out) {
    *out = GRTilesetUV{};
    CBackground* b = ts.background;
    if (!b) return false;
    if (!b->entry) {
        TexturePage* p = GR_Texture_Page(b->textureId);
        if (!p || b->width <= 0 || b->height <= 0) return false;
        out->texture = p->texture;
        out->uExtent = float(ts.tileWidth) / float(b->width);
        out->vExtent = float(ts.tileHeight) / float(b->height);
        out->u0 = float(ts.borderX) / float(b->width);
        out->v0 = float(ts.borderY) / float(b->height);
        // A step spans the tile and both borders: in a 256 pixel texture, tile 16 with border 2
        // gives an extent of 16/256 and a step of 20/256.
        out->uStep = 2.0f * out->u0 + out->uExtent;
        out->vStep = 2.0f * out->v0 + out->vExtent;
        out->direct = true;
        return true;
    }
    const TPageEntry* e = b->entry;
    TexturePage* p = GR_Texture_Page(e->tp);
    if (!p || e->oWidth <= 0 || e->oHeight <= 0) return false;
    out->texture = p->texture;
    // Below 1 when the item is stored smaller than its original size; 512 for 1024 gives 0.5, and
    // tile sizes and borders shrink with it.
    out->ratioX = float(e->w) / float(e->oWidth);
    out->ratioY = float(e->h) / float(e->oHeight);
    bool cropped = e->xOffset != 0 || e->yOffset != 0 || e->cropWidth != e->oWidth || e->cropHeight != e->oHeight;
    // With trimmed edges the grid no longer starts at the item's corner, so the direct fields stay
    // at zero.
    if (cropped) return true;
    out->uExtent = float(ts.tileWidth) * p->texelW * out->ratioX;
    out->vExtent = float(ts.tileHeight) * p->texelH * out->ratioY;
    float bu = float(ts.borderX) * p->texelW * out->ratioX, bv = float(ts.borderY) * p->texelH * out->ratioY;
    out->u0 = float(e->x) * p->texelW + bu;
    out->v0 = float(e->y) * p->texelH + bv;
    out->uStep = 2.0f * bu + out->uExtent;
    out->vStep = 2.0f * bv + out->vExtent;
    out->direct = true;
    return true;
}

void GR_Tilemap_Draw(const GRViewRect& view, const CLayer* layer, const CTilemap* map, float x, float y, float z) {
    if (!map || !map->cells || map->width <= 0 || map->height <= 0) return;
    GRTileset ts;
    if (!GR_Tileset_Get(g_GR_TilesetLookup(map->tileset), &ts)) return;
    GRTilesetUV uv;
    if (!GR_Tileset_GetUV(ts, &uv)) return;
    // A layer overrides the position and depth passed in.
    if (layer) {
        x = map->x + layer->x;
        y = map->y + layer->y;
        z = g_Transform.depth;
    }
    int32_t frame = int32_t(map->animationFrame);
    // Negative frames become 0 here, whereas GR_Tile_Draw wraps them round.
    frame = frame < 0 ? 0 : frame % ts.framesPerTile;
    // The mask covers the whole cell word, so it can clear index bits as well as mirror, flip and
    // rotate.
    uint32_t mask = map->mask & g_TileGlobalMask;
    const float tw = float(ts.tileWidth), th = float(ts.tileHeight);

    // This path visits the whole map and does no culling against the view.
    if (!uv.direct) {
        for (int32_t row = 0; row < map->height; ++row)
            for (int32_t col = 0; col < map->width; ++col) {
                uint32_t cell = map->cells[size_t(row) * size_t(map->width) + size_t(col)] & mask;
                int32_t tile = GR_Tileset_TileNumber(ts, TileCell_Index(cell), frame);
                if (tile) DrawGeneralTile(ts, uv, tile, cell, x + float(col) * tw, y + float(row) * th);
            }
        return;
    }

    const int32_t largest = BatchMaxVerts() / 6;
    // Whole pixels serve the culling only; the vertices below keep the fractional position.
    const int32_t ix = int32_t(x), iy = int32_t(y);
    int32_t col0 = std::clamp((view.left - ix) / ts.tileWidth, 0, map->width);
    // The extra tile width makes the end exclusive yet keeps a partly visible last column: at x =
    // 0 with width 32, a view from 100 to 420 gives columns 3 to 13.
    int32_t col1 = std::clamp((view.right - ix + ts.tileWidth) / ts.tileWidth, 0, map->width);
    int32_t row0 = std::clamp((view.top - iy) / ts.tileHeight, 0, map->height);
    int32_t row1 = std::clamp((view.bottom - iy + ts.tileHeight) / ts.tileHeight, 0, map->height);
    if (col1 <= col0 || row1 <= row0) return;
    // Counts the cells still to visit, the current one included. The loop header lowers it for
    // empty cells too, so it is an upper bound on the tiles left.
    int64_t remaining = int64_t(col1 - col0) * int64_t(row1 - row0);
    TileVertex* out = nullptr;
    int32_t available = 0;
    for (int32_t row = row0; row < row1; ++row)
        for (int32_t col = col0; col < col1; ++col, --remaining) {
            uint32_t cell = map->cells[size_t(row) * size_t(map->width) + size_t(col)] & mask;
            int32_t tile = GR_Tileset_TileNumber(ts, TileCell_Index(cell), frame);
            if (!tile) continue;
            if (available == 0) {
                // Vertices are reserved only when a tile needs them, so an empty area never
                // touches the batcher. One reservation is limited to what a batch holds, and
                // larger maps take several.
                available = int32_t(std::min<int64_t>(largest, remaining));
                out = static_cast<TileVertex*>(BatchAllocVerts(4, uv.texture, 24, available * 6));
                if (!out) return;
            }
            UV c[4];
            TileCorners(uv, ts.columns, tile, cell, c);
            WriteQuad(out, x + float(col) * tw, y + float(row) * th, tw, th, z, c);
            out += 6;
            --available;
        }
    // Only the last reservation can have a rest, left by empty cells; 10 reserved tiles with 7
    // drawn give back 18 vertices.
    if (available > 0) BatchUnallocVerts(available * 6);
}

void GR_Tile_Draw(int32_t tileset, uint32_t data, int32_t frame, float x, float y, float z) {
    GRTileset ts;
    if (!GR_Tileset_Get(g_GR_TilesetLookup(tileset), &ts)) return;
    GRTilesetUV uv;
    if (!GR_Tileset_GetUV(ts, &uv)) return;
    data &= g_TileGlobalMask;
    // The frame must be wrapped first, since GR_Tileset_TileNumber answers 0 for one out of range.
    int32_t tile = GR_Tileset_TileNumber(ts, TileCell_Index(data), FloorMod(frame, ts.framesPerTile));
    if (!tile) return;
    if (!uv.direct) {
        DrawGeneralTile(ts, uv, tile, data, x, y);
        return;
    }
    auto* v = static_cast<TileVertex*>(BatchAllocVerts(4, uv.texture, 24, 6));
    if (!v) return;
    UV c[4];
    TileCorners(uv, ts.columns, tile, data, c);
    WriteQuad(v, x, y, float(ts.tileWidth), float(ts.tileHeight), z, c);
}
