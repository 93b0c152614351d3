// A room's layers: globals, look-ups, list and map upkeep, building from room data, copying and freeing.
#include "runner/assets/Room_Layers.h"

#include <cctype>
#include <cstring>
#include <string>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Platform/MemoryManager.h"

// Keeps a room's layers as a doubly linked list in rising depth order, with maps from ids to
// layers, elements and instance elements beside it. Room data is turned into layers by
// BuildRoomLayers, which reads a record, hangs its elements on a new layer and then files that
// layer by depth; script-made layers and elements join through the same insert functions. The
// list, the maps and the last-found cache describe the same objects, so removal has to update them
// together before anything is deleted. Walks under way are registered in a chain, and the unlink
// functions move them off whatever is leaving, so layers and elements may be removed during a
// walk.
int32_t g_LayerTargetRoom = -1;
bool g_LayerForceDepth = false;
int32_t g_LayerForcedDepth = 0;
uint32_t g_TileGlobalMask = 0x7FFFFFFFu;
// One instance shared by all layers with scripts; NeedScriptInstance makes it on demand and
// DeleteScriptInstance frees it.
CInstance* g_LayerScriptInstance = nullptr;

// Works in 64 bits, so a large map cannot wrap to a small size. An empty or negative side gives 0,
// and 100 by 50 cells give 20000 bytes.
uint64_t CTilemap_CellBytes(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    return uint64_t(w) * uint64_t(h) * sizeof(uint32_t);  // at most (2^31 - 1)^2 * 4: no overflow
}

// Returns zeroed cells that the caller must delete[], or null for an empty map. The limit is
// tested before the allocation is tried.
uint32_t* CTilemap_AllocCells(int32_t w, int32_t h) {
    uint64_t bytes = CTilemap_CellBytes(w, h);
    if (bytes == 0) return nullptr;
    if (bytes > kTilemapMaxCellBytes) MemoryManager_OutOfMemory(size_t(bytes));
    return new uint32_t[size_t(bytes / sizeof(uint32_t))]();
}

// Leaves width and height alone, so the caller sets them to match. An empty size leaves no array
// and nothing owned.
void CTilemap::NewCells(int32_t w, int32_t h) {
    FreeCells();
    cells = CTilemap_AllocCells(w, h);
    ownCells = cells != nullptr;
}

// Deletes just an array the tilemap owns: BuildTilemap points cells into the loaded file, and that
// memory must not go to delete[].
void CTilemap::FreeCells() {
    if (ownCells) delete[] cells;
    cells = nullptr;
    ownCells = false;
}

namespace {

bool s_Initialised = false;

// Compares without regard to case. Both texts must end together: "Ab" against "abc" stops at index
// 2, where b still has a letter, and so differs. The casts matter because tolower is undefined for
// negative char values.
bool SameText(const std::string& a, const char* b) {
    if (!b) return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return i == a.size() && b[i] == 0;
}

RoomLayerSet* SetOf(CRoom* room) { return room ? &room->layerSet : nullptr; }

// Bytes of the fixed layer head and of each type's data.
constexpr uint32_t kLayerHead = 36;
// Counted after the 36-byte head: the last background field is read at offset 72 and ends at 76,
// which is 36 + 40.
constexpr uint32_t kBackgroundData = 40;
constexpr uint32_t kTileRecord = 48;
constexpr uint32_t kSpriteRecord = 44;

void NeedRoom(const FormView& f, uint64_t off, uint64_t n, const char* what) { f.Need(off, n, what); }

void BuildBackground(CRoom* room, CLayer* l, const FormView& f, uint64_t r) {
    // The whole record is checked before anything is allocated, so a failure here leaves just the
    // layer for BuildLayer to tidy up.
    NeedRoom(f, r, kLayerHead + kBackgroundData, "a background layer");
    auto* d = new CLayerBackgroundData;
    d->visible = f.U32(r + 36) != 0;
    d->foreground = f.U32(r + 40) != 0;
    d->spriteIndex = f.I32(r + 44);
    d->htiled = f.U32(r + 48) != 0;
    d->vtiled = f.U32(r + 52) != 0;
    d->stretch = f.U32(r + 56) != 0;
    uint32_t c = f.U32(r + 60);
    // Swaps the lowest and third bytes and keeps the middle one; the top byte becomes alpha. For
    // 0x80112233 the blend is 0x332211 and alpha is 128 / 255, about 0.5.
    d->blend = ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16) | (c & 0xFF00u);
    d->alpha = float(c >> 24) / 255.0f;
    d->imageIndex = f.F32(r + 64);
    d->imageSpeed = f.F32(r + 68);
    d->speedType = f.I32(r + 72);
    auto* e = new CLayerBackgroundElement;
    e->data = d;
    e->SetName(l->hasName, l->name);
    e->id = g_IdCounters.nextLayerElement++;
    CLayerManager::AddElementToLayer(room, l, e, false);
}

