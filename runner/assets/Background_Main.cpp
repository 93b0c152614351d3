// Background records, backgrounds made at run time, and the background table.
#include "runner/assets/Background_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/TBitmap.h"

namespace {
// Never destroyed: backgrounds free their textures, which must not happen during static destruction.
std::vector<std::unique_ptr<CBackground>>& s_Backgrounds = *new std::vector<std::unique_ptr<CBackground>>;
// Indexed like s_Backgrounds: Background_Load sizes both vectors together and
// Background_AppendSlot pushes one element onto each, so a background's index also finds its name.
std::vector<std::string> s_Names;
}  // namespace

CBackground::CBackground() { Clear(); }
// Clear hands the texture back through textureFree, so that service must still work whenever a
// background dies.
CBackground::~CBackground() { Clear(); }

// An id of -1 stands for no texture. Setting it after the free keeps a second call, such as
// CreateTexture after Clear, from freeing the same id twice.
void CBackground::FreeTexture() {
  if (textureId >= 0 && g_AssetServices.textureFree) g_AssetServices.textureFree(textureId);
  textureId = -1;
}

// Only an entry made by MakeOwnTextureEntry is deleted here. A game-data entry lies inside the
// loaded form, so its pointer is just dropped.
void CBackground::FreeEntry() {
  ownedEntry_.reset();
  entry = nullptr;
  ownsEntry = false;
}

// Brings the object back to its freshly made state. The loading and creating methods call it first
// and set their flags afterwards, since it resets those too. tileData is only dropped, because it
// points into the form.
void CBackground::Clear() {
  image.reset();
  width = height = 0;
  transparent = smooth = preload = false;
  FreeEntry();
  FreeTexture();
  for (int32_t& w : tileWords) w = 0;
  tileData = nullptr;
}

bool CBackground::LoadFromChunk(FormView& f, uint64_t r, bool version2) {
  Clear();
  f.Claim(r, 20, "a background record");
  transparent = f.U32(r + 4) != 0;
  smooth = f.U32(r + 8) != 0;
  preload = f.U32(r + 12) != 0;
  // The entry is used in place, not copied, so the form's memory must outlive the background.
  // Without an entry the width and height stay 0 from Clear.
  entry = reinterpret_cast<TPageEntry*>(f.Record(f.U32(r + 16), 22, 2, "a texture-page item"));
  if (entry) {
    width = entry->oWidth;
    height = entry->oHeight;
  }
  // The word at offset 20 lies behind the 20 bytes claimed above and is read only for version 2
  // data. A value below 2 leaves the tile words at 0 and tileData null.
  if (version2 && f.U32(r + 20) >= 2) {
    for (int i = 0; i < 6; ++i) tileWords[i] = f.I32(r + 24 + 4 * uint64_t(i));
    // The first six words come from offsets 24 to 44 and the seventh from 48. Offset 52 is passed
    // over, so the last two come from 56 and 60, and the data behind them starts at 64.
    tileWords[6] = f.I32(r + 48);
    tileWords[7] = f.I32(r + 56);
    tileWords[8] = f.I32(r + 60);
    f.Need(r + 64, 0, "tile-set data");
    tileData = f.base + r + 64;
  }
  return true;
}

// Replaces the texture with one made from the image. A background read from game data has no
// image, so it ends with textureId -1 and goes on drawing on its page entry's texture page.
void CBackground::CreateTexture() {
  FreeTexture();
  if (!image || !g_AssetServices.textureFromBitmap) return;
  textureId = g_AssetServices.textureFromBitmap(image.get());
  if (textureId >= 0 && preload && g_AssetServices.texturePreload) g_AssetServices.texturePreload(textureId);
}

// Describes the whole image as one page entry. Call it after CreateTexture, because the entry
// stores the textureId of that moment: a 64 by 32 image on texture 5 gives {0, 0, 64, 32, 0, 0,
// 64, 32, 64, 32, 5}.
void CBackground::MakeOwnTextureEntry() {
  if (entry && !ownsEntry) return;  // a game-data entry is kept
  FreeEntry();
  if (!image) return;
  int16_t w = int16_t(image->GetWidth()), h = int16_t(image->GetHeight());
  ownedEntry_ = std::make_unique<TPageEntry>(TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(textureId)});
  entry = ownedEntry_.get();
  ownsEntry = true;
}

// The self check matters because Clear would wipe the source before it is copied. The image is
// copied in full and gets its own texture, so the two backgrounds can change apart.
void CBackground::Assign(const CBackground* s) {
  if (!s || s == this) return;
  Clear();
  width = s->width;
  height = s->height;
  transparent = s->transparent;
  smooth = s->smooth;
  preload = s->preload;
  // A game-data entry can be shared, as neither background deletes it. An entry the source owns
  // dies with the source, so the copy has to make its own.
  bool shared = s->entry && !s->ownsEntry;
  if (shared) entry = s->entry;
  if (s->image) image = std::make_unique<CBitmap32>(*s->image);
  CreateTexture();
  if (!shared) MakeOwnTextureEntry();
}

