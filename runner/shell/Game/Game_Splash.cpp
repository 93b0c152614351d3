// The start-up splash: the runner's built-in image or the bundle's, fitted into the window, shown for five frames.
#include "runner/shell/Game/Game_Splash.h"

#include "platform/sys/LoadSave.h"
#include "runner/shell/WindowInput.h"

#include <vector>

#ifdef ZB_SHELL_HAS_GRAPHICS
#include "platform/sys/Clock.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/shell/GraphicsWindow.h"
#endif

namespace {
constexpr uint32_t kInfoBuiltInSplash = 0x10000;
constexpr int kBuiltInSplashImage = 17;  // its entry in the runner's table of built-in images
}  // namespace

SplashRect Splash_Fit(int windowW, int windowH, int imageW, int imageH) {
  SplashRect r{0, 0, float(windowW), float(windowH)};
  if (windowW <= 0 || windowH <= 0 || imageW <= 0 || imageH <= 0) return r;
  double window = double(windowW) / windowH, image = double(imageW) / imageH;
  if (window > image) {
    double margin = (1.0 - image / window) / 2.0;
    r.x = float(margin * windowW);
    r.w = float(windowW - 2.0 * margin * windowW);
  } else if (image > window) {
    double margin = (1.0 - window / image) / 2.0;
    r.y = float(margin * windowH);
    r.h = float(windowH - 2.0 * margin * windowH);
  }
  return r;
}

bool Splash_Exists(uint32_t infoFlags) {
  return (infoFlags & kInfoBuiltInSplash) != 0 || LoadSave_BundleFileExists("splash.png");
}

#ifdef ZB_SHELL_HAS_GRAPHICS
namespace {
int s_SplashFramesShown = 0;
int32_t s_Texture = -1;
std::vector<uint8_t> s_File;

// The splash's texture: the runner's built-in splash image with info bit 16, else the bundle's "splash.png";
// -1 when neither can be made.
int32_t MakeSplashTexture(uint32_t infoFlags) {
  if (infoFlags & kInfoBuiltInSplash) {
    const std::vector<uint8_t>& table = InternalImages_Default();
    if (!InternalImages_Contains(table.data())) InternalImages_Set(table.data(), table.size());
    DeviceTexture* image = DeviceTexture_CreateFromInternalImage(kBuiltInSplashImage);
    return image ? GR_Texture_AddDeviceTexture(image, image->width, image->height) : -1;
  }
  if (!LoadSave_ReadBundleFile("splash.png", s_File) || s_File.empty()) return -1;
  return GR_Texture_LoadFromData(s_File.data(), s_File.size(), 0);
}

// One frame of the splash (frame >= 0), or the release of its image (-1). The device and its textures go at
// the end of every pass here, so the built-in image's texture is made anew for each splash too.
void Splash_DrawFrame(int frame, uint32_t infoFlags) {
  if (frame < 0) {
    s_File.clear();
    if (s_Texture >= 0) GR_Texture_Free(s_Texture);
    s_Texture = -1;
    return;
  }
  if (s_Texture < 0) {
    s_Texture = MakeSplashTexture(infoFlags);
    if (s_Texture < 0) return;
  }
  DeviceTexture* tex = GR_Texture_GetDeviceTexture(s_Texture);
  if (!tex) return;
  int W = 0, H = 0;
  Window_GetClientSize(W, H);
  SplashRect r = Splash_Fit(W, H, tex->width, tex->height);
  GR_D3D_SetViewport(0, 0, W, H);
  GR_D3D_SetProjectionOrtho(0, 0, float(W), float(H), 0);
  GR_Texture_DrawGeneral(s_Texture, 0, 0, float(tex->width), float(tex->height), r.x, r.y, r.w / float(tex->width),
                         r.h / float(tex->height), 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1.0f);
  if (s_SplashFramesShown++ > 0) zb::sys::SleepUs(500000);
}
}  // namespace

void ShowSplash(bool headless, uint32_t infoFlags) {
  if (headless || !Splash_Exists(infoFlags)) return;
  bool interpolation = GR_Texture_GetInterpolation();
  GR_Texture_SetInterpolation(true);
  for (int i = 0; i < 5; ++i) {
    GR_D3D_StartFrame();
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    Splash_DrawFrame(i, infoFlags);
    GR_D3D_EndFrame(true);
    ProcessMessages();
  }
  GR_Texture_SetInterpolation(interpolation);
  Splash_DrawFrame(-1, infoFlags);
}
#else
void ShowSplash(bool, uint32_t) {}
#endif
