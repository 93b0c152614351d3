// Sprite records: loading, bounding boxes, collision masks and the precise collision tests.
#include "runner/assets/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Support/Support_Convert.h"
#include "runner/graphics_api/TBitmap.h"

namespace {
constexpr float kPi = 3.1415927f;
}

// Clear releases the skeleton and vector handles when they are set, so both must already be null
// by the time the constructor body calls it.
CSprite::CSprite() : SpriteGeometry{} { Clear(); }
CSprite::~CSprite() { Clear(); }

// Returns the sprite to an empty bitmap sprite of 1 x 1 pixels without frames. The loaders call it
// first, so nothing of an earlier image survives into the new one.
void CSprite::Clear() {
  FreeSkeleton();
  masks.clear();
  masksReady = false;
  FreeOwnedEntries();
  frames.clear();
  FreeTextures();
  textures.clear();
  entries.clear();
  ownsTextureEntries = false;
  kind = 0;
  name = nullptr;
  index = -1;
  width = height = 1;
  bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
  transparent = true;
  smooth = false;
  preload = true;
  bboxMode = 0;
  precise = true;
  rotatedRect = false;
  xOrigin = yOrigin = 0;
  frameCount = 0;
  dataMaskCount = 0;
  dataMasks = nullptr;
  vectorData = skeletonData = 0;
}

// Finds the distance from the origin to the farthest corner of the frame, rounded up. A 32 x 32
// sprite with its origin at (16, 16) gets sqrt(512) = 22.6, so 23; with the origin at (0, 0) it
// gets 46.
void CSprite::ComputeRadius() {
  // In 64 bits: an origin far outside the frame must not overflow the corner distances.
  const int64_t cx[4] = {0, width, 0, width}, cy[4] = {0, 0, height, height};
  radius = 0;
  for (int i = 0; i < 4; ++i) {
    float dx = float(cx[i] - xOrigin), dy = float(cy[i] - yOrigin);
    int32_t r = Real_ToInt32Clamped(std::ceil(std::sqrt(dx * dx + dy * dy)));
    radius = std::max(radius, r);
  }
}

// Reads the fixed 60-byte head, then a tail whose layout depends on the kind. Masks, vector data
// and skeleton data are noted by position only and turned into usable form later, so the file data
// must still be there at that time.
bool CSprite::LoadFromChunk(FormView& f, uint64_t r, bool version2) {
  Clear();
  f.Need(r, 60, "a sprite record");
  name = f.StrAt(r);
  width = f.I32(r + 4);
  height = f.I32(r + 8);
  bboxLeft = f.I32(r + 12);
  bboxRight = f.I32(r + 16);
  bboxBottom = f.I32(r + 20);
  bboxTop = f.I32(r + 24);
  transparent = f.U32(r + 28) != 0;
  smooth = f.U32(r + 32) != 0;
  preload = f.U32(r + 36) != 0;
  bboxMode = f.I32(r + 40);
  int32_t collision = f.I32(r + 44);
  precise = collision == 1;
  rotatedRect = collision == 2;
  xOrigin = f.I32(r + 48);
  yOrigin = f.I32(r + 52);
  uint32_t count = f.U32(r + 56);
  uint64_t at = r + 60;
  // A frame count of all ones marks the extended record, which names its kind at offset 64. The
  // tail then starts at offset 76 in version 2 and at 68 otherwise, and a version-2 bitmap sprite
  // has its real frame count there.
  if (count == 0xFFFFFFFFu) {
    kind = f.I32(r + 64);
    if (version2) {
      playbackSpeed = f.F32(r + 68);
      playbackSpeedType = f.I32(r + 72);
      at = r + 76;
    } else {
      at = r + 68;
    }
    frameCount = 0;
    if (kind == 0 && version2) {
      count = f.U32(at);
      at += 4;
    } else if (kind == 0) {
      count = 0;
    }
  } else {
    kind = 0;
  }
  if (kind == 0) {
    // A negative size has to stop here, because the mask size below casts the height to an
    // unsigned 64-bit number.
    if (width < 0 || height < 0) FormView::Fail("sprite record with a negative size");
    if (uint64_t(count) * 4 > f.size - at) FormView::Fail("sprite frame list is longer than the file");
    frameCount = int32_t(count);
    for (uint32_t i = 0; i < count; ++i)
      entries.push_back(reinterpret_cast<TPageEntry*>(f.Record(f.U32(at + 4 * uint64_t(i)), 22, 2, "a texture-page item")));
    at += 4 * uint64_t(count);
    // The mask count follows the frame list directly. Zero or less means no masks, and the record
    // then ends after this word.
    int32_t m = f.I32(at);
    uint64_t bytes = 0;
    if (m > 0) {
      // Per mask first: the product of three file words can pass 64 bits.
      uint64_t perMask = uint64_t(height) * uint64_t((int64_t(width) + 7) / 8);
      // Dividing the file size avoids the overflow that multiplying could cause. A mask of 33 x 20
      // pixels takes 5 bytes per row, so 100 bytes, and a file of 1000 bytes can hold at most 10
      // of them.
      if (perMask != 0 && uint64_t(m) > f.size / perMask) FormView::Fail("sprite masks are larger than the file");
      bytes = uint64_t(m) * perMask;
      f.Need(at + 4, bytes, "sprite masks");
      // Unpacking makes one table per mask, even an empty one.
      f.Charge(uint64_t(m) * sizeof(masks[0]), "the sprite masks");
      dataMaskCount = m;
      // Points into the file data rather than at a copy; UnpackDataMasks reads through it later.
      dataMasks = f.base + at + 4;
      separateMasks = m == frameCount;
    }
    f.Claim(r, at + 4 + bytes - r, "a sprite record");
    ComputeRadius();
  } else if (kind == 1) {
    f.Claim(r, at - r, "a sprite record");
    // An offset from the start of the file, not a pointer; zero stands for no vector data.
    vectorData = at;
  } else if (kind == 2) {
    // A word not read, the five words, then the texts and the page image they measure.
    uint64_t block = 0;
    // The first three of the five words are lengths. Added up in 64 bits, three 32-bit values
    // cannot overflow.
    for (int i = 0; i < 3; ++i) {
      int32_t n = f.I32(at + 4 + 4 * uint64_t(i));
      if (n < 0) FormView::Fail("skeleton sprite block with a negative length");
      block += uint64_t(n);
    }
    f.Need(at + 24, block, "a skeleton sprite block");
    f.Claim(r, at + 24 + block - r, "a sprite record");
    skeletonData = at + 4;
    // The frame number of a skeleton sprite has no list to be checked against, so this count lets
    // the tests for a positive frame count pass. GetTexture still returns null, because entries
    // stays empty.
    frameCount = 0x7FFFFFFF;
  } else {
    f.Claim(r, at - r, "a sprite record");
  }
  return true;
}

