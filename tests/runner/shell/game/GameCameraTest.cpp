// View cameras in the assembled program: version-2 data gives every view a camera, which follows its target,
// runs its scripts and draws the view; the outside-view events see its rectangle; layers keep their depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double ReadBuiltinVar(CInstance* self, const char* name) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out)) << name;
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

void WriteBuiltinVar(CInstance* self, const char* name, double d) {
  RValue v = RValue_Real(d);
  EXPECT_TRUE(Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &v)) << name;
}

// The last presented frame, one 0xRRGGBB value a pixel, and its width.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y * w + x)] : 0xDEADBEEFu; }
  bool White(int x, int y) const { return At(x, y) == 0xFFFFFFu; }
};

Shot TakeShot() {
  Shot s;
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels) return s;
  s.w = f.width, s.h = f.height;
  for (int y = 0; y < f.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
    for (int x = 0; x < f.width; ++x) s.px.push_back(row[x] & 0xFFFFFFu);
  }
  return s;
}

// The first room in version 2 with views enabled: view 0 shows (x, y, w, h) of the room through a port of its size
// at the window's corner.
zbb::RoomView& ShowView0(zbb::Game& game, int32_t x, int32_t y, int32_t w, int32_t h) {
  game.header.major = 2;
  zbb::Room& room = game.rooms[0];
  room.flags |= 1;
  zbb::RoomView& v = room.views[0];
  v.visible = true;
  v.x = x, v.y = y, v.w = v.pw = w, v.h = v.ph = h;
  return v;
}

using GameCameraTest = GameRunTest;

// Every view entry, enabled or not, has a camera of its own; a view's camera is the active one while the view is
// drawn, and no camera is active in the step.
TEST_F(GameCameraTest, EveryViewHasItsOwnCameraWhichIsActiveOnlyWhileTheViewIsDrawn) {
  ShowView0(game, 0, 0, 192, 216);
  zbb::RoomView& second = game.rooms[0].views[1];
  second.visible = true;
  second.x = 192, second.w = 192, second.h = 216, second.px = 192, second.pw = 192, second.ph = 216;
  game.rooms[0].w = 384, game.rooms[0].h = 216;
  Write();
  std::vector<double> cameras;
  std::vector<std::string> drawn;
  std::set<double> inStep;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create")
      for (int v = 0; v < 8; ++v) cameras.push_back(CallBuiltinReal(self, "view_get_camera", {double(v)}));
    if (e == "Draw" && g_Frame == 2)
      drawn.push_back(std::to_string(int(ReadBuiltinVar(self, "view_current"))) + " " +
                      std::to_string(int(CallBuiltinReal(self, "camera_get_active", {}))));
    if (e == "Step") inStep.insert(CallBuiltinReal(self, "camera_get_active", {}));
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_EQ(cameras.size(), 8u);
  EXPECT_EQ(std::set<double>(cameras.begin(), cameras.end()).size(), 8u) << "a camera of its own";
  for (double c : cameras) EXPECT_GE(c, 1) << "not the default camera";
  EXPECT_EQ(drawn, (std::vector<std::string>{"0 " + std::to_string(int(cameras[0])),
                                             "1 " + std::to_string(int(cameras[1]))}));
  EXPECT_EQ(inStep, (std::set<double>{-1}));
}

