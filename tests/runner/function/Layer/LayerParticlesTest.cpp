// Particle systems as layer elements: made on a layer, moved between layers and depths, detached at room end, attached at room start.
#include <gtest/gtest.h>

#include "runner/graphics/Particles/Particle_Builtins.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "tests/runner/function/Layer/LayerFixture.h"

using namespace layertest;
using namespace CLayerManager;

namespace {

class LayerParticles : public LayerFixture {
 protected:
    void SetUp() override {
        LayerFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            Function_Particle_Init();  // with layers in use: the layer built-ins are there too
            registered = true;
        }
        Particle_FreeAll();
    }
    void TearDown() override {
        Particle_FreeAll();
        LayerFixture::TearDown();
    }
    // The system drawn by each particle element of a layer.
    static std::vector<int32_t> Systems(const CLayer* l) {
        std::vector<int32_t> out;
        for (CLayerElement* e = l ? l->first : nullptr; e; e = e->next)
            if (e->kind == kLayerParticles) out.push_back(static_cast<CLayerParticleElement*>(e)->systemId);
        return out;
    }
};

TEST_F(LayerParticles, ASystemMadeOnALayerIsOneOfItsElements) {
    CLayer* fx = NewLayer(room, 40, "Effects");
    double sys = Num("part_system_create_layer", {Str("EFFECTS"), R(0)});
    ASSERT_GE(sys, 0);
    EXPECT_EQ(Systems(fx), std::vector<int32_t>{int32_t(sys)});
    EXPECT_EQ(Num("part_system_get_layer", {R(sys)}), fx->id);
    EXPECT_FLOAT_EQ(ParticleSystem_Get(int32_t(sys))->depth, 40);
    int32_t before = ParticleSystem_SlotCount();
    EXPECT_EQ(Num("part_system_create_layer", {Str("missing"), R(1)}), -1);
    EXPECT_EQ(ParticleSystem_SlotCount(), before);
    EXPECT_EQ(Num("part_system_get_layer", {R(999)}), -1);
}

TEST_F(LayerParticles, MovingBetweenLayersAndToADepth) {
    CLayer* a = NewLayer(room, 0, "a");
    CLayer* b = NewLayer(room, 5, "b");
    double sys = Num("part_system_create_layer", {R(a->id), R(1)});
    EXPECT_EQ(Num("part_system_layer", {R(sys), Str("b")}), -1);  // -1 also when it moved
    EXPECT_EQ(Systems(a).size(), 0u);
    EXPECT_EQ(Systems(b), std::vector<int32_t>{int32_t(sys)});
    EXPECT_EQ(Num("part_system_get_layer", {R(sys)}), b->id);
    Call("part_system_depth", {R(sys), R(30.9)});
    EXPECT_EQ(Systems(b).size(), 0u);
    CLayer* dynamic = GetLayerAtDepth(room, 30, true);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(Systems(dynamic), std::vector<int32_t>{int32_t(sys)});
    EXPECT_EQ(Num("part_system_get_layer", {R(sys)}), -1);
    Call("part_system_destroy", {R(sys)});
    EXPECT_EQ(Systems(dynamic).size(), 0u);
}

TEST_F(LayerParticles, RoomEndDetachesAndDropsRoomSystemsRoomStartAttachesTheRest) {
    CLayer* l = NewLayer(room, 0, "l");
    double kept = Num("part_system_create_layer", {R(l->id), R(1)});
    double once = Num("part_system_create_layer", {R(l->id), R(0)});
    double plain = Num("part_system_create", {});  // at depth 0 on a layer made for it
    ParticleSystem_RoomEnd();  // the room end runs it before the layers' own
    RoomEnd(room);
    EXPECT_TRUE(ParticleSystem_Exists(int32_t(kept)));
    EXPECT_FALSE(ParticleSystem_Exists(int32_t(once)));
    EXPECT_TRUE(ParticleSystem_Exists(int32_t(plain)));
    EXPECT_EQ(Systems(l).size(), 0u);
    RoomStart(room);
    EXPECT_EQ(Systems(l), std::vector<int32_t>{int32_t(kept)});
    EXPECT_EQ(Systems(GetLayerAtDepth(room, 0, true)), std::vector<int32_t>{int32_t(plain)});
}

}  // namespace
