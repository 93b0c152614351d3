// Font table: names and records of the game data's fonts, and fonts added from files and sprites.
#include "runner/assets/Font_Main.h"

#include <cstdio>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Support/Text.h"

namespace {
// A slot is unused when its record in the game data was null or its font was deleted. A used slot
// may still hold a null object, when the service that makes it is absent or gave none.
struct FontSlot {
  std::string name;
  void* object = nullptr;
  bool used = false;
};
std::vector<FontSlot> s_Fonts;
// Indices handed out so far, deleted ones included; slots from here to the end of the vector are
// spare room.
int32_t s_Count = 0;

// Leaves the name and the used flag to the caller. Nulling the pointer makes a second call
// harmless.
void DeleteObject(FontSlot& f) {
  if (f.object && g_AssetServices.fontDelete) g_AssetServices.fontDelete(f.object);
  f.object = nullptr;
}

// Takes an index even for a null object and does not look for deleted slots to reuse. With 3 fonts
// in 3 slots, the new one gets index 3 and the name __newfont3, and the table grows to 8. Growing
// may move the slots, so references to them must not be kept across a call.
int32_t Append(void* object) {
  if (s_Count == int32_t(s_Fonts.size())) s_Fonts.resize(size_t(s_Count) + 5);
  int32_t i = s_Count++;
  char name[256];
  std::snprintf(name, sizeof name, "__newfont%d", i);
  FontSlot& f = s_Fonts[size_t(i)];
  f.name = name;
  f.object = object;
  f.used = true;
  return i;
}

void* FromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation) {
  return g_AssetServices.fontFromSprite ? g_AssetServices.fontFromSprite(sprite, map, proportional, separation)
                                        : nullptr;
}
}  // namespace

void Font_Init() {
  if (g_AssetServices.fontLibraryStart) g_AssetServices.fontLibraryStart();
  // Slots do not free their objects when destroyed, so this has to come before the clear.
  for (FontSlot& f : s_Fonts) DeleteObject(f);
  s_Fonts.clear();
  s_Count = 0;
}

bool Font_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("FONT chunk is shorter than its count");
  Font_Init();
  uint32_t n = f.ListCount(c);
  s_Fonts.assign(n, FontSlot{});
  s_Count = int32_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    // A null entry keeps its empty slot, so that later fonts still match their place in the list.
    if (!r) continue;
    // Words 0-10 are the fixed part the font object reads, then the glyph list.
    f.Need(r, 44, "a font record");
    uint32_t glyphs = f.ListCount(r + 40);
    // Each glyph adds a 4-byte list entry: 96 glyphs claim 44 + 384 = 428 bytes. The 64-bit
    // product keeps a huge count from wrapping to a small size.
    f.Claim(r, 44 + 4 * uint64_t(glyphs), "a font record");
    for (uint32_t g = 0; g < glyphs; ++g) f.Ptr(f.ListItem(r + 40, g), 16, "a glyph");
    const char* name = f.StrAt(r);
    s_Fonts[i].name = name ? name : "";
    s_Fonts[i].used = true;
    if (g_AssetServices.fontFromRecord) s_Fonts[i].object = g_AssetServices.fontFromRecord(f, r);
  }
  return true;
}

int32_t Font_Number() { return s_Count; }
int32_t Font_Capacity() { return int32_t(s_Fonts.size()); }
bool Font_Exists(int32_t i) { return i >= 0 && i < s_Count && s_Fonts[size_t(i)].used; }
// The pointer leads into the slot's own string, so it holds only until the table grows or the slot
// changes.
const char* Font_Name(int32_t i) { return Font_Exists(i) ? s_Fonts[size_t(i)].name.c_str() : "<undefined>"; }
void* Font_Data(int32_t i) { return Font_Exists(i) ? s_Fonts[size_t(i)].object : nullptr; }
int32_t Font_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < s_Count; ++i)
    if (s_Fonts[size_t(i)].used && s_Fonts[size_t(i)].name == name) return i;
  return -1;
}

int32_t Font_AddFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
  void* object = g_AssetServices.fontFromFile && file
                     ? g_AssetServices.fontFromFile(file, size, bold, italic, first, last)
                     : nullptr;
  return Append(object);
}

// Gives frame k the character first + k, as UTF-8: 3 frames from 48 give "012". A missing sprite
// gives an empty map.
std::string Font_SpriteMap(int32_t sprite, int32_t first) {
  std::string map;
  CSprite* s = Sprite_Data(sprite);
  int32_t n = s ? s->frameCount : 0;
  for (int32_t k = 0; k < n && n != 0x7FFFFFFF; ++k) {
    char bytes[4];
    char* end = bytes;
    UTF8_PutChar(&end, uint32_t(first + k));
    map.append(bytes, size_t(end - bytes));
  }
  return map;
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  // The temporary map string lives until the whole call has returned, so passing its c_str is
  // valid.
  return Font_AddSpriteExt(sprite, Font_SpriteMap(sprite, first).c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
  return Append(FromSprite(sprite, map, proportional, separation));
}

bool Font_ReplaceSprite(int32_t i, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  return Font_ReplaceSpriteExt(i, sprite, Font_SpriteMap(sprite, first).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t i, int32_t sprite, const char* map, bool proportional, int32_t separation) {
  // Checks only the range, so a deleted slot can be filled again; its name then stays empty.
  if (i < 0 || i >= s_Count) return false;
  void* object = FromSprite(sprite, map, proportional, separation);
  FontSlot& f = s_Fonts[size_t(i)];
  DeleteObject(f);
  f.object = object;
  f.used = true;
  return true;
}

bool Font_Delete(int32_t i) {
  if (!Font_Exists(i)) return false;
  FontSlot& f = s_Fonts[size_t(i)];
  DeleteObject(f);
  // The count stays as it is, so the indices of other fonts do not shift.
  f = FontSlot{};
  return true;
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

void Font_Shutdown() {
  // Must come first: Font_Init empties the table, and no font would be left to free textures for.
  Font_FreeTextures();
  Font_Init();
}
