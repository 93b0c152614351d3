// Scripts: the "SCPT" table, the global initialisation code of "GLOB" and the name hash.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

class CScript {
 public:
  virtual ~CScript() = default;
  int32_t codeIndex = -1;
  const char* name = "";
  uint32_t flags = 0;
};

bool Script_Load(FormView& form, uint64_t chunk, uint32_t length);
bool Script_LoadGlob(FormView& form, uint64_t chunk, uint32_t length);
void Script_Free();
int32_t Script_Count();
bool Script_Exists(int32_t index);
const char* Script_Name(int32_t index);
CScript* Script_Data(int32_t index);
// Highest index with that name, -1 when none.
int32_t Script_Find(const char* name);
// Code indices of the global initialisation code, in order.
const std::vector<int32_t>& Script_GlobalInitCode();

uint32_t HashBytes(const void* data, uint64_t length, uint32_t seed);
uint32_t HashString(const char* text);
