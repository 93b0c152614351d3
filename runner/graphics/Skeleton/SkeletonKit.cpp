// The skeleton kit's atlas reader, attachments, pose, animation timelines, tracks and bounding boxes.
#include "runner/graphics/Skeleton/SkeletonKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "runner/core/Code/Console.h"

namespace {

// Loads texture atlases, holds skeleton poses, and plays, mixes and hit-tests skeletal animation.
// An atlas supplies regions to attachments, spSkeleton_create builds live bones and slots over an
// spSkeletonData, and spAnimationState drives them from tracks. The order for a frame is
// spAnimationState_update, spAnimationState_apply, spSkeleton_updateWorldTransform, then the
// vertex or bounds calls, since each step reads what the one before wrote. Live objects keep plain
// pointers to data, skins and atlas regions, which must stay alive while in use.
constexpr float kDegRad = 3.14159265358979f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979f;
// One setting for all skeletons, read by UpdateBone when it places a root bone.
int s_YDown = 0;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// "a, b" as two integers; false unless both parse.
bool Pair(const std::string& value, int* a, int* b) {
  // The trailing %c catches leftovers: "4, 5" converts two items and passes, "4, 5 x" converts
  // three and fails.
  char extra = 0;
  return std::sscanf(value.c_str(), " %d , %d %c", a, b, &extra) == 2;
}

// Reports the reason and frees the atlas, so the caller must return at once and not touch the
// atlas or its pages again.
bool AtlasFail(spAtlas* atlas, const std::string& why) {
  SpineErrorHook(("atlas: " + why).c_str());
  spAtlas_dispose(atlas);
  return false;
}

// Turns the pixel rectangle into fractions of the page. A rotated region lies on its side in the
// page, so width and height swap: at 64, 32 with size 32 x 16 on a 256 x 128 page, u2 is (64 + 16)
// / 256 = 0.3125 and v2 is (32 + 32) / 128 = 0.5. The fallback of 1 avoids a division by zero.
void RegionUVs(spAtlasRegion* r) {
  float pw = r->page && r->page->width > 0 ? float(r->page->width) : 1.0f;
  float ph = r->page && r->page->height > 0 ? float(r->page->height) : 1.0f;
  r->u = float(r->x) / pw;
  r->v = float(r->y) / ph;
  r->u2 = float(r->x + (r->rotate ? r->height : r->width)) / pw;
  r->v2 = float(r->y + (r->rotate ? r->width : r->height)) / ph;
}

// Only the size is stored; the other three keys are accepted and their values ignored. Any further
// key returns false, which makes spAtlas_create reject the atlas.
bool PageLine(spAtlasPage* page, const std::string& key, const std::string& value) {
  if (key == "size") return Pair(value, &page->width, &page->height);
  return key == "format" || key == "filter" || key == "repeat";
}

bool RegionLine(spAtlasRegion* r, const std::string& key, const std::string& value) {
  if (key == "rotate") {
    if (value != "true" && value != "false") return false;
    r->rotate = value == "true";
    return true;
  }
  if (key == "xy") return Pair(value, &r->x, &r->y);
  if (key == "size") return Pair(value, &r->width, &r->height);
  if (key == "orig") return Pair(value, &r->originalWidth, &r->originalHeight);
  if (key == "offset") return Pair(value, &r->offsetX, &r->offsetY);
  if (key == "index") {
    char* end = nullptr;
    r->index = int(std::strtol(value.c_str(), &end, 10));
    // strtol must have consumed the whole value, so "3x" is refused, and the empty test catches a
    // key with nothing after the colon.
    return end && *end == 0 && !value.empty();
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- atlas

spAtlas* spAtlas_create(const char* text, int length, const char* dir, void*) {
  if (!text || length < 0) return nullptr;
  auto* atlas = new spAtlas;
  std::istringstream in(std::string(text, size_t(length)));
  std::string line;
  spAtlasPage* page = nullptr;
  spAtlasRegion* region = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    if (t.empty()) {
      page = nullptr;
      region = nullptr;
      continue;
    }
    size_t colon = t.find(':');
    if (colon == std::string::npos) {
      if (!page) {
        // Pages and regions are held by unique_ptr, so the pointers kept here and in region->page
        // survive growth of the vectors.
        atlas->pages.push_back(std::make_unique<spAtlasPage>());
        page = atlas->pages.back().get();
        page->name = t;
        page->atlas = atlas;
        region = nullptr;
      } else {
        atlas->regions.push_back(std::make_unique<spAtlasRegion>());
        region = atlas->regions.back().get();
        region->name = t;
        region->page = page;
      }
      continue;
    }
    std::string key = Trim(t.substr(0, colon)), value = Trim(t.substr(colon + 1));
    bool ok = !page ? false : region ? RegionLine(region, key, value) : PageLine(page, key, value);
    if (!ok) {
      AtlasFail(atlas, "line " + std::to_string(number) + " is not understood: " + t);
      return nullptr;
    }
  }
  for (auto& p : atlas->pages) {
    // Page sizes are divisors for the region coordinates, so a page without a positive size ends
    // the load before its texture is requested.
    if (p->width <= 0 || p->height <= 0) {
      AtlasFail(atlas, "page " + p->name + " has no size");
      return nullptr;
    }
    // The page name is appended to dir as it stands, so dir must bring its own trailing separator.
    std::string path = std::string(dir ? dir : "") + p->name;
    Skeleton_CreatePageTexture(p.get(), path.c_str());
  }
  for (auto& r : atlas->regions) {
    // Without an "orig" line the original size is taken to be the packed size.
    if (r->originalWidth == 0 && r->originalHeight == 0) {
      r->originalWidth = r->width;
      r->originalHeight = r->height;
    }
    // Runs after the page loop, because properties of the page and region are complete only once
    // the whole text has been read.
    RegionUVs(r.get());
  }
  return atlas;
}

// Releases the page textures while the pages still exist, then frees the atlas. Attachments made
// from it hold region pointers that dangle afterwards.
void spAtlas_dispose(spAtlas* atlas) {
  if (!atlas) return;
  for (auto& p : atlas->pages) Skeleton_DisposePageTexture(p.get());
  delete atlas;
}

// Exact, case-sensitive match; with duplicate names the first region in the file wins.
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name) {
  if (!atlas || !name) return nullptr;
  for (const auto& r : atlas->regions)
    if (r->name == name) return r.get();
  return nullptr;
}

// The page refers to the atlas but is not added to atlas->pages, so spAtlas_dispose does not reach
// it and the caller owns it.
spAtlasPage* spAtlasPage_create(spAtlas* atlas, const char* name) {
  auto* p = new spAtlasPage;
  p->name = name ? name : "";
  p->atlas = atlas;
  return p;
}

spAtlasRegion* spAtlasRegion_create() { return new spAtlasRegion; }

// ---------------------------------------------------------------- attachments

spAttachment* spSkin_getAttachment(const spSkin* skin, int slotIndex, const char* name) {
  if (!skin || !name) return nullptr;
  auto it = skin->attachments.find({slotIndex, name});
  return it == skin->attachments.end() ? nullptr : it->second.get();
}

spAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
  auto* l = new spAttachmentLoader;
  l->atlas = atlas;
  return l;
}

