// Background records and the background table.
#include "runner/assets/Background_Main.h"

#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Runner_Form.h"

namespace {
std::vector<std::unique_ptr<CBackground>> s_Backgrounds;
std::vector<std::string> s_Names;
}  // namespace

void CBackground::Clear() {
  width = height = 0;
  transparent = smooth = preload = false;
  entry = nullptr;
  ownsEntry = false;
  textureId = -1;
  for (int32_t& w : tileWords) w = 0;
  tileData = nullptr;
}

bool CBackground::LoadFromChunk(FormView& f, uint64_t r, bool version2) {
  Clear();
  f.Need(r, 20, "a background record");
  transparent = f.U32(r + 4) != 0;
  smooth = f.U32(r + 8) != 0;
  preload = f.U32(r + 12) != 0;
  entry = reinterpret_cast<TPageEntry*>(f.Record(f.U32(r + 16), 22, 2, "a texture-page item"));
  if (entry) {
    width = entry->oWidth;
    height = entry->oHeight;
  }
  if (version2 && f.U32(r + 20) >= 2) {
    for (int i = 0; i < 6; ++i) tileWords[i] = f.I32(r + 24 + 4 * uint64_t(i));
    tileWords[6] = f.I32(r + 48);
    tileWords[7] = f.I32(r + 56);
    tileWords[8] = f.I32(r + 60);
    f.Need(r + 64, 0, "tile-set data");
    tileData = f.base + r + 64;
  }
  return true;
}

bool Background_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("BGND chunk is shorter than its count");
  Background_FreeTable();
  uint32_t n = f.ListCount(c);
  s_Backgrounds.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    auto b = std::make_unique<CBackground>();
    b->LoadFromChunk(f, r, g_Header.version2);
    const char* name = f.StrAt(r);
    s_Names[i] = name ? name : "";
    s_Backgrounds[i] = std::move(b);
  }
  return true;
}

void Background_FreeTable() {
  s_Backgrounds.clear();
  s_Names.clear();
}
int32_t Background_Number() { return int32_t(s_Backgrounds.size()); }
bool Background_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Backgrounds.size()) && s_Backgrounds[size_t(i)]; }
const char* Background_Name(int32_t i) { return Background_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
CBackground* Background_Data(int32_t i) { return Background_Exists(i) ? s_Backgrounds[size_t(i)].get() : nullptr; }
int32_t Background_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Backgrounds.size(); ++i)
    if (s_Backgrounds[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}
