// The font table: the fonts of the "FONT" chunk and fonts added at run time, kept for the font objects of the renderer.
#pragma once

#include <cstdint>
#include <string>

#include "runner/assets/Form_Reader.h"

// Empties the table (before the chunk walk).
void Font_Init();
bool Font_Load(FormView& form, uint64_t chunk, uint32_t length);
int32_t Font_Number();
int32_t Font_Capacity();
bool Font_Exists(int32_t index);
const char* Font_Name(int32_t index);
// The font object the drawing layer made for a run-time font, or null.
void* Font_Data(int32_t index);
int32_t Font_Find(const char* name);
// font_add, font_add_sprite, font_add_sprite_ext: the new index (appended whatever the outcome).
int32_t Font_AddFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// Both give false for an index outside the font table.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
// The character map of a sprite font: one UTF-8 character per frame from `first` up.
std::string Font_SpriteMap(int32_t sprite, int32_t first);
// Texture of every font, made and freed through the font services (graphics start-up and shutdown).
void Font_InitTextures();
void Font_FreeTextures();
void Font_Shutdown();
