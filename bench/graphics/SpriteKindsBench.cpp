// Skeleton and vector sprites into a 384 x 216 software target, as shares of a 16.7 ms frame: 100 skeleton
// instances of 20 bones posed and drawn, and a vector sprite of 10,000 triangles drawn with edge fringes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/SpriteKinds.h"

namespace {

// A chain of 20 bones, each with a slot holding an 8 x 8 region, and a 1 s animation turning every bone.
std::string ChainJson() {
  std::string bones = R"({"name": "b0"})", slots, skin, timelines;
  for (int i = 1; i < 20; ++i)
    bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + R"(", "x": 6})";
  for (int i = 0; i < 20; ++i) {
    std::string n = std::to_string(i);
    slots += std::string(i ? ", " : "") + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "r"})";
    skin += std::string(i ? ", " : "") + R"("s)" + n + R"(": {"r": {"width": 8, "height": 8}})";
    timelines += std::string(i ? ", " : "") + R"("b)" + n +
                 R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 20}]})";
  }
  return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + skin +
         R"(}}, "animations": {"wave": {"bones": {)" + timelines + "}}}}";
}

void FrameStart() {
  GR_D3D_StartFrame();
  GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
}

void Report(benchmark::State& state, double seconds, uint64_t frames) {
  double perFrame = frames ? seconds / double(frames) : 0;
  state.counters["ms_per_frame"] = perFrame * 1000.0;
  state.counters["share_of_16.7ms"] = perFrame / 0.0167;
}

void Skeletons100(benchmark::State& state) {
  g_GROptions = GROptions{};
  g_Display = GRDisplay{};
  GR_D3D_Init(nullptr, 384, 216, 0);
  g_GfxDevice->SetThreadCount(1);
  zbb::Image page;
  page.w = page.h = 16;
  page.px.assign(256, 0xFF3080F0u);
  std::vector<uint8_t> png;
  zbb::EncodePng(page, png);
  std::vector<uint8_t> block = zbb::SkeletonSpriteData(ChainJson(), "page.png\nsize: 16,16\nr\n  xy: 0, 0\n  size: 8, 8\n",
                                                        png, 16, 16);
  int32_t w[5];
  std::memcpy(w, block.data() + 4, sizeof w);
  CSkeletonSprite sprite;
  sprite.LoadFromData(block.data() + 24, w[0], w[1], w[2], w[3], w[4]);
  std::vector<std::unique_ptr<CSkeletonInstance>> instances;
  for (int i = 0; i < 100; ++i) {
    instances.push_back(std::make_unique<CSkeletonInstance>());
    instances.back()->Init(sprite.data);
  }
  double seconds = 0;
  uint64_t frames = 0;
  int32_t frame = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FrameStart();
    ++frame;
    for (int i = 0; i < 100; ++i) {
      instances[size_t(i)]->Apply(frame, float(20 + (i % 10) * 36), float(20 + (i / 10) * 20), 1, 1, 0, nullptr);
      instances[size_t(i)]->DrawSlots(0xFFFFFF, 1);
    }
    GR_D3D_EndFrame(true);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  Report(state, seconds, frames);
  instances.clear();
  sprite.Free();
  GR_Texture_ClearTable();
  GR_D3D_Shutdown();
}

struct Words {
  std::vector<uint8_t> b;
  void U(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  void F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U(u);
  }
};

// One shape of a 100 x 50 grid of quads (10,000 triangles) over 300 x 150 pixels, fringed along its border.
std::vector<uint8_t> GridShape() {
  const int cols = 100, rows = 50;
  const uint32_t verts = uint32_t((cols + 1) * (rows + 1));
  std::vector<uint32_t> tris, edges;
  auto at = [&](int x, int y) { return uint32_t(y * (cols + 1) + x); };
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      for (uint32_t i : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
        tris.push_back(i);
    }
  for (int x = 0; x < cols; ++x) edges.insert(edges.end(), {at(x, 0), at(x + 1, 0), at(x, rows), at(x + 1, rows)});
  for (int y = 0; y < rows; ++y) edges.insert(edges.end(), {at(0, y), at(0, y + 1), at(cols, y), at(cols, y + 1)});
  Words w;
  w.U(0x80000000u);
  w.U(6);
  w.U(1);
  w.U(1);
  w.U(1);
  for (int i = 0; i < 4; ++i) w.F(0);
  w.U(1);
  w.U(1);
  w.U(0);
  w.U(1);
  w.U(1);
  w.U(0xFF2060E0u);
  for (uint32_t v : {0u, 0u, uint32_t(-1), verts, 0u, uint32_t(tris.size() / 3), 0u, 0u, uint32_t(edges.size() / 2),
                     verts, 0u, 0u})
    w.U(v);
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= cols; ++x) {
      w.F(float(x) * 3 * 20);
      w.F(float(y) * 3 * 20);
    }
  for (uint32_t i : tris) w.U(i);
  for (uint32_t i : edges) w.U(i);
  for (uint32_t k = 0; k < verts; ++k) {
    w.F(1);
    w.F(1);
  }
  w.U(0);
  w.U(1);
  for (float f : {0.0f, 6000.0f, 0.0f, 3000.0f}) w.F(f);
  w.U(0);
  w.U(0);
  w.U(0);
  w.U(1);
  for (int i = 0; i < 4; ++i) w.F(0);
  for (uint32_t v : {1u, 0u, 1u, 0u, 256u, 256u, 256u, 256u, 0u, 0u, 0u, 0u}) w.U(v);
  for (int i = 0; i < 4; ++i) w.F(0);
  for (float m : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) w.F(m);
  for (int i = 0; i < 3; ++i) w.U(0);
  return w.b;
}

void Vector10kTriangles(benchmark::State& state) {
  g_GROptions = GROptions{};
  g_Display = GRDisplay{};
  GR_D3D_Init(nullptr, 384, 216, 0);
  g_GfxDevice->SetThreadCount(1);
  g_AssetServices.vectorFree = Vector_Free;
  g_SwfAAEnabled = true;
  g_SwfAALevel = 1;
  std::vector<uint8_t> data = GridShape();
  CSprite sprite;
  if (!Vector_Load(&sprite, data.data(), data.size(), 0, 0, true)) {
    state.SkipWithError("the grid shape did not load");
    return;
  }
  double seconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FrameStart();
    Vector_Draw(&sprite, 0, 0, 0, 40, 30, 1, 1, 0, 0xFFFFFF, 1);
    GR_D3D_EndFrame(true);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  Report(state, seconds, frames);
  sprite.Clear();
  g_AssetServices = AssetServices{};
  g_SwfAAEnabled = false;
  GR_Texture_ClearTable();
  GR_D3D_Shutdown();
}

}  // namespace

BENCHMARK(Skeletons100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Vector10kTriangles)->UseRealTime()->Unit(benchmark::kMillisecond);