void BuildInstances(CRoom* room, CLayer* l, const FormView& f, uint64_t r) {
    uint32_t n = f.U32(r + 36);
    // The count is widened before multiplying: 0x40000000 ids times 4 would wrap to 0 in 32 bits
    // and pass the check.
    NeedRoom(f, r + 40, uint64_t(n) * 4, "the instance ids of a layer");
    for (uint32_t i = 0; i < n; ++i) {
        auto* e = new CLayerInstanceElement;
        // Just the id is known at this point; MakeElementReady ties the element to its live
        // instance later.
        e->instanceId = f.I32(r + 40 + uint64_t(i) * 4);
        e->id = g_IdCounters.nextLayerElement++;
        CLayerManager::AddElementToLayer(room, l, e, false);
    }
}

// Reads a 48-byte tile entry but skips bytes 28 to 35. The element's id comes from the shared
// counter, not from the record.
void BuildTile(CRoom* room, CLayer* l, const FormView& f, uint32_t ref) {
    uint64_t t = f.Offset(f.Record(ref, kTileRecord, 4, "a layer tile"));
    auto* e = new CLayerTileElement;
    e->x = float(f.I32(t));
    e->y = float(f.I32(t + 4));
    e->spriteIndex = f.I32(t + 8);
    e->left = f.I32(t + 12);
    e->top = f.I32(t + 16);
    e->width = f.I32(t + 20);
    e->height = f.I32(t + 24);
    e->xscale = f.F32(t + 36);
    e->yscale = f.F32(t + 40);
    uint32_t c = f.U32(t + 44);
    e->blend = c & 0xFFFFFFu;
    e->alpha = float(c >> 24) / 255.0f;
    e->id = g_IdCounters.nextLayerElement++;
    CLayerManager::AddElementToLayer(room, l, e, false);
}

void BuildSprite(CRoom* room, CLayer* l, const FormView& f, uint32_t ref) {
    uint64_t s = f.Offset(f.Record(ref, kSpriteRecord, 4, "a layer sprite"));
    auto* e = new CLayerSpriteElement;
    const char* name = f.StrAt(s);
    // A record without a name gives an unnamed element, which GetElementByName passes over, rather
    // than one named with empty text.
    e->SetName(name != nullptr, name ? name : "");
    e->spriteIndex = f.I32(s + 4);
    e->x = float(f.I32(s + 8));
    e->y = float(f.I32(s + 12));
    e->xscale = f.F32(s + 16);
    e->yscale = f.F32(s + 20);
    uint32_t c = f.U32(s + 24);
    e->blend = c & 0xFFFFFFu;
    e->alpha = float(c >> 24) / 255.0f;
    e->imageSpeed = f.F32(s + 28);
    e->speedType = f.I32(s + 32);
    e->imageIndex = f.F32(s + 36);
    e->angle = f.F32(s + 40);
    e->id = g_IdCounters.nextLayerElement++;
    CLayerManager::AddElementToLayer(room, l, e, false);
}