// A view's camera follows the view's object, or an instance of an object derived from it, within its borders,
// inside the room, and at most its speed a step from where it stood (the room's edges first, then the speed).
TEST_F(GameCameraTest, AViewsCameraFollowsItsTargetWithinBordersSpeedAndRoom) {
  constexpr int32_t kParent = 2;  // obj_parent, whose child obj_logger's instance 100001 is followed
  struct Case {
    const char* name;
    int32_t roomW, viewX, viewY, border, speed, follow;
    double x, y;
    double wantX, wantY;
  } cases[] = {
      {"right border pushes the view", 1000, 0, 0, 32, -1, 0, 500, 50, 332, 0},
      {"left border pulls the view back", 1000, 300, 0, 32, -1, 0, 100, 50, 68, 0},
      {"speed limits a step", 1000, 0, 0, 32, 10, 0, 500, 50, 10, 0},
      {"speed 0 freezes the view", 1000, 0, 0, 32, 0, 0, 500, 50, 0, 0},
      {"a border of half the view centres on floor(x)", 1000, 0, 0, 100, -1, 0, 500.7, 50, 400, 0},
      {"the room's far edges stop the view", 1000, 0, 0, 32, -1, 0, 990, 580, 800, 500},
      {"a view wider than the room ends at a negative x", 150, 0, 0, 32, -1, 0, 50, 50, -50, 0},
      {"an instance id is followed too", 1000, 0, 0, 32, -1, 100001, 500, 50, 332, 0},
      {"a target that does not exist leaves the view", 1000, 300, 0, 32, -1, 100099, 500, 50, 300, 0},
      {"a parent object is followed through its child's instance", 1000, 0, 0, 32, -1, kParent, 500, 50, 332, 0},
      // The view starts past the room's edges: the room pulls it back, the speed limits that move.
      {"the speed limits the room's pull to the left", 1000, 850, 0, 32, 10, 0, 990, 50, 840, 0},
      {"the speed limits the room's pull to the right", 1000, -50, 0, 32, 10, 0, 100, 50, -40, 0},
      {"the speed limits the room's pull upwards", 1000, 0, 550, 32, 10, 0, 100, 590, 0, 540},
      {"a parent's view is limited by its speed after the room", 1000, 850, 0, 32, 10, kParent, 990, 50, 840, 0},
  };
  for (const Case& c : cases) {
    game = LogGame();
    zbb::Object parent;
    parent.name = "obj_parent";
    game.objects.push_back(parent);
    game.objects[0].parent = kParent;
    zbb::RoomView& v = ShowView0(game, c.viewX, c.viewY, 200, 100);
    v.hborder = v.vborder = c.border;
    v.hspeed = v.vspeed = c.speed;
    v.follow = c.follow;
    game.rooms[0].w = c.roomW, game.rooms[0].h = 600;
    Write();
    double x = -12345, y = -12345;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create") WriteBuiltinVar(self, "x", c.x), WriteBuiltinVar(self, "y", c.y);
      if (e == "BeginStep" && g_Frame == 2) {  // after one frame's update
        double camera = CallBuiltinReal(self, "view_get_camera", {0});
        x = CallBuiltinReal(self, "camera_get_view_x", {camera});
        y = CallBuiltinReal(self, "camera_get_view_y", {camera});
      }
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0) << c.name;
    EXPECT_EQ(x, c.wantX) << c.name;
    EXPECT_EQ(y, c.wantY) << c.name;
  }
}

std::vector<std::string> g_ScriptRuns;

// A camera script: logs its kind, the frame, event_object and whether it ran on the table's placeholder.
template <const char* kKind>
void CameraScript(CInstance* self, CInstance*, RValue*, int32_t, RValue**) {
  bool placeholder = self && self == g_CameraManager.Placeholder();
  g_ScriptRuns.push_back(std::string(kKind) + " " + std::to_string(g_Frame) + " " +
                         std::to_string(g_CurrentEvent.object) + (placeholder ? "" : " (not on the placeholder)"));
}
constexpr char kBegin[] = "begin", kEnd[] = "end", kUpdate[] = "update";

