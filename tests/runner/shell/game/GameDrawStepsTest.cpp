// The frame draw and the views in the assembled program: the 3D flag in Post-Draw, the recorded window size of a
// new application surface, the mouse and a surface reset through a perspective view, and the view follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double VarOf(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), index, &out)) << name;
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

void SetVarOf(CInstance* self, const char* name, double d) {
  RValue v = RValue_Real(d);
  EXPECT_TRUE(Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &v)) << name;
}

// The 16 numbers of matrix_get (0 view, 1 projection).
std::vector<double> MatrixOf(CInstance* self, int which) {
  RValue m = CallBuiltin(self, "matrix_get", {R(which)});
  std::vector<double> out;
  for (int32_t i = 0; i < 16; ++i) {
    RValue e = RValue_Undefined();
    if (RValue_ArrayGet(&e, &m, i)) out.push_back(e.Kind() == VALUE_REAL ? e.real : -12345);
    RValue_Clear(&e);
  }
  RValue_Clear(&m);
  return out;
}

// Whether the last presented frame is white at (x, y).
bool PresentedWhite(int x, int y) {
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels || x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
  const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
  return (row[x] & 0xFFFFFFu) == 0xFFFFFFu;
}

// The first room twice the window's width, with view 0 showing its right half through a port the window's size.
zbb::RoomView& ShowRightHalf(zbb::Game& game, int major) {
  game.header.major = major;
  zbb::Room& room = game.rooms[0];
  room.w = 2 * game.header.width;
  room.h = game.header.height;
  room.flags |= 1;
  zbb::RoomView& v = room.views[0];
  v.visible = true;
  v.x = game.header.width, v.y = 0;
  v.w = v.pw = game.header.width;
  v.h = v.ph = game.header.height;
  return v;
}

// Gives view 0's camera a perspective projection that shows the room's plane unscaled, at the view's place.
void MakeView0Perspective(CInstance* self) {
  double camera = CallBuiltinReal(self, "view_get_camera", {0});
  RValue perspective =
      CallBuiltin(self, "matrix_build_projection_perspective", {R(1), R(1), R(1), R(32000)});
  RValue none = CallBuiltin(self, "camera_set_proj_mat", {R(camera), perspective});
  RValue_Clear(&none);
  double x = CallBuiltinReal(self, "camera_get_view_x", {camera});
  CallBuiltinReal(self, "camera_set_view_pos", {camera, x, 0});  // rebuilt as a perspective view
}

using GameDrawStepsTest = GameRunTest;

// Post-Draw runs with the 3D flag off; the GUI pass then has 3D switched off (no depth test), and the next frame's
// Draw finds the flag on again.
TEST_F(GameDrawStepsTest, PostDrawRunsWithThe3DFlagOff) {
  game.objects[0].events.push_back({8, 77, game.CodeIndex("zbl_Object_obj_logger_8_77")});
  game.objects[0].events.push_back({8, 64, game.CodeIndex("zbl_Object_obj_logger_8_64")});
  Write();
  std::vector<std::string> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") CallReal(self, "d3d_start", {});
    if (e == "Draw" && g_Frame <= 2) {
      std::string at = std::to_string(g_CurrentEvent.subtype) + (g_Transform.mode3D ? " 3d" : " flat");
      if (g_CurrentEvent.subtype == 64) at += " ztest " + std::to_string(g_States.GetRenderState(1));  // Z enable
      seen.push_back(at);
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"0 3d", "77 flat", "64 flat ztest 0", "0 3d", "77 flat", "64 flat ztest 0"}));
}

// An application surface made anew (enabled again after it was resized and disabled) records its size as the
// window's.
TEST_F(GameDrawStepsTest, ANewApplicationSurfacesSizeIsTheRecordedWindowSize) {
  int before[2] = {0, 0}, after[2] = {0, 0};
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) CallBuiltinReal(self, "surface_resize", {VarOf(self, "application_surface"), 200, 120});
    if (g_Frame == 2) CallBuiltinReal(self, "application_surface_enable", {0});
    if (g_Frame == 3) {
      CallBuiltinReal(self, "application_surface_enable", {1});
      before[0] = g_Display.screenW, before[1] = g_Display.screenH;
    }
    if (g_Frame == 4) after[0] = g_Display.screenW, after[1] = g_Display.screenH;
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_EQ(before[0], game.header.width);
  EXPECT_EQ(before[1], game.header.height);
  EXPECT_EQ(after[0], 200);
  EXPECT_EQ(after[1], 120);
}

// A click at (30, 40) of a view that shows the room's right half maps to the room point under it, through a 2D
// camera and through a perspective one.
TEST_F(GameDrawStepsTest, AClickThroughAPerspectiveViewMapsToTheRoomPointUnderIt) {
  for (bool perspective : {false, true}) {
    SCOPED_TRACE(perspective ? "perspective camera" : "2D camera");
    game = LogGame();
    ShowRightHalf(game, 2);
    Write();
    double mx = 0, my = 0;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create" && perspective) MakeView0Perspective(self);
      if (e == "BeginStep" && g_Frame == 1) IO_OnMouseMove(30, 40);
      if (e == "Step" && g_Frame == 3) {
        mx = VarOf(self, "mouse_x");
        my = VarOf(self, "mouse_y");
      }
    };
    ASSERT_EQ(Run({"-testframes", "4"}), 0);
    EXPECT_EQ(mx, game.header.width + 30);
    EXPECT_EQ(my, 40);
  }
}

