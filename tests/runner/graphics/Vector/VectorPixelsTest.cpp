// Vector sprites' pixels: a fringed mesh of small, uneven triangles drawn turned, scaled, tinted and
// translucent must come out exactly as it did when these frames were recorded (the hashes below), so that
// work on the drawing path cannot move a pixel unnoticed.
#include <gtest/gtest.h>

#include <cstring>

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
  SolidShapeStart(w, 1, 240, 96, 32, 200);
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
  tinted.mul[1] = 224;
  tinted.add[1] = 24;
  OneFrame(w, {tinted}, 560, 480);
  return w.b;
}

struct VectorPixelsTest : DrawTest {
  void SetUp() override {
    DrawTest::SetUp();
    g_SwfAALevel = 1;
    g_AssetServices.vectorFree = Vector_Free;
    std::vector<uint8_t> d = MeshData();
    ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 14, 12, true));
  }
  void TearDown() override {
    g_SwfAAEnabled = false;
    sprite.Clear();
    g_AssetServices = AssetServices{};
    DrawTest::TearDown();
  }
  // FNV-1a of the target's pixels.
  uint64_t FrameHash() {
    BatchFlush();
    zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < t->Width() * t->Height(); ++i) {
      h ^= t->Pixels()[i];
      h *= 1099511628211ull;
    }
    return h;
  }
  CSprite sprite;
};

struct Placing {
  const char* name;
  bool aa;
  float x, y, xs, ys, angle;
  int32_t colour;
  float alpha;
  uint64_t hash;  // of the frame as recorded
};

TEST_F(VectorPixelsTest, TransformedTintedAndTranslucentMeshesKeepTheirPixels) {
  const Placing cases[] = {
      {"plain", false, 16, 16, 1, 1, 0, 0xFFFFFF, 1, 0xeafbafcde44cb2a3ull},
      {"fringed", true, 16, 16, 1, 1, 0, 0xFFFFFF, 1, 0x318aa423f2d439afull},
      {"turned and scaled", true, 15.5f, 17.25f, 0.8f, 1.15f, 33, 0x40C0FF, 1, 0x2dbad5b922f4c75aull},
      {"mirrored and translucent", true, 16.3f, 15.6f, -1.1f, 0.9f, -71, 0xFF8040, 0.55f, 0xb1e18799057c5683ull},
      {"small and upside down", true, 9.4f, 22.7f, 0.45f, -0.6f, 190, 0x80FF80, 0.8f, 0x0190ba7fba4e19feull},
  };
  for (const Placing& c : cases) {
    GR_D3D_Clear(0xFF203040u, 1.0f, 0, 1);
    g_SwfAAEnabled = c.aa;
    Vector_Draw(&sprite, 0, 14, 12, c.x, c.y, c.xs, c.ys, c.angle, c.colour, c.alpha);
    uint64_t h = FrameHash();
    EXPECT_EQ(h, c.hash) << c.name;
  }
}

}  // namespace
