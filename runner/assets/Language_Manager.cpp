// Reader of the language table: entry names and one text per entry and language.
#include "runner/assets/Language_Manager.h"

#include <string>

namespace {
// Keeps the language table as pointers into the loaded game data, so that data must outlive it.
// Language_Load fills it and the getters answer from it, giving null for an index out of range.
std::vector<const char*> s_Entries;
std::vector<LanguageRecord> s_Languages;
// Stays -1 until a load has read every language.
int32_t s_Current = -1;
}  // namespace

void Language_Free() {
  s_Entries.clear();
  s_Languages.clear();
  s_Current = -1;
}

bool Language_Load(FormView& f, uint64_t c, uint32_t length) {
  Language_Free();
  if (length < 12) FormView::Fail("LANG chunk is too short");
  int32_t L = f.I32(c + 4), E = f.I32(c + 8);
  if (L < 1 || E < 1) return true;
  // Each language needs E + 2 words after the E entry names.
  uint64_t need = (uint64_t(E) + uint64_t(L) * (uint64_t(E) + 2)) * 4;
  // With 2 languages and 3 entries, (3 + 2 * 5) * 4 = 52 bytes must follow the 12-byte header.
  if (need > length - 12) FormView::Fail("LANG chunk counts more texts than it holds");
  for (int32_t e = 0; e < E; ++e) s_Entries.push_back(f.StrAt(c + 12 + 4 * uint64_t(e)));
  uint64_t at = c + 12 + 4 * uint64_t(E);
  // Each language's record is its name, its region, then E texts in entry order.
  for (int32_t l = 0; l < L; ++l) {
    LanguageRecord r;
    r.name = f.StrAt(at);
    r.region = f.StrAt(at + 4);
    for (int32_t e = 0; e < E; ++e) r.texts.push_back(f.StrAt(at + 8 + 4 * uint64_t(e)));
    s_Languages.push_back(std::move(r));
    at += 4 * (uint64_t(E) + 2);
  }
  s_Current = 0;
  return true;
}

int32_t Language_Count() { return int32_t(s_Languages.size()); }
int32_t Language_EntryCount() { return int32_t(s_Entries.size()); }
int32_t Language_Current() { return s_Current; }
const char* Language_EntryName(int32_t e) { return e >= 0 && e < int32_t(s_Entries.size()) ? s_Entries[size_t(e)] : nullptr; }
const LanguageRecord* Language_Get(int32_t l) { return l >= 0 && l < int32_t(s_Languages.size()) ? &s_Languages[size_t(l)] : nullptr; }
