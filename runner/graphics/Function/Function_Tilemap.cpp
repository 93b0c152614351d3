// Tilemap drawing built-ins: draw_tile and draw_tilemap at the calling instance's depth.
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/graphics_api/Transforms.h"

using namespace grb;

namespace {

// Uses the error display of the core services when one is installed, else the graphics error
// report, so the text has somewhere to go in both cases.
void ShowErrorText(const char* text) {
    if (g_CoreServices.showError) g_CoreServices.showError(text, false);
    else GR_ReportError(text);
}

// The text is passed as an argument to "%s" so that a percent sign in it is not read as a format.
// Without a console it is dropped.
void ConsoleText(const char* text) {
    if (g_DebugConsole) g_DebugConsole->Output("%s", text);
}

// The 2D depth the calling instance's depth gives (the current depth rules of the transforms).
float InstanceZ(const CInstance* self) {
    // F_D3DSetDepth is used as a calculator: it writes the global depth, which is read and then
    // put back. Without the restore, drawing one tile would change the depth of whatever is drawn
    // next. A self that is not an instance counts as depth 0.
    float saved = g_Transform.depth;
    F_D3DSetDepth(Instance_Is(self) ? self->depth : 0.0f);
    float z = g_Transform.depth;
    g_Transform.depth = saved;
    return z;
}

GR_BUILTIN(F_DrawTile) {
    (void)other;
    // Nothing below changes this, so the script gets -1 after a successful draw too.
    SetReal(result, -1.0);
    if (argc != 5) {
        ShowErrorText("draw_tile() - wrong number of arguments");
        return;
    }
    GRTileset ts;
    CBackground* b = g_GR_TilesetLookup(I(args, argc, 0));
    if (!b) {
        ConsoleText("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    uint32_t data = Arg_GetUInt32(args, argc, 1);
    bool usable = GR_Tileset_Get(b, &ts);
    // The order matters: ts is filled by GR_Tileset_Get, so its count is read only if that
    // succeeded. With a count of 64, index 63 passes and 64 is refused. Only the index part of the
    // cell is tested, but the whole word goes on to the draw.
    if (!usable || TileCell_Index(data) >= uint32_t(ts.tileCount)) {
        ConsoleText("draw_tile() - tile index outside tile set count\n");
        return;
    }
    GR_Tile_Draw(I(args, argc, 0), data, I(args, argc, 2), F(args, argc, 3), F(args, argc, 4), InstanceZ(self));
}

GR_BUILTIN(F_DrawTilemap) {
    (void)other;
    SetReal(result, -1.0);
    if (argc != 3) {
        ShowErrorText("draw_tilemap() - wrong number of arguments");
        return;
    }
    CRoom* room = g_GR_CurrentRoom ? g_GR_CurrentRoom() : nullptr;
    CLayerElement* e = g_GR_Layers.elementById ? g_GR_Layers.elementById(room, I(args, argc, 0)) : nullptr;
    // The kind test must stay ahead of the cast below, because an element id can name any kind of
    // layer element and static_cast checks nothing at run time.
    if (!e || e->kind != kLayerTilemap) {
        ConsoleText("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    auto* map = static_cast<CTilemap*>(e);
    if (!map->cells) {
        ShowErrorText("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // The current view area goes along as the rectangle for the tilemap draw.
    const GRArea& a = g_Transform.viewArea;
    GR_Tilemap_Draw(GRViewRect{a.left, a.top, a.right, a.bottom}, nullptr, map, F(args, argc, 1), F(args, argc, 2),
                    InstanceZ(self));
}

} // namespace

void Function_Tilemap_Init() {
    Function_Add("draw_tile", F_DrawTile, 5, 1);
    Function_Add("draw_tilemap", F_DrawTilemap, 3, 1);
}
