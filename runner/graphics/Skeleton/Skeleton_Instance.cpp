// CSkeletonInstance: one instance's pose, tracks, skins, attachments, bones and animation events.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/room/Variable_BuiltIn.h"

// Keeps one instance's animated skeleton on top of data shared with its sprite. Init builds the
// runtime objects, the setters change tracks, skins, attachments and bones, and Apply turns all
// that into a pose by advancing time, placing the root and recomputing world transforms and
// bounds. Events raised on the way go to the instance held in this global, which Apply sets for
// the length of its call. Copy rebuilds a second instance through the same public steps and ends
// with an Apply.
CInstance* g_SkeletonCurrentInstance = nullptr;

namespace {

constexpr int32_t kEventOther = 7;
constexpr int32_t kAnimationUpdate = 58;
constexpr int32_t kAnimationEvent = 59;

// Wraps v into the range from 0 up to m. Using floor makes negatives wrap upwards: v = -5 with m =
// 30 gives 25. A length of zero or less returns v unchanged, which avoids dividing by zero.
float FloatWrapF(float v, float m) {
  if (m <= 0) return v;
  float q = v / m;
  return (q - std::floor(q)) * m;
}

// Keyed events become the current instance's animation-event event with an `event_data` map.
void OnAnimationEvent(spAnimationState* state, int track, spEventType type, spEvent* event, int) {
  CInstance* inst = g_SkeletonCurrentInstance;
  // The listener also hears about starts, ends and loops of tracks; only keyed events with a
  // current instance and a map builder go further.
  if (type != SP_ANIMATION_EVENT || !event || !event->data || !inst || !g_GRServices.skeletonEventMap) return;
  (void)state;
  // The text keyed on this event wins, then the default from the event's definition, then an empty
  // string.
  const char* text = event->hasString ? event->stringValue.c_str()
                     : event->data->hasString ? event->data->stringValue.c_str()
                                              : "";
  // The map is published globally because the event code reads it from there while it runs.
  g_BuiltinState.eventData = g_GRServices.skeletonEventMap(event->data->name.c_str(), track, event->intValue,
                                                           double(event->floatValue), text);
  EventPerformOnInstance(inst, inst, kEventOther, kAnimationEvent);
  // Freed only after the event has run, and the handle is then reset to -1 so later code does not
  // find a dead map. Event code must not keep the handle.
  if (g_GRServices.skeletonEventMapFree) g_GRServices.skeletonEventMapFree(g_BuiltinState.eventData);
  g_BuiltinState.eventData = -1;
}

// Sets the current instance for the events of one call and restores it after.
struct CurrentInstance {
  CInstance* saved;
  explicit CurrentInstance(CInstance* inst) : saved(g_SkeletonCurrentInstance) {
    // A null instance leaves the present one in place, so a nested call without an instance still
    // reports to the outer one.
    if (inst) g_SkeletonCurrentInstance = inst;
  }
  // Being a destructor, this also runs on the early return inside Apply.
  ~CurrentInstance() { g_SkeletonCurrentInstance = saved; }
};

}  // namespace

// Frees users before what they use: the state before its mix data, and the extra attachments
// before the atlases whose regions they point at. The skeleton data is not freed, as it belongs to
// the sprite.
CSkeletonInstance::~CSkeletonInstance() {
  if (bounds) spSkeletonBounds_dispose(bounds);
  if (state) spAnimationState_dispose(state);
  if (stateData) spAnimationStateData_dispose(stateData);
  if (skeleton) spSkeleton_dispose(skeleton);
  for (spAttachment* a : extraAttachments) spAttachment_dispose(a);
  for (spAtlas* a : extraAtlases) spAtlas_dispose(a);
}

