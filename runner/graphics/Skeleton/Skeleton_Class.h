// Skeleton sprites: the shared skeleton of a sprite (CSkeletonSprite) and the pose of one instance (CSkeletonInstance).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/graphics/Skeleton/SkeletonKit.h"
#include "runner/graphics/Skeleton/Skeleton_TextKey.h"

struct BBox;
struct CInstance;
class CSprite;


// Frames per second that frame numbers count in.
int32_t Skeleton_Fps();

class CSkeletonInstance;

class CSkeletonSprite {
 public:
  CSkeletonSprite() = default;
  ~CSkeletonSprite() { Free(); }
  CSkeletonSprite(const CSkeletonSprite&) = delete;
  CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

  // The block of a sprite record: scrambled JSON text, scrambled atlas text, then a PNG of imageSize bytes.
  CSkeletonSprite* LoadFromData(const uint8_t* block, int32_t jsonLength, int32_t atlasLength, int32_t imageSize,
                                int32_t pageWidth, int32_t pageHeight);
  // Reads folder/base.atlas and folder/base.json of the path (the extension is dropped).
  CSkeletonSprite* LoadFromFile(const std::string& path);
  bool IsValid() const { return json && data && atlas; }
  void Free();

  // Draws with the current sprite instance's pose when it has one, else the first animation.
  void Draw(int32_t frame, float x, float y, float xs, float ys, float angle, int32_t colour, float alpha);
  void DrawWithAnimation(const char* animation, const char* skin, int32_t frame, float x, float y, float xs, float ys,
                         float angle, int32_t colour, float alpha, CInstance* instance);
  void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xs, float ys, float angle,
                int32_t colour, float alpha);
  void DrawFromInstance(const CSkeletonInstance* source, const char* animation, const char* skin, float frame, float x,
                        float y, float xs, float ys, float angle, int32_t colour, float alpha);
  void DrawCollision(const char* animation, int32_t frame, float x, float y, float xs, float ys, float angle,
                     int32_t colour);

  spSkeletonJson* json = nullptr;
  spSkeletonData* data = nullptr;
  spAtlas* atlas = nullptr;

 private:
  void LoadParts(const char* atlasText, int32_t atlasLength, const char* folder, const char* jsonText, bool log);
};

// A bone's set-up or current values as the bone maps carry them.
struct SkeletonBoneValues {
  bool hasParent = false;
  std::string parent;
  double length = 0, x = 0, y = 0, angle = 0, xscale = 1, yscale = 1;
  double worldX = 0, worldY = 0, worldAngleX = 0, worldAngleY = 0, worldScaleX = 0, worldScaleY = 0;
  double appliedAngle = 0, worldSignX = 1, worldSignY = 1;
};

// Bone values read from a map: only the keys present are set.
struct SkeletonBoneUpdate {
  bool has[6] = {};  // length, x, y, angle, xscale, yscale
  double value[6] = {};
};

class CSkeletonInstance {
 public:
  CSkeletonInstance() = default;
  ~CSkeletonInstance();
  CSkeletonInstance(const CSkeletonInstance&) = delete;
  CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

  void Init(spSkeletonData* skeletonData);
  // A copy of the source: tracks, skin, extra attachments, slot attachments, mixes and pose.
  void Copy(const CSkeletonInstance& source);
  void Apply(int32_t frame, float x, float y, float xs, float ys, float angle, CInstance* instance);

  void SetAnimation(const char* name, int32_t track);
  void SetAnimationTrack0(const char* name) { SetAnimation(name, 0); }
  void ClearTrack(int32_t track);
  // Name of a track's animation; null when the track is empty.
  const char* GetAnimationName(int32_t track) const;
  bool SetMix(const char* from, const char* to, float duration);
  int32_t GetFrameCount(int32_t track) const;
  double GetFrame(int32_t track) const;
  void SetFrame(int32_t track, float frame);
  double GetAnimationDuration(const char* name) const;
  int32_t GetAnimationFrames(const char* name) const;

  void SetSkin(const char* name);
  const char* GetSkinName() const;
  void SetAttachment(const char* slot, const char* name, bool extraOnly);
  const char* GetAttachmentName(const char* slot) const;
  const char* FindAttachment(const char* slot, const char* name) const;
  bool CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, float xo, float yo, float xs,
                                  float ys, float rotation);
  void CreateAttachmentFromRegion(const char* name, const char* pageName, int32_t texture, int32_t width,
                                  int32_t height, float u, float v, float u2, float v2, float x, float y, float xs,
                                  float ys, float rotation);

  bool GetBoneData(const char* bone, SkeletonBoneValues* out) const;
  bool GetBoneState(const char* bone, SkeletonBoneValues* out) const;
  bool SetBoneData(const char* bone, const SkeletonBoneUpdate& values);
  bool SetBoneState(const char* bone, const SkeletonBoneUpdate& values);

  bool GetBoundingBox(BBox* out, int32_t frame, float x, float y, float xs, float ys, float angle);
  bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
  int32_t GetNumBounds();
  bool GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* points);

  bool CollidePoint(float px, float py);
  bool CollideLine(float x1, float y1, float x2, float y2);
  bool CollideRectangle(float x1, float y1, float x2, float y2);
  bool CollideEllipse(float left, float top, float right, float bottom);
  bool CollideSprite(CSprite* other, const BBox& otherBox, int32_t otherFrame, float ox, float oy, float oxs,
                     float oys, float oangle);
  bool CollideSkeleton(CSkeletonInstance* other);
  // Poses at the instance's own frame and place (the collision tests' pose).
  void PoseFor(const CInstance* inst);

  void DrawSlots(int32_t colour, float alpha);
  void DrawBoxes();

  int32_t frame = 0;
  bool drawCollision = false;
  bool force = false;
  float baseScaleX = 1, baseScaleY = 1;
  std::vector<spAttachment*> extraAttachments;
  std::vector<spAtlas*> extraAtlases;
  spSkeleton* skeleton = nullptr;
  spSkeletonBounds* bounds = nullptr;
  spAnimation* animation = nullptr;
  spAnimationState* state = nullptr;
  spAnimationStateData* stateData = nullptr;
  spSkeletonData* data = nullptr;
  // Pose of the last Apply (the collision tests pose at it again).
  float poseX = 0, poseY = 0, poseXs = 1, poseYs = 1, poseAngle = 0;

 private:
  spTrackEntry* Track(int32_t track) const;
  void UpdateBounds();
};

// The skeleton entries of the core's services table.
void Skeleton_FillCoreServices();
// The instance whose skeleton events fire (the instance being drawn); null: none.
extern CInstance* g_SkeletonCurrentInstance;