// Makes region attachments only and returns null for other types or an unknown path. The corners
// and texture coordinates are not computed here, so spRegionAttachment_updateOffset has to run
// once the placement is set. The caller owns the result.
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* loader, spSkin*, spAttachmentType type,
                                                  const char* name, const char* path) {
  if (!loader || type != SP_ATTACHMENT_REGION) return nullptr;
  spAtlasRegion* region = spAtlas_findRegion(loader->atlas, path);
  if (!region) {
    SpineErrorHook((std::string("region not found: ") + (path ? path : "")).c_str());
    return nullptr;
  }
  auto* a = new spRegionAttachment;
  a->name = name ? name : "";
  a->path = path ? path : "";
  a->region = region;
  a->rendererObject = region->page ? region->page->rendererObject : -1;
  a->width = float(region->width);
  a->height = float(region->height);
  return a;
}

void spAttachmentLoader_dispose(spAttachmentLoader* loader) { delete loader; }
void spAttachment_dispose(spAttachment* attachment) { delete attachment; }

// Precomputes the four corners in the bone's space by scaling, rotating and then shifting the
// centred rectangle. A 32 x 16 region at x = 10 without rotation or scaling gets corners from (-6,
// -8) to (26, 8). It must run again after a change of position, rotation, scale, size or region,
// because spRegionAttachment_computeWorldVertices reads only the stored offsets.
void spRegionAttachment_updateOffset(spRegionAttachment* a) {
  float hw = a->width / 2, hh = a->height / 2;
  float lx = -hw * a->scaleX, ly = -hh * a->scaleY, lx2 = hw * a->scaleX, ly2 = hh * a->scaleY;
  float rad = a->rotation * kDegRad, c = std::cos(rad), s = std::sin(rad);
  float lxc = lx * c + a->x, lxs = lx * s, lyc = ly * c + a->y, lys = ly * s;
  float lx2c = lx2 * c + a->x, lx2s = lx2 * s, ly2c = ly2 * c + a->y, ly2s = ly2 * s;
  const float o[8] = {lxc - lys, lyc + lxs, lxc - ly2s, ly2c + lxs, lx2c - ly2s, ly2c + lx2s, lx2c - lys, lyc + lx2s};
  std::memcpy(a->offset, o, sizeof o);
  if (spAtlasRegion* r = a->region) {
    // Corners bottom-left, upper-left, upper-right, bottom-right; a rotated region turns them a quarter.
    const float plain[8] = {r->u, r->v2, r->u, r->v, r->u2, r->v, r->u2, r->v2};
    // Pairs follow the same corner order as the offsets, so both arrays have to be changed
    // together.
    const float turned[8] = {r->u2, r->v2, r->u, r->v2, r->u, r->v, r->u2, r->v};
    std::memcpy(a->uvs, r->rotate ? turned : plain, sizeof a->uvs);
  }
}

