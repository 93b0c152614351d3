// Skeleton bounding boxes, collision tests, slot and box drawing, and the core's skeleton services.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/assets/Sprite_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Transforms.h"

namespace {

// Turns a posed skeleton into textured triangles, outline lines and hit tests, and offers the
// creating, measuring and testing parts to the core through a table of callbacks. Each collision
// test first calls Apply with the stored pose, so the box polygons match the instance's frame and
// place, and then queries those polygons in the space the pose was made in. Drawing does not pose:
// it uses the bone transforms and bounds left by the last Apply, so the caller has to pose first.
// Methods here return early when the skeleton or bounds they rely on were not created.
constexpr float kDegRad = 3.14159265358979f / 180.0f;

// The field order is the memory layout, because the draw functions write these structs straight
// into memory handed out by the batch.
struct SkelVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
// The same 24 is passed as a literal to BatchAllocVerts, so a new field must change both together.
static_assert(sizeof(SkelVertex) == 24, "batch vertices are 24 bytes");

uint8_t Byte(float v) {
  float b = std::nearbyint(v * 255.0f);
  return uint8_t(std::clamp(b, 0.0f, 255.0f));
}

// Reads red from the low byte of colour but packs it into bits 16 to 23, with blue in the low byte
// and alpha on top. With a white slot and skeleton, colour 0x0000FF at alpha 1 becomes 0xFFFF0000.
uint32_t SlotColour(const spSkeleton* s, const spSlot* slot, int32_t colour, float alpha) {
  float r = float(colour & 0xFF) / 255.0f, g = float((colour >> 8) & 0xFF) / 255.0f,
        b = float((colour >> 16) & 0xFF) / 255.0f;
  return uint32_t(Byte(slot->a * s->a * alpha)) << 24 | uint32_t(Byte(slot->r * s->r * r)) << 16 |
         uint32_t(Byte(slot->g * s->g * g)) << 8 | uint32_t(Byte(slot->b * s->b * b));
}

void DrawRegion(const spRegionAttachment* a, const spSlot* slot, uint32_t c) {
  DeviceTexture* tex = GR_Texture_GetDeviceTexture(a->rendererObject);
  if (!tex) return;
  float w[8];
  // Fills w with four x,y pairs placed by the slot's bone, so the bone's world transform must be
  // up to date.
  spRegionAttachment_computeWorldVertices(a, slot->bone, w);
  // Corners 0 bottom-left, 1 upper-left, 2 upper-right, 3 bottom-right: UL, UR, BR, BR, BL, UL.
  static const int order[6] = {1, 2, 3, 3, 0, 1};
  // Six vertices make two separate triangles; corners 1 and 3 are written twice because there is
  // no index list. When the batch gives no memory the region is skipped.
  auto* v = static_cast<SkelVertex*>(BatchAllocVerts(4, tex, 24, 6));
  if (!v) return;
  float z = g_Transform.depth;
  for (int i = 0; i < 6; ++i) {
    int k = order[i];
    v[i] = {w[2 * k], w[2 * k + 1], z, c, a->uvs[2 * k], a->uvs[2 * k + 1]};
  }
}

// Expands the mesh's index list into plain triangles. Indices 0, 1, 2, 2, 3, 0 over four points
// therefore write six vertices.
void DrawMesh(const spMeshAttachment* m, const spSlot* slot, uint32_t c) {
  DeviceTexture* tex = GR_Texture_GetDeviceTexture(m->rendererObject);
  if (!tex || m->triangles.empty()) return;
  // The vertex array holds x,y pairs, so the world positions need the same number of floats.
  std::vector<float> w(m->vertices.size());
  spMeshAttachment_computeWorldVertices(m, slot, w.data());
  auto* v = static_cast<SkelVertex*>(BatchAllocVerts(4, tex, 24, int(m->triangles.size())));
  if (!v) return;
  float z = g_Transform.depth;
  for (size_t i = 0; i < m->triangles.size(); ++i) {
    // k numbers a point, not a float: point 3 has its position at w[6], w[7] and its texture
    // coordinates at uvs[6], uvs[7].
    size_t k = m->triangles[i];
    v[i] = {w[2 * k], w[2 * k + 1], z, c, m->uvs[2 * k], m->uvs[2 * k + 1]};
  }
}

}  // namespace

