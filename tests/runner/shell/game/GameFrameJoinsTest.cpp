// The frame's joins in the assembled program: virtual keys drawn over the frame and hit through the GUI layer,
// keys read from the game's ini, and the frame presented only while draw events are on.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/sys/ConsoleOut.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

constexpr int kW = 64, kH = 48;  // room, window and back buffer: the frame is the room unscaled
constexpr double kVkLeft = 37, kVkUp = 38;

class GameFrameJoinsTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game.rooms[0].w = game.header.width = kW;
    game.rooms[0].h = game.header.height = kH;
    game.header.infoFlags = 0;  // no aspect kept: the window shows the frame without borders
    Write();
  }
};

// Whether the last presented frame is white at each point (the low 24 bits of a pixel are RGB).
std::map<std::pair<int, int>, bool> WhiteAt(const std::vector<std::pair<int, int>>& points) {
  std::map<std::pair<int, int>, bool> out;
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  for (auto [x, y] : points) {
    bool white = false;
    if (f.pixels && x < f.width && y < f.height) {
      auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
      white = (row[x] & 0xFFFFFFu) == 0xFFFFFFu;
    }
    out[{x, y}] = white;
  }
  return out;
}

TEST_F(GameFrameJoinsTest, AShownVirtualKeyIsDrawnOverTheFrameWhereTheGuiLayerPutsIt) {
  const std::vector<std::pair<int, int>> probes = {{10, 12}, {15, 15}, {16, 12}, {9, 12},  {10, 16},
                                                   {30, 12}, {20, 24}, {31, 31}, {32, 24}, {20, 32}};
  std::map<std::pair<int, int>, bool> plain, halfGui;
  int32_t frameW = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Step" && g_Frame == 1) {
      double shown = CallBuiltinReal(self, "virtual_key_add", {10, 12, 6, 4, kVkLeft});
      CallBuiltinReal(self, "virtual_key_show", {shown});
      CallBuiltinReal(self, "virtual_key_add", {30, 12, 6, 4, kVkUp});  // never shown
    }
    if (e == "BeginStep" && g_Frame == 3) {
      plain = WhiteAt(probes);
      frameW = GR_D3D_PresentedFrame().width;
    }
    if (e == "Step" && g_Frame == 3) CallBuiltinReal(self, "display_set_gui_size", {kW / 2, kH / 2});
    if (e == "BeginStep" && g_Frame == 5) halfGui = WhiteAt(probes);
  };
  ASSERT_EQ(Run({"-testframes", "5", "-testshot", (dir / "shot.png").string()}), 0);
  ASSERT_EQ(frameW, kW);
  // GUI and window alike: the key covers 10..15 x 12..15; the hidden key at 30, 12 is not drawn.
  const std::map<std::pair<int, int>, bool> expectPlain = {
      {{10, 12}, true},  {{15, 15}, true},  {{16, 12}, false}, {{9, 12}, false},  {{10, 16}, false},
      {{30, 12}, false}, {{20, 24}, false}, {{31, 31}, false}, {{32, 24}, false}, {{20, 32}, false}};
  EXPECT_EQ(plain, expectPlain);
  // A GUI of half the window: the key covers 20..31 x 24..31 in window pixels.
  const std::map<std::pair<int, int>, bool> expectHalf = {
      {{10, 12}, false}, {{15, 15}, false}, {{16, 12}, false}, {{9, 12}, false},  {{10, 16}, false},
      {{30, 12}, false}, {{20, 24}, true},  {{31, 31}, true},  {{32, 24}, false}, {{20, 32}, false}};
  EXPECT_EQ(halfGui, expectHalf);
}

