// Drawing a room's content for one view (legacy rooms by depth) and performing the draw events on its instances.
#include "runner/graphics/Graphics_Room.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_DrawEvents.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Support/Support_Convert.h"
#include "runner/graphics_api/ColourConvert.h"

// Draws one view of a room into the current target: a clear when the room needs one, the Draw
// Begin event, the room's content, then the Draw End event. A room with a layer list is walked
// layer by layer, each layer with its own scripts and shader. A room without one has its
// instances, tiles and particle systems merged by descending depth between two passes of
// backgrounds. Event handlers and layer scripts may destroy instances or layers while a walk is
// running, so the code reads successors, ids and shaders before it calls them. The depth setting,
// the vertex batch and the current event record are shared with the rest of the renderer, which is
// why they are flushed or restored around such calls.
uint32_t g_GR_WindowColour = 0;

namespace {

// The cull area is invalidated after the new view area is stored, so that one worked out for an
// earlier view is not used again.
void SetViewArea(const GRViewRect& v) {
    g_Transform.viewArea = GRArea{v.left, v.top, v.right, v.bottom};
    GR_InvalidateCullArea();
}

// The instance list from the highest depth down (the room files it lowest first).
CInstance* Highest(CRoom* room) { return room ? room->activeTail : nullptr; }
CInstance* Lower(CInstance* i) { return i->previousActive; }

bool HasEvent(const CInstance* i, int32_t type, int32_t subtype) { return GR_ObjectHasEvent(i->objectIndex, type, subtype); }

// Run twice for a legacy room: with foreground false before the instances and true after them, so
// each visible background is drawn in exactly one of the passes.
void DrawBackgrounds(CRoom* room, const GRViewRect& v, bool foreground) {
    for (RoomBackground* b : room->backgrounds) {
        if (!b || !b->visible || b->foreground != foreground || !Background_Exists(b->index)) continue;
        Background_DrawTiled(Background_Data(b->index), b->x, b->y, b->xscale, b->yscale, b->tileH, b->tileV,
                             float(v.left), float(v.top), float(v.right - v.left), float(v.bottom - v.top),
                             int32_t(b->blend), b->alpha);
    }
}

// Caps the depth at 11000, so that a tile or instance at depth 15000 still lands in front of the
// backgrounds, which are drawn at 12000. There is no lower limit.
void SetDepth(float d) { F_D3DSetDepth(std::min(d, 11000.0f)); }

// A tile whose box overlaps the view (edges touching count) is drawn as part of its background.
void DrawTile(const RoomTile& t, const GRViewRect& v) {
    if (!Background_Exists(t.background)) return;
    float x0 = t.x, x1 = t.x + float(t.width) * t.xscale;
    float y0 = t.y, y1 = t.y + float(t.height) * t.yscale;
    // A negative scale puts the far edge before the near one: x 100, width 32 and xscale -1 give
    // 100 and 68, which are swapped before the overlap test. The draw call below still gets the
    // unswapped position and scale.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < float(v.left) || x0 > float(v.right) || y1 < float(v.top) || y0 > float(v.bottom)) return;
    Background_DrawPart(Background_Data(t.background), float(t.left), float(t.top), float(t.width),
                        float(t.height), t.x, t.y, t.xscale, t.yscale, int32_t(t.blend), t.alpha);
}

// Decides which kind of room the callers have: null (no room, no hook or a list without a last
// layer) sends them down the legacy path.
LayerList* RoomLayers(CRoom* room) {
    LayerList* list = (room && g_GR_Layers.roomLayers) ? g_GR_Layers.roomLayers(room) : nullptr;
    return (list && list->last) ? list : nullptr;
}

// Searches by id rather than keeping a pointer, so that it can also tell whether a layer survived
// an event. A null list finds nothing.
CLayer* FindLayer(LayerList* list, int32_t id) {
    for (CLayer* l = list ? list->first : nullptr; l; l = l->next)
        if (l->id == id) return l;
    return nullptr;
}

// Script colour with its red and blue bytes exchanged (both directions).

bool BoxMeetsView(float x, float y, float w, float h, float xs, float ys, const GRViewRect& v) {
    // The corners are put in order first, so that mirrored boxes with negative scales are tested
    // properly. A box that ends exactly on the view's left edge still counts as meeting it.
    float x0 = x, x1 = x + w * xs, y0 = y, y1 = y + h * ys;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return !(x1 < float(v.left) || x0 > float(v.right) || y1 < float(v.top) || y0 > float(v.bottom));
}

// A background element's colour fill of the whole target (clip space, identity transforms, no culling).
void FillTarget(uint32_t blend, float alpha) {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float saved[3][16];
    const int slots[3] = {kSlotWorld, kSlotView, kSlotProjection};
    // All three matrices are read before any of them is replaced, as they are put back from these
    // copies at the end.
    for (int i = 0; i < 3; ++i) GR_D3D_GetTransform(slots[i], saved[i]);
    // Vertices already in the batch belong to the old transforms, so they must be drawn before the
    // identity matrices are set.
    BatchFlush();
    for (int slot : slots) GR_D3D_SetTransform(slot, kIdentity);
    g_States.PushStates();
    g_States.SetRenderState(8, 0);
    // The top byte of the blend value is dropped; opacity comes from the separate alpha.
    uint32_t c = GR_Colour_ToARGB(int32_t(blend & 0xFFFFFFu), alpha);
    const float xs[4] = {-1, -1, 1, 1}, ys[4] = {-1, 1, -1, 1};
    // With a shader set, the vertices also carry texture coordinates: 12 bytes of position, 4 of
    // colour and 8 of coordinates make the 24 passed as the size. Without one, position and colour
    // make 16. The V coordinate runs against clip space, so y 1 (the top) gets 0.
    if (Shader_Current()) {
        using V = BatchVertex24;
        auto* v = static_cast<V*>(BatchAllocVerts(5, g_WhiteTexture, 24, 4));
        // When no vertices could be allocated the fill is skipped, but the transforms and states
        // below are still restored.
        if (v)
            for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 1.0f, c, xs[i] > 0 ? 1.0f : 0.0f, ys[i] > 0 ? 0.0f : 1.0f};
    } else {
        struct V { float x, y, z; uint32_t c; };
        auto* v = static_cast<V*>(BatchAllocVerts(5, g_WhiteTexture, 16, 4));
        if (v)
            for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 1.0f, c};
    }
    // The quad has to be drawn while the identity transforms and the changed state are still in
    // force.
    BatchFlush();
    // The half-pixel flag is held false just while the saved matrices are set again, then gets its
    // former value back.
    bool halfPixel = g_Transform.halfPixel;
    g_Transform.halfPixel = false;
    for (int i = 0; i < 3; ++i) GR_D3D_SetTransform(slots[i], saved[i]);
    g_Transform.halfPixel = halfPixel;
    g_States.PopStates();
}

