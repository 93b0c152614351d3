// Vector data written by the tests: solid square shapes and one frame of placed instances.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vectest {

// Vector data as the reader expects it: little-endian words, floats, RGBA colours.
struct Writer {
  std::vector<uint8_t> b;
  void U(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  void F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U(u);
  }
  void Rgba(uint32_t r, uint32_t g, uint32_t bl, uint32_t a) { U(r | g << 8 | bl << 16 | a << 24); }
};

struct Quad {
  int32_t id;
  float x0, y0, x1, y1;  // pixels
  uint32_t r, g, b;
};

// The start of a shape item of one subshape with one solid fill and one part (its counts and arrays follow).
inline void SolidShapeStart(Writer& w, int32_t id, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  w.U(1);
  w.U(uint32_t(id));
  for (int i = 0; i < 4; ++i) w.F(0);
  w.U(1);  // one subshape
  w.U(1);  // one fill style
  w.U(0);  // no line styles
  w.U(1);  // one part
  w.U(1);
  w.Rgba(r, g, b, a);
}

// A solid square shape: four vertices, two triangles, four fringe edges with offsets.
inline void ShapeItem(Writer& w, const Quad& q, uint32_t vertices = 4) {
  SolidShapeStart(w, q.id, q.r, q.g, q.b, 255);
  const uint32_t words[12] = {0, 0, uint32_t(-1), vertices, 0, 2, 0, 0, 4, vertices, 0, 0};
  for (uint32_t v : words) w.U(v);
  const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
  for (uint32_t k = 0; k < vertices; ++k) {
    w.F(xs[k % 4] * 20);
    w.F(ys[k % 4] * 20);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) w.U(i);
  for (uint32_t i : {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u}) w.U(i);
  for (uint32_t k = 0; k < vertices; ++k) {
    w.F(k % 4 == 0 || k % 4 == 3 ? -1.0f : 1.0f);
    w.F(k % 4 < 2 ? -1.0f : 1.0f);
  }
}

struct Placed {
  int32_t item, depth, clip;
  uint32_t mul[4] = {256, 256, 256, 256}, add[4] = {0, 0, 0, 0};  // colour transform, R, G, B, A
};

// A timeline of one frame of placed instances over right x bottom twips.
inline void OneFrame(Writer& w, const std::vector<Placed>& frame, float right = 640, float bottom = 640) {
  w.U(0);
  w.U(1);  // frames
  for (float f : {0.0f, right, 0.0f, bottom}) w.F(f);
  w.U(0); w.U(0); w.U(0);
  w.U(uint32_t(frame.size()));
  for (int i = 0; i < 4; ++i) w.F(0);
  for (const Placed& p : frame) {
    w.U(1);
    w.U(uint32_t(p.item));
    w.U(uint32_t(p.depth));
    w.U(uint32_t(p.clip));
    for (uint32_t m : p.mul) w.U(m);
    for (uint32_t a : p.add) w.U(a);
    for (int i = 0; i < 4; ++i) w.F(0);
    for (float m : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.F(m);
    for (int i = 0; i < 3; ++i) w.U(0);
  }
}

// Version 6 data of the given shapes and one frame of placed instances, 32 x 32 pixels.
inline std::vector<uint8_t> Data(const std::vector<Quad>& quads, const std::vector<Placed>& frame,
                          uint32_t vertices = 4) {
  Writer w;
  w.U(0x80000000u);
  w.U(6);
  w.U(uint32_t(quads.size()));
  for (const Quad& q : quads) ShapeItem(w, q, vertices);
  OneFrame(w, frame);
  return w.b;
}

// Version 6 data of the given shapes and one frame per entry; frame i places shape item i and has the given
// bounds (left, right, top, bottom in pixels). The whole sprite is 32 x 32 pixels.
struct FrameBounds {
  float left, right, top, bottom;
};
inline std::vector<uint8_t> FramesData(const std::vector<Quad>& quads, const std::vector<FrameBounds>& frames) {
  Writer w;
  w.U(0x80000000u);
  w.U(6);
  w.U(uint32_t(quads.size()));
  for (const Quad& q : quads) ShapeItem(w, q);
  w.U(0);
  w.U(uint32_t(frames.size()));
  for (float f : {0.0f, 640.0f, 0.0f, 640.0f}) w.F(f);
  w.U(0); w.U(0); w.U(0);
  for (size_t i = 0; i < frames.size(); ++i) {
    w.U(1);  // one instance
    for (float f : {frames[i].left, frames[i].right, frames[i].top, frames[i].bottom}) w.F(f * 20);
    w.U(1);
    w.U(uint32_t(i));
    w.U(1);
    w.U(0);
    for (uint32_t m : {256u, 256u, 256u, 256u}) w.U(m);
    for (int k = 0; k < 4; ++k) w.U(0);
    for (int k = 0; k < 4; ++k) w.F(0);
    for (float m : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.F(m);
    for (int k = 0; k < 3; ++k) w.U(0);
  }
  return w.b;
}

}  // namespace vectest
