// Vector sprite drawing: placed shapes through the batcher, clip masks in the stencil, edge fringes, tiling, shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"

namespace {

// A fill with more vertices is skipped with a log line, while line parts and collision tests are
// cut to this count.
constexpr size_t kMaxVerts = 65536;
constexpr float kPi = 3.1415927f;
// Render state slots: depth writes, colour write mask, stencil enable, pass, function and reference.
constexpr int kZWrite = 4, kColourWrite = 24, kStencilOn = 25, kStencilPass = 28, kStencilFunc = 29,
              kStencilRef = 30;
constexpr uint32_t kCmpEqual = 3, kCmpAlways = 8, kOpKeep = 1, kOpIncr = 7, kOpDecr = 8;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
  // The defaults are the identity.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  void Map(float x, float y, float* ox, float* oy) const {
    *ox = a * x + c * y + tx;
    *oy = b * x + d * y + ty;
  }
};

// Combines two maps so that first acts before t; the order matters. If first shifts by 10 and t
// doubles, the result shifts by 20.
Affine Then(const Affine& first, const Affine& t) {
  return {t.a * first.a + t.c * first.b, t.b * first.a + t.d * first.b, t.a * first.c + t.c * first.d,
          t.b * first.c + t.d * first.d, t.a * first.tx + t.c * first.ty + t.tx, t.b * first.tx + t.d * first.ty + t.ty};
}

// Twips to the room: scale, rotate by angle degrees, translate; the origin given in pixels.
Affine SpriteTransform(float xo, float yo, float x, float y, float xs, float ys, float angle) {
  // One twip is 0.05 pixel. With y pointing down, the minus sign on b makes a positive angle turn
  // counter-clockwise on screen.
  float r = angle * kPi / 180.0f, s = std::sin(r), c = std::cos(r);
  Affine t{0.05f * xs * c, -0.05f * xs * s, 0.05f * ys * s, 0.05f * ys * c, x, y};
  // The origin is turned into twips and sent through the same scale and rotation, so that it lands
  // on (x, y). An origin of 16 pixels becomes -320 twips, which at scale 1 moves the shape 16
  // pixels back.
  float ox = -xo / 0.05f, oy = -yo / 0.05f;
  t.tx += t.a * ox + t.c * oy;
  t.ty += t.b * ox + t.d * oy;
  return t;
}

// The stored matrix runs row by row, x row first, so the two middle coefficients change places
// here.
Affine Placement(const float* m) { return {m[0], m[3], m[1], m[4], m[2], m[5]}; }

