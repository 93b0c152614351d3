// Drawing glue of the runner: graphics start and end, device choice, frames, room drawing, the window mapping and the test shot.
#include "runner/shell/Game/Game_Run.h"

#include "runner/core/Code/Run_Room.h"
#include "runner/shell/CommandLine.h"

#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Graphics_AssetServices.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Init.h"
#include "runner/graphics/Graphics_Model.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/shell/DebugOverlay.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "platform/sys/LoadSave.h"
#include "runner/shell/MainWindow.h"
#include "runner/shell/WindowInput.h"
#include "runner/room/Room_Main.h"

#include <vector>

// Joins the shell to the renderer: it starts and stops graphics, brackets each frame, passes
// window sizes and the view mapping on, and saves a picture of the presented frame. Most functions
// only forward a call or copy values between shared globals, such as the pending client size,
// g_Display and g_WindowEnv. The device kind is chosen before graphics are initialised, and a
// frame runs from GameGfx_BeginFrame to GameGfx_EndFrame. Without ZB_SHELL_HAS_GRAPHICS the same
// functions exist as stubs, so callers link either way.
void GameGfx_Start() { GR_Graphics_Start(); }

bool GameGfx_Init(const CommandLine& cl) {
  // A test shot or a test reading pixels needs them: the software device then, even without a window.
  bool wantPixels = !cl.sw.headless || !cl.sw.testShot.empty() || cl.sw.testPixels;
  // Must be set before the initialisation below. The null device is taken only when the run is
  // headless, no test shot is named and testPixels is off.
  g_GROptions.device = wantPixels ? GRDeviceKind::Software : GRDeviceKind::Null;
  return InitGraphicsAndTextures();
}

void GameGfx_LoadShaders() { Shader_Load(); }

int32_t GameGfx_ViewCurrent() { return g_CurrentView; }
int32_t GameGfx_ApplicationSurface() { return g_ApplicationSurfaceId; }

void GameGfx_UpdateWindowMapping() {
  WindowMappingEnv& env = g_WindowEnv;
  CRoom* room = g_CurrentRoom;
  env.hasRoom = room != nullptr;
  env.roomWidth = room ? room->width : 0;
  env.roomHeight = room ? room->height : 0;
  // Reads g_CurrentRoom at each call instead of capturing the room above, so the answer follows a
  // room change between two mapping updates. The range test has to come before views[view], and a
  // view with a surface of its own does not qualify.
  env.viewEligible = [](int view) {
    CRoom* r = g_CurrentRoom;
    return r && r->viewsEnabled && view >= 0 && view < 8 && r->views[view]->visible && r->views[view]->surfaceId == -1;
  };
  // While the display has no back-buffer size, the earlier values stay in place, and the surface
  // size below falls back on them.
  if (g_Display.backW > 0 && g_Display.backH > 0) {
    env.backBufferW = g_Display.backW;
    env.backBufferH = g_Display.backH;
  }
  int32_t app = g_ApplicationSurfaceId;
  bool appOn = g_AppSurface.enabled && GR_Surface_Exists(app);
  env.surfaceW = float(appOn ? GR_Surface_GetWidth(app) : env.backBufferW);
  env.surfaceH = float(appOn ? GR_Surface_GetHeight(app) : env.backBufferH);
  env.keepAspect = g_Display.keepAspect;
  // Ports are drawn on the surface at their scale; the mapping takes them back to window pixels.
  env.scaleX = g_ViewsPortScaleX;
  env.scaleY = g_ViewsPortScaleY;
}

namespace {
// A resize of the window becomes the device's pending size.
void TakePendingClientSize() {
  // Zero or less in either direction means no resize is waiting, so the device's pending size is
  // left as it was.
  if (g_PendingClientW <= 0 || g_PendingClientH <= 0) return;
  g_Display.pendingW = g_PendingClientW;
  g_Display.pendingH = g_PendingClientH;
}
}  // namespace

