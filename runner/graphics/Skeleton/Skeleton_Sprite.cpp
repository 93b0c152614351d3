// CSkeletonSprite: loading a sprite's skeleton from its record or from files, atlas page textures, and drawing.
#include <cstring>
#include <memory>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/graphics_api/ImageDecoders.h"

namespace {

// The page image of a sprite record while its atlas is made (null: pages come from files).
struct PageImage {
  // Borrowed pointer into the caller's record, not a copy, so it must not be read after the load
  // that set it.
  const uint8_t* data = nullptr;
  size_t size = 0;
  int32_t width = 0, height = 0;
};
// LoadFromData sets this just before LoadParts and clears it just after;
// Skeleton_CreatePageTexture reads it to choose between the record's image and a file.
PageImage s_PageImage;
// True only while Free disposes its atlas. At other times disposing a page drops the texture
// handle without freeing the texture.
bool s_FreePageTextures = false;

// Decodes a PNG and makes a texture of it, returning -1 when decoding fails. The pixels belong to
// the decoder, so ReadPNG_Free comes after the texture is created and also on the failure path.
int32_t TextureFromPng(const uint8_t* data, size_t size, int* w, int* h) {
  uint32_t* px = ReadPNG_FromMemory(data, size, w, h, false);
  if (!px) {
    ReadPNG_Free();
    return -1;
  }
  // Four bytes a pixel: a 256 × 128 page passes 131072. The casts make the product size_t, so
  // large pages do not overflow int.
  int32_t id = GR_Texture_Create(*w, *h, reinterpret_cast<const uint8_t*>(px), size_t(*w) * size_t(*h) * 4);
  ReadPNG_Free();
  return id;
}

}  // namespace

// Without version2 the rate is the current room's speed, or 30 when there is no room; otherwise
// the timing source gives it.
int32_t Skeleton_Fps() {
  if (!g_Header.version2) {
    CRoom* room = g_GR_CurrentRoom ? g_GR_CurrentRoom() : nullptr;
    return room ? room->GetSpeed() : 30;
  }
  return g_TimingSource.GetWholeFPS();
}

// Fills in a page's texture handle and size, from the record's image if one is set and otherwise
// from the file at path.
void Skeleton_CreatePageTexture(spAtlasPage* page, const char* path) {
  int w = 0, h = 0;
  if (s_PageImage.data) {
    page->rendererObject = TextureFromPng(s_PageImage.data, s_PageImage.size, &w, &h);
    // The size comes from the record, not from the decoded PNG, and is set even if decoding gave
    // -1.
    page->width = s_PageImage.width;
    page->height = s_PageImage.height;
    return;
  }
  std::vector<uint8_t> file;
  if (!Asset_ReadFile(path ? path : "", file)) {
    SpineErrorHook((std::string("atlas page image not found: ") + (path ? path : "")).c_str());
    return;
  }
  page->rendererObject = TextureFromPng(file.data(), file.size(), &w, &h);
  // A file that cannot be decoded leaves the page size as it was and the handle at -1.
  if (page->rendererObject >= 0) {
    page->width = w;
    page->height = h;
  }
}

void Skeleton_DisposePageTexture(spAtlasPage* page) {
  if (s_FreePageTextures && page->rendererObject >= 0) GR_Texture_Free(page->rendererObject);
  // The reset handle keeps a second dispose from freeing the same texture twice.
  page->rendererObject = -1;
}

// Builds atlas, JSON reader and skeleton data in that order, because the reader looks up its
// regions in the atlas. A failure leaves the later members null, as the callers run Free first,
// and whatever was made stays for the next Free.
void CSkeletonSprite::LoadParts(const char* atlasText, int32_t atlasLength, const char* folder, const char* jsonText,
                                bool log) {
  atlas = spAtlas_create(atlasText, atlasLength, folder, nullptr);
  if (!atlas) return;
  if (log) {
    const spAtlasRegion* r = atlas->regions.empty() ? nullptr : atlas->regions[0].get();
    const spAtlasPage* p = atlas->pages.empty() ? nullptr : atlas->pages[0].get();
    DebugConsole("First region name: %s, x: %d, y: %d\n", r ? r->name.c_str() : "", r ? r->x : 0, r ? r->y : 0);
    DebugConsole("First page name: %s, size: %d, %d\n", p ? p->name.c_str() : "", p ? p->width : 0,
                 p ? p->height : 0);
  }
  json = spSkeletonJson_create(atlas);
  data = spSkeletonJson_readSkeletonData(json, jsonText);
  if (!log) return;
  if (data)
    DebugConsole("Default skin name: %s\n", data->defaultSkin ? data->defaultSkin->name.c_str() : "");
  else
    DebugConsole("Error: %s\n", json->error.c_str());
}