void DrawOldTile(const LayerOldTile& t, const CLayer* layer, const GRViewRect& view) {
    if (!t.visible) return;
    CSprite* s = Sprite_Data(t.spriteIndex);
    if (!s || !BoxMeetsView(t.x, t.y, float(t.width), float(t.height), t.xscale, t.yscale, view)) return;
    Sprite_DrawPart(s, 0, float(t.left), float(t.top), float(t.width), float(t.height), t.x + layer->x,
                    t.y + layer->y, t.xscale, t.yscale, int32_t(t.blend & 0xFFFFFFu), t.alpha);
}

// An instance whose object record does not exist is left out as well as one the draw rules skip.
bool Drawable(const CInstance* i) { return !GR_DrawSkips(i) && Object_Data(i->objectIndex); }

// Walks the visible layers from the deepest: for each, enter(layer), its shader and begin script, then
// visit(layer, element) on its elements from the first up to the first instance element of a deactivated
// instance, then its end script and the shader's reset. Layers and elements that the events run meanwhile
// remove are never read again; a removed layer runs no end script.
template <class Enter, class Visit>
void WalkVisibleLayers(const LayerList* list, Enter enter, Visit visit) {
    CLayerManager::LayerWalk walk(list);
    while (CLayer* l = walk.NextLayer()) {
        if (!l->visible) continue;
        enter(l);
        // Copied because the layer may be gone by the time its shader is reset.
        int32_t shader = l->shader;
        GR_Layer_SetShader(shader);
        GR_Layer_RunScript(l->id, l->beginScript, 8, 0);
        // The element walk starts after the begin script, which may have changed the layer's
        // elements.
        walk.BeginElements();
        while (CLayerElement* e = walk.NextElement()) {
            if (e->kind == kLayerInstance) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && i->deactivated) break;
            }
            visit(l, e);
        }
        // The layer may be read here only if it still exists. The shader reset below runs in
        // either case, as it works from the copy.
        if (!walk.CurrentGone()) GR_Layer_RunScript(l->id, l->endScript, 8, 0);
        GR_Layer_ResetShader(shader);
    }
}

