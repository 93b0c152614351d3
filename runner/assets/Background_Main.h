// Backgrounds: the "BGND" records and the background table.
#pragma once

#include <cstdint>

#include "runner/assets/Form_Reader.h"

struct TPageEntry;

class CBackground {
 public:
  virtual ~CBackground() = default;
  bool LoadFromChunk(FormView& form, uint64_t record, bool version2);
  void Clear();
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }

  int32_t width = 0, height = 0;
  bool transparent = false, smooth = false, preload = false;
  int32_t textureId = -1;
  TPageEntry* entry = nullptr;
  bool ownsEntry = false;
  int32_t tileWords[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t* tileData = nullptr;
};

bool Background_Load(FormView& form, uint64_t chunk, uint32_t length);
void Background_FreeTable();
int32_t Background_Number();
bool Background_Exists(int32_t index);
const char* Background_Name(int32_t index);
CBackground* Background_Data(int32_t index);
int32_t Background_Find(const char* name);
