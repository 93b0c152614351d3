// Sprite table: loading, lookup by index and name, adding and deleting slots.
#include "runner/assets/Sprite_Main.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/assets/Runner_Form.h"

namespace {
std::vector<std::unique_ptr<CSprite>> s_Sprites;
std::vector<std::string> s_Names;
std::vector<bool> s_Named;
std::unordered_map<std::string, int32_t> s_NameMap;
}  // namespace

void Sprite_FreeTable() {
  s_Sprites.clear();
  s_Names.clear();
  s_Named.clear();
  s_NameMap.clear();
}

bool Sprite_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("SPRT chunk is shorter than its count");
  Sprite_FreeTable();
  uint32_t n = f.ListCount(c);
  s_Sprites.resize(n);
  s_Names.resize(n);
  s_Named.assign(n, false);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    auto sp = std::make_unique<CSprite>();
    sp->LoadFromChunk(f, r, g_Header.version2);
    s_Names[i] = sp->name ? sp->name : "";
    s_Named[i] = true;
    s_NameMap[s_Names[i]] = int32_t(i);
    sp->index = int32_t(i);
    sp->name = s_Names[i].c_str();
    s_Sprites[i] = std::move(sp);
  }
  return true;
}

int32_t Sprite_Number() { return int32_t(s_Sprites.size()); }
bool Sprite_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Sprites.size()) && s_Sprites[size_t(i)]; }
const char* Sprite_Name(int32_t i) { return Sprite_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
CSprite* Sprite_Data(int32_t i) { return Sprite_Exists(i) ? s_Sprites[size_t(i)].get() : nullptr; }

int32_t Sprite_Find(const char* name) {
  if (!name) return -1;
  auto it = s_NameMap.find(name);
  return it == s_NameMap.end() ? -1 : it->second;
}

int32_t Sprite_New() {
  int32_t i = int32_t(s_Sprites.size());
  char name[256];
  std::snprintf(name, sizeof name, "__newsprite%d", i);
  s_Sprites.push_back(std::make_unique<CSprite>());
  s_Names.emplace_back(name);
  s_Named.push_back(true);
  s_NameMap[name] = i;
  s_Sprites.back()->index = i;
  s_Sprites.back()->name = s_Names.back().c_str();
  // Names may have moved: point every sprite at its own again.
  for (size_t k = 0; k < s_Sprites.size(); ++k)
    if (s_Sprites[k]) s_Sprites[k]->name = s_Names[k].c_str();
  return i;
}

bool Sprite_Delete(int32_t i) {
  if (!Sprite_Exists(i)) return false;
  s_Sprites[size_t(i)].reset();
  auto it = s_NameMap.find(s_Names[size_t(i)]);
  if (it != s_NameMap.end() && it->second == i) s_NameMap.erase(it);
  s_Names[size_t(i)].clear();
  s_Named[size_t(i)] = false;
  return true;
}