// ---------------------------------------------------------------- data

void spSkeletonData_dispose(spSkeletonData* data) { delete data; }

spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name) {
  if (!data || !name) return nullptr;
  for (const auto& a : data->animations)
    if (a->name == name) return a.get();
  return nullptr;
}

spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name) {
  if (!data || !name) return nullptr;
  for (const auto& s : data->skins)
    if (s->name == name) return s.get();
  return nullptr;
}

// Returns the stored index, which the reader sets to the slot's position, so it can be used as a
// subscript into a skeleton's slots. -1 means no match or a null argument.
int spSkeletonData_findSlotIndex(const spSkeletonData* data, const char* name) {
  if (!data || !name) return -1;
  for (const auto& s : data->slots)
    if (s->name == name) return s->index;
  return -1;
}

// ---------------------------------------------------------------- bones and the skeleton

void spBone_setYDown(int yDown) { s_YDown = yDown; }

// The columns (a, c) and (b, d) are the images of the bone's x and y axes, so atan2 on a column
// gives that axis's world angle in degrees, from -180 to 180.
float spBone_getWorldRotationX(const spBone* b) { return std::atan2(b->c, b->a) * kRadDeg; }
float spBone_getWorldRotationY(const spBone* b) { return std::atan2(b->d, b->b) * kRadDeg; }
// The length of a matrix column has no sign, so mirroring is restored from worldSignX, which
// UpdateBone multiplies down the parent chain.
float spBone_getWorldScaleX(const spBone* b) { return std::sqrt(b->a * b->a + b->c * b->c) * b->worldSignX; }
float spBone_getWorldScaleY(const spBone* b) { return std::sqrt(b->b * b->b + b->d * b->d) * b->worldSignY; }

void spSlot_setAttachment(spSlot* slot, spAttachment* attachment) {
  if (slot) slot->attachment = attachment;
}

// Creates the live bones and slots in the order of the data, so an index in the data is valid here
// as well. The data is referenced, not copied, and must outlive the skeleton. The pose starts as
// the setup pose, but world transforms still need spSkeleton_updateWorldTransform.
spSkeleton* spSkeleton_create(spSkeletonData* data) {
  auto* s = new spSkeleton;
  s->data = data;
  for (const auto& bd : data->bones) {
    auto b = std::make_unique<spBone>();
    b->data = bd.get();
    // The parent must already have been created, which holds because ReadBones accepts only
    // parents listed earlier.
    if (bd->parent) b->parent = s->bones[size_t(bd->parent->index)].get();
    s->bones.push_back(std::move(b));
  }
  s->root = s->bones.empty() ? nullptr : s->bones[0].get();
  for (const auto& sd : data->slots) {
    auto slot = std::make_unique<spSlot>();
    slot->data = sd.get();
    slot->bone = s->bones[size_t(sd->boneData->index)].get();
    s->drawOrder.push_back(slot.get());
    s->slots.push_back(std::move(slot));
  }
  spSkeleton_setBonesToSetupPose(s);
  spSkeleton_setSlotsToSetupPose(s);
  return s;
}

void spSkeleton_dispose(spSkeleton* skeleton) { delete skeleton; }

