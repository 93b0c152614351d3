// CSprite: a sprite's frames, bounding box, collision masks and precise collision tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Form_Reader.h"
#include "runner/core/Code/Code_GameData.h"

struct TPageEntry;
class CBitmap32;
class IBitmap;
struct TBitmap;
class IBitmapLoader;

// Inclusive pixel rectangle in room coordinates.
struct SpriteBox {
  int32_t left, top, right, bottom;
};

// Its box, origin, frame count, collision kinds and skeleton are the geometry the execution core reads.
class CSprite : public SpriteGeometry {
 public:
  CSprite();
  virtual ~CSprite();

  // Fills the sprite from a "SPRT" record in place; true.
  bool LoadFromChunk(FormView& form, uint64_t record, bool version2);
  void Clear();
  void SetBBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetBBoxMode(int32_t mode);
  void SetPrecise(bool precise);
  void ComputeBoundingBox();
  void ComputeRadius();
  // The game data's masks unpacked, once: nothing to do when the masks are ready (checked in line, as every
  // precise test asks).
  void UnpackMasks() {
    if (!masksReady) UnpackDataMasks();
  }
  void FreeMasks();
  // Collision mask generator over frame masks (kinds 0 precise, 1 rectangle, 2 ellipse, 3 diamond).
  void SetCollisionMask(bool separate, int32_t bboxMode, const int32_t rect[4], int32_t kind, uint32_t tolerance);
  // Masks from the frame images (precise and transparent sprites with own frames).
  void BuildMasksFromImages();
  // The frame's texture-page item (game-data or own), or null; frame taken modulo the count.
  TPageEntry* GetTexture(int32_t frame) const;
  SpriteBox GetFrameBBox(int32_t frame) const;
  // A copy of the frame image, or null (caller deletes).
  TBitmap* GetFrameImage(int32_t frame) const;

  // Textures and texture-page items of frames made at run time.
  bool UsesDataEntries() const { return !entries.empty() && !ownsTextureEntries; }
  void CreateTexturesFromImages();
  void FreeTextures();
  void MakeOwnTextureEntries();
  void FreeOwnedEntries();

  // Frames made at run time.
  bool LoadFromFile(const std::string& path, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                    bool preload, int32_t xo, int32_t yo, bool keepAlpha);
  bool LoadFromPNG(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                   int32_t xo, int32_t yo, bool keepAlpha);
  bool LoadFromJPEG(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                    int32_t xo, int32_t yo, bool keepAlpha);
  bool LoadFromGIF(const uint8_t* data, size_t size, int32_t imageCount, bool precise, bool removeBack, bool smooth,
                   int32_t xo, int32_t yo, bool keepAlpha);
  bool LoadFromImage(const uint32_t* pixels, int32_t w, int32_t h, int32_t imageCount, bool precise, bool removeBack,
                     bool smooth, int32_t xo, int32_t yo, bool keepAlpha);
  void LoadStrip(IBitmapLoader* loader, bool removeBack, bool smooth, int32_t imageCount, bool keepAlpha);
  void CreateFromScreen(IBitmap* image, bool precise, bool removeBack, bool smooth, bool preload, int32_t xo,
                        int32_t yo, bool keepAlpha);
  void AddFromScreen(IBitmap* image, bool removeBack, bool smooth, bool keepAlpha);
  void Merge(CSprite* source);
  void SetAlphaFromSprite(CSprite* source);
  void Assign(const CSprite* source);
  bool ReadFramesFromTextures();
  // The skeleton of a kind-2 record, made once the drawing layer is up.
  void LoadSkeletonFromRecord(const FormView& form);
  void FreeSkeleton();
  // The vector data of a kind-1 record (bad data fails the load); a ".qbs" file.
  void LoadVectorFromRecord(const FormView& form);
  bool LoadVectorFromFile(const std::string& path, int32_t xo, int32_t yo);

  bool PreciseCollisionPoint(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys, float angle,
                             int32_t px, int32_t py);
  bool PreciseCollisionRectangle(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                                 float angle, SpriteBox rect);
  bool PreciseCollisionEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                               float angle, SpriteBox rect);
  bool PreciseCollisionLine(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys, float angle,
                            int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool PreciseCollisionSprite(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xs, float ys,
                              float angle, CSprite* other, int32_t otherFrame, const SpriteBox& otherBox, int32_t ox,
                              int32_t oy, float oxs, float oys, float oangle);

  int32_t bboxMode = 0;
  int32_t width = 1, height = 1;
  int32_t radius = 0;
  bool masksReady = false;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  bool separateMasks = true;
  bool ownsTextureEntries = false;
  std::vector<std::vector<uint8_t>> masks;
  std::vector<int32_t> textures;
  std::vector<TPageEntry*> entries;
  std::vector<std::unique_ptr<CBitmap32>> frames;         // frame images (sprites made at run time)
  std::vector<std::unique_ptr<TPageEntry>> ownedEntries;  // entries this sprite made
  const char* name = nullptr;
  int32_t index = -1;
  int32_t dataMaskCount = 0;
  const uint8_t* dataMasks = nullptr;
  float playbackSpeed = 30.0f;
  int32_t playbackSpeedType = 0;
  // kind: 0 bitmap, 1 vector, 2 skeleton; skeleton: the drawing layer's skeleton sprite (kind 2), null when it
  // did not load.
  uint64_t vectorData = 0;    // file offset of vector data (kind 1)
  uint64_t skeletonData = 0;  // file offset of the five skeleton words (kind 2)
  void* vector = nullptr;     // the drawing layer's vector data (kind 1), null when it did not load

 private:
  void AfterNewFrames();
  void TrimOwnedEntries();
  void UnpackDataMasks();
  int32_t MaskIndex(int32_t frame) const;
  // The frame's mask (taken modulo the count), or null without masks.
  const uint8_t* MaskOf(int32_t frame) const;
  bool Solid(int32_t mask, float u, float v) const;
};
