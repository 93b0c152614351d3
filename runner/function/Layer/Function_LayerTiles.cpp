// Tilemap and tile built-ins: tile words, the tile masks, tilemap elements and their cells, tile elements.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "runner/assets/Background_Main.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Layer/Layer_Builtins.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/graphics_api/ColourConvert.h"

namespace layerfn {

namespace {

using namespace CLayerManager;

// Clears r before the assignment replaces its contents. The tilemap_set pair answers through this
// with true or false, where the other built-ins here answer with a number.
void SetBool(RValue& r, bool v) {
    RValue_Clear(&r);
    r = RValue_Bool(v);
}

// Reads 64 bits and keeps the low 32, so a word arrives intact whether the script holds it as
// signed or unsigned: -1 and 4294967295 both become 0xFFFFFFFF.
uint32_t WordArg(RValue* args, int32_t argc, int32_t i) { return uint32_t(Arg_GetInt64(args, argc, i)); }

// Tile-set words of a tilemap's tile set: 0 tile width, 1 tile height, 6 tile count.
struct TileSize {
    int32_t tileWidth = 0, tileHeight = 0;
};

// The tile set of a tilemap; false when it does not exist or its tiles have no size.
bool TilesetOf(const CTilemap* map, TileSize* out) {
    // The look-up is a function pointer that may be unset; that case counts as a missing tile set.
    CBackground* b = g_GR_TilesetLookup ? g_GR_TilesetLookup(map->tileset) : nullptr;
    if (!b) return false;
    out->tileWidth = b->tileWords[0];
    out->tileHeight = b->tileWords[1];
    // CellUnder divides by these sizes, so callers must stop when this returns false. A tile set
    // with a zero width still fills out but is refused here.
    return out->tileWidth > 0 && out->tileHeight > 0;
}

// A word may be stored when the tile set is missing or its masked index is below the tile count.
bool IndexFits(const CTilemap* map, uint32_t word) {
    CBackground* b = g_GR_TilesetLookup ? g_GR_TilesetLookup(map->tileset) : nullptr;
    if (!b) return true;
    // The index is cut by the map's own mask, the global mask and the index bits before it is
    // compared, so changing either mask can change which words are accepted. With a tile count of
    // 16, masked index 15 fits and 16 does not. A negative count is raised to 0 before the
    // unsigned cast, which would otherwise turn it into a huge limit.
    return (word & map->mask & g_TileGlobalMask & kTileIndexMask) < uint32_t(std::max(b->tileWords[6], 0));
}

// Argument 0 is taken as the element and must be a tilemap. The result can be null, so callers
// test it before use.
CTilemap* MapArg(RValue* args, int32_t argc) { return ElementArg<CTilemap>(args, argc, 0, kLayerTilemap); }
CLayerTileElement* TileArg(RValue* args, int32_t argc) { return ElementArg<CLayerTileElement>(args, argc, 0, kLayerTile); }

// A tilemap that lies on a layer, with the layer.
CTilemap* MapOnLayer(RValue* args, int32_t argc, CLayer** layer) {
    // The layer is tested after the look-up, so callers start their pointer at null. Pixel
    // look-ups need it because the layer's offset is part of a cell's position.
    CTilemap* m = ElementArg<CTilemap>(args, argc, 0, kLayerTilemap, layer);
    return (m && *layer) ? m : nullptr;
}

// ---------------------------------------------------------------- tile words

uint32_t Flag(uint32_t w, uint32_t bit, double flag) { return flag > 0.5 ? (w | bit) : (w & ~bit); }

// Clears only the index bits. The flag bits and the rest of the word come back unchanged.
LAYER_BUILTIN(F_TileSetEmpty) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("tile_set_empty() - wrong number of arguments");
    // The cast to int32_t makes a word with its top bit set come back negative. WordArg turns that
    // negative number into the same 32 bits when the script passes it on.
    SetReal(result, int32_t(WordArg(args, argc, 0) & ~kTileIndexMask));
}
LAYER_BUILTIN(F_TileSetIndex) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("tile_set_index() - wrong number of arguments");
    // Argument 0 is the word that supplies everything outside the index bits, and argument 1 is
    // the new index.
    SetReal(result, int32_t(WordArg(args, argc, 1) | (WordArg(args, argc, 0) & ~kTileIndexMask)));
}