// Resets the local values alone. World matrices change at the next
// spSkeleton_updateWorldTransform.
void spSkeleton_setBonesToSetupPose(spSkeleton* s) {
  for (auto& b : s->bones) {
    b->x = b->data->x;
    b->y = b->data->y;
    b->rotation = b->data->rotation;
    b->scaleX = b->data->scaleX;
    b->scaleY = b->data->scaleY;
  }
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* s) {
  // The draw order is rebuilt from the slot order, so an earlier reordering is dropped together
  // with the colours and attachments.
  s->drawOrder.clear();
  for (auto& slot : s->slots) {
    s->drawOrder.push_back(slot.get());
    slot->r = slot->data->r;
    slot->g = slot->data->g;
    slot->b = slot->data->b;
    slot->a = slot->data->a;
    // The lookup goes through the current skin, so calling this after a skin change replaces the
    // setup attachments with those of the new skin.
    slot->attachment = slot->data->hasAttachment
                           ? spSkeleton_getAttachmentForSlotIndex(s, slot->data->index,
                                                                  slot->data->attachmentName.c_str())
                           : nullptr;
  }
}

// The chosen skin takes precedence and the default skin fills the gaps, so a skin needs to hold
// only what differs. With no skin chosen, the first lookup returns null and the default skin
// decides.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* s, int slotIndex, const char* name) {
  if (!name) return nullptr;
  if (spAttachment* a = spSkin_getAttachment(s->skin, slotIndex, name)) return a;
  return s->data->defaultSkin ? spSkin_getAttachment(s->data->defaultSkin, slotIndex, name) : nullptr;
}

// Changes only where later lookups go; attachments already on slots stay until they are set again.
// An unknown name returns 0 and keeps the current skin.
int spSkeleton_setSkinByName(spSkeleton* s, const char* name) {
  spSkin* skin = spSkeletonData_findSkin(s->data, name);
  if (!skin) return 0;
  s->skin = skin;
  return 1;
}

spBone* spSkeleton_findBone(const spSkeleton* s, const char* name) {
  if (!s || !name) return nullptr;
  for (const auto& b : s->bones)
    if (b->data->name == name) return b.get();
  return nullptr;
}

spSlot* spSkeleton_findSlot(const spSkeleton* s, const char* name) {
  int i = spSkeleton_findSlotIndex(s, name);
  return i < 0 ? nullptr : s->slots[size_t(i)].get();
}

int spSkeleton_findSlotIndex(const spSkeleton* s, const char* name) { return s ? spSkeletonData_findSlotIndex(s->data, name) : -1; }

namespace {
// Combines the local rotation and scale into a 2 x 2 matrix and multiplies it by the parent's,
// which must already be up to date. With a parent turned by 90 degrees (a = 0, b = -1, c = 1, d =
// 0) at (100, 50), a child at x = 10, y = 0 lands at (100, 60).
void UpdateBone(spBone* b, const spSkeleton* s) {
  float rad = b->rotation * kDegRad, cs = std::cos(rad), sn = std::sin(rad);
  float la = cs * b->scaleX, lb = -sn * b->scaleY, lc = sn * b->scaleX, ld = cs * b->scaleY;
  b->appliedRotation = b->rotation;
  if (spBone* p = b->parent) {
    b->worldX = p->a * b->x + p->b * b->y + p->worldX;
    b->worldY = p->c * b->x + p->d * b->y + p->worldY;
    b->a = p->a * la + p->b * lc;
    b->b = p->a * lb + p->b * ld;
    b->c = p->c * la + p->d * lc;
    b->d = p->c * lb + p->d * ld;
    b->worldSignX = p->worldSignX * (b->scaleX < 0 ? -1.0f : 1.0f);
    b->worldSignY = p->worldSignY * (b->scaleY < 0 ? -1.0f : 1.0f);
    return;
  }
  // Only a bone without a parent gets this far. Flips and the skeleton's position are applied here
  // alone and reach the other bones through the parent matrices; applying them per bone would
  // repeat them.
  float x = b->x, y = b->y;
  if (s->flipX) {
    x = -x;
    la = -la;
    lb = -lb;
  }
  // The y axis is mirrored when exactly one of the two settings is on; with both on they cancel
  // out.
  if ((s->flipY != 0) != (s_YDown != 0)) {
    y = -y;
    lc = -lc;
    ld = -ld;
  }
  b->worldX = x + s->x;
  b->worldY = y + s->y;
  b->a = la;
  b->b = lb;
  b->c = lc;
  b->d = ld;
  b->worldSignX = (b->scaleX < 0 ? -1.0f : 1.0f) * (s->flipX ? -1.0f : 1.0f);
  b->worldSignY = (b->scaleY < 0 ? -1.0f : 1.0f) * (s->flipY ? -1.0f : 1.0f);
}
}  // namespace

