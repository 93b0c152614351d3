// Sprite frames made at run time: images from files and screens, merging, copying, textures and own entries.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/TBitmap.h"

namespace {
// Drops the message when the host has installed no showErrorTrace hook, so callers can report
// without testing for it.
void ReportError(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

// Compares the last five characters without regard to case, so "hero.JSON" matches. The length
// test comes first because size() - 5 would wrap round for a shorter path.
bool EndsWithJson(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 5);
  // The cast matters: tolower on a negative char, as bytes above 127 are where char is signed, is
  // undefined.
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".json";
}

// A new frame image from an image: its own alpha kept when asked, else background removal and smoothing.
std::unique_ptr<CBitmap32> FrameFrom(IBitmap* image, bool removeBack, bool smooth, bool keepAlpha) {
  return std::unique_ptr<CBitmap32>(CBitmap32::CBitmap32FromImageAlpha(image, removeBack, smooth, keepAlpha));
}
}  // namespace

// Ids become -1 but the list keeps its length, so a second call frees nothing twice.
void CSprite::FreeTextures() {
  for (int32_t& id : textures) {
    if (id >= 0 && g_AssetServices.textureFree) g_AssetServices.textureFree(id);
    id = -1;
  }
}

// Leaves textures parallel to frames: a missing frame image or a missing hook still adds -1, so
// index i means the same frame in both lists.
void CSprite::CreateTexturesFromImages() {
  FreeTextures();
  textures.clear();
  // A sprite that draws from game-data entries needs no textures of its own. The return comes
  // after the freeing, so such a sprite ends with an empty list.
  if (UsesDataEntries()) return;
  for (const auto& f : frames) {
    int32_t id = f && g_AssetServices.textureFromBitmap ? g_AssetServices.textureFromBitmap(f.get()) : -1;
    if (id >= 0 && preload && g_AssetServices.texturePreload) g_AssetServices.texturePreload(id);
    textures.push_back(id);
  }
}

// Acts only on entries this sprite made. Pointers to game-data entries stay, and both lists go
// together because entries points into ownedEntries.
void CSprite::FreeOwnedEntries() {
  if (!ownsTextureEntries) return;
  entries.clear();
  ownedEntries.clear();
  ownsTextureEntries = false;
}

// Run it after CreateTexturesFromImages, because each entry copies its texture id from textures.
// With ids {7, -1}, frame 0 gets an entry for texture 7 and frame 1 an entry with -1. Sprites on
// game-data entries are left alone.
void CSprite::MakeOwnTextureEntries() {
  if (UsesDataEntries()) return;
  FreeOwnedEntries();
  for (size_t i = 0; i < frames.size(); ++i) {
    auto e = std::make_unique<TPageEntry>();
    int16_t w = int16_t(frames[i] ? frames[i]->GetWidth() : 0), h = int16_t(frames[i] ? frames[i]->GetHeight() : 0);
    *e = TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(i < textures.size() ? textures[i] : -1)};
    entries.push_back(e.get());
    ownedEntries.push_back(std::move(e));
  }
  ownsTextureEntries = true;
}

// The frame number is not wrapped here, unlike in GetTexture: outside the frames list the result
// is null. Sprites whose images lie only on game-data pages have no frames and give null too.
TBitmap* CSprite::GetFrameImage(int32_t frame) const {
  if (kind != 0 || frame < 0 || size_t(frame) >= frames.size() || !frames[size_t(frame)]) return nullptr;
  return frames[size_t(frame)]->ToTBitmap();
}

// Last step after any change to the frames list. Textures come first because the entries made next
// store their ids.
void CSprite::AfterNewFrames() {
  CreateTexturesFromImages();
  MakeOwnTextureEntries();
  ComputeBoundingBox();
  BuildMasksFromImages();
}