// Argument 1 is the switch, read as a real and compared with 0.5 by Flag: 1 sets the bit, while
// 0.5 and 0 clear it. The other bits of the word pass through.
#define FLAG_SET(fn, name, bit)                                                                      \
    LAYER_BUILTIN(fn) {                                                                              \
        SetReal(result, -1);                                                                         \
        if (argc != 2) return ShowErr(name "() - wrong number of arguments");                        \
        SetReal(result, int32_t(Flag(WordArg(args, argc, 0), bit, Arg_GetReal(args, argc, 1))));    \
    }
// The value expression is expanded after w is declared, so each use below can refer to w. The
// message is passed whole, not built from a name as in FLAG_SET.
#define WORD_GET(fn, message, value)                                   \
    LAYER_BUILTIN(fn) {                                                \
        SetReal(result, -1);                                           \
        if (argc != 1) return ShowErr(message);                        \
        uint32_t w = WordArg(args, argc, 0);                           \
        SetReal(result, value);                                        \
    }

// The setters return a changed word and touch no map; the script has to store the result with
// tilemap_set. The getters test bit 28 for mirror, 29 for flip and 30 for rotate, so 0x20000005
// gives flip 1, mirror 0 and rotate 0.
FLAG_SET(F_TileSetFlip, "tile_set_flip", kTileFlip)
FLAG_SET(F_TileSetMirror, "tile_set_mirror", kTileMirror)
FLAG_SET(F_TileSetRotate, "tile_set_rotate", kTileRotate)
WORD_GET(F_TileGetEmpty, "tilemap_tile_get_empty() - wrong number of arguments", (w & kTileIndexMask) == 0 ? 1 : 0)
WORD_GET(F_TileGetIndex, "tilemap_tile_get_index() - wrong number of arguments", w & kTileIndexMask)
WORD_GET(F_TileGetFlip, "tilemap_tile_get_flip() - wrong number of arguments", (w >> 29) & 1)
WORD_GET(F_TileGetMirror, "tilemap_tile_get_mirror() - wrong number of arguments", (w >> 28) & 1)
WORD_GET(F_TileGetRotate, "tilemap_tile_get_rotate() - wrong number of arguments", (w >> 30) & 1)

LAYER_BUILTIN(F_SetGlobalMask) {
    // The result stays -1 even when the mask is stored, so it does not tell success from failure.
    SetReal(result, -1);
    if (argc != 1) return ShowErr("tilemap_set_global_mask() - wrong number of arguments");
    // One mask shared by all tilemaps. IndexFits combines it with each map's own mask; words
    // already in cells are not rewritten.
    g_TileGlobalMask = Arg_GetUInt32(args, argc, 0);
}
// Converting the unsigned value straight to double keeps large masks positive: 0xFFFFFFFF reads
// back as 4294967295.
LAYER_BUILTIN(F_GetGlobalMask) { SetReal(result, double(g_TileGlobalMask)); }

// ---------------------------------------------------------------- tilemap elements

LAYER_BUILTIN(F_TilemapCreate) {
    // The failure value is set first, so every early return below leaves -1 in the result. The
    // other built-ins follow the same pattern with their own default.
    SetReal(result, -1);
    if (argc != 6) return ShowErr("layer_tilemap_create() - wrong number of arguments");
    // The target room need not be the current room, which is why the comparison with g_CurrentRoom
    // is passed on when the element is added.
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return Console("layer_tilemap_create() - could not find specified layer in current room\n");
    auto* m = new CTilemap;
    m->x = Arg_GetFloat(args, argc, 1);
    m->y = Arg_GetFloat(args, argc, 2);
    m->tileset = Arg_GetInt32(args, argc, 3);
    // Negative sizes become 0 before cells are requested, so the later size_t arithmetic never
    // sees a negative extent.
    m->width = std::max(Arg_GetInt32(args, argc, 4), 0);
    m->height = std::max(Arg_GetInt32(args, argc, 5), 0);
    // The cells are set up before the element is added to the layer, so the map has its size and
    // storage by the time the room can reach it.
    m->NewCells(m->width, m->height);
    SetReal(result, AddNewElement(room, l, m, room == g_CurrentRoom));
}

