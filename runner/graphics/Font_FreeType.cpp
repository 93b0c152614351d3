// File fonts: faces opened with FreeType, glyph records, the least-recently-filled glyph cache and texture-font drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Font_Face.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/TexturesM.h"

// Opens font files with FreeType, records the metrics of their glyphs and rasterises each glyph
// into a shared cache texture when it is first looked up. LoadFreeType builds the glyph table and
// sizes the cache; GetGlyph then calls Cache, which picks a cell, renders into the system copy of
// the texture and uploads that cell. DrawTextureLine turns a line into textured quads, for file
// fonts and for fonts on a page item alike. Cells hold pointers into the glyph table, so the table
// must not grow or be reordered once the cache is in use.
int32_t g_FontDynamicTextureSize = 1024;
int32_t g_FreeTypeStartError = 0;
bool g_FontAddAntialias = true;

namespace {
// Transparent white: glyph pixels are white too and differ only in alpha, so the vertex colour
// alone sets the hue of the text.
constexpr uint32_t kClearWhite = 0x00FFFFFFu;

FT_Library s_Library = nullptr;
// Keeps Library from retrying after a failed start, so later fonts fail at once; a direct call of
// Font_StartFreeType still tries again.
bool s_LibraryTried = false;

// The library, started on first use when the font table did not start it.
FT_Library Library() {
  if (!s_Library && !s_LibraryTried) Font_StartFreeType();
  return s_Library;
}

}  // namespace

bool Font_StartFreeType() {
  if (s_Library && g_FreeTypeStartError == 0) return true;
  s_LibraryTried = true;
  FT_Error error = g_FreeTypeStartError != 0 ? FT_Error(g_FreeTypeStartError) : FT_Init_FreeType(&s_Library);
  if (error) {
    // A forced test error never touched the library, so a running one is kept.
    if (g_FreeTypeStartError == 0) s_Library = nullptr;
    DebugConsole("Error while initialising FreeType %d\n", int(error));
    return false;
  }
  return true;
}

