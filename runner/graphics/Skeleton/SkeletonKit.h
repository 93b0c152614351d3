// The skeleton kit: atlases, skeleton data read from JSON text, poses, animation tracks and bounding boxes.
//
// The two texts it reads are a fixed subset; anything outside it is refused.
//
// Atlas text. Pages are separated by blank lines. A page starts with its image name, then "key: value" lines:
// "size: w, h" (required), "format:", "filter:" and "repeat:" (accepted, not used). Every later line without a
// colon starts a region of that name, followed by its lines: "rotate: true|false", "xy: x, y", "size: w, h",
// "orig: w, h", "offset: x, y", "index: i". Leading blanks are ignored. Page images come from
// Skeleton_CreatePageTexture.
//
// Skeleton JSON. One object with the keys "skeleton" (any value, not read), "bones", "slots", "skins", "events"
// and "animations"; y grows upwards in the data and spBone_setYDown(1) turns it over for drawing.
// - bones: array of {"name", "parent" (absent for the root; must come earlier), "length", "x", "y", "rotation"
//   (degrees), "scaleX", "scaleY"}.
// - slots: array of {"name", "bone", "color" ("rrggbbaa" hex), "attachment"}.
// - skins: object of skin name -> slot name -> attachment name -> attachment; an attachment is
//   {"type": "region" (default) | "mesh" | "boundingbox", "name", "path", ...}: a region has "x", "y",
//   "rotation", "scaleX", "scaleY", "width", "height", "color"; a mesh "uvs", "triangles", "vertices" (x, y
//   pairs, one per uv pair), "color", "hull", "width", "height"; a bounding box "vertices" (x, y pairs).
//   The skin named "default" is the default skin.
// - events: object of event name -> {"int", "float", "string"}.
// - animations: object of name -> {"bones": bone -> {"rotate": [{"time", "angle"}], "translate": [{"time",
//   "x", "y"}], "scale": [{"time", "x", "y"}]}, "slots": slot -> {"attachment": [{"time", "name" (null:
//   none)}], "color": [{"time", "color"}]}, "events": [{"time", "name", "int", "float", "string"}]}. Keys are
//   linear; the duration is the last key's time.
// Left out: constraints (ik, transform, path), weighted meshes, deform, draw-order and shear timelines,
// curves other than linear, linked meshes, path and point attachments, skins as arrays.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct spAtlas;

// ---------------------------------------------------------------- atlas
struct spAtlasPage {
  std::string name;
  int width = 0, height = 0;
  int32_t rendererObject = -1;  // texture id
  spAtlas* atlas = nullptr;
};

struct spAtlasRegion {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  float u = 0, v = 0, u2 = 0, v2 = 0;
  int offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
  int index = -1;
  bool rotate = false;
  spAtlasPage* page = nullptr;
};

struct spAtlas {
  std::vector<std::unique_ptr<spAtlasPage>> pages;
  std::vector<std::unique_ptr<spAtlasRegion>> regions;
};

// Null on a text outside the subset (the reason goes to SpineErrorHook).
spAtlas* spAtlas_create(const char* text, int length, const char* dir, void* rendererObject);
void spAtlas_dispose(spAtlas* atlas);
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name);
spAtlasPage* spAtlasPage_create(spAtlas* atlas, const char* name);
spAtlasRegion* spAtlasRegion_create();

// The program's side: a page's texture (its id into rendererObject, its size into width and height), freeing it.
void Skeleton_CreatePageTexture(spAtlasPage* page, const char* path);
void Skeleton_DisposePageTexture(spAtlasPage* page);

// ---------------------------------------------------------------- attachments and skins
enum spAttachmentType { SP_ATTACHMENT_REGION = 0, SP_ATTACHMENT_BOUNDING_BOX = 1, SP_ATTACHMENT_MESH = 2 };

struct spAttachment {
  std::string name;
  spAttachmentType type = SP_ATTACHMENT_REGION;
  virtual ~spAttachment() = default;
};

// Offsets and uvs are corner pairs: bottom-left, upper-left, upper-right, bottom-right.
struct spRegionAttachment : spAttachment {
  std::string path;
  float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
  float r = 1, g = 1, b = 1, a = 1;
  float offset[8] = {};
  float uvs[8] = {};
  spAtlasRegion* region = nullptr;
  int32_t rendererObject = -1;
};