void spSkeleton_updateWorldTransform(spSkeleton* s) {
  // Front to back is enough, because parents stand before their children.
  for (auto& b : s->bones) UpdateBone(b.get(), s);
}

// Writes eight floats, four x, y corners in the order of a->offset. The bone's world transform
// must be current.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* a, const spBone* bone, float* out) {
  for (int i = 0; i < 8; i += 2) {
    float ox = a->offset[i], oy = a->offset[i + 1];
    out[i] = ox * bone->a + oy * bone->b + bone->worldX;
    out[i + 1] = ox * bone->c + oy * bone->d + bone->worldY;
  }
}

// Writes as many floats as the mesh has in vertices, so out needs that much room. All vertices
// follow the slot's single bone.
void spMeshAttachment_computeWorldVertices(const spMeshAttachment* a, const spSlot* slot, float* out) {
  const spBone* bone = slot->bone;
  for (size_t i = 0; i + 1 < a->vertices.size(); i += 2) {
    float vx = a->vertices[i], vy = a->vertices[i + 1];
    out[i] = vx * bone->a + vy * bone->b + bone->worldX;
    out[i + 1] = vx * bone->c + vy * bone->d + bone->worldY;
  }
}

// ---------------------------------------------------------------- timelines

namespace {

// The key index at or before time (-1 before the first) and the fraction towards the next key.
int KeyAt(const std::vector<float>& times, float time, float* fraction) {
  *fraction = 0;
  // Before the first key a timeline has no say, so ApplyTimeline leaves the current pose alone on
  // -1.
  if (times.empty() || time < times[0]) return -1;
  // upper_bound finds the first key after time, and the one before it is in force. With keys at 0,
  // 1 and 3 and time 2 it finds index 2, so the key is 1 and the fraction (2 - 1) / (3 - 1) = 0.5.
  size_t i = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  if (i + 1 < times.size()) {
    float span = times[i + 1] - times[i];
    *fraction = span > 0 ? (time - times[i]) / span : 0;
  }
  return int(i);
}

// stride is the number of floats per key and k the component. For a colour, key 2 and k = 1 read
// values[9] and blend towards values[13]. At the last key there is nothing to blend towards, so
// its value holds.
float Lerp(const spTimeline& t, int key, float fraction, int stride, int k) {
  float v0 = t.values[size_t(key * stride + k)];
  if (size_t(key + 1) >= t.times.size()) return v0;
  return v0 + (t.values[size_t((key + 1) * stride + k)] - v0) * fraction;
}

// Brings an angle into (-180, 180] so that rotations take the shorter way round: 340 becomes -20
// and -190 becomes 170.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Moves the current pose towards the timeline's value by alpha: 1 replaces it, 0.5 goes halfway.
// This lets spAnimationState_apply lay a new animation over the previous one. Event timelines must
// not come here, as their index names no slot.
void ApplyTimeline(const spTimeline& t, spSkeleton* s, float time, float alpha) {
  float f = 0;
  int key = KeyAt(t.times, time, &f);
  if (key < 0) return;
  if (t.type == SP_TIMELINE_ROTATE || t.type == SP_TIMELINE_TRANSLATE || t.type == SP_TIMELINE_SCALE) {
    spBone* b = s->bones[size_t(t.index)].get();
    const spBoneData* d = b->data;
    if (t.type == SP_TIMELINE_ROTATE) {
      float v0 = t.values[size_t(key)];
      // Wrapping the difference between keys turns 350 to 10 into a step of +20 rather than -340.
      float v = size_t(key + 1) < t.times.size() ? v0 + WrapDegrees(t.values[size_t(key + 1)] - v0) * f : v0;
      // Key angles are relative to the setup rotation. With the bone at 10, a target of 350 and
      // alpha 0.5, the wrapped difference is -20 and the bone ends at 0.
      b->rotation += WrapDegrees(d->rotation + v - b->rotation) * alpha;
    } else if (t.type == SP_TIMELINE_TRANSLATE) {
      b->x += (d->x + Lerp(t, key, f, 2, 0) - b->x) * alpha;
      b->y += (d->y + Lerp(t, key, f, 2, 1) - b->y) * alpha;
    } else {
      // Key scales multiply the setup scale: a setup scale of 2 and a key of 1.5 aim for 3.
      b->scaleX += (d->scaleX * Lerp(t, key, f, 2, 0) - b->scaleX) * alpha;
      b->scaleY += (d->scaleY * Lerp(t, key, f, 2, 1) - b->scaleY) * alpha;
    }
    return;
  }
  spSlot* slot = s->slots[size_t(t.index)].get();
  if (t.type == SP_TIMELINE_ATTACHMENT) {
    const auto& n = t.names[size_t(key)];
    // An attachment cannot be blended, so it switches completely whatever alpha is.
    slot->attachment = n.first ? spSkeleton_getAttachmentForSlotIndex(s, t.index, n.second.c_str()) : nullptr;
  } else if (t.type == SP_TIMELINE_COLOR) {
    float* c[4] = {&slot->r, &slot->g, &slot->b, &slot->a};
    for (int k = 0; k < 4; ++k) *c[k] += (Lerp(t, key, f, 4, k) - *c[k]) * alpha;
  }
}

}  // namespace

