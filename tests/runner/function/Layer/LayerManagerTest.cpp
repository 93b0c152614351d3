// The layer manager on a live room: layer order and ids, instances on layers, activation order, destruction, room start, the step update.
#include <gtest/gtest.h>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Random.h"
#include "tests/runner/function/Layer/LayerFixture.h"

using namespace layertest;
using namespace CLayerManager;

namespace {

class LayerModel : public LayerFixture {};

// The list is kept by rising depth, and a new layer goes behind those already at its depth.
// Inserting 10, 20, 10 and -5 therefore leaves front, a, b, deep.
TEST_F(LayerModel, ALayerInsertedLaterAtTheSameDepthIsDrawnFirst) {
    CLayer* a = NewLayer(room, 10, "a");
    CLayer* deep = NewLayer(room, 20, "deep");
    CLayer* b = NewLayer(room, 10, "b");
    CLayer* front = NewLayer(room, -5, nullptr);
    // The draw walks from the last layer to the first: deep, then b, then a.
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{front->id, a->id, b->id, deep->id}));
    EXPECT_EQ(room->layerSet.list.count, 4);
    // The lookup by name ignores case: "B" finds the layer named "b".
    EXPECT_EQ(GetLayerByName(room, "B"), b);
    EXPECT_EQ(GetLayerByName(room, ""), nullptr);  // an unnamed layer never matches
    // Both a and b stand at depth 10; the one nearer the front of the list is returned.
    EXPECT_EQ(GetLayerAtDepth(room, 10, false), a);
}

// A new id is one past the larger of the highest stored id and the last one given out. With 40
// stored the ids are 41 and 42; raising the stored id to 100 makes the next one 101 instead of 43.
TEST_F(LayerModel, RunTimeIdsFollowTheLargestStoredId) {
    g_IdCounters.highestDataLayer = 40;
    EXPECT_EQ(NewLayer(room, 0, nullptr)->id, 41);
    EXPECT_EQ(NewLayer(room, 0, nullptr)->id, 42);
    g_IdCounters.highestDataLayer = 100;  // a later room built from data with a larger id
    EXPECT_EQ(NewLayer(room, 0, nullptr)->id, 101);
}

TEST_F(LayerModel, SettingDepthMovesAnInstanceFromANamedLayerToADynamicOne) {
    ObjectRecord* o = AddObject();
    CLayer* named = NewLayer(room, 0, "named");
    // This sprite stays behind on the named layer, which shows that only the instance's own
    // element moves.
    auto* sprite = new CLayerSpriteElement;
    AddNewElement(room, named, sprite, true);
    CInstance* inst = CRoom_AddInstanceOnLayer(room, 0, 0, named->id, o->index);
    ASSERT_EQ(inst->layerId, named->id);
    // The fraction is dropped: 50.7 leads to a dynamic layer at depth 50, and the instance's own
    // depth is written back as 50. InstanceDepthChanged has to be called after the field is set,
    // because a plain write to depth moves nothing.
    inst->depth = 50.7f;
    InstanceDepthChanged(room, inst);
    CLayer* now = GetLayerById(room, inst->layerId);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->dynamic);
    EXPECT_EQ(now->depth, 50);
    EXPECT_FLOAT_EQ(inst->depth, 50.0f);
    EXPECT_EQ(ElementIds(named), std::vector<int32_t>{sprite->id});
    EXPECT_EQ(GetInstanceLayerId(room, inst->id), now->id);
}

