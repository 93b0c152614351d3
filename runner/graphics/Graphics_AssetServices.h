// Binds the asset services to the drawing layer; included by whoever starts both (the shell, tests).
#pragma once

#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/TexturesM.h"

// Textures from the texture table, path strips through the primitive drawer, and the three texture
// makers of graphics start-up, and fonts made from sprites and font files. Call before InitGraphicsAndTextures.
inline void Asset_UseGraphicsServices() {
  AssetServices& s = g_AssetServices;
  s.textureFromBitmap = GR_Texture_CreateFromBitmap;
  s.textureFree = GR_Texture_Free;
  s.texturePreload = GR_Texture_Preload;
  // Copies a w by h block of texels into out. A missing texture, an empty size or a failed read
  // gives false and leaves out as it was.
  s.textureRead = [](int32_t id, int x, int y, int w, int h, std::vector<uint32_t>& out) {
    DeviceTexture* t = GR_Texture_GetDeviceTexture(id);
    if (!t || w <= 0 || h <= 0) return false;
    uint32_t* px = GR_Texture_ReadPixels2(t, x, y, w, h);
    if (!px) return false;
    // The sizes are widened before the product so it cannot overflow int, and the pixels are
    // copied out before their block is freed.
    out.assign(px, px + size_t(w) * size_t(h));
    GR_FreePixelBlock(px);
    return true;
  };
  s.maxTextureSize = DeviceTexture_MaxSize;
  s.fontFromFile = Font_CreateFromFile;
  s.fontFromSprite = Font_CreateFromSprite;
  s.fontDelete = Font_DeleteObject;
  s.fontLibraryStart = [] { Font_StartFreeType(); };
  s.fontFromRecord = Font_CreateFromRecord;
  // xy holds count pairs, x then y, so it needs 2 * count floats. The strip takes the drawing
  // colour and replaces whatever the shared primitive builder held; fewer than two points draw
  // nothing.
  s.lineStrip = [](const float* xy, int count) {
    GR_Prim_Begin(3, -1);  // line strip
    for (int i = 0; i < count; ++i) GR_Prim_Vertex(xy[2 * i], xy[2 * i + 1]);
    GR_Prim_End();
  };
  // On success the caller owns the object behind the untyped pointer and gives it back through
  // skeletonFree. A load that ends invalid is deleted here and reported as null.
  s.skeletonFromFile = [](const char* path) -> void* {
    auto* k = new CSkeletonSprite;
    if (k->LoadFromFile(path ? path : "")->IsValid()) return k;
    delete k;
    return nullptr;
  };
  s.skeletonFromData = [](const uint8_t* block, const int32_t w[5]) -> void* {
    auto* k = new CSkeletonSprite;
    if (k->LoadFromData(block, w[0], w[1], w[2], w[3], w[4])->IsValid()) return k;
    delete k;
    return nullptr;
  };
  // The cast restores the real type, because deleting through a void pointer would not run the
  // destructor.
  s.skeletonFree = [](void* k) { delete static_cast<CSkeletonSprite*>(k); };
  s.vectorLoad = Vector_Load;
  s.vectorLoadFile = [](CSprite* sprite, const char* path, int32_t xo, int32_t yo) {
    return Vector_LoadFromFile(sprite, path ? path : "", xo, yo);
  };
  s.vectorFree = Vector_Free;
  s.vectorFrameBounds = Vector_FrameBounds;
  g_AssetServices.prepare.backgroundTextures = Background_InitTextures;
  g_AssetServices.prepare.spriteTextures = Sprite_InitTextures;
  g_AssetServices.prepare.fontTextures = Font_InitTextures;
  // The default camera is made after the clear, so it is not part of what gets cleared.
  s.resetCameras = [] {
    g_CameraManager.Clear();
    Camera_CreateDefault();
  };
}
