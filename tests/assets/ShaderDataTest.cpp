// The game data built from assets/ gives the shader built-ins the game's four shaders by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

namespace {

// Loads the built game data, brings up the graphics device on a 16 by 16 target and drives the
// shader built-ins by name through Call. The three Keep functions are installed as hooks and
// append to the one g_Errors list, so a single check near the end covers trace, runtime and
// graphics errors. Data must be loaded before Shader_Load, and the teardown releases shaders and
// textures before the device, with the game data last.
std::vector<std::string> g_Errors;
void KeepTrace(const char* text, int) { g_Errors.push_back(text); }
void KeepRuntime(const char* text) { g_Errors.push_back(text); }
void KeepGfx(const char* text) { g_Errors.push_back(text); }

RValue Call(const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  RValue result = RValue_Undefined();
  // An index still at -1 skips the call: the expectation above has recorded the failure and the
  // caller gets undefined.
  if (index >= 0) Function_GetRoutine(index)(result, nullptr, nullptr, int32_t(args.size()), args.data());
  return result;
}

TEST(GameShaders, ShaderSetByIndexFindsTheFourShaders) {
  g_LoaderLinkPresent = false;
  ASSERT_TRUE(GameData_LoadFile(ZB_GAME_DATA_FILE) && LoadGameData()) << GameData_LastError();
  g_CoreServices.showErrorTrace = KeepTrace;
  g_CoreServices.runtimeErrorHook = KeepRuntime;
  g_GRWindow.errorTrace = KeepGfx;
  // Options and display start from default values, so nothing set earlier in the process carries
  // into this test.
  g_GROptions = GROptions{};
  g_Display = GRDisplay{};
  ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, 0));
  GR_Texture_ClearTable();
  Graphics_InitDefaults();
  Function_Graphics_Init();
  ASSERT_TRUE(GR_D3D_StartFrame());
  ASSERT_TRUE(Shader_Load());

  const char* names[] = {"sha_invert", "sha_bloom", "sha_blur", "sha_water"};
  ASSERT_EQ(Shader_Count(), 4);
  for (int i = 0; i < 4; ++i) {
    Call("shader_set", {RValue_Real(i)});
    EXPECT_EQ(Call("shader_current", {}).real, double(i)) << names[i];
    ASSERT_NE(Shader_Current(), nullptr);
    EXPECT_EQ(Shader_Current()->name, names[i]);
    EXPECT_EQ(Call("shader_is_compiled", {RValue_Real(i)}).real, 1.0) << names[i];
    Call("shader_reset", {RValue_Real(0)});
    EXPECT_EQ(Shader_Find(names[i]), i) << names[i];
  }
  RValue time;
  RValue::InitString(&time, "time");
  // Index 3 is sha_water in the names above.
  EXPECT_EQ(Call("shader_get_uniform", {RValue_Real(3), time}).real, 0.0);
  RValue_Clear(&time);

  // Index 0 draws inverted: white becomes black on a white target.
  GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 1);
  Call("shader_set", {RValue_Real(0)});
  GR_Draw_SetColour(0xFFFFFF);
  GR_Draw_Rectangle(0, 0, 3, 3, false);
  Call("shader_reset", {RValue_Real(0)});
  // Flushes the batched rectangle so that it is in the back buffer when the pixel is read.
  BatchFlush();
  // Row 1, column 1 of the 16-wide buffer lies inside the rectangle from (0, 0) to (3, 3).
  EXPECT_EQ(g_GfxDevice->BackBuffer()->Pixels()[1 * 16 + 1], 0xFF000000u);
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(g_Errors.empty()) << g_Errors.front();

  Shader_Clear();
  GR_Texture_FreeAll();
  GR_D3D_EndFrame(false);
  GR_D3D_Shutdown();
  UnloadGameData();
  g_CoreServices.showErrorTrace = nullptr;
  g_CoreServices.runtimeErrorHook = nullptr;
  g_GRWindow.errorTrace = nullptr;
}

}  // namespace
