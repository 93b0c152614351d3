// Font table: names and records of the game data's fonts.
#include "runner/assets/Font_Main.h"

#include <string>
#include <vector>

#include "runner/assets/Asset_Services.h"

namespace {
std::vector<FontRecord> s_Fonts;
std::vector<std::string> s_Names;
std::vector<bool> s_Used;
}  // namespace

void Font_Init() {
  s_Fonts.clear();
  s_Names.clear();
  s_Used.clear();
}

bool Font_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("FONT chunk is shorter than its count");
  Font_Init();
  uint32_t n = f.ListCount(c);
  s_Fonts.assign(n, FontRecord{nullptr, 0});
  s_Names.resize(n);
  s_Used.assign(n, false);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    // Words 0-10 are the fixed part the font object reads, then the glyph list.
    f.Need(r, 44, "a font record");
    uint32_t glyphs = f.ListCount(r + 40);
    for (uint32_t g = 0; g < glyphs; ++g) f.Ptr(f.ListItem(r + 40, g), 16, "a glyph");
    const char* name = f.StrAt(r);
    s_Fonts[i] = {name, r};
    s_Names[i] = name ? name : "";
    s_Used[i] = true;
  }
  return true;
}

int32_t Font_Number() { return int32_t(s_Fonts.size()); }
bool Font_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Fonts.size()) && s_Used[size_t(i)]; }
const char* Font_Name(int32_t i) { return Font_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
const FontRecord* Font_Record(int32_t i) { return Font_Exists(i) ? &s_Fonts[size_t(i)] : nullptr; }
int32_t Font_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Fonts.size(); ++i)
    if (s_Used[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}

void Font_InitTextures() {
  if (!g_AssetServices.fontTexture) return;
  for (int32_t i = 0; i < Font_Number(); ++i)
    if (Font_Exists(i)) g_AssetServices.fontTexture(i);
}

void Font_FreeTextures() {
  if (!g_AssetServices.fontFreeTexture) return;
  for (int32_t i = 0; i < Font_Number(); ++i)
    if (Font_Exists(i)) g_AssetServices.fontFreeTexture(i);
}