LAYER_BUILTIN(F_TilemapDestroy) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_tilemap_destroy() - wrong number of arguments");
    // The result is still -1 after a removal; scripts have to ask layer_tilemap_exists to learn
    // the outcome.
    RemoveElementById(GetTargetRoom(), Arg_GetInt32(args, argc, 0), true, false);
}

LAYER_BUILTIN(F_TilemapGetId) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_tilemap_get_id() - wrong number of arguments");
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    if (!l) return Console("layer_tilemap_get_id() - specified tilemap not found\n");
    // The tilemap is found through the layer's own name: the element wanted is the one named like
    // its layer. A layer without a name gives -1.
    CLayerElement* e = l->hasName ? GetElementByName(l, l->name.c_str()) : nullptr;
    // An element with the right name but another kind also leaves -1.
    if (e && e->kind == kLayerTilemap) SetReal(result, e->id);
}

LAYER_BUILTIN(F_TilemapExists) {
    SetReal(result, 0);
    if (argc != 2) return ShowErr("layer_tilemap_exists() - wrong number of arguments");
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    if (!l) return Console("layer_tilemap_exists() - specified tilemap not found\n");
    // Argument 1 is an element id, searched for within the given layer only. An id on another
    // layer, or one of another kind, gives 0.
    CLayerElement* e = GetElementFromLayer(l, Arg_GetInt32(args, argc, 1));
    if (e && e->kind == kLayerTilemap) SetReal(result, 1);
}

// The statement runs with m and args in scope, and only when the map was found. A missing map is
// passed over without a message, and the result is -1 in both cases.
#define MAP_SET(fn, name, stmt)                                               \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, -1);                                                  \
        if (argc != 2) return ShowErr(name "() - wrong number of arguments"); \
        if (CTilemap* m = MapArg(args, argc)) stmt;                           \
    }
// The value is evaluated only after m is known to be non-null; otherwise the result stays -1.
#define MAP_GET(fn, name, value)                                              \
    LAYER_BUILTIN(fn) {                                                       \
        SetReal(result, -1);                                                  \
        if (argc != 1) return ShowErr(name "() - wrong number of arguments"); \
        if (CTilemap* m = MapArg(args, argc)) SetReal(result, value);         \
    }

// Changing the tile set leaves the cells alone. Words stored under the old set stay, and only
// later tilemap_set calls are checked against the new tile count. The x and y here are relative to
// the layer, as CellUnder adds both offsets.
MAP_SET(F_MapTileset, "tilemap_tileset", m->tileset = Arg_GetInt32(args, argc, 1))
MAP_SET(F_MapX, "tilemap_x", m->x = Arg_GetFloat(args, argc, 1))
MAP_SET(F_MapY, "tilemap_y", m->y = Arg_GetFloat(args, argc, 1))
MAP_GET(F_MapGetTileset, "tilemap_get_tileset", m->tileset)
MAP_GET(F_MapGetX, "tilemap_get_x", m->x)
MAP_GET(F_MapGetY, "tilemap_get_y", m->y)
MAP_GET(F_MapGetWidth, "tilemap_get_width", m->width)
MAP_GET(F_MapGetHeight, "tilemap_get_height", m->height)
MAP_GET(F_MapGetMask, "tilemap_get_mask", double(m->mask))

// New cells of at least one column and row, keeping the overlap of the old ones.
void Resize(CTilemap* m, int32_t width, int32_t height) {
    // This compares the request before it is raised to the minimum, so an unchanged size keeps its
    // buffer, and a 0 by 0 map asked for 0 stays as it is.
    if (width == m->width && height == m->height) return;
    // Both sides are raised, not just the one being changed: setting width 5 on a 0 by 0 map makes
    // it 5 by 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The new block must exist before the old one is released, because the overlap is copied from
    // one to the other.
    uint32_t* cells = CTilemap_AllocCells(width, height);
    if (m->cells) {
        // Rows are copied one at a time because the row length differs between the blocks. Going
        // from 4 by 3 to 6 by 2 copies 2 rows of 4 cells, and row 1 moves from offset 4 to offset
        // 6.
        int32_t rows = std::min(m->height, height), columns = std::min(m->width, width);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(cells + size_t(y) * size_t(width), m->cells + size_t(y) * size_t(m->width),
                        size_t(columns) * sizeof(uint32_t));
    }
    // The old cells may go only now that the copy is done. The pointer, the ownership flag and
    // both sizes are then updated together, since every cell access computes its offset from width
    // and checks against both.
    m->FreeCells();
    m->cells = cells;
    // The block was allocated for this map alone, so the map owns it whatever held before.
    m->ownCells = true;
    m->width = width;
    m->height = height;
}

