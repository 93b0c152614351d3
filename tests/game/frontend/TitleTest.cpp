// The title screen: each scene under the light manager's darkness, lit round its lamps and torches
// and round its logo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

constexpr double kRadius = 150;  // spr_megadark, the lamps' and torches' light, is 300 x 300
// The title's vignette round the logo: 236 x 104, drawn at (78, 16) with its origin at (4, 4), so
// centred on the logo's centre (192, 64); its tint.
constexpr double kVignetteX = 192, kVignetteY = 64, kVignetteHalfW = 118, kVignetteHalfH = 52;
constexpr uint32_t kVignetteTint = 78u << 16 | 116u << 8 | 128u;

double Channel(uint32_t bgr, int shift) { return double(bgr >> shift & 0xFF); }

struct Light {
  double x, y;      // centre on the view-sized light surface
  uint32_t colour;  // 0xBBGGRR
};

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    // The logo's timers would leave the title for the main menu.
    CInstance* persistent = game.First(obj_persistent);
    for (int alarm : {4, 6, 7}) game.Builtin("alarm_set", {alarm, -1}, persistent);
  }
  // The lamps and torches, in and out of view, where the light pass draws them.
  std::vector<Light> Lights() {
    double vx = game.GlobalAt("view_xview", 0).real(), vy = game.GlobalAt("view_yview", 0).real();
    std::vector<Light> out;
    auto add = [&](CInstance* i, uint32_t colour) {
      out.push_back({(game.Var(i, "bbox_left").real() + game.Var(i, "bbox_right").real()) / 2 - vx,
                     (game.Var(i, "bbox_top").real() + game.Var(i, "bbox_bottom").real()) / 2 - vy, colour});
    };
    for (CInstance* lamp : game.Instances(obj_lamplight)) add(lamp, uint32_t(game.Var(lamp, "lamp_color").real()));
    for (CInstance* torch : game.Instances(obj_torchfire)) add(torch, 48u << 16 | 120u << 8 | 192u);
    return out;
  }
  uint32_t Surface(CInstance* manager, int x, int y) {
    return uint32_t(game.Builtin("surface_getpixel", {game.Var(manager, "lightsurf"), x, y}).real());
  }
  harness::Game game{harness::Options{.pixels = true}};
};

// How much of a light's full strength (what it takes away from the darkness at its centre) is taken
// away at a pixel, in the light's strongest channel.
double Share(uint32_t dark, uint32_t surface, const Light& light) {
  int shift = 0;
  for (int s : {8, 16})
    if (Channel(light.colour, s) > Channel(light.colour, shift)) shift = s;
  double full = Channel(dark, shift) * Channel(light.colour, shift) / 255;
  return (Channel(dark, shift) - Channel(surface, shift)) / full;
}

// The same for the title's vignette at a pixel, from the light surface drawn without the title and
// with it, in the channel where the tint takes the most; negative when that is too little to measure.
double VignetteShare(uint32_t without, uint32_t with) {
  int shift = 0;
  for (int s : {8, 16})
    if (Channel(without, s) * Channel(kVignetteTint, s) >
        Channel(without, shift) * Channel(kVignetteTint, shift))
      shift = s;
  double full = Channel(without, shift) * Channel(kVignetteTint, shift) / 255;
  if (full < 24) return -1;
  return (Channel(without, shift) - Channel(with, shift)) / full;
}

// Every scene shows its own background at its own height, under its own darkness; only the castle
// scene adds its panser.
TEST(TitleScenes, EachSceneSetsItsBackgroundDarknessAndExtraEnemy) {
  harness::Game game;
  ASSERT_TRUE(game.started());
  // The logo's timers would leave the title for the main menu.
  for (int alarm : {4, 6, 7}) game.Builtin("alarm_set", {alarm, -1}, game.First(obj_persistent));
  struct Scene {
    double viewX;
    int32_t background;
    double backgroundY;
    int red, green, blue;
    size_t pansers;
  };
  const Scene kScenes[] = {
      {0, bg_classic, -272, 32, 32, 64, 0},
      {768, bg_snow, -192, 40, 48, 128, 0},
      {1536, bg_desert, -400, 32, 32, 64, 0},
      {2304, bg_castlewall, -272, 111, 0, 15, 1},
  };
  std::set<double> seen;
  game.GoTo(rm_title);
  for (int visit = 0; visit < 60 && seen.size() < std::size(kScenes); ++visit) {
    // Each start of the room picks the scene again.
    if (visit > 0) {
      game.Builtin("room_restart", {});
      game.Step(2);
      game.Settle();
    }
    ASSERT_EQ(game.Room(), rm_title);
    double viewX = game.GlobalAt("view_xview", 0).real();
    seen.insert(viewX);
    const Scene* scene = nullptr;
    for (const Scene& s : kScenes)
      if (s.viewX == viewX) scene = &s;
    ASSERT_NE(scene, nullptr) << viewX;
    SCOPED_TRACE(viewX);
    EXPECT_EQ(game.GlobalAt("background_index", 0).real(), scene->background);
    EXPECT_EQ(game.GlobalAt("background_y", 0).real(), scene->backgroundY);
    EXPECT_TRUE(game.GlobalAt("background_visible", 0).truth());
    CInstance* manager = game.First(obj_lightmanager);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(game.Var(manager, "ambientlight").real(), scene->red + scene->green * 256 + scene->blue * 65536);
    EXPECT_EQ(game.Count(obj_panser_green), scene->pansers);
  }
  EXPECT_EQ(seen.size(), std::size(kScenes));
}

