// Sprite table: loading, lookup by index and name, adding, replacing, copying and deleting sprites.
#include "runner/assets/Sprite_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Runner_Form.h"
#include "runner/graphics_api/TBitmap.h"

// Never destroyed: sprites free their textures, which must not happen during static destruction.
std::vector<std::unique_ptr<CSprite>>& g_SpriteSlots = *new std::vector<std::unique_ptr<CSprite>>;

namespace {
// Parallel to s_Names: slot i of one belongs to slot i of the other, so both must grow and shrink
// together. A null sprite is an empty slot that still keeps its index.
std::vector<std::unique_ptr<CSprite>>& s_Sprites = g_SpriteSlots;
std::vector<std::string> s_Names;
std::unordered_map<std::string, int32_t> s_NameMap;

// Names may move when the arrays grow: point every sprite at its own again.
void RelinkNames() {
  // Short strings are commonly stored inside the std::string object itself, so moving the object
  // changes its c_str().
  for (size_t k = 0; k < s_Sprites.size(); ++k)
    if (s_Sprites[k]) s_Sprites[k]->name = s_Names[k].c_str();
}

// Appends a slot with a new sprite named "__newsprite%d"; the name map is left alone.
int32_t AppendSlot() {
  // Taken before the push, so it is the new slot's index: with 12 slots the sprite becomes
  // "__newsprite12" at index 12.
  int32_t i = int32_t(s_Sprites.size());
  char name[256];
  std::snprintf(name, sizeof name, "__newsprite%d", i);
  s_Sprites.push_back(std::make_unique<CSprite>());
  s_Names.emplace_back(name);
  s_Sprites.back()->index = i;
  RelinkNames();
  return i;
}

// Undoes AppendSlot after a failed load. Call it only while that slot is still the last and before
// NameIt, since the name map is not touched.
void DropLastSlot() {
  s_Sprites.pop_back();
  s_Names.pop_back();
}

// Ties sprite, name and map together again; needed after a load too, since Clear may have dropped
// the sprite's name and index. When two slots share a name, the one registered last is found.
void NameIt(int32_t i) {
  CSprite* s = s_Sprites[size_t(i)].get();
  s->index = i;
  s->name = s_Names[size_t(i)].c_str();
  s_NameMap[s_Names[size_t(i)]] = i;
}

void Refresh(int32_t i) {
  if (g_AssetServices.refreshInstanceBBoxes) g_AssetServices.refreshInstanceBBoxes(i);
}

// Looks at the last dot only, in any case: "logo.v2.QBS" counts, a name without a dot does not.
bool IsVectorFile(const char* file) {
  const char* dot = std::strrchr(file, '.');
  return dot && strcasecmp(dot, ".qbs") == 0;
}

void UrlNotAvailable(const char* what, const char* url) {
  Loader_Log(0, "%s: loading from a URL is not available: %s\n", what, url);
}

// The image of a sprite downloaded from a URL, decoded by its signature.
struct SpriteImageRequest : AssetImageRequest {
  int32_t imageCount = 1, xo = 0, yo = 0;
  bool precise = false, removeBack = false, smooth = false;

  // Stricter than LoadFromFile: PNG data must carry its signature as well, so a text page sent in
  // place of an image is rejected without reaching a decoder.
  bool Decode(CSprite* s, const uint8_t* d, size_t n) const {
    bool keep = !removeBack;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF &&
        s->LoadFromJPEG(d, n, imageCount, precise, removeBack, smooth, xo, yo, keep))
      return true;
    if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0 &&
        s->LoadFromGIF(d, n, imageCount, precise, removeBack, smooth, xo, yo, keep))
      return true;
    return n >= 4 && d[0] == 0x89 && std::memcmp(d + 1, "PNG", 3) == 0 &&
           s->LoadFromPNG(d, n, imageCount, precise, removeBack, smooth, xo, yo, keep);
  }
  void Loaded(const char* url, int32_t httpStatus, const uint8_t* data, size_t size) override;
};

// Starts the download into slot i (which holds a sprite).
void RequestImage(int32_t i, const char* url, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                  int32_t xo, int32_t yo) {
  auto* r = new SpriteImageRequest;
  // The request remembers the slot number and not the sprite, so Loaded can notice that the sprite
  // was deleted while the download ran.
  r->index = i;
  r->imageCount = imageCount;
  r->precise = precise;
  r->removeBack = removeBack;
  r->smooth = smooth;
  r->xo = xo;
  r->yo = yo;
  g_AssetServices.imageRequest(url, r);
}
}  // namespace

void SpriteImageRequest::Loaded(const char* url, int32_t httpStatus, const uint8_t* data, size_t size) {
  // The table may have shrunk or the slot been emptied since the request was made; the answer is
  // then dropped.
  if (httpStatus != 200 || size == 0 || index >= Sprite_Number() || !s_Sprites[size_t(index)]) return;
  if (!Decode(s_Sprites[size_t(index)].get(), data, size))
    Loader_Log(0, "Failed to decode data in Sprite_Add %s\n", url);
  // Done after a failed decode as well, since a load attempt may already have cleared the sprite.
  NameIt(index);
  Refresh(index);
}