// Both handles become null even when no service is there to free them, so a second call does
// nothing.
void CSprite::FreeSkeleton() {
  if (skeleton && g_AssetServices.skeletonFree) g_AssetServices.skeletonFree(skeleton);
  skeleton = nullptr;
  if (vector && g_AssetServices.vectorFree) g_AssetServices.vectorFree(vector);
  vector = nullptr;
}

void CSprite::LoadVectorFromRecord(const FormView& f) {
  // Does nothing for other kinds, without an offset, or when vector is already set, so an existing
  // vector is never overwritten and leaked.
  if (kind != 1 || vectorData == 0 || vector || !g_AssetServices.vectorLoad) return;
  // The data runs to the end of the file at most; every count is checked against what is left.
  if (!g_AssetServices.vectorLoad(this, f.base + vectorData, f.size - vectorData, xOrigin, yOrigin, false))
    FormView::Fail("bad vector sprite data in sprite " + std::string(name ? name : ""));
}

bool CSprite::LoadVectorFromFile(const std::string& path, int32_t xo, int32_t yo) {
  // Tested before Clear, so without a loader the sprite keeps its content. Once Clear has run, a
  // failed load does not bring the old image back.
  if (!g_AssetServices.vectorLoadFile) return false;
  Clear();
  return g_AssetServices.vectorLoadFile(this, path.c_str(), xo, yo);
}

void CSprite::LoadSkeletonFromRecord(const FormView& f) {
  if (kind != 2 || skeletonData == 0 || skeleton || !g_AssetServices.skeletonFromData) return;
  int32_t words[5];
  for (int i = 0; i < 5; ++i) words[i] = f.I32(skeletonData + 4 * uint64_t(i));
  // The five words take 20 bytes, so the texts start at skeletonData + 20. That is the same place
  // as at + 24 in LoadFromChunk, where the lengths were checked.
  skeleton = g_AssetServices.skeletonFromData(f.base + skeletonData + 20, words);
}

void CSprite::SetBBox(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Mode 2 is the manual box. In the other modes the box is derived from the image, so a set by
  // hand is ignored.
  if (bboxMode != 2) return;
  bboxLeft = l; bboxTop = t; bboxRight = r; bboxBottom = b;
}

// Switching to mode 2 keeps the present box as the starting value, since ComputeBoundingBox leaves
// a manual box alone.
void CSprite::SetBBoxMode(int32_t mode) {
  if (mode < 0 || mode > 2 || mode == bboxMode) return;
  bboxMode = mode;
  ComputeBoundingBox();
}

void CSprite::SetPrecise(bool p) {
  if (p == precise) return;
  precise = p;
  if (kind == 0) BuildMasksFromImages();
}