// Leaves the pending client size set, unlike GameGfx_DisplayReset.
void GameGfx_DisplayUpdate() {
  TakePendingClientSize();
  GR_D3D_ApplyPendingWindowSize();
}

void GameGfx_DisplayReset() {
  TakePendingClientSize();
  // Cleared once handed over, so a later GameGfx_DisplayUpdate does not pass on the same size
  // again.
  g_PendingClientW = g_PendingClientH = 0;
  GR_D3D_ResetAfterDisplayChange();
}

void GameGfx_TakeDisplayChange() {
  int32_t n = g_Display.displayChangeCountdown;
  if (n <= 0) return;
  g_Display.displayChangeCountdown = 0;
  // The shorter wait wins: with 5 still running, a request of 10 changes nothing and one of 3
  // replaces it. With 0, nothing is running and the request is taken as it is.
  if (g_DisplayChangeCountdown == 0 || n < g_DisplayChangeCountdown) g_DisplayChangeCountdown = n;
}

void GameGfx_EndGame() { GR_Text_Reset(); }

void GameGfx_ApplyDrawColour(bool given, uint32_t colour) {
  // When no colour is given, the current draw colour becomes the default, with its top byte masked
  // off.
  GR_Draw_SetDefaultColour(given ? int32_t(colour) : int32_t(GR_Draw_GetColour() & 0xFFFFFFu));
}
void GameGfx_ResetDrawColour() { GR_Draw_ResetToDefaultColour(); }
// The stored colour has its top byte forced to FF and the getter strips it again: 0x112233 is kept
// as 0xFF112233 and read back as 0x112233.
void GameGfx_ApplyWindowColour(uint32_t colour) { g_GR_WindowColour = (colour & 0xFFFFFFu) | 0xFF000000u; }
uint32_t GameGfx_WindowColour() { return g_GR_WindowColour & 0xFFFFFFu; }

void GameGfx_ResetRenderStates() {
  // Vertices still waiting in the batch go out first, under the states they were queued with;
  // after the reset they would be drawn under others.
  BatchFlush();
  g_States.Reset();
}

void GameGfx_RegisterBuiltins() {
  Function_Graphics_Init();
  Function_DisplayBuiltins_Init();
}
// The overlay's frame follows the renderer's: started with it, drawn and ended before the scene closes.
void GameGfx_BeginFrame() {
  GR_D3D_StartFrame();
  DebugOverlay_BeginFrame();
}
void GameGfx_EndFrame(bool present) {
  DebugOverlay_EndFrame();
  GR_D3D_EndFrame(present);
  // Taken after the frame has closed, so a change requested while drawing is picked up in the same
  // frame.
  GameGfx_TakeDisplayChange();
}
void GameGfx_DrawFrame() { GR_Draw_Frame(); }

namespace {
// Window pixels to back-buffer pixels (the window shows the back buffer scaled to its client area).
float s_KeyScaleX = 1, s_KeyScaleY = 1;

void VirtualKeyQuad(float x1, float y1, float x2, float y2) {
  // Six vertices of 24 bytes make two triangles that share the corners (x1, y1) and (x2, y2). When
  // no room is given, the quad is skipped.
  auto* v = static_cast<BatchVertex24*>(BatchAllocVerts(4, nullptr, 24, 6));
  if (!v) return;
  x1 *= s_KeyScaleX, x2 *= s_KeyScaleX, y1 *= s_KeyScaleY, y2 *= s_KeyScaleY;
  const uint32_t white = 0xFFFFFFFFu;
  v[0] = {x1, y1, 0.5f, white, 0, 0};
  v[1] = {x2, y1, 0.5f, white, 0, 0};
  v[2] = {x2, y2, 0.5f, white, 0, 0};
  v[3] = {x2, y2, 0.5f, white, 0, 0};
  v[4] = {x1, y2, 0.5f, white, 0, 0};
  v[5] = {x1, y1, 0.5f, white, 0, 0};
}
}  // namespace