// Expects a fresh instance, since the pointers are overwritten without freeing old objects. With
// null data nothing is created.
void CSkeletonInstance::Init(spSkeletonData* skeletonData) {
  data = skeletonData;
  if (!data) return;
  // Every pose is made with y growing downwards, also before the first draw.
  spBone_setYDown(1);
  skeleton = spSkeleton_create(data);
  // Remembers the root's own scale before Apply starts overwriting it; each later pose multiplies
  // the requested scale by it.
  baseScaleX = skeleton->root ? skeleton->root->scaleX : 1;
  baseScaleY = skeleton->root ? skeleton->root->scaleY : 1;
  stateData = spAnimationStateData_create(data);
  state = spAnimationState_create(stateData);
  state->rendererObject = this;
  // Keyed events reach the instance through this listener while the animation state is being
  // applied.
  state->listener = OnAnimationEvent;
  if (!data->animations.empty()) {
    animation = data->animations[0].get();
    // The first animation starts looping on track 0, so a new instance has something to play and a
    // frame count. The 1 means loop.
    spAnimationState_setAnimation(state, 0, animation, 1);
    frame = 0;
  }
  if (data->defaultSkin) spSkeleton_setSkinByName(skeleton, data->defaultSkin->name.c_str());
  // Done after the skin is chosen, so the slots pick up the set-up attachments of that skin.
  spSkeleton_setSlotsToSetupPose(skeleton);
  bounds = spSkeletonBounds_create();
}

// Moves the animation from the old frame to newFrame, places the root, and refreshes transforms
// and bounds. With an instance it also fires that instance's animation-update event.
void CSkeletonInstance::Apply(int32_t newFrame, float x, float y, float xs, float ys, float angle, CInstance* inst) {
  if (!skeleton) return;
  CurrentInstance current(inst);
  // The root gets the size only; the sign goes into the flip flags below. A scale of -2 with a
  // base of 1.5 gives sx = 3 and flipX set.
  float sx = std::fabs(xs * baseScaleX), sy = std::fabs(ys * baseScaleY);
  spBone* root = skeleton->root;
  // Skips the work when the frame and place match the last pose. force overrides this for changes
  // the comparison cannot see, such as a moved track time.
  bool same = !force && newFrame == frame && skeleton->x == x && skeleton->y == y && root->scaleX == sx &&
              root->scaleY == sy && root->rotation == angle;
  if (!same) {
    int32_t n = GetFrameCount(0);
    if (n > 0) {
      // Adding n before the second remainder keeps negative frames in range: -1 of 30 becomes 29.
      int32_t now = ((newFrame % n) + n) % n, old = ((frame % n) + n) % n;
      // Treats the step from the last frame to the first as going forward. With n = 30, old = 29
      // and now = 0, now becomes 30 and the step is 1 frame instead of -29. Smaller steps back
      // stay negative.
      if (old - now >= n - 1) now += n;
      float duration = animation ? animation->duration : 0;
      // Turns the frame step into seconds of the track 0 animation: 3 of 30 frames in a 2 second
      // animation is 0.2 s. The other tracks advance by the same time.
      spAnimationState_update(state, float(now - old) / float(n) * duration);
      // Writes the animated bone values and may fire keyed events, which is why the current
      // instance is set before this point.
      spAnimationState_apply(state, skeleton);
    }
    frame = newFrame;
    // The root is placed after the animation is applied, so the requested scale and angle win over
    // keys on the root bone.
    skeleton->x = x;
    skeleton->y = y;
    skeleton->flipX = xs * baseScaleX < 0;
    skeleton->flipY = ys * baseScaleY < 0;
    root->scaleX = sx;
    root->scaleY = sy;
    root->rotation = angle;
    // force lasts for one pose only.
    force = false;
    poseX = x;
    poseY = y;
    // Stores the scale as passed in, without the base scale, because a repeated Apply multiplies
    // by the base again.
    poseXs = xs;
    poseYs = ys;
    poseAngle = angle;
  } else if (!inst) {
    // Nothing moved and there is no instance to notify, so the present transforms and bounds are
    // kept.
    return;
  }
  // Fired after the animation but before the world transforms, so bone changes made in the event
  // show in this same pose. It fires even when the pose is unchanged.
  if (inst) EventPerformOnInstance(inst, inst, kEventOther, kAnimationUpdate);
  spSkeleton_updateWorldTransform(skeleton);
  spSkeletonBounds_update(bounds, skeleton, 1);
}

void CSkeletonInstance::PoseFor(const CInstance* inst) {
  // The image index is cut to a whole frame, so 3.8 poses frame 3.
  if (inst) Apply(int32_t(inst->imageIndex), inst->x, inst->y, inst->imageXScale, inst->imageYScale, inst->imageAngle, nullptr);
}