void CSprite::ComputeBoundingBox() {
  // Comes before the early return because the radius depends on size and origin, not on the box,
  // and so has to be refreshed for manual boxes too.
  ComputeRadius();
  if (bboxMode == 2) return;
  // Game-data frames exist only as texture-page items: the stored box stays
  // unless the mode asks for the full image.
  if (!transparent || bboxMode == 1) { bboxLeft = 0; bboxTop = 0; bboxRight = width - 1; bboxBottom = height - 1; }
  if (frameCount == 0) { bboxLeft = bboxTop = bboxRight = bboxBottom = 0; }
  if (kind != 0 || frames.empty()) return;
  // Starts with the box inside out, so the first frame's edges replace these values through min
  // and max. The result is the union over all frames.
  bboxLeft = width - 1; bboxTop = height - 1; bboxRight = 0; bboxBottom = 0;
  for (const auto& f : frames) {
    if (!f) continue;
    // The caller owns the box that GetBBox returns; the unique_ptr frees it after each frame.
    std::unique_ptr<BitmapBBox> b(f->GetBBox());
    bboxLeft = std::min(bboxLeft, b->left);
    bboxTop = std::min(bboxTop, b->top);
    bboxRight = std::max(bboxRight, b->right);
    bboxBottom = std::max(bboxBottom, b->bottom);
  }
}

// Makes one table per frame with one byte per pixel, from the frame images. The old masks go
// first, so when one of the conditions fails the sprite is left without image masks.
void CSprite::BuildMasksFromImages() {
  FreeMasks();
  if (!precise || !transparent || frameCount <= 0 || kind != 0 || UsesDataEntries() || frames.empty()) return;
  masks.assign(frames.size(), std::vector<uint8_t>(size_t(width) * size_t(height), 0));
  for (size_t i = 0; i < frames.size(); ++i) {
    const CBitmap32* f = frames[i].get();
    if (!f || !f->IsValid()) continue;
    const uint32_t* px = f->GetData(nullptr);
    // An image may differ in size from the sprite. Only the shared area is copied and the rest
    // stays 0, and each side uses its own row width. A pixel is solid when its top byte, the
    // alpha, is not zero.
    int32_t w = std::min(width, f->GetWidth()), h = std::min(height, f->GetHeight());
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        masks[i][size_t(y) * size_t(width) + size_t(x)] = px[size_t(y) * size_t(f->GetWidth()) + size_t(x)] >= 0x01000000u;
  }
  masksReady = true;
}

void CSprite::FreeMasks() {
  // Tables count as present only while masksReady is set, so the flag and the list change
  // together.
  if (!masksReady) return;
  masks.clear();
  masksReady = false;
}

void CSprite::UnpackDataMasks() {
  // The masksReady test makes this a one-time step until the masks are freed; the packed source
  // stays in place for another round.
  if (masksReady || !dataMasks || dataMaskCount <= 0) return;
  separateMasks = dataMaskCount == frameCount;
  int64_t rowBytes = (int64_t(width) + 7) / 8;
  masks.assign(size_t(dataMaskCount), std::vector<uint8_t>(size_t(width) * size_t(height), 0));
  // Rows are padded to whole bytes and the leftmost pixel is the highest bit. Pixel x = 10 is in
  // byte 1 at bit 7 - 2 = 5. The pointer runs on from row to row and from one mask into the next
  // without a gap.
  const uint8_t* p = dataMasks;
  for (int32_t m = 0; m < dataMaskCount; ++m)
    for (int32_t y = 0; y < height; ++y, p += rowBytes)
      for (int32_t x = 0; x < width; ++x) masks[size_t(m)][size_t(y) * width + x] = (p[x / 8] >> (7 - x % 8)) & 1;
  masksReady = true;
}

namespace {
// Pixel (x, y) of a frame image, 0 outside it or without an image.
uint32_t FramePixel(const CBitmap32* f, int32_t x, int32_t y) {
  // Checks the upper limits only, so callers must pass coordinates of at least 0.
  if (!f || !f->IsValid() || x >= f->GetWidth() || y >= f->GetHeight()) return 0;
  return f->GetData(nullptr)[size_t(y) * size_t(f->GetWidth()) + size_t(x)];
}
}  // namespace

