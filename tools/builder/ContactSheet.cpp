// Contact sheet: lays out, scales and labels the game's pictures and writes them as one PNG.
#include "tools/builder/ContactSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/builder/FormWriter.h"

namespace zbb {

namespace {

using namespace sheet;

// A FreeType face used for labels and titles.
class Font {
 public:
  // The face goes before the library that owns it. The null checks let a Font be destroyed when
  // Open failed at any step, because Open resets the handle that failed.
  ~Font() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool Open(const std::string& path, std::string& err) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      err = "contact sheet: font not found: " + path + " (install fonts-dejavu-core)";
      return false;
    }
    if (FT_Init_FreeType(&lib_)) { lib_ = nullptr; err = "contact sheet: FreeType did not start"; return false; }
    if (FT_New_Face(lib_, path.c_str(), 0, &face_)) {
      face_ = nullptr;
      err = "contact sheet: cannot read font " + path;
      return false;
    }
    return true;
  }
  // Width in pixels of the text at the given size.
  int Measure(const std::string& text, int size) {
    // Glyph advances are in 1/64 pixel, so the sum is rounded up to whole pixels: 130 units give
    // (130 + 63) >> 6 = 3. Characters that fail to load add nothing, just as Draw skips them.
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    long pen = 0;
    for (unsigned char c : text)
      if (!FT_Load_Char(face_, c, FT_LOAD_DEFAULT)) pen += face_->glyph->advance.x;
    return int((pen + 63) >> 6);
  }
  // Draws the text with its baseline at y, clipped to x < clipRight.
  void Draw(Image& img, int x, int y, const std::string& text, int size, uint32_t ink, int clipRight) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
    long pen = long(x) << 6;
    for (unsigned char c : text) {
      if (FT_Load_Char(face_, c, FT_LOAD_RENDER)) continue;
      const FT_GlyphSlot g = face_->glyph;
      const FT_Bitmap& b = g->bitmap;
      // bitmap_top counts upwards from the baseline while image rows grow downwards, hence the
      // subtraction.
      const int gx = int(pen >> 6) + g->bitmap_left, gy = y - g->bitmap_top;
      for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned col = 0; col < b.width; ++col) {
          const int px = gx + int(col), py = gy + int(r);
          if (px < 0 || py < 0 || px >= std::min(clipRight, img.w) || py >= img.h) continue;
          const uint8_t a = b.buffer[long(r) * b.pitch + long(col)];
          if (a) Blend(img.px[size_t(py) * img.w + px], ink, a);
        }
      pen += g->advance.x;
    }
  }
  static void Blend(uint32_t& dst, uint32_t src, unsigned a) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      // Mixes with rounding to nearest: source 200 over 100 at a = 128 gives (25600 + 12700 + 127)
      // / 255 = 150. The result is opaque whatever alpha `dst` had.
      const unsigned d = (dst >> s) & 0xFF, c = (src >> s) & 0xFF;
      out |= uint32_t((c * a + d * (255 - a) + 127) / 255) << s;
    }
    dst = out;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// Resizes a picture: nearest pixel when growing, the average of the covered pixels when shrinking.
Image Resize(const Image& src, int dw, int dh) {
  Image out;
  out.w = dw;
  out.h = dh;
  out.px.assign(size_t(dw) * dh, 0);
  for (int y = 0; y < dh; ++y) {
    // Source rows covered by output row y, end exclusive. Shrinking 3 rows to 2 gives 0..1 and
    // 1..3; when growing, the span can come out empty, so the max keeps one row in it.
    const int y0 = int(int64_t(y) * src.h / dh), y1 = std::max(y0 + 1, int(int64_t(y + 1) * src.h / dh));
    for (int x = 0; x < dw; ++x) {
      const int x0 = int(int64_t(x) * src.w / dw), x1 = std::max(x0 + 1, int(int64_t(x + 1) * src.w / dw));
      uint64_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = src.At(sx, sy), a = p >> 24;
          // Colours are weighted by alpha so that the hidden colour of transparent pixels does not
          // tint the edges. An opaque 200 averaged with a transparent pixel stays 200, with alpha
          // (255 + 1) / 2 = 128.
          sum[0] += (p & 0xFF) * a;
          sum[1] += ((p >> 8) & 0xFF) * a;
          sum[2] += ((p >> 16) & 0xFF) * a;
          sum[3] += a;
          ++n;
        }
      // Nothing drawn under this pixel: it stays 0, and the division by the alpha sum below is
      // avoided.
      if (!sum[3]) continue;
      uint32_t p = uint32_t((sum[3] + n / 2) / n) << 24;
      for (int c = 0; c < 3; ++c) p |= uint32_t((sum[c] + sum[3] / 2) / sum[3]) << (8 * c);
      out.px[size_t(y) * dw + x] = p;
    }
  }
  return out;
}

struct Cell {
  const Image* pic = nullptr;  // null or empty: nothing to show
  int pw = 16, ph = 16;        // picture size on the sheet
  std::string label;
  int lw = 0;                  // label width
  int x = 0, y = 0;            // top-left on the sheet
  int Width() const { return std::max(pw, lw); }
  int Height() const { return ph + kLabelPad + kLabelBand; }
};

struct Section {
  std::string title;
  std::vector<Cell> cells;
  int y = 0;  // top of the title band
};

