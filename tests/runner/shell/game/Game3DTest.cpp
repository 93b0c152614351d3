// Legacy 3D, vertex buffers and models in the running game: game code reaches them through the
// function table, and the script byte buffers reach the vertex and model built-ins through the wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <utility>

#include "runner/core/Code/Code_Function.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

double RealOfNumbers(CInstance* self, const char* name, std::vector<double> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  std::vector<RValue*> pointers;
  for (RValue& v : values) pointers.push_back(&v);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(values.size()), index, pointers.data());
  double d = result.Kind() == VALUE_REAL ? result.real : -12345;
  RValue_Clear(&result);
  return d;
}

class Game3DTest : public GameRunTest {};

TEST_F(Game3DTest, GameCodeDrawsBlocksVertexBuffersAndModels) {
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    seen["start"] = RealOfNumbers(self, "d3d_start", {});
    RealOfNumbers(self, "draw_set_colour", {255});
    RealOfNumbers(self, "d3d_draw_block", {10, 10, 0, 20, 20, 5, -1, 1, 1});

    // Three position-colour vertices written into a script byte buffer, then drawn as a vertex buffer.
    RealOfNumbers(self, "vertex_format_begin", {});
    RealOfNumbers(self, "vertex_format_add_position", {});
    RealOfNumbers(self, "vertex_format_add_colour", {});
    double format = RealOfNumbers(self, "vertex_format_end", {});
    double bytes = RealOfNumbers(self, "buffer_create", {36, 0, 1});
    for (auto [x, y] : {std::pair{30.0, 30.0}, {40.0, 30.0}, {30.0, 40.0}}) {
      RealOfNumbers(self, "buffer_write", {bytes, 8, x});
      RealOfNumbers(self, "buffer_write", {bytes, 8, y});
      RealOfNumbers(self, "buffer_write", {bytes, 5, double(0xFF00FF00u)});
    }
    double vb = RealOfNumbers(self, "vertex_create_buffer_from_buffer", {bytes, format});
    seen["vertices"] = RealOfNumbers(self, "vertex_get_number", {vb});
    RealOfNumbers(self, "vertex_submit", {vb, 4, -1});

    // A model saved into a byte buffer and read back into another, drawn 40 pixels lower.
    double m = RealOfNumbers(self, "d3d_model_create", {});
    RealOfNumbers(self, "d3d_model_block", {m, 10, 10, 0, 20, 20, 5, 1, 1});
    double text = RealOfNumbers(self, "buffer_create", {16, 1, 1});
    RealOfNumbers(self, "d3d_model_save_buffer", {m, text});
    seen["position"] = RealOfNumbers(self, "buffer_tell", {text});
    double copy = RealOfNumbers(self, "d3d_model_create", {});
    RealOfNumbers(self, "d3d_model_load_buffer", {copy, text});
    RealOfNumbers(self, "draw_set_colour", {0xFF0000});
    RealOfNumbers(self, "d3d_model_draw", {copy, 0, 40, 0, -1});
    RealOfNumbers(self, "d3d_end", {});

    seen["block"] = RealOfNumbers(self, "draw_getpixel", {15, 15});
    seen["buffer"] = RealOfNumbers(self, "draw_getpixel", {32, 32});
    seen["model"] = RealOfNumbers(self, "draw_getpixel", {15, 55});
    seen["outside"] = RealOfNumbers(self, "draw_getpixel", {25, 25});
    RealOfNumbers(self, "d3d_model_destroy", {m});
    RealOfNumbers(self, "d3d_model_destroy", {copy});
    RealOfNumbers(self, "vertex_delete_buffer", {vb});
    RealOfNumbers(self, "buffer_delete", {bytes});
    RealOfNumbers(self, "buffer_delete", {text});
  };
  // A test shot asks for the software device, so the frame has pixels to read.
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);
  EXPECT_EQ(seen["start"], 1);
  EXPECT_EQ(seen["vertices"], 3);
  EXPECT_EQ(seen["position"], 0);
  EXPECT_EQ(seen["block"], 0x0000FF);
  EXPECT_EQ(seen["buffer"], 0x00FF00);
  EXPECT_EQ(seen["model"], 0xFE0000);  // the drawing colour with bit 0 clear
  EXPECT_NE(seen["outside"], 0x0000FF);
}