struct spMeshAttachment : spAttachment {
  std::string path;
  std::vector<float> vertices, regionUVs, uvs;
  std::vector<uint16_t> triangles;
  float r = 1, g = 1, b = 1, a = 1;
  int hullLength = 0;
  float width = 0, height = 0;
  spAtlasRegion* region = nullptr;
  int32_t rendererObject = -1;
};

struct spBoundingBoxAttachment : spAttachment {
  std::vector<float> vertices;
};

struct spSkin {
  std::string name;
  std::map<std::pair<int, std::string>, std::unique_ptr<spAttachment>> attachments;
};
spAttachment* spSkin_getAttachment(const spSkin* skin, int slotIndex, const char* name);

struct spAttachmentLoader {
  spAtlas* atlas = nullptr;
};
spAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas);
// A region attachment on the region named by path (null when the atlas has none); kept by the skin when given.
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* loader, spSkin* skin, spAttachmentType type,
                                                  const char* name, const char* path);
void spAttachmentLoader_dispose(spAttachmentLoader* loader);
void spAttachment_dispose(spAttachment* attachment);
void spRegionAttachment_updateOffset(spRegionAttachment* attachment);

// ---------------------------------------------------------------- skeleton data
struct spBoneData {
  int index = 0;
  std::string name;
  spBoneData* parent = nullptr;
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct spSlotData {
  int index = 0;
  std::string name;
  spBoneData* boneData = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
  std::string attachmentName;  // empty: none
  bool hasAttachment = false;
};

struct spEventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  bool hasString = false;
};

struct spEvent {
  spEventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  bool hasString = false;
};

enum spTimelineType { SP_TIMELINE_ROTATE, SP_TIMELINE_TRANSLATE, SP_TIMELINE_SCALE, SP_TIMELINE_ATTACHMENT,
                      SP_TIMELINE_COLOR, SP_TIMELINE_EVENT };

// Keys: times[i] with values[i * stride ...]; attachment keys carry names, event keys events.
struct spTimeline {
  spTimelineType type = SP_TIMELINE_ROTATE;
  int index = 0;  // bone or slot
  std::vector<float> times, values;
  std::vector<std::pair<bool, std::string>> names;
  std::vector<spEvent> events;
};

struct spAnimation {
  std::string name;
  float duration = 0;
  std::vector<spTimeline> timelines;
};

struct spSkeletonData {
  std::vector<std::unique_ptr<spBoneData>> bones;
  std::vector<std::unique_ptr<spSlotData>> slots;
  std::vector<std::unique_ptr<spSkin>> skins;
  spSkin* defaultSkin = nullptr;
  std::vector<std::unique_ptr<spEventData>> events;
  std::vector<std::unique_ptr<spAnimation>> animations;
  int animationsCount = 0;
};
void spSkeletonData_dispose(spSkeletonData* data);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name);
int spSkeletonData_findSlotIndex(const spSkeletonData* data, const char* name);

struct spSkeletonJson {
  spAtlas* atlas = nullptr;
  std::string error;
};
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas);
// Null on a text outside the subset; the reason is in json->error.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* json, const char* text);
void spSkeletonJson_dispose(spSkeletonJson* json);

// ---------------------------------------------------------------- the pose
struct spBone {
  spBoneData* data = nullptr;
  spBone* parent = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float appliedRotation = 0;
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
  float worldSignX = 1, worldSignY = 1;
};
void spBone_setYDown(int yDown);
float spBone_getWorldRotationX(const spBone* bone);
float spBone_getWorldRotationY(const spBone* bone);
float spBone_getWorldScaleX(const spBone* bone);
float spBone_getWorldScaleY(const spBone* bone);

struct spSlot {
  spSlotData* data = nullptr;
  spBone* bone = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
  spAttachment* attachment = nullptr;
};
void spSlot_setAttachment(spSlot* slot, spAttachment* attachment);

