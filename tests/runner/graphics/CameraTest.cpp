// Cameras: creation defaults, target following with borders, speeds and the room clamp, lookup and the built-ins.
#include "DrawFixture.h"

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"

#include <cstring>
#include <memory>

namespace {

// Every test starts with no cameras, ids counting from 0, a current room of 1000 x 500 and object
// 5 registered. Target puts an instance of that object in the room and Follower makes a camera
// that tracks it, so a test picks its case by the numbers it gives to the two.
struct Cameras : DrawTest {
    CObject object;  // object 5, which the followers follow
    std::unique_ptr<CRoom> room;
    std::unique_ptr<CInstance> inst;
    CRoom* saved = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        g_CameraManager.Clear();
        g_IdCounters = IdCounters{};  // camera ids from 0, as in a fresh process
        room = std::make_unique<CRoom>();
        room->width = 1000;
        room->height = 500;
        saved = g_CurrentRoom;
        g_CurrentRoom = room.get();
        object.index = 5;
        // The object is registered by address and is a member of the fixture, so TearDown empties
        // the object table before the fixture goes away.
        Object_Register(&object);
    }
    void TearDown() override {
        // The room was handed a raw pointer, so the instance is unlinked before it is destroyed.
        if (inst) CRoom_UnlinkInstance(room.get(), inst.get());
        inst.reset();
        Object_ClearAll();
        g_CameraManager.Clear();
        g_CurrentRoom = saved;
        DrawTest::TearDown();
    }
    // The fixture owns the instance. Unlink the previous one before calling this again, because
    // the assignment to inst destroys it while the room would still list it.
    void Target(float x, float y) {
        inst = std::make_unique<CInstance>(x, y, 100001, 5, true);
        inst->x = x;
        inst->y = y;
        CRoom_AddActiveByDepth(room.get(), inst.get());
    }
    // Uses one speed and one border for both axes, a height of 100 and a top at y 0; the manager
    // creates the camera and TearDown's Clear removes it.
    CCamera* Follower(float vx, float w, float border, float speed) {
        CCamera* c = g_CameraManager.CreateCameraFromView(vx, 0, w, 100, speed, speed, border, border, 5);
        return c;
    }
};

} // namespace

TEST_F(Cameras, CreateViewDefaultsAndTwoDMatrices) {
    double id = Call("camera_create_view", {R(10), R(20), R(320), R(240)}).real;
    CCamera* c = g_CameraManager.GetCamera(int32_t(id));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->angle, 0.0f);
    // A target of -1 means nothing is followed, and a speed of -1 means the step has no limit, as
    // the first rows of FollowingRules show.
    EXPECT_EQ(c->target, -1);
    EXPECT_EQ(c->speedX, -1.0f);
    EXPECT_EQ(c->borderX, 0.0f);
    EXPECT_TRUE(c->Is2D());
    c->Apply();
    EXPECT_NEAR(g_Transform.viewX, 10.0f, 1e-3);
    EXPECT_NEAR(g_Transform.viewY, 20.0f, 1e-3);
    EXPECT_NEAR(g_Transform.viewW, 320.0f, 1e-3);
    EXPECT_NEAR(g_Transform.viewH, 240.0f, 1e-3);
}

TEST_F(Cameras, FollowingRules) {
    // Positions are floored first, so 300.7 counts as 300: centred gives 300 - 50 = 250, the right
    // border 300 + 10 - 100 = 210 and the left one 300 - 10 = 290. In the last row 990 is inside
    // the borders of a view at 950, so only the room clamp acts: 1000 - 100 = 900.
    struct { float viewX, w, border, speed, targetX, wantX; } cases[] = {
        {0, 100, 60, -1, 300.7f, 250},     // border at least half the width: centred on floor(x)
        {0, 100, 10, -1, 300.7f, 210},     // right of the view: x + border - width
        {400, 100, 10, -1, 300.7f, 290},   // left of the view: x - border
        {0, 100, 10, 0, 300.7f, 0},        // speed 0 freezes the view
        {0, 100, 10, 20, 300.7f, 20},      // speed limits the step
        {0, 1200, 10, -1, 300.7f, -200},   // wider than the room: room width - view width
        {950, 100, 10, -1, 990.0f, 900},   // clamped to the room's right edge
    };
    for (auto c : cases) {
        Target(c.targetX, 50);
        CCamera* cam = Follower(c.viewX, c.w, c.border, c.speed);
        cam->Update();
        EXPECT_EQ(cam->viewX, c.wantX) << c.viewX << " " << c.border << " " << c.speed;
        // The old target leaves the room before the next row adds its own, so there is only ever
        // one instance to follow.
        CRoom_UnlinkInstance(room.get(), inst.get());
        inst.reset();
    }
}

TEST_F(Cameras, NoLiveTargetKeepsTheViewButHonoursDirty) {
    CCamera* cam = Follower(40, 100, 10, -1);
    cam->viewW = 200;
    // Object 5 has no instance in this test. The flag is set by hand after the width changed, and
    // Update must still clear it although there is nothing to follow.
    cam->dirty = 1;
    cam->Update();
    EXPECT_EQ(cam->viewX, 40.0f);
    EXPECT_FALSE(cam->IsDirty());
}

