// Pixel and texture helpers of the sprite and background built-ins: PNG saving, strips, device textures.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/Code/RValue.h"

class CBitmap32;
struct TPageEntry;

namespace resource {

// Writes the bitmap as a 32-bit PNG file in the save area; false when it cannot.
bool SavePng(const char* file, const CBitmap32& bitmap);
// Copies every row of `part` into `strip` from pixel column x on.
void PasteColumns(CBitmap32& strip, const CBitmap32& part, int32_t x);
// Prefetches or flushes the device texture behind a texture-page item or a texture id.
void TextureEntry(const TPageEntry* entry, bool flush);
void TextureId(int32_t id, bool flush);
// The elements of a one-row array argument (read only); false, after its debug line, for anything else.
bool ReadIndexArray(RValue* args, int32_t argc, const char* name, std::vector<RValue>& items);

}  // namespace resource
