// Vector sprites on the software device: the checked reader, gradients, clip masks, fringes, shapes and tiling.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "tests/runner/graphics/DrawFixture.h"
#include "tests/runner/graphics/Vector/VectorFixture.h"

using namespace vectest;

namespace {

const VectorData* DataOf(const CSprite& s) { return static_cast<const VectorData*>(s.vector); }

struct VectorTest : DrawTest {
  void SetUp() override {
    DrawTest::SetUp();
    g_SwfAAEnabled = false;
    g_SwfAALevel = 1;
    g_AssetServices.vectorFree = Vector_Free;  // sprites free their data through the drawing layer
  }
  void TearDown() override {
    g_SwfAAEnabled = false;
    sprite.Clear();  // its textures go while the device is up
    g_AssetServices = AssetServices{};
    DrawTest::TearDown();
  }
  // Which primary colour a pixel mostly is: 'R', 'G', 'B' or '.' for dark.
  char Hue(int x, int y) {
    uint32_t p = Px(x, y);
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 128 && g < 64 && b < 64) return 'R';
    if (g > 128 && r < 64 && b < 64) return 'G';
    if (b > 128 && r < 64 && g < 64) return 'B';
    return r + g + b < 64 ? '.' : '?';
  }
  CSprite sprite;
};

TEST_F(VectorTest, HeaderWordGivesTheVersionAndTheSharedBlock) {
  struct Case {
    std::vector<uint32_t> header;
    size_t sharedBytes;
    uint32_t version;
  } cases[] = {
      {{0x80000005u, 8}, 5, 8},  // 5 bytes taking 8
      {{0}, 0, 4},
      {{3}, 3, 4},
  };
  for (const Case& c : cases) {
    Writer w;
    for (uint32_t v : c.header) w.U(v);
    for (size_t i = 0; i < c.sharedBytes; ++i) w.b.push_back(0xAB);
    while (w.b.size() % 4) w.b.push_back(0);
    w.U(0);  // items
    w.U(0);
    w.U(2);  // two empty frames
    for (float f : {0.0f, 200.0f, 0.0f, 100.0f}) w.F(f);
    w.U(0); w.U(0); w.U(0);
    for (int k = 0; k < 2; ++k) {
      w.U(0);
      for (int i = 0; i < 4; ++i) w.F(0);
    }
    CSprite s;
    ASSERT_TRUE(Vector_Load(&s, w.b.data(), w.b.size(), 0, 0, true)) << c.version;
    EXPECT_EQ(DataOf(s)->version, c.version);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.width, 10);  // the timeline's right, twips to pixels
    EXPECT_EQ(s.height, 5);
    EXPECT_FALSE(s.precise);  // a file without masks
  }
}