// Every scene: each light in view takes its full colour out of the darkness at its centre, and fades
// out towards the edge of its glow, so the scene stays dark between and beyond the lights; the title's
// own light, the vignette, takes its tint out round the logo and fades out towards its edge.
TEST_F(TitleTest, EachSceneIsDarkWithSoftLightsRoundItsLampsTorchesAndLogo) {
  // Where the vignette is measured: along rays from its centre to its sides and corners, at fractions
  // of the way.
  const double rays[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
  const double fractions[] = {0, 0.2, 0.4, 0.6, 0.8, 0.97};
  std::vector<std::pair<int, int>> rayPixels;
  for (const auto& ray : rays)
    for (double f : fractions)
      rayPixels.emplace_back(int(kVignetteX + f * ray[0] * kVignetteHalfW),
                             int(kVignetteY + f * ray[1] * kVignetteHalfH));
  std::vector<std::pair<int, int>> grid;
  for (int y = 0; y < 216; y += 6)
    for (int x = 0; x < 384; x += 6) grid.emplace_back(x, y);

  std::set<double> scenes;
  for (int visit = 0; visit < 40 && scenes.size() < 4; ++visit) {
    // A new visit picks the scene again; going to the room the game is in would not wait for it.
    if (game.Room() == rm_title) game.GoTo(rm_mainmenu);
    game.GoTo(rm_title);
    game.Step();
    double scene = game.GlobalAt("view_xview", 0).real();
    if (!scenes.insert(scene).second) continue;
    SCOPED_TRACE(scene);
    CInstance* manager = game.First(obj_lightmanager);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(game.First(obj_titlescreen), nullptr);
    // The surface with the title's light, then drawn again without the title: the lamps and torches
    // alone.
    std::vector<uint32_t> rayWith, gridWith;
    for (auto [x, y] : rayPixels) rayWith.push_back(Surface(manager, x, y));
    for (auto [x, y] : grid) gridWith.push_back(Surface(manager, x, y));
    game.Builtin("instance_deactivate_object", {obj_titlescreen});
    game.Step();

    uint32_t dark = 0xFFFFFFu - uint32_t(game.Var(manager, "ambientlight").real());
    std::vector<Light> lights = Lights();
    int inView = 0;
    for (const Light& l : lights) {
      if (l.x < 0 || l.x >= 384 || l.y < 0 || l.y >= 216) continue;
      ++inView;
      EXPECT_GE(Share(dark, Surface(manager, int(l.x), int(l.y)), l), 0.9) << "centre " << l.x << "," << l.y;
    }
    EXPECT_GT(inView, 0);
    // Pixels in the outer quarter of a glow and no nearer to any other light: little is taken there.
    // Beyond the vignette the title's light takes nothing.
    int outer = 0, lit = 0, beyond = 0, changed = 0;
    std::string first;
    for (size_t i = 0; i < grid.size(); ++i) {
      auto [x, y] = grid[i];
      uint32_t without = Surface(manager, x, y);
      if (std::abs(x + 0.5 - kVignetteX) > kVignetteHalfW || std::abs(y + 0.5 - kVignetteY) > kVignetteHalfH) {
        ++beyond;
        if (gridWith[i] != without) ++changed;
      }
      const Light* nearest = nullptr;
      double nearestDistance = 1e9;
      for (const Light& l : lights) {
        double d = std::hypot(x + 0.5 - l.x, y + 0.5 - l.y);
        if (d < nearestDistance) nearestDistance = d, nearest = &l;
      }
      if (!nearest || nearestDistance < 0.75 * kRadius || nearestDistance > 0.95 * kRadius) continue;
      ++outer;
      if (Share(dark, without, *nearest) < 0.5) continue;
      if (!lit++) first = std::to_string(x) + "," + std::to_string(y);
    }
    EXPECT_GT(outer, 0);
    EXPECT_EQ(lit, 0) << "of " << outer << " pixels half lit or more, the first at " << first;
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(changed, 0) << "of " << beyond << " pixels beyond the vignette";

    // The vignette: the tint's full strength over the logo's middle, then softly less at each step
    // out (not a hard edge: subtract blending ignores alpha), and little left at the edge.
    size_t k = 0, measured = 0;
    for (size_t r = 0; r < std::size(rays); ++r) {
      double before = 1;
      for (double f : fractions) {
        auto [x, y] = rayPixels[k];
        double share = VignetteShare(Surface(manager, x, y), rayWith[k++]);
        if (share < -0.5) continue;
        ++measured;
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        if (f <= 0.2) {
          EXPECT_GE(share, 0.85);
          EXPECT_LE(share, 1.05);
        }
        if (f > 0.9) {
          EXPECT_LE(share, 0.15);
        }
        EXPECT_LE(share, before + 0.05);
        EXPECT_GE(share, before - 0.6);
        before = share;
      }
    }
    EXPECT_GE(measured, 24u);
    game.Builtin("instance_activate_object", {obj_titlescreen});
  }
  EXPECT_EQ(scenes.size(), 4u);
}

}  // namespace