// The size must stay 16 bytes, the stride asked of BatchAllocVerts for untextured triangles.
struct V16 {
  float x, y, z;
  uint32_t colour;
};
// The size must stay 24 bytes, the stride asked for when a texture is used.
struct V24 {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// The states a vector draw or a draw_shape sequence touches, saved to be put back.
struct SavedStates {
  // Values lie in the order of kSlots; AfterMaskChange reads entries 4 and 5 as colour write and
  // depth write, so that order must not change alone.
  uint32_t render[6];
  uint32_t addressU, addressV;
  static constexpr int kSlots[6] = {kStencilRef, kStencilOn, kStencilFunc, kStencilPass, kColourWrite, kZWrite};
  void Save() {
    for (int i = 0; i < 6; ++i) render[i] = g_States.GetRenderState(kSlots[i]);
    addressU = g_States.GetSamplerState(0, 2);
    addressV = g_States.GetSamplerState(0, 3);
  }
  void Restore() const {
    // Triangles still queued must be drawn with the states they were queued under, before the old
    // ones come back.
    BatchFlush();
    for (int i = 0; i < 6; ++i) g_States.SetRenderState(kSlots[i], render[i]);
    g_States.SetSamplerState(0, 2, addressU);
    g_States.SetSamplerState(0, 3, addressV);
  }
};

// Flushes only on a real change: queued triangles keep their old state, and equal settings do not
// split the batch.
void State(int slot, uint32_t value) {
  if (g_States.GetRenderState(slot) == value) return;
  BatchFlush();
  g_States.SetRenderState(slot, value);
}

// Sets both texture address modes, 0 to repeat and 1 to clamp, with the same flush rule as State.
void Address(bool wrap) {
  uint32_t v = wrap ? 0 : 1;
  if (g_States.GetSamplerState(0, 2) == v && g_States.GetSamplerState(0, 3) == v) return;
  BatchFlush();
  g_States.SetSamplerState(0, 2, v);
  g_States.SetSamplerState(0, 3, v);
}

uint8_t Clamp255(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Fill channel × draw channel, then the instance's multiplier and addition; channels B, G, R, A.
uint32_t Transform(uint32_t fill, uint32_t draw, const VecInstance& in, bool blueAdd = true) {
  static const int kIndex[4] = {2, 1, 0, 3};  // B, G, R, A into the R, G, B, A tables
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    int32_t f = int32_t((fill >> (8 * k)) & 0xFF), d = int32_t((draw >> (8 * k)) & 0xFF);
    // Each product is shifted down by 8, so 255 × 255 gives 254, and a multiplier of 256 leaves
    // that as it is. The addition can push the sum out of range, which is why it is clamped.
    int32_t v = ((((f * d) >> 8) * in.mul[kIndex[k]]) >> 8) + ((k == 0 && !blueAdd) ? 0 : in.add[kIndex[k]]);
    out |= uint32_t(Clamp255(v)) << (8 * k);
  }
  return out;
}

// An active clip mask with what it was drawn with, so that it can be drawn again to take it out.
struct Mask {
  // Kept by value, because a shape sequence may move on to another sprite or transform before the
  // mask is taken out.
  VecInstance in;
  const VectorData* data;
  Affine transform;
};

// Carries one draw through the helpers. The number of masks is also the stencil reference, and the
// two vectors are reused from part to part to save allocations.
struct DrawContext {
  const VectorData* data = nullptr;
  const CSprite* sprite = nullptr;
  Affine transform;
  uint32_t colour = 0xFFFFFFFFu, outer = 0x00FFFFFFu;
  std::vector<Mask> masks;
  std::vector<float> scratch, fringe;
  SavedStates saved;
};

// Texture and UV mapping of a fill; false when the fill has no usable texture.
struct FillTexture {
  DeviceTexture* texture = nullptr;
  Affine uv;
  bool wrap = false;
};

// Finds the texture for a gradient (kind 2) or a bitmap (kind 3) and builds the map from shape
// coordinates to UV. Either may sit on a texture page or have a texture of its own.
bool TextureOf(const DrawContext& ctx, const VecFill& f, FillTexture* out) {
  if (f.kind == 2) {
    const VecGradient& g = f.gradient;
    Affine m = Placement(g.matrix);
    // The gradient square runs from -16384 to 16384, so dividing by 32768 and adding 0.5 brings it
    // to 0..1.
    Affine toUv{m.a / 32768.0f, m.b / 32768.0f, m.c / 32768.0f, m.d / 32768.0f, m.tx / 32768.0f + 0.5f,
                m.ty / 32768.0f + 0.5f};
    if (g.entry >= 0) {
      const TPageEntry* e = TPage_Entry(g.entry);
      TexturePage* p = e && e->tp >= 0 && size_t(e->tp) < g_TexturePages.size() ? g_TexturePages[size_t(e->tp)] : nullptr;
      // The page size is a divisor below, so zero is refused along with a missing page.
      if (!p || !p->texture || p->width == 0 || p->height == 0) return false;
      // One texel less than the entry's width and height keeps the far end inside the entry: for a
      // width of 256, u = 1 lands 255 texels in, not on the neighbour.
      Affine area{float(e->w - 1) / float(p->width), 0, 0, float(e->h - 1) / float(p->height),
                  float(e->x) / float(p->width), float(e->y) / float(p->height)};
      out->texture = p->texture;
      out->uv = Then(toUv, area);
    } else {
      out->texture = GR_Texture_GetDeviceTexture(g.texture);
      out->uv = toUv;
    }
    out->wrap = false;
    return out->texture != nullptr;
  }
  if (f.kind != 3 || f.bitmap < 0) return false;
  const VecItem& bm = ctx.data->items[size_t(f.bitmap)];
  Affine m = Placement(f.matrix);
  out->wrap = f.flags == 0 || f.flags == 2;
  if (bm.entry >= 0) {
    const TPageEntry* e = TPage_Entry(bm.entry);
    TexturePage* p = e && e->tp >= 0 && size_t(e->tp) < g_TexturePages.size() ? g_TexturePages[size_t(e->tp)] : nullptr;
    if (!p || !p->texture || p->width == 0 || p->height == 0 || e->oWidth == 0 || e->oHeight == 0) return false;
    // The entry may be stored smaller than its original: 200 pixels kept as 100 give 0.5, so
    // bitmap coordinates are halved before the page offset is added.
    float sx = float(e->w) / float(e->oWidth), sy = float(e->h) / float(e->oHeight);
    Affine area{sx / float(p->width), 0, 0, sy / float(p->height), float(e->x) / float(p->width),
                float(e->y) / float(p->height)};
    out->texture = p->texture;
    out->uv = Then(m, area);
    return true;
  }
  out->texture = GR_Texture_GetDeviceTexture(bm.texture);
  if (!out->texture || bm.width <= 0 || bm.height <= 0) return false;
  // The fill matrix yields bitmap pixels; dividing by the bitmap's size gives UV.
  out->uv = Then(m, Affine{1.0f / float(bm.width), 0, 0, 1.0f / float(bm.height), 0, 0});
  return true;
}

// Triangles of one vertex set (world positions in pos, source positions in src for UVs).
void EmitTriangles(const std::vector<float>& pos, const std::vector<float>& src, const std::vector<uint32_t>& tris,
                   size_t vertexCount, uint32_t colour, const FillTexture* tex) {
  float z = g_Transform.depth;
  // Chunks hold whole triangles: a batch limit of 1000 vertices gives 333 triangles, or 999
  // vertices. The lower bound of 3 keeps the step above zero, so the loop moves on.
  size_t perChunk = size_t(std::max(BatchMaxVerts(), 3)) / 3;
  for (size_t t0 = 0; t0 < tris.size() / 3; t0 += perChunk) {
    size_t n = std::min(perChunk, tris.size() / 3 - t0);
    if (tex) {
      auto* v = static_cast<V24*>(BatchAllocVerts(4, tex->texture, 24, int(n * 3)));
      if (!v) return;
      for (size_t i = 0; i < n * 3; ++i) {
        size_t k = tris[t0 * 3 + i];
        // An index out of range falls back to vertex 0, so the read stays in the array and the
        // allocated vertices are still all written.
        if (k >= vertexCount) k = 0;
        float u, w;
        tex->uv.Map(src[2 * k], src[2 * k + 1], &u, &w);
        v[i] = {pos[2 * k], pos[2 * k + 1], z, colour, u, w};
      }
    } else {
      // The white texture lets the vertex colour through as it is.
      auto* v = static_cast<V16*>(BatchAllocVerts(4, g_WhiteTexture, 16, int(n * 3)));
      if (!v) return;
      for (size_t i = 0; i < n * 3; ++i) {
        size_t k = tris[t0 * 3 + i];
        if (k >= vertexCount) k = 0;
        v[i] = {pos[2 * k], pos[2 * k + 1], z, colour};
      }
    }
  }
}

// Two triangles per edge between the inner vertices and their pushed-out copies.
void EmitFringe(const std::vector<float>& inner, const std::vector<float>& outer, const std::vector<float>& src,
                const std::vector<uint32_t>& edges, size_t vertexCount, uint32_t colour, uint32_t outerColour,
                const FillTexture* tex) {
  float z = g_Transform.depth;
  size_t perChunk = size_t(std::max(BatchMaxVerts(), 6)) / 6;
  size_t count = edges.size() / 2;
  for (size_t e0 = 0; e0 < count; e0 += perChunk) {
    size_t n = std::min(perChunk, count - e0);
    void* mem = BatchAllocVerts(4, tex ? tex->texture : g_WhiteTexture, tex ? 24 : 16, int(n * 6));
    if (!mem) return;
    for (size_t e = 0; e < n; ++e) {
      size_t i = edges[(e0 + e) * 2], j = edges[(e0 + e) * 2 + 1];
      // A bad edge collapses to vertex 0 at both ends, which gives two triangles of no area.
      if (i >= vertexCount || j >= vertexCount) i = j = 0;
      // The colour fades from the inner edge to the outer one, whose draw colour has zero alpha;
      // this makes the soft border.
      const struct {
        const std::vector<float>* set;
        size_t k;
        uint32_t c;
      } corner[6] = {{&inner, i, colour}, {&inner, j, colour}, {&outer, i, outerColour},
                     {&outer, i, outerColour}, {&inner, j, colour}, {&outer, j, outerColour}};
      for (int q = 0; q < 6; ++q) {
        const auto& cv = corner[q];
        float x = (*cv.set)[2 * cv.k], y = (*cv.set)[2 * cv.k + 1];
        if (tex) {
          float u, w;
          // Outer corners take the UV of their inner vertex, so the border stretches the texel at
          // the edge outwards.
          tex->uv.Map(src[2 * cv.k], src[2 * cv.k + 1], &u, &w);
          static_cast<V24*>(mem)[e * 6 + size_t(q)] = {x, y, z, cv.c, u, w};
        } else {
          static_cast<V16*>(mem)[e * 6 + size_t(q)] = {x, y, z, cv.c};
        }
      }
    }
  }
}

// Positions of one vertex set under the matrix, and the fringe's outer copies.
void TransformSet(const Affine& m, const std::vector<float>& verts, size_t count, const std::vector<float>& offsets,
                  float fringe, bool aa, std::vector<float>& pos, std::vector<float>& out) {
  pos.resize(count * 2);
  for (size_t k = 0; k < count; ++k) m.Map(verts[2 * k], verts[2 * k + 1], &pos[2 * k], &pos[2 * k + 1]);
  if (!aa) return;
  out.resize(count * 2);
  for (size_t k = 0; k < count && 2 * k + 1 < offsets.size(); ++k) {
    float ox = offsets[2 * k] * fringe, oy = offsets[2 * k + 1] * fringe;
    // An offset is a direction, so it gets the matrix without its translation and is added to the
    // point already mapped.
    out[2 * k] = pos[2 * k] + m.a * ox + m.c * oy;
    out[2 * k + 1] = pos[2 * k + 1] + m.b * ox + m.d * oy;
  }
}

// Each part draws its fill before its line, so the line lies on top. A continue in the fill block
// leaves the whole part, its line included.
void DrawShapeParts(DrawContext& ctx, const VecItem& item, const Affine& m, const VecInstance& in, bool aa,
                    float fringe) {
  for (const VecSubshape& sub : item.subshapes)
    for (const VecPart& part : sub.parts) {
      size_t fv = part.fillVerts.size() / 2;
      if (part.fill >= 0 && !part.fillTris.empty()) {
        bool partAA = aa && !part.fillEdges.empty();
        if (fv > kMaxVerts) {
          GR_LogDebug("SWF subshape has too many verts!!");
          continue;
        }
        if (partAA && fv > kMaxVerts) {
          GR_LogDebug("SWF subshape has too many aa verts!!");
          continue;
        }
        TransformSet(m, part.fillVerts, fv, part.fillOffsets, fringe, partAA, ctx.scratch, ctx.fringe);
        const VecFill& f = sub.fills[size_t(part.fill)];
        FillTexture tex;
        bool textured = f.kind == 2 || f.kind == 3;
        if (textured && !TextureOf(ctx, f, &tex)) continue;
        if (f.kind != 1 && !textured) continue;
        // A textured fill uses white as its own colour, leaving the draw colour and the instance's
        // multiplier and addition to tint the texture.
        uint32_t colour = textured ? Transform(0xFFFFFFFFu, ctx.colour, in) : Transform(f.colour, ctx.colour, in);
        uint32_t outer = textured ? Transform(0xFFFFFFFFu, ctx.outer, in, false) : Transform(f.colour, ctx.outer, in, false);
        // This may flush, so it must come before vertices for the new fill are allocated.
        if (textured) Address(tex.wrap);
        if (partAA)
          EmitFringe(ctx.scratch, ctx.fringe, part.fillVerts, part.fillEdges, fv, colour, outer, textured ? &tex : nullptr);
        EmitTriangles(ctx.scratch, part.fillVerts, part.fillTris, fv, colour, textured ? &tex : nullptr);
      }
      if (part.line >= 0 && !part.lineTris.empty()) {
        // Line indices beyond the cut count fall back to vertex 0 in EmitTriangles.
        size_t lv = std::min(part.lineVerts.size() / 2, kMaxVerts);
        bool partAA = aa && !part.lineEdges.empty();
        TransformSet(m, part.lineVerts, lv, part.lineOffsets, fringe, partAA, ctx.scratch, ctx.fringe);
        uint32_t lineColour = sub.lines[size_t(part.line)];
        uint32_t colour = Transform(lineColour, ctx.colour, in), outer = Transform(lineColour, ctx.outer, in, false);
        if (partAA) EmitFringe(ctx.scratch, ctx.fringe, part.lineVerts, part.lineEdges, lv, colour, outer, nullptr);
        EmitTriangles(ctx.scratch, part.lineVerts, part.lineTris, lv, colour, nullptr);
      }
    }
}

void DrawInstance(DrawContext& ctx, const VecInstance& in, bool aa) {
  if (!in.drawn) return;
  const VecItem& item = ctx.data->items[size_t(in.item)];
  if (item.kind != 1) return;
  // The placement within the frame acts first, then the sprite's transform to the room.
  Affine m = Then(Placement(in.matrix), ctx.transform);
  float fringe = 0;
  if (aa) {
    // Half the larger length of the unit axes' images, in pixels.
    float lx = std::hypot(m.a, m.b), ly = std::hypot(m.c, m.d);
    float half = 0.5f * std::max(lx, ly);
    // Dividing by the scale keeps the border equally wide on screen. At 0.05 pixel a twip, half is
    // 0.025, so level 1 gives 40 twips, and a unit offset becomes 2 pixels.
    fringe = half > 0 ? g_SwfAALevel / half : 0;
  }
  DrawShapeParts(ctx, item, m, in, aa, fringe);
}

// Writes a mask into the stencil (increment) or takes it out again (decrement).
void StencilPass(DrawContext& ctx, const Mask& mask, bool add) {
  // The mask is drawn with the stencil test always passing and with colour and depth writes off,
  // so it changes nothing but the stencil counts.
  State(kStencilOn, 1);
  State(kStencilFunc, kCmpAlways);
  State(kStencilPass, add ? kOpIncr : kOpDecr);
  State(kColourWrite, 0);
  State(kZWrite, 0);
  const VectorData* data = ctx.data;
  Affine transform = ctx.transform;
  ctx.data = mask.data;
  ctx.transform = mask.transform;
  // Drawn without a fringe, because even a fully transparent border would count in the stencil and
  // widen the mask.
  DrawInstance(ctx, mask.in, false);
  ctx.data = data;
  ctx.transform = transform;
  BatchFlush();
}

void AfterMaskChange(DrawContext& ctx) {
  // Pixels pass where the stencil equals the number of active masks: with two masks, only where it
  // has been raised to 2.
  State(kStencilRef, uint32_t(ctx.masks.size()));
  State(kStencilFunc, kCmpEqual);
  State(kStencilPass, kOpKeep);
  State(kColourWrite, ctx.saved.render[4]);
  State(kZWrite, ctx.saved.render[5]);
  if (ctx.masks.empty()) State(kStencilOn, 0);
}

// Draws the same geometry again to lower the stencil, then drops the entry; only then does the new
// mask count give the right reference.
void UndoMask(DrawContext& ctx, size_t i) {
  Mask mask = ctx.masks[i];
  StencilPass(ctx, mask, false);
  ctx.masks.erase(ctx.masks.begin() + long(i));
  AfterMaskChange(ctx);
}

// One placed shape with the clip-mask bookkeeping around it.
void PlaceInstance(DrawContext& ctx, const VecInstance& in) {
  // A mask with clipDepth 5 still clips depth 5 and is taken out when depth 6 arrives, so
  // instances should come in rising depth. Walking backwards keeps the indices still to visit
  // valid after an erase.
  for (size_t i = ctx.masks.size(); i-- > 0;)
    if (ctx.masks[i].in.clipDepth < in.depth) UndoMask(ctx, i);
  // An instance with a clip depth only shapes the stencil and is not itself visible.
  if (in.clipDepth > 0) {
    ctx.masks.push_back({in, ctx.data, ctx.transform});
    StencilPass(ctx, ctx.masks.back(), true);
    AfterMaskChange(ctx);
    return;
  }
  DrawInstance(ctx, in, g_SwfAAEnabled);
}

void UndoAll(DrawContext& ctx) {
  while (!ctx.masks.empty()) UndoMask(ctx, ctx.masks.size() - 1);
}

// Barycentric test; a degenerate triangle holds no point.
bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
  float ex = bx - ax, ey = by - ay, fx = cx - ax, fy = cy - ay, wx = px - ax, wy = py - ay;
  double ee = double(ex) * ex + double(ey) * ey, ff = double(fx) * fx + double(fy) * fy;
  double ef = double(ex) * fx + double(ey) * fy, we = double(wx) * ex + double(wy) * ey;
  double wf = double(wx) * fx + double(wy) * fy;
  double den = ee * ff - ef * ef;
  if (den == 0) return false;
  double u = (ff * we - ef * wf) / den, v = (ee * wf - ef * we) / den;
  // Edges through the first corner count as inside, the opposite edge does not. For (0,0), (4,0),
  // (0,4) the point (1,1) gives u = v = 0.25 and is inside.
  return u >= 0 && v >= 0 && u + v < 1;
}

