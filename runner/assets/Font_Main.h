// The font table: the records of the "FONT" chunk, kept for the font objects of the renderer.
#pragma once

#include <cstdint>

#include "runner/assets/Form_Reader.h"

// A "FONT" record as read: the name and the record's address in the game data.
struct FontRecord {
  const char* name;
  uint64_t record;
};

// Empties the table (before the chunk walk).
void Font_Init();
bool Font_Load(FormView& form, uint64_t chunk, uint32_t length);
int32_t Font_Number();
bool Font_Exists(int32_t index);
const char* Font_Name(int32_t index);
const FontRecord* Font_Record(int32_t index);
int32_t Font_Find(const char* name);
// Texture of every font, made and freed through the font services (graphics start-up and shutdown).
void Font_InitTextures();
void Font_FreeTextures();