TEST_F(Cameras, LookupAfterDestroyingAndDefaults) {
    // The counters were reset in SetUp, so these six cameras have the ids 0 to 5.
    for (int i = 0; i < 6; ++i) g_CameraManager.CreateCamera();
    g_DefaultCameraId = 3;
    g_CameraManager.DestroyCamera(3);
    EXPECT_EQ(g_CameraManager.GetCamera(3), nullptr);
    ASSERT_NE(g_CameraManager.GetCamera(4), nullptr);
    ASSERT_NE(g_CameraManager.GetCamera(5), nullptr);
    // The built-in answers -1 once the default camera is gone, yet the stored id stays 3.
    EXPECT_EQ(Call("camera_get_default", {}).real, -1.0);
    EXPECT_EQ(g_DefaultCameraId, 3);
    // For a missing camera the matrix getter gives a plain number instead of an array, so scripts
    // cannot index the result.
    EXPECT_EQ(Call("camera_get_view_mat", {R(3)}).Kind(), VALUE_REAL);
    EXPECT_EQ(Call("camera_get_view_x", {R(3)}).real, -1.0);
    // The fixture's own SetUp and TearDown leave this global alone, so the test puts it back
    // itself.
    g_DefaultCameraId = -1;
}

TEST_F(Cameras, ArgumentCountsAndMatrixChecks) {
    Call("camera_create", {R(1)});
    EXPECT_TRUE(Reports::Has("camera_create() - doesn't take any arguments"));
    Call("camera_create_view", {R(1), R(2)});
    EXPECT_TRUE(Reports::Has("camera_create_view() - must have at least 4 arguments"));
    Call("camera_set_view_pos", {R(0), R(1)});
    EXPECT_TRUE(Reports::Has("camera_set_view_pos() - wrong number of arguments"));
    double id = Call("camera_create", {}).real;
    Call("camera_set_view_mat", {R(id), R(5)});
    EXPECT_TRUE(Reports::Has("FATAL:camera_set_view_mat() - array invalid (has it been created properly?)"));
    RValue arr = RValue_Undefined();
    double four[4] = {1, 2, 3, 4};
    grb::CreateArrayOfReals(arr, 4, four);
    Call("camera_set_proj_mat", {R(id), arr});
    EXPECT_TRUE(Reports::Has("FATAL:camera_set_proj_mat() - must be 16 entries in array"));
    // The array is released before arr is filled again with the 16 entries.
    RValue_Clear(&arr);
    // Entry 11 is 1 and entry 15 is 0, so w is taken from z. That is a perspective divide, and the
    // camera no longer counts as 2D.
    double persp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    grb::CreateArrayOfReals(arr, 16, persp);
    Call("camera_set_proj_mat", {R(id), arr});
    RValue_Clear(&arr);
    EXPECT_FALSE(g_CameraManager.GetCamera(int32_t(id))->Is2D());
}

TEST_F(Cameras, ViewVariablesReadViewZeroOutOfRange) {
    room->views[0]->portX = 17;
    // View 9 does not exist, so the getter falls back to view 0 and finds its 17.
    EXPECT_EQ(Call("view_get_xport", {R(9)}).real, 17.0);
    Call("view_set_wport", {R(2), R(99.6)});
    // Port sizes are rounded to the nearest integer; truncation would give 99.
    EXPECT_EQ(room->views[2]->portW, 100);
    // The flag is true only above one half, so 0.4 switches the view off although it is not zero.
    Call("view_set_visible", {R(1), R(0.4)});
    EXPECT_FALSE(room->views[1]->visible);
    Call("view_set_visible", {R(1), R(0.6)});
    EXPECT_TRUE(room->views[1]->visible);
}

TEST_F(Cameras, SavedFormRoundTripsAndStopsAtTheEnd) {
    CCamera* a = g_CameraManager.CreateCameraFromView(10, 20, 300, 200, 4, 5, 6, 7, 3);
    float view[16];
    std::memcpy(view, a->view, sizeof view);
    a->angle = 30;
    a->beginScript = 9;
    g_CameraManager.CreateCamera();
    // Destroying the middle camera leaves ids 0 and 2, so the saved form must carry the ids and
    // cannot rely on positions.
    g_CameraManager.DestroyCamera(1);
    CCamera* c = g_CameraManager.CreateCamera();
    c->viewX = -4;
    MemoryBuffer buf;
    g_CameraManager.Serialise(&buf);
    g_CameraManager.Clear();
    // Writing left the position at the end, so the buffer is rewound before it is read.
    buf.Seek(0, 0);
    g_CameraManager.Deserialise(&buf);
    ASSERT_EQ(g_CameraManager.Count(), 2);
    CCamera* r = g_CameraManager.GetCamera(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->viewW, 300.0f);
    EXPECT_EQ(r->angle, 30.0f);
    EXPECT_EQ(r->target, 3);
    EXPECT_EQ(r->beginScript, 9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r->view[i], view[i]) << i;
    ASSERT_NE(g_CameraManager.GetCamera(2), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(2)->viewX, -4.0f);
    // A count larger than the data reads what is there and stops.
    MemoryBuffer cut;
    // The buffer holds a count and no cameras. The two from the first half must be gone as well,
    // so loading replaces the old set even when the data runs out.
    Buffer_WriteInt32Item(&cut, 1000000);
    cut.Seek(0, 0);
    g_CameraManager.Deserialise(&cut);
    EXPECT_EQ(g_CameraManager.Count(), 0);
}