// The begin, end and update scripts of each visible view's camera run once a frame with event_object the
// camera's id; an invisible view's camera runs none.
TEST_F(GameCameraTest, CameraScriptsRunOncePerViewPerFrameWithTheCameraAsEventObject) {
  ShowView0(game, 0, 0, 192, 216);
  zbb::RoomView& second = game.rooms[0].views[1];
  second.visible = true;
  second.x = second.px = 192, second.w = second.pw = 192, second.h = second.ph = 216;
  game.rooms[0].w = 384, game.rooms[0].h = 216;
  const char* names[] = {"scr_begin", "scr_end", "scr_update"};
  for (const char* n : names) game.scripts.push_back({n, game.CodeIndex(std::string("zbl_Script_") + n)});
  Write();
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_begin"))].script = CameraScript<kBegin>;
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_end"))].script = CameraScript<kEnd>;
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_update"))].script = CameraScript<kUpdate>;
  g_ScriptRuns.clear();
  int cam[3] = {-1, -1, -1};
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Create") return;
    for (int v = 0; v < 3; ++v) {  // view 2 is not visible
      cam[v] = int(CallBuiltinReal(self, "view_get_camera", {double(v)}));
      CallBuiltinReal(self, "camera_set_begin_script", {double(cam[v]), 0});
      CallBuiltinReal(self, "camera_set_end_script", {double(cam[v]), 1});
      CallBuiltinReal(self, "camera_set_update_script", {double(cam[v]), 2});
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  std::vector<std::string> frame2;
  for (const std::string& r : g_ScriptRuns)
    if (r.substr(r.find(' ') + 1, 2) == "2 ") frame2.push_back(r);
  auto run = [](const char* kind, int camera) { return std::string(kind) + " 2 " + std::to_string(camera); };
  EXPECT_EQ(frame2, (std::vector<std::string>{run(kUpdate, cam[0]), run(kUpdate, cam[1]), run(kBegin, cam[0]),
                                              run(kEnd, cam[0]), run(kBegin, cam[1]), run(kEnd, cam[1])}));
}

// Leaving a room and coming back leaves as many cameras as before: a room's cameras go with it.
TEST_F(GameCameraTest, LeavingARoomAndComingBackKeepsTheNumberOfCameras) {
  game.header.major = 2;
  Write();
  std::map<int, int32_t> counts;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->objectIndex != 0) return;  // the loggers
    counts[g_Frame] = g_CameraManager.Count();
    if (g_Frame == 2 || g_Frame == 4) CallBuiltinReal(self, "room_goto", {g_Frame == 2 ? 1.0 : 0.0});
  };
  ASSERT_EQ(Run({"-testframes", "6"}), 0);
  ASSERT_EQ(counts.size(), 6u);
  const int32_t made = 1 + 8 * 2 + 8;  // the default camera, the stored rooms' views, the running room's views
  EXPECT_EQ(counts[1], made);
  EXPECT_EQ(counts[3], made) << "in the other room";
  EXPECT_EQ(counts[5], made) << "back in the first room";
}

// The white pixels' box of a shot: left, top, right, bottom (-1s when none).
std::vector<int> WhiteBox(const Shot& s) {
  std::vector<int> b = {-1, -1, -1, -1};
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      if (!s.White(x, y)) continue;
      if (b[0] < 0 || x < b[0]) b[0] = x;
      if (b[1] < 0 || y < b[1]) b[1] = y;
      b[2] = std::max(b[2], x);
      b[3] = std::max(b[3], y);
    }
  return b;
}

// A plain 2D view of version-2 data presents the pixels that the same view of version-1 data presents, and
// moves when only its camera moves.
TEST_F(GameCameraTest, APlain2DViewDrawsAsInVersionOneAndMovesWithItsCamera) {
  Shot shots[2], moved;
  for (uint32_t major : {1u, 2u}) {
    game = LogGame();
    game.objects.push_back(BoxObject(game));
    zbb::RoomInstance box;
    box.object = 2, box.id = 100004, box.x = 40, box.y = 20;
    game.rooms[0].instances.push_back(box);
    game.header.lastInstanceId = 100004;
    ShowView0(game, 16, 0, game.header.width, game.header.height);
    game.header.major = major;
    Write();
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "BeginStep" && g_Frame == 2) shots[major - 1] = TakeShot();
      if (e == "Step" && g_Frame == 2 && major == 2)
        CallBuiltinReal(self, "camera_set_view_pos", {CallBuiltinReal(self, "view_get_camera", {0}), 24, 0});
      if (e == "BeginStep" && g_Frame == 3) moved = TakeShot();
    };
    ASSERT_EQ(Run({"-testframes", "3", "-testpixels"}), 0);
  }
  ASSERT_EQ(shots[0].w, game.header.width);
  EXPECT_EQ(WhiteBox(shots[0]), (std::vector<int>{24, 20, 31, 27}));
  EXPECT_TRUE(shots[1].px == shots[0].px) << "version 2 presents other pixels";
  EXPECT_EQ(WhiteBox(moved), (std::vector<int>{16, 20, 23, 27})) << "the camera moved 8 pixels to the right";
}

