// Tile built-ins: fields of the current room's tiles by id, tile layers by depth, adding and deleting tiles.
#include <vector>

#include "runner/assets/Background_Main.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"

using namespace grb;

namespace {

// The tile of that id in the current room; reports "Tile does not exist." when there is none.
RoomTile* TileById(int32_t id) {
    // With no current room the index stays -1, so a missing room and an unknown id end in the same
    // report and the same null; callers need only one test.
    CRoom* room = g_GR_CurrentRoom();
    int32_t index = room ? CRoom_FindTile(room, id) : -1;
    if (index < 0) {
        GR_ReportError("Tile does not exist.");
        return nullptr;
    }
    // This points into the room's own tile storage, so use it at once and do not keep it across a
    // call that adds or deletes tiles.
    return &room->tiles[size_t(index)];
}

// The expr argument is evaluated where t is in scope and only when t is not null. A missing tile
// reports its error and then yields 0, which a script cannot tell from a field that really holds
// 0.
#define TILE_GET(fname, expr)                                     \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        RoomTile* t = TileById(I(args, argc, 0));                 \
        SetReal(result, t ? double(expr) : 0.0);                  \
    }

// Every field is widened to double. Blend goes through int32_t first so that it mirrors the
// setter: a script that stores -1 puts 0xFFFFFFFF in the tile and reads -1 back, not 4294967295.
TILE_GET(F_TileGetX, t->x)
TILE_GET(F_TileGetY, t->y)
TILE_GET(F_TileGetDepth, t->depth)
TILE_GET(F_TileGetXScale, t->xscale)
TILE_GET(F_TileGetYScale, t->yscale)
TILE_GET(F_TileGetAlpha, t->alpha)
TILE_GET(F_TileGetLeft, t->left)
TILE_GET(F_TileGetTop, t->top)
TILE_GET(F_TileGetWidth, t->width)
TILE_GET(F_TileGetHeight, t->height)
TILE_GET(F_TileGetBackground, t->background)
TILE_GET(F_TileGetBlend, int32_t(t->blend))
TILE_GET(F_TileGetVisible, t->visible ? 1 : 0)

GR_BUILTIN(F_TileSetPosition) {
    GR_UNUSED;
    // The setters share this pattern: an unknown id is reported by TileById and nothing is
    // written. They leave result as the caller prepared it.
    if (RoomTile* t = TileById(I(args, argc, 0))) {
        t->x = F(args, argc, 1);
        t->y = F(args, argc, 2);
    }
}
// Stores exactly 1 or 0, whatever value the script used for true.
GR_BUILTIN(F_TileSetVisible) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) t->visible = B(args, argc, 1) ? 1 : 0;
}
GR_BUILTIN(F_TileSetBackground) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) t->background = I(args, argc, 1);
}
// The four numbers are stored as given, with no clamping against the size of the tile's
// background.
GR_BUILTIN(F_TileSetRegion) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) {
        t->left = I(args, argc, 1);
        t->top = I(args, argc, 2);
        t->width = I(args, argc, 3);
        t->height = I(args, argc, 4);
    }
}
// A tile layer is simply the set of tiles sharing a depth, so this moves the tile from one layer
// to another. F_TileGetIdsAtDepth compares depths exactly: a tile at 10.5 is not found at 10.
GR_BUILTIN(F_TileSetDepth) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) t->depth = F(args, argc, 1);
}
GR_BUILTIN(F_TileSetScale) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) {
        t->xscale = F(args, argc, 1);
        t->yscale = F(args, argc, 2);
    }
}
GR_BUILTIN(F_TileSetBlend) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) t->blend = uint32_t(I(args, argc, 1));
}
GR_BUILTIN(F_TileSetAlpha) {
    GR_UNUSED;
    if (RoomTile* t = TileById(I(args, argc, 0))) t->alpha = F(args, argc, 1);
}

// The background is checked before the room, so a bad background is reported even when no room is
// current. A missing room gives -1 without a report.
GR_BUILTIN(F_TileAdd) {
    GR_UNUSED;
    int32_t bg = I(args, argc, 0);
    CRoom* room = g_GR_CurrentRoom();
    if (!Background_Exists(bg)) {
        GR_ReportError("Background does not exist.");
        return SetReal(result, -1);
    }
    if (!room) return SetReal(result, -1);
    RoomTile t{};
    t.background = bg;
    t.left = I(args, argc, 1);
    t.top = I(args, argc, 2);
    t.width = I(args, argc, 3);
    t.height = I(args, argc, 4);
    t.x = F(args, argc, 5);
    t.y = F(args, argc, 6);
    t.depth = F(args, argc, 7);
    // The script has no arguments for these four, so a new tile starts unscaled, with a white
    // blend, opaque and visible; the setters change them later.
    t.xscale = t.yscale = 1.0f;
    t.blend = 0xFFFFFF;
    t.alpha = 1.0f;
    t.visible = 1;
    int32_t index = CRoom_NewTile(room, t);
    // The id is read from the tile stored in the room, since t is only the template handed to
    // CRoom_NewTile. The returned index is a position in the tile list, not the id that scripts
    // use.
    SetReal(result, room->tiles[size_t(index)].id);
}

// Looks the tile up itself instead of through TileById, because deletion needs the index and not
// the address.
GR_BUILTIN(F_TileDelete) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    int32_t index = room ? CRoom_FindTile(room, I(args, argc, 0)) : -1;
    if (index < 0) return GR_ReportError("Tile does not exist.");
    CRoom_DeleteTile(room, index);
}