LAYER_BUILTIN(F_MapSetWidth) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("tilemap_set_width() - wrong number of arguments");
    // Passing the current height leaves the rows as they are, unless the map had none.
    if (CTilemap* m = MapArg(args, argc)) Resize(m, Arg_GetInt32(args, argc, 1), m->height);
}
LAYER_BUILTIN(F_MapSetHeight) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("tilemap_set_height() - wrong number of arguments");
    if (CTilemap* m = MapArg(args, argc)) Resize(m, m->width, Arg_GetInt32(args, argc, 1));
}

LAYER_BUILTIN(F_MapGetTileWidth) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("tilemap_get_tile_width() - wrong number of arguments");
    CTilemap* m = MapArg(args, argc);
    if (!m) return;
    TileSize ts;
    // A missing map returned quietly above, but a missing tile set, or one whose width or height
    // is not positive, is reported as an error.
    if (!TilesetOf(m, &ts)) return ShowErr("tilemap_get_tile_width() - could not find tileset for this map");
    SetReal(result, ts.tileWidth);
}
LAYER_BUILTIN(F_MapGetTileHeight) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("tilemap_get_tile_height() - wrong number of arguments");
    CTilemap* m = MapArg(args, argc);
    if (!m) return;
    TileSize ts;
    if (!TilesetOf(m, &ts)) return ShowErr("tilemap_get_tile_height() - could not find tileset for this map");
    SetReal(result, ts.tileHeight);
}

LAYER_BUILTIN(F_MapSetMask) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("tilemap_set_mask() - wrong number of arguments");
    CTilemap* m = MapArg(args, argc);
    if (!m) return Console("tilemap_set_mask() - couldn't find specified tilemap\n");
    // Affects later index checks for this map. The cells keep their full words.
    m->mask = Arg_GetUInt32(args, argc, 1);
}
LAYER_BUILTIN(F_MapGetFrame) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("tilemap_get_frame() - wrong number of arguments");
    CTilemap* m = MapArg(args, argc);
    if (!m) return Console("tilemap_get_frame() - couldn't find specified tilemap\n");
    SetReal(result, m->animationFrame);
}

// ---------------------------------------------------------------- cells