// A model file is read from the save area when it is there, else from the game's folder; a missing one
// loads nothing. A vertex buffer made from part of a wrapping byte buffer continues at its start.
TEST_F(Game3DTest, ModelFilesAndWrappingBufferCopies) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  // A block from (10, 10) to (20, 20) in the game's folder.
  std::ofstream(dir / "shape.d3d") << "100\r\n1\r\n10 10 10 0 20 20 5 1 1 0 0\r\n";
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    double bundled = RealOfNumbers(self, "d3d_model_create", {});
    seen["bundle load"] = CallReal(self, "d3d_model_load", {R(bundled), Text("shape.d3d")});
    double missing = RealOfNumbers(self, "d3d_model_create", {});
    seen["missing load"] = CallReal(self, "d3d_model_load", {R(missing), Text("nothing.d3d")});
    // A block from (30, 30) to (40, 40) saved under the same name goes to the save area, which wins.
    double saved = RealOfNumbers(self, "d3d_model_create", {});
    RealOfNumbers(self, "d3d_model_block", {saved, 30, 30, 0, 40, 40, 5, 1, 1});
    CallReal(self, "d3d_model_save", {R(saved), Text("shape.d3d")});
    double reread = RealOfNumbers(self, "d3d_model_create", {});
    seen["save-area load"] = CallReal(self, "d3d_model_load", {R(reread), Text("shape.d3d")});
    RealOfNumbers(self, "d3d_start", {});
    RealOfNumbers(self, "draw_set_colour", {0xFF0000});
    RealOfNumbers(self, "d3d_model_draw", {bundled, 0, 0, 0, -1});
    RealOfNumbers(self, "draw_set_colour", {0x00FF00});
    RealOfNumbers(self, "d3d_model_draw", {reread, 0, 40, 0, -1});
    RealOfNumbers(self, "d3d_model_draw", {missing, 0, 0, 0, -1});
    RealOfNumbers(self, "d3d_end", {});
    seen["bundled"] = RealOfNumbers(self, "draw_getpixel", {15, 15});
    seen["reread"] = RealOfNumbers(self, "draw_getpixel", {35, 75});
    seen["reread at the bundle's place"] = RealOfNumbers(self, "draw_getpixel", {15, 55});
    for (double m : {bundled, missing, saved, reread}) RealOfNumbers(self, "d3d_model_destroy", {m});

    // Three 2D positions (stride 8) in a wrapping byte buffer; the copy starts at the second.
    RealOfNumbers(self, "vertex_format_begin", {});
    RealOfNumbers(self, "vertex_format_add_position", {});
    double format = RealOfNumbers(self, "vertex_format_end", {});
    double bytes = RealOfNumbers(self, "buffer_create", {24, 2, 1});
    for (double x : {1.0, 2.0, 3.0}) {
      RealOfNumbers(self, "buffer_write", {bytes, 8, x});
      RealOfNumbers(self, "buffer_write", {bytes, 8, -x});
    }
    double vb = RealOfNumbers(self, "vertex_create_buffer_from_buffer_ext", {bytes, format, 8, 3});
    seen["ext vertices"] = RealOfNumbers(self, "vertex_get_number", {vb});
    double back = RealOfNumbers(self, "buffer_create_from_vertex_buffer", {vb, 0, 1});
    for (int i = 0; i < 3; ++i)
      seen["x" + std::to_string(i)] = RealOfNumbers(self, "buffer_peek", {back, 8.0 * i, 8});
    RealOfNumbers(self, "buffer_delete", {back});
    RealOfNumbers(self, "vertex_delete_buffer", {vb});
    RealOfNumbers(self, "buffer_delete", {bytes});
  };
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);
  EXPECT_EQ(seen["bundle load"], 1);
  EXPECT_EQ(seen["missing load"], 0);
  EXPECT_EQ(seen["save-area load"], 1);
  EXPECT_EQ(seen["bundled"], 0xFE0000);
  EXPECT_EQ(seen["reread"], 0x00FF00);
  EXPECT_NE(seen["reread at the bundle's place"], 0x00FF00);
  EXPECT_EQ(seen["ext vertices"], 3);
  EXPECT_EQ(seen["x0"], 2);
  EXPECT_EQ(seen["x1"], 3);
  EXPECT_EQ(seen["x2"], 1);  // the copy ran round the end of the byte buffer
}

}  // namespace