// Unlike the getters, this reports nothing for an unknown id, so a script can test an id with it
// first.
GR_BUILTIN(F_TileExists) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    SetReal(result, room && CRoom_FindTile(room, I(args, argc, 0)) >= 0 ? 1.0 : 0.0);
}

GR_BUILTIN(F_TileGetCount) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    SetReal(result, room ? double(room->tiles.size()) : 0.0);
}

// The argument is a position in the room's tile list, not an id. With three tiles, 0 to 2 give
// their ids, while 3 or -1 gives -1 without a report.
GR_BUILTIN(F_TileGetId) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    int32_t i = I(args, argc, 0);
    SetReal(result, room && i >= 0 && size_t(i) < room->tiles.size() ? room->tiles[size_t(i)].id : -1);
}

GR_BUILTIN(F_TileGetIds) {
    GR_UNUSED;
    if (argc != 0) return GR_ReportError("Incorrect argument count");
    CRoom* room = g_GR_CurrentRoom();
    // Without a room or tiles the result is left untouched; no empty array is made.
    if (!room || room->tiles.empty()) return;
    std::vector<double> ids;
    for (const RoomTile& t : room->tiles) ids.push_back(t.id);
    CreateArrayOfReals(result, int(ids.size()), ids.data());
}

GR_BUILTIN(F_TileGetIdsAtDepth) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    // Read as a float so that it has the same precision as the tile's depth in the equality test
    // below. A double such as 0.1 would not equal its float form.
    float depth = F(args, argc, 0);
    if (!room || room->tiles.empty()) return;
    std::vector<double> ids;
    for (const RoomTile& t : room->tiles)
        if (t.depth == depth) ids.push_back(t.id);
    // A room that has tiles, but none at this depth, gives a one-element array holding 0 and not
    // an empty array. A caller must look at the first element, as the length alone does not show a
    // miss.
    if (ids.empty()) ids.push_back(0);
    CreateArrayOfReals(result, int(ids.size()), ids.data());
}

// The layer built-ins do nothing, and report nothing, when there is no current room. The work on
// the matching tiles is left to the room routines.
GR_BUILTIN(F_TileLayerHide) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom()) CRoom_HideTilesAtDepth(room, F(args, argc, 0));
}
GR_BUILTIN(F_TileLayerShow) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom()) CRoom_ShowTilesAtDepth(room, F(args, argc, 0));
}
GR_BUILTIN(F_TileLayerDelete) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom()) CRoom_DeleteTilesAtDepth(room, F(args, argc, 0));
}
GR_BUILTIN(F_TileLayerShift) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom())
        CRoom_ShiftTilesAtDepth(room, F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_TileLayerDeleteAt) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom())
        CRoom_DeleteTilesAt(room, F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_TileLayerDepth) {
    GR_UNUSED;
    if (CRoom* room = g_GR_CurrentRoom()) CRoom_SetTilesDepth(room, F(args, argc, 0), F(args, argc, 1));
}
// Turns the index found by the room into a tile id. A miss gives -1 silently, where a lookup by id
// would report an error.
GR_BUILTIN(F_TileLayerFind) {
    GR_UNUSED;
    CRoom* room = g_GR_CurrentRoom();
    int32_t index = room ? CRoom_FindTileAt(room, F(args, argc, 0), F(args, argc, 1), F(args, argc, 2)) : -1;
    SetReal(result, index >= 0 ? room->tiles[size_t(index)].id : -1);
}

struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Each count must cover the highest argument its routine reads: tile_add reads arguments 0 to 7,
// so it is registered with 8. Change both together.
const Entry kTable[] = {
    {"tile_get_x", F_TileGetX, 1}, {"tile_get_y", F_TileGetY, 1},
    {"tile_get_depth", F_TileGetDepth, 1}, {"tile_get_xscale", F_TileGetXScale, 1},
    {"tile_get_yscale", F_TileGetYScale, 1}, {"tile_get_alpha", F_TileGetAlpha, 1},
    {"tile_get_left", F_TileGetLeft, 1}, {"tile_get_top", F_TileGetTop, 1},
    {"tile_get_width", F_TileGetWidth, 1}, {"tile_get_height", F_TileGetHeight, 1},
    {"tile_get_background", F_TileGetBackground, 1}, {"tile_get_blend", F_TileGetBlend, 1},
    {"tile_get_visible", F_TileGetVisible, 1}, {"tile_set_position", F_TileSetPosition, 3},
    {"tile_set_visible", F_TileSetVisible, 2}, {"tile_set_background", F_TileSetBackground, 2},
    {"tile_set_region", F_TileSetRegion, 5}, {"tile_set_depth", F_TileSetDepth, 2},
    {"tile_set_scale", F_TileSetScale, 3}, {"tile_set_blend", F_TileSetBlend, 2},
    {"tile_set_alpha", F_TileSetAlpha, 2}, {"tile_add", F_TileAdd, 8},
    {"tile_delete", F_TileDelete, 1}, {"tile_exists", F_TileExists, 1},
    {"tile_get_count", F_TileGetCount, 0}, {"tile_get_id", F_TileGetId, 1},
    {"tile_get_ids", F_TileGetIds, 0}, {"tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1},
    {"tile_layer_hide", F_TileLayerHide, 1}, {"tile_layer_show", F_TileLayerShow, 1},
    {"tile_layer_delete", F_TileLayerDelete, 1}, {"tile_layer_shift", F_TileLayerShift, 3},
    {"tile_layer_delete_at", F_TileLayerDeleteAt, 3}, {"tile_layer_depth", F_TileLayerDepth, 2},
    {"tile_layer_find", F_TileLayerFind, 3},
};

} // namespace

void Function_Tile_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