// Size on the sheet of a picture: doubled when at most `small` on both sides, shrunk to fit `limit`.
void Fit(Cell& c, int w, int h, int small, int limit) {
  if (w <= 0 || h <= 0) return;
  c.pw = w;
  c.ph = h;
  if (w <= small && h <= small) {
    c.pw *= 2;
    c.ph *= 2;
  }
  // Recomputed from the original size, not the doubled one, keeping the proportions. For limit
  // 256, 512x300 becomes 256x150; the max keeps a very thin picture at least one pixel wide and
  // high.
  if (c.pw > limit || c.ph > limit) {
    const int big = std::max(w, h);
    c.pw = std::max(1, int(int64_t(w) * limit / big));
    c.ph = std::max(1, int(int64_t(h) * limit / big));
  }
}

// Places the cells in rows left to right; returns the y just below the section.
int Place(Section& s, int y, int maxWidth, int& right) {
  s.y = y;
  y += kHeadingBand;
  int x = kMargin, rowH = 0;
  for (Cell& c : s.cells) {
    // The first test keeps the first cell of a row in place even if it is too wide, so no empty
    // row is produced.
    if (x > kMargin && x + c.Width() > maxWidth - kMargin) {
      y += rowH + kGap;
      x = kMargin;
      rowH = 0;
    }
    c.x = x;
    c.y = y;
    right = std::max(right, x + c.Width());
    x += c.Width() + kGap;
    rowH = std::max(rowH, c.Height());
  }
  return y + rowH;
}

// The checkerboard goes down first so that transparent parts show it. Pixels are written without
// bounds checks, so the cell must already be placed by Place and the sheet sized to hold it.
void DrawCell(Image& sheetImg, const Cell& c, Font& font) {
  for (int y = 0; y < c.ph; ++y)
    for (int x = 0; x < c.pw; ++x) {
      const bool light = ((x / kChecker) + (y / kChecker)) % 2 == 0;
      sheetImg.px[size_t(c.y + y) * sheetImg.w + c.x + x] = light ? kCheckLight : kCheckDark;
    }
  if (c.pic && c.pic->w > 0 && c.pic->h > 0) {
    const Image shown = (c.pw == c.pic->w && c.ph == c.pic->h) ? *c.pic : Resize(*c.pic, c.pw, c.ph);
    for (int y = 0; y < c.ph; ++y)
      for (int x = 0; x < c.pw; ++x) {
        const uint32_t p = shown.At(x, y);
        if (p >> 24) Font::Blend(sheetImg.px[size_t(c.y + y) * sheetImg.w + c.x + x], p, p >> 24);
      }
  }
  const int baseline = c.y + c.ph + kLabelPad + kLabelBand - 3;
  // Clipping at the cell's own width keeps a label that was cut to the row width inside its cell.
  font.Draw(sheetImg, c.x, baseline, c.label, kLabelSize, kInk, c.x + c.Width());
}

}  // namespace

bool RenderContactSheet(const Game& game, const ContactSheetOptions& opt, Image& out, std::string& err) {
  Font font;
  if (!font.Open(opt.fontPath, err)) return false;
  // The floor of 2 * 8 + 16 = 32 pixels leaves `inner` at 16 or more, enough for the default 16x16
  // cell of an entry without a picture.
  const int maxWidth = std::max(opt.maxWidth, 2 * kMargin + 16);
  const int inner = maxWidth - 2 * kMargin;

  Section sprites, backgrounds;
  sprites.title = "Sprites (" + std::to_string(game.sprites.size()) + ")";
  backgrounds.title = "Backgrounds (" + std::to_string(game.backgrounds.size()) + ")";
  for (size_t i = 0; i < game.sprites.size(); ++i) {
    const Sprite& s = game.sprites[i];
    Cell c;
    c.label = std::to_string(i) + " " + s.name;
    if (!s.frames.empty()) {
      // Cells borrow pictures from `game`, which must stay unchanged until they are drawn.
      c.pic = &s.frames[0];
      Fit(c, c.pic->w, c.pic->h, kSmall, inner);
    }
    c.lw = std::min(font.Measure(c.label, kLabelSize), inner);
    sprites.cells.push_back(c);
  }
  for (size_t i = 0; i < game.backgrounds.size(); ++i) {
    const Background& b = game.backgrounds[i];
    Cell c;
    c.label = std::to_string(i) + " " + b.name;
    if (b.image.w > 0) {
      c.pic = &b.image;
      Fit(c, b.image.w, b.image.h, kBackgroundCell / 2, std::min(kBackgroundCell, inner));
    }
    c.lw = std::min(font.Measure(c.label, kLabelSize), inner);
    backgrounds.cells.push_back(c);
  }

  // Starting from the wider title keeps both titles on the sheet when the cells are few or narrow.
  // Both Place calls then widen `right`, and only after them is the sheet's size known.
  int right = kMargin + std::max(font.Measure(sprites.title, kHeadingSize), font.Measure(backgrounds.title, kHeadingSize));
  int y = Place(sprites, kMargin, maxWidth, right);
  y = Place(backgrounds, y + kSectionGap, maxWidth, right);

  out.w = std::min(right, maxWidth - kMargin) + kMargin;
  out.h = y + kMargin;
  out.px.assign(size_t(out.w) * out.h, kPaper);
  for (Section* s : {&sprites, &backgrounds}) {
    font.Draw(out, kMargin, s->y + kHeadingBand - 6, s->title, kHeadingSize, kInk, out.w);
    for (const Cell& c : s->cells) DrawCell(out, c, font);
  }
  return true;
}

bool WriteContactSheet(const Game& game, const std::string& file, const ContactSheetOptions& opt,
                       std::string& err) {
  Image img;
  if (!RenderContactSheet(game, opt, img, err)) return false;
  std::vector<uint8_t> bytes;
  if (!EncodePng(img, bytes)) {
    err = "contact sheet: PNG encoding failed";
    return false;
  }
  return WriteFileBytes(file, bytes, err);
}

}  // namespace zbb