// References in a list at ref, each handed to build; a missing list builds nothing.
template <class Build>
void EachInList(const FormView& f, uint32_t ref, Build build) {
    if (!ref) return;
    f.Need(ref, 4, "a layer list");
    uint32_t n = f.ListCount(ref);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t item = f.ListItem(ref, i);
        // A zero reference for the whole list is allowed, but one inside a list means damaged data
        // and stops the load.
        if (!item) FormView::Fail("a layer list at offset " + std::to_string(ref) + " has an empty entry");
        build(item);
    }
}

void BuildAssets(CRoom* room, CLayer* l, const FormView& f, uint64_t r) {
    NeedRoom(f, r, kLayerHead + 8, "an asset layer");
    // Elements go in at the front of the layer, so the sprites end up ahead of the tiles, and each
    // group runs in reverse of its file order.
    EachInList(f, f.U32(r + 36), [&](uint32_t ref) { BuildTile(room, l, f, ref); });
    EachInList(f, f.U32(r + 40), [&](uint32_t ref) { BuildSprite(room, l, f, ref); });
}

void BuildTilemap(CRoom* room, CLayer* l, FormView& f, uint64_t r) {
    NeedRoom(f, r, kLayerHead + 12, "a tilemap layer");
    int32_t w = f.I32(r + 40), h = f.I32(r + 44);
    // Must come before the size is worked out: the unsigned casts below would turn -1 into
    // 4294967295.
    if (w < 0 || h < 0)
        FormView::Fail("a tilemap layer at offset " + std::to_string(r) + " has a negative size");
    uint64_t bytes = uint64_t(uint32_t(w)) * uint64_t(uint32_t(h)) * 4;
    f.Need(r + 48, bytes, "the cells of a tilemap layer");
    auto* e = new CTilemap;
    e->tileset = f.I32(r + 36);
    e->width = w;
    e->height = h;
    // The cells are used in place, not copied, so the file data must outlive this tilemap and a
    // write to a cell changes the file's memory. ownCells is not set, which keeps FreeCells from
    // deleting them.
    if (bytes) e->cells = reinterpret_cast<uint32_t*>(f.base + r + 48);
    e->SetName(l->hasName, l->name);
    e->id = g_IdCounters.nextLayerElement++;
    CLayerManager::AddElementToLayer(room, l, e, false);
}

// Returns a layer that is not yet in the room's list, although its elements are already in the
// room's maps. The caller must insert it.
CLayer* BuildLayer(CRoom* room, FormView& f, uint32_t ref) {
    uint64_t r = f.Offset(f.Record(ref, kLayerHead, 4, "a layer record"));
    auto* l = new CLayer;
    const char* name = f.StrAt(r);
    l->hasName = name != nullptr;
    l->name = name ? name : "";
    l->id = f.I32(r + 4);
    int32_t type = f.I32(r + 8);
    l->depth = f.I32(r + 12);
    l->x = f.F32(r + 16);
    l->y = f.F32(r + 20);
    l->hspeed = f.F32(r + 24);
    l->vspeed = f.F32(r + 28);
    l->visible = f.U32(r + 32) != 0;
    // A builder can fail halfway through. Its finished elements are then removed through
    // RemoveElement, since deleting the layer alone would leave the room's maps pointing at them.
    try {
        switch (type) {
        case 1: BuildBackground(room, l, f, r); break;
        case 2: BuildInstances(room, l, f, r); break;
        case 3: BuildAssets(room, l, f, r); break;
        case 4: BuildTilemap(room, l, f, r); break;
        // A layer of another type is kept, with its depth, name and id but no elements.
        default: break;
        }
    } catch (...) {
        while (l->first) CLayerManager::RemoveElement(room, l, l->first, nullptr);
        delete l;
        throw;
    }
    return l;
}

