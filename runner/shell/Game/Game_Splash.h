// The splash screen shown at start-up: whether one exists, where it goes in the window, and its frames.
#pragma once

#include <cstdint>

struct SplashRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Fits an image of w x h into a W x H window by aspect ratio, centred.
SplashRect Splash_Fit(int windowW, int windowH, int imageW, int imageH);
// True with bit 16 of the info flags, else when the bundle holds "splash.png".
bool Splash_Exists(uint32_t infoFlags);
// Five frames of the splash (none with -headless or without a splash).
void ShowSplash(bool headless, uint32_t infoFlags);