// The instance an element holds when it has the event, else null.
CInstance* EventInstance(const CLayerElement* e, int32_t type, int32_t subtype) {
    if (e->kind != kLayerInstance) return nullptr;
    CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !GR_DrawSkips(i) && HasEvent(i, type, subtype) ? i : nullptr;
}

// The single-object single-instance path of a layered room; true when it decided the call.
bool SingleInstanceEvent(LayerList* list, int32_t type, int32_t subtype) {
    // Counts the instances of every object that has the event and gives one of three outcomes:
    // none means there is nothing to run, exactly one is handled here without walking the layers,
    // and anything else returns false so that the caller walks them.
    const std::vector<int32_t>& objects = Object_EventList(type, subtype);
    CInstance* only = nullptr;
    int32_t instances = 0;
    for (int32_t o : objects) {
        ObjectRecord* rec = Object_Data(o);
        if (!rec) continue;
        for (ObjectInstanceNode* n = rec->instances.first; n; n = n->next) {
            only = n->instance;
            ++instances;
        }
    }
    // Counts as decided, so the caller skips the walk and no layer script runs for this event.
    if (instances == 0) return true;
    // Both counts must be one: two listed objects with a single instance between them still go to
    // the full walk.
    if (objects.size() != 1 || instances != 1) return false;
    CLayer* l = FindLayer(list, only->layerId);
    // An instance on a hidden or unknown layer gets no event, and the call is still decided.
    if (!l || !l->visible) return true;
    // The event can destroy the layer, so its id is kept to look it up again and its shader to
    // reset it.
    int32_t id = l->id, shader = l->shader;
    GR_Layer_SetShader(shader);
    GR_Layer_RunScript(id, l->beginScript, 8, 0);
    // The skip test comes after the begin script, so a change the script makes to the instance is
    // taken into account.
    if (!GR_DrawSkips(only)) PerformEvent(only, only, only->objectIndex, type, subtype);
    // The event may have destroyed the layer.
    if ((l = FindLayer(list, id))) GR_Layer_RunScript(id, l->endScript, 8, 0);
    GR_Layer_ResetShader(shader);
    return true;
}

} // namespace

// A shader of -1 means the layer has none, and whatever shader is current stays in use.
void GR_Layer_SetShader(int32_t shader) {
    if (shader != -1) F_ShaderSet(shader);
}

// The reset leaves no shader set; it does not bring back one that was current before the layer.
void GR_Layer_ResetShader(int32_t shader) {
    if (shader != -1) F_ShaderReset();
}

// Runs the script with the layer's id in the current event record, then puts the old record back,
// so that a script run from inside another event leaves that event's data intact. Nothing runs for
// script -1, or when there is no instance to act as self.
void GR_Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype) {
    if (script == -1) return;
    CInstance* self = g_Header.scriptObjectModel ? Instance_ObjectAsSelf(g_GlobalObject) : g_LayerScriptInstance;
    if (!self) return;
    EventContext saved = g_CurrentEvent;
    g_CurrentEvent = EventContext{layerId, type, subtype};
    if (g_GR_Layers.performScript) g_GR_Layers.performScript(script, self);
    g_CurrentEvent = saved;
}

void GR_Layer_DrawBackground(const GRViewRect& view, const CLayer* layer, const CLayerBackgroundElement* e) {
    const CLayerBackgroundData* d = e ? e->data : nullptr;
    if (!d || !d->visible) return;
    CSprite* s = Sprite_Data(d->spriteIndex);
    // A background element without a sprite is a plain colour fill, which ignores the layer's
    // position and the view.
    if (!s) {
        FillTarget(d->blend, d->alpha);
        return;
    }
    float xs = d->xscale, ys = d->yscale;
    CRoom* room = g_GR_CurrentRoom ? g_GR_CurrentRoom() : nullptr;
    // Stretching replaces the element's own scales: a room 1024 wide with a sprite 256 wide gives
    // an xscale of 4. The size test keeps an empty sprite from causing a division by zero.
    if (d->stretch && room && s->width > 0 && s->height > 0) {
        xs = float(room->width) / float(s->width);
        ys = float(room->height) / float(s->height);
    }
    // The sprite's origin is set to zero for the draw, so that tiling starts from the layer's
    // position at the sprite's top left corner. The sprite is shared with other users, so its
    // origin must be put back right after the call.
    int32_t ox = s->xOrigin, oy = s->yOrigin;
    s->xOrigin = s->yOrigin = 0;
    Sprite_DrawTiled(s, Real_ToInt32Clamped(d->imageIndex), layer->x, layer->y, xs, ys, d->htiled, d->vtiled,
                     float(view.left), float(view.top), float(view.right - view.left), float(view.bottom - view.top),
                     int32_t(d->blend & 0xFFFFFFu), d->alpha);
    s->xOrigin = ox;
    s->yOrigin = oy;
}