// Makes a detached copy with the same id, for another room's maps. Gives null for a background
// without data or an unlisted kind, and the caller then skips it.
CLayerElement* CopyElement(const CLayerElement* s) {
    CLayerElement* c = nullptr;
    switch (s->kind) {
    case kLayerBackground: {
        auto* src = static_cast<const CLayerBackgroundElement*>(s);
        if (!src->data) return nullptr;
        auto* e = new CLayerBackgroundElement;
        // The data block is duplicated so that a change to one room's background does not show in
        // the other.
        e->data = new CLayerBackgroundData(*src->data);
        c = e;
        break;
    }
    case kLayerInstance: {
        // The live instance pointer is left behind; the copy carries the id and is tied to an
        // instance by MakeElementReady.
        auto* e = new CLayerInstanceElement;
        e->instanceId = static_cast<const CLayerInstanceElement*>(s)->instanceId;
        c = e;
        break;
    }
    case kLayerSprite: c = new CLayerSpriteElement(*static_cast<const CLayerSpriteElement*>(s)); break;
    case kLayerTilemap: {
        auto* src = static_cast<const CTilemap*>(s);
        auto* e = new CTilemap;
        e->tileset = src->tileset;
        e->x = src->x;
        e->y = src->y;
        e->width = src->width;
        e->height = src->height;
        e->animationFrame = src->animationFrame;
        // The copy gets an array of its own even when the source reads its cells from the file. An
        // empty map gives null here, hence the test before memcpy.
        e->NewCells(src->width, src->height);
        if (e->cells && src->cells)
            std::memcpy(e->cells, src->cells, size_t(src->width) * size_t(src->height) * sizeof(uint32_t));
        c = e;
        break;
    }
    case kLayerParticles: {
        auto* e = new CLayerParticleElement;
        e->systemId = static_cast<const CLayerParticleElement*>(s)->systemId;
        c = e;
        break;
    }
    case kLayerTile: c = new CLayerTileElement(*static_cast<const CLayerTileElement*>(s)); break;
    default: return nullptr;
    }
    c->id = s->id;
    c->SetName(s->hasName, s->name);
    // Sprites and tiles were copied whole, including the source's links and ready flag. These are
    // cleared so the copy does not point into the source layer.
    c->ready = false;
    c->layer = nullptr;
    c->next = c->previous = nullptr;
    return c;
}

}  // namespace

namespace CLayerManager {

void Init() {
    if (!s_Initialised) {
        s_Initialised = true;
        DeleteScriptInstance();
    }
    // Runs on each call, not just the first, so building a room's layers also puts the mask back.
    g_TileGlobalMask = 0x7FFFFFFFu;
}

void ResetGlobals() {
    g_LayerTargetRoom = -1;
    g_LayerForceDepth = false;
    g_LayerForcedDepth = 0;
    g_TileGlobalMask = 0x7FFFFFFFu;
    DeleteScriptInstance();
}

// A script index of -1 means none, so a layer without scripts does not cause the instance to be
// made.
void NeedScriptInstance(int32_t beginScript, int32_t endScript) {
    if ((beginScript != -1 || endScript != -1) && !g_LayerScriptInstance)
        g_LayerScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
}

void DeleteScriptInstance() {
    delete g_LayerScriptInstance;
    g_LayerScriptInstance = nullptr;
}

CLayer* GetLayerById(CRoom* room, int32_t id) {
    RoomLayerSet* s = SetOf(room);
    if (!s) return nullptr;
    auto it = s->layers.find(id);
    return it == s->layers.end() ? nullptr : it->second;
}

// Goes through the list in depth order, so of several layers with the same name the one with the
// smallest depth is found.
CLayer* GetLayerByName(CRoom* room, const char* name) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !name) return nullptr;
    for (CLayer* l = s->list.first; l; l = l->next)
        if (l->hasName && SameText(l->name, name)) return l;
    return nullptr;
}

CLayer* GetLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    RoomLayerSet* s = SetOf(room);
    for (CLayer* l = s ? s->list.first : nullptr; l; l = l->next) {
        // The list rises in depth, so the search can stop early: with layers at 0, 100 and 200, a
        // search for 50 ends at 100.
        if (l->depth > depth) break;
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    }
    return nullptr;
}

