// Vector sprites' pixels: a fringed mesh of small, uneven triangles drawn turned, scaled, tinted and
// translucent, checked pixel by pixel against the picture worked out from the mesh's outline: the
// mesh covers its rectangle once, the fringe fades from the fill's alpha to nothing over its band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "tests/runner/graphics/DrawFixture.h"
#include "tests/runner/graphics/Vector/VectorFixture.h"

using namespace vectest;

namespace {

constexpr int kCols = 7, kRows = 6;
// The mesh's rectangle in twips, its origin in pixels, its fill (R, G, B, A) and the tint of its instance
// (multipliers and additions, R, G, B, A).
constexpr double kMeshW = kCols * 4 * 20, kMeshH = kRows * 4 * 20;
constexpr float kOriginX = 14, kOriginY = 12;
constexpr int32_t kFill[4] = {240, 96, 32, 200};
constexpr int32_t kTintMul[4] = {192, 224, 256, 256}, kTintAdd[4] = {0, 24, 0, 0};
// The background as the clear takes it, 0xAABBGGRR.
constexpr uint32_t kBackground = 0xFF203040u;

// A 7 x 6 mesh over about 28 x 24 pixels whose inner vertices are pushed off the grid, fringed along
// its border: triangles of a few pixels each, of every slope.
std::vector<uint8_t> MeshData() {
  const uint32_t verts = (kCols + 1) * (kRows + 1);
  auto at = [](int x, int y) { return uint32_t(y * (kCols + 1) + x); };
  std::vector<uint32_t> tris, edges;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      // Alternate diagonals, so that neighbouring triangles share vertices in both orders.
      if ((x + y) % 2)
        tris.insert(tris.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
      else
        tris.insert(tris.end(), {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
    }
  for (int x = 0; x < kCols; ++x) edges.insert(edges.end(), {at(x, 0), at(x + 1, 0), at(x + 1, kRows), at(x, kRows)});
  for (int y = 0; y < kRows; ++y) edges.insert(edges.end(), {at(0, y + 1), at(0, y), at(kCols, y), at(kCols, y + 1)});
  Writer w;
  w.U(0x80000000u);
  w.U(6);
  w.U(1);  // one item
  SolidShapeStart(w, 1, uint32_t(kFill[0]), uint32_t(kFill[1]), uint32_t(kFill[2]), uint32_t(kFill[3]));
  for (uint32_t v : {0u, 0u, uint32_t(-1), verts, 0u, uint32_t(tris.size() / 3), 0u, 0u, uint32_t(edges.size() / 2),
                     verts, 0u, 0u})
    w.U(v);
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kCols; ++x) {
      bool inner = x > 0 && y > 0 && x < kCols && y < kRows;
      float jx = inner ? float((x * 7 + y * 3) % 5 - 2) * 0.37f : 0, jy = inner ? float((x * 5 + y * 11) % 5 - 2) * 0.41f : 0;
      w.F((float(x) * 4 + jx) * 20);
      w.F((float(y) * 4 + jy) * 20);
    }
  for (uint32_t i : tris) w.U(i);
  for (uint32_t i : edges) w.U(i);
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kCols; ++x) {
      w.F(x == 0 ? -1.0f : (x == kCols ? 1.0f : 0.0f));
      w.F(y == 0 ? -1.0f : (y == kRows ? 1.0f : 0.0f));
    }
  Placed tinted{0, 1, 0};
  for (int k = 0; k < 4; ++k) {
    tinted.mul[k] = uint32_t(kTintMul[k]);
    tinted.add[k] = uint32_t(kTintAdd[k]);
  }
  OneFrame(w, {tinted}, float(kMeshW), float(kMeshH));
  return w.b;
}

struct VectorPixelsTest : DrawTest {
  void SetUp() override {
    DrawTest::SetUp();
    g_SwfAALevel = 1;
    g_AssetServices.vectorFree = Vector_Free;
    std::vector<uint8_t> d = MeshData();
    ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), int32_t(kOriginX), int32_t(kOriginY), true));
  }
  void TearDown() override {
    g_SwfAAEnabled = false;
    sprite.Clear();
    g_AssetServices = AssetServices{};
    DrawTest::TearDown();
  }
  CSprite sprite;
};

struct Placing {
  const char* name;
  bool aa;
  float x, y, xs, ys, angle;
  int32_t colour;
  float alpha;
};

// The mesh's colour, R, G, B, A: fill channel × draw channel >> 8, × the tint's multiplier >> 8, plus its
// addition, within 0 … 255. The draw colour is 0xBBGGRR with the alpha's byte truncated.
void ShapeColour(const Placing& c, double out[4]) {
  const int32_t draw[4] = {c.colour & 0xFF, (c.colour >> 8) & 0xFF, (c.colour >> 16) & 0xFF, int32_t(c.alpha * 255)};
  for (int k = 0; k < 4; ++k)
    out[k] = std::clamp((((kFill[k] * draw[k]) >> 8) * kTintMul[k] >> 8) + kTintAdd[k], 0, 255);
}

