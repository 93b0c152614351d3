// Layered rooms: layer order by depth, visibility, background, sprite, tile and instance elements.
#include "DrawFixture.h"

#include <memory>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/assets/Room_Data.h"

namespace {

// Columns 0 to 3 are red and the rest blue, so on the 8 by 4 page the entries at x 0 and x 4
// become a plain red frame 0 and a plain blue frame 1, and a pixel's colour tells which frame was
// drawn.
uint32_t Bands(int x, int) { return x < 4 ? kRedARGB : kBlueARGB; }
constexpr uint32_t kGreenARGB = 0xFF00FF00u;

// The lambdas installed as hooks capture nothing, so they reach the room of the running test
// through this pointer. SetUp points it at each new room.
CRoom* s_Room = nullptr;
// What ran, in order: "begin L", "end L" for layer scripts (L the event object they saw), "gui I" for handlers.
std::vector<std::string> s_Ran;

// Each test builds its scene with Layer and then Fill, SpriteAt or Add, calls Draw, and reads the
// result back from the target's pixels. Tests allocate layers and elements with new and hand them
// to the room; TearDown releases what is still there through FreeRoomLayers.
struct LayerDraw : DrawTest {
    std::unique_ptr<CRoom> room;
    // The sprite's entries point straight at these two, so they must stay in place for as long as
    // the sprite may be drawn.
    TPageEntry items[2];
    int32_t spr = -1;
    GRCurrentRoomFn savedRoom = nullptr;

    void SetUp() override {
        DrawTest::SetUp();
        room = std::make_unique<CRoom>();
        room->width = room->height = kSize;
        // Without a room colour, pixels that no layer touches stay black, which is how the tests
        // below recognise that something was not drawn.
        room->showColour = false;
        s_Room = room.get();
        savedRoom = g_GR_CurrentRoom;
        g_GR_CurrentRoom = [] { return s_Room; };
        int32_t page = MakePage(8, 4, Bands);
        items[0] = TPageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};  // red
        items[1] = TPageEntry{4, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};  // blue
        spr = Sprite_New();
        CSprite* s = Sprite_Data(spr);
        s->frameCount = 2;
        s->entries = {&items[0], &items[1]};
        s->width = s->height = 4;
    }
    void TearDown() override {
        // The layers go first, while the room is alive and the current-room hook is still
        // installed. LayerEvents frees them itself before coming here, so this call also has to
        // accept a room whose layers are already gone.
        CLayerManager::FreeRoomLayers(room.get());
        g_GR_CurrentRoom = savedRoom;
        CLayerManager::ResetGlobals();
        DrawTest::TearDown();
    }
    // The depth doubles as the id, so a script record such as "begin 50" names the layer by its
    // depth. Two layers made at one depth therefore share an id as well; only use that where
    // nothing looks a layer up by id.
    CLayer* Layer(int32_t depth, float x = 0, float y = 0) {
        auto* l = new CLayer;
        l->id = depth;
        l->depth = depth;
        l->x = x;
        l->y = y;
        CLayerManager::InsertLayer(room.get(), l);
        return l;
    }
    // A background element without a sprite: fills the target.
    void Fill(CLayer* l, uint32_t scriptColour) {
        auto* e = new CLayerBackgroundElement;
        e->data = new CLayerBackgroundData;
        // Script colours keep red in the low byte: 0x0000FF fills with kRedARGB and 0xFF0000 with
        // kBlueARGB.
        e->data->blend = scriptColour;
        Add(l, e);
    }
    // The position is relative to the layer: (4, 4) on a layer at (2, 0) lands on target pixel (6,
    // 4). The frame may have a fraction, which is dropped, so 1.7 draws frame 1.
    CLayerSpriteElement* SpriteAt(CLayer* l, float x, float y, float frame) {
        auto* e = new CLayerSpriteElement;
        e->spriteIndex = spr;
        e->x = x;
        e->y = y;
        e->imageIndex = frame;
        Add(l, e);
        return e;
    }
    // At the end of the layer, with the next element id, in the room's maps.
    void Add(CLayer* l, CLayerElement* e) {
        // A fresh number is given even to an element copied from another one, which would
        // otherwise carry the id of its source.
        e->id = g_IdCounters.nextLayerElement++;
        CLayerManager::AddElementToLayer(room.get(), l, e, true);
    }
    // The view starts at (0, 0) and is as large as the target, so room coordinates are pixel
    // coordinates in tests that use this.
    void Draw() { GR_Draw_RoomContent(room.get(), GRViewRect{0, 0, kSize, kSize}); }
};

} // namespace