// Tries the last element found before the map, which makes repeated look-ups of one id cheap. The
// cache holds a bare pointer, so code that deletes an element must clear it, as RemoveElement and
// DropElement do. On a miss the layer result is set to null.
CLayerElement* GetElementById(CRoom* room, int32_t id, CLayer** layer) {
    RoomLayerSet* s = SetOf(room);
    CLayerElement* e = nullptr;
    if (s && s->lastFound && s->lastFound->id == id) {
        e = s->lastFound;
    } else if (s) {
        auto it = s->elements.find(id);
        if (it != s->elements.end()) e = it->second;
        if (e) s->lastFound = e;
    }
    if (layer) *layer = e ? e->layer : nullptr;
    return e;
}

CLayerElement* GetElementByName(CLayer* layer, const char* name) {
    for (CLayerElement* e = layer ? layer->first : nullptr; e; e = e->next)
        if (e->hasName && SameText(e->name, name)) return e;
    return nullptr;
}

CLayerElement* GetElementFromLayer(CLayer* layer, int32_t id) {
    for (CLayerElement* e = layer ? layer->first : nullptr; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

CLayer* NewLayer(CRoom* room, int32_t depth, const char* name) {
    if (!room) return nullptr;
    auto* l = new CLayer;
    IdCounters& ids = g_IdCounters;
    // One past the larger of the highest id loaded from data and the last one given at run time,
    // so neither kind is reused. With 12 and 40 the new id is 41; if a room with layer 50 loads
    // next, the following id is 51.
    int32_t id = (ids.highestDataLayer > ids.lastRuntimeLayer ? ids.highestDataLayer : ids.lastRuntimeLayer) + 1;
    ids.lastRuntimeLayer = id;
    l->id = id;
    l->depth = depth;
    l->hasName = name != nullptr;
    l->name = name ? name : "";
    InsertLayer(room, l);
    return l;
}

CLayer* NewDynamicLayer(CRoom* room, int32_t depth) {
    CLayer* l = NewLayer(room, depth, nullptr);
    if (l) l->dynamic = true;
    return l;
}

// Files the layer after those of the same or smaller depth, so equal depths keep their order of
// insertion. A new 100 among 0, 100 and 200 goes just before 200.
void InsertLayer(CRoom* room, CLayer* layer) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !layer) return;
    LayerList& list = s->list;
    CLayer* before = list.first;
    while (before && before->depth <= layer->depth) before = before->next;
    layer->next = before;
    layer->previous = before ? before->previous : list.last;
    if (layer->previous) layer->previous->next = layer;
    else list.first = layer;
    if (before) before->previous = layer;
    else list.last = layer;
    ++list.count;
    s->layers[layer->id] = layer;
}

// Takes the layer out of the list and id map but does not delete it or its elements; that stays
// with the caller.
void UnlinkLayer(CRoom* room, CLayer* layer) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !layer) return;
    // Must run while the links are intact, because a walk about to visit this layer steps on to
    // its previous one.
    LayerWalk::LayerRemoved(layer);
    LayerList& list = s->list;
    if (layer->previous) layer->previous->next = layer->next;
    else if (list.first == layer) list.first = layer->next;
    if (layer->next) layer->next->previous = layer->previous;
    else if (list.last == layer) list.last = layer->previous;
    layer->next = layer->previous = nullptr;
    --list.count;
    auto it = s->layers.find(layer->id);
    // With a duplicate id the map holds the layer inserted last, so the entry is erased only if it
    // is this layer.
    if (it != s->layers.end() && it->second == layer) s->layers.erase(it);
}

