// Script texture handles: texture ids or texture-page items, their UVs and sizes.
#pragma once

#include <cstdint>

class CSprite;
class CBackground;

// The handle of a sprite frame (its item, else its texture id) and of a background.
intptr_t GR_SpriteFrameHandle(const CSprite* s, int32_t frame);
intptr_t GR_BackgroundHandle(const CBackground* b);
// The texture id behind a handle (an item's page), -1 when none.
int32_t GR_HandleTextureId(intptr_t handle);
// Eight UV values: [0, 0, 1, 1, 0, 0, 1, 1] for texture ids and unknown handles.
void GR_HandleUVs(intptr_t handle, double out[8]);
// texture_get_width / texture_get_height of a handle.
double GR_HandleUVSize(intptr_t handle, bool width);

// The font's texture handle; false when the font does not exist. Defaults to the font table's fonts.
using GRFontTextureFn = bool (*)(int32_t font, intptr_t* handle);
extern GRFontTextureFn g_GR_FontTexture;