// Requiring at least one frame also protects Vector_Draw from a modulo by zero.
const VectorData* DataOf(const CSprite* s) {
  auto* d = s && s->kind == 1 ? static_cast<const VectorData*>(s->vector) : nullptr;
  return d && !d->items.empty() && !d->frames.empty() ? d : nullptr;
}

// The draw_shape sequence: its saved states and the masks kept between calls.
struct ShapeSequence {
  bool open = false;
  DrawContext ctx;
};
// Lives between calls of Vector_DrawShape, so masks placed by one call clip the shapes of the
// next.
ShapeSequence s_Shapes;

}  // namespace

void Vector_Draw(CSprite* s, int32_t frame, float xo, float yo, float x, float y, float xs, float ys, float angle,
                 int32_t colour, float alpha) {
  const VectorData* d = DataOf(s);
  if (!d) return;
  int32_t n = int32_t(d->frames.size());
  // Wraps in both directions: with 10 frames, 12 becomes 2 and -1 becomes 9.
  frame = ((frame % n) + n) % n;
  DrawContext ctx;
  ctx.data = d;
  ctx.sprite = s;
  // Must come before the first instance is placed, since AfterMaskChange puts write masks back
  // from these values.
  ctx.saved.Save();
  ctx.transform = SpriteTransform(xo, yo, x, y, xs, ys, angle);
  ctx.colour = GR_Colour_ToARGB(colour, alpha);
  ctx.outer = ctx.colour & 0x00FFFFFFu;
  for (const VecInstance& in : d->frames[size_t(frame)].instances) PlaceInstance(ctx, in);
  // Masks come out while the stencil states are still ours; Restore then puts the caller's states
  // back.
  UndoAll(ctx);
  ctx.saved.Restore();
}