// The layers are inserted out of order on purpose: depth 100 must be drawn before depth 0 or its
// fill would hide the sprite. The hidden layer is the frontmost and would turn the whole target
// green if its flag were ignored.
TEST_F(LayerDraw, DeeperLayersFirstAndInvisibleLayersSkipped) {
    CLayer* front = Layer(0, 2, 0);
    CLayer* back = Layer(100);
    CLayer* hidden = Layer(-10);
    hidden->visible = false;
    Fill(hidden, 0x00FF00);
    SpriteAt(front, 4, 4, 1.7f);  // blue frame, at the layer's offset
    Fill(back, 0x0000FF);         // script red
    Draw();
    ExpectRect(kBlueARGB, 6, 4, 9, 7);
    EXPECT_EQ(Px(0, 0), kRedARGB);
    EXPECT_EQ(Px(31, 31), kRedARGB);
}

TEST_F(LayerDraw, AColourFillCoversTheTargetWhateverTheViewAndPutsTheTransformsBack) {
    GR_D3D_SetView(16, 16, kSize, kSize, 0);
    float before[16];
    // Read after the view is set, so the comparison at the end is with the projection in force
    // just before the draw.
    GR_D3D_GetTransform(kSlotProjection, before);
    Fill(Layer(100), 0x0000FF);
    // This layer is drawn after the fill, so the sprite only lands on (4, 4) if the fill has
    // already put the view's transforms back.
    SpriteAt(Layer(0), 20, 20, 1);  // world (20, 20) is the target's (4, 4) in this view
    GR_Draw_RoomContent(room.get(), GRViewRect{16, 16, 16 + kSize, 16 + kSize});
    ExpectRect(kBlueARGB, 4, 4, 7, 7);
    EXPECT_EQ(Px(0, 0), kRedARGB);
    EXPECT_EQ(Px(31, 31), kRedARGB);
    float after[16];
    GR_D3D_GetTransform(kSlotProjection, after);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
}

// Both fills cover everything, so any pixel shows whichever was drawn last. Insertion order and
// drawing order are opposite among equal depths.
TEST_F(LayerDraw, OfTwoLayersAtOneDepthTheEarlierIsOnTop) {
    Fill(Layer(5), 0x0000FF);  // red, inserted first
    Fill(Layer(5), 0xFF0000);  // blue, inserted later: drawn first
    Draw();
    EXPECT_EQ(Px(16, 16), kRedARGB);
}

// The room is made smaller than the 32 by 32 target so that its edge is visible: the frame must
// reach column 23 and row 15 in spite of the 0.5 scales, and the first pixels beyond, (24, 0) and
// (0, 16), must stay black.
TEST_F(LayerDraw, AStretchedBackgroundCoversTheRoomWhateverItsScales) {
    room->width = 24;
    room->height = 16;
    auto* e = new CLayerBackgroundElement;
    e->data = new CLayerBackgroundData;
    e->data->spriteIndex = spr;
    e->data->stretch = true;
    e->data->xscale = e->data->yscale = 0.5f;
    e->data->imageIndex = 1.9f;  // drawn as frame 1
    // White leaves the frame's own colours unchanged; the other background and tile tests set it
    // for the same reason.
    e->data->blend = 0xFFFFFF;
    Add(Layer(0), e);
    Draw();
    ExpectRect(kBlueARGB, 0, 0, 23, 15);
    EXPECT_EQ(Px(24, 0), kBlack);
    EXPECT_EQ(Px(0, 16), kBlack);
}

