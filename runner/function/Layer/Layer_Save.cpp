// Layer records of a saved room: writing a room's layers and reading one layer back, every count checked.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Layer/Layer_Manager.h"

namespace CLayerManager {

namespace {

using namespace BufferItem;

// Bytes of the fixed part of each saved element kind.
constexpr int32_t kBackgroundBytes = 13 * 4;
// Tileset, x, y, width, height, animation frame and mask. The name and the cells vary in length,
// so ReadTilemaps checks them separately.
constexpr int32_t kTilemapBytes = 7 * 4;
constexpr int32_t kSpriteBytes = 10 * 4;
constexpr int32_t kTileBytes = 13 * 4;

// The product is taken in 64 bits, so a huge count cannot wrap round to a small size: 100000000
// records of 52 bytes make 5200000000, which does not fit in 32 bits. Negative counts are refused.
bool CountFits(IBuffer* b, int32_t count, int32_t bytes) {
    return count >= 0 && int64_t(count) * bytes <= int64_t(b->BytesLeft());
}

// A group's count, when its word is there and the bytes left hold that many records.
bool ReadCount(IBuffer* b, int32_t bytes, int32_t* n) {
    if (b->BytesLeft() < 4) return false;
    *n = R32(b);
    return CountFits(b, *n, bytes);
}

// Gathers the matching elements in list order, because the file needs their count before the first
// record. The cast relies on kind naming the real type of the element.
template <class T>
std::vector<const T*> OfKind(const CLayer* l, int32_t kind) {
    std::vector<const T*> out;
    for (const CLayerElement* e = l->first; e; e = e->next)
        if (e->kind == kind) out.push_back(static_cast<const T*>(e));
    return out;
}

// The order of writes is the record format, and ReadLayer with its helpers must read in the same
// order. After the layer's own fields come four groups, each a count followed by its records:
// backgrounds, tilemaps, sprites and tiles. Elements of other kinds, such as instance elements,
// are not written.
void WriteLayer(IBuffer* b, const CLayer* l) {
    W32(b, l->id);
    b->WriteString(l->name.c_str());
    W32(b, l->depth);
    WF(b, l->x);
    WF(b, l->y);
    WF(b, l->hspeed);
    WF(b, l->vspeed);
    W32(b, l->visible ? 1 : 0);
    W32(b, l->dynamic ? 1 : 0);
    W32(b, l->beginScript);
    W32(b, l->endScript);
    W32(b, l->shader);
    // Elements without data are left out before counting, so the count agrees with the records
    // that follow.
    std::vector<const CLayerBackgroundData*> backgrounds;
    for (auto* e : OfKind<CLayerBackgroundElement>(l, kLayerBackground))
        if (e->data) backgrounds.push_back(e->data);
    W32(b, int32_t(backgrounds.size()));
    for (const CLayerBackgroundData* d : backgrounds) {
        W32(b, d->visible), W32(b, d->foreground), W32(b, d->spriteIndex), W32(b, d->htiled), W32(b, d->vtiled);
        WF(b, d->xscale), WF(b, d->yscale), W32(b, d->stretch), W32(b, int32_t(d->blend)), WF(b, d->alpha);
        WF(b, d->imageIndex), WF(b, d->imageSpeed), W32(b, d->speedType);
    }
    auto maps = OfKind<CTilemap>(l, kLayerTilemap);
    W32(b, int32_t(maps.size()));
    for (const CTilemap* m : maps) {
        W32(b, m->tileset);
        b->WriteString(m->name.c_str());
        WF(b, m->x), WF(b, m->y), W32(b, m->width), W32(b, m->height), WF(b, m->animationFrame);
        size_t n = m->cells ? size_t(m->width) * size_t(m->height) : 0;
        for (size_t i = 0; i < n; ++i) WU(b, m->cells[i]);
        WU(b, m->mask);
    }
    auto sprites = OfKind<CLayerSpriteElement>(l, kLayerSprite);
    W32(b, int32_t(sprites.size()));
    for (const CLayerSpriteElement* s : sprites) {
        W32(b, s->spriteIndex), WF(b, s->imageSpeed), W32(b, s->speedType), WF(b, s->xscale), WF(b, s->yscale);
        WF(b, s->angle), WU(b, s->blend), WF(b, s->alpha), WF(b, s->x), WF(b, s->y);
    }
    auto tiles = OfKind<CLayerTileElement>(l, kLayerTile);
    W32(b, int32_t(tiles.size()));
    for (const CLayerTileElement* t : tiles) {
        W32(b, t->visible ? 1 : 0), W32(b, t->spriteIndex), WF(b, t->x), WF(b, t->y), W32(b, t->width);
        W32(b, t->height), WF(b, t->xscale), WF(b, t->yscale), WF(b, t->angle), WU(b, t->blend), WF(b, t->alpha);
        W32(b, t->left), W32(b, t->top);
    }
}

// A saved text; false when none is left.
bool ReadText(IBuffer* b, bool* has, std::string* out) {
    // The buffer hands over an allocated string, which is copied and then freed here. An empty
    // text sets has to false, so a name saved as empty comes back as no name.
    char* text = b->ReadString();
    if (!text) return false;
    *out = text;
    *has = !out->empty();
    std::free(text);
    return true;
}

using Elements = std::vector<std::unique_ptr<CLayerElement>>;

bool ReadBackgrounds(IBuffer* b, Elements& out) {
    int32_t n = 0;
    // This one check covers the whole group, since each record is exactly 13 words; the reads in
    // the loop need no checks of their own. Three records, for example, need 156 bytes after the
    // count.
    if (!ReadCount(b, kBackgroundBytes, &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto e = std::make_unique<CLayerBackgroundElement>();
        auto* d = e->data = new CLayerBackgroundData;
        d->visible = RB(b), d->foreground = RB(b), d->spriteIndex = R32(b), d->htiled = RB(b), d->vtiled = RB(b);
        d->xscale = RF(b), d->yscale = RF(b), d->stretch = RB(b), d->blend = RU(b), d->alpha = RF(b);
        d->imageIndex = RF(b), d->imageSpeed = RF(b), d->speedType = R32(b);
        out.push_back(std::move(e));
    }
    return true;
}

bool ReadTilemaps(IBuffer* b, Elements& out) {
    int32_t n = 0;
    // Checks only the 28 fixed bytes of each map, which bounds the count. The loop checks again
    // after each part of variable length.
    if (!ReadCount(b, kTilemapBytes, &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto m = std::make_unique<CTilemap>();
        m->tileset = R32(b);
        bool has = false;
        std::string name;
        if (!ReadText(b, &has, &name)) return false;
        m->SetName(has, name);
        // The five words read next: x, y, width, height and animation frame.
        if (b->BytesLeft() < 5 * 4) return false;
        m->x = RF(b), m->y = RF(b), m->width = R32(b), m->height = R32(b), m->animationFrame = RF(b);
        // Negative sizes are refused before they reach the size calculation and the allocation.
        if (m->width < 0 || m->height < 0) return false;
        uint64_t bytes = CTilemap_CellBytes(m->width, m->height);
        // The extra 4 bytes are the mask after the cells. A map of 20 by 15 has 300 cells, so 1204
        // bytes must be left. Checking before NewCells keeps a damaged size from causing a large
        // allocation.
        if (bytes + 4 > uint64_t(b->BytesLeft())) return false;
        m->NewCells(m->width, m->height);
        for (uint64_t k = 0; k < bytes / 4; ++k) m->cells[k] = RU(b);
        m->mask = RU(b);
        out.push_back(std::move(m));
    }
    return true;
}

bool ReadSprites(IBuffer* b, Elements& out) {
    int32_t n = 0;
    // As with backgrounds, the fixed record size lets this check cover every read in the loop.
    if (!ReadCount(b, kSpriteBytes, &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto s = std::make_unique<CLayerSpriteElement>();
        s->spriteIndex = R32(b), s->imageSpeed = RF(b), s->speedType = R32(b), s->xscale = RF(b), s->yscale = RF(b);
        s->angle = RF(b), s->blend = RU(b), s->alpha = RF(b), s->x = RF(b), s->y = RF(b);
        out.push_back(std::move(s));
    }
    return true;
}

bool ReadTiles(IBuffer* b, Elements& out) {
    int32_t n = 0;
    // Each tile is 13 words in the order WriteLayer uses; a change to either side needs the other
    // and kTileBytes changed too.
    if (!ReadCount(b, kTileBytes, &n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto t = std::make_unique<CLayerTileElement>();
        t->visible = RB(b), t->spriteIndex = R32(b), t->x = RF(b), t->y = RF(b), t->width = R32(b);
        t->height = R32(b), t->xscale = RF(b), t->yscale = RF(b), t->angle = RF(b), t->blend = RU(b);
        t->alpha = RF(b), t->left = R32(b), t->top = R32(b);
        out.push_back(std::move(t));
    }
    return true;
}

}  // namespace

void WriteLayers(CRoom* room, IBuffer* buffer) {
    if (!room || !buffer) return;
    // ReadLayer does not read this count; its caller has to take it from the buffer and then call
    // ReadLayer once for each layer.
    W32(buffer, room->layerSet.list.count);
    for (const CLayer* l = room->layerSet.list.first; l; l = l->next) WriteLayer(buffer, l);
}

bool ReadLayer(CRoom* room, IBuffer* b) {
    if (!room || !b) return false;
    auto l = std::make_unique<CLayer>();
    if (b->BytesLeft() < 4) return false;
    l->id = R32(b);
    if (!ReadText(b, &l->hasName, &l->name)) return false;
    // Ten fields follow the name, from depth to shader, and the eleventh word is the count of
    // backgrounds.
    if (b->BytesLeft() < 11 * 4) return false;
    l->depth = R32(b);
    l->x = RF(b), l->y = RF(b), l->hspeed = RF(b), l->vspeed = RF(b);
    l->visible = RB(b), l->dynamic = RB(b);
    l->beginScript = R32(b), l->endScript = R32(b), l->shader = R32(b);
    Elements elements;
    // The groups are read in the order they were written. Until all four succeed, the layer and
    // its elements belong to local smart pointers, so a failure returns without having changed the
    // room.
    if (!ReadBackgrounds(b, elements) || !ReadTilemaps(b, elements) || !ReadSprites(b, elements) ||
        !ReadTiles(b, elements))
        return false;
    NeedScriptInstance(l->beginScript, l->endScript);
    // Ownership passes to the room here. The layer is inserted before its elements are added to
    // it, and the steps from here on have no failure return.
    CLayer* layer = l.release();
    InsertLayer(room, layer);
    bool current = room == g_CurrentRoom;
    for (auto& e : elements) AddNewElement(room, layer, e.release(), current);
    return true;
}

}  // namespace CLayerManager
