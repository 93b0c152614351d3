// Sprite fonts: glyph tables built from sprite frames, glyph lookup with a substitute, and the four line drawers.
#include "runner/graphics/Font_Class.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Support/Text.h"
#include "runner/graphics/Font_Face.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"

namespace {
// Builds glyph tables from sprite frames, a built-in table or a data record, then looks glyphs up
// and draws lines with them. Each way of filling a font starts from Clear, and lookups search the
// table by halves, so it must stay in ascending code order. A drawer walks a zero-ended line,
// fetches a glyph per code and moves a pen by its shift. Sprite fonts draw frames here, while
// fonts with sprite below 0 hand the line to DrawTextureLine. Lookups on a file font may also fill
// its glyph cache, even when just measuring.
constexpr float kDegToRad = 0.017453292f;

// Horizontal extent [left, right) of a frame: the trimmed image of a page item, else the frame's own
// bounding box (a frame image's, or a vector frame's bounds); else the sprite's box stands in.
void FrameExtent(const CSprite* s, int32_t frame, int32_t& left, int32_t& right) {
  // An item with xOffset 3 and cropWidth 10 gives [3, 13), so its glyph becomes 10 wide before the
  // separation is added.
  if (s->kind != 1 && frame < int32_t(s->entries.size()) && s->entries[size_t(frame)]) {
    const TPageEntry* e = s->entries[size_t(frame)];
    left = e->xOffset;
    right = e->xOffset + e->cropWidth;
    return;
  }
  if ((s->kind == 0 && s->entries.empty() && size_t(frame) < s->frames.size() && s->frames[size_t(frame)]) ||
      (s->kind == 1 && s->vector)) {
    // The right side of a box is inclusive, hence the + 1: a box from 2 to 9 covers 8 columns, [2,
    // 10).
    SpriteBox box = s->GetFrameBBox(frame);
    left = box.left;
    right = box.right + 1;
    return;
  }
  left = s->bboxLeft;
  right = s->bboxRight + 1;
}

// Fonts keep a sprite id, not a pointer, and resolve it again for each line drawn; a sprite that
// no longer exists gives null and the line is skipped.
CSprite* LiveSprite(int32_t sprite) { return Sprite_Exists(sprite) ? Sprite_Data(sprite) : nullptr; }
}  // namespace

CFontZB::CFontZB() { Clear(); }

CFontZB::CFontZB(int32_t spr, const char* map, bool proportional, int32_t separation) {
  Clear();
  CSprite* s = LiveSprite(spr);
  // With no such sprite the font stays as Clear left it: no glyphs and sprite -1.
  if (!s) return;
  sprite = spr;
  std::vector<uint16_t> codes;
  const char* p = map ? map : "";
  while (*p && int32_t(codes.size()) < s->frameCount) codes.push_back(uint16_t(UTF8_GetChar(&p)));
  // Counted before a space may be appended, so an index below frames belongs to a mapped character
  // and its frame, and the added space has index frames.
  int32_t frames = int32_t(codes.size());
  bool hasSpace = std::find(codes.begin(), codes.end(), uint16_t(32)) != codes.end();
  if (!hasSpace) codes.push_back(32);
  int32_t widest = -999;
  for (size_t i = 0; i < codes.size(); ++i) {
    int32_t left = 0, right = s->width;
    if (proportional && int32_t(i) < frames) FrameExtent(s, int32_t(i), left, right);
    // The offset cancels the empty columns on the left: extent [3, 13) with separation 2 gives
    // shift 12 and offset -3, so the ink starts at the pen.
    FontGlyph g{codes[i], 0, 0, int16_t(i), int16_t(s->height), int16_t(right - left + separation), int16_t(-left), 0};
    if (int32_t(i) < frames) widest = std::max(widest, int32_t(g.shift));
    glyphs.push_back(g);
    lineHeight = std::max(lineHeight, int32_t(g.h));
  }
  // An added space has no frame to measure, so it takes the widest shift of the mapped characters.
  // This must come before the sort, while the space is still the last entry.
  if (!hasSpace) glyphs.back().shift = int16_t(widest);
  // Find needs ascending codes. The frame index is already stored in w, so reordering loses
  // nothing, and a stable sort lets the earliest of repeated map characters win.
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
  first = glyphs.front().code;
  last = first + int32_t(glyphs.size());
}