void GameGfx_DrawVirtualKeys() {
  if (!IO_VirtualKeysShown()) return;
  int clientW = 0, clientH = 0, left = 0, top = 0, right = 0, bottom = 0;
  Window_GetClientSize(clientW, clientH);
  Window_GetDisplayRect(left, top, right, bottom);
  // Guards the two divisions below against a client area of zero size.
  if (clientW <= 0 || clientH <= 0) return;
  // A back buffer 1920 wide in a client area 960 wide gives 2, so a key edge at window x 100 is
  // drawn at 200. VirtualKeyQuad reads both scales, so they must be set before the drawing call.
  s_KeyScaleX = g_Display.backW > 0 ? float(g_Display.backW) / float(clientW) : 1.0f;
  s_KeyScaleY = g_Display.backH > 0 ? float(g_Display.backH) / float(clientH) : 1.0f;
  DebugOverlay_BeginScreenSpace();
  IO_DrawVirtualKeys(int(g_Gui.width), int(g_Gui.height), clientW, clientH, left, top, VirtualKeyQuad);
  DebugOverlay_EndScreenSpace();
}
void GameGfx_RestoreStates() { GR_D3D_RestoreStates(); }
void GameGfx_SizeWindowForRoom(CRoom* room) { GR_SetWindowSizeForRoom(room); }
// The owners of text, models, sprites, backgrounds and fonts go first and the device layer last,
// so that whatever they release still finds the device there.
void GameGfx_Shutdown() {
  GR_Text_Shutdown();
  Model_FreeAll();
  Sprite_Shutdown();
  Background_FreeAll();
  Font_Shutdown();
  DebugOverlay_Shutdown();
  GR_Graphics_Shutdown();
  GR_D3D_Shutdown();
}

bool GameGfx_WriteShot(const std::string& file) {
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  if (!f.pixels || f.width < 1 || f.height < 1) return false;
  std::vector<uint8_t> rgba(size_t(f.width) * size_t(f.height) * 4);
  for (int y = 0; y < f.height; ++y) {
    // Rows are stepped by the pitch in bytes, which may exceed width * 4; stepping by the width
    // would then shear the picture.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
    for (int x = 0; x < f.width; ++x) {
      uint32_t p = row[x];
      uint8_t* o = &rgba[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
      // The pixel word holds red above green above blue, while the file wants bytes in the order
      // red, green, blue, alpha: 0x00112233 becomes 11, 22, 33, FF.
      o[0] = uint8_t(p >> 16);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p);
      o[3] = 0xFF;  // the window shows the frame opaque, whatever its alpha
    }
  }
  // The test shot's path comes from the command line, not from a script: written as given.
  return write_png_path(file, rgba.data(), f.width, f.height);
}
#else
void GameGfx_Start() {}
void GameGfx_EndGame() {}
void GameGfx_ApplyDrawColour(bool, uint32_t) {}
void GameGfx_ResetDrawColour() {}
void GameGfx_ApplyWindowColour(uint32_t) {}
uint32_t GameGfx_WindowColour() { return 0; }
void GameGfx_ResetRenderStates() {}
void GameGfx_DisplayUpdate() {}
void GameGfx_DisplayReset() {}
void GameGfx_TakeDisplayChange() {}
// Reports success, so a build without graphics can go on starting up.
bool GameGfx_Init(const CommandLine&) { return true; }
void GameGfx_LoadShaders() {}
int32_t GameGfx_ViewCurrent() { return 0; }
int32_t GameGfx_ApplicationSurface() { return -1; }
void GameGfx_UpdateWindowMapping() {}
void GameGfx_RegisterBuiltins() {}
void GameGfx_BeginFrame() {}
void GameGfx_EndFrame(bool) {}
void GameGfx_DrawFrame() {}
void GameGfx_DrawVirtualKeys() {}
void GameGfx_RestoreStates() {}
void GameGfx_SizeWindowForRoom(CRoom*) {}
void GameGfx_Shutdown() {}
bool GameGfx_WriteShot(const std::string&) { return false; }
#endif
