// Services the asset tables call in other layers: textures, files and line drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBitmap32;
class FormView;

// Null entries are skipped: no texture is made (-1), reads fail.
struct AssetServices {
  int32_t (*textureFromBitmap)(const CBitmap32* bitmap) = nullptr;
  void (*textureFree)(int32_t id) = nullptr;
  void (*texturePreload)(int32_t id) = nullptr;
  // A rectangle of a texture page as 0xAARRGGBB rows; false when it cannot be read.
  bool (*textureRead)(int32_t id, int x, int y, int w, int h, std::vector<uint32_t>& out) = nullptr;
  int (*maxTextureSize)() = nullptr;
  // An untextured line strip in the current draw colour (path drawing).
  void (*lineStrip)(const float* xy, int count) = nullptr;
  // Recomputes the bounding boxes of instances drawn with a sprite after it changed.
  void (*refreshInstanceBBoxes)(int32_t sprite) = nullptr;
  // Font objects (built by the drawing layer): from a font file, from a sprite with a UTF-8 map; deleting one.
  void* (*fontFromFile)(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) = nullptr;
  void* (*fontFromSprite)(int32_t sprite, const char* map, bool proportional, int32_t separation) = nullptr;
  void (*fontDelete)(void* font) = nullptr;
  // Makes the texture of one font (fonts are built by the drawing layer).
  void (*fontTexture)(int32_t font) = nullptr;
  void (*fontFreeTexture)(int32_t font) = nullptr;
  // A data font from its checked "FONT" record (read in place from the game data).
  void* (*fontFromRecord)(const FormView& form, uint64_t record) = nullptr;
};
extern AssetServices g_AssetServices;

// True when the file is in the save area or the bundle (names mapped as every file of the runner).
bool Asset_FileExists(const std::string& name);
// Reads the whole file from the save area, else the bundle; false when in neither.
bool Asset_ReadFile(const std::string& name, std::vector<uint8_t>& out);