// The layer's y of 8 puts the band on rows 8 to 11. Were the origin of 2 applied, it would sit on
// rows 6 to 9.
TEST_F(LayerDraw, TiledBackgroundIgnoresTheSpriteOrigin) {
    CSprite* s = Sprite_Data(spr);
    s->xOrigin = s->yOrigin = 2;
    CLayer* l = Layer(0, 0, 8);
    auto* e = new CLayerBackgroundElement;
    e->data = new CLayerBackgroundData;
    e->data->spriteIndex = spr;
    e->data->imageIndex = 1;
    e->data->htiled = true;
    e->data->blend = 0xFFFFFF;
    Add(l, e);
    Draw();
    ExpectRect(kBlueARGB, 0, 8, 31, 11);
    // The sprite record is shared by everything that draws it, so the origin must read the same
    // after the draw as before.
    EXPECT_EQ(s->xOrigin, 2);
    EXPECT_EQ(s->yOrigin, 2);
}

// The tile takes columns 1 and 2 of the red frame, and the layer's offset of 10 puts them on
// pixels 10 and 11, rows 0 to 3.
TEST_F(LayerDraw, TileElementsAreCulledAndUseTheirStoredBlend) {
    CLayer* l = Layer(0, 10, 0);
    auto* t = new CLayerTileElement;
    t->spriteIndex = spr;
    t->left = 1;
    t->width = 2;
    t->height = 4;
    t->blend = 0xFFFFFF;
    Add(l, t);
    auto* hidden = new CLayerTileElement(*t);
    hidden->visible = false;
    // With the layer's offset this copy would show at x 30, inside the target, so only its visible
    // flag keeps it away.
    hidden->x = 20;
    Add(l, hidden);
    auto* outside = new CLayerTileElement(*t);
    outside->x = 40;  // its own box misses the view even though the layer's offset is added when drawn
    outside->visible = true;
    Add(l, outside);
    Draw();
    ExpectRect(kRedARGB, 10, 0, 11, 3);
}

// The sprite element follows the instance element on the same layer, so it is never reached and
// (1, 1) stays black. The layer at depth 10 comes earlier in the drawing order and is not
// affected.
TEST_F(LayerDraw, ADeactivatedInstanceEndsItsLayersWalk) {
    CLayer* l = Layer(0);
    CInstance inst(0, 0, 1, -1, false);
    inst.deactivated = 1;
    auto* ie = new CLayerInstanceElement;
    ie->instance = &inst;
    Add(l, ie);
    SpriteAt(l, 0, 0, 0);
    SpriteAt(Layer(10), 8, 8, 0);  // another layer still draws
    Draw();
    EXPECT_EQ(Px(1, 1), kBlack);
    ExpectRect(kRedARGB, 8, 8, 11, 11);
    // The instance lives on this function's stack and is gone by the time TearDown frees the
    // layers, so the element must not keep pointing at it.
    ie->instance = nullptr;
}

// With no layers in the room, the room colour is painted. The direct call to the layer drawing
// afterwards must leave those pixels as they are.
TEST_F(LayerDraw, ARoomWithoutLayersKeepsTheLegacyDraw) {
    room->showColour = true;
    room->colour = 0x00FF00;
    Draw();
    EXPECT_EQ(Px(0, 0), kGreenARGB);
    GR_Layer_DrawAll(room.get(), GRViewRect{0, 0, kSize, kSize});  // no layers: only a flush
    EXPECT_EQ(Px(0, 0), kGreenARGB);
}

namespace {

// Adds an object with a handler for event 8, number 64, and swaps the code runner and the layer
// script service for recorders. Nothing is executed; each call appends a line to s_Ran, and the
// tests compare that list to check both what ran and in which order.
struct LayerEvents : LayerDraw {
    int32_t obj = -1;
    // Owns the instances; the layer elements hold bare pointers to them.
    std::vector<std::unique_ptr<CInstance>> insts;
    EventCodeRunner savedRunner = nullptr;
    GRLayerServices savedLayers{};