namespace {
void LinkBefore(LayerList& list, CLayer* layer, CLayer* before) {
    layer->next = before;
    layer->previous = before ? before->previous : list.last;
    if (layer->previous) layer->previous->next = layer;
    else list.first = layer;
    if (before) before->previous = layer;
    else list.last = layer;
}

// Unlike UnlinkLayer, leaves the count, the id map and the walks alone: the layer stays in the
// room and is linked again at once.
void Detach(LayerList& list, CLayer* layer) {
    if (layer->previous) layer->previous->next = layer->next;
    else list.first = layer->next;
    if (layer->next) layer->next->previous = layer->previous;
    else list.last = layer->previous;
    layer->next = layer->previous = nullptr;
}
}  // namespace

// Moves the layer just as far as the order needs. Going deeper it lands after its equals, going
// shallower before them: in 0, 100, 200, 300, moving 100 to 200 puts it between the old 200 and
// 300.
void SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !layer || layer->depth == depth) return;
    bool grew = depth > layer->depth;
    layer->depth = depth;
    LayerList& list = s->list;
    if (grew) {
        // Before the first deeper layer, or at the end.
        CLayer* at = layer->next;
        while (at && at->depth <= depth) at = at->next;
        // The layer already stands in the right place, so its new depth is all that changes.
        if (at == layer->next) return;
        Detach(list, layer);
        LinkBefore(list, layer, at);
    } else {
        // After the first shallower layer, or at the front.
        CLayer* at = layer->previous;
        while (at && at->depth >= depth) at = at->previous;
        if (at == layer->previous) return;
        Detach(list, layer);
        // Reads list.first after Detach, so it is the front of the list without this layer.
        LinkBefore(list, layer, at ? at->next : list.first);
    }
}

// Touches the layer alone; AddElementToLayer also enters the maps. The element must not be linked
// anywhere, or its old neighbours would still point at it.
void LinkElement(CLayer* layer, CLayerElement* element, bool atEnd) {
    element->layer = layer;
    if (atEnd) {
        element->previous = layer->last;
        element->next = nullptr;
        if (layer->last) layer->last->next = element;
        else layer->first = element;
        layer->last = element;
    } else {
        element->next = layer->first;
        element->previous = nullptr;
        if (layer->first) layer->first->previous = element;
        else layer->last = element;
        layer->first = element;
    }
    ++layer->count;
}

void UnlinkElement(CLayerElement* element) {
    CLayer* layer = element ? element->layer : nullptr;
    if (!layer) return;
    // Comes before the links are cleared, since a walk waiting on this element needs its next one.
    LayerWalk::ElementLeaving(element);
    if (element->previous) element->previous->next = element->next;
    else layer->first = element->next;
    if (element->next) element->next->previous = element->previous;
    else layer->last = element->previous;
    element->next = element->previous = nullptr;
    --layer->count;
}

// The element must have its id, and an instance element its instance id, before this call, as both
// serve as map keys.
void AddElementToLayer(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !layer || !element) return;
    LinkElement(layer, element, atEnd);
    s->elements[element->id] = element;
    if (element->kind == kLayerInstance) {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        s->instanceElements[ie->instanceId] = ie;
    }
}

// Takes the element out of the maps, the cache and its layer, then deletes it. If destroy is
// given, it is called with an instance element's id; with null the instance lives on without a
// layer.
void RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, LayerDestroyInstanceFn destroy) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !element) return;
    auto it = s->elements.find(element->id);
    // The id may have been entered again for another element, so an entry is erased only if it
    // still points here.
    if (it != s->elements.end() && it->second == element) s->elements.erase(it);
    if (s->lastFound == element) s->lastFound = nullptr;
    int32_t destroyId = -1;
    bool destroyIt = false;
    if (element->kind == kLayerInstance) {
        auto* ie = static_cast<CLayerInstanceElement*>(element);
        auto ii = s->instanceElements.find(ie->instanceId);
        if (ii != s->instanceElements.end() && ii->second == ie) s->instanceElements.erase(ii);
        if (ie->instance) {
            ie->instance->onLayer = 0;
            ie->instance->layerId = -1;
        }
        ie->instance = nullptr;
        destroyIt = destroy && ie->instanceId != -14;
        // Saved now because the element is deleted before the callback runs.
        destroyId = ie->instanceId;
    }
    element->ready = false;
    if (element->layer == layer || !layer) UnlinkElement(element);
    delete element;
    // Comes last, so that whatever the callback does to the layers, it no longer meets this
    // element.
    if (destroyIt) destroy(destroyId);
}