bool CSprite::LoadFromFile(const std::string& path, int32_t imageCount, bool prec, bool removeBack, bool smoothEdges,
                           bool, int32_t xo, int32_t yo, bool keepAlpha) {
  // A skeleton that fails to load is no error yet: the file then goes on to the image decoders
  // below.
  if (EndsWithJson(path) && g_AssetServices.skeletonFromFile) {
    if (void* skel = g_AssetServices.skeletonFromFile(path.c_str())) {
      // Clear runs only once the new skeleton exists, so a failed skeleton load leaves the old
      // contents in place.
      Clear();
      skeleton = skel;
      kind = 2;
      // A frame number taken modulo this count stays as it is: 12 % 0x7FFFFFFF is 12.
      frameCount = 0x7FFFFFFF;
      return true;
    }
  }
  std::vector<uint8_t> data;
  if (!Asset_ReadFile(path, data)) return false;
  const uint8_t* d = data.data();
  size_t n = data.size();
  // The format is chosen by the leading bytes, not by the extension, and the length is tested
  // before they are read. A file whose JPEG or GIF decoder fails, or with another signature, ends
  // up at the PNG decoder, whose result is final.
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    if (LoadFromJPEG(d, n, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha)) return true;
  } else if (n >= 4 && std::memcmp(d, "GIF8", 4) == 0) {
    if (LoadFromGIF(d, n, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha)) return true;
  }
  return LoadFromPNG(d, n, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha);
}

bool CSprite::LoadFromPNG(const uint8_t* data, size_t size, int32_t imageCount, bool prec, bool removeBack,
                          bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
  int w = 0, h = 0;
  uint32_t* px = ReadPNG_FromMemory(data, size, &w, &h, false);
  if (!px) {
    ReadPNG_Free();
    return false;
  }
  // The pixels belong to the PNG reader until ReadPNG_Free, so they are copied before that call
  // and the copy is used afterwards.
  std::vector<uint32_t> copy(px, px + size_t(w) * size_t(h));
  ReadPNG_Free();
  return LoadFromImage(copy.data(), w, h, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha);
}

bool CSprite::LoadFromJPEG(const uint8_t* data, size_t size, int32_t imageCount, bool prec, bool removeBack,
                           bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
  int w = 0, h = 0;
  uint32_t* px = JPEG_Decode(data, size, &w, &h);
  if (!px) return false;
  bool ok = LoadFromImage(px, w, h, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha);
  // Freed only now because the loader inside LoadFromImage was given this pointer; that loader is
  // gone once the call returns.
  Image_FreePixels(px);
  return ok;
}

bool CSprite::LoadFromGIF(const uint8_t* data, size_t size, int32_t imageCount, bool prec, bool removeBack,
                          bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
  int w = 0, h = 0;
  uint32_t* px = GIF_Decode(data, size, &w, &h);
  if (!px) return false;
  bool ok = LoadFromImage(px, w, h, imageCount, prec, removeBack, smoothEdges, xo, yo, keepAlpha);
  Image_FreePixels(px);
  return ok;
}

bool CSprite::LoadFromImage(const uint32_t* pixels, int32_t w, int32_t h, int32_t imageCount, bool prec,
                            bool removeBack, bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
  std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(pixels, w, h));
  // The decoders give one image per file: always a strip.
  LoadStrip(loader.get(), removeBack, smoothEdges, imageCount, keepAlpha);
  // Set after LoadStrip, which begins with Clear, and before AfterNewFrames, which reads preload
  // when it makes the textures.
  xOrigin = xo;
  yOrigin = yo;
  bboxMode = 0;
  preload = true;
  precise = prec;
  AfterNewFrames();
  return true;
}