// The block holds the JSON, the atlas text and the PNG back to back: with lengths 1000 and 200 the
// atlas starts at byte 1000 and the image at 1200. The result is this even when nothing could be
// loaded.
CSkeletonSprite* CSkeletonSprite::LoadFromData(const uint8_t* block, int32_t jsonLength, int32_t atlasLength,
                                               int32_t imageSize, int32_t pageWidth, int32_t pageHeight) {
  Free();
  if (!block || jsonLength < 0 || atlasLength < 0 || imageSize < 0) return this;
  // The texts are copied so that unscrambling leaves the caller's block untouched, and so that
  // c_str gives the parsers a terminating zero that the block need not have.
  std::string jsonText(reinterpret_cast<const char*>(block), size_t(jsonLength));
  std::string atlasText(reinterpret_cast<const char*>(block) + jsonLength, size_t(atlasLength));
  // Each call starts again from the seed, so the two texts must be unscrambled separately and not
  // as one run.
  Skeleton_ScrambleText(reinterpret_cast<uint8_t*>(jsonText.data()), jsonText.size(), false);
  Skeleton_ScrambleText(reinterpret_cast<uint8_t*>(atlasText.data()), atlasText.size(), false);
  s_PageImage = {block + jsonLength + atlasLength, size_t(imageSize), pageWidth, pageHeight};
  LoadParts(atlasText.c_str(), atlasLength, "", jsonText.c_str(), false);
  // Cleared so that a later load from files does not pick up this record's image.
  s_PageImage = {};
  return this;
}

// Only folder and base name of the path count: "spr/hero.png" reads "spr/hero.atlas" and
// "spr/hero.json". A path without a slash, or a missing file, leaves the sprite empty, since the
// old skeleton is already freed.
CSkeletonSprite* CSkeletonSprite::LoadFromFile(const std::string& path) {
  Free();
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return this;
  std::string folder = path.substr(0, slash + 1), base = path.substr(slash + 1);
  // The dot is sought in the base name alone, so one in a folder name does no harm; "hero.v2.json"
  // becomes "hero.v2".
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  s_PageImage = {};
  std::vector<uint8_t> atlasFile, jsonFile;
  if (!Asset_ReadFile(folder + base + ".atlas", atlasFile) || !Asset_ReadFile(folder + base + ".json", jsonFile))
    return this;
  std::string jsonText(jsonFile.begin(), jsonFile.end());
  std::string atlasText(atlasFile.begin(), atlasFile.end());
  // Page images named in the atlas lie beside it.
  LoadParts(atlasText.c_str(), int32_t(atlasText.size()), folder.c_str(), jsonText.c_str(), true);
  return this;
}

// The atlas goes last because the skeleton data and the reader were built on it. Nulling the
// pointers makes a repeated call harmless.
void CSkeletonSprite::Free() {
  if (data) spSkeletonData_dispose(data);
  if (json) spSkeletonJson_dispose(json);
  if (atlas) {
    s_FreePageTextures = true;
    spAtlas_dispose(atlas);
    s_FreePageTextures = false;
  }
  data = nullptr;
  json = nullptr;
  atlas = nullptr;
}

// ---------------------------------------------------------------- drawing

void CSkeletonSprite::Draw(int32_t frame, float x, float y, float xs, float ys, float angle, int32_t colour,
                           float alpha) {
  if (!IsValid()) return;
  // The direction is a setting shared by all bones, so it is set before a pose is computed.
  spBone_setYDown(1);
  CInstance* inst = g_GR_DrawingInstance;
  auto* own = inst ? static_cast<CSkeletonInstance*>(inst->skeleton) : nullptr;
  // The instance's skeleton serves only if it was built from this sprite's data; otherwise its
  // bones and slots would belong to another skeleton.
  if (own && own->skeleton && own->data == data) {
    own->Apply(frame, x, y, xs, ys, angle, inst);
    own->DrawSlots(colour, alpha);
    if (own->drawCollision) own->DrawBoxes();
    return;
  }
  DrawWithAnimation(nullptr, nullptr, frame, x, y, xs, ys, angle, colour, alpha, nullptr);
}