// Sets box and masks together. Mode 0 fits the box to the pixels that pass the tolerance, mode 2
// takes the given rectangle, and other modes use the full image. The mask kind then picks the
// pixels: 0 by alpha, 1 the whole box, 2 an ellipse and 3 a diamond inside the box.
void CSprite::SetCollisionMask(bool separate, int32_t mode, const int32_t rect[4], int32_t maskKind, uint32_t tolerance) {
  if (kind != 0) return;
  FreeMasks();
  if (UsesDataEntries()) return;  // game-data masks are unpacked again on use
  separateMasks = separate;
  auto frame = [&](int32_t i) { return size_t(i) < frames.size() ? frames[size_t(i)].get() : nullptr; };
  // The alpha is compared in place in the top byte, so the tolerance must be shifted there as
  // well. With 0x40000000, alpha 0x40 fails and 0x41 passes.
  auto passes = [&](uint32_t p) { return (p & 0xFF000000u) > tolerance; };
  int32_t l = 0, t = 0, r = width - 1, b = height - 1;
  if (mode == 0) {
    // An inside-out box again. If no pixel passes, r is still -1 after the loops, and the box
    // collapses to zero.
    l = width; t = height; r = -1; b = -1;
    for (int32_t i = 0; i < frameCount; ++i)
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          if (passes(FramePixel(frame(i), x, y))) {
            l = std::min(l, x); t = std::min(t, y); r = std::max(r, x); b = std::max(b, y);
          }
    if (r < 0) l = t = r = b = 0;
    if (ownsTextureEntries) TrimOwnedEntries();
  } else if (mode == 2) {
    // std::clamp requires the low limit not to exceed the high one, so width and height must be at
    // least 1 here.
    l = std::clamp(rect[0], 0, width - 1); t = std::clamp(rect[1], 0, height - 1);
    r = std::clamp(rect[2], 0, width - 1); b = std::clamp(rect[3], 0, height - 1);
  }
  bboxLeft = l; bboxTop = t; bboxRight = r; bboxBottom = b;
  if (mode >= 0 && mode <= 2) bboxMode = mode;
  masks.assign(size_t(std::max(frameCount, 0)), std::vector<uint8_t>(size_t(width) * size_t(height), 0));
  int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  // The half pixel makes the outermost pixels count. For a box from 0 to 8 the centre is 4 and the
  // radius 4.5, so both ends give 4 / 4.5 = 0.89, which is below 1.
  float rx = float(cx - l) + 0.5f, ry = float(cy - t) + 0.5f;
  for (int32_t i = 0; i < frameCount; ++i) {
    std::vector<uint8_t>& m = masks[size_t(i)];
    if (maskKind == 0) {
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) m[size_t(y) * width + x] = passes(FramePixel(frame(i), x, y));
    } else {
      // The shapes are drawn within the box only; pixels outside it keep the 0 from the assign
      // above.
      for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x) {
          bool on = maskKind == 1;
          if (maskKind == 2 && rx > 0 && ry > 0) {
            float dx = float(x - cx) / rx, dy = float(y - cy) / ry;
            on = dx * dx + dy * dy < 1;
          } else if (maskKind == 3 && rx > 0 && ry > 0) {
            on = std::fabs(float(x - cx) / rx) + std::fabs(float(y - cy) / ry) < 1;
          }
          m[size_t(y) * width + x] = on;
        }
    }
    if (!separate && i > 0)
      for (size_t k = 0; k < m.size(); ++k) m[k] = m[k] | masks[0][k];
  }
  masksReady = true;
}

// Shrinks each owned entry to the part of its frame that has visible pixels, so that less
// transparent border is carried along.
void CSprite::TrimOwnedEntries() {
  for (size_t i = 0; i < ownedEntries.size() && i < frames.size(); ++i) {
    TPageEntry* e = ownedEntries[i].get();
    std::unique_ptr<BitmapBBox> bb(frames[i] ? frames[i]->GetBBox() : nullptr);
    // Visibility is tested pixel by pixel, and the scan stops at the first hit. A fully
    // transparent frame cannot be trimmed to its content and gets a 1 x 1 crop instead.
    bool any = false;
    if (frames[i])
      for (int32_t y = 0; y < frames[i]->GetHeight() && !any; ++y)
        for (int32_t x = 0; x < frames[i]->GetWidth() && !any; ++x) any = FramePixel(frames[i].get(), x, y) >= 0x01000000u;
    if (!any) {
      e->xOffset = e->yOffset = 0;
      e->cropWidth = e->cropHeight = 1;
      continue;
    }
    // The box includes its last pixel, hence the + 1: left 4 and right 11 give a width of 8.
    int16_t w = int16_t(bb->right - bb->left + 1), h = int16_t(bb->bottom - bb->top + 1);
    e->x = e->xOffset = int16_t(bb->left);
    e->y = e->yOffset = int16_t(bb->top);
    e->w = e->cropWidth = w;
    e->h = e->cropHeight = h;
  }
}

TPageEntry* CSprite::GetTexture(int32_t frame) const {
  if (kind == 1 || frameCount <= 0 || entries.empty()) return nullptr;
  int32_t n = int32_t(entries.size());
  // Frame numbers wrap in both directions. With 4 entries, frame 5 gives 1, and frame -1 leaves a
  // remainder of -1, which becomes 3.
  int32_t i = frame % n;
  if (i < 0) i += n;
  return entries[size_t(i)];
}