void CSprite::LoadStrip(IBitmapLoader* loader, bool removeBack, bool smoothEdges, int32_t imageCount, bool keepAlpha) {
  std::unique_ptr<TBitmap> image(loader ? loader->GetFrame(0) : nullptr);
  Clear();
  transparent = removeBack;
  smooth = smoothEdges;
  frameCount = imageCount;
  if (!image) {
    Loader_Log(0, "CSprite::LoadStrip :: Unable to load sprite data\n");
    return;
  }
  // Keeps the division below from dividing by zero: a count of 0 or less makes the whole image one
  // frame.
  if (frameCount < 1) frameCount = 1;
  // The division rounds down and leftover columns on the right are dropped: 130 pixels in 4 frames
  // give width 32, cut at x = 0, 32, 64 and 96, and the last 2 columns are unused.
  width = image->GetWidth() / frameCount;
  height = image->GetHeight();
  // Alpha, background removal and smoothing are settled once on the whole strip before it is cut.
  // With keepAlpha neither of the other two is applied, though the flags were stored above.
  std::unique_ptr<CBitmap32> whole(keepAlpha ? CBitmap32::CBitmap32FromImageAlpha(image.get(), false, false, true)
                                             : CBitmap32::CBitmap32FromImage(image.get(), removeBack, smoothEdges));
  for (int32_t i = 0; i < frameCount; ++i)
    frames.emplace_back(CBitmap32::CBitmap32Part(*whole, i * width, 0, width, height));
}

void CSprite::CreateFromScreen(IBitmap* image, bool prec, bool removeBack, bool smoothEdges, bool preloadFlag,
                               int32_t xo, int32_t yo, bool keepAlpha) {
  // Name and index tie the sprite to its table slot, so they are carried across Clear.
  const char* keptName = name;
  int32_t keptIndex = index;
  Clear();
  name = keptName;
  index = keptIndex;
  frameCount = 1;
  width = image ? image->GetWidth() : 1;
  height = image ? image->GetHeight() : 1;
  transparent = removeBack;
  smooth = smoothEdges;
  preload = preloadFlag;
  bboxMode = 0;
  precise = prec;
  xOrigin = xo;
  yOrigin = yo;
  frames.push_back(FrameFrom(image, removeBack, smoothEdges, keepAlpha));
  AfterNewFrames();
}

void CSprite::AddFromScreen(IBitmap* image, bool removeBack, bool smoothEdges, bool keepAlpha) {
  // Frames that exist only on game-data pages are read back first; never mixed with new images.
  if (frameCount > 0 && frames.empty() && !ReadFramesFromTextures()) return;
  // The first image decides the sprite's size. Later ones are stretched to it: a 64x48 image added
  // to a 32x32 sprite becomes 32x32.
  if (frameCount <= 0 && image) {
    width = image->GetWidth();
    height = image->GetHeight();
  }
  std::unique_ptr<CBitmap32> f = FrameFrom(image, removeBack, smoothEdges, keepAlpha);
  f->Stretch(width, height);
  // Game-data entries must go before AfterNewFrames, else CreateTexturesFromImages and
  // MakeOwnTextureEntries would both return early and the new frame would have no texture.
  // FreeOwnedEntries covers the other case, entries made by this sprite.
  if (UsesDataEntries()) entries.clear();
  FreeOwnedEntries();
  frames.push_back(std::move(f));
  frameCount = int32_t(frames.size());
  AfterNewFrames();
}

void CSprite::Merge(CSprite* source) {
  if (!source) return;
  if (frameCount <= 0) {
    width = source->width;
    height = source->height;
  }
  // A frame count without frame images means the pictures lie only on texture pages, so there is
  // nothing to append to.
  if (frames.empty() && frameCount > 0) {
    ReportError("sprite_merge() requires the destination sprite to have been duplicated");
    return;
  }
  if (source->frames.empty()) {
    ReportError("sprite_merge() requires the source sprite to have been duplicated");
    return;
  }
  for (const auto& f : source->frames) {
    auto copy = std::make_unique<CBitmap32>(*f);
    copy->Stretch(width, height);
    frames.push_back(std::move(copy));
  }
  frameCount = int32_t(frames.size());
  AfterNewFrames();
}