void Vector_DrawTiled(CSprite* s, int32_t frame, float x, float y, float xs, float ys, bool htiled, bool vtiled,
                      float left, float top, float w, float h, int32_t colour, float alpha) {
  if (!DataOf(s) || xs == 0 || ys == 0) return;
  float tw = std::fabs(xs) * float(s->width), th = std::fabs(ys) * float(s->height);
  if (tw <= 0 || th <= 0) return;  // a tile of no size draws nothing
  // Distance from a tile's left or top edge to its origin. Mirrored at scale -1, a width of 32
  // with origin 8 gives -8 + 32 = 24.
  float ox = float(s->xOrigin) * xs + (xs < 0 ? tw : 0), oy = float(s->yOrigin) * ys + (ys < 0 ? th : 0);
  float sx = x, sy = y;
  int cols = 1, rows = 1;
  if (htiled) {
    sx = FloatWrap(x - ox - left, tw) + left;
    // The first tile must start at or before the left edge, or a gap would show there.
    if (sx > left) sx -= tw;
    // The extra column makes up for the first tile's shift: an area of 100 with tiles of 32 gives
    // 4 + 1 = 5.
    cols = int(std::ceil(w / tw)) + 1;
  }
  if (vtiled) {
    sy = FloatWrap(y - oy - top, th) + top;
    if (sy > top) sy -= th;
    rows = int(std::ceil(h / th)) + 1;
  }
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j)
      Vector_Draw(s, frame, float(s->xOrigin), float(s->yOrigin), (htiled ? sx + float(i) * tw + ox : sx),
                  (vtiled ? sy + float(j) * th + oy : sy), xs, ys, 0, colour, alpha);
}

