// Data that asks for more than the runner can hold, through the running game: a CSV far wider and taller
// than its text, JSON integers past 64 bits, array indices past the 32-bit packing and motion grids past
// 32-bit cell numbers. Each is refused or read as what it is; the game runs on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/ConsoleOut.h"
#include "runner/core/Code/Core_Services.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

std::string& LimitsReleaseText() {
  static std::string text;
  return text;
}

std::vector<std::string>& LimitsRuntimeErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// Collects the release console (where non-fatal error reports go) and the runtime errors, which would
// otherwise end the game.
class GameDataLimitsTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    LimitsReleaseText().clear();
    LimitsRuntimeErrors().clear();
    savedTap = zb::sys::g_ConsoleTap;
    zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind kind, const std::string& text) {
      if (kind == zb::sys::ConsoleKind::Release) LimitsReleaseText() += text;
    };
    g_CoreServices.runtimeErrorHook = [](const char* text) { LimitsRuntimeErrors().push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    zb::sys::g_ConsoleTap = savedTap;
    GameRunTest::TearDown();
  }
  zb::sys::ConsoleTapFn savedTap = nullptr;
};

// A counted copy of a value, for handing to CallBuiltin (which releases its arguments).
RValue LimitsShare(const RValue& v) {
  RValue copy;
  RValue::CopyConstruct(&copy, v);
  return copy;
}

TEST_F(GameDataLimitsTest, ACsvFarLargerThanItsTextIsRefusedWithAMessage) {
  std::ofstream(dir / "wide.csv", std::ios::binary) << std::string(20000, ',') << std::string(20000, '\n');
  std::ofstream(dir / "small.csv", std::ios::binary) << "a,b\n1,2\n";
  double wide = 0, small = -1, smallWidth = 0;
  std::string reported;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    wide = CallReal(self, "load_csv", {Text("wide.csv")});
    reported = LimitsReleaseText();
    small = CallReal(self, "load_csv", {Text("small.csv")});
    smallWidth = CallBuiltinReal(self, "ds_grid_width", {small});
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(g_Frame, 3) << "the game runs on";
  EXPECT_EQ(wide, -1);
  EXPECT_NE(reported.find("ERROR!!! :: "), std::string::npos) << reported;
  EXPECT_NE(reported.find("load_csv - wide.csv: a grid of 20001 x 20000 cells is more than the 2560000 cells "
                          "allowed; not loaded"),
            std::string::npos)
      << reported;
  EXPECT_GE(small, 0);
  EXPECT_EQ(smallWidth, 2);
  EXPECT_TRUE(LimitsRuntimeErrors().empty()) << LimitsRuntimeErrors()[0];
}

// A first line of 100 names over 1,000 lines of two fields (16 KB, as many tools write it) loads: every
// field a string in its cell, the cells the short lines leave are the grid's 0. A file of 8 KB of
// commas and line ends that asks for 2^24 cells stays refused.
TEST_F(GameDataLimitsTest, AShortRowCsvUnderAWideHeaderLoadsAndAHostileOneIsRefused) {
  std::string text = "c0";
  for (int x = 1; x < 100; ++x) text += ",c" + std::to_string(x);
  text += "\n";
  for (int y = 1; y <= 1000; ++y) text += "row" + std::to_string(y + 1000) + ",val" + std::to_string(y + 1000) + "\n";
  ASSERT_GE(text.size(), 16000u);
  std::ofstream(dir / "short.csv", std::ios::binary) << text;
  std::ofstream(dir / "hostile.csv", std::ios::binary) << std::string(4095, ',') << std::string(4096, '\n');
  double grid = -1, width = 0, height = 0, hostile = 0;
  std::vector<std::string> cells;
  std::string reported;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    grid = CallReal(self, "load_csv", {Text("short.csv")});
    width = CallBuiltinReal(self, "ds_grid_width", {grid});
    height = CallBuiltinReal(self, "ds_grid_height", {grid});
    const std::pair<int, int> at[] = {{0, 0}, {99, 0}, {0, 1}, {1, 1}, {2, 1}, {99, 1}, {0, 1000}, {1, 1000}, {99, 1000}};
    for (auto [x, y] : at) {
      RValue v = CallBuiltin(self, "ds_grid_get", {R(grid), R(x), R(y)});
      cells.push_back(v.Kind() == VALUE_STRING ? std::string("\"") + v.str->text + "\""
                      : v.Kind() == VALUE_REAL ? std::to_string(int(v.real))
                                               : "kind " + std::to_string(v.Kind()));
      RValue_Clear(&v);
    }
    hostile = CallReal(self, "load_csv", {Text("hostile.csv")});
    reported = LimitsReleaseText();
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(g_Frame, 2) << "the game runs on";
  EXPECT_GE(grid, 0) << reported;
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 1001);
  EXPECT_EQ(cells, (std::vector<std::string>{"\"c0\"", "\"c99\"", "\"row1001\"", "\"val1001\"", "0", "0",
                                              "\"row2000\"", "\"val2000\"", "0"}));
  EXPECT_EQ(hostile, -1);
  EXPECT_NE(reported.find("load_csv - hostile.csv: a grid of 4096 x 4096 cells is more than the 524224 cells "
                          "allowed; not loaded"),
            std::string::npos)
      << reported;
  EXPECT_TRUE(LimitsRuntimeErrors().empty()) << LimitsRuntimeErrors()[0];
}