LAYER_BUILTIN(F_MapSet) {
    // The result is false until the cell has been written, so each refusal below needs no further
    // step.
    SetBool(result, false);
    if (argc != 4) return ShowErr("tilemap_set() - wrong number of arguments\n");
    CTilemap* m = MapArg(args, argc);
    if (!m) return Console("tilemap_set() - couldn't find specified tilemap\n");
    if (!m->cells) return Console("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    int32_t x = Arg_GetInt32(args, argc, 2), y = Arg_GetInt32(args, argc, 3);
    // Coordinates outside the map are refused without a message. This must come before the offset
    // is computed, because a negative x or y would become huge as size_t.
    if (x < 0 || y < 0 || x >= m->width || y >= m->height) return;
    uint32_t word = WordArg(args, argc, 1);
    if (!IndexFits(m, word)) return Console("tilemap_set() - tile index outside tile set size\n");
    // Cells lie row by row: in a map 10 wide, x 3 and y 2 give offset 23. The whole word is
    // stored, flags included; the masks served only for the check above.
    m->cells[size_t(y) * size_t(m->width) + size_t(x)] = word;
    SetBool(result, true);
}

LAYER_BUILTIN(F_MapGet) {
    SetReal(result, -1);
    if (argc != 3) return ShowErr("tilemap_get() - wrong number of arguments");
    CTilemap* m = MapArg(args, argc);
    if (!m) return Console("tilemap_get() - couldn't find specified tilemap\n");
    // Null cells raise an error here, while tilemap_set only prints a message for the same state.
    if (!m->cells) return ShowErr("tilemap_get() - tilemap element corrupted");
    int32_t x = Arg_GetInt32(args, argc, 1), y = Arg_GetInt32(args, argc, 2);
    if (x < 0 || y < 0 || x >= m->width || y >= m->height) return;
    // The unsigned word goes straight to double, so a word with its top bit set reads as a
    // positive number here, though the tile_set functions return it as negative. WordArg accepts
    // either form.
    SetReal(result, double(m->cells[size_t(y) * size_t(m->width) + size_t(x)]));
}

// The cell under a point, held to the map; false when the point lies outside it.
struct CellAt {
    // The defaults describe a miss. The column and row may be used as offsets only when inside is
    // true.
    bool inside = false;
    int32_t column = -1, row = -1;
};
// Expects a tile size that TilesetOf has accepted. Example: map x 100, layer x 20, tiles 16 wide
// and 10 columns; point 153 gives px 33, which is 2.06 tiles, so column 2. The span is 0 up to but
// not including 160.
CellAt CellUnder(const CTilemap* m, const CLayer* l, const TileSize& ts, float x, float y) {
    float px = x - (m->x + l->x), py = y - (m->y + l->y);
    CellAt c;
    // Written as a negated test so that a NaN coordinate, which fails every comparison, counts as
    // outside and never reaches the integer conversion.
    if (!(px >= 0 && px < float(m->width * ts.tileWidth) && py >= 0 && py < float(m->height * ts.tileHeight)))
        return c;
    c.inside = true;
    // Multiplying by a rounded reciprocal can land a point just short of the far edge on the next
    // column. The clamp keeps it in the last one, so the offset stays within the cells.
    c.column = std::clamp(int32_t(std::floor(px * (1.0f / float(ts.tileWidth)))), 0, m->width - 1);
    c.row = std::clamp(int32_t(std::floor(py * (1.0f / float(ts.tileHeight)))), 0, m->height - 1);
    return c;
}

// The at-pixel look-up with its messages (prefix names the built-in); null after a message.
CTilemap* PixelMap(const char* prefix, RValue* args, int32_t argc, CLayer** l, TileSize* ts, bool newline) {
    // The checks run in a fixed order: a map on a layer, then its cells, then a usable tile set. A
    // non-null return therefore means that l, ts and the cells can all be used.
    std::string p = prefix;
    CTilemap* m = MapOnLayer(args, argc, l);
    // The comma lets one statement print the message and return null.
    if (!m) return Console((p + "() - couldn't find specified tilemap\n").c_str()), nullptr;
    // The newline switch changes only the message text: the setter ends its errors with a line
    // break and the getters do not.
    if (!m->cells) return ShowErr((p + "() - tilemap element corrupted" + (newline ? "\n" : "")).c_str()), nullptr;
    if (!TilesetOf(m, ts))
        return ShowErr((p + "() - could not find tileset for this map" + (newline ? "\n" : "")).c_str()), nullptr;
    return m;
}

LAYER_BUILTIN(F_MapSetAtPixel) {
    SetBool(result, false);
    if (argc != 4) return ShowErr("tilemap_set_at_pixel() - wrong number of arguments");
    CLayer* l = nullptr;
    TileSize ts;
    CTilemap* m = PixelMap("tilemap_set_at_pixel", args, argc, &l, &ts, true);
    if (!m) return;
    // Argument 1 is the word here, so the point is in arguments 2 and 3; the getters, which take
    // no word, have it in 1 and 2.
    CellAt c = CellUnder(m, l, ts, Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3));
    if (!c.inside) return;
    uint32_t word = WordArg(args, argc, 1);
    // The index is checked only once the point is known to be inside, so a miss returns false
    // without a message.
    if (!IndexFits(m, word)) return Console("tilemap_set_at_pixel() - tile index outside tile set count\n");
    m->cells[size_t(c.row) * size_t(m->width) + size_t(c.column)] = word;
    SetBool(result, true);
}