    void SetUp() override {
        LayerDraw::SetUp();
        s_Ran.clear();
        obj = Object_Add();
        ObjectRecord* rec = Object_Data(obj);
        // The slots run from 0 to 77, which covers 64 here and slot 0, filled in by later tests.
        rec->events[8].resize(78);
        rec->events[8][64] = new CEvent;
        rec->events[8][64]->text = "gui";
        // Has to follow the change to the events. Tests that add slot 0 call it again for the same
        // reason.
        BuildObjectEventLists();
        savedRunner = g_AssetServices.eventCodeRunner;
        g_AssetServices.eventCodeRunner = [](const CEvent&, CInstance* self, CInstance*) {
            s_Ran.push_back("gui " + std::to_string(self->id));
            return true;
        };
        savedLayers = g_GR_Layers;
        // Script 1 is recorded as a begin and any other number as an end, so tests must use 1 and
        // 2. The two checks run on each call: the script runs as the shared script instance,
        // inside an event of type 8.
        g_GR_Layers.performScript = [](int32_t script, CInstance* self) {
            EXPECT_EQ(self, g_LayerScriptInstance);
            EXPECT_EQ(g_CurrentEvent.type, 8);
            s_Ran.push_back((script == 1 ? "begin " : "end ") + std::to_string(g_CurrentEvent.object));
        };
    }
    void TearDown() override {
        // The elements point at the instances in insts, so the layers are freed before the
        // instances.
        CLayerManager::FreeRoomLayers(room.get());
        insts.clear();
        g_AssetServices.eventCodeRunner = savedRunner;
        g_GR_Layers = savedLayers;
        Object_Free();
        LayerDraw::TearDown();
    }
    // Ids count up from 100 in the order of the calls, so "gui 100" is the first instance made in
    // a test. The link is set both ways: the instance holds the layer's id, and the layer holds an
    // element for the instance.
    CInstance* OnLayer(CLayer* l) {
        insts.push_back(std::make_unique<CInstance>(0.0f, 0.0f, 100 + int32_t(insts.size()), obj, true));
        CInstance* i = insts.back().get();
        i->visible = 1;
        i->layerId = l->id;
        auto* e = new CLayerInstanceElement;
        e->instance = i;
        e->instanceId = i->id;
        Add(l, e);
        return i;
    }
    void Gui() { GR_PerformDrawEvent(room.get(), GRViewRect{0, 0, kSize, kSize}, 8, 64); }
};

} // namespace

// With one instance and one handler the event goes straight to the instance, yet its layer still
// decides: once that layer is hidden, the same call runs nothing.
TEST_F(LayerEvents, TheOnlyInstanceOfTheOnlyHandlerUsesItsOwnLayer) {
    CLayer* l = Layer(7);
    Fill(Layer(3), 0);  // another layer: not visited on this path
    OnLayer(l);
    Gui();
    EXPECT_EQ(s_Ran, std::vector<std::string>{"gui 100"});
    l->visible = false;
    s_Ran.clear();
    Gui();
    EXPECT_TRUE(s_Ran.empty());
}

// The layer at depth 50 holds no elements and still gets its begin and end, ahead of the instance
// at depth 0. A second instance exists, so the short path for a single instance is not taken;
// being on a hidden layer, it never appears in the list.
TEST_F(LayerEvents, LayerScriptsRunAroundTheEventEvenWithoutHandlersOnTheLayer) {
    CLayer* scripted = Layer(50);
    scripted->beginScript = 1, scripted->endScript = 2;
    // Called once the layer has its scripts. It provides g_LayerScriptInstance, which the recorder
    // compares with the instance each script runs as.
    CLayerManager::NeedScriptInstance(1, 2);
    ASSERT_NE(g_LayerScriptInstance, nullptr);
    CLayer* front = Layer(0);
    OnLayer(front);
    CLayer* hidden = Layer(-5);
    hidden->visible = false;
    OnLayer(hidden);
    Gui();
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"begin 50", "end 50", "gui 100"}));
}