TEST_F(GameDataLimitsTest, JsonIntegersPast64BitsAreTheirReals) {
  std::vector<double> got;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    double map = CallReal(self, "json_decode",
                          {Text("{\"big\": 18446744073709551616, \"low\": -100000000000000000000000, "
                                "\"note\": \"\\u0041\", \"list\": [9223372036854775808]}")});
    got.push_back(CallReal(self, "ds_map_find_value", {R(map), Text("big")}));
    got.push_back(CallReal(self, "ds_map_find_value", {R(map), Text("low")}));
    double list = CallReal(self, "ds_map_find_value", {R(map), Text("list")});
    got.push_back(CallBuiltinReal(self, "ds_list_find_value", {list, 0}));
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(got, (std::vector<double>{18446744073709551616.0, -1e23, 9223372036854775808.0}));
}

// Indices past the 32-bit packing reach no element, array_get reports them out of range, a motion grid
// past 32-bit cell numbers is refused, and a date step past 32 bits is carried.
TEST_F(GameDataLimitsTest, IndicesAndSizesPast32BitsChangeNothing) {
  std::vector<double> elements;
  double height = 0, got = 0, grid = 0, cell = 0, later = 0;
  std::string reported;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    RValue a = CallBuiltin(self, "array_create", {R(3)});
    for (int i = 0; i < 3; ++i) CallBuiltin(self, "array_set", {LimitsShare(a), R(i), R(i + 1)});
    CallBuiltin(self, "array_set_2D", {LimitsShare(a), R(1e12), R(1), R(99)});
    CallBuiltin(self, "array_set_2D", {LimitsShare(a), R(134218), R(0), R(77)});
    CallBuiltin(self, "array_set", {LimitsShare(a), R(4294967297.0), R(55)});
    height = CallReal(self, "array_height_2d", {LimitsShare(a)});
    for (int i = 0; i < 3; ++i) elements.push_back(CallReal(self, "array_get", {LimitsShare(a), R(i)}));
    elements.push_back(CallReal(self, "array_length_1d", {LimitsShare(a)}));
    RValue_Clear(&a);
    got = CallReal(self, "array_get", {CallBuiltin(self, "array_create", {R(3)}), R(1e12)});
    grid = CallBuiltinReal(self, "mp_grid_create", {0, 0, 65536, 65536, 1, 1});
    cell = CallBuiltinReal(self, "mp_grid_get_cell", {grid, 0, 0});
    reported = LimitsReleaseText();
    later = CallBuiltinReal(self, "date_inc_day", {36922, 2147483647});
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(g_Frame, 2) << "the game runs on";
  EXPECT_EQ(height, 1);
  EXPECT_EQ(elements, (std::vector<double>{1, 2, 3, 3}));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(LimitsRuntimeErrors(), std::vector<std::string>{"array_get :: Index [31250000,0] out of range [1,-1]"});
  EXPECT_EQ(grid, -1);
  EXPECT_EQ(cell, -1);
  EXPECT_NE(reported.find("mp_grid_create :: 65536 x 65536 cells is more than a grid can hold (2147483647)"),
            std::string::npos)
      << reported;
  EXPECT_NEAR(later, 36922 + 2147483647.0, 0.01);
}

}  // namespace