// Writes only the channels that the animation has keys for; the others keep their current values,
// so a caller wanting a clean start resets to the setup pose first. When looping, time wraps by
// the duration, so 2.5 in a 1-second animation samples 0.5. Without looping, the last keys hold
// past the end.
void spAnimation_apply(const spAnimation* animation, spSkeleton* skeleton, float time, int loop, float alpha) {
  if (!animation || !skeleton) return;
  if (loop && animation->duration > 0) time = std::fmod(time, animation->duration);
  if (time < 0) time = 0;
  for (const spTimeline& t : animation->timelines)
    if (t.type != SP_TIMELINE_EVENT) ApplyTimeline(t, skeleton, time, alpha);
}

// ---------------------------------------------------------------- animation state

spAnimationStateData* spAnimationStateData_create(spSkeletonData* data) {
  auto* d = new spAnimationStateData;
  d->skeletonData = data;
  return d;
}

void spAnimationStateData_dispose(spAnimationStateData* data) { delete data; }

// Mix times depend on direction: from A to B and from B to A are separate entries. Setting an
// existing pair overwrites it, so each pair is stored once.
void spAnimationStateData_setMix(spAnimationStateData* data, const spAnimation* from, const spAnimation* to,
                                 float duration) {
  for (auto& m : data->mixes)
    if (m.first.first == from && m.first.second == to) {
      m.second = duration;
      return;
    }
  data->mixes.push_back({{from, to}, duration});
}

int spAnimationStateData_setMixByName(spAnimationStateData* data, const char* from, const char* to, float duration) {
  spAnimation* a = spSkeletonData_findAnimation(data->skeletonData, from);
  spAnimation* b = spSkeletonData_findAnimation(data->skeletonData, to);
  if (!a || !b) {
    // Names the missing animation, and when both are missing it names the first one.
    SpineErrorHook((std::string("animation not found: ") + (a ? (to ? to : "") : (from ? from : ""))).c_str());
    return 0;
  }
  spAnimationStateData_setMix(data, a, b, duration);
  return 1;
}

float spAnimationStateData_getMix(const spAnimationStateData* data, const spAnimation* from, const spAnimation* to) {
  for (const auto& m : data->mixes)
    if (m.first.first == from && m.first.second == to) return m.second;
  return data->defaultMix;
}

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
  auto* s = new spAnimationState;
  s->data = data;
  return s;
}

void spAnimationState_dispose(spAnimationState* state) { delete state; }

// Null for an unused or cleared track. The entry belongs to the state and dies when its track is
// cleared, so the pointer should not be kept for long.
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* state, int trackIndex) {
  if (!state || trackIndex < 0 || trackIndex >= state->tracksCount) return nullptr;
  return state->tracks[size_t(trackIndex)].get();
}

spTrackEntry* spAnimationState_setAnimation(spAnimationState* state, int trackIndex, spAnimation* animation,
                                            int loop) {
  if (!state || !animation || trackIndex < 0) return nullptr;
  if (trackIndex >= state->tracksCount) {
    // Tracks skipped by the growth stay null, which the update and apply loops test for.
    // tracksCount has to match the vector's size.
    state->tracks.resize(size_t(trackIndex) + 1);
    state->tracksCount = trackIndex + 1;
  }
  auto entry = std::make_unique<spTrackEntry>();
  entry->animation = animation;
  entry->loop = loop;
  // Taken after the resize, since growth may move the vector's elements and invalidate a
  // reference.
  std::unique_ptr<spTrackEntry>& slot = state->tracks[size_t(trackIndex)];
  if (slot) {
    float mix = spAnimationStateData_getMix(state->data, slot->animation, animation);
    if (mix > 0) {
      // Dropping the older entry first keeps the chain at one previous animation, so a change in
      // the middle of a mix does not pile up entries.
      slot->previous.reset();
      entry->mixDuration = mix;
      // The outgoing entry is kept alive inside the new one for the length of the mix. With a mix
      // time of 0 it is freed by the assignment below.
      entry->previous = std::move(slot);
    }
  }
  slot = std::move(entry);
  return slot.get();
}