namespace {
// Rounds 26.6 fixed point up to whole pixels: 64 gives 1 and 65 gives 2.
int32_t Ceil64(FT_Pos v) { return int32_t((v + 63) >> 6); }

uint32_t VertexColour(int32_t colour, float alpha) {
  float a = alpha * 255.0f;
  uint32_t byte = a > 255.0f ? 255u : a < 0.0f ? 0u : uint32_t(a);
  uint32_t c = uint32_t(colour);
  // Swaps red and blue, from 0xBBGGRR to ARGB: script red 0x0000FF at alpha 1 becomes 0xFFFF0000.
  // The alpha is clamped and then truncated, so 0.5 gives 127.
  return byte << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Alpha of one bitmap pixel by pixel mode; false for modes not drawn.
bool Coverage(const FT_Bitmap& b, int x, int y, uint8_t& out) {
  // Rows are pitch bytes apart, which can differ from the width because of padding.
  const uint8_t* row = b.buffer + ptrdiff_t(y) * b.pitch;
  switch (b.pixel_mode) {
    // The leftmost pixel is the highest bit of its byte, so x = 0 reads bit 7.
    case FT_PIXEL_MODE_MONO: out = (row[x >> 3] >> (7 - (x & 7)) & 1) ? 255 : 0; return true;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V: out = row[x]; return true;
    case FT_PIXEL_MODE_GRAY2: out = uint8_t((row[x >> 2] >> (6 - 2 * (x & 3)) & 3) * 63); return true;
    case FT_PIXEL_MODE_GRAY4: out = uint8_t((row[x >> 1] >> (4 - 4 * (x & 1)) & 15) * 7); return true;
    default: return false;
  }
}

void InitCache(FontFace& f, int32_t width, int32_t height, int32_t wanted, int32_t& texture) {
  const FT_Size_Metrics& m = f.face->size->metrics;
  f.cellW = std::max(1, Ceil64(m.max_advance));
  f.cellH = std::max(1, Ceil64(m.height));
  f.texW = width;
  f.texH = height;
  // Counts cells with a gap of 2 pixels between them: a 256 by 256 texture with cells 30 wide and
  // 40 high gives 6 * 7 = 42. At least one cell is made, even if it is larger than the texture.
  int32_t count = ((height - 4) / (f.cellH + 2)) * ((width - 4) / (f.cellW + 2));
  count = std::max(1, std::min(count, wanted));
  f.pixels.assign(size_t(width) * size_t(height), kClearWhite);
  texture = GR_Texture_Create(width, height, reinterpret_cast<const uint8_t*>(f.pixels.data()), f.pixels.size() * 4);
  int32_t x = 2, y = 2;
  for (int32_t i = 0; i < count; ++i) {
    f.cells.push_back(CacheCell{nullptr, x, y, 0});
    f.order.push_back(i);
    x += f.cellW + 2;
    // Starts a new row when a whole cell no longer fits before the right edge.
    if (x > width - f.cellW) {
      x = 2;
      y += f.cellH + 2;
    }
  }
}

// Copies the cell's rectangle of the system copy to the device texture.
void Upload(const FontFace& f, int32_t texture, const CacheCell& c) {
  DeviceTexture* t = GR_Texture_GetDeviceTexture(texture);
  if (!t) return;
  // Clipped because a lone cell may reach past the texture's edge.
  int32_t w = std::min(f.cellW, f.texW - c.x), h = std::min(f.cellH, f.texH - c.y);
  // Without a pixel store on the device texture the whole system copy is sent; otherwise just the
  // cell's rows are copied and uploaded.
  if (!t->pixels) {
    DeviceTexture_Update(t, 0, f.texW, f.texH, f.pixels.data());
    return;
  }
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(t->pixels + (size_t(c.y + r) * size_t(t->width) + size_t(c.x)) * 4,
                &f.pixels[size_t(c.y + r) * size_t(f.texW) + size_t(c.x)], size_t(w) * 4);
  DeviceTexture_UploadRect(t, c.x, c.y, w, h);
}

void Render(FontFace& f, const CacheCell& c, uint16_t code, bool antialias) {
  // The cell may still show an evicted glyph. Clearing it first also means that a glyph which
  // fails to load or render leaves a blank cell.
  for (int32_t r = 0; r < f.cellH && c.y + r < f.texH; ++r)
    for (int32_t k = 0; k < f.cellW && c.x + k < f.texW; ++k)
      f.pixels[size_t(c.y + r) * size_t(f.texW) + size_t(c.x + k)] = kClearWhite;
  FT_GlyphSlot slot = f.face->glyph;
  if (FT_Load_Glyph(f.face, FT_Get_Char_Index(f.face, code), FT_LOAD_DEFAULT)) return;
  if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) return;
  const FT_Bitmap& b = slot->bitmap;
  // Puts the glyph on the common baseline: ascender 1280 and bearing 896 differ by 384, which is 6
  // rows. The left bearing is not applied here, as it is in the glyph's offset.
  int32_t top = Font_GlyphTopRow(f.ascender, slot->metrics.horiBearingY);
  // The limits keep an oversized bitmap from spilling into neighbouring cells.
  for (int32_t r = 0; r < int32_t(b.rows) && top + r < f.cellH; ++r)
    for (int32_t k = 0; k < int32_t(b.width) && k < f.cellW; ++k) {
      uint8_t a = 0;
      if (!Coverage(b, k, r, a)) return;
      f.pixels[size_t(c.y + top + r) * size_t(f.texW) + size_t(c.x + k)] = uint32_t(a) << 24 | 0xFFFFFF;
    }
}
}  // namespace

int32_t Font_GlyphTopRow(int64_t ascender, int64_t bearingY) { return std::max(0, Ceil64(FT_Pos(ascender - bearingY))); }

FontFace::~FontFace() {
  // FreeType reads a memory face straight from the caller's bytes, so the face must go before
  // them. The destructor body runs before the file member is destroyed, which gives that order.
  if (face) FT_Done_Face(face);
}

CFontZB::CFontZB(const char* file, int32_t sz, bool isBold, bool isItalic, int32_t firstCode, int32_t lastCode) {
  Clear();
  name = file ? file : "";
  size = sz;
  bold = isBold;
  italic = isItalic;
  // The code range only influences the size of the cache; the glyph table takes in the face's
  // characters up to 0xFFFF regardless.
  first = firstCode < 0 ? 0 : firstCode;
  last = lastCode > 255 ? 255 : lastCode;
  antialias = g_FontAddAntialias ? 3 : 0;
  // On failure the font simply stays empty: it measures 0 and draws nothing.
  LoadFreeType(file ? file : "");
}

