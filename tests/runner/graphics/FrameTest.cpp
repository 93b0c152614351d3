// The frame draw: the room into the application surface, the surface onto the window, and an unbalanced stack.
#include "DrawFixture.h"

#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"
#include "runner/core/Code/Instance_Mark.h"

#include <functional>
#include <memory>

namespace {

// Draws whole frames of a room filled with green and checks what reaches the window, the
// application surface and the surface stack. SetUp puts a test room in place of the current one
// and resets the application surface globals, so the first GR_Draw_Frame of a test has to create
// the surface itself. TearDown puts the previous room back and frees the surfaces before the base
// fixture shuts the device down. The later tests need no drawing: they work out the window size
// from the view ports and move a view after the instance it follows.
struct Frames : DrawTest {
    std::unique_ptr<CRoom> room;
    CRoom* savedRoom = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        room = std::make_unique<CRoom>();
        room->width = kSize;
        room->height = kSize;
        room->colour = 0x00FF00;  // green
        room->showColour = true;
        savedRoom = g_CurrentRoom;
        g_CurrentRoom = room.get();
        g_AppSurface = GRApplicationSurface{};
        g_ApplicationSurfaceId = kNoApplicationSurface;
        g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
    }
    void TearDown() override {
        g_CurrentRoom = savedRoom;
        GR_Surface_FreeAll();
        DrawTest::TearDown();
    }
};

} // namespace

TEST_F(Frames, RoomColourReachesTheWindowThroughTheApplicationSurface) {
    GR_Draw_Frame();
    EXPECT_TRUE(GR_Surface_Exists(g_ApplicationSurfaceId));
    EXPECT_EQ(GR_Surface_GetWidth(g_ApplicationSurfaceId), kSize);
    // The window's own buffer is read, not the current target, so the green must have been copied
    // out of the surface. Two opposite corners show that the copy spans the window.
    EXPECT_EQ(BackPx(0, 0), 0xFF00FF00u);
    EXPECT_EQ(BackPx(31, 31), 0xFF00FF00u);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

TEST_F(Frames, ViewsDrawTheirRectangleIntoTheirPort) {
    room->viewsEnabled = true;
    RoomView* v = room->views[0];
    v->visible = true;
    // View and port are both 16 x 16, so the view itself adds no zoom, and the factor 2 checked
    // below comes from fitting the port to the surface.
    v->viewX = 0;
    v->viewY = 0;
    v->viewW = 16;
    v->viewH = 16;
    v->portX = 0;
    v->portY = 0;
    v->portW = 16;
    v->portH = 16;
    GR_Draw_Frame();
    // Ports span 16 x 16 of a 32 x 32 application surface: scale 2.
    EXPECT_EQ(g_PortScaleX, 2.0f);
    EXPECT_EQ(g_PortScaleY, 2.0f);
    EXPECT_EQ(BackPx(31, 31), 0xFF00FF00u);  // the port, scaled, covers the whole surface
}

TEST_F(Frames, UnbalancedStackIsReportedAndTheNextFrameIsWhole) {
    int32_t s = GR_Surface_Create(4, 4, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));  // left set, as a Draw event might
    GR_Draw_Frame();
    EXPECT_TRUE(Reports::Has("Unbalanced surface stack. You MUST use surface_reset_target() for each set."));
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
    Reports::Lines().clear();
    // The window is blackened between the frames, so green at (5, 5) must come from the second
    // frame and cannot be left over from the first.
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    GR_Draw_Frame();
    EXPECT_TRUE(Reports::Lines().empty());
    EXPECT_EQ(BackPx(5, 5), 0xFF00FF00u);
}

TEST_F(Frames, ApplicationSurfaceResizeWaitsForTheFrame) {
    GR_Draw_Frame();
    int32_t app = g_ApplicationSurfaceId;
    // The call answers 1 at once, but the surface keeps its 32 pixels until the next frame applies
    // the new size.
    EXPECT_EQ(Call("surface_resize", {R(app), R(16), R(8)}).real, 1.0);
    EXPECT_EQ(GR_Surface_GetWidth(app), kSize);
    GR_Draw_Frame();
    EXPECT_EQ(GR_Surface_GetWidth(app), 16);
    EXPECT_EQ(GR_Surface_GetHeight(app), 8);
}

TEST_F(Frames, DisabledApplicationSurfaceIsFreedAndComesBackAtItsRequestedSize) {
    GR_Draw_Frame();
    int32_t first = g_ApplicationSurfaceId;
    // The requested size is set while the surface is still 32 wide, and the disabled frame frees
    // that surface. The 16 found at the end therefore shows that the new one is built from the
    // request and not from the old size.
    g_AppSurface.requestedW = 16;
    g_AppSurface.requestedH = 16;
    g_AppSurface.enabled = false;
    GR_Draw_Frame();
    EXPECT_FALSE(GR_Surface_Exists(first));
    EXPECT_EQ(g_ApplicationSurfaceId, kNoApplicationSurface);
    EXPECT_EQ(BackPx(31, 31), 0xFF00FF00u);  // the room drawn straight into the window
    g_AppSurface.enabled = true;
    GR_Draw_Frame();
    EXPECT_TRUE(GR_Surface_Exists(g_ApplicationSurfaceId));
    EXPECT_EQ(GR_Surface_GetWidth(g_ApplicationSurfaceId), 16);
}