bool CBackground::ReadFromTexture() {
  if (image || !entry || !g_AssetServices.textureRead) return false;
  const TPageEntry e = *entry;
  std::vector<uint32_t> px;
  // The copy loop below reads w times h pixels, so a shorter result is refused before anything in
  // the background has changed.
  if (!g_AssetServices.textureRead(e.tp, e.x, e.y, e.w, e.h, px) || px.size() < size_t(e.w) * size_t(e.h)) return false;
  // The page may hold the picture scaled down. With cropWidth 256 and w 128 the ratio is 2, and an
  // oWidth of 256 gives an image 128 wide. The lower limit of 1 keeps the divisions below from
  // dividing by 0.
  int32_t ratio = e.w > 0 ? std::max(e.cropWidth / e.w, 1) : 1;
  int32_t ow = e.oWidth / ratio, oh = e.oHeight / ratio;
  std::vector<uint32_t> out(size_t(std::max(ow, 0)) * size_t(std::max(oh, 0)), 0);
  // Puts the cropped pixels back at their place in the full picture: with xOffset 8 and ratio 2,
  // the first column lands in column 4. Pixels outside the picture are dropped, and places the
  // page does not cover stay 0.
  for (int32_t y = 0; y < e.h; ++y)
    for (int32_t x = 0; x < e.w; ++x) {
      int32_t tx = e.xOffset / ratio + x, ty = e.yOffset / ratio + y;
      if (tx >= 0 && ty >= 0 && tx < ow && ty < oh) out[size_t(ty) * size_t(ow) + size_t(tx)] = px[size_t(y) * size_t(e.w) + size_t(x)];
    }
  image.reset(CBitmap32::FromARGB(out.data(), ow, oh));
  entry = nullptr;  // stop sharing the game-data entry
  CreateTexture();
  // Works only because entry was set to null above; with the game-data entry still in place this
  // call would return at once.
  MakeOwnTextureEntry();
  // The new entry has the size of the scaled-down image. Multiplying the crop and original sizes
  // by the ratio, 128 by 2 in the example above, brings the logical size back to 256 while w and h
  // stay at 128.
  if (entry) {
    entry->cropWidth = entry->oWidth = int16_t(entry->cropWidth * ratio);
    entry->cropHeight = entry->oHeight = int16_t(entry->cropHeight * ratio);
  }
  return true;
}

void CBackground::CreateFromScreen(IBitmap* img, bool removeBack, bool smoothEdges, bool preloadFlag, bool keepAlpha) {
  Clear();
  transparent = removeBack;
  smooth = smoothEdges;
  preload = preloadFlag;
  width = img ? img->GetWidth() : 0;
  height = img ? img->GetHeight() : 0;
  int maxSize = g_AssetServices.maxTextureSize ? g_AssetServices.maxTextureSize() : 0;
  // A limit of 0 means that none is known. With a limit of 4096, a 5000 by 100 picture becomes a
  // plain 4096 by 100 one: the source pixels are not scaled or cut.
  if (maxSize > 0 && (width > maxSize || height > maxSize)) {
    Loader_Log(0, "Error creating background: image width or height exceeds maximum texture size of %d\n", maxSize);
    width = std::min(width, maxSize);
    height = std::min(height, maxSize);
    image.reset(CBitmap32::CBitmap32Filled(width, height, 0x0000FF));  // opaque red
  } else {
    image.reset(CBitmap32::CBitmap32FromImageAlpha(img, removeBack, smoothEdges, keepAlpha));
  }
  CreateTexture();
  MakeOwnTextureEntry();
}

void CBackground::CreateColour(int32_t w, int32_t h, int32_t colour, bool preloadFlag) {
  Clear();
  width = w;
  height = h;
  // Has to be set before CreateTexture, which reads it to decide whether to preload the new
  // texture.
  preload = preloadFlag;
  image.reset(CBitmap32::CBitmap32Filled(w, h, uint32_t(colour)));
  // A size below 1 counts as 1, like the image's.
  width = image->GetWidth();
  height = image->GetHeight();
  CreateTexture();
  MakeOwnTextureEntry();
}

void CBackground::CreateGradient(int32_t w, int32_t h, int32_t c1, int32_t c2, int32_t kind, bool preloadFlag) {
  Clear();
  width = w;
  height = h;
  preload = preloadFlag;
  image.reset(CBitmap32::CBitmap32Gradient(w, h, uint32_t(c1), uint32_t(c2), kind));
  width = image->GetWidth();
  height = image->GetHeight();
  CreateTexture();
  MakeOwnTextureEntry();
}

