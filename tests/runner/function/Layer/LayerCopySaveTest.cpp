// A room's layers copied on entry, written to a save and read back, and layer_add_instance on a room that is not running.
#include <gtest/gtest.h>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/IBuffer.h"
#include "tests/runner/function/Layer/LayerFixture.h"

using namespace layertest;
using namespace CLayerManager;

namespace {

class LayerCopySave : public LayerFixture {
 protected:
    CRoom stored;
    // A stored room's layer: a background, a 2 x 1 tilemap with its own mask, a sprite and a tile, in that list order.
    CLayer* Fill(CRoom* r, int32_t id, int32_t depth) {
        auto* l = new CLayer;
        l->id = id, l->depth = depth, l->hasName = true, l->name = "fill";
        l->x = 1.5f, l->hspeed = -2, l->beginScript = 4, l->visible = false;
        InsertLayer(r, l);
        auto* bg = new CLayerBackgroundElement;
        bg->data = new CLayerBackgroundData;
        bg->data->spriteIndex = 6, bg->data->blend = 0x123456, bg->data->speedType = 1, bg->data->foreground = true;
        auto* map = new CTilemap;
        map->tileset = 2, map->width = 2, map->height = 1, map->mask = 0x7, map->animationFrame = 1.25f;
        map->NewCells(2, 1);
        map->cells[0] = 0x10000003u, map->cells[1] = 0x80000000u;
        map->SetName(true, "fill");
        auto* sprite = new CLayerSpriteElement;
        sprite->spriteIndex = 3, sprite->x = 9, sprite->blend = 0xFFFFFFFFu, sprite->speedType = 1;
        auto* tile = new CLayerTileElement;
        tile->left = 8, tile->width = 16, tile->alpha = 0.5f, tile->visible = false;
        for (CLayerElement* e : std::vector<CLayerElement*>{tile, sprite, map, bg}) AddNewElement(r, l, e, false);
        return l;
    }
};

TEST_F(LayerCopySave, ACopyKeepsIdsReversesOrderAndOwnsItsCells) {
    CLayer* source = Fill(&stored, 7, 3);
    source->dynamic = true;
    std::vector<int32_t> ids = ElementIds(source);
    CopyRoomLayers(room, &stored);
    CLayer* copy = GetLayerById(room, 7);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->dynamic);
    EXPECT_EQ(copy->name, "fill");
    EXPECT_EQ(copy->beginScript, 4);
    EXPECT_NE(g_LayerScriptInstance, nullptr);
    std::vector<int32_t> reversed(ids.rbegin(), ids.rend());
    EXPECT_EQ(ElementIds(copy), reversed);
    auto* map = static_cast<CTilemap*>(GetElementById(room, ids[1]));
    auto* original = static_cast<CTilemap*>(GetElementById(&stored, ids[1]));
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->cells, original->cells);
    EXPECT_EQ(map->cells[1], 0x80000000u);
    EXPECT_EQ(map->mask, 0x7FFFFFFFu);  // the mask is not copied
    // Copying again (a second visit) gives the same ids.
    CopyRoomLayers(room, &stored);
    EXPECT_EQ(ElementIds(GetLayerById(room, 7)), reversed);
}

TEST_F(LayerCopySave, SavedLayersComeBackWithEveryField) {
    Fill(&stored, 7, 3);
    auto* empty = new CLayer;
    empty->id = 8, empty->depth = 9, empty->dynamic = true;
    InsertLayer(&stored, empty);
    auto* flat = new CTilemap;
    flat->mask = 0x1234;
    AddNewElement(&stored, empty, flat, false);  // 0 x 0: no cells, the mask still follows
    MemoryBuffer b;
    WriteLayers(&stored, &b);
    b.Seek(0, 0);
    ASSERT_EQ(Buffer_ReadInt32Item(&b), 2);
    ASSERT_TRUE(ReadLayer(room, &b));
    ASSERT_TRUE(ReadLayer(room, &b));
    EXPECT_EQ(b.BytesLeft(), 0);
    CLayer* l = GetLayerById(room, 7);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->name, "fill");
    EXPECT_FLOAT_EQ(l->x, 1.5f);
    EXPECT_FLOAT_EQ(l->hspeed, -2);
    EXPECT_FALSE(l->visible);
    EXPECT_EQ(l->count, 4);
    int kinds = 0;
    for (CLayerElement* e = l->first; e; e = e->next) {
        EXPECT_TRUE(e->ready);  // read into the current room
        kinds |= 1 << e->kind;
        if (e->kind == kLayerBackground) {
            auto* d = static_cast<CLayerBackgroundElement*>(e)->data;
            EXPECT_EQ(d->blend, 0x123456u);
            EXPECT_EQ(d->spriteIndex, 6);
            EXPECT_TRUE(d->foreground);
            EXPECT_EQ(d->speedType, 1);
        } else if (e->kind == kLayerTilemap) {
            auto* m = static_cast<CTilemap*>(e);
            EXPECT_EQ(m->mask, 0x7u);
            EXPECT_EQ(m->cells[0], 0x10000003u);
            EXPECT_EQ(m->cells[1], 0x80000000u);
            EXPECT_FLOAT_EQ(m->animationFrame, 1.25f);
        } else if (e->kind == kLayerSprite) {
            EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->blend, 0xFFFFFFFFu);
        } else if (e->kind == kLayerTile) {
            EXPECT_FALSE(static_cast<CLayerTileElement*>(e)->visible);
            EXPECT_FLOAT_EQ(static_cast<CLayerTileElement*>(e)->alpha, 0.5f);
        }
    }
    EXPECT_EQ(kinds, (1 << 1) | (1 << 4) | (1 << 5) | (1 << 7));
    CLayer* e = GetLayerById(room, 8);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->dynamic);
    auto* m = static_cast<CTilemap*>(e->first);
    EXPECT_EQ(m->cells, nullptr);
    EXPECT_EQ(m->mask, 0x1234u);
}