void GR_Layer_DrawInstance(const CLayerInstanceElement* e) {
    CInstance* i = e ? e->instance : nullptr;
    if (i && Drawable(i)) GR_Draw_Instance(i);
}

void GR_Layer_DrawOldTiles(const GRViewRect& view, const CLayer* layer, const CLayerOldTilesElement* e) {
    // At most 32 tiles are read from a block, whatever its count says. A null element draws
    // nothing.
    for (const LayerOldTileBlock* b = e ? e->first : nullptr; b; b = b->next)
        for (int32_t k = 0; k < std::min(b->count, 32); ++k) DrawOldTile(b->tiles[k], layer, view);
}

// The element's position is relative to its layer, so moving the layer moves the sprite. There is
// no view test here.
void GR_Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* e) {
    CSprite* s = e ? Sprite_Data(e->spriteIndex) : nullptr;
    if (!s) return;
    Sprite_Draw(s, Real_ToInt32Clamped(e->imageIndex), e->x + layer->x, e->y + layer->y, e->xscale, e->yscale, e->angle,
                int32_t(e->blend & 0xFFFFFFu), e->alpha);
}

void GR_Layer_DrawTile(const GRViewRect& view, const CLayer* layer, const CLayerTileElement* e) {
    if (!e || !e->visible) return;
    CSprite* s = Sprite_Data(e->spriteIndex);
    if (!s || !BoxMeetsView(e->x, e->y, float(e->width), float(e->height), e->xscale, e->yscale, view)) return;
    // The blend colour of this element has red and blue exchanged before drawing, so 0x0000FF is
    // passed as 0xFF0000; the old tiles pass theirs unchanged.
    Sprite_DrawPart(s, 0, float(e->left), float(e->top), float(e->width), float(e->height), e->x + layer->x,
                    e->y + layer->y, e->xscale, e->yscale, int32_t(Colour_SwapRedBlue(e->blend) & 0xFFFFFF), e->alpha);
}

// Elements are sent to the drawing routine for their kind, and unknown kinds are passed over. Both
// ways out with a room flush the batch, so that nothing drawn here is still waiting when the
// caller goes on.
void GR_Layer_DrawAll(CRoom* room, const GRViewRect& view) {
    if (!room) return;
    LayerList* list = RoomLayers(room);
    if (!list) {
        BatchFlush();
        return;
    }
    // A forced depth, when switched on, replaces the depth of every layer; the order of the walk
    // stays the same.
    auto depth = [](CLayer* l) { F_D3DSetDepth(float(g_LayerForceDepth ? g_LayerForcedDepth : l->depth)); };
    WalkVisibleLayers(list, depth, [&view](CLayer* l, CLayerElement* e) {
        switch (e->kind) {
        case kLayerBackground: GR_Layer_DrawBackground(view, l, static_cast<CLayerBackgroundElement*>(e)); break;
        case kLayerInstance: GR_Layer_DrawInstance(static_cast<CLayerInstanceElement*>(e)); break;
        case kLayerOldTiles: GR_Layer_DrawOldTiles(view, l, static_cast<CLayerOldTilesElement*>(e)); break;
        case kLayerSprite: GR_Layer_DrawSprite(l, static_cast<CLayerSpriteElement*>(e)); break;
        case kLayerTilemap: GR_Tilemap_Draw(view, l, static_cast<CTilemap*>(e), 0, 0, 0); break;
        case kLayerParticles:
            if (g_GR_Layers.drawParticleSystem)
                g_GR_Layers.drawParticleSystem(static_cast<CLayerParticleElement*>(e)->systemId);
            break;
        case kLayerTile: GR_Layer_DrawTile(view, l, static_cast<CLayerTileElement*>(e)); break;
        default: break;
        }
    });
    BatchFlush();
}