// A layer made on demand for a depth lives only as long as something stands on it, while a layer
// made by name outlives its last instance. Both cases go through the same two removals and differ
// only in how the layer came about.
TEST_F(LayerModel, TheLastInstanceLeavingADynamicLayerDestroysItANamedLayerStays) {
    ObjectRecord* o = AddObject();
    struct Case {
        const char* name;
        bool named;
    };
    for (Case c : {Case{"dynamic", false}, Case{"named", true}}) {
        SCOPED_TRACE(c.name);
        CInstance* a = nullptr;
        CInstance* b = nullptr;
        int32_t layerId = -1;
        if (c.named) {
            layerId = NewLayer(room, 3, "kept")->id;
            a = CRoom_AddInstanceOnLayer(room, 0, 0, layerId, o->index);
            b = CRoom_AddInstanceOnLayer(room, 0, 0, layerId, o->index);
        } else {
            a = CRoom_AddInstanceAtDepth(room, 0, 0, 3, o->index);
            b = CRoom_AddInstanceAtDepth(room, 0, 0, 3, o->index);
            layerId = a->layerId;
            EXPECT_TRUE(GetLayerById(room, layerId)->dynamic);
        }
        // The second instance at depth 3 must join the layer made for the first one, or the
        // removals below would test two separate layers.
        ASSERT_EQ(b->layerId, layerId);
        RemoveInstance(room, a);
        EXPECT_NE(GetLayerById(room, layerId), nullptr);
        RemoveInstance(room, b);
        // Once b has left, the lookup finds the layer only in the named case. Removal takes b off
        // the layer without freeing it, so its fields can still be read below.
        EXPECT_EQ(GetLayerById(room, layerId) != nullptr, c.named);
        EXPECT_EQ(b->onLayer, 0);
        EXPECT_EQ(b->layerId, -1);
        FreeRoomLayers(room);
    }
}

// The position in a layer's list carries the active state: active instances are linked at the
// front, deactivated ones at the end. Code that walks a layer may rely on this and stop early.
TEST_F(LayerModel, ADeactivatedInstanceStandsAtTheEndAndActivatingBringsItToTheFront) {
    ObjectRecord* o = AddObject();
    CLayer* l = NewLayer(room, 0, "l");
    CInstance* a = CRoom_AddInstanceOnLayer(room, 0, 0, l->id, o->index);
    CInstance* b = CRoom_AddInstanceOnLayer(room, 0, 0, l->id, o->index);
    // The map leads from an instance id to the element that stands for it, so the list ends can be
    // compared with it directly.
    auto holder = [&](CInstance* i) { return room->layerSet.instanceElements.at(i->id); };
    EXPECT_EQ(l->first, holder(b));  // active instances are linked at the front
    b->SetDeactivated(true);
    EXPECT_EQ(l->last, holder(b));
    // The step's walk stops at the deactivated instance: a sprite after it is not animated.
    auto* sprite = new CLayerSpriteElement;
    sprite->speedType = 1;
    sprite->imageIndex = -0.5f;
    LinkElement(l, sprite, true);
    UpdateLayers(room);
    EXPECT_FLOAT_EQ(sprite->imageIndex, -0.5f);
    // The sprite was only linked and never entered in the room's element map, so the test unlinks
    // and deletes it itself.
    UnlinkElement(sprite);
    delete sprite;
    b->SetDeactivated(false);
    EXPECT_EQ(l->first, holder(b));
    EXPECT_EQ(l->last, holder(a));
}

// Events run from the front of the layer's list. As b was added last it stands in front, so its
// destroy event comes before a's.
TEST_F(LayerModel, DestroyingALayerRunsItsInstancesDestroyEvents) {
    ObjectRecord* o = AddObject();
    AddEvent(o, 1, 0);
    CLayer* l = NewLayer(room, 0, "doomed");
    CInstance* a = CRoom_AddInstanceOnLayer(room, 0, 0, l->id, o->index);
    CInstance* b = CRoom_AddInstanceOnLayer(room, 0, 0, l->id, o->index);
    // The id is copied because the layer can't be read any more once DestroyLayer has run.
    int32_t id = l->id;
    DestroyLayer(room, id);
    EXPECT_EQ(GetLayerById(room, id), nullptr);
    EXPECT_EQ(roomtest::Performed(), (std::vector<std::string>{std::to_string(b->id) + ":1:0:" + std::to_string(b->id),
                                                     std::to_string(a->id) + ":1:0:" + std::to_string(a->id)}));
    // The instances are marked and not freed at once, so they can still be read here.
    EXPECT_TRUE(a->marked && b->marked);
    EXPECT_TRUE(room->layerSet.elements.empty());
}

