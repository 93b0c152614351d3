// Particle drawing: shape quads with colour and alpha, draw order, blending, sprite frames and depth among instances.
#include <memory>

#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/assets/Room_Data.h"
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/room/Room_Main.h"
#include "tests/runner/graphics/DrawFixture.h"
#include "tests/runner/graphics/Particles/ParticleFixture.h"

namespace {

// Draws particles into a small target and reads single pixels back to see which quad ended up
// where and in what colour. The fixture builds on DrawTest, so it empties the particle tables and
// swaps the console itself. Helpers make fixed-size square types, systems at a depth and a
// two-frame sprite; a test then draws one system directly, all systems at a depth, or a whole
// room. Script colours hold red in the low byte, while the pixels read back are alpha, red, green,
// blue, so the two kinds of constant are not interchangeable.
constexpr uint32_t kScriptRed = 0x0000FF, kScriptBlue = 0xFF0000;
uint32_t Bands(int x, int) { return x < 4 ? kRedARGB : kBlueARGB; }

struct ParticleDraw : DrawTest {
    parttest::Lines console;
    tagIConsole* savedConsole = nullptr;
    std::unique_ptr<CRoom> room;
    std::vector<std::unique_ptr<CInstance>> instances;
    // The sprite made by TwoFrameSprite points into this array, so it has to outlive the drawing;
    // a second call in the same test would overwrite the first sprite's frames.
    TPageEntry items[2];

    void SetUp() override {
        DrawTest::SetUp();
        Particle_FreeAll();
        Random_SetSeed(5);
        savedConsole = g_DebugConsole;
        g_DebugConsole = &console;
    }
    void TearDown() override {
        // Instances are unlinked while they and the room still exist; clearing the vector first
        // would leave the room's lists pointing at freed objects. Without a room the vector is
        // empty and the loop does nothing.
        for (auto& i : instances) CRoom_UnlinkInstance(room.get(), i.get());
        instances.clear();
        g_GR_Particles = GRParticleServices{};
        Particle_FreeAll();
        // Shape textures go before the base fixture takes its graphics down.
        ParticleShapes_FreeTextures();
        g_DebugConsole = savedConsole;
        DrawTest::TearDown();
    }
    // A square-shaped type of that colour, 32 pixels across (size 0.5), living long.
    int32_t Square(uint32_t colour, bool additive = false) {
        int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, 2);
        ParticleType_SetSize(t, 0.5f, 0.5f, 0, 0);
        ParticleType_SetColour1(t, colour);
        ParticleType_SetBlend(t, additive);
        ParticleType_SetLife(t, 1000, 1000);
        return t;
    }
    int32_t System(float depth) {
        int32_t s = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(s, depth);
        return s;
    }
    // A sprite of two 4 x 4 frames: red, then blue.
    int32_t TwoFrameSprite() {
        int32_t page = MakePage(8, 4, Bands);
        // Both frames are cut from one page 8 pixels wide: the first starts at x 0, the second at
        // x 4, where Bands turns from red to blue.
        items[0] = TPageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};
        items[1] = TPageEntry{4, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};
        int32_t spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        s->frameCount = 2;
        s->entries = {&items[0], &items[1]};
        s->width = s->height = 4;
        s->radius = 3;
        return spr;
    }
};

TEST_F(ParticleDraw, AShapeParticleIsAQuadAroundItsTruncatedPositionInItsColour) {
    int32_t s = System(0);
    ParticleSystem_CreateParticles(s, 10.7f, 10.2f, Square(kScriptRed), 1);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(10, 10), kRedARGB);
    EXPECT_EQ(Px(0, 0), kRedARGB);     // the square spans about 14 pixels each way
    // Centred on 10, the square ends near 10 + 14 = 24, short of 28. With the offset of 20 it is
    // centred on 30 and starts near 16, so 28 is covered and 2 is not.
    EXPECT_EQ(Px(28, 28), kBlack);
    ParticleSystem_SetPosition(s, 20, 20);  // the system's offset moves every particle
    // Without this clear the first square would still show at (2, 2).
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(28, 28), kRedARGB);
    EXPECT_EQ(Px(2, 2), kBlack);
}

TEST_F(ParticleDraw, DrawOrderDecidesWhichParticleEndsOnTop) {
    int32_t s = System(0);
    ParticleSystem_CreateParticles(s, 16, 16, Square(kScriptRed), 1);
    ParticleSystem_CreateParticles(s, 16, 16, Square(kScriptBlue), 1);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(16, 16), kBlueARGB);  // oldest first: the newest covers it
    // Now the newest is drawn first and the red one, created first, covers it. No clear is needed
    // because the squares are opaque and lie on the same spot.
    ParticleSystem_SetDrawOrder(s, false);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(16, 16), kRedARGB);
}

TEST_F(ParticleDraw, AdditiveTypesBlendAndTheSystemEndsWithNormalBlending) {
    int32_t s = System(0);
    ParticleSystem_CreateParticles(s, 16, 16, Square(kScriptRed), 1);
    ParticleSystem_CreateParticles(s, 16, 16, Square(kScriptBlue, true), 1);
    ParticleSystem_Draw(s);
    // Red plus blue gives magenta; normal blending would have left plain blue.
    EXPECT_EQ(Px(16, 16), 0xFFFF00FFu);
    // A plain rectangle shows which blending is left behind: were it still additive, green over
    // magenta would come out white.
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(14, 14, 17, 17, false);
    EXPECT_EQ(Px(16, 16), 0xFF00FF00u);  // drawn normally over it
}