void CSkeletonInstance::DrawSlots(int32_t colour, float alpha) {
  if (!skeleton) return;
  // Follows the draw order rather than the slot list, so later entries land on top of earlier
  // ones.
  for (const spSlot* slot : skeleton->drawOrder) {
    if (!slot->attachment) continue;
    uint32_t c = SlotColour(skeleton, slot, colour, alpha);
    // Other attachment types, such as bounding boxes, fall through both tests and draw nothing.
    if (slot->attachment->type == SP_ATTACHMENT_REGION)
      DrawRegion(static_cast<const spRegionAttachment*>(slot->attachment), slot, c);
    else if (slot->attachment->type == SP_ATTACHMENT_MESH)
      DrawMesh(static_cast<const spMeshAttachment*>(slot->attachment), slot, c);
  }
}

// Outlines the rectangle around all boxes first, then each polygon. It shows the bounds as they
// were last updated and does not refresh them.
void CSkeletonInstance::DrawBoxes() {
  if (!bounds) return;
  const spSkeletonBounds* b = bounds;
  GR_Draw_Line(b->minX, b->minY, b->minX, b->maxY);
  GR_Draw_Line(b->minX, b->maxY, b->maxX, b->maxY);
  GR_Draw_Line(b->maxX, b->maxY, b->maxX, b->minY);
  GR_Draw_Line(b->maxX, b->minY, b->minX, b->minY);
  for (const spPolygon& p : b->polygons) {
    // The polygon's count is in floats, two for each corner.
    int n = p.count / 2;
    // j trails i and starts at the last corner, so the first line closes the shape: with n = 4 the
    // edges are 3-0, 0-1, 1-2, 2-3.
    for (int i = 0, j = n - 1; i < n; j = i++)
      GR_Draw_Line(p.vertices[size_t(2 * j)], p.vertices[size_t(2 * j + 1)], p.vertices[size_t(2 * i)],
                   p.vertices[size_t(2 * i + 1)]);
  }
}

// ---------------------------------------------------------------- bounds

void CSkeletonInstance::UpdateBounds() {
  // The bones' world transforms must come first, since the box polygons are computed from them.
  spSkeleton_updateWorldTransform(skeleton);
  // The 1 asks for the enclosing minX..maxY rectangle as well as the polygons.
  spSkeletonBounds_update(bounds, skeleton, 1);
}

// The pose passed in becomes the instance's stored pose, so later collision tests run at this
// place until the next Apply.
bool CSkeletonInstance::GetBoundingBox(BBox* out, int32_t f, float x, float y, float xs, float ys, float angle) {
  if (!skeleton || !bounds) return false;
  // Posed first: a skeleton not yet drawn has boxes too.
  Apply(f, x, y, xs, ys, angle, nullptr);
  // Without boxes the rectangle has no meaning, so out is left untouched.
  if (bounds->count == 0) return false;
  // Adds a half before truncating, so 10.6 becomes 11 and 10.4 becomes 10.
  out->left = int32_t(bounds->minX + 0.5f);
  out->top = int32_t(bounds->minY + 0.5f);
  out->right = int32_t(bounds->maxX + 0.5f);
  out->bottom = int32_t(bounds->maxY + 0.5f);
  return true;
}

bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) {
  if (!bounds || !skeleton) return false;
  // Updated before the polygons are counted, so a skeleton not yet posed answers too.
  UpdateBounds();
  if (bounds->count == 0) return false;
  *minX = bounds->minX;
  *minY = bounds->minY;
  *maxX = bounds->maxX;
  *maxY = bounds->maxY;
  return true;
}

int32_t CSkeletonInstance::GetNumBounds() {
  if (!bounds || !skeleton) return 0;
  // The count comes from the polygons built for the current skin and attachments, so it is
  // refreshed before being read.
  UpdateBounds();
  return bounds->count;
}

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, int32_t* count, std::vector<float>* points) {
  if (!bounds || !skeleton || index < 0) return false;
  UpdateBounds();
  // Checked only after the update, because updating can change how many boxes there are.
  if (index >= bounds->count) return false;
  *name = bounds->boundingBoxes[size_t(index)]->name;
  const spPolygon& p = bounds->polygons[size_t(index)];
  *count = p.count / 2;
  // Copies just the floats in use, x and y alternating. A four-cornered box gives a count of 4 and
  // 8 floats.
  points->assign(p.vertices.begin(), p.vertices.begin() + p.count);
  return true;
}

// ---------------------------------------------------------------- collision