TEST_F(Frames, WindowSizeFollowsTheVisiblePorts) {
    room->width = 20;
    room->height = 12;
    // With views off, the room's own size is taken as it is.
    GR_SetWindowSizeForRoom(room.get());
    EXPECT_EQ(g_Display.screenW, 20);
    EXPECT_EQ(g_Display.screenH, 12);
    room->viewsEnabled = true;
    room->views[1]->visible = true;
    room->views[1]->portX = 4;
    room->views[1]->portW = 24;
    room->views[1]->portY = 0;
    room->views[1]->portH = 2;
    GR_SetWindowSizeForRoom(room.get());
    // The width reaches to the port's right edge, 4 + 24 = 28, and is not the port's width alone.
    // The height would be 0 + 2 = 2 and is raised to the minimum.
    EXPECT_EQ(g_Display.screenW, 28);
    EXPECT_EQ(g_Display.screenH, 8);  // at least 8
}

namespace {

// A 16-pixel view over a wide room that centres what it follows (its border is half its width).
struct ViewFollow : Frames {
    int32_t player = -1, other = -1;
    std::vector<CInstance*> made;
    void SetUp() override {
        Frames::SetUp();
        player = Object_Add();
        other = Object_Add();
        // The room is far larger than the positions used, so its edges do not hold the view back:
        // following x = 400 puts the view at 392.
        room->width = room->height = 1000;
        room->viewsEnabled = true;
        RoomView* v = room->views[0];
        v->visible = true;
        v->viewW = v->viewH = 16;
        v->portW = v->portH = 16;
        v->hborder = v->vborder = 8;
    }
    void TearDown() override {
        for (CInstance* i : made) {
            CRoom_UnlinkInstance(room.get(), i);
            delete i;
        }
        // The test also calls TearDown by hand for each row, so the list must be empty afterwards
        // or the next call would delete the same instances again.
        made.clear();
        g_ObjectChangeList.Clear();
        Object_Free();
        Frames::TearDown();
    }
    CInstance* At(float x, float depth, int32_t object) {
        CInstance* i = new CInstance(x, 100, 100000 + int32_t(made.size()), object, true);
        // The depth is set before the instance is linked, because linking places it by depth.
        i->depth = depth;
        CRoom_AddActiveByDepth(room.get(), i);
        made.push_back(i);
        return i;
    }
    float FollowedX(int32_t follow) {
        RoomView* v = room->views[0];
        // Starting from 0 makes a view that does not move return 0 + 8 = 8. One that follows x =
        // 200 stops at 192 and returns 200.
        v->viewX = v->viewY = 0;
        v->followObject = follow;
        GR_UpdateViews(room.get());
        return v->viewX + 8;
    }
};

} // namespace

TEST_F(ViewFollow, AViewFollowsTheObjectsFirstLiveInstanceInTheRoomList) {
    struct Row {
        const char* what;
        // The fixture is passed in when the row runs, so the instances belong to the world set up
        // for that row.
        std::function<int32_t(ViewFollow&)> arrange;  // returns what the view follows
        float x;                                      // the followed x, 8 when the view stays
    };
    // The room list runs from low to high depth, so -5 comes before 5 even when made later, and
    // equal depths keep the order of making. Marked and deactivated instances are passed over. An
    // object change counts at once, in both directions. A follow value can also be an instance id,
    // which picks that instance even when an earlier one has the same object.
    const Row rows[] = {
        {"its only instance", [](ViewFollow& f) { f.At(300, 0, f.other); f.At(200, 0, f.player); return f.player; }, 200},
        {"the lower depth of two, made second",
         [](ViewFollow& f) { f.At(200, 5, f.player); f.At(400, -5, f.player); return f.player; }, 400},
        {"the earlier of two at one depth",
         [](ViewFollow& f) { f.At(200, 0, f.player); f.At(400, 0, f.player); return f.player; }, 200},
        {"past a marked one", [](ViewFollow& f) { Instance_SetMarked(f.At(200, -5, f.player)); f.At(400, 0, f.player); return f.player; }, 400},
        {"past a deactivated one",
         [](ViewFollow& f) { f.At(200, -5, f.player)->deactivated = 1; f.At(400, 0, f.player); return f.player; }, 400},
        {"none left: the view stays", [](ViewFollow& f) { Instance_SetMarked(f.At(200, 0, f.player)); return f.player; }, 8},
        {"one that changed object this step",
         [](ViewFollow& f) { f.At(200, 0, f.other)->ChangeObject(f.player); return f.player; }, 200},
        {"one that changed object away this step",
         [](ViewFollow& f) { f.At(200, -5, f.player)->ChangeObject(f.other); f.At(400, 0, f.player); return f.player; }, 400},
        {"an instance by id", [](ViewFollow& f) { f.At(200, 0, f.player); return f.At(400, 0, f.player)->id; }, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int32_t follow = row.arrange(*this);
        EXPECT_EQ(FollowedX(follow), row.x);
        // Each row gets a new room, objects and device. The SetUp after the last row is matched by
        // the TearDown that the test framework runs.
        TearDown();
        SetUp();
    }
}