// Only advances the clocks; posing and events happen in spAnimationState_apply. The outgoing
// animation keeps running during a mix, and mixTime counts only while there is one.
void spAnimationState_update(spAnimationState* state, float delta) {
  for (auto& e : state->tracks) {
    if (!e) continue;
    e->time += delta;
    if (e->previous) {
      e->previous->time += delta;
      e->mixTime += delta;
    }
  }
}

namespace {

// Keyed events in (from, to] of one pass through the animation (from < 0 takes a key at 0).
void FireRange(spAnimationState* state, int track, const spTimeline& t, float from, float to) {
  for (size_t i = 0; i < t.events.size(); ++i) {
    float at = t.times[i];
    if (at > from && at <= to && state->listener) {
      // The listener receives a copy, so changing the event does not alter the animation's data.
      spEvent e = t.events[i];
      state->listener(state, track, SP_ANIMATION_EVENT, &e, 0);
    }
  }
}

// Fires the events passed since the last apply, using lastTime and time, which keep growing even
// when looping. If time has not advanced nothing fires, so applying twice in a row does not repeat
// events.
void FireEvents(spAnimationState* state, int track, const spTrackEntry& e) {
  float last = e.lastTime, now = e.time, dur = e.animation->duration;
  if (now <= last) return;
  for (const spTimeline& t : e.animation->timelines) {
    if (t.type != SP_TIMELINE_EVENT) continue;
    if (!e.loop || dur <= 0) {
      // The end is limited to the duration, and a zero-length animation can still fire a key at 0
      // while lastTime is negative.
      FireRange(state, track, t, last, std::min(now, std::max(dur, 0.0f)));
      continue;
    }
    // Splits the running time into a cycle and a position in it. With duration 1, last 0.9 and now
    // 1.2, the cycles are 0 and 1, so the ranges are (0.9, 1] and (-1, 0.2]; the -1 lets a key at
    // 0 fire on each new pass.
    float lastCycle = last < 0 ? 0 : std::floor(last / dur), nowCycle = std::floor(now / dur);
    float from = last < 0 ? -1 : last - lastCycle * dur, to = now - nowCycle * dur;
    if (nowCycle == lastCycle) {
      FireRange(state, track, t, from, to);
    } else {
      FireRange(state, track, t, from, dur);
      FireRange(state, track, t, -1, to);
    }
  }
}

}  // namespace

// Applies the tracks in ascending order, so a higher track overrides a lower one on the channels
// that both key.
void spAnimationState_apply(spAnimationState* state, spSkeleton* skeleton) {
  for (int i = 0; i < state->tracksCount; ++i) {
    spTrackEntry* e = state->tracks[size_t(i)].get();
    if (!e) continue;
    float alpha = 1;
    if (e->previous && e->mixTime < e->mixDuration) {
      // The outgoing animation is posed in full first, then the new one is blended over it. With
      // mixDuration 0.4 and mixTime 0.1, alpha is 0.25. The outgoing animation fires no events.
      spAnimation_apply(e->previous->animation, skeleton, e->previous->time, e->previous->loop, 1);
      alpha = e->mixDuration > 0 ? std::max(0.0f, e->mixTime / e->mixDuration) : 1;
    } else {
      // Once the mix is over the outgoing entry is no longer needed and is freed.
      e->previous.reset();
    }
    spAnimation_apply(e->animation, skeleton, e->time, e->loop, alpha);
    FireEvents(state, i, *e);
    // The listener may have changed the track.
    e = state->tracks[size_t(i)].get();
    if (e) e->lastTime = e->time;
  }
}

void spAnimationState_clearTrack(spAnimationState* state, int trackIndex) {
  if (state && trackIndex >= 0 && trackIndex < state->tracksCount) state->tracks[size_t(trackIndex)].reset();
}

// ---------------------------------------------------------------- bounds

spSkeletonBounds* spSkeletonBounds_create() { return new spSkeletonBounds; }
void spSkeletonBounds_dispose(spSkeletonBounds* bounds) { delete bounds; }

