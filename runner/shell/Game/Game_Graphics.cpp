// Drawing glue of the runner: device choice, frames, room drawing, the window's present and the test shot.
#include "runner/shell/Game/Game_Run.h"

#include "runner/shell/CommandLine.h"

#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/assets/Asset_GraphicsServices.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/GraphicsWindow.h"
#include "platform/sys/LoadSave.h"
#include "runner/shell/MainWindow.h"

#include <vector>

bool GameGfx_Init(const CommandLine& cl) {
  // A test shot needs pixels: the software device then, even without a window.
  bool wantPixels = !cl.sw.headless || !cl.sw.testShot.empty();
  g_GROptions.device = wantPixels ? GRDeviceKind::Software : GRDeviceKind::Null;
  g_GRWindow.clientSize = [](int* w, int* h) { Window_GetClientSize(*w, *h); };
  GR_Texture_InstallLoader();
  // Sprites, backgrounds and fonts get their textures and files through the drawing layer and the save area.
  Asset_UseGraphicsServices();
  // Pictures that scripts save (surface_save, screen_save) go into the save area only.
  g_GR_MapSaveName = [](const char* name) { return LoadSave_SaveFileName(name ? name : ""); };
  g_StepHooks.drawEventEnabled = [] { return g_DrawEventsEnabled; };
  g_GRFrameHooks.stepCount = [] { return int64_t(g_StepCounter); };
  g_PrepareServices.deviceInit = [](int32_t w, int32_t h, uint32_t flags) { return GR_D3D_Init(nullptr, w, h, flags); };
  bool ok = InitGraphicsAndTextures();
  if (ok && !cl.sw.headless)
    GR_D3D_SetPresentHook([](const zb::gfx::FrameView& f) {
      Window_PresentBackBuffer(f.pixels, f.pitch, f.width, f.height);
    });
  return ok;
}

void GameGfx_RegisterBuiltins() { Function_Graphics_Init(); }
void GameGfx_BeginFrame() { GR_D3D_StartFrame(); }
void GameGfx_EndFrame(bool present) { GR_D3D_EndFrame(present); }
void GameGfx_DrawFrame() { GR_Draw_Frame(); }
void GameGfx_RestoreStates() { GR_D3D_RestoreStates(); }
void GameGfx_SizeWindowForRoom(CRoom* room) { GR_SetWindowSizeForRoom(room); }
void GameGfx_Shutdown() {
  GR_D3D_SetPresentHook(nullptr);
  Sprite_Shutdown();
  Background_FreeAll();
  Font_Shutdown();
  GR_Surface_FreeAll();
  GR_Texture_FreeAll();
  GR_D3D_Shutdown();
}

bool GameGfx_WriteShot(const std::string& file) {
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels || f.width < 1 || f.height < 1) return false;
  std::vector<uint8_t> rgba(size_t(f.width) * size_t(f.height) * 4);
  for (int y = 0; y < f.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
    for (int x = 0; x < f.width; ++x) {
      uint32_t p = row[x];
      uint8_t* o = &rgba[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
      o[0] = uint8_t(p >> 16);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p);
      o[3] = uint8_t(p >> 24);
    }
  }
  // The test shot's path comes from the command line, not from a script: written as given.
  return write_png_path(file, rgba.data(), f.width, f.height);
}
#else
bool GameGfx_Init(const CommandLine&) { return true; }
void GameGfx_RegisterBuiltins() {}
void GameGfx_BeginFrame() {}
void GameGfx_EndFrame(bool) {}
void GameGfx_DrawFrame() {}
void GameGfx_RestoreStates() {}
void GameGfx_SizeWindowForRoom(CRoom*) {}
void GameGfx_Shutdown() {}
bool GameGfx_WriteShot(const std::string&) { return false; }
#endif