bool CSkeletonInstance::CollidePoint(float px, float py) {
  if (!bounds) return false;
  // Repeats the stored pose. Apply returns early if nothing changed, but catches up after SetFrame
  // has set force; the null instance keeps the animation-update event from firing.
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  return spSkeletonBounds_containsPoint(bounds, px, py) != nullptr;
}

bool CSkeletonInstance::CollideLine(float x1, float y1, float x2, float y2) {
  if (!bounds) return false;
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  // A hit means the segment crosses an edge of some box polygon.
  return spSkeletonBounds_intersectsSegment(bounds, x1, y1, x2, y2) != nullptr;
}

bool CSkeletonInstance::CollideRectangle(float x1, float y1, float x2, float y2) {
  if (!bounds) return false;
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  // The diagonal comes first, then the four sides. It catches a box that lies inside the rectangle
  // across the diagonal without touching a side.
  const float seg[5][4] = {{x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  for (const auto& s : seg)
    if (spSkeletonBounds_intersectsSegment(bounds, s[0], s[1], s[2], s[3])) return true;
  return false;
}

// Walks whole-number points where the ellipse's rectangle overlaps the skeleton's, and stops at
// the first one inside both the ellipse and a box polygon.
bool CSkeletonInstance::CollideEllipse(float left, float top, float right, float bottom) {
  if (!bounds) return false;
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  int32_t cx = int32_t((left + right) / 2), cy = int32_t((top + bottom) / 2);
  int32_t rx = int32_t((right - left) / 2), ry = int32_t((bottom - top) / 2);
  // Rounding outwards keeps partly covered points at the skeleton's edges. If the rectangles do
  // not overlap, the start passes the end and the loops do not run.
  int32_t x0 = std::max(int32_t(left), int32_t(std::floor(bounds->minX)));
  int32_t x1 = std::min(int32_t(right), int32_t(std::ceil(bounds->maxX)));
  int32_t y0 = std::max(int32_t(top), int32_t(std::floor(bounds->minY)));
  int32_t y1 = std::min(int32_t(bottom), int32_t(std::ceil(bounds->maxY)));
  float w = bounds->maxX - bounds->minX, h = bounds->maxY - bounds->minY;
  bool plain = poseXs == 1 && poseYs == 1 && std::fabs(poseAngle) < 0.0001f;
  float sn = std::sin(-poseAngle * kDegRad), cs = std::cos(-poseAngle * kDegRad);
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      // Offsets are scaled by the radii, so the rim lies at 1: 0.6 and 0.9 give 0.36 + 0.81 =
      // 1.17, which is outside. A zero radius counts as offset 0 instead of dividing by zero.
      float dx = rx > 0 ? float(x - cx) / float(rx) : 0, dy = ry > 0 ? float(y - cy) / float(ry) : 0;
      if (dx * dx + dy * dy > 1) continue;
      float lx = float(x) - bounds->minX, ly = float(y) - bounds->minY;
      if (!plain) {
        float ox = float(x) - poseX, oy = float(y) - poseY;
        lx = (cs * ox - sn * oy) / (poseXs != 0 ? std::fabs(poseXs) : 1) + (poseX - bounds->minX);
        ly = (sn * ox + cs * oy) / (poseYs != 0 ? std::fabs(poseYs) : 1) + (poseY - bounds->minY);
      }
      if (lx < 0 || ly < 0 || lx > w || ly > h) continue;
      // The polygons are already in posed coordinates, so the unchanged x and y are tested here,
      // not lx and ly.
      if (spSkeletonBounds_containsPoint(bounds, float(x), float(y))) return true;
    }
  return false;
}

bool CSkeletonInstance::CollideSprite(CSprite* other, const BBox& box, int32_t otherFrame, float ox, float oy,
                                      float oxs, float oys, float oangle) {
  if (!bounds || !other) return false;
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  // Needed before the scan, since the rectangle read below means nothing without boxes.
  if (bounds->count == 0) return false;
  int32_t x0 = std::max(box.left, int32_t(std::floor(bounds->minX)));
  int32_t x1 = std::min(box.right, int32_t(std::ceil(bounds->maxX)));
  int32_t y0 = std::max(box.top, int32_t(std::floor(bounds->minY)));
  int32_t y1 = std::min(box.bottom, int32_t(std::ceil(bounds->maxY)));
  SpriteBox sb{box.left, box.top, box.right, box.bottom};
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      // A hit needs both shapes at the same whole-number point: first the sprite's precise mask,
      // then the box polygons.
      if (!other->PreciseCollisionPoint(otherFrame, sb, int32_t(ox), int32_t(oy), oxs, oys, oangle, x, y)) continue;
      if (spSkeletonBounds_containsPoint(bounds, float(x), float(y))) return true;
    }
  return false;
}