struct spSkeleton {
  spSkeletonData* data = nullptr;
  std::vector<std::unique_ptr<spBone>> bones;
  std::vector<std::unique_ptr<spSlot>> slots;
  std::vector<spSlot*> drawOrder;
  spSkin* skin = nullptr;
  float r = 1, g = 1, b = 1, a = 1;
  float x = 0, y = 0;
  int flipX = 0, flipY = 0;
  spBone* root = nullptr;
};
spSkeleton* spSkeleton_create(spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* skeleton);
void spSkeleton_updateWorldTransform(spSkeleton* skeleton);
void spSkeleton_setBonesToSetupPose(spSkeleton* skeleton);
void spSkeleton_setSlotsToSetupPose(spSkeleton* skeleton);
// False when the data has no such skin (the skin is left as it was).
int spSkeleton_setSkinByName(spSkeleton* skeleton, const char* name);
spBone* spSkeleton_findBone(const spSkeleton* skeleton, const char* name);
spSlot* spSkeleton_findSlot(const spSkeleton* skeleton, const char* name);
int spSkeleton_findSlotIndex(const spSkeleton* skeleton, const char* name);
// The slot's attachment of that name in the skeleton's skin, else the default skin; null: none.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* skeleton, int slotIndex, const char* name);

// Eight floats: bottom-left, upper-left, upper-right, bottom-right.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* attachment, const spBone* bone, float* out);
// Two floats per vertex.
void spMeshAttachment_computeWorldVertices(const spMeshAttachment* attachment, const spSlot* slot, float* out);

// Poses the skeleton at time (seconds); with loop the time wraps by the duration. alpha mixes with the pose held.
void spAnimation_apply(const spAnimation* animation, spSkeleton* skeleton, float time, int loop, float alpha);

// ---------------------------------------------------------------- animation state
enum spEventType { SP_ANIMATION_START = 0, SP_ANIMATION_END = 1, SP_ANIMATION_COMPLETE = 2, SP_ANIMATION_EVENT = 3 };

struct spAnimationStateData {
  spSkeletonData* skeletonData = nullptr;
  float defaultMix = 0;
  std::vector<std::pair<std::pair<const spAnimation*, const spAnimation*>, float>> mixes;  // in setting order
};
spAnimationStateData* spAnimationStateData_create(spSkeletonData* data);
void spAnimationStateData_dispose(spAnimationStateData* data);
void spAnimationStateData_setMix(spAnimationStateData* data, const spAnimation* from, const spAnimation* to,
                                 float duration);
// False when either name is unknown.
int spAnimationStateData_setMixByName(spAnimationStateData* data, const char* from, const char* to, float duration);
float spAnimationStateData_getMix(const spAnimationStateData* data, const spAnimation* from, const spAnimation* to);

struct spTrackEntry {
  spAnimation* animation = nullptr;
  int loop = 1;
  float time = 0, lastTime = -1;
  std::unique_ptr<spTrackEntry> previous;
  float mixTime = 0, mixDuration = 0;
};

struct spAnimationState;
using spAnimationStateListener = void (*)(spAnimationState* state, int trackIndex, spEventType type,
                                          spEvent* event, int loopCount);

struct spAnimationState {
  spAnimationStateData* data = nullptr;
  std::vector<std::unique_ptr<spTrackEntry>> tracks;
  int tracksCount = 0;
  spAnimationStateListener listener = nullptr;
  void* rendererObject = nullptr;  // the user pointer
};
spAnimationState* spAnimationState_create(spAnimationStateData* data);
void spAnimationState_dispose(spAnimationState* state);
spTrackEntry* spAnimationState_setAnimation(spAnimationState* state, int trackIndex, spAnimation* animation,
                                            int loop);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* state, int trackIndex);
void spAnimationState_update(spAnimationState* state, float delta);
// Poses the skeleton from every track in order and reports keyed events passed since the last apply.
void spAnimationState_apply(spAnimationState* state, spSkeleton* skeleton);
void spAnimationState_clearTrack(spAnimationState* state, int trackIndex);

// ---------------------------------------------------------------- bounds
struct spPolygon {
  std::vector<float> vertices;  // x, y pairs
  int count = 0;                // floats used
};

struct spSkeletonBounds {
  std::vector<spPolygon> polygons;
  std::vector<spBoundingBoxAttachment*> boundingBoxes;
  int count = 0;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
spSkeletonBounds* spSkeletonBounds_create();
void spSkeletonBounds_dispose(spSkeletonBounds* bounds);
void spSkeletonBounds_update(spSkeletonBounds* bounds, const spSkeleton* skeleton, int updateAabb);
// The first box whose polygon holds the point, or null.
spBoundingBoxAttachment* spSkeletonBounds_containsPoint(const spSkeletonBounds* bounds, float x, float y);
// The first box whose polygon an edge of crosses the segment, or null.
spBoundingBoxAttachment* spSkeletonBounds_intersectsSegment(const spSkeletonBounds* bounds, float x1, float y1,
                                                            float x2, float y2);
