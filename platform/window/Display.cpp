// Display queries on SDL2.
#include "platform/window/Display.h"

#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zb::window {

// Answers questions about displays through SDL and does the arithmetic for picking a mode and
// sizing a window. The queries check IsVideoUp first; without video the adapter list is empty and
// the single-value queries give fixed fallbacks, which they also use when SDL reports an error.
// Apart from the adapter list, they ask about display 0 only. FindDisplayMode and FitWindowSize
// make no SDL calls and work purely on their arguments.
std::vector<AdapterInfo> EnumerateAdapters() {
  std::vector<AdapterInfo> out;
  if (!IsVideoUp()) return out;
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    AdapterInfo a;
    a.ordinal = i;
    const char* name = SDL_GetDisplayName(i);
    std::snprintf(a.description, sizeof a.description, "%s", name ? name : "");
    SDL_DisplayMode dm{};
    SDL_Rect r{};
    if (SDL_GetDesktopDisplayMode(i, &dm) == 0 && SDL_GetDisplayBounds(i, &r) == 0) {
      a.desktopX = r.x;
      a.desktopY = r.y;
      a.desktopW = dm.w;
      a.desktopH = dm.h;
      a.depth = SDL_BYTESPERPIXEL(dm.format) * 8;
      a.refresh = dm.refresh_rate;
    }
    SDL_Rect wr{};
    if (SDL_GetDisplayUsableBounds(i, &wr) == 0) {
      a.workX = wr.x; a.workY = wr.y; a.workW = wr.w; a.workH = wr.h;
    } else {
      // Without usable bounds the work area is the whole desktop, which is still the 640x480
      // default if the desktop query failed too.
      a.workX = a.desktopX; a.workY = a.desktopY; a.workW = a.desktopW; a.workH = a.desktopH;
    }
    if (a.desktopW < a.desktopH) a.flags |= 1;
    int m = SDL_GetNumDisplayModes(i);
    for (int k = 0; k < m; ++k) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(i, k, &mode) != 0) continue;
      int depth = SDL_BYTESPERPIXEL(mode.format) * 8;
      // Packed 24-bit modes are listed as 32, so entries hold only 16 or 32; 8-bit modes are
      // dropped below.
      if (depth == 24) depth = 32;
      if (depth != 16 && depth != 32) continue;
      DisplayModeEntry e;
      e.width = int16_t(mode.w);
      e.height = int16_t(mode.h);
      e.depth = uint8_t(depth);
      e.refresh = uint8_t(mode.refresh_rate);
      // SDL's own index for the mode, so the numbers have gaps where modes were skipped.
      e.modeNumber = int16_t(k);
      e.adapter = uint32_t(i);
      a.modes.push_back(e);
    }
    out.push_back(std::move(a));
  }
  return out;
}

int GetScreenWidth() {
  SDL_DisplayMode dm{};
  if (IsVideoUp() && SDL_GetDesktopDisplayMode(0, &dm) == 0) return dm.w;
  return 640;
}

float GetDisplayDpi(bool vertical) {
  float diagonal = 0, h = 0, v = 0;
  if (!IsVideoUp() || SDL_GetDisplayDPI(0, &diagonal, &h, &v) != 0) return 96.0f;
  float dpi = vertical ? v : h;
  // A zero or negative figure counts as unknown too.
  return dpi > 0 ? dpi : 96.0f;
}

int GetScreenHeight() {
  SDL_DisplayMode dm{};
  if (IsVideoUp() && SDL_GetDesktopDisplayMode(0, &dm) == 0) return dm.h;
  return 480;
}

int GetDisplayFrequency() {
  SDL_DisplayMode dm{};
  if (IsVideoUp() && SDL_GetDesktopDisplayMode(0, &dm) == 0) return dm.refresh_rate;
  return -1;
}

int GetDisplayColourDepth() {
  SDL_DisplayMode dm{};
  if (IsVideoUp() && SDL_GetDesktopDisplayMode(0, &dm) == 0) {
    int d = SDL_BYTESPERPIXEL(dm.format) * 8;
    return d == 24 ? 32 : d;
  }
  return -1;
}

const DisplayModeEntry* FindDisplayMode(const std::vector<DisplayModeEntry>& modes, int w, int h) {
  if (modes.empty()) return nullptr;
  const DisplayModeEntry* cand = nullptr;
  long bestH = 999999999, bestW = 999999999;
  for (const auto& m : modes) {
    if (m.height >= h && m.height - h < bestH) {
      cand = &m;
      if (m.width >= w && m.width - w < bestW) {
        bestH = m.height - h;
        bestW = m.width - w;
      }
    }
  }
  if (cand) return cand;
  // Reached only when every mode is shorter than h. Wanting 800x600, a 640x480 mode scores |1 -
  // 307200/480000| = 0.36; the lowest score wins.
  const DisplayModeEntry* best = nullptr;
  double bestDiff = 0;
  double wanted = double(w) * double(h);
  for (const auto& m : modes) {
    double diff = std::fabs(1.0 - (double(m.width) * double(m.height)) / (wanted > 0 ? wanted : 1));
    if (!best || diff < bestDiff) {
      best = &m;
      bestDiff = diff;
    } else if (diff == bestDiff) {
      // Equal scores are settled by 32-bit depth, then by the refresh rate nearest 60.
      if ((m.depth == 32 && best->depth != 32) ||
          (m.depth == 32 && best->depth == 32 && std::abs(m.refresh - 60) < std::abs(best->refresh - 60)))
        best = &m;
    }
  }
  return best;
}

FittedSize FitWindowSize(int w, int h, int screenW, int screenH, int captionH, int frameH,
                         bool keepAspect, bool borderless) {
  double cw = w, ch = h;
  if (cw > screenW) {
    if (keepAspect) ch = std::trunc(ch * double(screenW) / cw);
    cw = screenW;
  }
  double usable = borderless ? screenH : screenH - captionH - 2 * frameH;
  if (ch > usable) {
    // Needs the height before it is cut, so this must precede the next line. With keepAspect,
    // 1000x1000 on a 1280x800 screen with caption 24 and frame 4 has 768 usable, giving 768x768.
    if (keepAspect) cw = std::trunc(cw * usable / ch);
    ch = usable;
  }
  return FittedSize{int(cw), int(ch)};
}

}  // namespace zb::window