// Both backgrounds need pixels in memory. One that still shares a game-data entry has none until
// ReadFromTexture has run, as Background_Duplicate does for its copy.
void CBackground::SetAlphaFromBackground(const CBackground* s) {
  if (!s || !image || !s->image) {
    Loader_Log(0, "Both bitmaps need to be duplicated first\n");
    return;
  }
  image->SetAlphaFrom(*s->image);
  // The old texture was made from the pixels before the change, so it is replaced, and the own
  // entry is rebuilt to carry the new id.
  CreateTexture();
  MakeOwnTextureEntry();
}

bool CBackground::LoadFromFile(const std::string& path, bool removeBack, bool smoothEdges, bool preloadFlag,
                               bool keepAlpha) {
  std::vector<uint8_t> data;
  bool read = Asset_ReadFile(path, data);
  FreeTexture();
  if (read) LoadFromData(path.c_str(), data.data(), data.size(), removeBack, smoothEdges, preloadFlag, keepAlpha);
  return true;
}

bool CBackground::LoadFromData(const char* name, const uint8_t* d, size_t n, bool removeBack, bool smoothEdges,
                               bool preloadFlag, bool keepAlpha) {
  if (DecodeData(d, n, removeBack, smoothEdges, preloadFlag, keepAlpha)) return true;
  Loader_Log(0, "Failed to decode background data in %s\n", name ? name : "");
  return false;
}

// Picks the decoder by the first bytes of the data, not by a file name. The background is touched
// only once pixels have been decoded, so a false result leaves the old picture as it was.
bool CBackground::DecodeData(const uint8_t* d, size_t n, bool removeBack, bool smoothEdges, bool preloadFlag,
                             bool keepAlpha) {
  int w = 0, h = 0;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    if (uint32_t* px = JPEG_Decode(d, n, &w, &h)) {
      bool ok = LoadFromPixels(px, w, h, removeBack, smoothEdges, preloadFlag, keepAlpha);
      Image_FreePixels(px);
      return ok;
    }
  }
  // The four letters cover both GIF87a and GIF89a.
  if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0) {
    if (uint32_t* px = GIF_Decode(d, n, &w, &h)) {
      bool ok = LoadFromPixels(px, w, h, removeBack, smoothEdges, preloadFlag, keepAlpha);
      Image_FreePixels(px);
      return ok;
    }
  }
  if (n >= 4 && d[0] == 0x89 && std::memcmp(d + 1, "PNG", 3) == 0) {
    uint32_t* px = ReadPNG_FromMemory(d, n, &w, &h, false);
    if (px) {
      // The pixels are copied out before ReadPNG_Free, and px is not used after it. The failing
      // path below calls ReadPNG_Free as well.
      std::vector<uint32_t> copy(px, px + size_t(w) * size_t(h));
      ReadPNG_Free();
      return LoadFromPixels(copy.data(), w, h, removeBack, smoothEdges, preloadFlag, keepAlpha);
    }
    ReadPNG_Free();
  }
  return false;
}

bool CBackground::LoadFromPixels(const uint32_t* pixels, int w, int h, bool removeBack, bool smoothEdges,
                                 bool preloadFlag, bool keepAlpha) {
  // Declared before the frame so that it is destroyed after it. CreateFromScreen makes its own
  // bitmap from frame 0, and both helpers go when this method returns.
  std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(pixels, w, h));
  std::unique_ptr<TBitmap> first(loader->GetFrame(0));
  CreateFromScreen(first.get(), removeBack, smoothEdges, preloadFlag, keepAlpha);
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
    // An empty item keeps its slot, so the indexes behind it do not shift: in a list of A,
    // nothing, B, the last is still background 2 and Background_Exists(1) is false.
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
void Background_FreeAll() { s_Backgrounds.clear(); }

// Backgrounds without an image pass through unchanged apart from a freed texture, as
// MakeOwnTextureEntry keeps their game-data entry.
void Background_InitTextures() {
  for (auto& b : s_Backgrounds)
    if (b) {
      b->CreateTexture();
      b->MakeOwnTextureEntry();
    }
}

