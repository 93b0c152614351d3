// View ports that do not start at the window's edge: the window reaches from 0 to the largest port right and
// bottom, each port is drawn where it lies in that window, and the mouse maps through the port where it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace viewporttest {

constexpr uint32_t kGrey = 0x808080u;

// The last presented frame, one 0xRRGGBB value a pixel.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

Picture Presented() {
  Picture p;
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels) return p;
  p.w = f.width, p.h = f.height;
  for (int y = 0; y < f.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
    for (int x = 0; x < f.width; ++x) p.px.push_back(row[x] & 0xFFFFFFu);
  }
  return p;
}

// The smallest rectangle {left, top, right, bottom} holding every pixel of the colour; all -1 when none.
std::vector<int> BoxOfColour(const Picture& p, uint32_t colour) {
  std::vector<int> b = {-1, -1, -1, -1};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      if (p.px[size_t(y * p.w + x)] != colour) continue;
      if (b[0] < 0 || x < b[0]) b[0] = x;
      if (b[1] < 0 || y < b[1]) b[1] = y;
      b[2] = std::max(b[2], x);
      b[3] = std::max(b[3], y);
    }
  return b;
}

double BuiltinVariable(CInstance* self, const char* name) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &out)) << name;
  return out.Kind() == VALUE_REAL ? out.real : -12345;
}

using GameViewPortTest = GameRunTest;

// One visible view shows the room's corner (0, 0, port width, port height) through its port. A grey fill covers
// exactly what the view shows, so its box in the picture is where the port is drawn; a white 8 x 8 box at room
// (40, 20) lies inside it, and the mouse over that box reads the room point under it. The window reaches from 0
// to the largest port right and bottom, and a window k times that size shows every port k times its size.
TEST_F(GameViewPortTest, APortIsDrawnWhereItLiesInTheWindowAndTheMouseMapsThroughIt) {
  struct Case {
    const char* name;
    int32_t px, py, pw, ph;
    int32_t windowW, windowH;
    int32_t surfaceFactor;  // the application surface resized to this many times the window
  } cases[] = {
      {"a port at the window's corner", 0, 0, 384, 216, 384, 216, 1},
      {"a port starting at 192 across", 192, 0, 192, 216, 384, 216, 1},
      {"a port starting at 100 across", 100, 0, 200, 216, 300, 216, 1},
      {"a port off both edges", 32, 40, 160, 100, 192, 140, 1},
      {"a port at the corner of a window twice its size", 0, 0, 192, 108, 384, 216, 1},
      {"a port off both edges of a window twice their size", 96, 54, 96, 54, 384, 216, 1},
      {"a port at 192 on a surface twice the window", 192, 0, 192, 216, 384, 216, 2},
  };
  for (uint32_t major : {1u, 2u})
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (major == 2 ? " (cameras)" : "");
      const int32_t k = c.windowW / (c.px + c.pw);  // window pixels per port pixel
      game = LogGame();
      game.header.major = major;
      game.header.width = c.windowW, game.header.height = c.windowH;
      zbb::Sprite fill = SquareSprite("spr_fill", 8);
      std::fill(fill.frames[0].px.begin(), fill.frames[0].px.end(), 0xFF000000u | kGrey);
      game.sprites.push_back(fill);
      zbb::Object fillObject;
      fillObject.name = "obj_fill", fillObject.sprite = 0, fillObject.depth = 10;
      game.objects.push_back(fillObject);
      game.objects.push_back(BoxObject(game));
      zbb::RoomInstance under, box;
      under.object = 2, under.id = 100004, under.xscale = float(c.pw) / 8, under.yscale = float(c.ph) / 8;
      box.object = 3, box.id = 100005, box.x = 40, box.y = 20;
      zbb::Room& room = game.rooms[0];
      room.instances.push_back(under);
      room.instances.push_back(box);
      game.header.lastInstanceId = 100005;
      room.flags |= 1;  // views enabled
      zbb::RoomView& v = room.views[0];
      v.visible = true;
      v.x = v.y = 0;
      v.w = c.pw, v.h = c.ph;
      v.px = c.px, v.py = c.py, v.pw = c.pw, v.ph = c.ph;
      Write();
      Picture shot;
      double mx = -1, my = -1;
      g_React = [&](const std::string& e, CInstance* self) {
        if (self->id != 100001) return;
        if (e == "BeginStep" && g_Frame == 1) {
          IO_OnMouseMove((c.px + 43) * k, (c.py + 23) * k);
          if (c.surfaceFactor != 1)
            CallBuiltinReal(self, "surface_resize", {BuiltinVariable(self, "application_surface"),
                                                     double(c.windowW * c.surfaceFactor),
                                                     double(c.windowH * c.surfaceFactor)});
        }
        if (e == "BeginStep" && g_Frame == 3) shot = Presented();
        if (e == "Step" && g_Frame == 3) {
          mx = CallReal(self, "window_views_mouse_get_x", {});
          my = CallReal(self, "window_views_mouse_get_y", {});
        }
      };
      ASSERT_EQ(Run({"-testframes", "3", "-testpixels"}), 0) << name;
      ASSERT_EQ(shot.w, c.windowW) << name;
      ASSERT_EQ(shot.h, c.windowH) << name;
      EXPECT_EQ(BoxOfColour(shot, kGrey), (std::vector<int>{c.px * k, c.py * k, (c.px + c.pw) * k - 1,
                                                            (c.py + c.ph) * k - 1}))
          << name;
      EXPECT_EQ(BoxOfColour(shot, 0xFFFFFFu), (std::vector<int>{(c.px + 40) * k, (c.py + 20) * k, (c.px + 48) * k - 1,
                                                                (c.py + 28) * k - 1}))
          << name;
      // A camera's inverse projection gives a float that is truncated: a whole room point may come out 1 less.
      const double slack = major == 2 ? 1 : 0;
      EXPECT_NEAR(mx, 43, slack) << name;
      EXPECT_NEAR(my, 23, slack) << name;
    }
}

}  // namespace viewporttest
