// The runner's small debug font: its glyph table and the 256 x 128 picture of built-in image 15.
#pragma once

#include <cstdint>
#include <vector>

// One glyph of the debug font, in texels of the font picture.
struct DebugGlyph {
    uint8_t u, v, advance, height;
};

constexpr int kDebugFontFirst = 32;
constexpr int kDebugFontLast = 136;
constexpr int kDebugFontWidth = 256;
constexpr int kDebugFontHeight = 128;

// The glyph of character c (32 to 136), or null for any other character.
const DebugGlyph* DebugFont_Glyph(int c);
// Appends the font picture as a "RAW " image (white, the glyphs opaque, the rest transparent).
void DebugFont_AppendImage(std::vector<uint8_t>& out);
