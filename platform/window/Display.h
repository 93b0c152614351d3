// Displays, their desktop settings and mode lists.
#pragma once

#include <cstdint>
#include <vector>

namespace zb::window {

struct DisplayModeEntry {
  int16_t width = 0;
  int16_t height = 0;
  uint8_t depth = 0;    // 16 or 32
  uint8_t refresh = 0;  // Hz
  int16_t modeNumber = 0;
  uint32_t adapter = 0;
};

struct AdapterInfo {
  uint32_t flags = 0;   // bit 0 portrait
  int ordinal = 0;
  char description[512] = {};
  int desktopX = 0, desktopY = 0, desktopW = 640, desktopH = 480, depth = 8, refresh = 60;
  int workX = 0, workY = 0, workW = 640, workH = 480;
  std::vector<DisplayModeEntry> modes;
};

// One record per display; none without video.
std::vector<AdapterInfo> EnumerateAdapters();
int GetScreenWidth();   // primary display; 640 when unknown
int GetScreenHeight();  // 480 when unknown
float GetDisplayDpi(bool vertical);  // primary display; 96 when unknown
int GetDisplayFrequency();   // -1 when unknown
int GetDisplayColourDepth(); // -1 when unknown
// Best mode for a wanted size: the first pass prefers the smallest height excess
// (and width excess) among modes at least as large; else the closest area ratio.
// Null when the list is empty.
const DisplayModeEntry* FindDisplayMode(const std::vector<DisplayModeEntry>& modes, int w, int h);

struct FittedSize {
  int clientW, clientH;
};
// Fits a wanted client size on the screen: wider than the screen -> screen width
// (height scaled with keepAspect); taller than the usable height (screen height
// less caption and two frames, nothing for borderless) -> that height.
FittedSize FitWindowSize(int w, int h, int screenW, int screenH, int captionH, int frameH,
                         bool keepAspect, bool borderless);

}  // namespace zb::window