// Rebuilds the world-space polygons from the bounding boxes currently on the slots. Bone
// transforms must be current, and the queries below see the state of this call until the next one.
// polygons and boundingBoxes run in parallel, so index i in one belongs to index i in the other.
void spSkeletonBounds_update(spSkeletonBounds* bounds, const spSkeleton* s, int updateAabb) {
  bounds->polygons.clear();
  bounds->boundingBoxes.clear();
  for (const auto& slot : s->slots) {
    // The cast gives null for an empty slot and for other attachment types, so both are skipped.
    auto* box = dynamic_cast<spBoundingBoxAttachment*>(slot->attachment);
    if (!box || box->type != SP_ATTACHMENT_BOUNDING_BOX) continue;
    spPolygon p;
    p.count = int(box->vertices.size());
    p.vertices.resize(box->vertices.size());
    const spBone* b = slot->bone;
    for (size_t i = 0; i + 1 < box->vertices.size(); i += 2) {
      float x = box->vertices[i], y = box->vertices[i + 1];
      p.vertices[i] = x * b->a + y * b->b + b->worldX;
      p.vertices[i + 1] = x * b->c + y * b->d + b->worldY;
    }
    bounds->polygons.push_back(std::move(p));
    bounds->boundingBoxes.push_back(box);
  }
  bounds->count = int(bounds->polygons.size());
  // Without updateAabb the minimum and maximum fields keep their earlier values.
  if (!updateAabb) return;
  bounds->minX = bounds->minY = 1e30f;
  bounds->maxX = bounds->maxY = -1e30f;
  for (const spPolygon& p : bounds->polygons)
    for (int i = 0; i + 1 < p.count; i += 2) {
      bounds->minX = std::min(bounds->minX, p.vertices[size_t(i)]);
      bounds->maxX = std::max(bounds->maxX, p.vertices[size_t(i)]);
      bounds->minY = std::min(bounds->minY, p.vertices[size_t(i + 1)]);
      bounds->maxY = std::max(bounds->maxY, p.vertices[size_t(i + 1)]);
    }
  // With no polygon the loop leaves the huge start values in place, so the box is set to zeros.
  if (bounds->count == 0) bounds->minX = bounds->minY = bounds->maxX = bounds->maxY = 0;
}

namespace {
// Casts a ray to the left and flips inside at each edge it crosses; an odd count means inside. For
// the square from (0, 0) to (10, 10) and the point (5, 5), only the edge at x = 0 counts.
bool PolygonHolds(const spPolygon& p, float x, float y) {
  int n = p.count / 2;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    float xi = p.vertices[size_t(2 * i)], yi = p.vertices[size_t(2 * i + 1)];
    float xj = p.vertices[size_t(2 * j)], yj = p.vertices[size_t(2 * j + 1)];
    // Using < on one end and >= on the other counts a corner shared by two edges once when the ray
    // passes through it, and skips horizontal edges, for which the division would be by zero.
    if ((yi < y && yj >= y) || (yj < y && yi >= y))
      if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
  }
  return inside;
}

// Whether segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) meet.
bool SegmentsMeet(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  float d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  // Parallel segments have d = 0 and return before the division.
  if (d == 0) return false;
  float t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / d;
  float u = ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1)) / d;
  // t and u are the positions along the two segments, ends included. For (0, 0)-(10, 0) and (4,
  // -5)-(4, 5), d is 100, t is 0.4 and u is 0.5, so they meet.
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Tests each edge, including the closing one from the last corner to the first. A segment lying
// wholly inside meets no edge and gives false.
bool PolygonCrosses(const spPolygon& p, float x1, float y1, float x2, float y2) {
  int n = p.count / 2;
  for (int i = 0, j = n - 1; i < n; j = i++)
    if (SegmentsMeet(x1, y1, x2, y2, p.vertices[size_t(2 * j)], p.vertices[size_t(2 * j + 1)],
                     p.vertices[size_t(2 * i)], p.vertices[size_t(2 * i + 1)]))
      return true;
  return false;
}
}  // namespace

// With overlapping boxes, the one whose slot comes first in the skeleton is returned. The box
// remains owned by its skin.
spBoundingBoxAttachment* spSkeletonBounds_containsPoint(const spSkeletonBounds* bounds, float x, float y) {
  for (size_t i = 0; i < bounds->polygons.size(); ++i)
    if (PolygonHolds(bounds->polygons[i], x, y)) return bounds->boundingBoxes[i];
  return nullptr;
}

// Returns the first box in slot order that the segment crosses, not the one nearest to its start.
spBoundingBoxAttachment* spSkeletonBounds_intersectsSegment(const spSkeletonBounds* bounds, float x1, float y1,
                                                            float x2, float y2) {
  for (size_t i = 0; i < bounds->polygons.size(); ++i)
    if (PolygonCrosses(bounds->polygons[i], x1, y1, x2, y2)) return bounds->boundingBoxes[i];
  return nullptr;
}
