// The end of a game in the assembled program: game_restart resets the text and draw state and the render states
// once the extensions' final functions have run, and a final function that cannot run stops that clean-up.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

int g_FinalCalls = 0;
void ScrFinal(CInstance*, CInstance*, RValue*, int32_t, RValue**) { ++g_FinalCalls; }

std::vector<std::string> g_RuntimeErrors;
// Render-state numbers of the blend factors.
constexpr int kSourceBlend = 6, kDestinationBlend = 7;

class GameEndTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game.sprites.push_back(SquareSprite("spr_glyph", 4));
    g_FinalCalls = 0;
    g_RuntimeErrors.clear();
    g_CoreServices.runtimeErrorHook = [](const char* text) { g_RuntimeErrors.push_back(text); };
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    GameRunTest::TearDown();
  }
  // A package whose one file names `final` as its final function; the script scr_final counts its runs.
  void AddExtension(const std::string& final) {
    int32_t entry = game.CodeIndex("zbl_Script_scr_final");
    game.scripts.push_back({"scr_final", entry});
    game.extensions.push_back({"ext_pkg", {{"ext_file.so", "", final}}});
    Write();
    (*code)[size_t(entry)].script = ScrFinal;
  }
  // Frame 1 changes every part of the state, then restarts; frame 2 (in the restarted game) reads it back.
  std::map<std::string, double> StateAcrossARestart() {
    std::map<std::string, double> seen;
    g_React = [&seen](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "Step") return;
      if (g_Frame == 1) {
        double font = CallBuiltinReal(self, "font_add_sprite", {0, 65, 1, 1});
        CallBuiltinReal(self, "draw_set_font", {font});
        CallBuiltinReal(self, "draw_set_halign", {2});
        CallBuiltinReal(self, "draw_set_valign", {1});
        CallBuiltinReal(self, "draw_set_colour", {0x0000FF});
        CallBuiltinReal(self, "draw_set_alpha", {0.5});
        CallBuiltinReal(self, "draw_set_blend_mode", {1});  // bm_add
        CallBuiltinReal(self, "draw_set_alpha_test", {1});
        CallBuiltinReal(self, "game_restart", {});
      }
      if (g_Frame == 2) {
        seen["font"] = GR_Text_GetFont();
        seen["halign"] = GR_Text_GetHAlign();
        seen["valign"] = GR_Text_GetVAlign();
        seen["colour"] = CallBuiltinReal(self, "draw_get_colour", {});
        seen["alpha"] = CallBuiltinReal(self, "draw_get_alpha", {});
        seen["alphatest"] = CallBuiltinReal(self, "draw_get_alpha_test", {});
        // The blend factors as the render-state cache holds them (5, 6: source alpha, its inverse).
        seen["source blend"] = g_States.GetRenderState(kSourceBlend);
        seen["destination blend"] = g_States.GetRenderState(kDestinationBlend);
        seen["final calls"] = g_FinalCalls;
      }
    };
    EXPECT_EQ(Run({"-testframes", "2"}), 0);
    g_React = nullptr;
    return seen;
  }
};

TEST_F(GameEndTest, RestartingResetsTheDrawStateAndTheRenderStatesAfterTheFinalFunctions) {
  AddExtension("scr_final");
  const std::map<std::string, double> reset = {
      {"font", -1},  {"halign", 0},    {"valign", 0},       {"colour", 0},           {"alpha", 1},
      {"alphatest", 0}, {"source blend", 5}, {"destination blend", 6}, {"final calls", 1}};
  EXPECT_EQ(StateAcrossARestart(), reset);
  EXPECT_EQ(g_RuntimeErrors, std::vector<std::string>{});
}

TEST_F(GameEndTest, AFinalFunctionThatCannotBeFoundStopsTheCleanUp) {
  AddExtension("scr_missing");
  std::map<std::string, double> seen = StateAcrossARestart();
  ASSERT_FALSE(g_RuntimeErrors.empty());
  EXPECT_EQ(g_RuntimeErrors[0], "Could not locate finalization function scr_missing");
  // The rest of the clean-up is skipped: the state of the ended game stays.
  EXPECT_EQ(seen["colour"], 0x0000FF);
  EXPECT_NEAR(seen["alpha"], 0.5, 0.01);
  EXPECT_EQ(seen["halign"], 2);
  EXPECT_EQ(seen["destination blend"], 2) << "bm_add: one";
  EXPECT_EQ(seen["alphatest"], 1);
  EXPECT_EQ(seen["final calls"], 0);
}

}  // namespace