TEST_F(LayerEvents, ScriptsBracketTheLayersElementsWhenDrawn) {
    CLayer* l = Layer(4);
    l->beginScript = 1, l->endScript = 2;
    CLayerManager::NeedScriptInstance(1, 2);
    SpriteAt(l, 0, 0, 0);
    // The forced depth of 9 differs from the layer's own 4, and the scripts must still report the
    // layer itself.
    g_LayerForceDepth = true;
    g_LayerForcedDepth = 9;
    Draw();  // Draw Begin, the elements and Draw End each run the layer's scripts
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"begin 4", "end 4", "begin 4", "end 4", "begin 4", "end 4"}));
    ExpectRect(kRedARGB, 0, 0, 3, 3);
}

namespace {
CLayer* s_Doomed = nullptr;  // the layer the next Draw event destroys, as layer_destroy does
}  // namespace

// Instance 100 destroys the layer from within its own Draw event, while the layer is being walked.
// The walk may not touch the layer, its elements or its end script after that, but must still go
// on to the layer at depth 5.
TEST_F(LayerEvents, ADrawEventThatDestroysItsOwnLayerEndsThatLayerAndTheDeeperOnesStillDraw) {
    ObjectRecord* rec = Object_Data(obj);
    rec->events[8][0] = new CEvent;
    rec->events[8][0]->text = "draw";
    BuildObjectEventLists();
    g_AssetServices.eventCodeRunner = [](const CEvent& e, CInstance* self, CInstance*) {
        s_Ran.push_back(std::string(e.text) + " " + std::to_string(self->id));
        if (CLayer* l = s_Doomed) {
            // Cleared first, so a further Draw event cannot destroy the same layer twice.
            s_Doomed = nullptr;
            while (l->first) CLayerManager::RemoveElement(s_Room, l, l->first, nullptr);
            // The layer is emptied, then unlinked, then deleted. Deleting it any earlier would
            // leave these calls working on freed memory.
            CLayerManager::UnlinkLayer(s_Room, l);
            delete l;
        }
        return true;
    };
    CLayer* doomed = Layer(10);
    doomed->beginScript = 1, doomed->endScript = 2;
    CLayerManager::NeedScriptInstance(1, 2);
    OnLayer(doomed);
    OnLayer(doomed);  // after the one that destroys the layer: never drawn
    SpriteAt(doomed, 0, 0, 0);
    SpriteAt(Layer(5), 8, 8, 0);  // walked after the destroyed layer
    s_Doomed = doomed;
    Draw();
    // Draw Begin runs the layer's scripts; the room draw runs its begin script and the first Draw event, which
    // ends the layer: no end script, nothing more of it, and Draw End finds it gone.
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"begin 10", "end 10", "begin 10", "draw 100"}));
    // Inside the sprite that stood last on the destroyed layer; black shows that it was not drawn.
    EXPECT_EQ(Px(1, 1), kBlack);
    ExpectRect(kRedARGB, 8, 8, 11, 11);
}

// Instance 100 draws and removes the element of 101, and the walk has to continue with 102. A walk
// that had picked up its next pointer before running the event would step into the removed
// element.
TEST_F(LayerEvents, AnElementRemovedByTheEventBeforeItIsReachedIsSkipped) {
    ObjectRecord* rec = Object_Data(obj);
    rec->events[8][0] = new CEvent;
    rec->events[8][0]->text = "draw";
    BuildObjectEventLists();
    // Static, so the lambda can use it without a capture and still convert to the runner's type.
    static CLayerElement* s_Next = nullptr;
    g_AssetServices.eventCodeRunner = [](const CEvent& e, CInstance* self, CInstance*) {
        s_Ran.push_back(std::string(e.text) + " " + std::to_string(self->id));
        if (CLayerElement* next = s_Next) {
            s_Next = nullptr;
            CLayerManager::RemoveElement(s_Room, next->layer, next, nullptr);
        }
        return true;
    };
    CLayer* l = Layer(0);
    OnLayer(l);
    OnLayer(l);
    OnLayer(l);
    s_Next = l->first->next;  // the second instance's element goes while the first is drawn
    Draw();
    EXPECT_EQ(s_Ran, (std::vector<std::string>{"draw 100", "draw 102"}));
}