SpriteBox CSprite::GetFrameBBox(int32_t frame) const {
  SpriteBox b{0, 0, 0, 0};
  // Unlike GetTexture, this does not wrap: a frame out of range gets the zero box.
  if (frame < 0 || frame >= frameCount) return b;
  if (kind == 1) {
    float f[4];
    if (!vector || !g_AssetServices.vectorFrameBounds || !g_AssetServices.vectorFrameBounds(vector, frame, f)) return b;
    // The service fills the array as left, right, top, bottom, while SpriteBox wants left, top,
    // right, bottom, so the middle two change places. The conversion drops the fractions.
    return {int32_t(f[0]), int32_t(f[2]), int32_t(f[1]), int32_t(f[3])};
  }
  if (entries.empty() && size_t(frame) < frames.size() && frames[size_t(frame)]) {
    std::unique_ptr<BitmapBBox> fb(frames[size_t(frame)]->GetBBox());
    return {fb->left, fb->top, fb->right, fb->bottom};
  }
  if (frame >= int32_t(entries.size()) || !entries[size_t(frame)]) return b;
  const TPageEntry* e = entries[size_t(frame)];
  // Right and bottom are offset plus size: an offset of 4 and a width of 8 give a right edge of
  // 12.
  return {e->xOffset, e->yOffset, e->xOffset + e->w, e->yOffset + e->h};
}

// Wraps the frame into the mask list. With 3 masks, frame 7 gives 1 and frame -1 gives 2; with a
// single shared mask every frame gives 0. The list must not be empty, as the remainder would
// divide by zero, so callers test that first.
int32_t CSprite::MaskIndex(int32_t frame) const {
  int32_t n = int32_t(masks.size());
  if (uint32_t(frame) < uint32_t(n)) return frame;
  int32_t i = frame % n;
  return i < 0 ? i + n : i;
}

bool CSprite::Solid(int32_t mask, float u, float v) const {
  // Written as a negated range test so that a NaN, which a scale of zero can produce, is refused
  // too. It also has to come before the conversions to int, which are undefined for values out of
  // range.
  if (!(u >= 0 && u < float(width) && v >= 0 && v < float(height))) return false;
  return masks[size_t(mask)][size_t(int32_t(std::floor(v))) * width + size_t(int32_t(std::floor(u)))] != 0;
}

namespace {
// A turned sprite's sine and cosine.
struct Turn {
  float sn = 0, c = 1;
};
// Made once per angle rather than per pixel, and kept for the last turned angle asked: one instance meets
// its partners one after another, unturned ones among them. The sine of a zero keeps its sign.
Turn TurnOf(float angle) {
  if (angle == 0) return Turn{-angle * kPi / 180.0f, 1.0f};
  // The stored bits begin as those of angle 0, which has returned above, so the first turned angle
  // is always computed. Being thread_local, the pair needs no lock.
  thread_local uint32_t lastBits = 0;
  thread_local Turn last{-0.0f, 1.0f};  // of angle 0
  uint32_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  if (bits != lastBits) {
    float a = -angle * kPi / 180.0f;
    last = Turn{std::sin(a), std::cos(a)};
    lastBits = bits;
  }
  return last;
}

// Room pixel to frame coordinates by the rotated mapping.
void Rotated(float i, float j, int32_t x, int32_t y, float xs, float ys, float angle, int32_t xo, int32_t yo, float* u,
             float* v) {
  // Takes the pixel's centre relative to the sprite, turns it back, then undoes the scale and adds
  // the origin. At 90 degrees s is -1 and c about 0, so a pixel 10 above the sprite has dy = -9.5
  // and lands 9.5 to the right of the origin.
  Turn t = TurnOf(angle);
  float s = t.sn, c = t.c;
  float dx = i - (float(x) - 0.5f), dy = j - (float(y) - 0.5f);
  *u = (s * dy + c * dx) / xs + float(xo);
  *v = (c * dy - s * dx) / ys + float(yo);
}
}  // namespace

bool CSprite::PreciseCollisionPoint(int32_t frame, const SpriteBox&, int32_t x, int32_t y, float xs, float ys,
                                    float angle, int32_t px, int32_t py) {
  UnpackMasks();
  // Without masks there is nothing to refine, so the answer is a hit. Masks that are ready but
  // empty mean no hit.
  if (!masksReady) return true;
  if (frameCount <= 0 || masks.empty()) return false;
  int32_t m = MaskIndex(frame);
  float u, v;
  if (std::fabs(angle) < 0.0001f) {
    // The half pixel matters when the sprite is scaled. At x = 100, scale 2 and origin 0, pixel
    // 101 gives 1.5 / 2 = 0.75, which is column 0, and pixel 102 gives 1.25, which is column 1.
    u = (float(px) - (float(x) - 0.5f)) / xs + float(xOrigin);
    v = (float(py) - (float(y) - 0.5f)) / ys + float(yOrigin);
  } else {
    Rotated(float(px), float(py), x, y, xs, ys, angle, xOrigin, yOrigin, &u, &v);
  }
  return Solid(m, u, v);
}