// The three at-pixel getters: 0 the word, 1 the column, 2 the row.
void PixelGet(RValue& result, const char* name, RValue* args, int32_t argc, int32_t what) {
    // A point outside the map gives -1 for all three getters, the same as a failed look-up.
    SetReal(result, -1);
    if (argc != 3) return ShowErr((std::string(name) + "() - wrong number of arguments").c_str());
    CLayer* l = nullptr;
    TileSize ts;
    CTilemap* m = PixelMap(name, args, argc, &l, &ts, false);
    if (!m) return;
    CellAt c = CellUnder(m, l, ts, Arg_GetFloat(args, argc, 1), Arg_GetFloat(args, argc, 2));
    if (!c.inside) return;
    // Only the word goes through double, because it is unsigned and may exceed the int32_t range.
    if (what == 0) SetReal(result, double(m->cells[size_t(c.row) * size_t(m->width) + size_t(c.column)]));
    else SetReal(result, what == 1 ? c.column : c.row);
}
// The three getters differ only in the name used in their messages and in the part of the look-up
// they return.
LAYER_BUILTIN(F_MapGetAtPixel) { PixelGet(result, "tilemap_get_at_pixel", args, argc, 0); }
LAYER_BUILTIN(F_MapCellXAtPixel) { PixelGet(result, "tilemap_get_cell_x_at_pixel", args, argc, 1); }
LAYER_BUILTIN(F_MapCellYAtPixel) { PixelGet(result, "tilemap_get_cell_y_at_pixel", args, argc, 2); }

LAYER_BUILTIN(F_MapClear) {
    SetReal(result, -1);
    if (argc != 2) return ShowErr("tilemap_clear() - wrong number of arguments");
    CLayer* l = nullptr;
    // A tilemap that is missing or lies on no layer is skipped without a message.
    CTilemap* m = MapOnLayer(args, argc, &l);
    if (!m) return;
    if (!m->cells) return ShowErr("tilemap_clear() - tilemap element corrupted");
    // Writes the same whole word, flags included, to each cell. The result stays -1 afterwards.
    std::fill(m->cells, m->cells + size_t(m->width) * size_t(m->height), WordArg(args, argc, 1));
}

// ---------------------------------------------------------------- tile elements

LAYER_BUILTIN(F_TileCreate) {
    SetReal(result, -1);
    if (argc != 8) return ShowErr("layer_tile_create() - wrong number of arguments");
    CRoom* room = GetTargetRoom();
    CLayer* l = LayerArg(room, args, argc, 0);
    if (!l) return Console("layer_tile_create() - could not find specified layer in current room\n");
    auto* t = new CLayerTileElement;
    // Position and region are taken from the arguments as given. Scale, blend, alpha and
    // visibility keep the element's own defaults until the setters below change them.
    t->x = Arg_GetFloat(args, argc, 1);
    t->y = Arg_GetFloat(args, argc, 2);
    t->spriteIndex = Arg_GetInt32(args, argc, 3);
    t->left = Arg_GetInt32(args, argc, 4);
    t->top = Arg_GetInt32(args, argc, 5);
    t->width = Arg_GetInt32(args, argc, 6);
    t->height = Arg_GetInt32(args, argc, 7);
    // The result is the value AddNewElement returns, and it is what the other tile built-ins
    // expect as argument 0.
    SetReal(result, AddNewElement(room, l, t, room == g_CurrentRoom));
}

LAYER_BUILTIN(F_TileDestroy) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_tile_destroy() - wrong number of arguments");
    RemoveElementById(GetTargetRoom(), Arg_GetInt32(args, argc, 0), true, false);
}

LAYER_BUILTIN(F_TileExists) {
    SetReal(result, 0);
    // With one argument the id is looked up in the whole target room; with two, only the given
    // layer is searched.
    if (argc == 1) {
        if (GetElementById(GetTargetRoom(), Arg_GetInt32(args, argc, 0))) SetReal(result, 1);
        return;
    }
    if (argc != 2) return ShowErr("layer_tile_exists() - takes one or two parameters");
    CLayer* l = LayerArg(GetTargetRoom(), args, argc, 0);
    CLayerElement* e = GetElementFromLayer(l, Arg_GetInt32(args, argc, 1));
    if (e && e->kind == kLayerTile) SetReal(result, 1);
}