TEST_F(GameFrameJoinsTest, AVirtualKeyIsHitWhereTheGuiLayerMapsTheWindowPointer) {
  // The key covers GUI 8..11 x 8..11; with a GUI of half the window, window 20, 20 is GUI 10, 10.
  struct Press {
    int x, y;
    bool hits;
  };
  const Press presses[] = {{20, 20, true}, {10, 10, false}};
  for (const Press& p : presses) {
    double pressed = -1, held = -1, released = -1;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Step" && g_Frame == 1) {
        CallBuiltinReal(self, "display_set_gui_size", {kW / 2, kH / 2});
        CallBuiltinReal(self, "virtual_key_add", {8, 8, 4, 4, kVkLeft});
      }
      // Down for one frame: the hit test of frame 3 sees the touch, that of frame 4 no longer.
      if (e == "BeginStep" && g_Frame == 2) IO_OnMouseDown(1, p.x, p.y);
      if (e == "BeginStep" && g_Frame == 3) IO_OnMouseUp(1, p.x, p.y);
      if (e == "Step" && g_Frame == 3) {
        pressed = CallBuiltinReal(self, "keyboard_check_pressed", {kVkLeft});
        held = CallBuiltinReal(self, "keyboard_check", {kVkLeft});
      }
      if (e == "Step" && g_Frame == 4) released = CallBuiltinReal(self, "keyboard_check_released", {kVkLeft});
    };
    ASSERT_EQ(Run({"-testframes", "4"}), 0);
    SCOPED_TRACE("press at " + std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(pressed, p.hits ? 1 : 0);
    EXPECT_EQ(held, 0) << "pressed on the step of the touch, not yet held";
    EXPECT_EQ(released, p.hits ? 1 : 0);
  }
}

TEST_F(GameFrameJoinsTest, VirtualKeysOfTheGamesIniTakeTheNamedKeysAndButtons) {
  std::ofstream ini(dir / "options.ini");
  ini << "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n"
      << "[IO_BUTTON_0]\nX=0\nY=0\nW=8\nH=8\nKEY=VK_LEFT\n"
      << "[IO_BUTTON_1]\nX=16\nY=0\nW=8\nH=8\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
      << "[IO_BUTTON_2]\nX=32\nY=0\nW=8\nH=8\nKEY=A\n";
  ini.close();
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // One touch a frame, on keys 0, 1 and 2 in turn.
    const int x[] = {4, 20, 36};
    if (e == "BeginStep" && g_Frame >= 1 && g_Frame <= 5 && g_Frame % 2 == 1) IO_OnMouseDown(1, x[g_Frame / 2], 4);
    if (e == "BeginStep" && g_Frame >= 2 && g_Frame <= 6 && g_Frame % 2 == 0) IO_OnMouseUp(1, x[g_Frame / 2 - 1], 4);
    if (e != "Step") return;
    if (g_Frame == 2) seen["vk_left"] = CallBuiltinReal(self, "keyboard_check_pressed", {kVkLeft});
    if (g_Frame == 4) seen["mb_right"] = CallBuiltinReal(self, "mouse_check_button_pressed", {2});
    if (g_Frame == 6) seen["A"] = CallBuiltinReal(self, "keyboard_check_pressed", {'A'});
  };
  ASSERT_EQ(Run({"-testframes", "6"}), 0);
  EXPECT_EQ(seen, (std::map<std::string, double>{{"vk_left", 1}, {"mb_right", 1}, {"A", 1}}));
}

TEST_F(GameFrameJoinsTest, WithDrawEventsOffNoNewFrameIsPresented) {
  std::vector<uint64_t> presents;  // at the start of frames 2 to 6
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame >= 2) presents.push_back(g_GfxDevice ? g_GfxDevice->Stats().presents : 0);
    if (e == "Step" && g_Frame == 2) CallBuiltinReal(self, "draw_enable_drawevent", {0});
    if (e == "Step" && g_Frame == 4) CallBuiltinReal(self, "draw_enable_drawevent", {1});
  };
  ASSERT_EQ(Run({"-testframes", "6", "-testshot", (dir / "shot.png").string()}), 0);
  ASSERT_EQ(presents.size(), 5u);
  EXPECT_EQ(presents[1], presents[0]) << "frame 2 switched drawing off";
  EXPECT_EQ(presents[2], presents[1]);
  EXPECT_EQ(presents[3], presents[2] + 1) << "frame 4 switched it on again";
  EXPECT_EQ(presents[4], presents[3] + 1);
}

// The vertex-buffer method a script chooses is the one the batcher feeds the device with from then on: with
// several vertex buffers (2) the draws fill buffers of their own format beside the byte ring.
TEST_F(GameFrameJoinsTest, TheVertexBufferMethodOfAScriptFeedsTheBatcher) {
  auto ownFormatBuffers = [] {
    int n = 0;
    for (DeviceVertexBuffer* b = Batch_FirstBuffer(); b; b = b->next) n += (b->flags & kVBBytes) ? 0 : 1;
    return n;
  };
  int before = -1, after = -1;
  double method = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Draw" && g_Frame == 1) CallBuiltinReal(self, "draw_rectangle", {1, 1, 8, 8, 0});
    if (e == "BeginStep" && g_Frame == 2) {
      before = ownFormatBuffers();
      method = CallBuiltinReal(self, "display_set_windows_vertex_buffer_method", {2});
      method = CallBuiltinReal(self, "display_get_windows_vertex_buffer_method", {});
    }
    if (e == "Draw" && g_Frame == 2) CallBuiltinReal(self, "draw_rectangle", {1, 1, 8, 8, 0});
    if (e == "BeginStep" && g_Frame == 3) after = ownFormatBuffers();
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(method, 2);
  EXPECT_EQ(before, 0) << "the ring buffer alone";
  EXPECT_GT(after, 0);
}

