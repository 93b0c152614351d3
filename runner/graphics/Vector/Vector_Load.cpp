// Vector sprite data: the checked reader, bitmap decoding, gradient textures and collision masks.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/ImageDecoders.h"

namespace {

// Little-endian words with every read checked against the bytes left.
struct Reader {
  // The offset at stays at or below n, so n - at cannot wrap below zero.
  const uint8_t* p;
  size_t n, at = 0;
  // Once false it stays false and every later read fails, so callers can read a run of fields and
  // test it once at the end.
  bool ok = true;
  bool Has(size_t bytes) {
    // The size is compared with the bytes left, not added to the offset, because a huge size could
    // wrap the sum and pass.
    if (!ok || bytes > n - at) ok = false;
    return ok;
  }
  uint32_t U32() {
    // A failed read gives 0, so callers never see stale bytes, but they must still test ok to tell
    // it from a stored 0.
    if (!Has(4)) return 0;
    uint32_t v;
    // Copied rather than cast because the offset may not be aligned for a 32-bit load.
    std::memcpy(&v, p + at, 4);
    at += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  float F32() {
    uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // A count of elements of `size` bytes each that must fit in what is left.
  uint32_t Count(size_t size) {
    uint32_t c = U32();
    // Dividing the space avoids the overflow that multiplying the count could cause. With 100
    // bytes left and elements of 8, a count of 12 passes and 13 fails.
    if (ok && size > 0 && c > (n - at) / size) ok = false;
    return ok ? c : 0;
  }
  // The result points into the caller's data and is not a copy, so it is good only while that data
  // lives.
  const uint8_t* Bytes(size_t bytes) {
    if (!Has(bytes)) return nullptr;
    const uint8_t* b = p + at;
    at += bytes;
    return b;
  }
  void Skip(size_t bytes) { Bytes(bytes); }
};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
size_t Pad4(size_t n) { return (n + 3) & ~size_t(3); }

// R, G, B, A bytes as 0xAARRGGBB.
uint32_t Colour(Reader& r) {
  // The first byte lands in the low bits, so red and blue trade places. Bytes 11 22 33 44 read as
  // 0x44332211 and return as 0x44112233.
  uint32_t v = r.U32();
  uint32_t R = v & 0xFF, G = (v >> 8) & 0xFF, B = (v >> 16) & 0xFF, A = v >> 24;
  return A << 24 | R << 16 | G << 8 | B;
}

void Matrix(Reader& r, float* m) {
  for (int i = 0; i < 6; ++i) m[i] = r.F32();
}

// Allocates for the whole count at once, so the caller must have checked the count against the
// data first, as ReadPart does.
void Floats(Reader& r, uint32_t pairs, std::vector<float>& out) {
  out.resize(size_t(pairs) * 2);
  for (float& f : out) f = r.F32();
}

// `count` groups of `per` indices, each below `limit`.
void Indices(Reader& r, uint32_t count, int per, uint32_t limit, std::vector<uint32_t>& out) {
  out.resize(size_t(count) * size_t(per));
  for (uint32_t& i : out) {
    i = r.U32();
    // A bad index only clears ok; the loop runs on, with the remaining reads giving 0. With a
    // limit of 0 any index at all fails the load.
    if (i >= limit) r.ok = false;
  }
}

// Kinds other than 1, 2 and 3 have nothing after the kind word, so nothing more is consumed for
// them.
void ReadFill(Reader& r, VectorData& d, VecFill& f) {
  f.kind = r.I32();
  if (f.kind == 1) {
    f.colour = Colour(r);
  } else if (f.kind == 2) {
    f.gradient.type = r.I32();
    // Only data from version 8 on stores this word; reading it for older data would shift every
    // field after it.
    f.gradient.entry = d.version >= 8 ? r.I32() : -1;
    Matrix(r, f.gradient.matrix);
    r.Skip(12);
    uint32_t stops = r.Count(8);
    for (uint32_t i = 0; i < stops && r.ok; ++i) {
      int32_t ratio = r.I32();
      f.gradient.stops.push_back({ratio, Colour(r)});
    }
    // The handle lives in the VectorData being built, so its destructor frees the texture even
    // when a later read fails the load.
    if (r.ok) f.gradient.texture = VectorGradient_CreateTexture(f.gradient);
  } else if (f.kind == 3) {
    f.flags = r.U32();
    int32_t id = r.I32();
    Matrix(r, f.matrix);
    r.Skip(12);
    // Only items read so far are searched, so a bitmap must come before the shapes that use it;
    // otherwise the index stays -1. With duplicate ids the last match wins.
    for (size_t i = 0; i < d.items.size(); ++i)
      if (d.items[i].kind == 2 && d.items[i].id == id) f.bitmap = int32_t(i);
  }
}

void ReadPart(Reader& r, const VectorData& d, uint32_t fills, uint32_t lines, VecPart& p) {
  r.U32();
  p.fill = r.I32();
  p.line = r.I32();
  // -1 means no fill or no line; other values must index this subshape's own lists.
  if (p.fill < -1 || p.fill >= int32_t(fills) || p.line < -1 || p.line >= int32_t(lines)) r.ok = false;
  // All the counts come before the arrays, so the total can be checked before the first
  // allocation. The order of these reads is the order in the data.
  uint32_t fv = r.U32(), fe = r.U32(), ft = r.U32(), lv = r.U32(), lt = r.U32();
  uint32_t fae = 0, fao = 0, lae = 0, lao = 0;
  if (d.version >= 5) { fae = r.U32(); fao = r.U32(); }
  if (d.version >= 6) { lae = r.U32(); lao = r.U32(); }
  // Each count against the bytes left before anything is allocated.
  const uint64_t words = 2ull * fv + 2ull * fe + 3ull * ft + 2ull * lv + 3ull * lt + 2ull * fae + 2ull * fao +
                         2ull * lae + 2ull * lao;
  // The counts are summed as 64-bit words so they cannot wrap. Four fill vertices and two fill
  // triangles alone need 8 + 6 = 14 words, or 56 bytes.
  if (!r.ok || words > (r.n - r.at) / 4) {
    r.ok = false;
    return;
  }
  if ((fae > 0 && fao != fv) || (lae > 0 && lao != lv)) r.ok = false;  // one offset per vertex
  Floats(r, fv, p.fillVerts);
  std::vector<uint32_t> edgePairs;
  // Still read, so that the position moves on to the triangles and the indices are checked; the
  // result is dropped on return.
  Indices(r, fe, 2, fv, edgePairs);  // not drawn
  Indices(r, ft, 3, fv, p.fillTris);
  Floats(r, lv, p.lineVerts);
  Indices(r, lt, 3, lv, p.lineTris);
  Indices(r, fae, 2, fv, p.fillEdges);
  Floats(r, fao, p.fillOffsets);
  Indices(r, lae, 2, lv, p.lineEdges);
  Floats(r, lao, p.lineOffsets);
}

void ReadShape(Reader& r, VectorData& d, VecItem& item) {
  for (float& b : item.bounds) b = r.F32();
  // A subshape takes at least its three count words, hence 12 bytes.
  uint32_t subshapes = r.Count(12);
  item.subshapes.resize(subshapes);
  for (VecSubshape& s : item.subshapes) {
    // These are the smallest sizes in the data: a kind word per fill, one colour per line, and
    // eight words per part before its arrays. They keep the resizes below in proportion to the
    // input.
    uint32_t fills = r.Count(4), lines = r.Count(4), parts = r.Count(32);
    if (!r.ok) return;
    s.fills.resize(fills);
    for (VecFill& f : s.fills) ReadFill(r, d, f);
    for (uint32_t i = 0; i < lines && r.ok; ++i) s.lines.push_back(Colour(r));
    s.parts.resize(parts);
    for (VecPart& p : s.parts) {
      if (!r.ok) return;
      ReadPart(r, d, fills, lines, p);
    }
  }
}

// Returns -1 when there is nothing to upload, the value FreeTextures takes as no texture.
int32_t TextureFromPixels(const uint32_t* argb, int w, int h) {
  if (!argb || w <= 0 || h <= 0) return -1;
  return GR_Texture_Create(w, h, reinterpret_cast<const uint8_t*>(argb), size_t(w) * size_t(h) * 4);
}

// Decodes one bitmap of the old layout (blocks A, B, C) into the item's texture.
void DecodeBitmap(VecItem& item, const uint8_t* a, size_t an, const uint8_t* b, size_t bn, const uint8_t* c,
                  size_t cn, const std::vector<uint8_t>& shared) {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  // Copies the decoder's pixels into px and then releases the decoder's buffer. PNG has its own
  // release call, made even when decoding returned null.
  auto take = [&](uint32_t* decoded, bool png) {
    if (decoded) px.assign(decoded, decoded + size_t(w) * size_t(h));
    if (png) ReadPNG_Free();
    else if (decoded) Image_FreePixels(decoded);
  };
  switch (item.format) {
    case 0: {
      // Format 0 items hold only part of their stream; the block shared by the whole sprite has to
      // go in front before decoding.
      std::vector<uint8_t> jpeg(shared);
      jpeg.insert(jpeg.end(), a, a + an);
      take(JPEG_Decode(jpeg.data(), jpeg.size(), &w, &h), false);
      break;
    }
    case 1: take(JPEG_Decode(a, an, &w, &h), false); break;
    case 2: {
      take(JPEG_Decode(a, an, &w, &h), false);
      std::vector<uint8_t> alpha(size_t(w) * size_t(h));
      uLongf out = uLongf(alpha.size());
      // Block B is a compressed alpha plane with one byte per pixel. It is applied only if it
      // inflates to exactly width x height bytes; otherwise the decoded alpha stays.
      if (!px.empty() && uncompress(alpha.data(), &out, b, uLong(bn)) == Z_OK && out == alpha.size())
        for (size_t i = 0; i < px.size(); ++i) px[i] = (px[i] & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
      break;
    }
    case 3: take(ReadPNG_FromMemory(a, an, &w, &h, false), true); break;
    case 4: take(GIF_Decode(a, an, &w, &h), false); break;
    case 5: case 8: {
      w = item.width;
      h = item.height;
      // Index rows are padded to four bytes, so a width of 5 gives a stride of 8.
      size_t stride = Pad4(size_t(std::max(w, 0)));
      if (w <= 0 || h <= 0 || stride * size_t(h) > an) break;
      px.resize(size_t(w) * size_t(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Each index picks a 4-byte R, G, B, A entry in block C; an index past its end gives a
          // fully transparent pixel.
          size_t k = size_t(a[size_t(y) * stride + size_t(x)]) * 4;
          px[size_t(y * w + x)] = k + 3 < cn ? uint32_t(c[k + 3]) << 24 | uint32_t(c[k]) << 16 |
                                                   uint32_t(c[k + 1]) << 8 | c[k + 2]
                                             : 0;
        }
      break;
    }
    case 6: case 7: case 9: {
      w = item.width;
      h = item.height;
      // Four bytes per pixel with no row padding; dividing the block size keeps the test free of a
      // further multiplication.
      if (w <= 0 || h <= 0 || size_t(w) * size_t(h) > an / 4) break;
      px.resize(size_t(w) * size_t(h));
      for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint32_t(a[4 * i + 3]) << 24 | uint32_t(a[4 * i]) << 16 | uint32_t(a[4 * i + 1]) << 8 | a[4 * i + 2];
      break;
    }
    default: break;
  }
  // A bitmap that cannot be decoded keeps texture -1 and does not fail the load.
  if (px.empty()) return;
  item.texture = TextureFromPixels(px.data(), w, h);
  // The decoded size replaces the one stored in the data, so it matches the texture.
  item.width = w;
  item.height = h;
}

void ReadBitmap(Reader& r, const VectorData& d, VecItem& item, const std::vector<uint8_t>& shared) {
  item.format = r.I32();
  item.width = r.I32();
  item.height = r.I32();
  // From version 8 on a bitmap is only a reference to an entry, with no pixel blocks after it.
  if (d.version >= 8) {
    item.entry = r.I32();
    return;
  }
  uint32_t an = r.U32(), bn = r.U32(), cn = r.U32();
  uint64_t total = uint64_t(an) + bn + cn;
  if (!r.ok || total > r.n - r.at) {
    r.ok = false;
    return;
  }
  const uint8_t* a = r.Bytes(an);
  const uint8_t* b = r.Bytes(bn);
  const uint8_t* c = r.Bytes(cn);
  // The padding follows the three blocks together, not each one: sizes 5, 2 and 3 total 10, so 2
  // bytes are skipped.
  r.Skip(Pad4(size_t(total)) - size_t(total));
  if (r.ok) DecodeBitmap(item, a, an, b, bn, c, cn, shared);
}

// Expands one mask from run-length bytes: the top bit is the value and the low seven bits are the
// length less one. 0x83 writes four 1s and 0x05 writes six 0s. Cells the runs do not reach stay 0.
bool ReadMask(Reader& r, int32_t w, int32_t h, std::vector<uint8_t>& out) {
  uint32_t length = r.Count(1);
  const uint8_t* rle = r.Bytes(length);
  r.Skip(Pad4(length) - length);
  if (!r.ok) return false;
  size_t total = size_t(w) * size_t(h), at = 0;
  out.assign(total, 0);
  for (uint32_t i = 0; i < length; ++i) {
    size_t run = size_t(rle[i] & 0x7F) + 1;
    if (run > total - at) return false;  // a run past width x height
    std::fill(out.begin() + long(at), out.begin() + long(at + run), uint8_t(rle[i] >> 7));
    at += run;
  }
  return true;
}

void ReadTimeline(Reader& r, VectorData& d) {
  r.U32();
  // A frame takes at least 20 bytes: its instance count and four bounds.
  uint32_t frames = r.Count(20);
  // Bounds are stored in twips, twenty to the pixel, so 400 becomes 20.
  for (float& b : d.bounds) b = r.F32() * 0.05f;
  d.maskCount = r.I32();
  d.maskWidth = r.I32();
  d.maskHeight = r.I32();
  if (d.maskCount < 0 || d.maskWidth < 0 || d.maskHeight < 0) r.ok = false;
  d.frames.resize(frames);
  for (VecFrame& f : d.frames) {
    // An instance is exactly 100 bytes: 16 for the four leading words, 32 for the colour terms, 16
    // for bounds, 24 for the matrix and 12 skipped.
    uint32_t count = r.Count(100);
    for (float& b : f.bounds) b = r.F32() * 0.05f;
    f.instances.resize(count);
    for (VecInstance& in : f.instances) {
      if (!r.ok) return;
      in.drawn = r.U32() != 0;
      uint32_t item = r.U32();
      // Checked here so that a loaded instance can index items directly.
      if (item >= d.items.size()) r.ok = false;
      in.item = int32_t(item);
      in.depth = r.I32();
      in.clipDepth = r.I32();
      for (int32_t& m : in.mul) m = r.I32();
      for (int32_t& a : in.add) a = r.I32();
      for (float& b : in.bounds) b = r.F32() * 0.05f;
      for (float& m : in.matrix) m = r.F32();
      r.Skip(12);
    }
  }
  // Each mask has at least a 4-byte length word, which limits how many can follow.
  if (!r.ok || uint64_t(d.maskCount) > (r.n - r.at) / 4) {
    r.ok = false;
    return;
  }
  d.masks.resize(size_t(d.maskCount));
  for (auto& m : d.masks)
    if (!ReadMask(r, d.maskWidth, d.maskHeight, m)) r.ok = false;
}

void FreeTextures(VectorData& d) {
  for (VecItem& item : d.items) {
    if (item.texture >= 0) GR_Texture_Free(item.texture);
    // Resetting the handle keeps a second call from freeing the same texture again.
    item.texture = -1;
    for (VecSubshape& s : item.subshapes)
      for (VecFill& f : s.fills) {
        if (f.gradient.texture >= 0) GR_Texture_Free(f.gradient.texture);
        f.gradient.texture = -1;
      }
  }
}

}  // namespace

// The object owns its textures, so exactly one owner may delete it: the unique_ptr during loading,
// then the sprite.
VectorData::~VectorData() { FreeTextures(*this); }

uint32_t VectorGradient_ColourAt(const VecGradient& g, int32_t p) {
  if (g.stops.empty()) return 0;
  p = std::clamp(p, 0, 255);
  if (p < g.stops[0].first) return g.stops[0].second;
  for (size_t i = 0; i < g.stops.size(); ++i) {
    int32_t r1 = g.stops[i].first;
    // Finds the first stop at or past p, which relies on the stops being in ascending order of
    // ratio.
    if (r1 < p) continue;
    if (r1 == p || i == 0) return g.stops[i].second;
    int32_t r0 = g.stops[i - 1].first;
    uint32_t c0 = g.stops[i - 1].second, c1 = g.stops[i].second;
    // The weight is in 256ths. The stop before was passed over as less than p, so the divisor is
    // positive. Between ratios 0 and 255, p = 128 gives t = 128.
    int32_t t = ((p - r0) * 256) / (r1 - r0);
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
      uint32_t a = (c1 >> s) & 0xFF, b = (c0 >> s) & 0xFF;
      // Both products are cut down separately, so blending two channels of 255 at t = 128 gives
      // 127 + 127 = 254.
      out |= (((a * uint32_t(t)) >> 8) + ((b * uint32_t(256 - t)) >> 8)) << s;
    }
    return out;
  }
  return g.stops.back().second;
}

int32_t VectorGradient_CreateTexture(const VecGradient& g) {
  if (g.type == 0) {
    std::vector<uint32_t> px(256);
    for (int i = 0; i < 256; ++i) px[size_t(i)] = VectorGradient_ColourAt(g, i);
    return TextureFromPixels(px.data(), 256, 1);
  }
  std::vector<uint32_t> px(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Distance is measured from texel 31, 31, and 31 texels make the full ratio of 255. The
      // corner at 63, 63 comes to about 372, which the colour lookup clamps to 255.
      float d = std::sqrt(float((x - 31) * (x - 31) + (y - 31) * (y - 31)));
      px[size_t(y * 64 + x)] = VectorGradient_ColourAt(g, int32_t(d / 31.0f * 255.0f));
    }
  return TextureFromPixels(px.data(), 64, 64);
}

void Vector_Free(void* data) { delete static_cast<VectorData*>(data); }

bool Vector_FrameBounds(const void* data, int32_t frame, float bounds[4]) {
  const auto* d = static_cast<const VectorData*>(data);
  // On failure the caller's bounds array is left untouched.
  if (!d || frame < 0 || size_t(frame) >= d->frames.size()) return false;
  std::copy(d->frames[size_t(frame)].bounds, d->frames[size_t(frame)].bounds + 4, bounds);
  return true;
}

bool Vector_Load(CSprite* s, const uint8_t* data, size_t size, int32_t xo, int32_t yo, bool fromFile) {
  if (!s || !data) return false;
  auto d = std::make_unique<VectorData>();
  Reader r{data, size};
  uint32_t h = r.U32();
  // The top bit says that a version word follows; without it the version keeps its default of 4.
  // The other bits are the length of the shared block, so 0x80000010 means a version and then 16
  // shared bytes.
  if (h & 0x80000000u) {
    d->version = r.U32();
    h &= 0x7FFFFFFFu;
  }
  std::vector<uint8_t> shared;
  if (h > 0) {
    const uint8_t* b = r.Bytes(h);
    if (b) shared.assign(b, b + h);
    r.Skip(Pad4(h) - h);
  }
  uint32_t items = r.Count(8);
  d->items.reserve(items);
  for (uint32_t i = 0; i < items && r.ok; ++i) {
    d->items.emplace_back();
    VecItem& item = d->items.back();
    item.kind = r.I32();
    item.id = r.I32();
    if (item.kind == 1) ReadShape(r, *d, item);
    else if (item.kind == 2) ReadBitmap(r, *d, item, shared);
  }
  if (r.ok) ReadTimeline(r, *d);
  // The sprite has not been touched up to here, so a failed load leaves it as it was and the
  // unique_ptr frees the partial data.
  if (!r.ok) return false;

  // A file decides precise collision by whether it has masks; otherwise the sprite's own setting
  // holds.
  bool precise = fromFile ? d->maskCount > 0 : s->precise;
  s->FreeMasks();
  if (d->maskCount > 0) {
    s->width = d->maskWidth;
    s->height = d->maskHeight;
    if (precise) {
      s->masks = d->masks;
      s->masksReady = true;
    }
  } else {
    // Without masks the size is the right and bottom bounds themselves, not the distance from left
    // and top.
    s->width = int32_t(d->bounds[1]);
    s->height = int32_t(d->bounds[3]);
  }
  s->precise = precise;
  // In the remaining case, not from a file and not precise, the sprite keeps its own box and
  // origin, and xo and yo go unused.
  if (fromFile || precise) {
    if (fromFile) {
      s->bboxMode = 0;
      s->preload = true;
    }
    s->bboxLeft = int32_t(d->bounds[0]);
    s->bboxRight = int32_t(d->bounds[1]);
    s->bboxTop = int32_t(d->bounds[2]);
    s->bboxBottom = int32_t(d->bounds[3]);
    s->xOrigin = xo;
    s->yOrigin = yo;
  }
  s->frameCount = int32_t(d->frames.size());
  s->transparent = true;
  // The radius reaches from the origin to the farthest corner of the box: a 30 by 40 box with its
  // origin at a corner gives 50.
  float r2 = 0;
  for (int32_t cx : {s->bboxLeft, s->bboxRight})
    for (int32_t cy : {s->bboxTop, s->bboxBottom}) {
      float dx = float(cx - s->xOrigin), dy = float(cy - s->yOrigin);
      r2 = std::max(r2, dx * dx + dy * dy);
    }
  s->radius = int32_t(std::sqrt(r2));
  // The old data goes only once the new data is complete; release then hands ownership to the
  // sprite.
  Vector_Free(s->vector);
  s->vector = d.release();
  s->kind = 1;
  return true;
}

bool Vector_LoadFromFile(CSprite* s, const std::string& path, int32_t xo, int32_t yo) {
  std::vector<uint8_t> file;
  if (!Asset_ReadFile(path, file)) return false;
  return Vector_Load(s, file.data(), file.size(), xo, yo, true);
}