bool CSprite::PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                                        float angle, SpriteBox r) {
  UnpackMasks();
  if (!masksReady) return true;
  if (frameCount <= 0 || masks.empty()) return false;
  int32_t m = MaskIndex(frame);
  // Both boxes include their edges. If they do not meet, a lower limit exceeds its upper one, the
  // loops do not run, and the result is false.
  int32_t l = std::max(box.left, r.left), rt = std::min(box.right, r.right);
  int32_t t = std::max(box.top, r.top), b = std::min(box.bottom, r.bottom);
  bool plain = xs == 1.0f && ys == 1.0f && std::fabs(angle) < 0.0001f;
  for (int32_t i = l; i <= rt; ++i)
    for (int32_t j = t; j <= b; ++j) {
      float u, v;
      if (plain) {
        // The extra half is cut off by the conversion. For i = 105, x = 100 and an origin of 4 the
        // sum is 9.5, which becomes column 9.
        u = float(int32_t(float(i) - (float(x) - 0.5f) + float(xOrigin)));
        v = float(int32_t(float(j) - (float(y) - 0.5f) + float(yOrigin)));
      } else {
        Rotated(float(i), float(j), x, y, xs, ys, angle, xOrigin, yOrigin, &u, &v);
      }
      if (Solid(m, u, v)) return true;
    }
  return false;
}

bool CSprite::PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                                      float angle, SpriteBox r) {
  UnpackMasks();
  if (!masksReady) return true;
  if (frameCount <= 0 || masks.empty()) return false;
  int32_t m = MaskIndex(frame);
  // Centre and radii come from the whole rectangle r, not from its overlap with the sprite's box,
  // so clipping the walk does not change the shape of the ellipse.
  int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int32_t rx = (r.right - r.left) / 2, ry = (r.bottom - r.top) / 2;
  int32_t l = std::max(box.left, r.left), rt = std::min(box.right, r.right);
  int32_t t = std::max(box.top, r.top), b = std::min(box.bottom, r.bottom);
  bool plain = xs == 1.0f && ys == 1.0f && std::fabs(angle) < 0.0001f;
  for (int32_t i = l; i <= rt; ++i)
    for (int32_t j = t; j <= b; ++j) {
      double ex = double(i - cx) / rx, ey = double(j - cy) / ry;
      double d = ex * ex + ey * ey;
      // The unscaled case rounds the distance to a whole number before comparing, so a value of
      // 1.4 still counts as inside. The scaled or turned case takes 1 as the exact limit.
      if (plain ? std::nearbyint(d) > 1 : !(d <= 1)) continue;
      float u, v;
      if (plain) {
        u = float(xOrigin - x + i);
        v = float(yOrigin - y + j);
      } else {
        Rotated(float(i), float(j), x, y, xs, ys, angle, xOrigin, yOrigin, &u, &v);
      }
      if (Solid(m, u, v)) return true;
    }
  return false;
}