TEST_F(ParticleDraw, AlphaFadesTheParticle) {
    int32_t s = System(0);
    int32_t t = Square(0xFFFFFF);
    ParticleType_SetAlpha1(t, 0.5f);
    ParticleSystem_CreateParticles(s, 16, 16, t, 1);
    ParticleSystem_Draw(s);
    uint32_t p = Px(16, 16);
    // White at half alpha over black gives about 255 x 0.5 = 127 in each channel, so looking at
    // the low byte is enough.
    EXPECT_NEAR(double(p & 0xFF), 127, 2);
}

TEST_F(ParticleDraw, AParticleWithoutLifeEndsTheDrawingOfItsSystem) {
    int32_t s = System(0);
    int32_t t = Square(kScriptRed);
    ParticleType_SetLife(t, 0, 0);
    ParticleSystem_CreateParticles(s, 4, 4, Square(kScriptBlue), 1);
    ParticleSystem_CreateParticles(s, 16, 16, t, 1);
    ParticleSystem_CreateParticles(s, 28, 28, Square(kScriptBlue), 1);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(2, 2), kBlueARGB);
    // The first square reaches only to about 4 + 14 = 18, so black here means that the third
    // particle was never reached.
    EXPECT_EQ(Px(30, 30), kBlack);
    int32_t bad = Square(kScriptRed);
    ParticleType_SetShape(bad, 14);  // no such shape: also ends the drawing
    // The earlier particles must go, so that the one with the bad shape comes first and nothing
    // may be drawn after it.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, 16, 16, bad, 1);
    ParticleSystem_CreateParticles(s, 28, 28, Square(kScriptRed), 1);
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    ParticleSystem_Draw(s);
    EXPECT_EQ(Px(30, 30), kBlack);
}

TEST_F(ParticleDraw, StretchedSpriteFramesSpreadOverTheLife) {
    int32_t t = ParticleType_Create();
    ParticleType_SetSprite(t, TwoFrameSprite(), true, true, false);
    ParticleType_SetLife(t, 40, 40);
    int32_t s = System(0);
    ParticleSystem_CreateParticles(s, 10, 10, t, 1);
    // With 2 frames over 40 steps each frame lasts 20: age 19 gives 19 x 2 / 40 = 0.95, still
    // frame 0, and age 20 gives exactly 1. Age 39 is the last one before the particle dies.
    const std::pair<int, uint32_t> frames[] = {{0, kRedARGB}, {19, kRedARGB}, {20, kBlueARGB}, {39, kBlueARGB}};
    int age = 0;
    for (auto [at, colour] : frames) {
        while (age < at) ParticleSystem_Update(s), ++age;
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        ParticleSystem_Draw(s);
        EXPECT_EQ(Px(11, 11), colour) << "age " << at;
    }
}

TEST_F(ParticleDraw, DepthQueriesCountOnlyAutomaticallyDrawnSystems) {
    EXPECT_EQ(ParticleSystem_MaxDepth(), -1e9f);
    int32_t a = System(10), b = System(10.005f), c = System(10.02f), off = System(50);
    ParticleSystem_SetAutoDraw(off, false);
    // The system at depth 50 is left out because its automatic drawing is off; with no system to
    // count, the answer is -1e9.
    EXPECT_EQ(ParticleSystem_MaxDepth(), 10.02f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10.02f), 10.005f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10), -1e9f);
    ParticleSystem_CreateParticles(a, 0, 0, Square(kScriptRed), 1);
    ParticleSystem_CreateParticles(b, 31, 31, Square(kScriptRed), 1);
    ParticleSystem_CreateParticles(c, 31, 0, Square(kScriptRed), 1);
    ParticleSystem_CreateParticles(off, 0, 31, Square(kScriptRed), 1);
    // Depths are matched with a tolerance: 10.005 is drawn together with 10, but 10.02 is not.
    // Each system has its square in its own corner, so one pixel per corner tells which were
    // drawn.
    ParticleSystem_DrawAtDepth(10);
    EXPECT_EQ(Px(1, 1), kRedARGB);
    EXPECT_EQ(Px(30, 30), kRedARGB);
    EXPECT_EQ(Px(30, 1), kBlack);
    EXPECT_EQ(Px(1, 30), kBlack);
    // Drawing the system as an element respects the switched-off automatic drawing too.
    ParticleSystem_DrawElement(off);
    EXPECT_EQ(Px(1, 30), kBlack);
}

TEST_F(ParticleDraw, SystemsAreDrawnBetweenInstancesByDepth) {
    room = std::make_unique<CRoom>();
    room->width = room->height = kSize;
    room->showColour = false;
    // Room drawing reaches the particle systems through this table; TearDown empties it again so
    // that later tests draw rooms without them.
    g_GR_Particles = Particle_GraphicsServices();
    int32_t spr = TwoFrameSprite();
    auto inst = std::make_unique<CInstance>(10.0f, 10.0f, 100000, -1, false);
    inst->visible = 1;
    inst->spriteIndex = spr;
    // The depth is set before the instance enters the room's list by depth. The room keeps the raw
    // pointer, which stays valid when the owning pointer moves into the vector.
    inst->depth = 10;
    CRoom_AddActiveByDepth(room.get(), inst.get());
    instances.push_back(std::move(inst));
    int32_t s = System(10);
    ParticleSystem_CreateParticles(s, 11, 11, Square(kScriptBlue), 1);
    struct Case {
        float depth;
        uint32_t seen;
    };
    // Same depth: the instance first, the system over it; deeper: the instance covers it; shallower: on top.
    for (const Case& c : {Case{10, kBlueARGB}, Case{11, kRedARGB}, Case{9, kBlueARGB}, Case{10.5f, kRedARGB}}) {
        ParticleSystem_SetDepth(s, c.depth);
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        GR_Draw_RoomContent(room.get(), GRViewRect{0, 0, kSize, kSize});
        EXPECT_EQ(Px(11, 11), c.seen) << "system at depth " << c.depth;
    }
}

}  // namespace