// The method comes from -novb or -multivb, else from "VertexBufferMethod" in the game's ini, before the first frame
// (the batcher feeds the device with it from the first draw), and goes back to the default when the game ends.
TEST_F(GameFrameJoinsTest, TheVertexBufferMethodComesFromTheCommandLineElseTheIni) {
  struct Case {
    std::vector<std::string> args;
    const char* ini;  // the "Windows" value, or null for no ini
    double method;    // as display_get_windows_vertex_buffer_method gives it
  };
  const Case cases[] = {
      {{}, nullptr, 1},          {{"-novb"}, nullptr, 0},    {{"-multivb"}, nullptr, 2},
      {{}, "0", 1},              {{}, "1", 2},               {{}, "2", 0},
      {{}, "3", 1},              {{"-multivb"}, "0", 2},     {{"-novb"}, "1", 0},
      {{"-multivb", "-novb"}, nullptr, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "options.ini");
    if (c.ini) std::ofstream(dir / "options.ini") << "[Windows]\nVertexBufferMethod=" << c.ini << "\n";
    double method = -1;
    int ownFormat = -1;
    g_React = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001) return;
      if (e == "Draw" && g_Frame == 1) CallBuiltinReal(self, "draw_rectangle", {1, 1, 8, 8, 0});
      if (e == "BeginStep" && g_Frame == 2) {
        method = CallBuiltinReal(self, "display_get_windows_vertex_buffer_method", {});
        ownFormat = 0;
        for (DeviceVertexBuffer* b = Batch_FirstBuffer(); b; b = b->next) ownFormat += (b->flags & kVBBytes) ? 0 : 1;
      }
    };
    std::vector<std::string> args = {"-testframes", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Run(args), 0);
    SCOPED_TRACE(std::string(c.ini ? c.ini : "no ini") + " " + (c.args.empty() ? "" : c.args[0]));
    EXPECT_EQ(method, c.method);
    EXPECT_EQ(ownFormat > 0, c.method == 2) << "buffers of their own format only with several buffers";
    EXPECT_EQ(g_GROptions.vertexBufferMethod, 0) << "back to the default after the game";
  }
}

}  // namespace

namespace {

std::string& ReleaseLines() {
  static std::string text;
  return text;
}

// The renderer refuses to free a surface that a later surface_set_target saved, and says so through the error
// report the game's other errors go through (the "ERROR!!!" line under -headless); the game goes on.
TEST_F(GameFrameJoinsTest, FreeingASurfaceThatIsASavedTargetIsReportedAsAnError) {
  ReleaseLines().clear();
  zb::sys::ConsoleTapFn savedTap = zb::sys::g_ConsoleTap;
  zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind kind, const std::string& text) {
    if (kind == zb::sys::ConsoleKind::Release) ReleaseLines() += text;
  };
  std::string atFree;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 1) return;
    double a = CallBuiltinReal(self, "surface_create", {8, 8});
    double b = CallBuiltinReal(self, "surface_create", {8, 8});
    CallBuiltinReal(self, "surface_set_target", {a});
    CallBuiltinReal(self, "surface_set_target", {b});
    CallBuiltinReal(self, "surface_free", {a});
    atFree = ReleaseLines();
    CallBuiltinReal(self, "surface_reset_target", {});
    CallBuiltinReal(self, "surface_reset_target", {});
    CallBuiltinReal(self, "surface_free", {b});
  };
  int code = Run({"-testframes", "3"});
  zb::sys::g_ConsoleTap = savedTap;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_Frame, 3) << "the error is not fatal";
  EXPECT_NE(atFree.find("ERROR!!! :: "), std::string::npos) << atFree;
  EXPECT_NE(atFree.find("Cannot free this surface - call surface_reset_target before calling surface_free"),
            std::string::npos)
      << atFree;
}

}  // namespace