CFontZB::CFontZB(const uint8_t (*table)[4], int32_t firstCode, int32_t lastCode, int32_t textureId,
                 int32_t pageWidth, int32_t pageHeight) {
  Clear();
  name = "debug";
  size = 10;
  antialias = 3;
  first = firstCode;
  last = lastCode;
  for (int32_t i = 0; i <= lastCode - firstCode; ++i) {
    const uint8_t* t = table[i];
    glyphs.push_back(FontGlyph{uint16_t(firstCode + i), int16_t(t[0]), int16_t(t[1]), int16_t(t[2]), int16_t(t[3]),
                               int16_t(t[2]), 0, 0});
    lineHeight = std::max(lineHeight, int32_t(t[3]));
  }
  // A page item covering the whole image lets this font share the page path of TextureSource.
  // tpage merely points at it; ownPage keeps it alive.
  int16_t w = int16_t(pageWidth), h = int16_t(pageHeight);
  ownPage = std::make_unique<TPageEntry>(TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(textureId)});
  tpage = ownPage.get();
  // Storing the id makes the font the owner: Clear frees it.
  texture = textureId;
  pad = 0.5f;
}

CFontZB::~CFontZB() { Clear(); }

void CFontZB::LoadFromChunk(const FormView& f, uint64_t r) {
  Clear();
  uint32_t page = f.U32(r + 28);
  // Borrowed from the form's data, so that data must outlive the font; texture stays -1 because
  // the image is not owned here.
  tpage = page ? reinterpret_cast<const TPageEntry*>(f.Record(page, 22, 2, "a font's page item")) : nullptr;
  size = int32_t(f.U32(r + 8));
  bold = f.U32(r + 12) != 0;
  italic = f.U32(r + 16) != 0;
  uint32_t word5 = f.U32(r + 20);
  // The low 16 bits hold the first code and the top byte holds antialias plus one, with 0 leaving
  // the value from Clear. For example 0x04000020 gives first 32 and antialias 3.
  first = int32_t(word5 & 0xFFFF);
  if (word5 >> 24) antialias = int32_t(word5 >> 24) - 1;
  last = int32_t(f.U32(r + 24));
  scaleX = f.F32(r + 32);
  scaleY = f.F32(r + 36);
  uint32_t count = f.ListCount(r + 40);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = f.ListItem(r + 40, i);
    FontGlyph g{uint16_t(f.I16(at)), int16_t(f.I16(at + 2)), int16_t(f.I16(at + 4)), int16_t(f.I16(at + 6)),
                int16_t(f.I16(at + 8)), int16_t(f.I16(at + 10)), int16_t(f.I16(at + 12)), 0};
    // Glyphs keep the record's order without a sort, so the record must list them in ascending
    // code for Find.
    glyphs.push_back(g);
    lineHeight = std::max(lineHeight, int32_t(g.h));
  }
  const char* face = f.StrAt(r + 4);
  name = face ? face : "";
}

// Serves both as the constructors' starting state and as the release step. The member initialiser
// texture = -1 keeps the first call from freeing anything.
void CFontZB::Clear() {
  glyphs.clear();
  face.reset();
  tpage = nullptr;
  ownPage.reset();
  pad = 0.0f;
  name.clear();
  bold = italic = false;
  if (texture >= 0) GR_Texture_Free(texture);
  texture = -1;
  antialias = 0;
  size = 12;
  first = 32;
  last = 128;
  scaleX = scaleY = 1.0f;
  sprite = -1;
  lineHeight = 0;
}

const FontGlyph* CFontZB::Find(uint16_t code) const {
  auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                             [](const FontGlyph& g, uint16_t c) { return g.code < c; });
  // lower_bound stops at the first entry not below the code, which may be a larger one or the end,
  // so equality is checked. Among duplicates the first entry is returned.
  return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

const FontGlyph* CFontZB::GetGlyph(uint16_t code) const {
  const FontGlyph* g = Find(code);
  if (!g && code != kSubstitute) g = Find(kSubstitute);
  // In a file font the glyph must get its cache cell before the caller reads x and y. Cache writes
  // them into the same table entry g points at.
  if (g && face) Cache(g);
  return g;
}

int32_t CFontZB::GetShift(uint16_t code) const {
  const FontGlyph* g = GetGlyph(code);
  return g ? g->shift : 0;
}

int32_t CFontZB::GetLineWidth(const uint16_t* text) const {
  int32_t w = 0;
  for (const uint16_t* c = text; c && *c; ++c) w += GetShift(*c);
  return w;
}

void CFontZB::DrawScaled(float x, float y, const uint16_t* text, float s, float t, int32_t colour,
                         float alpha) const {
  if (sprite < 0) {
    const int32_t c[4] = {colour, colour, colour, colour};
    return DrawTextureLine(x, y, text, s, t, 0.0f, c, alpha, false);
  }
  CSprite* spr = LiveSprite(sprite);
  if (!spr || !text) return;
  float pen = x;
  for (const uint16_t* c = text; *c; ++c) {
    const FontGlyph* g = GetGlyph(*c);
    if (!g) continue;
    // A space only moves the pen, even when the map gives it a frame of its own.
    if (*c != 32) Sprite_Draw(spr, g->w, pen + float(g->offset) * s, y, s, t, 0.0f, colour, alpha);
    pen += float(g->shift) * s;
  }
}