// Two separate checks guard against a double add: the instance's onLayer flag, which ends the call
// silently, and the instance-to-element map, which writes a console line. Neither path changes
// either layer.
TEST_F(LayerModel, AddingAnInstanceTwiceReportsOnlyWhenTheMapHoldsItsElement) {
    ObjectRecord* o = AddObject();
    CLayer* l = NewLayer(room, 0, "l");
    CLayer* other = NewLayer(room, 5, "other");
    CInstance* inst = CRoom_AddInstanceOnLayer(room, 0, 0, l->id, o->index);
    AddInstanceToLayer(room, other, inst);  // already on a layer: nothing, silently
    EXPECT_EQ(inst->layerId, l->id);
    EXPECT_TRUE(console.lines.empty());
    inst->onLayer = 0;  // the map still holds its element
    AddInstanceToLayer(room, other, inst);
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"Attempting to add instance " + std::to_string(inst->id) + " multiple times to a layer"});
    EXPECT_EQ(ElementIds(other).size(), 0u);
    // Puts the flag back in step with the map before the room is taken down.
    inst->onLayer = 1;
}

// A layer whose depth grows goes behind others of the same depth; one whose depth shrinks goes
// before them. With depths 0, 10, 10, 20, moving layer 0 to 10 gives 1, 2, 0, 3, while moving
// layer 3 to 10 gives 0, 3, 1, 2.
TEST_F(LayerModel, ChangingALayersDepthKeepsTheListSorted) {
    struct Case {
        const char* name;
        int32_t moved;  // index of the layer moved among depths 0, 10, 10, 20
        int32_t depth;
        std::vector<int32_t> order;  // indexes in list order afterwards
    };
    const Case cases[] = {
        {"grows past equals", 0, 10, {1, 2, 0, 3}},
        {"grows to the end", 1, 30, {0, 2, 3, 1}},
        {"grows in place", 2, 15, {0, 1, 2, 3}},
        {"shrinks before equals", 3, 10, {0, 3, 1, 2}},
        {"shrinks to the front", 2, -1, {2, 0, 1, 3}},
        {"shrinks in place", 1, 5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same four layers, so the results don't build on each other.
        FreeRoomLayers(room);
        std::vector<CLayer*> layers;
        for (int32_t d : {0, 10, 10, 20}) layers.push_back(NewLayer(room, d, nullptr));
        SetLayerDepth(room, layers[size_t(c.moved)], c.depth);
        std::vector<int32_t> expected;
        for (int32_t i : c.order) expected.push_back(layers[size_t(i)]->id);
        EXPECT_EQ(LayerIds(), expected);
        // Moving a layer to or from either end has to mend the outer links too, which the walk in
        // LayerIds can't fully show: it never looks at previous.
        EXPECT_EQ(room->layerSet.list.last->next, nullptr);
        EXPECT_EQ(room->layerSet.list.first->previous, nullptr);
    }
}

TEST_F(LayerModel, RoomStartAttachesRecordedInstancesAndRoomEndLetsThemGo) {
    ObjectRecord* o = AddObject();
    CLayer* l = NewLayer(room, 4, "placed");
    CInstance* inst = CRoom_AddInstanceAtDepth(room, 0, 0, 9, o->index);
    int32_t dynamicId = inst->layerId;
    // Built by hand to look like an element from room data: it names its instance by id only, and
    // has no instance pointer until RoomStart looks the instance up.
    auto* recorded = new CLayerInstanceElement;
    recorded->instanceId = inst->id;
    recorded->id = g_IdCounters.nextLayerElement++;
    LinkElement(l, recorded, false);
    room->layerSet.elements[recorded->id] = recorded;
    RoomStart(room);
    EXPECT_EQ(inst->layerId, l->id);
    EXPECT_EQ(recorded->instance, inst);
    EXPECT_TRUE(recorded->ready);
    EXPECT_EQ(room->layerSet.instanceElements.at(inst->id), recorded);
    // This holds whether the emptied dynamic layer still exists or not, since ElementIds gives an
    // empty list for null.
    EXPECT_EQ(ElementIds(GetLayerById(room, dynamicId)).size(), 0u);  // the old element went
    // Room end cuts the tie between instance and element on both sides but keeps the recorded
    // element with its instance id, which is what lets the next start attach it again.
    RoomEnd(room);
    EXPECT_EQ(inst->onLayer, 0);
    EXPECT_EQ(inst->layerId, -1);
    EXPECT_EQ(recorded->instance, nullptr);
    EXPECT_FALSE(recorded->ready);
    RoomStart(room);  // entering again attaches it once more
    EXPECT_EQ(inst->layerId, l->id);
}

class LayerUpdate : public LayerFixture {
 protected:
    int32_t sprite = -1;
    TimingSource saved{};
    // Uses a sprite of 4 frames and a fixed 50 steps a second, the two numbers from which the
    // expected frames below follow.
    void SetUp() override {
        LayerFixture::SetUp();
        sprite = Sprite_New();
        Sprite_Data(sprite)->frameCount = 4;
        saved = g_TimingSource;
        g_TimingSource.SetFixedRate(50);
    }
    void TearDown() override {
        // The timing source is a global, so it is put back for the tests that follow.
        g_TimingSource = saved;
        Sprite_FreeAll();
        LayerFixture::TearDown();
    }
};

// With speedType 1 the speed is added per step: 1 + 2 = 3. With 0 it is divided by the step rate:
// 25 / 50 = 0.5. An index outside the 4 frames is moved by 4, so both 7.5 and -0.5 end at 3.5.
TEST_F(LayerUpdate, TheStepScrollsLayersAndWrapsAnimationOnce) {
    struct Case {
        const char* name;
        float index, speed;
        int32_t speedType;
        float expected;
    };
    const Case cases[] = {
        {"past the end wraps once", 7.5f, 0, 1, 3.5f},
        {"frames per step", 1.0f, 2, 1, 3.0f},
        {"below zero wraps up", -0.5f, 0, 1, 3.5f},
        {"frames per second", 0.0f, 25, 0, 0.5f},
    };
    // One layer serves all four cases and each case runs one update, so it travels 4 × 1.5 = 6
    // across and 4 × -2 = -8 down.
    CLayer* l = NewLayer(room, 0, "l");
    l->hspeed = 1.5f;
    l->vspeed = -2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = new CLayerSpriteElement;
        s->spriteIndex = sprite, s->imageIndex = c.index, s->imageSpeed = c.speed, s->speedType = c.speedType;
        AddNewElement(room, l, s, true);
        // A background keeps its animation in a separate data block, while a sprite element holds
        // the fields itself; both must step alike.
        auto* b = new CLayerBackgroundElement;
        b->data = new CLayerBackgroundData;
        b->data->spriteIndex = sprite, b->data->imageIndex = c.index, b->data->imageSpeed = c.speed;
        b->data->speedType = c.speedType;
        AddNewElement(room, l, b, true);
        UpdateLayers(room);
        EXPECT_FLOAT_EQ(s->imageIndex, c.expected);
        EXPECT_FLOAT_EQ(b->data->imageIndex, c.expected);
        RemoveElement(room, l, s, false);
        RemoveElement(room, l, b, false);
    }
    EXPECT_FLOAT_EQ(l->x, 6.0f);
    EXPECT_FLOAT_EQ(l->y, -8.0f);
}

}  // namespace