bool CFontZB::LoadFreeType(const char* file) {
  auto f = std::make_unique<FontFace>();
  // A file in the save area wins over one of the same name in the bundle; with no save path set,
  // the bundle alone is tried.
  bool inSaveArea = !GetSavePrePend().empty() && LoadSave_ReadSaveFile(file, f->file);
  if (!inSaveArea && !LoadSave_ReadBundleFile(file, f->file)) {
    DebugConsole("FreeType :: unable to find font file %s\n", file);
    return false;
  }
  FT_Library lib = Library();
  FT_Error e = lib ? FT_New_Memory_Face(lib, f->file.data(), FT_Long(f->file.size()), 0, &f->face) : 1;
  if (e) {
    f->face = nullptr;
    DebugConsole("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, file);
    return false;
  }
  // The size is in points at 96 dpi, so 12 becomes 12 * 96 / 72 = 16 pixels. The width of 0 means
  // the same as the height.
  if ((e = FT_Set_Char_Size(f->face, 0, FT_F26Dot6(size) * 64, 96, 96))) {
    DebugConsole("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
    return false;
  }
  if ((e = FT_Select_Charmap(f->face, FT_ENCODING_UNICODE))) {
    DebugConsole("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e, e);
    return false;
  }
  FT_Face ft = f->face;
  const FT_Size_Metrics& m = ft->size->metrics;
  f->ascender = m.ascender;
  glyphs.clear();
  int16_t spaceShift = 0;
  if (!FT_Load_Glyph(ft, FT_Get_Char_Index(ft, 32), FT_LOAD_DEFAULT))
    spaceShift = int16_t(Ceil64(ft->glyph->metrics.horiAdvance));
  // This space has no size and x = 0, so it never takes a cache cell. The character map may list
  // 32 again, but the stable sort keeps this entry first and Find returns it.
  glyphs.push_back(FontGlyph{32, 0, 0, 0, 0, spaceShift, 0, 0});
  FT_UInt index = 0;
  // FreeType signals the end of the character map with glyph index 0, not with a code.
  for (FT_ULong code = FT_Get_First_Char(ft, &index); index != 0; code = FT_Get_Next_Char(ft, code, &index)) {
    if (code > 0xFFFF || FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT)) continue;
    const FT_Glyph_Metrics& g = ft->glyph->metrics;
    // Position -1, -1 marks a glyph without a cell. The height runs from the top of the line to
    // the bottom of the glyph: with ascender 20, height 14 and bearing 10 pixels it is 24,
    // matching where Render puts the bitmap.
    glyphs.push_back(FontGlyph{uint16_t(code), -1, -1, int16_t(Ceil64(g.width)),
                               int16_t(Ceil64(m.ascender + g.height - g.horiBearingY)), int16_t(Ceil64(g.horiAdvance)),
                               int16_t(Ceil64(g.horiBearingX)), 0});
  }
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const FontGlyph& a, const FontGlyph& b) { return a.code < b.code; });
  lineHeight = Ceil64(m.height);
  int32_t count = int32_t(glyphs.size());
  int32_t cw = Ceil64(m.max_advance) + 4, ch = Ceil64(m.height) + 4;
  int32_t wanted = last - first < 1 ? count : std::min(count, last - first + 1);
  // Halves the side while the area would hold more than four times the wanted cells. From 1024,
  // with 96 wanted and 20 by 25 cells, the room is 2097, then 524, then 131, which is not above
  // 384, so 256 is used.
  int64_t side = g_FontDynamicTextureSize;
  while (side > 1 && side * side / std::max<int64_t>(1, int64_t(cw) * ch) > int64_t(wanted) * 4) side /= 2;
  InitCache(*f, int32_t(side), int32_t(side), wanted, texture);
  f->cellOf.assign(size_t(count), -1);
  // Set last, since a non-null face is what makes GetGlyph use the cache; the glyph table and
  // cellOf are complete by then.
  face = std::move(f);
  return true;
}

void CFontZB::Cache(const FontGlyph* cg) const {
  FontFace& f = *face;
  size_t idx = size_t(cg - glyphs.data());
  FontGlyph* g = &glyphs[idx];
  uint64_t frame = Batch_FrameCount();
  if (g->x == -1 && g->y == -1 && !f.cells.empty()) {
    // The back of the order is the cell filled longest ago. It moves to the front when refilled; a
    // later lookup of a cached glyph renews the stamp but not this order.
    int32_t cell = f.order.back();
    f.order.pop_back();
    f.order.insert(f.order.begin(), cell);
    CacheCell& c = f.cells[size_t(cell)];
    if (c.glyph) {
      if (c.stamp == frame) BatchFlush();  // queued quads may still sample this cell
      f.cellOf[size_t(c.glyph - glyphs.data())] = -1;
      // Marks the evicted glyph as uncached, so its next lookup renders it again.
      c.glyph->x = c.glyph->y = -1;
    }
    c.glyph = g;
    g->x = int16_t(c.x);
    g->y = int16_t(c.y);
    f.cellOf[idx] = cell;
    Render(f, c, g->code, antialias != 0);
    Upload(f, texture, c);
  }
  // Stamped on hits as well, so an eviction later in the same frame knows the cell may be in
  // queued quads. Glyphs without a cell, such as the space, are skipped.
  if (f.cellOf[idx] >= 0) f.cells[size_t(f.cellOf[idx])].stamp = frame;
}

