// The sprite table: the sprites of the "SPRT" chunk and sprites added at run time.
#pragma once

#include <cstdint>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Sprite_Class.h"

bool Sprite_Load(FormView& form, uint64_t chunk, uint32_t length);
void Sprite_FreeTable();
int32_t Sprite_Number();
bool Sprite_Exists(int32_t index);
const char* Sprite_Name(int32_t index);
CSprite* Sprite_Data(int32_t index);
int32_t Sprite_Find(const char* name);
// Appends an empty sprite named "__newsprite%d"; returns its index.
int32_t Sprite_New();
bool Sprite_Delete(int32_t index);