bool Asset_IsUrl(const char* name) {
  return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

void Sprite_FreeTable() {
  // Sprites go first because their name pointers lead into s_Names.
  s_Sprites.clear();
  s_Names.clear();
  s_NameMap.clear();
}

bool Sprite_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("SPRT chunk is shorter than its count");
  Sprite_FreeTable();
  // Both arrays get their full size before the loop, so the strings don't move and the pointers
  // set by NameIt stay valid.
  uint32_t n = f.ListCount(c);
  s_Sprites.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    // A zero offset leaves an empty slot instead of closing the gap: for records A, 0, B the
    // sprites sit at 0 and 2, which keeps indices equal to those in the data.
    if (!r) continue;
    auto sp = std::make_unique<CSprite>();
    sp->LoadFromChunk(f, r, g_Header.version2);
    // The drawing layer is up before the data is read; otherwise graphics start-up makes it.
    sp->LoadSkeletonFromRecord(f);
    sp->LoadVectorFromRecord(f);
    // The name is copied into the table, and NameIt then points the sprite at that copy. The
    // sprite must be in its slot first, as NameIt looks it up there.
    s_Names[i] = sp->name ? sp->name : "";
    s_Sprites[i] = std::move(sp);
    NameIt(int32_t(i));
  }
  return true;
}

// Counts slots, empty ones included, so use Sprite_Exists before touching a sprite in a loop over
// this range.
int32_t Sprite_Number() { return int32_t(s_Sprites.size()); }
bool Sprite_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Sprites.size()) && s_Sprites[size_t(i)]; }
const char* Sprite_Name(int32_t i) { return Sprite_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }

int32_t Sprite_Find(const char* name) {
  if (!name) return -1;
  auto it = s_NameMap.find(name);
  return it == s_NameMap.end() ? -1 : it->second;
}

void Sprite_InitTextures() {
  for (auto& s : s_Sprites)
    if (s) {
      if (g_Form.base) s->LoadSkeletonFromRecord(g_Form);  // data read before the drawing layer was up
      // Only vector sprites still without their data are loaded here. The size passed is what
      // remains of the data from vectorData on: 1000 bytes with an offset of 900 leave 100.
      if (g_Form.base && s->kind == 1 && !s->vector && g_AssetServices.vectorLoad)
        g_AssetServices.vectorLoad(s.get(), g_Form.base + s->vectorData, g_Form.size - s->vectorData, s->xOrigin,
                                   s->yOrigin, false);
      s->CreateTexturesFromImages();
      s->MakeOwnTextureEntries();
    }
}

void Sprite_Shutdown() {
  s_Names.clear();
  s_NameMap.clear();
  for (auto& s : s_Sprites)
    if (s) {
      // The names are already gone, so the pointer would dangle while the textures are being
      // freed.
      s->name = nullptr;
      s->FreeTextures();
    }
  Sprite_FreeAll();
}

void Sprite_FreeAll() {
  s_Sprites.clear();
  s_Names.resize(0);
}

// The sprite is empty but can be found by its generated name at once.
int32_t Sprite_New() {
  int32_t i = AppendSlot();
  NameIt(i);
  return i;
}

int32_t Sprite_Add(const char* file, int32_t imageCount, bool precise, bool removeBack, bool smooth, bool preload,
                   int32_t xo, int32_t yo) {
  if (!file || !*file) return -1;
  if (Asset_IsUrl(file)) {
    if (!g_AssetServices.imageRequest) {
      UrlNotAvailable("Sprite_Add", file);
      return -1;
    }
    // The slot is named at once; the sprite stays empty until its image has arrived.
    int32_t i = AppendSlot();
    NameIt(i);
    RequestImage(i, file, imageCount, precise, removeBack, smooth, xo, yo);
    return i;
  }
  // Tested before a slot is appended, so a missing file leaves the table unchanged.
  if (!Asset_FileExists(file)) return -1;
  int32_t i = AppendSlot();
  CSprite* s = s_Sprites[size_t(i)].get();
  // Vector files go by extension, everything else by content. Alpha from the file is kept exactly
  // when no background removal is asked for.
  bool ok = IsVectorFile(file)
                ? s->LoadVectorFromFile(file, xo, yo)
                : s->LoadFromFile(file, imageCount, precise, removeBack, smooth, preload, xo, yo, !removeBack);
  if (!ok) {
    DropLastSlot();
    return -1;
  }
  NameIt(i);
  return i;
}

