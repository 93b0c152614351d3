// Drawing a room's content for one view (legacy rooms by depth) and performing the draw events on its instances.
#include "runner/graphics/Graphics_Room.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/room/Room_Data.h"

uint32_t g_GR_WindowColour = 0;

namespace {

bool Skipped(const CInstance* i) { return !i || i->marked || i->deactivated || !i->visible; }

void SetViewArea(const GRViewRect& v) {
    g_Transform.viewArea = GRArea{v.left, v.top, v.right, v.bottom};
    GR_InvalidateCullArea();
}

// The instance list from the highest depth down (the room files it lowest first).
CInstance* Highest(CRoom* room) { return room ? room->activeTail : nullptr; }
CInstance* Lower(CInstance* i) { return i->previousActive; }

bool HasEvent(const CInstance* i, int32_t type, int32_t subtype) {
    int32_t owner = -1;
    return FindEventWithParents(i->objectIndex, type, subtype, &owner) != nullptr;
}

void DrawBackgrounds(CRoom* room, const GRViewRect& v, bool foreground) {
    for (RoomBackground* b : room->backgrounds) {
        if (!b || !b->visible || b->foreground != foreground || !Background_Exists(b->index)) continue;
        Background_DrawTiled(Background_Data(b->index), b->x, b->y, b->xscale, b->yscale, b->tileH, b->tileV,
                             float(v.left), float(v.top), float(v.right - v.left), float(v.bottom - v.top),
                             int32_t(b->blend), b->alpha);
    }
}

void SetDepth(float d) { F_D3DSetDepth(std::min(d, 11000.0f)); }

// A tile whose box overlaps the view (edges touching count) is drawn as part of its background.
void DrawTile(const RoomTile& t, const GRViewRect& v) {
    if (!Background_Exists(t.background)) return;
    float x0 = t.x, x1 = t.x + float(t.width) * t.xscale;
    float y0 = t.y, y1 = t.y + float(t.height) * t.yscale;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < float(v.left) || x0 > float(v.right) || y1 < float(v.top) || y0 > float(v.bottom)) return;
    Background_DrawPart(Background_Data(t.background), float(t.left), float(t.top), float(t.width),
                        float(t.height), t.x, t.y, t.xscale, t.yscale, int32_t(t.blend), t.alpha);
}

} // namespace

void GR_Draw_Instance(CInstance* inst) {
    if (Skipped(inst)) return;
    if (HasEvent(inst, 8, 0)) {
        CInstance* saved = g_GR_DrawingInstance;
        g_GR_DrawingInstance = inst;
        PerformEvent(inst, inst, inst->objectIndex, 8, 0);
        g_GR_DrawingInstance = saved;
        return;
    }
    CSprite* s = Sprite_Data(inst->spriteIndex);
    if (!s) return;
    if (inst->imageXScale == 1.0f && inst->imageYScale == 1.0f && inst->imageAngle == 0.0f &&
        inst->imageBlend == 0xFFFFFF && inst->imageAlpha == 1.0f) {
        Sprite_DrawSimple(s, int32_t(std::floor(inst->imageIndex)), inst->x, inst->y);
        return;
    }
    uint32_t b = inst->imageBlend;
    int32_t colour = int32_t((b & 0xFF00FF00u) | (b & 0xFF) << 16 | (b >> 16 & 0xFF));
    Sprite_Draw(s, int32_t(inst->imageIndex), inst->x, inst->y, inst->imageXScale, inst->imageYScale,
                inst->imageAngle, colour, inst->imageAlpha);
}

void GR_Draw_DepthSorted(CRoom* room, const GRViewRect& view) {
    CInstance* inst = Highest(room);
    const std::vector<RoomTile>& tiles = room->tiles;
    size_t t = 0;
    for (;;) {
        while (inst && Skipped(inst)) inst = Lower(inst);
        while (t < tiles.size() && !tiles[t].visible) ++t;
        bool haveTile = t < tiles.size();
        if (!inst && !haveTile) break;
        if (haveTile && (!inst || tiles[t].depth > inst->depth)) {
            SetDepth(tiles[t].depth);
            DrawTile(tiles[t], view);
            ++t;
        } else {
            CInstance* next = Lower(inst);
            SetDepth(inst->depth);
            GR_Draw_Instance(inst);
            inst = next;
        }
    }
}

void GR_Draw_InstancesOnly(CRoom* room) {
    for (CInstance* i = Highest(room); i;) {
        CInstance* next = Lower(i);
        if (!Skipped(i)) {
            if (g_Transform.mode3D) F_D3DSetDepth(i->depth);
            GR_Draw_Instance(i);
        }
        i = next;
    }
}

void GR_Draw_RoomContent(CRoom* room, const GRViewRect& view) {
    if (!room) return;
    SetViewArea(view);
    uint32_t flags = g_Transform.mode3D ? 2u : 0u;
    if (room->showColour) flags |= 1u;
    if (flags) GR_D3D_Clear((room->colour & 0xFFFFFFu) | 0xFF000000u, 1.0f, 0, flags | 2u | 4u);
    GR_PerformDrawEvent(room, view, 8, 72);
    F_D3DSetDepth(12000.0f);
    DrawBackgrounds(room, view, false);
    if (!room->tiles.empty() || !Highest(room)) GR_Draw_DepthSorted(room, view);
    else GR_Draw_InstancesOnly(room);
    F_D3DSetDepth(-12000.0f);
    DrawBackgrounds(room, view, true);
    F_D3DSetDepth(-13000.0f);
    GR_PerformDrawEvent(room, view, 8, 73);
}

void GR_PerformDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype) {
    SetViewArea(view);
    for (CInstance* i = Highest(room); i;) {
        CInstance* next = Lower(i);
        if (!Skipped(i) && HasEvent(i, type, subtype)) PerformEvent(i, i, i->objectIndex, type, subtype);
        i = next;
    }
}

bool GR_PerformPreDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype, bool clear) {
    SetViewArea(view);
    bool cleared = false;
    for (CInstance* i = Highest(room); i;) {
        CInstance* next = Lower(i);
        if (!Skipped(i) && HasEvent(i, type, subtype)) {
            if (clear && !cleared) {
                GR_Draw_Clear((g_GR_WindowColour & 0xFFFFFFu) | 0xFF000000u);
                cleared = true;
            }
            PerformEvent(i, i, i->objectIndex, type, subtype);
        }
        i = next;
    }
    return cleared;
}