TEST_F(LayerCopySave, ALayerRecordCutShortIsRefusedAndAddsNothing) {
    Fill(&stored, 7, 3);
    MemoryBuffer whole;
    WriteLayers(&stored, &whole);
    for (size_t cut = 4; cut < whole.data.size(); ++cut) {
        MemoryBuffer b;
        b.data.assign(whole.data.begin() + 4, whole.data.begin() + long(cut));
        EXPECT_FALSE(ReadLayer(room, &b)) << "cut at " << cut;
        EXPECT_EQ(room->layerSet.list.count, 0) << "cut at " << cut;
    }
    // The whole record reads.
    MemoryBuffer big;
    big.data.assign(whole.data.begin() + 4, whole.data.end());
    big.Seek(0, 0);
    ASSERT_TRUE(ReadLayer(room, &big));
}

// Layers read back keep their saved ids and leave the layer counter alone: the restore of the whole save,
// once it is known good, raises it.
TEST_F(LayerCopySave, LayersReadBackKeepTheirIdsAndLeaveTheLayerCounterAlone) {
    auto* high = new CLayer;
    high->id = 40, high->depth = 1;
    InsertLayer(&stored, high);
    Fill(&stored, 7, 3);
    MemoryBuffer b;
    WriteLayers(&stored, &b);
    b.Seek(0, 0);
    // A fresh process: no layer made yet, none from room data.
    g_IdCounters.lastRuntimeLayer = 0, g_IdCounters.highestDataLayer = 0;
    ASSERT_EQ(Buffer_ReadInt32Item(&b), 2);
    ASSERT_TRUE(ReadLayer(room, &b));
    ASSERT_TRUE(ReadLayer(room, &b));
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{40, 7}));
    EXPECT_EQ(g_IdCounters.lastRuntimeLayer, 0);
}

TEST_F(LayerCopySave, ASavedTilemapLargerThanItsRecordIsRefusedBeforeAnyCellIsMade) {
    // Sizes whose cell bytes overflow 32 and 64-bit signed products, and one that merely outruns the record.
    const std::pair<int32_t, int32_t> sizes[] = {{0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF, 2}, {65536, 65536}, {3, 1}};
    for (auto [w, h] : sizes) {
        MemoryBuffer b;
        Buffer_WriteInt32Item(&b, 5);  // layer id
        b.WriteString("big");
        for (int i = 0; i < 11; ++i) Buffer_WriteInt32Item(&b, 0);  // depth to shader
        Buffer_WriteInt32Item(&b, 0);                               // no backgrounds
        Buffer_WriteInt32Item(&b, 1);                               // one tilemap
        Buffer_WriteInt32Item(&b, 0);
        b.WriteString("");
        for (int32_t word : {0, 0, w, h, 0, 1, 2}) Buffer_WriteInt32Item(&b, word);  // two cells and no mask
        b.Seek(0, 0);
        EXPECT_FALSE(ReadLayer(room, &b)) << w << " x " << h;
        EXPECT_EQ(room->layerSet.list.count, 0) << w << " x " << h;
    }
}

TEST_F(LayerCopySave, AddInstanceOnAStoredRoomRecordsItForTheVisit) {
    ObjectRecord* o = AddObject();
    CRoom* table = new CRoom();
    int32_t index = Room_Append(table);
    CLayer* target = NewLayer(table, 2, "target");
    CLayer* other = NewLayer(table, 4, "other");
    Call("layer_set_target_room", {R(index)});
    Call("layer_add_instance", {Str("other"), R(100123)});
    Call("layer_add_instance", {Str("TARGET"), R(100123)});  // moves the record: one element per instance
    Call("layer_reset_target_room", {});
    EXPECT_EQ(ElementIds(other).size(), 0u);
    EXPECT_EQ(ElementIds(target).size(), 1u);
    EXPECT_EQ(GetInstanceLayerId(table, 100123), target->id);
    EXPECT_TRUE(Shown().empty());
    // Entering: the running copy places the instance made with that id on the recorded layer.
    CopyRoomLayers(room, table);
    CInstance* inst = new CInstance(0, 0, 100123, o->index, true);
    CRoom_AddActiveByDepth(room, inst);
    InstanceIdMap_Add(inst);
    g_RoomModuleServices.layers.placeFromRecord(room, inst);
    EXPECT_EQ(inst->layerId, target->id);
    EXPECT_EQ(inst->onLayer, 1);
    Room_Free();
}

}  // namespace