// ---------------------------------------------------------------- tracks and frames

spTrackEntry* CSkeletonInstance::Track(int32_t track) const { return spAnimationState_getCurrent(state, track); }

void CSkeletonInstance::SetAnimation(const char* name, int32_t track) {
  if (!data || !state) return;
  spAnimation* a = nullptr;
  if (!name) {
    // A null name means the first animation, and only on track 0; on another track it is ignored.
    if (track != 0 || data->animations.empty()) return;
    a = data->animations[0].get();
  } else {
    a = spSkeletonData_findAnimation(data, name);
  }
  // An unknown name leaves the track playing what it had.
  if (!a) return;
  // Only track 0 drives the frame counter and the duration Apply uses, so both restart with it.
  if (track == 0) {
    frame = 0;
    animation = a;
  }
  spAnimationState_setAnimation(state, track, a, 1);
}

void CSkeletonInstance::ClearTrack(int32_t track) {
  // Checks the range first, so clearing a track that was never used does nothing.
  if (state && track >= 0 && track < state->tracksCount) spAnimationState_clearTrack(state, track);
}

const char* CSkeletonInstance::GetAnimationName(int32_t track) const {
  spTrackEntry* e = Track(track);
  // The text belongs to the shared animation data, so it must not be used after that data is
  // freed.
  return e && e->animation ? e->animation->name.c_str() : nullptr;
}

bool CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
  // The name lookup is reached only when the mix data and both names are present.
  return stateData && from && to && spAnimationStateData_setMixByName(stateData, from, to, duration);
}

int32_t CSkeletonInstance::GetFrameCount(int32_t track) const {
  spTrackEntry* e = Track(track);
  if (!e || !e->animation) return 0;
  // Rounds to the nearest frame: 1.01 s at 30 frames a second is 30.3, giving 30. An empty track
  // gives 0, which makes Apply skip the animation step.
  return int32_t(e->animation->duration * float(Skeleton_Fps()) + 0.5f);
}

double CSkeletonInstance::GetFrame(int32_t track) const {
  spTrackEntry* e = Track(track);
  int32_t fps = Skeleton_Fps();
  if (!e || !e->animation || fps < 1) return 0.0;
  // A looping track's time keeps growing, so it is wrapped to the animation's length: 2.5 s into a
  // 2 s animation at 30 frames a second is frame 75, reported as 15.
  return double(FloatWrapF(e->time * float(fps), e->animation->duration * float(fps)));
}

void CSkeletonInstance::SetFrame(int32_t track, float newFrame) {
  spTrackEntry* e = Track(track);
  int32_t fps = Skeleton_Fps();
  if (!e || !e->animation || fps <= 0) return;
  // The reverse of GetFrame: frame 65 of a 60 frame animation wraps to 5, which is 5/30 s at 30
  // frames a second.
  e->time = FloatWrapF(newFrame, e->animation->duration * float(fps)) / float(fps);
  // Moves the last time along too, so the jump is not treated as playback through the keys in
  // between.
  e->lastTime = e->time;
  // The frame member is unchanged by this, so without force the next Apply could see the same pose
  // and skip the new time.
  force = true;
}

