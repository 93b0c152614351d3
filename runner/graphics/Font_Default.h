// The built-in default font: its glyph table and image, and the font made from them on first need.
#pragma once

#include <cstdint>

class CFontZB;

constexpr int32_t kDefaultFontFirst = 32;
constexpr int32_t kDefaultFontLast = 136;
constexpr int32_t kDefaultFontCount = kDefaultFontLast - kDefaultFontFirst + 1;
constexpr int32_t kDefaultFontImageWidth = 256;
constexpr int32_t kDefaultFontImageHeight = 128;

// Per character from 32: x, y, width and height on the image.
extern const uint8_t kDefaultFontGlyphs[kDefaultFontCount][4];
// One bit per pixel, bit (x % 32) of word x / 32 of each row; set bits are ink.
extern const uint32_t kDefaultFontImage[kDefaultFontImageHeight][kDefaultFontImageWidth / 32];

// Makes the default font once, its texture on the current device (without one it measures but draws nothing).
const CFontZB* Font_CreateDefault();
// Frees the default font and its texture (graphics shutdown).
void Font_FreeDefault();
