// The frame draw: the room into the application surface, the surface onto the window, and an unbalanced stack.
#include "DrawFixture.h"

#include "runner/core/Code/Random.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/assets/Room_Data.h"

#include <memory>

namespace {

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
    EXPECT_EQ(BackPx(0, 0), 0xFF00FF00u);
    EXPECT_EQ(BackPx(31, 31), 0xFF00FF00u);
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

TEST_F(Frames, ViewsDrawTheirRectangleIntoTheirPort) {
    room->viewsEnabled = true;
    RoomView* v = room->views[0];
    v->visible = true;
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
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    GR_Draw_Frame();
    EXPECT_TRUE(Reports::Lines().empty());
    EXPECT_EQ(BackPx(5, 5), 0xFF00FF00u);
}

TEST_F(Frames, ApplicationSurfaceResizeWaitsForTheFrame) {
    GR_Draw_Frame();
    int32_t app = g_ApplicationSurfaceId;
    EXPECT_EQ(Call("surface_resize", {R(app), R(16), R(8)}).real, 1.0);
    EXPECT_EQ(GR_Surface_GetWidth(app), kSize);
    GR_Draw_Frame();
    EXPECT_EQ(GR_Surface_GetWidth(app), 16);
    EXPECT_EQ(GR_Surface_GetHeight(app), 8);
}

TEST_F(Frames, DisabledApplicationSurfaceIsFreedAndComesBackAtItsRequestedSize) {
    GR_Draw_Frame();
    int32_t first = g_ApplicationSurfaceId;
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
    EXPECT_EQ(g_Display.screenW, 28);
    EXPECT_EQ(g_Display.screenH, 8);  // at least 8
}