// The outside-view event of view 0 tests against the rectangle of the view's camera: moved off the instance, the
// camera makes it fire every step; where the view's own rectangle would have made it fire, the camera does not.
TEST_F(GameCameraTest, OutsideView0FiresAgainstTheCamerasRectangle) {
  struct Case {
    const char* name;
    double cameraX;
    int wantEvents;
  } cases[] = {{"camera over the instance", 0, 0}, {"camera moved away", 384, 3}};
  for (const Case& c : cases) {
    game = LogGame();
    game.objects[0].events.push_back({7, 40, game.CodeIndex("zbl_Object_obj_logger_7_40")});
    ShowView0(game, 384, 0, 384, 216);  // the view's own rectangle leaves the instance outside
    game.rooms[0].w = 768, game.rooms[0].h = 216;
    Write();
    int events = 0;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create") {
        WriteBuiltinVar(self, "x", 100), WriteBuiltinVar(self, "y", 100);
        CallBuiltinReal(self, "camera_set_view_pos", {CallBuiltinReal(self, "view_get_camera", {0}), c.cameraX, 0});
      }
      if (e == "Other") ++events;
    };
    ASSERT_EQ(Run({"-testframes", "3"}), 0) << c.name;
    EXPECT_EQ(events, c.wantEvents) << c.name;
  }
}

// Version-2 layers draw at their own depth: seen through a perspective camera that shows the room's plane
// exactly, a sprite on a layer as deep as the view is wide is drawn at half size, halfway to the centre. Such a
// camera neither culls against the view area (a sprite off the room's edge is seen) nor tiles (a background
// tiled down the room is drawn once).
TEST_F(GameCameraTest, ALayersDepthIsKeptAndAPerspectiveCameraNeitherCullsNorTiles) {
  const int32_t w = 384, h = 216;
  ShowView0(game, 0, 0, w, h);
  game.rooms[0].w = w, game.rooms[0].h = h;
  game.sprites.push_back(SquareSprite("spr_white", 8));
  zbb::RoomLayer instances;
  instances.name = "Instances";
  instances.id = 1, instances.type = 2, instances.depth = 100;
  instances.instanceIds = {100001, 100002};
  zbb::RoomLayer deep;
  deep.name = "Deep";
  deep.id = 2, deep.type = 3, deep.depth = w;
  zbb::RoomLayerSprite inRoom, offRoom;
  inRoom.name = "in_room", inRoom.sprite = 0, inRoom.x = 320, inRoom.y = h / 2 - 4;
  offRoom.name = "off_room", offRoom.sprite = 0, offRoom.x = -16, offRoom.y = h / 2 - 4;
  deep.sprites = {inRoom, offRoom};
  zbb::RoomLayer column;
  column.name = "Column";
  column.id = 3, column.type = 1, column.depth = 0, column.bgSprite = 0, column.bgVTile = true;
  game.rooms[0].recordVersion = 2;
  game.rooms[0].layers = {instances, deep, column};
  Write();
  Shot shot;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") {
      double camera = CallBuiltinReal(self, "view_get_camera", {0});
      RValue perspective = CallBuiltin(self, "matrix_build_projection_perspective", {RValue_Real(1), RValue_Real(1),
                                                                                     RValue_Real(1), RValue_Real(32000)});
      RValue none = CallBuiltin(self, "camera_set_proj_mat", {RValue_Real(camera), perspective});
      RValue_Clear(&none);
      CallBuiltinReal(self, "camera_set_view_pos", {camera, 0, 0});  // rebuilt as a perspective view
    }
    if (e == "BeginStep" && g_Frame == 2) shot = TakeShot();
  };
  ASSERT_EQ(Run({"-testframes", "2", "-testpixels"}), 0);
  ASSERT_EQ(shot.w, w);
  // The sprite at 320..328 appears at 192 + (320 - 192) / 2 = 256 .. 260.
  EXPECT_TRUE(shot.White(258, h / 2)) << "drawn at its layer's depth";
  EXPECT_FALSE(shot.White(324, h / 2)) << "drawn at depth 0";
  // The sprite at -16..-8 appears at 192 + (-16 - 192) / 2 = 88 .. 92.
  EXPECT_TRUE(shot.White(90, h / 2)) << "culled against the view area";
  int whiteInColumn = 0;
  for (int y = 0; y < h; ++y) whiteInColumn += shot.White(4, y);
  EXPECT_EQ(whiteInColumn, 8) << "one image, not a tiled column";
}

}  // namespace