// A surface set and reset inside a perspective view's Draw event brings the view's camera back, applied: the
// matrices are the view's again and what is drawn next lands where the view shows it.
TEST_F(GameDrawStepsTest, ASurfaceResetInAPerspectiveViewDrawsOnThroughTheViewsCamera) {
  game.sprites.push_back(SquareSprite("spr_probe", 8));
  ShowRightHalf(game, 2);
  Write();
  std::vector<double> viewBefore, viewAfter, projBefore, projAfter;
  double camera = -2, activeAfter = -3;
  bool white = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") MakeView0Perspective(self);
    if (e == "BeginStep" && g_Frame == 2) white = PresentedWhite(103, 11);
    if (e == "Draw" && g_CurrentEvent.subtype == 0 && g_Frame == 1) {
      camera = CallBuiltinReal(self, "view_get_camera", {0});
      viewBefore = MatrixOf(self, 0), projBefore = MatrixOf(self, 1);
      double s = CallBuiltinReal(self, "surface_create", {32, 32});
      CallBuiltinReal(self, "surface_set_target", {s});
      CallBuiltinReal(self, "surface_reset_target", {});
      viewAfter = MatrixOf(self, 0), projAfter = MatrixOf(self, 1);
      activeAfter = CallBuiltinReal(self, "camera_get_active", {});
      CallBuiltinReal(self, "surface_free", {s});
      // At room (width + 100, 8): window (100, 8) through the view.
      CallBuiltinReal(self, "draw_sprite", {0, 0, double(game.header.width + 100), 8});
    }
  };
  ASSERT_EQ(Run({"-testframes", "2", "-testpixels"}), 0);
  ASSERT_EQ(viewBefore.size(), 16u);
  EXPECT_EQ(activeAfter, camera);
  EXPECT_EQ(viewAfter, viewBefore);
  EXPECT_EQ(projAfter, projBefore);
  EXPECT_TRUE(white) << "drawn through the view's camera";
}

// The instance a view follows has its box brought up to date first: moved in End Step, it is no longer stale
// in its Draw event, with both runtimes (the version-2 view follows through its camera).
TEST_F(GameDrawStepsTest, TheFollowedInstancesBoxIsUpToDateWhenTheViewFollowsIt) {
  for (int major : {1, 2}) {
    SCOPED_TRACE(major);
    game = LogGame();
    game.sprites.push_back(SquareSprite("spr_probe", 8));
    game.objects[0].sprite = 0;
    ShowRightHalf(game, major).follow = 0;
    Write();
    int dirty = -1, left = -1;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "EndStep" && g_Frame == 2) SetVarOf(self, "x", 200);
      if (e == "Draw" && g_Frame == 2) {
        dirty = self->bboxDirty;
        left = self->bboxLeft;
      }
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(left, 200);
  }
}

// The version-1 view follow: the borders push the view, the room's edges stop it, then the speed limits the move
// from where it stood.
TEST_F(GameDrawStepsTest, AVersionOneViewFollowsWithinBordersRoomAndSpeed) {
  struct Case {
    const char* name;
    int32_t roomW, viewX, viewY, border, speed, follow;
    double x, y;
    double wantX, wantY;
  } cases[] = {
      {"the right border pushes the view", 1000, 0, 0, 32, -1, 0, 500, 50, 332, 0},
      {"the left border pulls the view back", 1000, 300, 0, 32, -1, 0, 100, 50, 68, 0},
      {"the bottom border pushes the view", 1000, 0, 0, 32, -1, 0, 50, 300, 0, 232},
      {"a border of half the view centres on floor(x)", 1000, 0, 0, 100, -1, 0, 500.7, 50, 400, 0},
      {"the room's far edges stop the view", 1000, 0, 0, 32, -1, 0, 990, 580, 800, 500},
      {"a view wider than the room ends at a negative x", 150, 0, 0, 32, -1, 0, 50, 50, -50, 0},
      {"the speed limits a step", 1000, 0, 0, 32, 10, 0, 500, 300, 10, 10},
      {"speed 0 freezes the view", 1000, 0, 0, 32, 0, 0, 500, 300, 0, 0},
      {"an instance id is followed", 1000, 0, 0, 32, -1, 100001, 500, 50, 332, 0},
      {"a target that is not there leaves the view", 1000, 300, 0, 32, -1, 100099, 500, 50, 300, 0},
      // The view starts past the room's edges: the room pulls it back, the speed limits that move.
      {"the speed limits the room's pull to the left", 1000, 850, 0, 32, 10, 0, 990, 50, 840, 0},
      {"the speed limits the room's pull to the right", 1000, -50, 0, 32, 10, 0, 100, 50, -40, 0},
      {"the speed limits the room's pull upwards", 1000, 0, 550, 32, 10, 0, 100, 590, 0, 540},
  };
  for (const Case& c : cases) {
    game = LogGame();
    zbb::Room& room = game.rooms[0];
    room.w = c.roomW, room.h = 600;
    room.flags |= 1;
    zbb::RoomView& v = room.views[0];
    v.visible = true;
    v.x = c.viewX, v.y = c.viewY, v.w = v.pw = 200, v.h = v.ph = 100;
    v.hborder = v.vborder = c.border;
    v.hspeed = v.vspeed = c.speed;
    v.follow = c.follow;
    Write();
    double x = -12345, y = -12345;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Create") SetVarOf(self, "x", c.x), SetVarOf(self, "y", c.y);
      if (e == "BeginStep" && g_Frame == 2) {  // after one frame's update
        x = VarOf(self, "view_xview", 0);
        y = VarOf(self, "view_yview", 0);
      }
    };
    ASSERT_EQ(Run({"-testframes", "2"}), 0) << c.name;
    EXPECT_EQ(x, c.wantX) << c.name;
    EXPECT_EQ(y, c.wantY) << c.name;
  }
}

}  // namespace