void GR_Draw_Instance(CInstance* inst) {
    if (GR_DrawSkips(inst)) return;
    // An object with a Draw event draws itself completely: its sprite is not added here.
    if (HasEvent(inst, 8, 0)) {
        // The former drawing instance is restored afterwards, because a Draw event can lead to
        // another instance being drawn inside it.
        CInstance* saved = g_GR_DrawingInstance;
        g_GR_DrawingInstance = inst;
        PerformEvent(inst, inst, inst->objectIndex, 8, 0);
        g_GR_DrawingInstance = saved;
        return;
    }
    CSprite* s = Sprite_Data(inst->spriteIndex);
    if (!s) return;
    // An instance with no scaling, rotation, tint or transparency takes the simpler draw call. All
    // five values must be exactly neutral.
    if (inst->imageXScale == 1.0f && inst->imageYScale == 1.0f && inst->imageAngle == 0.0f &&
        inst->imageBlend == 0xFFFFFF && inst->imageAlpha == 1.0f) {
        // The image index is floored before conversion, so 2.7 shows image 2 and -0.25 becomes -1
        // rather than 0.
        Sprite_DrawSimple(s, Real_ToInt32Clamped(std::floor(inst->imageIndex)), inst->x, inst->y);
        return;
    }
    int32_t colour = int32_t(Colour_SwapRedBlue(inst->imageBlend));
    Sprite_Draw(s, Real_ToInt32Clamped(inst->imageIndex), inst->x, inst->y, inst->imageXScale, inst->imageYScale,
                inst->imageAngle, colour, inst->imageAlpha);
}

namespace {

// Stands for no particle depth left. The tests compare with -1e8, so real depths have to stay
// above that value.
constexpr float kNoParticles = -1e9f;

float ParticlesMaxDepth() { return g_GR_Particles.maxDepth ? g_GR_Particles.maxDepth() : kNoParticles; }

// Instances, visible tiles (when asked) and automatically drawn particle systems merged by descending depth.
void MergeByDepth(CRoom* room, const GRViewRect& view, bool withTiles) {
    GRHandlerListRecorder lists(room);
    CInstance* inst = Highest(room);
    if (inst) lists.Pass(inst);
    const std::vector<RoomTile>& tiles = room->tiles;
    // Without tiles the cursor starts at the end of the list, so the tile branch is not taken.
    // With them, the cursor just moves forward through the stored order, so the merge relies on
    // the tiles being filed from the highest depth down.
    size_t t = withTiles ? 0 : tiles.size();
    float particles = ParticlesMaxDepth();
    // With tiles the depth is set for every item and capped by SetDepth. Without them it is set in
    // 3D mode alone, and uncapped.
    auto depthOf = [withTiles](float d) {
        if (withTiles) SetDepth(d);
        else if (g_Transform.mode3D) F_D3DSetDepth(d);
    };
    for (;;) {
        // Skipped instances and hidden tiles are passed over first, so that the depth comparisons
        // below see just items that will be handled.
        while (inst && GR_DrawSkips(inst))
            if ((inst = Lower(inst))) lists.Pass(inst);
        while (t < tiles.size() && !tiles[t].visible) ++t;
        bool haveTile = t < tiles.size();
        bool haveParticles = particles > -1e8f;
        if (!inst && !haveTile && !haveParticles) break;
        // Ties are settled by the comparisons: with an instance, a particle depth and a tile all
        // at 100, the instance is drawn first, then the particles (the test against tiles is >=),
        // then the tile on top.
        if (haveParticles && (!inst || particles > inst->depth) && (!haveTile || particles >= tiles[t].depth)) {
            depthOf(particles);
            if (g_GR_Particles.drawAtDepth) g_GR_Particles.drawAtDepth(particles);
            // The hook has to return a strictly lower depth each time, otherwise this branch would
            // repeat without end.
            particles = g_GR_Particles.nextDepthBelow ? g_GR_Particles.nextDepthBelow(particles) : kNoParticles;
        } else if (haveTile && (!inst || tiles[t].depth > inst->depth)) {
            depthOf(tiles[t].depth);
            DrawTile(tiles[t], view);
            ++t;
        } else if (inst) {
            // The successor is read, and passed to the recorder, before the Draw event runs, as
            // the event may destroy this instance or change its links.
            CInstance* next = Lower(inst);
            if (next) lists.Pass(next);
            depthOf(inst->depth);
            GR_Draw_Instance(inst);
            inst = next;
        } else {
            break;
        }
    }
}

} // namespace

void GR_Draw_DepthSorted(CRoom* room, const GRViewRect& view) { MergeByDepth(room, view, true); }

void GR_Draw_DepthSortedNoTiles(CRoom* room, const GRViewRect& view) { MergeByDepth(room, view, false); }