namespace {

// A perspective camera shows the room upright, as the 2D camera does: a sprite at (100, 8) lands on rows 8 to
// 15 through a view's camera and through the default camera of a room without views.
TEST_F(GameCameraTest, APerspectiveCameraShowsTheRoomUprightAsThe2DCameraDoes) {
  struct Case {
    const char* name;
    bool views, perspective;
  } cases[] = {{"a view's 2D camera", true, false},
               {"a view's perspective camera", true, true},
               {"the default 2D camera", false, false},
               {"the default perspective camera", false, true}};
  for (const Case& c : cases) {
    game = LogGame();
    game.objects.push_back(BoxObject(game));
    zbb::RoomInstance box;
    box.object = 2, box.id = 100004, box.x = 100, box.y = 8;
    game.rooms[0].instances.push_back(box);
    game.header.lastInstanceId = 100004;
    game.header.major = 2;
    game.rooms[0].w = game.header.width, game.rooms[0].h = game.header.height;
    if (c.views) ShowView0(game, 0, 0, game.header.width, game.header.height);
    Write();
    Shot shot;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create" && c.perspective) {
        double camera = c.views ? CallBuiltinReal(self, "view_get_camera", {0}) : CallBuiltinReal(self, "camera_get_default", {});
        RValue perspective = CallBuiltin(self, "matrix_build_projection_perspective",
                                         {RValue_Real(1), RValue_Real(1), RValue_Real(1), RValue_Real(32000)});
        RValue none = CallBuiltin(self, "camera_set_proj_mat", {RValue_Real(camera), perspective});
        RValue_Clear(&none);
        // A view's camera is rebuilt as a perspective view; the frame sets the default camera's rectangle.
        if (c.views) CallBuiltinReal(self, "camera_set_view_pos", {camera, 0, 0});
      }
      if (e == "BeginStep" && g_Frame == 2) shot = TakeShot();
    };
    ASSERT_EQ(Run({"-testframes", "2", "-testpixels"}), 0) << c.name;
    ASSERT_EQ(shot.w, game.header.width) << c.name;
    EXPECT_EQ(WhiteBox(shot), (std::vector<int>{100, 8, 107, 15})) << c.name;
  }
}

}  // namespace