// Arguments 1 to 4 are left, top, width and height, a size and not a right and bottom edge. All
// four are replaced together.
LAYER_BUILTIN(F_TileRegion) {
    SetReal(result, -1);
    if (argc != 5) return ShowErr("layer_tile_region() - wrong number of arguments");
    CLayerTileElement* t = TileArg(args, argc);
    if (!t) return;
    t->left = Arg_GetInt32(args, argc, 1);
    t->top = Arg_GetInt32(args, argc, 2);
    t->width = Arg_GetInt32(args, argc, 3);
    t->height = Arg_GetInt32(args, argc, 4);
}

LAYER_BUILTIN(F_TileGetRegion) {
    SetReal(result, -1);
    if (argc != 1) return ShowErr("layer_tile_get_region() - wrong number of arguments");
    // The array has the order that layer_tile_region takes, so its values can be handed back
    // unchanged. A missing tile gives -1 instead of an array, which scripts must test for.
    if (CLayerTileElement* t = TileArg(args, argc)) SetArray(result, {double(t->left), double(t->top), double(t->width), double(t->height)});
}

// The statement runs with t in scope and only when the tile exists. The result is -1 either way.
#define TILE_SET(fn, name, stmt)                                                        \
    LAYER_BUILTIN(fn) {                                                                 \
        SetReal(result, -1);                                                            \
        if (argc != 2) return ShowErr("\"" name "\"() - wrong number of arguments");    \
        if (CLayerTileElement* t = TileArg(args, argc)) stmt;                           \
    }
// Two defaults apply: a wrong argument count leaves -1, while a tile that is not found gives the
// missing value of that getter, such as 1 for a scale or 0 for alpha.
#define TILE_GET(fn, name, missing, value)                                              \
    LAYER_BUILTIN(fn) {                                                                 \
        SetReal(result, -1);                                                            \
        if (argc != 1) return ShowErr("\"" name "\"() - wrong number of arguments");    \
        SetReal(result, missing);                                                       \
        if (CLayerTileElement* t = TileArg(args, argc)) SetReal(result, value);         \
    }

// Blend goes through Colour_SwapRedBlue both when set and when read, so the element holds the
// swapped form and code that reads t->blend directly must allow for that. Visibility counts any
// non-zero number as true, so 0.3 shows a tile, although it would clear a tile flag.
TILE_SET(F_TileChange, "layer_tile_change", t->spriteIndex = Arg_GetInt32(args, argc, 1))
TILE_SET(F_TileXScale, "layer_tile_xscale", t->xscale = Arg_GetFloat(args, argc, 1))
TILE_SET(F_TileYScale, "layer_tile_yscale", t->yscale = Arg_GetFloat(args, argc, 1))
TILE_SET(F_TileBlend, "layer_tile_blend", t->blend = Colour_SwapRedBlue(uint32_t(int64_t(Arg_GetReal(args, argc, 1)))))
TILE_SET(F_TileAlpha, "layer_tile_alpha", t->alpha = Arg_GetFloat(args, argc, 1))
TILE_SET(F_TileX, "layer_tile_x", t->x = Arg_GetFloat(args, argc, 1))
TILE_SET(F_TileY, "layer_tile_y", t->y = Arg_GetFloat(args, argc, 1))
TILE_SET(F_TileVisible, "layer_tile_visible", t->visible = Arg_GetReal(args, argc, 1) != 0)
TILE_GET(F_TileGetSprite, "layer_tile_get_sprite", -1, t->spriteIndex)
TILE_GET(F_TileGetXScale, "layer_tile_get_xscale", 1, t->xscale)
TILE_GET(F_TileGetYScale, "layer_tile_get_yscale", 1, t->yscale)
TILE_GET(F_TileGetBlend, "layer_tile_get_blend", 0, double(Colour_SwapRedBlue(t->blend)))
TILE_GET(F_TileGetAlpha, "layer_tile_get_alpha", 0, t->alpha)
TILE_GET(F_TileGetX, "layer_tile_get_x", 0, t->x)
TILE_GET(F_TileGetY, "layer_tile_get_y", 0, t->y)
TILE_GET(F_TileGetVisible, "layer_tile_get_visible", 0, t->visible ? 1 : 0)

}  // namespace

