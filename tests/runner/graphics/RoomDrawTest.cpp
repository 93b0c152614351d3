// Legacy room drawing: instances by depth, the plain and the transformed default draw, skipped instances.
#include "DrawFixture.h"

#include "runner/assets/Background_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"
#include "runner/core/Code/Instance_Mark.h"

#include <memory>

namespace {

// The left four columns of the page are red and the rest blue, one band for each of the two sprite
// frames cut from it.
uint32_t Bands(int x, int) { return x < 4 ? kRedARGB : kBlueARGB; }

// The fixture owns the instances, while the room only links to them by plain pointer. The sprite's
// frames likewise point at the items array here, so both must outlive any drawing.
struct RoomDraw : DrawTest {
    std::unique_ptr<CRoom> room;
    std::vector<std::unique_ptr<CInstance>> instances;
    TPageEntry items[2];
    int32_t spr = -1;

    void SetUp() override {
        DrawTest::SetUp();
        room = std::make_unique<CRoom>();
        room->width = room->height = kSize;
        room->showColour = false;
        int32_t page = MakePage(8, 4, Bands);
        items[0] = TPageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};  // red
        items[1] = TPageEntry{4, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};  // blue
        spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        s->frameCount = 2;
        s->entries = {&items[0], &items[1]};
        s->width = s->height = 4;
        s->radius = 3;
    }
    void TearDown() override {
        // Instances are unlinked before they are destroyed, or the room would be left with
        // pointers to freed objects.
        for (auto& i : instances) CRoom_UnlinkInstance(room.get(), i.get());
        instances.clear();
        DrawTest::TearDown();
    }
    CInstance* Add(float x, float y, float depth, float frame) {
        auto inst = std::make_unique<CInstance>(x, y, 100000 + int32_t(instances.size()), -1, false);
        inst->visible = 1;
        inst->spriteIndex = spr;
        inst->imageIndex = frame;
        inst->depth = depth;
        // The depth has to be set before this call, which places the instance by it.
        CRoom_AddActiveByDepth(room.get(), inst.get());
        // Moving the unique_ptr leaves the object where it is, so the pointer just given to the
        // room stays valid.
        instances.push_back(std::move(inst));
        return instances.back().get();
    }
    void Draw() { GR_Draw_RoomContent(room.get(), GRViewRect{0, 0, kSize, kSize}); }
};

} // namespace

TEST_F(RoomDraw, LowerDepthIsDrawnOnTop) {
    // The front instance is added first, so drawing in order of creation would put red on top and
    // fail.
    Add(10, 10, 5, 1);   // blue, in front
    Add(10, 10, 50, 0);  // red, behind
    Draw();
    EXPECT_EQ(Px(11, 11), kBlueARGB);
    EXPECT_EQ(Px(10, 10), kBlueARGB);
}

TEST_F(RoomDraw, InvisibleAndMarkedInstancesAreSkipped) {
    CInstance* a = Add(2, 2, 0, 0);
    CInstance* b = Add(20, 20, 0, 0);
    a->visible = 0;
    Instance_SetMarked(b);
    Draw();
    EXPECT_EQ(Px(3, 3), kBlack);
    EXPECT_EQ(Px(21, 21), kBlack);
}

TEST_F(RoomDraw, TransformedInstancesUseTheirBlendColourAndScale) {
    CInstance* a = Add(4, 4, 0, 0);
    a->imageXScale = 2;
    a->imageBlend = 0x0000FF;  // kept with red and blue exchanged: script blue, and blue x a red frame is black
    Draw();
    EXPECT_EQ(Px(4, 4), kBlack);
    CInstance* b = Add(16, 16, -1, 0.9f);  // plain draw, image rounded down: frame 0
    b->imageXScale = 2;  // scaled: 8 pixels wide
    Draw();
    // Rounding 0.9 to the nearest frame would give the blue one. The scale of 2 turns 4 pixels
    // into 8, columns 16 to 23, so 24 is background.
    EXPECT_EQ(Px(16, 16), kRedARGB);
    EXPECT_EQ(Px(23, 16), kRedARGB);
    EXPECT_EQ(Px(24, 16), kBlack);
}