// Tests the point against the filled triangles of the first item with this id, placed as
// Vector_DrawShape places it with origin 0. Lines are not tested.
bool Vector_CollisionShape(CSprite* s, int32_t id, float x, float y, float angle, float xs, float ys, float px,
                           float py) {
  const VectorData* d = s && s->kind == 1 ? static_cast<const VectorData*>(s->vector) : nullptr;
  if (!d) return false;
  const VecItem* item = nullptr;
  for (const VecItem& it : d->items)
    if (it.id == id) {
      item = &it;
      break;
    }
  if (!item || item->kind != 1) return false;
  Affine m = SpriteTransform(0, 0, x, y, xs, ys, angle);
  for (const VecSubshape& sub : item->subshapes)
    for (const VecPart& part : sub.parts) {
      size_t count = std::min(part.fillVerts.size() / 2, kMaxVerts);
      std::vector<float> pos(count * 2);
      for (size_t k = 0; k < count; ++k) m.Map(part.fillVerts[2 * k], part.fillVerts[2 * k + 1], &pos[2 * k], &pos[2 * k + 1]);
      for (size_t t = 0; t + 2 < part.fillTris.size(); t += 3) {
        uint32_t a = part.fillTris[t], b = part.fillTris[t + 1], c = part.fillTris[t + 2];
        // Triangles with an index out of range are passed over here, not moved to vertex 0 as in
        // drawing.
        if (a >= count || b >= count || c >= count) continue;
        if (PointInTriangle(px, py, pos[2 * a], pos[2 * a + 1], pos[2 * b], pos[2 * b + 1], pos[2 * c],
                               pos[2 * c + 1]))
          return true;
      }
    }
  return false;
}