// Where a room point lies in the mesh's twips: the translation, the turn (counter-clockwise on the screen),
// the scales of 0.05 × xs and ys and the origin, undone in that order.
void ToTwips(const Placing& c, double px, double py, double* u, double* v) {
  double r = double(c.angle) * std::numbers::pi / 180, s = std::sin(r), k = std::cos(r);
  double dx = px - double(c.x), dy = py - double(c.y);
  *u = (k * dx - s * dy) / (0.05 * double(c.xs)) + double(kOriginX) * 20;
  *v = (s * dx + k * dy) / (0.05 * double(c.ys)) + double(kOriginY) * 20;
}

// The share of the mesh's alpha at a twip point: all of it on the rectangle, falling linearly to none over a
// fringe band `band` twips wide (measured square to the nearer side, which the corner's diagonal split
// gives), nothing beyond.
double Cover(double u, double v, double band) {
  double out = std::max({-u, u - kMeshW, -v, v - kMeshH, 0.0});
  if (band <= 0) return out > 0 ? 0 : 1;
  return std::clamp(1 - out / band, 0.0, 1.0);
}

// Pixels that match the picture worked out from the mesh; the first one that does not, described.
struct Comparison {
  int wrong = 0, inside = 0;
  std::string first;
};

// Pixel (x, y) is sampled at its centre, the room point (x + 0.5, y + 0.5). Without fringes a pixel whose
// centre lies within a fiftieth of a pixel of the outline may take either side's colour; with them the
// picture is continuous there. A fringe's alpha is interpolated in fixed point, so it may be a unit off.
Comparison CompareWithMesh(const Placing& c, const uint32_t* pixels, int width, int height) {
  double colour[4];
  ShapeColour(c, colour);
  // The band: the AA level (1) over half the larger length of a twip's image in pixels.
  double band = c.aa ? 1.0 / (0.5 * 0.05 * std::max(std::fabs(double(c.xs)), std::fabs(double(c.ys)))) : 0;
  const double bg[4] = {double(kBackground & 0xFF), double((kBackground >> 8) & 0xFF),
                        double((kBackground >> 16) & 0xFF), double(kBackground >> 24)};
  const double tolerance = c.aa ? 2 : 1, e = 0.02;
  const double around[5][2] = {{0, 0}, {-e, 0}, {e, 0}, {0, -e}, {0, e}};
  Comparison r;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[y * width + x];
      const double got[4] = {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF), double(p >> 24)};
      double covers[5];
      int kinds = c.aa ? 1 : 5;
      for (int i = 0; i < kinds; ++i) {
        double u, v;
        ToTwips(c, x + 0.5 + around[i][0], y + 0.5 + around[i][1], &u, &v);
        covers[i] = Cover(u, v, band);
      }
      if (std::all_of(covers, covers + kinds, [](double k) { return k == 1; })) ++r.inside;
      bool matches = false;
      double want[4] = {};
      for (int i = 0; i < kinds && !matches; ++i) {
        double a = colour[3] * covers[i];
        bool all = true;
        for (int k = 0; k < 4; ++k) {
          want[k] = (k == 3 ? a : colour[k]) * a / 255 + bg[k] * (255 - a) / 255;
          if (std::fabs(got[k] - want[k]) > tolerance) all = false;
        }
        matches = all;
      }
      if (matches) continue;
      if (r.wrong++ == 0) {
        char text[160];
        std::snprintf(text, sizeof text, "(%d, %d) is %08X, the mesh gives about R %.1f G %.1f B %.1f A %.1f", x, y,
                      p, want[0], want[1], want[2], want[3]);
        r.first = text;
      }
    }
  return r;
}

TEST_F(VectorPixelsTest, TransformedTintedAndTranslucentMeshesMatchTheirOutline) {
  const Placing cases[] = {
      {"plain", false, 16, 16, 1, 1, 0, 0xFFFFFF, 1},
      {"fringed", true, 16, 16, 1, 1, 0, 0xFFFFFF, 1},
      {"turned and scaled", true, 15.5f, 17.25f, 0.8f, 1.15f, 33, 0x40C0FF, 1},
      {"mirrored and translucent", true, 16.3f, 15.6f, -1.1f, 0.9f, -71, 0xFF8040, 0.55f},
      {"small and upside down", true, 9.4f, 22.7f, 0.45f, -0.6f, 190, 0x80FF80, 0.8f},
  };
  for (const Placing& c : cases) {
    GR_D3D_Clear(kBackground, 1.0f, 0, 1);
    g_SwfAAEnabled = c.aa;
    Vector_Draw(&sprite, 0, kOriginX, kOriginY, c.x, c.y, c.xs, c.ys, c.angle, c.colour, c.alpha);
    BatchFlush();
    zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
    Comparison r = CompareWithMesh(c, t->Pixels(), t->Width(), t->Height());
    EXPECT_GT(r.inside, 100) << c.name << ": the mesh should lie on the target";
    EXPECT_EQ(r.wrong, 0) << c.name << ": " << r.first;
  }
}

}  // namespace