// Removes an element without clearing the instance's layer fields or its entry in
// instanceElements; MakeElementReady sets both right afterwards.
void DropElement(CRoom* room, CLayerElement* e) {
    RoomLayerSet* s = SetOf(room);
    if (!s || !e) return;
    auto it = s->elements.find(e->id);
    if (it != s->elements.end() && it->second == e) s->elements.erase(it);
    if (s->lastFound == e) s->lastFound = nullptr;
    UnlinkElement(e);
    delete e;
}

void MakeElementReady(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!room || !layer || !element || element->ready) return;
    if (element->kind != kLayerInstance) {
        element->ready = true;
        return;
    }
    auto* ie = static_cast<CLayerInstanceElement*>(element);
    CInstance* inst = CInstance_FindByIdFast(ie->instanceId);
    // No live instance yet: the element stays unready, so a later call can try again.
    if (!inst) return;
    // The instance already sits on a layer, so its old element is dropped first; otherwise two
    // elements would stand for it. The loop must stop there, as e has been deleted.
    if (inst->layerId != -1 && inst->onLayer) {
        CLayer* old = GetLayerById(room, inst->layerId);
        for (CLayerElement* e = old ? old->first : nullptr; e; e = e->next) {
            if (e == ie || e->kind != kLayerInstance || static_cast<CLayerInstanceElement*>(e)->instance != inst) continue;
            DropElement(room, e);
            break;
        }
    }
    // Must follow the drop above: the entry may still point at the element just deleted, and this
    // overwrites it.
    room->layerSet.instanceElements[inst->id] = ie;
    ie->instance = inst;
    inst->layerId = layer->id;
    inst->onLayer = 1;
    ie->ready = true;
}

// Gives the element a fresh id and returns it. On -1 the element was not taken and still belongs
// to the caller.
int32_t AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element, bool makeReady) {
    if (!room || !layer || !element) return -1;
    element->id = g_IdCounters.nextLayerElement++;
    AddElementToLayer(room, layer, element, false);
    if (makeReady) MakeElementReady(room, layer, element);
    return element->id;
}

// With dynamic set, an ordinary layer at that depth is passed over and a dynamic one is made if
// there is none. Without it a missing layer gives -1, and the element stays with the caller.
int32_t AddNewElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool makeReady, bool dynamic) {
    if (!room) return -1;
    CLayer* layer = GetLayerAtDepth(room, depth, dynamic);
    if (!layer) {
        if (!dynamic) return -1;
        layer = NewDynamicLayer(room, depth);
    }
    return AddNewElement(room, layer, element, makeReady);
}

CLayerParticleElement* NewParticleSystemElement() { return new CLayerParticleElement; }

void BuildRoomLayers(CRoom* room, FormView& f, uint32_t listOffset) {
    if (!room || !listOffset) return;
    Init();
    f.Need(listOffset, 4, "a room's layer list");
    uint32_t n = f.ListCount(listOffset);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t ref = f.ListItem(listOffset, i);
        if (!ref) FormView::Fail("room " + room->name + " has an empty layer entry");
        CLayer* l = BuildLayer(room, f, ref);
        // InsertLayer sorts, so the file may list layers in any depth order. Layers inserted
        // before a later entry fails stay in the room until FreeRoomLayers.
        InsertLayer(room, l);
        // Keeps the highest loaded id up to date, so that NewLayer hands out ids above it.
        if (l->id > g_IdCounters.highestDataLayer) g_IdCounters.highestDataLayer = l->id;
    }
}