namespace {

std::vector<double> g_EndScriptCameras;

// A camera's end script: logs event_object, the camera it ran for.
void EndScriptLog(CInstance*, CInstance*, RValue*, int32_t, RValue**) { g_EndScriptCameras.push_back(g_CurrentEvent.object); }

// The default camera is active while it draws a rectangle the frame or a surface target set: in Pre-Draw, in a
// room drawn without views and on a surface target until its reset, which brings back the camera it replaced
// (a view's, none in a Step event). A view drawn into its own surface keeps its camera to its end script. Where
// nothing draws through a camera (Step, Draw GUI) none is active.
TEST_F(GameCameraTest, TheDefaultCameraIsActiveWhileItDrawsAndNoCameraElsewhere) {
  struct Case {
    const char* name;
    bool views, viewSurface;
    std::vector<std::string> want;
  } cases[] = {
      {"a room without views", false, false,
       {"step target: default", "step reset: none", "pre-draw: default", "draw: default", "draw target: default",
        "draw reset: default", "gui: none"}},
      {"a view", true, false,
       {"step target: default", "step reset: none", "pre-draw: default", "draw: view", "draw target: default",
        "draw reset: view", "gui: none"}},
      {"a view drawn into a surface", true, true,
       {"step target: default", "step reset: none", "pre-draw: default", "draw: view", "draw target: default",
        "draw reset: view", "gui: none"}},
  };
  for (const Case& c : cases) {
    game = LogGame();
    game.sprites.push_back(SquareSprite("spr_white", 8));
    for (int sub : {76, 64}) game.objects[0].events.push_back({8, sub, game.CodeIndex("zbl_Object_obj_logger_8_" + std::to_string(sub))});
    game.header.major = 2;
    game.rooms[0].w = game.header.width, game.rooms[0].h = game.header.height;
    if (c.views) ShowView0(game, 0, 0, game.header.width, game.header.height);
    game.scripts.push_back({"scr_end", game.CodeIndex("zbl_Script_scr_end")});
    Write();
    (*code)[size_t(game.CodeIndex("zbl_Script_scr_end"))].script = EndScriptLog;
    g_EndScriptCameras.clear();
    double surface = -1, defaultCamera = -2, viewCamera = -2, inside = -1, outside = -1;
    std::vector<std::string> seen;
    auto active = [&](CInstance* self) {
      double a = CallBuiltinReal(self, "camera_get_active", {});
      return a == -1 ? std::string("none") : a == defaultCamera ? std::string("default")
                                          : a == viewCamera ? std::string("view") : std::to_string(a);
    };
    // Sets the surface as target, draws the sprite at (8, 8) into it and resets; logs the active cameras.
    auto drawIntoSurface = [&](CInstance* self, const std::string& where) {
      CallBuiltinReal(self, "surface_set_target", {surface});
      seen.push_back(where + " target: " + active(self));
      CallBuiltinReal(self, "draw_clear", {0});
      CallBuiltinReal(self, "draw_sprite", {0, 0, 8, 8});
      CallBuiltinReal(self, "surface_reset_target", {});
      seen.push_back(where + " reset: " + active(self));
    };
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create") {
        surface = CallBuiltinReal(self, "surface_create", {32, 32});
        defaultCamera = CallBuiltinReal(self, "camera_get_default", {});
        if (c.views) {
          viewCamera = CallBuiltinReal(self, "view_get_camera", {0});
          CallBuiltinReal(self, "camera_set_end_script", {viewCamera, 0});
        }
        if (c.viewSurface)
          CallBuiltinReal(self, "view_set_surface_id",
                          {0, CallBuiltinReal(self, "surface_create", {double(game.header.width), double(game.header.height)})});
      }
      if (g_Frame != 2) return;
      if (e == "Step") {
        drawIntoSurface(self, "step");
        inside = CallBuiltinReal(self, "surface_getpixel", {surface, 10, 10});
        outside = CallBuiltinReal(self, "surface_getpixel", {surface, 2, 2});
      }
      if (e == "Draw") {
        int sub = g_CurrentEvent.subtype;
        if (sub == 76) seen.push_back("pre-draw: " + active(self));
        if (sub == 64) seen.push_back("gui: " + active(self));
        if (sub == 0) {
          seen.push_back("draw: " + active(self));
          drawIntoSurface(self, "draw");
        }
      }
    };
    ASSERT_EQ(Run({"-testframes", "2", "-testpixels"}), 0) << c.name;
    EXPECT_EQ(seen, c.want) << c.name;
    EXPECT_EQ(inside, 0xFFFFFF) << c.name << ": the surface's own rectangle is drawn";
    EXPECT_EQ(outside, 0) << c.name;
    std::vector<double> wantEnds;
    if (c.views) wantEnds = {viewCamera, viewCamera};  // frames 1 and 2
    EXPECT_EQ(g_EndScriptCameras, wantEnds) << c.name;
  }
}

}  // namespace