// Draws with the instance's own skeleton if it matches this sprite, and then the chosen animation
// and skin stay set on it. Otherwise a temporary one is built for this call.
void CSkeletonSprite::DrawWithAnimation(const char* animation, const char* skin, int32_t frame, float x, float y,
                                        float xs, float ys, float angle, int32_t colour, float alpha,
                                        CInstance* instance) {
  if (!IsValid()) return;
  spBone_setYDown(1);
  auto* own = instance ? static_cast<CSkeletonInstance*>(instance->skeleton) : nullptr;
  std::unique_ptr<CSkeletonInstance> temp;
  CSkeletonInstance* si = own && own->data == data ? own : nullptr;
  if (!si) {
    temp = std::make_unique<CSkeletonInstance>();
    temp->Init(data);
    si = temp.get();
  }
  if (animation) {
    const char* current = si->GetAnimationName(0);
    // The track is set only when the name changes, so repeated draws leave a running animation
    // alone. No current animation counts as an empty name.
    if (std::strcmp(animation, current ? current : "") != 0) si->SetAnimationTrack0(animation);
  } else {
    si->SetAnimationTrack0(nullptr);
  }
  if (skin) {
    if (std::strcmp(skin, si->GetSkinName()) != 0) si->SetSkin(skin);
  } else {
    si->SetSkin(nullptr);
  }
  si->Apply(frame, x, y, xs, ys, angle, nullptr);
  si->DrawSlots(colour, alpha);
}

namespace {
// A temporary pose with the named (or first) animation and the named (or default) skin in set-up pose.
std::unique_ptr<CSkeletonInstance> TemporaryPose(spSkeletonData* data, const CSkeletonInstance* source,
                                                 const char* animation, const char* skin) {
  auto si = std::make_unique<CSkeletonInstance>();
  // Working on a copy leaves the source instance's own animation and skin unchanged.
  if (source)
    si->Copy(*source);
  else
    si->Init(data);
  si->SetAnimationTrack0(animation && *animation ? animation : nullptr);
  si->SetSkin(skin && *skin ? skin : nullptr);
  return si;
}
}  // namespace

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xs,
                               float ys, float angle, int32_t colour, float alpha) {
  if (!IsValid()) return;
  spBone_setYDown(1);
  auto si = TemporaryPose(data, nullptr, animation, skin);
  float duration = si->animation ? si->animation->duration : 0;
  // Time becomes the nearest frame: 0.5 s of a 2 s animation with 60 frames gives 15. No
  // animation, or one of zero length, gives frame 0.
  int32_t frame = duration > 0 ? int32_t(time / duration * float(si->GetFrameCount(0)) + 0.5f) : 0;
  si->Apply(frame, x, y, xs, ys, angle, nullptr);
  si->DrawSlots(colour, alpha);
}

// Poses a copy of the source with another animation, then dresses it in the attachments the source
// shows now.
void CSkeletonSprite::DrawFromInstance(const CSkeletonInstance* source, const char* animation, const char* skin,
                                       float frame, float x, float y, float xs, float ys, float angle, int32_t colour,
                                       float alpha) {
  if (!IsValid() || !source || !source->skeleton) return;
  spBone_setYDown(1);
  auto si = TemporaryPose(data, source, animation, skin);
  si->Apply(int32_t(frame), x, y, xs, ys, angle, nullptr);
  // This runs after Apply, since an animation may switch attachments itself. An empty source slot
  // passes null for its name.
  for (const auto& slot : source->skeleton->slots) {
    const char* name = slot->attachment ? slot->attachment->name.c_str() : nullptr;
    si->SetAttachment(slot->data->name.c_str(), name, true);
  }
  si->DrawSlots(colour, alpha);
}

void CSkeletonSprite::DrawCollision(const char* animation, int32_t frame, float x, float y, float xs, float ys,
                                    float angle, int32_t) {
  if (!IsValid()) return;
  spBone_setYDown(1);
  // A fresh pose is used, so the drawing instance's state plays no part; only the boxes are drawn,
  // not the slots.
  auto si = std::make_unique<CSkeletonInstance>();
  si->Init(data);
  si->SetAnimationTrack0(animation && *animation ? animation : nullptr);
  si->Apply(frame, x, y, xs, ys, angle, nullptr);
  si->DrawBoxes();
}