bool CSprite::PreciseCollisionLine(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                                   float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A level or upright line is a rectangle one pixel thick. Handling it here also takes out the
  // single point, so neither division below can be by zero.
  if (x1 == x2 || y1 == y2)
    return PreciseCollisionRectangle(frame, box, x, y, xs, ys, angle,
                                     {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  UnpackMasks();
  if (!masksReady) return true;
  if (frameCount <= 0 || masks.empty()) return false;
  int32_t m = MaskIndex(frame);
  float u, v;
  // Steps along the longer axis, so the walk meets each row or column once and leaves no gaps.
  if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
    // Both coordinates are swapped together, which reverses the direction but keeps the same line.
    if (y1 > y2) { std::swap(x1, x2); std::swap(y1, y2); }
    for (int32_t j = std::max(y1, box.top); j <= std::min(y2, box.bottom); ++j) {
      // For a line from (0, 0) to (2, 10), row 5 gives 5 * 2 / 10 = 1. Only the rows are clipped
      // to the box; an x outside the frame is refused by Solid.
      float xl = float(j - y1) * float(x2 - x1) / float(y2 - y1) + float(x1);
      Rotated(xl, float(j), x, y, xs, ys, angle, xOrigin, yOrigin, &u, &v);
      if (Solid(m, u, v)) return true;
    }
  } else {
    if (x1 > x2) { std::swap(x1, x2); std::swap(y1, y2); }
    for (int32_t i = std::max(x1, box.left); i <= std::min(x2, box.right); ++i) {
      float yl = float(i - x1) * float(y2 - y1) / float(x2 - x1) + float(y1);
      Rotated(float(i), yl, x, y, xs, ys, angle, xOrigin, yOrigin, &u, &v);
      if (Solid(m, u, v)) return true;
    }
  }
  return false;
}

namespace {
// One sprite along one axis at scale 1 or -1 without rotation: room coordinate i maps to frame
// coordinate base + step * i.
struct UnitAxis {
  int64_t base, step, size;
  // Narrows [lo, hi] to the room coordinates that land in the frame.
  void Clip(int64_t& lo, int64_t& hi) const {
    // Solves 0 <= base + step * i < size for the lowest i. Forward with base -100 and size 32 that
    // is 100 to 131; mirrored with base 99 it is 99 - 32 + 1 = 68 up to 99.
    int64_t first = step > 0 ? -base : base - size + 1;
    lo = std::max(lo, first);
    hi = std::min(hi, first + size - 1);
  }
  int64_t Frame(int64_t i) const { return base + step * i; }
};

// The axis of a sprite of `size` pixels with its origin at room coordinate `at`; mirrored, it sits one pixel back.
UnitAxis AxisAt(int32_t origin, int32_t at, float scale, int32_t size) {
  if (scale > 0) return {int64_t(origin) - at, 1, size};
  // With the origin at 0 and the sprite at 100, base is 99, so room pixel 99 shows column 0 and 98
  // shows column 1.
  return {int64_t(origin) + at - 1, -1, size};
}

// Whether the scaled mapping gives exact whole numbers for every pixel that can land in the frame.
bool ExactAtUnitScale(const CSprite& s) {
  // A float holds whole numbers exactly up to 2^24. Beyond that the float mapping in
  // PreciseCollisionSprite may round, and the integer row walk could then give a different answer.
  constexpr int64_t kExact = int64_t(1) << 24;
  return std::abs(int64_t(s.xOrigin)) + s.width < kExact && std::abs(int64_t(s.yOrigin)) + s.height < kExact;
}

// Whether two masks share a solid pixel inside the room box [l, r] x [t, b]. Unmirrored: every axis steps by 1,
// which the walk then knows (most pairs are asked at scale 1, and find a pixel at once).
template <bool kUnmirrored>
bool UnitMasksOverlap(const uint8_t* ma, int32_t wa, UnitAxis au, UnitAxis av, const uint8_t* mb, int32_t wb,
                      UnitAxis bu, UnitAxis bv, int64_t l, int64_t r, int64_t t, int64_t b) {
  // Fixes the steps at compile time. This instance may be used only when none of the four axes is
  // mirrored.
  if constexpr (kUnmirrored) au.step = av.step = bu.step = bv.step = 1;
  // After clipping against both sprites on both axes, each remaining pixel lies inside both masks,
  // so the walk below needs no bounds checks. The pointers are formed only once the range is known
  // not to be empty.
  au.Clip(l, r);
  bu.Clip(l, r);
  av.Clip(t, b);
  bv.Clip(t, b);
  if (l > r || t > b) return false;
  const uint8_t* rowA = ma + av.Frame(t) * wa + au.Frame(l);
  const uint8_t* rowB = mb + bv.Frame(t) * wb + bu.Frame(l);
  // A vertically mirrored sprite has a negative row step, so its pointer moves up through the mask
  // while the room row goes down.
  const int64_t downA = av.step * wa, downB = bv.step * wb, n = r - l;
  for (int64_t j = t; j <= b; ++j, rowA += downA, rowB += downB) {
    const uint8_t *pa = rowA, *pb = rowB;
    for (int64_t k = 0; k <= n; ++k, pa += au.step, pb += bu.step)
      if (*pa && *pb) return true;
  }
  return false;
}
}  // namespace

const uint8_t* CSprite::MaskOf(int32_t frame) const {
  if (!masksReady || masks.empty()) return nullptr;
  // The pointer refers into the masks list and is good only until the masks are rebuilt or freed.
  return masks[size_t(MaskIndex(frame))].data();
}

// Looks for one room pixel in the overlap of both boxes that is solid in both sprites. Unturned
// pairs at scale 1 or -1 with masks on both sides take the fast row walk; the rest are mapped
// pixel by pixel.
bool CSprite::PreciseCollisionSprite(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                                     float angle, CSprite* o, int32_t oframe, const SpriteBox& obox, int32_t ox,
                                     int32_t oy, float oxs, float oys, float oangle) {
  ProfilerStageMark mark(Profiler::kStagePreciseCollision);
  if (!o || frameCount <= 0 || o->frameCount <= 0) return false;
  // Both unpackings come before the mask pointers are taken, since unpacking fills the list those
  // pointers refer into.
  UnpackMasks();
  o->UnpackMasks();
  int32_t l = std::max(box.left, obox.left), r = std::min(box.right, obox.right);
  int32_t t = std::max(box.top, obox.top), b = std::min(box.bottom, obox.bottom);
  if (l > r || t > b) return false;
  const uint8_t* maskA = MaskOf(frame);  // null: every pixel of the frame is solid
  const uint8_t* maskB = o->MaskOf(oframe);
  bool unturned = angle == 0 && oangle == 0;
  bool plain = unturned && xs == 1 && ys == 1 && oxs == 1 && oys == 1;
  // Row by row over the pixels both frames cover: the answer of the pixel walk below, found sooner.
  auto rows = [&](auto unmirrored) {
    return UnitMasksOverlap<unmirrored()>(maskA, width, AxisAt(xOrigin, x, xs, width), AxisAt(yOrigin, y, ys, height),
                                          maskB, o->width, AxisAt(o->xOrigin, ox, oxs, o->width),
                                          AxisAt(o->yOrigin, oy, oys, o->height), l, r, t, b);
  };
  if (maskA && maskB) {
    if (plain) return rows(std::true_type{});
    // Mirrored pairs must also pass the exactness test, because the slower path maps them in
    // floats. The plain case above is done in integers on both paths and needs no such test.
    if (unturned && std::fabs(xs) == 1 && std::fabs(ys) == 1 && std::fabs(oxs) == 1 && std::fabs(oys) == 1 &&
        ExactAtUnitScale(*this) && ExactAtUnitScale(*o))
      return rows(std::false_type{});
  }
  // Mode 0 is a pure integer shift, mode 1 adds scaling, and mode 2 adds rotation.
  int mode = plain ? 0 : unturned ? 1 : 2;
  // A mirrored sprite sits one pixel back, the same shift that AxisAt makes with its - 1.
  int32_t ax = x - (mode && xs < 0 ? 1 : 0), ay = y - (mode && ys < 0 ? 1 : 0);
  int32_t bx = ox - (mode && oxs < 0 ? 1 : 0), by = oy - (mode && oys < 0 ? 1 : 0);
  // Fetched once for the pair and kept by value, because TurnOf remembers a single angle and the
  // second call may replace the first.
  const Turn turnA = mode < 2 ? Turn{} : TurnOf(angle), turnB = mode < 2 ? Turn{} : TurnOf(oangle);
  auto map = [&](const CSprite* s, int32_t px, int32_t py, float sx, float sy, const Turn& turn, int32_t i, int32_t j,
                 int32_t* u, int32_t* v) {
    if (mode == 0) { *u = s->xOrigin - px + i; *v = s->yOrigin - py + j; return true; }
    if (mode == 1) {
      *u = int32_t(float(i - px) * (1.0f / sx) + float(s->xOrigin));
      *v = int32_t(float(j - py) * (1.0f / sy) + float(s->yOrigin));
      return true;
    }
    float sn = turn.sn, c = turn.c;
    float dx = float(i - px), dy = float(j - py);
    float fu = (sn * dy + c * dx) * (1.0f / sx) + float(s->xOrigin);
    float fv = (c * dy - sn * dx) * (1.0f / sy) + float(s->yOrigin);
    // The range is tested on the floats, before the conversion: cutting -0.5 to an integer would
    // give 0 and pull an outside pixel into the frame.
    if (!(fu >= 0 && fu < float(s->width) && fv >= 0 && fv < float(s->height))) return false;
    *u = int32_t(fu);
    *v = int32_t(fv);
    return true;
  };
  auto solidInBoth = [&](int32_t i, int32_t j) {
    int32_t u, v;
    // Modes 0 and 1 return coordinates without a range check, so the test here must come before
    // the mask is indexed.
    if (!map(this, ax, ay, xs, ys, turnA, i, j, &u, &v) || u < 0 || v < 0 || u >= width || v >= height) return false;
    if (maskA && !maskA[size_t(v) * width + u]) return false;
    if (!map(o, bx, by, oxs, oys, turnB, i, j, &u, &v) || u < 0 || v < 0 || u >= o->width || v >= o->height)
      return false;
    return !maskB || maskB[size_t(v) * o->width + u];
  };
  // Two shapes whose boxes overlap mostly meet in the middle of the overlap: that pixel first, then every one.
  if (solidInBoth(int32_t(l + (int64_t(r) - l) / 2), int32_t(t + (int64_t(b) - t) / 2))) return true;
  // Reached when the middle pixel missed. The walk ends at the first shared solid pixel, so a full
  // scan is needed only to prove that there is none.
  for (int32_t i = l; i <= r; ++i)
    for (int32_t j = t; j <= b; ++j)
      if (solidInBoth(i, j)) return true;
  return false;
}