// The glyph image's texture with its texel size and the page item's corner: the default font's page
// item, else the own texture of a file font. False when there is none.
bool CFontZB::TextureSource(DeviceTexture*& tex, float& tw, float& th, float& ux, float& uy) const {
  if (tpage) {
    tex = GR_Texture_GetDeviceTexture(tpage->tp);
    if (!tex || tex->width < 1 || tex->height < 1) return false;
    tw = 1.0f / float(tex->width);
    th = 1.0f / float(tex->height);
    ux = float(tpage->x);
    uy = float(tpage->y);
    return true;
  }
  tex = GR_Texture_GetDeviceTexture(texture);
  if (!tex || !face) return false;
  tw = 1.0f / float(face->texW);
  th = 1.0f / float(face->texH);
  ux = uy = 0.0f;
  return true;
}

// The pad grows the quad along the screen axes and the texture rectangle by as much; a turned line
// moves its top-right corner like the top-left and its bottom-left like the bottom-right. The
// four-colour drawers use no pad.
void CFontZB::DrawTextureLine(float x, float y, const uint16_t* text, float xs, float ys, float angle,
                              const int32_t c[4], float alpha, bool spread) const {
  DeviceTexture* tex = nullptr;
  float tw = 0, th = 0, ux = 0, uy = 0;
  if (!text || !TextureSource(tex, tw, th, ux, uy)) return;
  float a = std::fabs(angle) < 0.001f ? 0.0f : angle * 0.017453292f, sa = std::sin(a), ca = std::cos(a);
  float p = spread ? 0.0f : pad;
  float trX = a != 0.0f ? -p : p, blX = a != 0.0f ? p : -p;
  float width = spread ? float(GetLineWidth(text)) : 0.0f;
  auto blend = [&](int32_t from, int32_t to, float at) {
    return VertexColour(spread ? GR_Colour_Merge(from, to, width != 0.0f ? at / width : 0.0f) : from, alpha);
  };
  float px = x, py = y, d = 0.0f;
  for (const uint16_t* ch = text; *ch; ++ch) {
    // Looked up again right before its quad, because measuring the line or caching an earlier
    // letter may have evicted it.
    const FontGlyph* g = GetGlyph(*ch);
    if (!g) continue;
    // Skips glyphs with no area, such as a space, and those that got no cell; the pen still moves
    // on below.
    if (g->w > 0 && g->h > 0 && g->x != -1) {
      float ox = px + ca * xs * float(g->offset), oy = py - sa * xs * float(g->offset);
      float w = float(g->w) * xs, h = float(g->h) * ys;
      // The line runs along (ca, -sa) and the glyph's height along (sa, ca). At 90 degrees a 10 by
      // 20 glyph has its top-right corner 10 above the origin and its bottom-left 20 to the right.
      float trx = ox + ca * w, tr_y = oy - sa * w;
      float pts[8] = {ox - p,           oy - p,           trx + trX,  tr_y - p,
                      trx + sa * h + p, tr_y + ca * h + p, ox + sa * h + blX, oy + ca * h + p};
      float next = d + float(g->shift);
      uint32_t cols[4] = {blend(c[0], c[1], d), blend(c[0], c[1], next), blend(c[3], c[2], next),
                          blend(c[3], c[2], d)};
      // Texel positions become 0..1 coordinates: page corner 100, glyph x 10, width 8 and pad 0.5
      // on a 256 wide texture run from 109.5 / 256 to 118.5 / 256.
      GR_Texture_DrawQuad(tex, pts, (ux + float(g->x) - p) * tw, (uy + float(g->y) - p) * th,
                          (ux + float(g->x + g->w) + p) * tw, (uy + float(g->y + g->h) + p) * th, cols);
    }
    px += ca * xs * float(g->shift);
    py -= sa * xs * float(g->shift);
    // Outside the test above, so spaces always advance the blend here, also on turned lines.
    d += float(g->shift);
  }
}

void* Font_CreateFromFile(const char* file, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
  // An object comes back even when the file could not be opened; the caller releases it with
  // Font_DeleteObject.
  return new CFontZB(file, size, bold, italic, first, last);
}