// Id -1 opens a sequence and -2 closes it; other ids draw one shape. Outside a sequence a call
// saves, draws and restores by itself, so a mask placed that way clips nothing afterwards.
void Vector_DrawShape(CSprite* s, int32_t id, int32_t depth, int32_t clipDepth, float x, float y, float xs, float ys,
                      float angle, int32_t colour, int32_t colourAdd, float alpha) {
  ShapeSequence& q = s_Shapes;
  if (id == -1) {
    // A second open is ignored, so the states saved by the first are not overwritten with changed
    // ones.
    if (q.open) return;
    q = ShapeSequence{};
    q.open = true;
    q.ctx.saved.Save();
    return;
  }
  if (id == -2) {
    if (!q.open) return;
    // The masks must leave the stencil before the saved states return and the context is reset.
    UndoAll(q.ctx);
    q.ctx.saved.Restore();
    q = ShapeSequence{};
    return;
  }
  const VectorData* d = s && s->kind == 1 ? static_cast<const VectorData*>(s->vector) : nullptr;
  if (!d) return;
  int32_t index = -1;
  for (size_t i = 0; i < d->items.size() && index < 0; ++i)
    if (d->items[i].id == id) index = int32_t(i);
  if (index < 0 || d->items[size_t(index)].kind != 1) return;
  bool own = !q.open;
  if (own) q.ctx.saved.Save();
  VecInstance in;
  in.drawn = true;
  in.item = index;
  in.depth = depth;
  in.clipDepth = clipDepth;
  // The low byte goes to red, the next to green and the third to blue, so 0x0000FF adds 255 to
  // red.
  in.add[0] = int32_t(colourAdd & 0xFF);
  in.add[1] = int32_t((colourAdd >> 8) & 0xFF);
  in.add[2] = int32_t((colourAdd >> 16) & 0xFF);
  // The data may change from call to call within a sequence; masks already placed keep their own
  // pointer.
  q.ctx.data = d;
  q.ctx.sprite = s;
  q.ctx.transform = SpriteTransform(0, 0, x, y, xs, ys, angle);
  q.ctx.colour = GR_Colour_ToARGB(colour, alpha);
  q.ctx.outer = q.ctx.colour & 0x00FFFFFFu;
  PlaceInstance(q.ctx, in);
  if (own) {
    UndoAll(q.ctx);
    q.ctx.saved.Restore();
    q = ShapeSequence{};
  }
}
