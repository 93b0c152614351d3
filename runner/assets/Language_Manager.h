// Language strings of the "LANG" chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

// Holds one language's texts in entry order: texts[e] belongs to Language_EntryName(e), and a text
// is null where the data holds a zero reference.
struct LanguageRecord {
  const char* name;
  const char* region;
  std::vector<const char*> texts;
};

bool Language_Load(FormView& form, uint64_t chunk, uint32_t length);
void Language_Free();
int32_t Language_Count();
int32_t Language_EntryCount();
int32_t Language_Current();
const char* Language_EntryName(int32_t entry);
const LanguageRecord* Language_Get(int32_t language);