bool Sprite_Replace(int32_t i, const char* file, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                    bool preload, int32_t xo, int32_t yo) {
  // Being inside the table is enough: an empty slot is accepted and gets a new sprite below.
  if (i < 0 || i >= Sprite_Number() || !file) return false;
  if (Asset_IsUrl(file)) {
    if (!g_AssetServices.imageRequest) {
      UrlNotAvailable("Sprite_Replace", file);
      return false;
    }
    if (!s_Sprites[size_t(i)]) s_Sprites[size_t(i)] = std::make_unique<CSprite>();
    RequestImage(i, file, imageCount, precise, removeBack, smooth, xo, yo);
    // False also when the download has started, as its outcome is not known yet. Loaded later
    // fills the slot, names it and refreshes the instances.
    return false;
  }
  if (!Asset_FileExists(file)) return false;
  if (!s_Sprites[size_t(i)]) s_Sprites[size_t(i)] = std::make_unique<CSprite>();
  bool ok = s_Sprites[size_t(i)]->LoadFromFile(file, imageCount, precise, removeBack, smooth, preload, xo, yo,
                                               !removeBack);
  // Runs whether or not the load worked, because the load may have cleared name and index before
  // failing.
  NameIt(i);
  Refresh(i);
  return ok;
}

int32_t Sprite_AddAlpha(const char* file, int32_t imageCount, bool precise, bool preload, int32_t xo, int32_t yo) {
  if (!file || !Asset_FileExists(file)) return -1;
  int32_t i = AppendSlot();
  // With keepAlpha true, LoadStrip skips background removal, so the true for removeBack only marks
  // the sprite as transparent.
  if (!s_Sprites[size_t(i)]->LoadFromFile(file, imageCount, precise, true, false, preload, xo, yo, true)) {
    DropLastSlot();
    return -1;
  }
  NameIt(i);
  return i;
}

bool Sprite_ReplaceAlpha(int32_t i, const char* file, int32_t imageCount, bool precise, bool preload, int32_t xo,
                         int32_t yo) {
  if (i < 0 || i >= Sprite_Number() || !file || !Asset_FileExists(file)) return false;
  if (!s_Sprites[size_t(i)]) s_Sprites[size_t(i)] = std::make_unique<CSprite>();
  // Same flags as in Sprite_AddAlpha: the file's alpha is used and removeBack only sets the
  // transparent flag.
  bool ok = s_Sprites[size_t(i)]->LoadFromFile(file, imageCount, precise, true, false, preload, xo, yo, true);
  NameIt(i);
  Refresh(i);
  return ok;
}

int32_t Sprite_Duplicate(int32_t src) {
  if (!Sprite_Exists(src)) return -1;
  int32_t i = AppendSlot();
  // Named before the copy, which is fine because Assign carries name and index across its Clear.
  NameIt(i);
  CSprite* s = s_Sprites[size_t(i)].get();
  s->Assign(s_Sprites[size_t(src)].get());
  // A source that lives on game-data pages gives a copy without frames. Its pixels are read back
  // here, so the duplicate has images of its own that can be edited or merged.
  if (s->frames.empty() && s->ReadFramesFromTextures()) {
    // The entries are saved by value because their sizes are needed after the list is cleared, and
    // it must be cleared for own textures and entries to be made.
    std::vector<TPageEntry> kept;
    for (TPageEntry* e : s->entries) kept.push_back(e ? *e : TPageEntry{});
    s->entries.clear();
    s->CreateTexturesFromImages();
    s->MakeOwnTextureEntries();
    for (size_t k = 0; k < s->ownedEntries.size() && k < kept.size(); ++k) {
      // Frames read from a reduced page are smaller than the sprite, so the logical sizes are
      // scaled back up. With w 64, cropWidth 128 and oWidth 256 the ratio is 2 and the frame is
      // 128 wide; cropWidth and oWidth become 256 while w stays 128.
      int32_t ratio = kept[k].w > 0 ? kept[k].cropWidth / kept[k].w : 1;
      TPageEntry* e = s->ownedEntries[k].get();
      e->cropWidth = e->oWidth = int16_t(e->cropWidth * ratio);
      e->cropHeight = e->oHeight = int16_t(e->cropHeight * ratio);
    }
  }
  return i;
}

bool Sprite_Assign(int32_t dst, int32_t src) {
  if (src < 0 || src >= Sprite_Number()) return false;
  if (!Sprite_Exists(src) && (dst < 0 || dst >= Sprite_Number())) return false;
  if (dst < 0 || dst >= Sprite_Number()) return false;
  // The target slot must exist but may be empty; Assign needs a sprite to copy into.
  if (!s_Sprites[size_t(dst)]) s_Sprites[size_t(dst)] = std::make_unique<CSprite>();
  s_Sprites[size_t(dst)]->Assign(Sprite_Data(src));
  NameIt(dst);
  return true;
}

bool Sprite_Delete(int32_t i) {
  if (!Sprite_Exists(i)) return false;
  // The slot itself stays, so the indices of other sprites do not shift.
  s_Sprites[size_t(i)].reset();
  auto it = s_NameMap.find(s_Names[size_t(i)]);
  // Another slot may have taken over the name. If 3 and 8 share one and the map says 8, deleting 3
  // must leave the entry alone.
  if (it != s_NameMap.end() && it->second == i) s_NameMap.erase(it);
  s_Names[size_t(i)].clear();
  return true;
}