bool CSkeletonInstance::CollideSkeleton(CSkeletonInstance* other) {
  if (!bounds || !other || !other->bounds) return false;
  Apply(frame, poseX, poseY, poseXs, poseYs, poseAngle, nullptr);
  // Both skeletons are posed before comparing, because each one's polygons are only as fresh as
  // its own last Apply.
  other->Apply(other->frame, other->poseX, other->poseY, other->poseXs, other->poseYs, other->poseAngle, nullptr);
  // Feeds each edge of the other skeleton's polygons to this one's segment test, including the
  // closing edge from last corner to first.
  for (const spPolygon& p : other->bounds->polygons) {
    int n = p.count / 2;
    for (int i = 0, j = n - 1; i < n; j = i++)
      if (spSkeletonBounds_intersectsSegment(bounds, p.vertices[size_t(2 * j)], p.vertices[size_t(2 * j + 1)],
                                             p.vertices[size_t(2 * i)], p.vertices[size_t(2 * i + 1)]))
        return true;
  }
  return false;
}

// ---------------------------------------------------------------- the core's services

namespace {
// The table passes states as void*, so the pointer must be one made by the create or copy service
// below.
CSkeletonInstance* Of(void* state) { return static_cast<CSkeletonInstance*>(state); }

bool TestInstance(void* state, CInstance* self, CInstance* other) {
  CSkeletonInstance* si = Of(state);
  // Stores the instance's present frame and place as the pose, so the Apply inside the collision
  // call finds nothing left to change.
  si->PoseFor(self);
  if (other->skeleton) {
    Of(other->skeleton)->PoseFor(other);
    return si->CollideSkeleton(Of(other->skeleton));
  }
  // An instance without a skeleton is tested through its mask sprite, limited to its bounding box.
  CSprite* s = Sprite_Data(other->MaskSprite());
  if (!s) return false;
  BBox box{other->bboxLeft, other->bboxTop, other->bboxRight, other->bboxBottom};
  return si->CollideSprite(s, box, int32_t(other->imageIndex), other->x, other->y, other->imageXScale,
                           other->imageYScale, other->imageAngle);
}
}  // namespace

void Skeleton_FillCoreServices() {
  SkeletonServices& s = g_CoreServices.skeleton;
  s.create = [](void* skeletonData) -> void* {
    auto* sprite = static_cast<CSkeletonSprite*>(skeletonData);
    // A sprite without complete skeleton data gets no state, and the caller receives null.
    if (!sprite || !sprite->IsValid()) return nullptr;
    auto* si = new CSkeletonInstance;
    // Hands over the sprite's data without copying it. The instance never frees it, so the
    // sprite's data has to outlive the instance.
    si->Init(sprite->data);
    return si;
  };
  // The copy is a separate state with its own skeleton and tracks, and needs its own call to free.
  s.copy = [](void* state) -> void* {
    if (!state) return nullptr;
    auto* si = new CSkeletonInstance;
    si->Copy(*Of(state));
    return si;
  };
  s.free = [](void* state) { delete Of(state); };
  // Counts the frames of track 0. Unlike copy and free, this calls a member directly, so state
  // must not be null.
  s.frameCount = [](void* state) { return Of(state)->GetFrameCount(0); };
  s.boundingBox = [](void* state, BBox* out, int32_t f, float x, float y, float xs, float ys, float angle) {
    return Of(state)->GetBoundingBox(out, f, x, y, xs, ys, angle);
  };
  s.testPoint = [](void* state, float px, float py) { return Of(state)->CollidePoint(px, py); };
  s.testRect = [](void* state, float x1, float y1, float x2, float y2) {
    return Of(state)->CollideRectangle(x1, y1, x2, y2);
  };
  s.testEllipse = [](void* state, float x1, float y1, float x2, float y2) {
    return Of(state)->CollideEllipse(x1, y1, x2, y2);
  };
  s.testLine = [](void* state, float x1, float y1, float x2, float y2) {
    return Of(state)->CollideLine(x1, y1, x2, y2);
  };
  s.testInstance = TestInstance;
}