double CSkeletonInstance::GetAnimationDuration(const char* name) const {
  // Looks the animation up in the shared data, so it need not be playing on a track. An unknown
  // name logs a warning and gives 0.
  spAnimation* a = spSkeletonData_findAnimation(data, name);
  if (!a) {
    DebugConsole("WARNING: Could not find animation \"%s\"\n", name ? name : "");
    return 0;
  }
  return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const {
  spAnimation* a = spSkeletonData_findAnimation(data, name);
  if (!a) {
    DebugConsole("WARNING: Could not find animation \"%s\"\n", name ? name : "");
    return 0;
  }
  // Uses the same rounding as GetFrameCount, so both agree for the same animation.
  return int32_t(a->duration * float(Skeleton_Fps()) + 0.5f);
}

// ---------------------------------------------------------------- skins and attachments

void CSkeletonInstance::SetSkin(const char* name) {
  if (!skeleton) return;
  // A null name goes back to the default skin; if there is none, the present skin stays.
  if (!name) name = data->defaultSkin ? data->defaultSkin->name.c_str() : nullptr;
  if (name) spSkeleton_setSkinByName(skeleton, name);
  // Runs whatever skin was chosen and puts back the set-up attachments, so earlier SetAttachment
  // choices are lost.
  spSkeleton_setSlotsToSetupPose(skeleton);
}

const char* CSkeletonInstance::GetSkinName() const {
  return skeleton && skeleton->skin ? skeleton->skin->name.c_str() : "";
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* name, bool extraOnly) {
  spSlot* slot = spSkeleton_findSlot(skeleton, slotName);
  if (!slot) return;
  // A null name empties the slot, while a name that is not found leaves the slot as it was.
  if (!name) {
    spSlot_setAttachment(slot, nullptr);
    return;
  }
  int index = slot->data->index;
  spAttachment* found = nullptr;
  // Search order is the current skin, the other skins, then the attachments added at run time.
  // With extraOnly set, only the last group is searched.
  if (!extraOnly) {
    found = spSkin_getAttachment(skeleton->skin, index, name);
    for (size_t i = 0; !found && i < data->skins.size(); ++i)
      if (data->skins[i].get() != skeleton->skin) found = spSkin_getAttachment(data->skins[i].get(), index, name);
  }
  // Added attachments are matched by name alone, whatever the slot. With duplicate names the
  // earliest one added wins.
  for (size_t i = 0; !found && i < extraAttachments.size(); ++i)
    if (extraAttachments[i]->name == name) found = extraAttachments[i];
  if (found) spSlot_setAttachment(slot, found);
}

const char* CSkeletonInstance::GetAttachmentName(const char* slotName) const {
  spSlot* slot = spSkeleton_findSlot(skeleton, slotName);
  return slot && slot->attachment ? slot->attachment->name.c_str() : "";
}

const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* name) const {
  int index = spSkeleton_findSlotIndex(skeleton, slotName);
  if (!name || !data) return nullptr;
  // Hands back the caller's own name pointer as a yes. Skins are searched for this slot only, but
  // an added attachment counts for any slot, even an unknown one.
  for (const auto& skin : data->skins)
    if (index >= 0 && spSkin_getAttachment(skin.get(), index, name)) return name;
  for (spAttachment* a : extraAttachments)
    if (a->name == name) return name;
  return nullptr;
}

