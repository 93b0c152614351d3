// A small loaded game with a software device, the resource built-ins registered, and captured reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Code_Constant.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Resource/Function_Resource.h"
#include "runner/graphics/Graphics_AssetServices.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/assets/LinkFixture.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tools/builder/FormWriter.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace restest {

using Capture = consoletest::ConsoleCapture;

// A function-local static rather than a member of the fixture, because the hooks set in SetUp are
// lambdas without captures and can't reach the test object. The list outlives a test, so SetUp
// clears it first.
inline std::vector<std::string>& Errors() {
  static std::vector<std::string> lines;
  return lines;
}

// Short form for numeric arguments, since built-ins take RValue lists and a test row may need a
// dozen of them.
inline RValue R(double d) { return RValue_Real(d); }

class ResourceTest : public ::testing::Test, public BuiltinCalls {
 protected:
  // The function table outlives a suite, so sprite_exists serves as a probe: the names are
  // registered only when it is not there yet.
  static void SetUpTestSuite() {
    int32_t index = -1;
    if (!Function_Find("sprite_exists", &index)) Function_Resource_Register();
  }

  // The test's game; a test may change it before SetUp builds it.
  virtual zbb::Game MakeGame() { return fixture::MiniGame(); }
  // Native code of the game's scripts, bound through the link record.
  virtual void BindCode(fixture::LinkedCode&) {}

  // Builds everything in dependency order: paths and hooks, the device, the asset services, then
  // the game data and a first frame. A failed ASSERT leaves SetUp at that point, yet gtest still
  // runs TearDown.
  void SetUp() override {
    Errors().clear();
    LoadSave_Reset();
    LoadSave_SetGamePath(::testing::TempDir() + "data.win");
    LoadSave_SetWorkingDirectory(::testing::TempDir());
    LoadSave_SetGameName("ResourceTests");
    savedTrace = g_CoreServices.showErrorTrace;
    // A non-zero kind puts "FATAL:" before the text, so a test that compares the plain message
    // also checks that the error was not fatal.
    g_CoreServices.showErrorTrace = [](const char* t, int kind) { Errors().push_back(std::string(kind ? "FATAL:" : "") + t); };
    g_CoreServices.runtimeErrorHook = [](const char* t) { Errors().push_back(std::string("RUNTIME:") + t); };
    savedConsole = g_DebugConsole;
    g_DebugConsole = &console;
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    GR_Texture_ClearTable();
    g_AssetServices.textureCreate = GR_Texture_CreateFromPage;
    Graphics_InitDefaults();
    Asset_UseGraphicsServices();
    ASSERT_TRUE(InitGraphicsAndTextures());
    // Stored in the member before BindCode runs, because an override may look up code indices in
    // game.
    game = MakeGame();
    bytes = fixture::Build(game);
    ASSERT_FALSE(bytes.empty());
    code = std::make_unique<fixture::LinkedCode>(game);
    BindCode(*code);
    // The native code is installed before the load, and removed again in TearDown.
    code->Install();
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    ASSERT_TRUE(Script_Prepare());
    // The frame opened here stays open for the whole test body; TearDown ends it.
    ASSERT_TRUE(GR_D3D_StartFrame());
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
  }
  // Undoes SetUp and puts back the saved trace function and console, so that nothing points at
  // this fixture's members once it is destroyed.
  void TearDown() override {
    Release();
    fixture::LinkedCode::Remove();
    LoadSave_Reset();
    UnloadGameData();
    Sprite_FreeTable();
    Background_FreeTable();
    GR_Surface_UnwindStack();
    GR_Texture_FreeAll();
    GR_D3D_EndFrame(false);
    GR_D3D_Shutdown();
    g_AssetServices = AssetServices{};
    g_CoreServices.showErrorTrace = savedTrace;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
    g_DebugConsole = savedConsole;
  }

  // A surface of w x h filled with one script colour (0xBBGGRR), drawn opaque.
  int32_t FilledSurface(int w, int h, int32_t colour) {
    int32_t s = GR_Surface_Create(w, h, -1);
    EXPECT_TRUE(GR_Surface_SetTarget(0, s));
    // Script colours carry no alpha, so the top byte is forced: 0x0000FF becomes 0xFF0000FF.
    GR_Draw_Clear(0xFF000000u | uint32_t(colour));
    // Flushed while the surface is still the target, so that queued drawing can't end up in the
    // target restored next.
    BatchFlush();
    EXPECT_TRUE(GR_Surface_ResetTarget());
    return s;
  }
  // A PNG file in the test folder; its full path.
  std::string WritePng(const zbb::Image& img, const char* name) {
    std::vector<uint8_t> png;
    EXPECT_TRUE(zbb::EncodePng(img, png));
    std::string path = std::string(::testing::TempDir()) + name;
    std::string err;
    EXPECT_TRUE(zbb::WriteFileBytes(path, png, err)) << err;
    return path;
  }
  // Compares whole entries, prefix included: a message stored as "FATAL:x" is not found by asking
  // for "x".
  bool HasError(const std::string& text) const {
    for (const auto& e : Errors())
      if (e == text) return true;
    return false;
  }

  Capture console;
  zbb::Game game;
  std::vector<uint8_t> bytes;
  std::unique_ptr<fixture::LinkedCode> code;
  ShowErrorTraceFn savedTrace = nullptr;
  tagIConsole* savedConsole = nullptr;
};

}  // namespace restest
