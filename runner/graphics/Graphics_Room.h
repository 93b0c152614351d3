// Room content for one view: clear, Draw Begin, layers or backgrounds, instances and tiles by depth, Draw End; draw events.
#pragma once

#include <cstdint>

struct CInstance;
class CRoom;
struct CLayer;
struct CLayerBackgroundElement;
struct CLayerInstanceElement;
struct CLayerOldTilesElement;
struct CLayerSpriteElement;
struct CLayerTileElement;

struct GRViewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The window colour of the game's options (0xBBGGRR), used by the Pre-Draw clear.
extern uint32_t g_GR_WindowColour;

void GR_Draw_RoomContent(CRoom* room, const GRViewRect& view);
void GR_PerformDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype);
// Returns whether it cleared the target (with the window colour, once, just before the first handler).
bool GR_PerformPreDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype, bool clear);
// The default drawing of one instance (its Draw event, else its sprite).
void GR_Draw_Instance(CInstance* inst);
// Instances, tiles and particle systems merged by depth (the second form without tiles).
void GR_Draw_DepthSorted(CRoom* room, const GRViewRect& view);
void GR_Draw_DepthSortedNoTiles(CRoom* room, const GRViewRect& view);
void GR_Draw_InstancesOnly(CRoom* room);

// Layered rooms: every visible layer from the deepest, its scripts, shader and elements.
void GR_Layer_DrawAll(CRoom* room, const GRViewRect& view);
void GR_Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype);
void GR_Layer_SetShader(int32_t shader);
void GR_Layer_ResetShader(int32_t shader);
void GR_Layer_DrawBackground(const GRViewRect& view, const CLayer* layer, const CLayerBackgroundElement* e);
void GR_Layer_DrawInstance(const CLayerInstanceElement* e);
void GR_Layer_DrawOldTiles(const GRViewRect& view, const CLayer* layer, const CLayerOldTilesElement* e);
void GR_Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* e);
void GR_Layer_DrawTile(const GRViewRect& view, const CLayer* layer, const CLayerTileElement* e);