void CSprite::SetAlphaFromSprite(CSprite* source) {
  if (!source || source->frameCount <= 0) return;
  if (UsesDataEntries() || (frames.empty() && frameCount > 0)) {
    ReportError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    return;
  }
  if (source->UsesDataEntries() || source->frames.empty()) {
    ReportError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    return;
  }
  // Never zero, as an empty source list has returned above. The modulo repeats a shorter source:
  // with 2 source frames, 5 frames here take alpha from 0, 1, 0, 1, 0.
  size_t n = source->frames.size();
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i] && source->frames[i % n]) frames[i]->SetAlphaFrom(*source->frames[i % n]);
  // Only textures and entries are rebuilt; the bounding box and masks stay as they were.
  CreateTexturesFromImages();
  MakeOwnTextureEntries();
}

void CSprite::Assign(const CSprite* s) {
  // Copying onto itself has to stop here, because Clear would wipe the source before it is read.
  if (!s || s->kind != 0 || s == this) return;
  const char* keptName = name;
  int32_t keptIndex = index;
  Clear();
  name = keptName;
  index = keptIndex;
  width = s->width;
  height = s->height;
  bboxLeft = s->bboxLeft; bboxTop = s->bboxTop; bboxRight = s->bboxRight; bboxBottom = s->bboxBottom;
  transparent = s->transparent;
  smooth = s->smooth;
  preload = s->preload;
  bboxMode = s->bboxMode;
  precise = s->precise;
  xOrigin = s->xOrigin;
  yOrigin = s->yOrigin;
  frameCount = s->frameCount;
  radius = s->radius;
  // Game-data entries are shared by pointer, and CreateTexturesFromImages then makes no textures.
  // Otherwise the copy gets its own frames, textures and entries, so neither sprite draws from the
  // other's.
  bool shared = s->UsesDataEntries();
  if (shared) entries = s->entries;
  for (const auto& f : s->frames) frames.push_back(f ? std::make_unique<CBitmap32>(*f) : nullptr);
  CreateTexturesFromImages();
  if (!shared) MakeOwnTextureEntries();
  BuildMasksFromImages();
}

bool CSprite::ReadFramesFromTextures() {
  if (kind != 0) return false;
  frames.clear();
  for (int32_t i = 0; i < frameCount; ++i) {
    const TPageEntry* e = size_t(i) < entries.size() ? entries[size_t(i)] : nullptr;
    if (!e || !g_AssetServices.textureRead) return false;
    std::vector<uint32_t> px;
    if (!g_AssetServices.textureRead(e->tp, e->x, e->y, e->w, e->h, px) || px.size() < size_t(e->w) * size_t(e->h))
      return false;
    // Page images may be stored smaller than the area they stand for. With cropWidth 128 and w 64
    // the ratio is 2, so an oWidth of 256 gives a 128 pixel wide frame and an xOffset of 10
    // becomes 5.
    int32_t ratio = e->w > 0 ? e->cropWidth / e->w : 1;
    // An item stored wider than its crop gives 0, which would break the divisions below.
    if (ratio < 1) ratio = 1;
    int32_t ow = e->oWidth / ratio, oh = e->oHeight / ratio;
    // Starts fully transparent, so the margin trimmed off around the page item stays clear.
    std::vector<uint32_t> out(size_t(std::max(ow, 0)) * size_t(std::max(oh, 0)), 0);
    int32_t dx = e->xOffset / ratio, dy = e->yOffset / ratio;
    for (int32_t y = 0; y < e->h; ++y)
      for (int32_t x = 0; x < e->w; ++x) {
        int32_t tx = dx + x, ty = dy + y;
        // Pixels that the offset puts outside the frame are skipped rather than written past the
        // buffer.
        if (tx >= 0 && ty >= 0 && tx < ow && ty < oh) out[size_t(ty) * size_t(ow) + size_t(tx)] = px[size_t(y) * size_t(e->w) + size_t(x)];
      }
    frames.emplace_back(CBitmap32::FromARGB(out.data(), ow, oh));
  }
  return true;
}