void CFontZB::DrawLine(float x, float y, const uint16_t* text, int32_t colour, float alpha) const {
  // The font's own scale applies here; the transformed drawers use the caller's factors instead of
  // it.
  DrawScaled(x, y, text, scaleX, scaleY, colour, alpha);
}

void CFontZB::DrawLineTransformed(float x, float y, const uint16_t* text, float xs, float ys, float angle,
                                  int32_t colour, float alpha) const {
  // A nearly zero angle takes the straight path, which needs no sine or cosine.
  if (std::fabs(angle) < 0.001f) {
    DrawScaled(x, y, text, xs, ys, colour, alpha);
    return;
  }
  if (sprite < 0) {
    const int32_t c[4] = {colour, colour, colour, colour};
    return DrawTextureLine(x, y, text, xs, ys, angle, c, alpha, false);
  }
  CSprite* spr = LiveSprite(sprite);
  if (!spr || !text) return;
  float a = angle * kDegToRad, sa = std::sin(a), ca = std::cos(a);
  float px = x, py = y;
  for (const uint16_t* c = text; *c; ++c) {
    const FontGlyph* g = GetGlyph(*c);
    if (!g) continue;
    if (*c != 32)
      Sprite_Draw(spr, g->w, px + ca * xs * float(g->offset), py - sa * xs * float(g->offset), xs, ys, angle, colour,
                  alpha);
    // Screen y grows downwards, so a positive angle turns the line counter-clockwise: at 90
    // degrees a shift of 10 with xs 1 leaves px alone and lowers py by 10.
    px += ca * xs * float(g->shift);
    py -= sa * xs * float(g->shift);
  }
}

void CFontZB::DrawLineColour(float x, float y, const uint16_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             float alpha) const {
  DrawColoured(x, y, text, scaleX, scaleY, 0.0f, c1, c2, c3, c4, alpha, true);
}

void CFontZB::DrawLineTransformedColour(float x, float y, const uint16_t* text, float xs, float ys, float angle,
                                        int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const {
  DrawColoured(x, y, text, xs, ys, angle, c1, c2, c3, c4, alpha, false);
}

// The blend distance d runs over the unscaled advances; the plain drawer counts spaces in it, the
// transformed one does not.
void CFontZB::DrawColoured(float x, float y, const uint16_t* text, float xs, float ys, float angle, int32_t c1,
                           int32_t c2, int32_t c3, int32_t c4, float alpha, bool spacesBlend) const {
  if (sprite < 0) {
    const int32_t c[4] = {c1, c2, c3, c4};
    return DrawTextureLine(x, y, text, xs, ys, angle, c, alpha, true);
  }
  CSprite* spr = LiveSprite(sprite);
  if (!spr || !text) return;
  // Spaces count in this width either way. With two glyphs of 10 and a space of 5 it is 25, so
  // when spaces do not blend the last glyph ends at 20 / 25 = 0.8 of the way.
  float width = float(GetLineWidth(text));
  float a = angle * kDegToRad, sa = std::sin(a), ca = std::cos(a);
  float px = x, py = y, d = 0.0f;
  auto blend = [width](int32_t from, int32_t to, float at) {
    // A line with zero width would divide by zero, so it keeps the starting colour.
    return GR_Colour_Merge(from, to, width != 0.0f ? at / width : 0.0f);
  };
  for (const uint16_t* c = text; *c; ++c) {
    const FontGlyph* g = GetGlyph(*c);
    if (!g) continue;
    if (*c != 32) {
      float next = d + float(g->shift);
      // One edge blends c1 to c2 and the opposite one c4 to c3. The next value of one glyph is the
      // d of the following one, so neighbouring letters meet in the same colour.
      Sprite_DrawGeneral(spr, g->w, 0.0f, 0.0f, float(spr->width), float(spr->height),
                         px + ca * xs * float(g->offset), py - sa * xs * float(g->offset), xs, ys, angle,
                         blend(c1, c2, d), blend(c1, c2, next), blend(c4, c3, next), blend(c4, c3, d), alpha);
      d = next;
    } else if (spacesBlend) {
      d += float(g->shift);
    }
    px += ca * xs * float(g->shift);
    py -= sa * xs * float(g->shift);
  }
}

void* Font_CreateFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation) {
  // The caller owns the result and releases it through Font_DeleteObject, which casts back to
  // CFontZB. A missing sprite still gives an object, with an empty table.
  return new CFontZB(sprite, map, proportional, separation);
}

void* Font_CreateFromRecord(const FormView& form, uint64_t record) {
  auto* font = new CFontZB();
  font->LoadFromChunk(form, record);
  return font;
}

void Font_DeleteObject(void* font) { delete static_cast<CFontZB*>(font); }
