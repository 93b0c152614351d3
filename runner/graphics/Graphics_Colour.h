// Colour packing and blending and the PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include "runner/graphics/Graphics_Services.h"

int32_t GR_AlphaToByte(float alpha);
uint32_t GR_Colour_ToARGB_Byte(int32_t colour, int32_t alphaByte);
uint32_t GR_Colour_SetAlpha(uint32_t deviceColour, int32_t alphaByte);
int32_t GR_Colour_Merge(int32_t c1, int32_t c2, float amount);

// Writes width x height RGBA pixels (bytes red, green, blue, alpha; rows top to bottom) as a PNG file.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
// The same at a path taken as it is (not a script's name: no save-area mapping).
bool write_png_path(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height);
