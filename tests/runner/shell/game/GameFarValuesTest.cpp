// Values far out of range or not finite, through the running game: motion-grid rectangles and instances
// far from the grid, array indices of infinity and NaN, and pixels-to-metres scales whose reciprocal
// overflows. Each is refused or harmless, and the game runs on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/physics/Physics_World.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

std::vector<std::string>& FarRuntimeErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// Runtime errors are collected rather than ending the game.
class GameFarValuesTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    FarRuntimeErrors().clear();
    g_CoreServices.runtimeErrorHook = [](const char* text) { FarRuntimeErrors().push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    GameRunTest::TearDown();
  }
};

// A counted copy of a value, for handing to CallBuiltin (which releases its arguments).
RValue FarShare(const RValue& v) {
  RValue copy;
  RValue::CopyConstruct(&copy, v);
  return copy;
}

// "column,row". Texts are appended to a string (a literal before a new string inlines to a copy that
// g++ 12 takes for an overlap at -O2).
std::string CellText(int column, int row) {
  std::string text = std::to_string(column);
  text += ',';
  text += std::to_string(row);
  return text;
}

// The blocked cells of a 10 x 10 motion grid, as "column,row" words.
std::string Blocked(CInstance* self, double grid) {
  std::string out;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r)
      if (CallBuiltinReal(self, "mp_grid_get_cell", {grid, double(c), double(r)}) < 0) {
        if (!out.empty()) out += ' ';
        out += CellText(c, r);
      }
  return out;
}

// The pixels-to-metres scale of the room's world, or "none".
std::string WorldScale() {
  auto* w = static_cast<CPhysicsWorld*>(g_CurrentRoom->physicsWorld);
  return w ? std::to_string(w->Scale()) : "none";
}

struct FarCase {
  const char* name;
  std::function<std::string(CInstance*)> run;  // what the game saw
  std::string expect;
};

TEST_F(GameFarValuesTest, FarAndNonFiniteValuesAreRefusedOrHarmless) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<FarCase> cases = {
      {"a rectangle past 32-bit cell numbers blocks nothing",
       [](CInstance* self) {
         double g = CallBuiltinReal(self, "mp_grid_create", {-2000000000, 0, 10, 10, 1, 1});
         CallBuiltinReal(self, "mp_grid_add_rectangle", {g, 200000000, 0, 200000000, 0});
         return Blocked(self, g);
       },
       ""},
      {"a rectangle over the whole 32-bit range is clamped to the grid",
       [](CInstance* self) {
         double g = CallBuiltinReal(self, "mp_grid_create", {-2000000000, 0, 10, 10, 1, 1});
         CallBuiltinReal(self, "mp_grid_add_rectangle", {g, -2147483648.0, 0, 2147483647.0, 0});
         return Blocked(self, g);
       },
       "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0 8,0 9,0"},
      {"an instance past 32-bit cell numbers blocks nothing",
       [](CInstance* self) {
         // Positions are single-precision: -2e9 is one exactly, three pixels right of the grid's left.
         double g = CallBuiltinReal(self, "mp_grid_create", {-2000000003, 0, 10, 10, 1, 1});
         CallBuiltin(self, "variable_instance_set", {R(100002), Text("x"), R(200000000)});
         CallBuiltinReal(self, "mp_grid_add_instances", {g, 100002, 0});
         CallBuiltin(self, "variable_instance_set", {R(100002), Text("x"), R(-2000000000)});
         CallBuiltinReal(self, "mp_grid_add_instances", {g, 100002, 0});
         return Blocked(self, g);
       },
       "3,0"},
      {"indices of infinity and NaN write no element",
       [inf, nan](CInstance* self) {
         RValue a = CallBuiltin(self, "array_create", {R(3), R(1)});
         CallBuiltin(self, "array_set", {FarShare(a), R(inf), R(91)});
         CallBuiltin(self, "array_set", {FarShare(a), R(-inf), R(92)});
         CallBuiltin(self, "array_set", {FarShare(a), R(nan), R(93)});
         CallBuiltin(self, "array_set_2D", {FarShare(a), R(nan), R(0), R(94)});
         CallBuiltin(self, "array_set_2D", {FarShare(a), R(0), R(inf), R(95)});
         std::string out;
         for (int i = 0; i < 3; ++i) out += std::to_string(int(CallReal(self, "array_get", {FarShare(a), R(i)}))) + " ";
         out += "length ";
         out += std::to_string(int(CallReal(self, "array_length_1d", {FarShare(a)})));
         out += " height ";
         out += std::to_string(int(CallReal(self, "array_height_2d", {FarShare(a)})));
         RValue_Clear(&a);
         return out;
       },
       "1 1 1 length 3 height 1"},
      {"indices of infinity and NaN read out of range",
       [inf, nan](CInstance* self) {
         RValue a = CallBuiltin(self, "array_create", {R(3), R(7)});
         std::string out;
         for (double i : {inf, -inf, nan}) out += std::to_string(int(CallReal(self, "array_get", {FarShare(a), R(i)})));
         out += ' ';
         out += std::to_string(int(CallReal(self, "array_get_2D", {FarShare(a), R(nan), R(0)})));
         out += std::to_string(int(CallReal(self, "array_get_2D", {FarShare(a), R(0), R(inf)})));
         out += " errors ";
         out += std::to_string(FarRuntimeErrors().size());
         FarRuntimeErrors().clear();
         RValue_Clear(&a);
         return out;
       },
       "000 00 errors 3"},
      {"a scale whose reciprocal overflows makes no world",
       [](CInstance* self) {
         std::string out;
         for (double scale : {1e-39, -1e-39, 1e-45}) {
           CallBuiltinReal(self, "physics_world_create", {scale});
           out += WorldScale() + " ";
         }
         return out;
       },
       "none none none "},
      {"a scale whose reciprocal overflows leaves the world's scale",
       [](CInstance* self) {
         CallBuiltinReal(self, "physics_world_create", {0.5});
         CallBuiltinReal(self, "physics_world_create", {1e-39});
         return WorldScale();
       },
       std::to_string(0.5f)},
  };
  std::vector<std::string> seen(cases.size());
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    for (size_t i = 0; i < cases.size(); ++i) seen[i] = cases[i].run(self);
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_EQ(g_Frame, 3) << "the game runs on";
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].expect) << cases[i].name;
  EXPECT_TRUE(FarRuntimeErrors().empty()) << FarRuntimeErrors()[0];
}

}  // namespace
