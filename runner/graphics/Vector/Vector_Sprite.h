// Vector sprites: pre-triangulated shapes, bitmaps and gradients in twips, a timeline of placed shapes, and their drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSprite;

struct VecGradient {
  int32_t type = 0;    // 0 linear, 1 radial
  int32_t entry = -1;  // texture-page item, or -1
  float matrix[6] = {};
  std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio 0-255, 0xAARRGGBB
  int32_t texture = -1;
};

struct VecFill {
  int32_t kind = 0;  // 1 solid, 2 gradient, 3 bitmap, other: none
  uint32_t colour = 0;
  VecGradient gradient;
  uint32_t flags = 0;
  int32_t bitmap = -1;  // item index of the bitmap, or -1
  float matrix[6] = {};
};

struct VecPart {
  int32_t fill = -1, line = -1;
  std::vector<float> fillVerts, lineVerts, fillOffsets, lineOffsets;  // x, y pairs
  std::vector<uint32_t> fillTris, lineTris, fillEdges, lineEdges;
};

struct VecSubshape {
  std::vector<VecFill> fills;
  std::vector<uint32_t> lines;
  std::vector<VecPart> parts;
};

struct VecItem {
  int32_t kind = 0;  // 1 shape, 2 bitmap
  int32_t id = 0;
  float bounds[4] = {};
  std::vector<VecSubshape> subshapes;
  int32_t format = 0, width = 0, height = 0;
  int32_t entry = -1;
  int32_t texture = -1;
};

struct VecInstance {
  bool drawn = false;
  int32_t item = 0, depth = 0, clipDepth = 0;
  int32_t mul[4] = {256, 256, 256, 256}, add[4] = {};  // R, G, B, A
  float bounds[4] = {};
  float matrix[6] = {1, 0, 0, 0, 1, 0};
};

struct VecFrame {
  float bounds[4] = {};
  std::vector<VecInstance> instances;
};

struct VectorData {
  uint32_t version = 4;
  std::vector<VecItem> items;
  std::vector<VecFrame> frames;
  float bounds[4] = {};  // left, right, top, bottom in pixels
  int32_t maskCount = 0, maskWidth = 0, maskHeight = 0;
  std::vector<std::vector<uint8_t>> masks;
  ~VectorData();
};

// Reads vector data into the sprite (kind 1); false, with nothing kept, when any count or index leaves the data.
bool Vector_Load(CSprite* sprite, const uint8_t* data, size_t size, int32_t xo, int32_t yo, bool fromFile);
// The file from the save area or the bundle.
bool Vector_LoadFromFile(CSprite* sprite, const std::string& path, int32_t xo, int32_t yo);
void Vector_Free(void* data);
// Frame `frame`'s bounds (left, right, top, bottom in pixels); false when the data has no such frame.
bool Vector_FrameBounds(const void* data, int32_t frame, float bounds[4]);

uint32_t VectorGradient_ColourAt(const VecGradient& g, int32_t position);
int32_t VectorGradient_CreateTexture(const VecGradient& g);

void Vector_Draw(CSprite* sprite, int32_t frame, float xo, float yo, float x, float y, float xs, float ys, float angle,
                 int32_t colour, float alpha);
void Vector_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xs, float ys, bool htiled, bool vtiled,
                      float left, float top, float w, float h, int32_t colour, float alpha);
bool Vector_CollisionShape(CSprite* sprite, int32_t id, float x, float y, float angle, float xs, float ys, float px,
                           float py);
// id -1 starts a sequence, -2 ends it; other ids draw that shape.
void Vector_DrawShape(CSprite* sprite, int32_t id, int32_t depth, int32_t clipDepth, float x, float y, float xs,
                      float ys, float angle, int32_t colour, int32_t colourAdd, float alpha);