void GR_Draw_InstancesOnly(CRoom* room) {
    GRHandlerListRecorder lists(room);
    // The plain loop for rooms with neither tiles nor particles: list order alone decides, and the
    // next instance is read before the current one can run its event. Up to three instances ahead
    // are handed to the load-ahead call, null where the list ends.
    for (CInstance* i = Highest(room); i;) {
        CInstance* next = Lower(i);
        CInstance* second = next ? Lower(next) : nullptr;
        Instance_LoadAhead(next, second, second ? Lower(second) : nullptr);
        lists.Pass(i);
        if (!GR_DrawSkips(i)) {
            if (g_Transform.mode3D) F_D3DSetDepth(i->depth);
            GR_Draw_Instance(i);
        }
        i = next;
    }
}

void GR_Draw_RoomContent(CRoom* room, const GRViewRect& view) {
    ProfilerStageMark mark(Profiler::kStageDrawTheRoom);
    if (!room) return;
    SetViewArea(view);
    // Flags of 0 mean no clear at all. Otherwise bits 2 and 4 are always included and bit 1 is
    // added when the room shows its colour, so showColour on its own gives 1, which is passed as
    // 7.
    uint32_t flags = g_Transform.mode3D || g_Header.version2 ? 2u : 0u;
    if (room->showColour) flags |= 1u;
    if (flags) GR_D3D_Clear((room->colour & 0xFFFFFFu) | 0xFF000000u, 1.0f, 0, flags | 2u | 4u);
    GR_PerformDrawEvent(room, view, 8, 72);
    // The layers are looked up after the Draw Begin event, so the choice of path reflects what its
    // handlers did.
    if (RoomLayers(room)) {
        GR_Layer_DrawAll(room, view);
        GR_PerformDrawEvent(room, view, 8, 73);
        return;
    }
    // Behind the merged tiles and instances, whose depth is capped at 11000.
    F_D3DSetDepth(12000.0f);
    DrawBackgrounds(room, view, false);
    // Picks the cheapest loop that still covers the content. A room without instances takes the
    // full merge even if it has no tiles, and that merge also draws any particles.
    if (!room->tiles.empty() || !Highest(room)) GR_Draw_DepthSorted(room, view);
    else if (ParticlesMaxDepth() > -1e8f) GR_Draw_DepthSortedNoTiles(room, view);
    else GR_Draw_InstancesOnly(room);
    F_D3DSetDepth(-12000.0f);
    DrawBackgrounds(room, view, true);
    // Draw End is performed in front of the foreground backgrounds, which were drawn at -12000.
    F_D3DSetDepth(-13000.0f);
    GR_PerformDrawEvent(room, view, 8, 73);
}

void GR_PerformDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype) {
    SetViewArea(view);
    if (LayerList* list = RoomLayers(room)) {
        // The shortcut for a single instance is tried just when there is no layer script instance.
        if (!g_LayerScriptInstance && SingleInstanceEvent(list, type, subtype)) return;
        // Nothing is done on entering a layer, so the depth is left alone, but layer scripts,
        // shaders and visibility apply as they do for normal drawing.
        WalkVisibleLayers(list, [](CLayer*) {}, [&](CLayer*, CLayerElement* e) {
            if (CInstance* i = EventInstance(e, type, subtype)) PerformEvent(i, i, i->objectIndex, type, subtype);
        });
        return;
    }
    GR_PerformOnRoomList(room, type, subtype, false);
}

// The clear waits for the first instance that has the event. Without such an instance nothing is
// cleared and the result is false, so the caller can tell that the target still holds its old
// content.
bool GR_PerformPreDrawEvent(CRoom* room, const GRViewRect& view, int32_t type, int32_t subtype, bool clear) {
    SetViewArea(view);
    bool cleared = false;
    if (LayerList* list = RoomLayers(room)) {
        WalkVisibleLayers(list, [](CLayer*) {}, [&](CLayer*, CLayerElement* e) {
            CInstance* i = EventInstance(e, type, subtype);
            if (!i) return;
            if (clear && !cleared) {
                // The window colour is made opaque, whatever its top byte holds.
                GR_Draw_Clear((g_GR_WindowColour & 0xFFFFFFu) | 0xFF000000u);
                cleared = true;
            }
            PerformEvent(i, i, i->objectIndex, type, subtype);
        });
        return cleared;
    }
    return GR_PerformOnRoomList(room, type, subtype, clear);
}