bool CSkeletonInstance::CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t spriteFrame, float xo,
                                                   float yo, float xs, float ys, float rotation) {
  if (!sprite || sprite->entries.empty() || sprite->frameCount <= 0) {
    DebugConsole("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprite && sprite->name ? sprite->name : "");
    return false;
  }
  int32_t n = int32_t(sprite->entries.size());
  // Wraps the frame both ways: with 4 entries, 5 picks entry 1 and -1 picks entry 3.
  const TPageEntry* e = sprite->entries[size_t(((spriteFrame % n) + n) % n)];
  // A missing entry or a page index outside the list ends in the error below instead of a bad
  // array access.
  const TexturePage* page = e && e->tp >= 0 && size_t(e->tp) < g_TexturePages.size() ? g_TexturePages[size_t(e->tp)] : nullptr;
  if (!page) {
    DebugConsole("ERROR: Sprite '%s' is not valid for use as an attachment\n", sprite->name ? sprite->name : "");
    return false;
  }
  float tw = page->texelW, th = page->texelH;
  // Pixel positions are multiplied by the page's texel size to give texture coordinates: x = 64
  // and width 32 with a texel of 1/256 give 0.25 and 0.375.
  CreateAttachmentFromRegion(name, sprite->name ? sprite->name : "", e->tp, e->w, e->h, float(e->x) * tw,
                             float(e->y) * th, float(e->x + e->w) * tw, float(e->y + e->h) * th,
                             xo - float(e->xOffset), yo - float(e->yOffset), xs, ys, rotation);
  return true;
}

// Builds an atlas of one page and one region, so the library's own atlas loader can make the
// attachment. The instance then keeps both attachment and atlas until its destructor runs.
void CSkeletonInstance::CreateAttachmentFromRegion(const char* name, const char* pageName, int32_t texture,
                                                   int32_t width, int32_t height, float u, float v, float u2,
                                                   float v2, float x, float y, float xs, float ys, float rotation) {
  if (!data) return;
  auto* atlas = new spAtlas;
  spAtlasPage* page = spAtlasPage_create(atlas, pageName);
  page->rendererObject = texture;
  // A texture index outside the page list leaves the page size at 0 rather than failing.
  const TexturePage* tp = texture >= 0 && size_t(texture) < g_TexturePages.size() ? g_TexturePages[size_t(texture)] : nullptr;
  page->width = tp ? tp->width : 0;
  page->height = tp ? tp->height : 0;
  atlas->pages.emplace_back(page);
  spAtlasRegion* region = spAtlasRegion_create();
  // The loader finds its region by this name, so it has to match the name passed as the path
  // below.
  region->name = name ? name : "";
  region->width = width;
  region->height = height;
  region->u = u;
  region->v = v;
  region->u2 = u2;
  region->v2 = v2;
  region->originalWidth = width;
  region->originalHeight = height;
  region->page = page;
  atlas->regions.emplace_back(region);
  spAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas);
  spSkin* first = data->skins.empty() ? nullptr : data->skins[0].get();
  auto* a = static_cast<spRegionAttachment*>(spAttachmentLoader_createAttachment(loader, first, SP_ATTACHMENT_REGION, name, name));
  // The loader is needed for that single call; the attachment does not depend on it afterwards.
  spAttachmentLoader_dispose(loader);
  if (!a) {
    // The page's texture belongs to the sprite, not to this atlas.
    page->rendererObject = -1;
    spAtlas_dispose(atlas);
    return;
  }
  a->width = float(width);
  a->height = float(height);
  a->x = x;
  a->y = y;
  a->scaleX = xs;
  a->scaleY = ys;
  a->rotation = rotation;
  // Has to follow the size, position, scale and rotation, because it computes the corner offsets
  // from them.
  spRegionAttachment_updateOffset(a);
  extraAttachments.push_back(a);
  // Disposing this atlas must not free the sprite's texture: the page forgets it on the way out.
  page->rendererObject = -1;
  // The attachment carries the texture index itself, as DrawRegion reads it from there and the
  // page no longer holds it.
  a->rendererObject = texture;
  // The atlas must stay alive because the attachment points at its region, which Copy also reads.
  extraAtlases.push_back(atlas);
}

// ---------------------------------------------------------------- bones

namespace {
// The current flag picks between the bone's live values and its set-up values. The length exists
// only in the set-up data, and the world values come from the last computed transform in both
// cases.
void ReadValues(const spBone* b, bool current, SkeletonBoneValues* out) {
  out->hasParent = b->parent != nullptr;
  out->parent = b->parent ? b->parent->data->name : "";
  const spBoneData* d = b->data;
  out->length = d->length;
  out->x = current ? b->x : d->x;
  out->y = current ? b->y : d->y;
  out->angle = current ? b->rotation : d->rotation;
  out->xscale = current ? b->scaleX : d->scaleX;
  out->yscale = current ? b->scaleY : d->scaleY;
  out->worldX = b->worldX;
  out->worldY = b->worldY;
  out->worldAngleX = spBone_getWorldRotationX(b);
  out->worldAngleY = spBone_getWorldRotationY(b);
  out->worldScaleX = spBone_getWorldScaleX(b);
  out->worldScaleY = spBone_getWorldScaleY(b);
  out->appliedAngle = b->appliedRotation;
  out->worldSignX = b->worldSignX;
  out->worldSignY = b->worldSignY;
}
}  // namespace

bool CSkeletonInstance::GetBoneData(const char* bone, SkeletonBoneValues* out) const {
  const spBone* b = spSkeleton_findBone(skeleton, bone);
  if (!b) return false;
  ReadValues(b, false, out);
  return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, SkeletonBoneValues* out) const {
  const spBone* b = spSkeleton_findBone(skeleton, bone);
  if (!b) return false;
  ReadValues(b, true, out);
  return true;
}