// Counts slots, deleted and empty ones included, so a loop over it must ask Background_Exists for
// each index.
int32_t Background_Number() { return int32_t(s_Backgrounds.size()); }
bool Background_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Backgrounds.size()) && s_Backgrounds[size_t(i)]; }
const char* Background_Name(int32_t i) { return Background_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
CBackground* Background_Data(int32_t i) { return Background_Exists(i) ? s_Backgrounds[size_t(i)].get() : nullptr; }
// The match is case-sensitive and the lowest index wins. Empty slots are passed over.
int32_t Background_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Backgrounds.size(); ++i)
    if (s_Backgrounds[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}

void Background_AppendSlot() {
  char name[256];
  // The size before the push is the index of the new slot: with 5 slots the new one is
  // __newbackground5 at index 5.
  std::snprintf(name, sizeof name, "__newbackground%d", int(s_Backgrounds.size()));
  s_Backgrounds.push_back(std::make_unique<CBackground>());
  s_Names.emplace_back(name);
}

int32_t Background_New() {
  Background_AppendSlot();
  return Background_Number() - 1;
}

namespace {
// The image of a background downloaded from a URL.
struct BackgroundImageRequest : AssetImageRequest {
  bool removeBack = false, smooth = false, preload = false;
  void Loaded(const char* url, int32_t httpStatus, const uint8_t* data, size_t size) override {
    // The table may have changed while the download ran, so the slot is looked up again by index
    // rather than through a kept pointer.
    if (httpStatus != 200 || size == 0 || index >= Background_Number() || !s_Backgrounds[size_t(index)]) return;
    if (!s_Backgrounds[size_t(index)]->DecodeData(data, size, removeBack, smooth, preload, !removeBack))
      Loader_Log(0, "Failed to decode data in Sprite_Add %s\n", url);
  }
};

void RequestBackgroundImage(int32_t i, const char* url, bool removeBack, bool smooth, bool preload) {
  auto* r = new BackgroundImageRequest;
  r->index = i;
  r->removeBack = removeBack;
  r->smooth = smooth;
  r->preload = preload;
  g_AssetServices.imageRequest(url, r);
}
}  // namespace

// A URL gives back an index at once, with an empty background behind it until Loaded decodes the
// data. The checks come before Background_New, so a missing file or service uses up no slot.
int32_t Background_Add(const char* file, bool removeBack, bool smooth, bool preload) {
  if (!file || !*file) return -1;
  if (Asset_IsUrl(file)) {
    if (!g_AssetServices.imageRequest) {
      Loader_Log(0, "Background_Add: loading from a URL is not available: %s\n", file);
      return -1;
    }
    int32_t i = Background_New();
    RequestBackgroundImage(i, file, removeBack, smooth, preload);
    return i;
  }
  if (!Asset_FileExists(file)) return -1;
  int32_t i = Background_New();
  s_Backgrounds[size_t(i)]->LoadFromFile(file, removeBack, smooth, preload, !removeBack);
  return i;
}

bool Background_Replace(int32_t i, const char* file, bool removeBack, bool smooth, bool preload) {
  if (i < 0 || i >= Background_Number() || !file) return false;
  if (Asset_IsUrl(file)) {
    if (!g_AssetServices.imageRequest) {
      Loader_Log(0, "Background_Replace: loading from a URL is not available: %s\n", file);
      return false;
    }
    // A deleted slot gets a new background now, because Loaded ignores a download whose slot is
    // empty.
    if (!s_Backgrounds[size_t(i)]) s_Backgrounds[size_t(i)] = std::make_unique<CBackground>();
    RequestBackgroundImage(i, file, removeBack, smooth, preload);
    // The old picture stays until the download arrives, so false here tells that nothing has been
    // replaced yet.
    return false;
  }
  if (!Asset_FileExists(file)) return false;
  if (!s_Backgrounds[size_t(i)]) s_Backgrounds[size_t(i)] = std::make_unique<CBackground>();
  return s_Backgrounds[size_t(i)]->LoadFromFile(file, removeBack, smooth, preload, !removeBack);
}

int32_t Background_Duplicate(int32_t src) {
  if (!Background_Exists(src)) return -1;
  int32_t i = Background_New();
  // Taken after Background_New, which may move the table. Assign shares a game-data entry, and
  // ReadFromTexture then turns that into an image of the copy's own; for a copy that already has
  // an image it does nothing.
  CBackground* b = s_Backgrounds[size_t(i)].get();
  b->Assign(s_Backgrounds[size_t(src)].get());
  b->ReadFromTexture();
  return i;
}

bool Background_Assign(int32_t dst, int32_t src) {
  if (src < 0 || src >= Background_Number()) return false;
  if (dst < 0 || dst >= Background_Number()) return false;
  if (!s_Backgrounds[size_t(dst)]) s_Backgrounds[size_t(dst)] = std::make_unique<CBackground>();
  // An empty source slot gives null, which Assign ignores, so the destination keeps what it had.
  s_Backgrounds[size_t(dst)]->Assign(Background_Data(src));
  return true;
}

// The slot stays in the table, so other indexes keep their meaning. Background_New only appends
// and does not fill it again.
bool Background_Delete(int32_t i) {
  if (!Background_Exists(i)) return false;
  s_Backgrounds[size_t(i)].reset();
  s_Names[size_t(i)].clear();
  return true;
}
