// A room's layers: the layer and element records, the room's layer set, and the data-level layer operations.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class CRoom;
struct CInstance;
struct CLayer;
struct FormView;

enum LayerElementKind : int32_t {
    kLayerBackground = 1,
    kLayerInstance = 2,
    kLayerOldTiles = 3,
    kLayerSprite = 4,
    kLayerTilemap = 5,
    kLayerParticles = 6,
    kLayerTile = 7,
};

// The common head of every element.
struct CLayerElement {
    explicit CLayerElement(int32_t k) : kind(k) {}
    virtual ~CLayerElement() = default;
    int32_t kind;
    int32_t id = -1;
    bool ready = false;
    bool hasName = false;
    std::string name;
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;
    void SetName(bool has, const std::string& text) { hasName = has, name = has ? text : std::string(); }
};

struct CLayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1.0f, yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFFu;  // script colour in the low 24 bits
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 1: frames per step, otherwise frames per second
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

// The most bytes of cells one tilemap may hold: what the memory manager gives in one block.
constexpr uint64_t kTilemapMaxCellBytes = 0xFFFFFFEFu;
// Bytes of w x h cells, exact for every pair of 32-bit sizes; 0 when either is not positive.
uint64_t CTilemap_CellBytes(int32_t w, int32_t h);
// A new block of w x h cleared cells (null when empty); a block larger than the limit ends the program
// with the out-of-memory report, as any allocation the memory manager cannot give.
uint32_t* CTilemap_AllocCells(int32_t w, int32_t h);

struct CTilemap : CLayerElement {
    CTilemap() : CLayerElement(kLayerTilemap) {}
    ~CTilemap() override { FreeCells(); }
    int32_t tileset = -1;  // background index
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;  // in cells
    float animationFrame = 0.0f;
    uint32_t* cells = nullptr;  // width x height words, row by row
    bool ownCells = false;      // false: the cells lie in the game data
    uint32_t mask = 0x7FFFFFFFu;
    // A new owned block of width x height cleared cells (none for an empty map).
    void NewCells(int32_t w, int32_t h);
    void FreeCells();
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
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;
    bool hasName = false;
    std::string name;
    int32_t beginScript = -1, endScript = -1, shader = -1;
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
};

// A room's layers in ascending depth; the room draw walks them from the last (deepest) to the first.
struct LayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
};

// What a room keeps of its layers: the list, the id maps and the one-entry cache of the last element found.
struct RoomLayerSet {
    LayerList list;
    std::unordered_map<int32_t, CLayer*> layers;
    std::unordered_map<int32_t, CLayerElement*> elements;
    std::unordered_map<int32_t, CLayerInstanceElement*> instanceElements;
    CLayerElement* lastFound = nullptr;
};

// Layer-system globals.
extern int32_t g_LayerTargetRoom;        // layer_set_target_room; -1: the current room
extern bool g_LayerForceDepth;
extern int32_t g_LayerForcedDepth;
extern uint32_t g_TileGlobalMask;
// The plain instance that runs layer begin and end scripts; null until a layer gets one.
extern CInstance* g_LayerScriptInstance;

// An element destroying the instance it holds (with its Destroy event); given by the callers that may do so.
using LayerDestroyInstanceFn = void (*)(int32_t instanceId);

namespace CLayerManager {

// Sets the global tile mask again; deletes the script-runner instance the first time.
void Init();
// Puts every layer global back to its start value and deletes the script-runner instance (the end of a
// game: the next one starts clean). The layer and element id counters are in g_IdCounters.
void ResetGlobals();
// Makes the script-runner instance when a script other than -1 is given and none exists.
void NeedScriptInstance(int32_t beginScript, int32_t endScript);
void DeleteScriptInstance();

CLayer* GetLayerById(CRoom* room, int32_t id);
// First in depth order whose name equals the text ignoring case; null text or unnamed layers never match.
CLayer* GetLayerByName(CRoom* room, const char* name);
// First layer of exactly that depth (dynamic only when asked); the walk stops at the first deeper layer.
CLayer* GetLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
// The element with that id and its layer, through the last-found cache.
CLayerElement* GetElementById(CRoom* room, int32_t id, CLayer** layer = nullptr);
CLayerElement* GetElementByName(CLayer* layer, const char* name);
CLayerElement* GetElementFromLayer(CLayer* layer, int32_t id);

CLayer* NewLayer(CRoom* room, int32_t depth, const char* name);
CLayer* NewDynamicLayer(CRoom* room, int32_t depth);
// Before the first layer of greater depth, and into the layer map.
void InsertLayer(CRoom* room, CLayer* layer);
void SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth);
// Unlinks a layer from the room's list and map (its elements stay on it).
void UnlinkLayer(CRoom* room, CLayer* layer);

// Links at the end or the front, sets its layer, enters the element and instance element maps.
void AddElementToLayer(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd);
// Unlinks from its layer's list only.
void UnlinkElement(CLayerElement* element);
void LinkElement(CLayer* layer, CLayerElement* element, bool atEnd);
// Takes the element out of the maps, releases what it owns and deletes it; an instance element
// lets go of its instance, destroying it through destroy when given (and its id is not -14).
void RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, LayerDestroyInstanceFn destroy);

// Attaches an instance element's instance (taking it off another element), or just marks other kinds ready.
void MakeElementReady(CRoom* room, CLayer* layer, CLayerElement* element);
// Gives the element the next id and links it at the front; -1 when room, layer or element is missing.
int32_t AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element, bool makeReady);
// On the layer at that depth (dynamic ones only when asked, made when missing then); -1 when there is none.
int32_t AddNewElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool makeReady, bool dynamic);
CLayerParticleElement* NewParticleSystemElement();
// Takes an element out of its layer and the element map only (the instance element map is left alone).
void DropElement(CRoom* room, CLayerElement* element);

// A walk over a room's layers from the last (deepest) to the first, and over each layer's elements from the
// first, that stays sound while the events it runs remove layers and elements: a removed layer or element
// not reached yet is skipped, a removed current layer is reported gone, and nothing removed is read again.
// Layers that only change place are followed where they went.
class LayerWalk {
public:
    explicit LayerWalk(const LayerList* list);
    ~LayerWalk();
    LayerWalk(const LayerWalk&) = delete;
    LayerWalk& operator=(const LayerWalk&) = delete;
    // The next layer, null at the end; it becomes the current one.
    CLayer* NextLayer();
    // The current layer was removed since NextLayer gave it.
    bool CurrentGone() const { return gone_; }
    // Starts the current layer's elements (none when it is gone).
    void BeginElements();
    // The next element of the current layer, null at the end.
    CLayerElement* NextElement();
    // Run by the list operations before a layer leaves its room's list or an element its layer's.
    static void LayerRemoved(CLayer* layer);
    static void ElementLeaving(CLayerElement* element);

private:
    CLayer* current_ = nullptr;
    CLayer* nextLayer_ = nullptr;
    CLayerElement* nextElement_ = nullptr;
    bool gone_ = false;
    LayerWalk* outer_ = nullptr;
};

// Builds a stored room's layers from its layer list in the game data; every count, reference and size is
// checked against the file (a bad record fails the load).
void BuildRoomLayers(CRoom* room, FormView& form, uint32_t listOffset);
// Replaces the destination's layers by copies of the source's (ids kept, element orders reversed).
void CopyRoomLayers(CRoom* target, CRoom* source);
// Removes every element of every layer (no instance destroyed) and every layer.
void FreeRoomLayers(CRoom* room);

}  // namespace CLayerManager
