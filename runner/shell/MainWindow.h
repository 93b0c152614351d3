// Creating the main window from the game's options and showing the renderer's frames in it.
#pragma once

#include <cstdint>
#include <string>

// Game option bits read here.
constexpr uint32_t kOptionFullscreen = 1u << 0;
constexpr uint32_t kOptionKeepAspect = 1u << 4;
constexpr uint32_t kOptionShowCursor = 1u << 5;
constexpr uint32_t kOptionSizeable = 1u << 6;
constexpr uint32_t kOptionBorderless = 1u << 14;

// Creates the main window (none when headless: only the sizes are kept).
bool Window_Create(int width, int height, const std::string& caption, uint32_t optionFlags, bool headless);
void Window_Destroy();
// Shows a back buffer (32-bit ARGB) in the display rectangle of the client area.
bool Window_PresentBackBuffer(const uint32_t* pixels, int pitchBytes, int width, int height);