// Makes the functions above available to scripts by name. They sit in an unnamed namespace, so a
// new built-in also needs a row in this table before it can be reached from outside.
void RegisterTileBuiltins() {
    // One row per built-in: the script name, the routine and the argument count given to
    // Function_Add. That count is separate from the argc test inside each routine, so a change to
    // a signature touches both places.
    struct Entry {
        const char* name;
        TRoutine fn;
        int32_t count;
    };
    static const Entry kEntries[] = {
        {"tile_set_empty", F_TileSetEmpty, 1}, {"tile_set_index", F_TileSetIndex, 2},
        {"tile_set_flip", F_TileSetFlip, 2}, {"tile_set_mirror", F_TileSetMirror, 2},
        {"tile_set_rotate", F_TileSetRotate, 2}, {"tile_get_empty", F_TileGetEmpty, 1},
        {"tile_get_index", F_TileGetIndex, 1}, {"tile_get_flip", F_TileGetFlip, 1},
        {"tile_get_mirror", F_TileGetMirror, 1}, {"tile_get_rotate", F_TileGetRotate, 1},
        {"tilemap_set_global_mask", F_SetGlobalMask, 1}, {"tilemap_get_global_mask", F_GetGlobalMask, 0},
        {"layer_tilemap_create", F_TilemapCreate, 6}, {"layer_tilemap_destroy", F_TilemapDestroy, 1},
        {"layer_tilemap_get_id", F_TilemapGetId, 1}, {"layer_tilemap_exists", F_TilemapExists, 2},
        {"tilemap_tileset", F_MapTileset, 2}, {"tilemap_x", F_MapX, 2}, {"tilemap_y", F_MapY, 2},
        {"tilemap_get_tileset", F_MapGetTileset, 1}, {"tilemap_get_x", F_MapGetX, 1},
        {"tilemap_get_y", F_MapGetY, 1}, {"tilemap_get_width", F_MapGetWidth, 1},
        {"tilemap_get_height", F_MapGetHeight, 1}, {"tilemap_set_width", F_MapSetWidth, 1},
        {"tilemap_set_height", F_MapSetHeight, 1}, {"tilemap_get_tile_width", F_MapGetTileWidth, 1},
        {"tilemap_get_tile_height", F_MapGetTileHeight, 1}, {"tilemap_set_mask", F_MapSetMask, 2},
        {"tilemap_get_mask", F_MapGetMask, 1}, {"tilemap_get_frame", F_MapGetFrame, 1},
        {"tilemap_set", F_MapSet, 4}, {"tilemap_set_at_pixel", F_MapSetAtPixel, 4}, {"tilemap_get", F_MapGet, 3},
        {"tilemap_get_at_pixel", F_MapGetAtPixel, 3}, {"tilemap_get_cell_x_at_pixel", F_MapCellXAtPixel, 3},
        {"tilemap_get_cell_y_at_pixel", F_MapCellYAtPixel, 3}, {"tilemap_clear", F_MapClear, 2},
        {"layer_tile_create", F_TileCreate, 8}, {"layer_tile_destroy", F_TileDestroy, 1},
        {"layer_tile_exists", F_TileExists, 2}, {"layer_tile_region", F_TileRegion, 5},
        {"layer_tile_get_region", F_TileGetRegion, 1}, {"layer_tile_change", F_TileChange, 2},
        {"layer_tile_xscale", F_TileXScale, 2}, {"layer_tile_yscale", F_TileYScale, 2},
        {"layer_tile_blend", F_TileBlend, 2}, {"layer_tile_alpha", F_TileAlpha, 2},
        {"layer_tile_x", F_TileX, 2}, {"layer_tile_y", F_TileY, 2}, {"layer_tile_visible", F_TileVisible, 2},
        {"layer_tile_get_sprite", F_TileGetSprite, 1}, {"layer_tile_get_xscale", F_TileGetXScale, 1},
        {"layer_tile_get_yscale", F_TileGetYScale, 1}, {"layer_tile_get_blend", F_TileGetBlend, 1},
        {"layer_tile_get_alpha", F_TileGetAlpha, 1}, {"layer_tile_get_x", F_TileGetX, 1},
        {"layer_tile_get_y", F_TileGetY, 1}, {"layer_tile_get_visible", F_TileGetVisible, 1},
    };
    for (const Entry& e : kEntries) Function_Add(e.name, e.fn, e.count, 1);
}

}  // namespace layerfn
