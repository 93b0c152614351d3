// Texture-table entries made from 32-bit bitmaps.
#include "runner/graphics/Graphics_Texture.h"

#include "runner/graphics_api/TBitmap.h"

// Passes a bitmap's pixels to GR_Texture_Create as raw bytes, four per pixel, so 64 by 32 makes
// 8192; a null bitmap gives -1.
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    uint32_t* px = bitmap->GetData(nullptr);
    return GR_Texture_Create(bitmap->GetWidth(), bitmap->GetHeight(), reinterpret_cast<const uint8_t*>(px),
                             size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()) * 4);
}
