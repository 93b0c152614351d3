// Room layers and their elements as the room draw reads them, with a small per-room layer list until the room owns one.
#pragma once

#include <cstdint>

class CRoom;
struct CInstance;
struct CLayer;

enum LayerElementKind : int32_t {
    kLayerBackground = 1,
    kLayerInstance = 2,
    kLayerOldTiles = 3,
    kLayerSprite = 4,
    kLayerTilemap = 5,
    kLayerParticles = 6,
    kLayerTile = 7,
};

struct CLayerElement {
    explicit CLayerElement(int32_t k) : kind(k) {}
    virtual ~CLayerElement() = default;
    int32_t kind;
    int32_t id = -1;
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
};

struct CLayerBackgroundData {
    bool visible = true;
    int32_t spriteIndex = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1.0f, yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFFu;  // script colour in the low 24 bits
    float alpha = 1.0f;
    float imageIndex = 0.0f;
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundElement() : CLayerElement(kLayerBackground) {}
    CLayerBackgroundData* data = nullptr;  // owned
    ~CLayerBackgroundElement() override { delete data; }
};

struct CLayerInstanceElement : CLayerElement {
    CLayerInstanceElement() : CLayerElement(kLayerInstance) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr;
};

// One record of a legacy tile block (14 words).
struct LayerOldTile {
    float x = 0, y = 0;
    int32_t spriteIndex = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t unused[2] = {0, 0};
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    int32_t visible = 1;
};
static_assert(sizeof(LayerOldTile) == 56, "a legacy tile record is 14 words");

struct LayerOldTileBlock {
    LayerOldTile tiles[32];
    int32_t count = 0;
    LayerOldTileBlock* next = nullptr;
};

struct CLayerOldTilesElement : CLayerElement {
    CLayerOldTilesElement() : CLayerElement(kLayerOldTiles) {}
    LayerOldTileBlock* first = nullptr;  // not owned
};

struct CLayerSpriteElement : CLayerElement {
    CLayerSpriteElement() : CLayerElement(kLayerSprite) {}
    int32_t spriteIndex = -1;
    float imageIndex = 0.0f, imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f, angle = 0.0f;
    uint32_t blend = 0xFFFFFFFFu;
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
};

struct CTilemap : CLayerElement {
    CTilemap() : CLayerElement(kLayerTilemap) {}
    int32_t tileset = -1;  // background index
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;  // in cells
    float animationFrame = 0.0f;
    uint32_t* cells = nullptr;  // width x height words, row by row; not owned
    uint32_t mask = 0x7FFFFFFFu;
};

struct CLayerParticleElement : CLayerElement {
    CLayerParticleElement() : CLayerElement(kLayerParticles) {}
    int32_t systemId = -1;
};

struct CLayerTileElement : CLayerElement {
    CLayerTileElement() : CLayerElement(kLayerTile) {}
    bool visible = true;
    int32_t spriteIndex = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f, angle = 0.0f;
    uint32_t blend = 0xFFFFFFFFu;  // red and blue exchanged against the script colour
    float alpha = 1.0f;
    int32_t left = 0, top = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;
    bool visible = true;
    int32_t beginScript = -1, endScript = -1, shader = -1;
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

// A room's layers in ascending depth; the room draw walks them from the last (deepest) to the first.
struct LayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
};

// The seam to the room's layer system: its layer list (null: no layers) and the element look-up by id.
struct GRLayerServices {
    LayerList* (*roomLayers)(CRoom* room);
    CLayerElement* (*elementById)(CRoom* room, int32_t id);
    // Draws one particle system when it exists and is marked for drawing; null: none exist.
    void (*drawParticleSystem)(int32_t id);
    // Runs a script with no arguments, self and other as given, and releases its result.
    void (*performScript)(int32_t script, CInstance* self);
};
extern GRLayerServices g_GR_Layers;

// The seam to the particle systems drawn automatically; null entries: none exist.
struct GRParticleServices {
    float (*maxDepth)();              // largest depth, -1e9 when none
    float (*nextDepthBelow)(float);   // largest depth below the given one, -1e9 when none
    void (*drawAtDepth)(float);       // every such system within 0.01 of the depth
};
extern GRParticleServices g_GR_Particles;

// Layer-system globals the draw reads.
extern bool g_LayerForceDepth;
extern int32_t g_LayerForcedDepth;
extern uint32_t g_TileGlobalMask;
// The plain instance that runs layer begin and end scripts; null until a layer gets one.
extern CInstance* g_LayerScriptInstance;

// The built-in layer list (used while the room has none of its own). Layers and elements given to it are
// owned by it and freed with the room's list.
LayerList* GR_LayerList_Of(CRoom* room, bool create);
// Inserts before the first layer of greater depth.
void GR_LayerList_Insert(CRoom* room, CLayer* layer);
// Links the element at the end of the layer's list (or the front) and gives it the next element id.
int32_t GR_LayerList_AddElement(CLayer* layer, CLayerElement* element, bool atEnd);
// Sets a layer's begin or end script; the first one other than -1 makes the layer-script instance.
void GR_Layer_SetScripts(CLayer* layer, int32_t beginScript, int32_t endScript);
void GR_LayerList_Free(CRoom* room);
void GR_LayerList_FreeAll();
// Restores the defaults of the globals above and deletes the layer-script instance.
void GR_Layers_Reset();