// Writes the set-up values in the shared data, so the change reaches every instance built on the
// same data, not just this one.
bool CSkeletonInstance::SetBoneData(const char* bone, const SkeletonBoneUpdate& v) {
  spBone* b = spSkeleton_findBone(skeleton, bone);
  if (!b) return false;
  spBoneData* d = b->data;
  // The order must match the has and value arrays: length, x, y, angle, xscale, yscale. Keys that
  // were not given keep their old value.
  float* fields[6] = {&d->length, &d->x, &d->y, &d->rotation, &d->scaleX, &d->scaleY};
  for (int i = 0; i < 6; ++i)
    if (v.has[i]) *fields[i] = float(v.value[i]);
  return true;
}

bool CSkeletonInstance::SetBoneState(const char* bone, const SkeletonBoneUpdate& v) {
  spBone* b = spSkeleton_findBone(skeleton, bone);
  if (!b) return false;
  // A live bone has no length of its own, so entry 0 is null and the loop starts at 1; a length in
  // the update is ignored.
  float* fields[6] = {nullptr, &b->x, &b->y, &b->rotation, &b->scaleX, &b->scaleY};
  for (int i = 1; i < 6; ++i)
    if (v.has[i]) *fields[i] = float(v.value[i]);
  return true;
}

// ---------------------------------------------------------------- copies

void CSkeletonInstance::Copy(const CSkeletonInstance& src) {
  // Both instances end up sharing the same skeleton data, while the skeleton, tracks and bounds
  // are new.
  Init(src.data);
  if (!skeleton || !src.skeleton) return;
  const char* first = src.GetAnimationName(0);
  for (int32_t t = 0; t < std::max(1, src.state ? src.state->tracksCount : 0); ++t) SetAnimationTrack0(first);
  // Falls back to the default skin's name, then to an empty one, when the source has no skin set.
  const char* skin = src.skeleton->skin ? src.skeleton->skin->name.c_str()
                     : data->defaultSkin    ? data->defaultSkin->name.c_str()
                                            : "";
  spSkeleton_setSkinByName(skeleton, skin);
  spSkeleton_setSlotsToSetupPose(skeleton);
  for (size_t i = 0; i < src.extraAttachments.size(); ++i) {
    const auto* a = static_cast<const spRegionAttachment*>(src.extraAttachments[i]);
    const spAtlasRegion* r = a->region;
    if (a->type != SP_ATTACHMENT_REGION || !r) continue;
    // Each added attachment is built anew instead of shared, because each instance frees its own.
    // This comes before the slots below, which look these attachments up by name.
    CreateAttachmentFromRegion(a->name.c_str(), r->page ? r->page->name.c_str() : "", a->rendererObject, r->width,
                               r->height, r->u, r->v, r->u2, r->v2, a->x, a->y, a->scaleX, a->scaleY, a->rotation);
  }
  for (size_t i = 0; i < src.skeleton->slots.size() && i < skeleton->slots.size(); ++i) {
    const spAttachment* a = src.skeleton->slots[i]->attachment;
    // Both skeletons come from the same data, so index i is the same slot in each. An empty source
    // slot passes null and clears the copy's slot.
    SetAttachment(skeleton->slots[i]->data->name.c_str(), a ? a->name.c_str() : nullptr, false);
  }
  if (src.stateData)
    for (const auto& m : src.stateData->mixes) spAnimationStateData_setMix(stateData, m.first.first, m.first.second, m.second);
  drawCollision = src.drawCollision;
  spBone* root = src.skeleton->root;
  // Makes sure the Apply below does its full work even if the copy already matches the source's
  // frame and place.
  force = true;
  // The source's root scale already includes the base scale, and Apply will multiply by it again.
  // With a base of 2 and a root scale of 3, passing 1.5 gives 3 back. A zero base is replaced by
  // 1.
  float bx = baseScaleX != 0 ? baseScaleX : 1, by = baseScaleY != 0 ? baseScaleY : 1;
  Apply(src.frame, src.skeleton->x, src.skeleton->y, root ? root->scaleX / bx : 1, root ? root->scaleY / by : 1,
        root ? root->rotation : 0, nullptr);
  // The root scale holds no sign, so mirroring cannot be worked out from it and is copied directly
  // after the pose.
  skeleton->flipX = src.skeleton->flipX;
  skeleton->flipY = src.skeleton->flipY;
  force = false;
}
