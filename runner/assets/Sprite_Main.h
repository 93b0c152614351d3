// The sprite table: the sprites of the "SPRT" chunk and sprites added at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Sprite_Class.h"

bool Sprite_Load(FormView& form, uint64_t chunk, uint32_t length);
void Sprite_FreeTable();
int32_t Sprite_Number();
bool Sprite_Exists(int32_t index);
const char* Sprite_Name(int32_t index);
// The table's slots, null where there is no sprite: read in line by Sprite_Data, which every collision test asks.
extern std::vector<std::unique_ptr<CSprite>>& g_SpriteSlots;
inline CSprite* Sprite_Data(int32_t index) {
  return index >= 0 && size_t(index) < g_SpriteSlots.size() ? g_SpriteSlots[size_t(index)].get() : nullptr;
}
int32_t Sprite_Find(const char* name);
// Textures and own texture-page items of every sprite with frame images (graphics start-up).
void Sprite_InitTextures();
// Frees names and textures, then every sprite.
void Sprite_Shutdown();
void Sprite_FreeAll();
// Appends an empty sprite named "__newsprite%d"; returns its index.
int32_t Sprite_New();
// sprite_add: -1 when the file is in neither the save area nor the bundle, or cannot be loaded.
int32_t Sprite_Add(const char* file, int32_t imageCount, bool precise, bool removeBack, bool smooth, bool preload,
                   int32_t xo, int32_t yo);
bool Sprite_Replace(int32_t index, const char* file, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                    bool preload, int32_t xo, int32_t yo);
// The file's own alpha is kept (no background colour is removed).
int32_t Sprite_AddAlpha(const char* file, int32_t imageCount, bool precise, bool preload, int32_t xo, int32_t yo);
bool Sprite_ReplaceAlpha(int32_t index, const char* file, int32_t imageCount, bool precise, bool preload, int32_t xo,
                         int32_t yo);
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);
bool Sprite_Delete(int32_t index);
// True for names that start "http://" or "https://" (case as written).
bool Asset_IsUrl(const char* name);