TEST_F(RoomDraw, ATileAtAnInstancesDepthIsDrawnAfterIt) {
    int32_t bg = Background_New();
    CBackground* b = Background_Data(bg);
    b->width = b->height = 4;
    b->entry = &items[1];  // blue
    RoomTile t{};
    t.x = t.y = 10;
    t.background = bg;
    t.width = t.height = 4;
    t.depth = 10;
    t.xscale = t.yscale = 1;
    t.blend = 0xFFFFFF;
    t.alpha = 1;
    t.visible = 1;
    CRoom_NewTile(room.get(), t);
    Add(10, 10, 10, 0);  // red, same depth
    Draw();
    EXPECT_EQ(Px(11, 11), kBlueARGB);
    // Only the tile's depth changes between the draws: at 11 it comes before the instance at 10,
    // which then covers it.
    room->tiles[0].depth = 11;  // deeper: the instance covers it
    Draw();
    EXPECT_EQ(Px(11, 11), kRedARGB);
    // The entry points into the fixture's own items, so it is detached before the table is freed.
    b->entry = nullptr;
    Background_FreeTable();
}

TEST_F(RoomDraw, RoomColourClearsTheView) {
    room->showColour = true;
    room->colour = 0xFF0000;  // blue
    Draw();
    EXPECT_EQ(Px(0, 0), kBlueARGB);
}

namespace {

// Particle systems at fixed depths, each drawing a green 4 x 4 square at (10, 10).
std::vector<float> s_SystemDepths;
// The depths passed to SystemsDraw, in call order, so that tests can check the sequence as well as
// the pixels.
std::vector<float> s_DrawnAt;
// The list must run from deepest to nearest: the front is then the maximum, and the first smaller
// value found by SystemsBelow is the next one to draw. -1e9 stands for no system left.
float SystemsMax() { return s_SystemDepths.empty() ? -1e9f : s_SystemDepths.front(); }
float SystemsBelow(float d) {
    for (float s : s_SystemDepths)
        if (s < d) return s;
    return -1e9f;
}
void SystemsDraw(float d) {
    s_DrawnAt.push_back(d);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(10, 10, 13, 13, false);
}

struct ParticleMerge : RoomDraw {
    void SetUp() override {
        RoomDraw::SetUp();
        s_DrawnAt.clear();
        g_GR_Particles = GRParticleServices{SystemsMax, SystemsBelow, SystemsDraw};
    }
    void TearDown() override {
        // The services are global, so they are emptied again for tests that draw without particle
        // systems. The depth list is not reset; each test assigns its own.
        g_GR_Particles = GRParticleServices{};
        RoomDraw::TearDown();
    }
};

} // namespace

TEST_F(ParticleMerge, SystemsTakeTheirPlaceAmongInstancesByDepth) {
    constexpr uint32_t kGreen = 0xFF00FF00u;
    s_SystemDepths = {20, 10};
    Add(10, 10, 10, 0);  // red, at the depth of the second system: the instance goes first
    Draw();
    EXPECT_EQ(s_DrawnAt, (std::vector<float>{20, 10}));
    EXPECT_EQ(Px(11, 11), kGreen);

    s_DrawnAt.clear();
    // The instance from above is still in the room at depth 10. A system at 30 lies behind it and
    // is drawn first, so red covers the green.
    s_SystemDepths = {30};
    Draw();
    EXPECT_EQ(s_DrawnAt, std::vector<float>{30});
    EXPECT_EQ(Px(11, 11), kRedARGB);
}

TEST_F(ParticleMerge, ARoomWithNothingElseStillDrawsItsSystems) {
    // There are no instances or tiles to set the pace here, so the systems alone must carry the
    // walk through the depths, below zero too.
    s_SystemDepths = {5, -5};
    Draw();
    EXPECT_EQ(s_DrawnAt, (std::vector<float>{5, -5}));
}