namespace {

std::vector<std::string> g_ViewScriptRuns;

// Camera scripts that log their kind, frame, camera (event_object) and view_current.
template <const char* kKind>
void ViewScript(CInstance* self, CInstance*, RValue*, int32_t, RValue**) {
  g_ViewScriptRuns.push_back(std::string(kKind) + " " + std::to_string(g_Frame) + " camera " +
                             std::to_string(g_CurrentEvent.object) + " view " +
                             std::to_string(int(ReadBuiltinVar(self, "view_current"))));
}

// A view's camera scripts run with view_current set to that view: the update in the step's view update, the
// begin script while the view is drawn.
TEST_F(GameCameraTest, CameraScriptsSeeTheirOwnViewAsTheCurrentView) {
  ShowView0(game, 0, 0, 192, 216);
  zbb::RoomView& second = game.rooms[0].views[1];
  second.visible = true;
  second.x = second.px = 192, second.w = second.pw = 192, second.h = second.ph = 216;
  game.rooms[0].w = 384, game.rooms[0].h = 216;
  for (const char* n : {"scr_begin", "scr_update"}) game.scripts.push_back({n, game.CodeIndex(std::string("zbl_Script_") + n)});
  Write();
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_begin"))].script = ViewScript<kBegin>;
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_update"))].script = ViewScript<kUpdate>;
  g_ViewScriptRuns.clear();
  int cam[2] = {-1, -1};
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Create") return;
    for (int v = 0; v < 2; ++v) {
      cam[v] = int(CallBuiltinReal(self, "view_get_camera", {double(v)}));
      CallBuiltinReal(self, "camera_set_begin_script", {double(cam[v]), 0});
      CallBuiltinReal(self, "camera_set_update_script", {double(cam[v]), 1});
    }
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  auto run = [&](const char* kind, int view) {
    return std::string(kind) + " 2 camera " + std::to_string(cam[view]) + " view " + std::to_string(view);
  };
  std::vector<std::string> frame2;
  for (const std::string& r : g_ViewScriptRuns)
    if (r.find(" 2 camera") != std::string::npos) frame2.push_back(r);
  EXPECT_EQ(frame2, (std::vector<std::string>{run(kUpdate, 0), run(kUpdate, 1), run(kBegin, 0), run(kBegin, 1)}));
}

// A begin script that moves its camera 8 px to the right each frame.
void MoveOnBegin(CInstance* self, CInstance*, RValue*, int32_t, RValue**) {
  CallBuiltinReal(self, "camera_set_view_pos", {double(g_CurrentEvent.object), 8.0 * g_Frame, 0});
}

// The begin script runs before its camera is applied: where it moves the camera, the view is drawn in that frame.
TEST_F(GameCameraTest, ABeginScriptThatMovesItsCameraMovesTheViewInTheSameFrame) {
  game.objects.push_back(BoxObject(game));
  zbb::RoomInstance box;
  box.object = 2, box.id = 100004, box.x = 40, box.y = 20;
  game.rooms[0].instances.push_back(box);
  game.header.lastInstanceId = 100004;
  ShowView0(game, 0, 0, game.header.width, game.header.height);
  game.scripts.push_back({"scr_begin", game.CodeIndex("zbl_Script_scr_begin")});
  Write();
  (*code)[size_t(game.CodeIndex("zbl_Script_scr_begin"))].script = MoveOnBegin;
  Shot shot;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") CallBuiltinReal(self, "camera_set_begin_script", {CallBuiltinReal(self, "view_get_camera", {0}), 0});
    if (e == "BeginStep" && g_Frame == 3) shot = TakeShot();  // frame 2's picture, its camera at x = 16
  };
  ASSERT_EQ(Run({"-testframes", "3", "-testpixels"}), 0);
  EXPECT_EQ(WhiteBox(shot), (std::vector<int>{24, 20, 31, 27}));
}

}  // namespace