void CopyRoomLayers(CRoom* target, CRoom* source) {
    // Copying a room onto itself must stop here, because the next step frees the target's layers.
    if (!target || !source || target == source) return;
    FreeRoomLayers(target);
    RoomLayerSet& t = target->layerSet;
    for (CLayer* sl = source->layerSet.list.first; sl; sl = sl->next) {
        auto* l = new CLayer;
        l->id = sl->id;
        l->depth = sl->depth;
        l->x = sl->x;
        l->y = sl->y;
        l->hspeed = sl->hspeed;
        l->vspeed = sl->vspeed;
        l->visible = sl->visible;
        l->beginScript = sl->beginScript;
        l->endScript = sl->endScript;
        l->shader = sl->shader;
        NeedScriptInstance(l->beginScript, l->endScript);
        l->hasName = sl->hasName;
        l->name = sl->name;
        for (CLayerElement* se = sl->first; se; se = se->next)
            if (CLayerElement* c = CopyElement(se)) AddElementToLayer(target, l, c, false);
        // The source list is already in depth order, so appending keeps it, including the order
        // among equal depths.
        l->previous = t.list.last;
        if (t.list.last) t.list.last->next = l;
        else t.list.first = l;
        t.list.last = l;
        ++t.list.count;
        t.layers[l->id] = l;
    }
}

namespace {
LayerWalk* s_Walks = nullptr;  // the walks under way, innermost first
}  // namespace

// Starts from the end of the list, so layers come deepest first, and joins the chain of walks that
// the unlink functions notify. Walks may nest.
LayerWalk::LayerWalk(const LayerList* list) : nextLayer_(list ? list->last : nullptr), outer_(s_Walks) {
    s_Walks = this;
}

LayerWalk::~LayerWalk() {
    LayerWalk** at = &s_Walks;
    while (*at && *at != this) at = &(*at)->outer_;
    if (*at) *at = outer_;
}

CLayer* LayerWalk::NextLayer() {
    current_ = nextLayer_;
    gone_ = false;
    nextElement_ = nullptr;
    // The following layer is noted in advance, so the current one may be unlinked and deleted
    // before the next call.
    if (current_) nextLayer_ = current_->previous;
    return current_;
}

// Call after NextLayer. If the current layer has been removed since, there are no elements to
// visit.
void LayerWalk::BeginElements() { nextElement_ = current_ && !gone_ ? current_->first : nullptr; }

CLayerElement* LayerWalk::NextElement() {
    CLayerElement* e = nextElement_;
    // Moves on before returning, so the caller may delete the element it gets.
    if (e) nextElement_ = e->next;
    return e;
}

// A walk waiting to visit the layer moves on to the previous one; a walk inside it drops its
// element position too, so NextElement returns null.
void LayerWalk::LayerRemoved(CLayer* layer) {
    for (LayerWalk* w = s_Walks; w; w = w->outer_) {
        if (w->nextLayer_ == layer) w->nextLayer_ = layer->previous;
        if (w->current_ != layer) continue;
        w->current_ = nullptr;
        w->gone_ = true;
        w->nextElement_ = nullptr;
    }
}

// In a layer with A, B and C, a walk that has returned A holds B; if B leaves, it holds C instead.
void LayerWalk::ElementLeaving(CLayerElement* element) {
    for (LayerWalk* w = s_Walks; w; w = w->outer_)
        if (w->nextElement_ == element) w->nextElement_ = element->next;
}

void FreeRoomLayers(CRoom* room) {
    RoomLayerSet* s = SetOf(room);
    if (!s) return;
    // Takes the front layer until none is left. Elements go first, through RemoveElement, so live
    // instances are told they have no layer; the null callback means they are not destroyed.
    while (CLayer* l = s->list.first) {
        while (l->first) RemoveElement(room, l, l->first, nullptr);
        UnlinkLayer(room, l);
        delete l;
    }
    s->list = LayerList{};
    s->layers.clear();
    s->elements.clear();
    s->instanceElements.clear();
    s->lastFound = nullptr;
}

}  // namespace CLayerManager