TEST_F(VectorTest, BadDataFailsTheLoadAndNeverReadsPastIt) {
  const std::vector<uint8_t> good = Data({{1, 0, 0, 8, 8, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, good.data(), good.size(), 0, 0, true));
  // Offsets in `good`: 12 header and count, then the item: kind, id, bounds (16), subshape count.
  const size_t part = 12 + 8 + 16 + 4 + 12 + 4 + 4;  // the part's first word
  const size_t tris = part + 48 + 32;                 // the first triangle index
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
      {"item count past the data", [](std::vector<uint8_t>& b) { b[8] = 0xFF; b[9] = 0xFF; }},
      {"fill style index outside the styles", [&](std::vector<uint8_t>& b) { b[part + 4] = 3; }},
      {"triangle index past the vertices", [&](std::vector<uint8_t>& b) { b[tris] = 4; }},
      {"vertex count past the data", [&](std::vector<uint8_t>& b) { b[part + 14] = 0x10; }},
      {"instance of an item that does not exist", [&](std::vector<uint8_t>& b) { b[b.size() - 96] = 7; }},
      {"mask run past width x height",
       [](std::vector<uint8_t>& b) {
         Writer w;
         for (uint32_t v : {0u, 0u, 0u, 0u}) w.U(v);  // no shared block, no items; a timeline of no frames
         for (int i = 0; i < 4; ++i) w.F(0);
         for (uint32_t v : {1u, 2u, 2u}) w.U(v);  // one 2 x 2 mask
         w.U(1);
         w.b.insert(w.b.end(), {0x04, 0, 0, 0});  // a run of 5 pixels
         b = w.b;
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.damage(b);
    CSprite s;
    EXPECT_FALSE(Vector_Load(&s, b.data(), b.size(), 0, 0, true)) << c.what;
    EXPECT_EQ(s.kind, 0) << c.what;
    EXPECT_EQ(s.vector, nullptr) << c.what;
  }
}

TEST_F(VectorTest, GradientColoursRoundEachHalfDown) {
  VecGradient g;
  g.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
  struct Case {
    int32_t at;
    uint32_t colour;
  } cases[] = {{128, 0xFE7F7F7Fu}, {0, 0xFF000000u}, {255, 0xFFFFFFFFu}, {-5, 0xFF000000u}, {900, 0xFFFFFFFFu}};
  for (const Case& c : cases) EXPECT_EQ(VectorGradient_ColourAt(g, c.at), c.colour) << c.at;
  VecGradient late;
  late.stops = {{100, 0xFF0000FFu}, {200, 0xFFFF0000u}};
  EXPECT_EQ(VectorGradient_ColourAt(late, 50), 0xFF0000FFu);  // before the first stop
  EXPECT_EQ(VectorGradient_ColourAt(VecGradient{}, 10), 0u);
}

TEST_F(VectorTest, ClipLayersMaskTheDepthsUpToTheirClipDepth) {
  const std::vector<Quad> quads = {
      {1, 0, 0, 16, 32, 255, 255, 255},   // the mask: left half
      {2, 0, 0, 32, 32, 255, 0, 0},       // red everywhere
      {3, 0, 0, 32, 16, 0, 255, 0},       // green top half
      {4, 16, 16, 32, 32, 0, 0, 255},     // blue bottom-right quarter
  };
  std::vector<uint8_t> d = Data(quads, {{0, 1, 5}, {1, 3, 0}, {2, 4, 0}, {3, 6, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  uint32_t stencilBefore = g_States.GetRenderState(25), writeBefore = g_States.GetRenderState(24);
  Vector_Draw(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Hue(4, 24), 'R');   // depth 3 inside the mask
  EXPECT_EQ(Hue(4, 4), 'G');    // depth 4 inside the mask
  EXPECT_EQ(Hue(24, 4), '.');   // depths 3 and 4 outside the mask: clipped
  EXPECT_EQ(Hue(24, 24), 'B');  // depth 6: the mask was undone before it
  EXPECT_EQ(g_States.GetRenderState(25), stencilBefore);
  EXPECT_EQ(g_States.GetRenderState(24), writeBefore);
  // The stencil is off afterwards: a plain shape is not clipped.
  CSprite plain;
  std::vector<uint8_t> p = Data({{1, 0, 0, 32, 32, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&plain, p.data(), p.size(), 0, 0, true));
  Vector_Draw(&plain, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Hue(24, 4), 'R');
}

TEST_F(VectorTest, FringesOnlyWithAntiAliasing) {
  std::vector<uint8_t> d = Data({{1, 4, 4, 20, 20, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  struct Case {
    bool aa;
    uint64_t triangles;
  } cases[] = {{false, 2}, {true, 2 + 4 * 2}};
  for (const Case& c : cases) {
    g_SwfAAEnabled = c.aa;
    uint64_t before = Primitives();
    Vector_Draw(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Primitives() - before, c.triangles) << c.aa;
  }
}

TEST_F(VectorTest, APartOverTheVertexLimitIsSkippedWithAMessage) {
  std::vector<uint8_t> d = Data({{1, 0, 0, 8, 8, 255, 0, 0}}, {{0, 1, 0}}, 65537);
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  uint64_t before = Primitives();
  Vector_Draw(&sprite, 0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Primitives(), before);
  EXPECT_TRUE(Reports::Has("LOG:SWF subshape has too many verts!!"));
}

TEST_F(VectorTest, CollisionShapeTestsTheFillTriangles) {
  std::vector<uint8_t> d = Data({{7, 0, 0, 10, 10, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  struct Case {
    int32_t id;
    float x, y, xs, px, py;
    bool hit;
  } cases[] = {
      {7, 100, 100, 1, 105, 105, true},
      {7, 100, 100, 1, 111, 105, false},  // beside it
      {7, 100, 100, 2, 115, 105, true},   // scaled twice as wide
      {8, 100, 100, 1, 105, 105, false},  // no such shape
  };
  for (const Case& c : cases)
    EXPECT_EQ(Vector_CollisionShape(&sprite, c.id, c.x, c.y, 0, c.xs, 1, c.px, c.py), c.hit) << c.px << " " << c.id;
}

TEST_F(VectorTest, DrawShapeSequencesPutTheStatesBack) {
  std::vector<uint8_t> d = Data({{1, 0, 0, 16, 32, 255, 255, 255}, {2, 0, 0, 32, 32, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  const int slots[] = {25, 29, 28, 30, 24, 4};
  std::vector<uint32_t> before;
  for (int s : slots) before.push_back(g_States.GetRenderState(s));
  Vector_DrawShape(&sprite, -1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  Vector_DrawShape(&sprite, 1, 1, 5, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);  // a mask up to depth 5
  Vector_DrawShape(&sprite, 2, 3, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  EXPECT_EQ(Hue(4, 4), 'R');
  EXPECT_EQ(Hue(24, 4), '.');  // clipped by the mask kept between calls
  Vector_DrawShape(&sprite, -2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_States.GetRenderState(slots[i]), before[i]) << slots[i];
}

TEST_F(VectorTest, TilesOfNoSizeDrawNothing) {
  std::vector<uint8_t> d = Data({{1, 0, 0, 8, 8, 255, 0, 0}}, {{0, 1, 0}});
  ASSERT_TRUE(Vector_Load(&sprite, d.data(), d.size(), 0, 0, true));
  uint64_t before = Primitives();
  Vector_DrawTiled(&sprite, 0, 0, 0, 0, 1, true, true, 0, 0, 32, 32, 0xFFFFFF, 1);
  EXPECT_EQ(Primitives(), before);
  Vector_DrawTiled(&sprite, 0, 0, 0, 1, 1, true, true, 0, 0, 32, 32, 0xFFFFFF, 1);
  EXPECT_EQ(Primitives() - before, 2u * 2 * 2);  // 32-pixel tiles over 32 pixels: ceil(32 / 32) + 1 each way
  EXPECT_EQ(Hue(4, 4), 'R');  // the 8 x 8 shape at the start of the first tile
  EXPECT_EQ(Hue(20, 20), '.');
}

}  // namespace
