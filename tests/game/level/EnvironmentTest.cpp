// The light manager's darkness, the storm maker's rain and lightning, and the animated backgrounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;

// Runs the game's level-scenery objects in a room without a player and checks them through drawn
// pixels, recorded builtin calls, instance variables and globals. SetUp sets the globals before
// entering the room, then finds the light manager there, and the light tests share it through
// `lights`. The storm and background tests create their own objects on top of that. Game time
// moves only when a test calls Step, so recording and variable changes have to come before the
// step they are meant to affect.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    playroom::EnterWithoutPlayer(game);
    lights = game.First(obj_lightmanager);
    ASSERT_NE(lights, nullptr);
  }
  double Var(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  size_t Count(const char* builtin, double first) { return harness::CountCalls(game, builtin, first); }

  harness::Game game{harness::Options{.pixels = true}};
  CInstance* lights = nullptr;
};

TEST_F(EnvironmentTest, TheLightManagerStartsAtHalfLightWithItsSurface) {
  EXPECT_EQ(Var(lights, "ambientlight"), 0x808080);
  EXPECT_TRUE(game.Builtin("surface_exists", {game.Var(lights, "lightsurf")}).truth());
}

TEST_F(EnvironmentTest, TheViewIsDrawnAtTheAmbientLight) {
  // A lit white square to darken, drawn under the light manager.
  CInstance* box = game.Create(obj_blockparent, 100, 100);
  game.SetVar(box, "sprite_index", spr_square);
  game.SetVar(box, "visible", 1);
  game.SetVar(lights, "ambientlight", 0xFFFFFF);
  game.Step();
  // The fully lit pixel is measured rather than assumed, so the expected values below don't depend
  // on the sprite's own colour.
  uint32_t lit = game.Pixel(108, 108);
  ASSERT_NE(lit & 0xFFFFFF, 0u) << "the square must show in full light";
  struct Case {
    double ambient;
    double share;  // of each channel of the fully lit pixel
  };
  // Ambient 0x808080 has 128 in each channel, so a lit channel of 255 should come out near 128,
  // and one of 200 near 100.4. The tolerance of 2 absorbs rounding.
  for (Case k : {Case{0, 0}, Case{0x808080, 128.0 / 255}, Case{0xFFFFFF, 1}}) {
    SCOPED_TRACE(k.ambient);
    game.SetVar(lights, "ambientlight", k.ambient);
    game.Step();
    uint32_t px = game.Pixel(108, 108);
    for (int shift : {0, 8, 16}) {
      double want = double((lit >> shift) & 0xFF) * k.share;
      EXPECT_NEAR(double((px >> shift) & 0xFF), want, 2.0) << shift;
    }
  }
}

TEST_F(EnvironmentTest, TheLightPassDrawsLightsIntoTheSurfaceAndBlendsItOverTheView) {
  game.SetGlobalAt("view_xview", 0, 0);
  game.SetVar(lights, "ambientlight", 0x202020);
  game.Record({"surface_set_target", "surface_reset_target", "draw_clear", "draw_set_blend_mode", "draw_surface"});
  game.Step();
  std::vector<std::string> order;
  for (const harness::Call& c : game.Calls()) order.push_back(c.name);
  const std::vector<std::string> want = {"surface_set_target", "draw_clear",   "draw_set_blend_mode",
                                         "surface_reset_target", "draw_surface", "draw_set_blend_mode"};
  // This must stop the test on failure, because the iterator range and the indexed calls below
  // would otherwise run past the end.
  ASSERT_GE(order.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + long(want.size())), want);
  // The surface is cleared to the complement of the ambient light, here 0xDFDFDF, so full ambient
  // light would give a clear colour of 0.
  EXPECT_EQ(game.Calls()[1].args[0].real(), 0xFFFFFF - 0x202020);
  // Mode 3 is set while the surface is still the target and stays in force through draw_surface.
  // Call 5 then puts mode 0 back.
  EXPECT_EQ(game.Calls()[2].args[0].real(), 3);
  EXPECT_EQ(game.Calls()[5].args[0].real(), 0);
}

TEST_F(EnvironmentTest, ALostLightSurfaceIsMadeAgainAndRoomEndFreesIt) {
  game.Builtin("surface_free", {game.Var(lights, "lightsurf")});
  game.Step();
  // The variable is read afresh, since the remade surface may have a different id.
  EXPECT_TRUE(game.Builtin("surface_exists", {game.Var(lights, "lightsurf")}).truth());
  game.Perform(lights, harness::ev::kOther, 5);
  EXPECT_FALSE(game.Builtin("surface_exists", {game.Var(lights, "lightsurf")}).truth());
}

TEST_F(EnvironmentTest, TheStormRainsTwoDropsAStepAndThundersInItsTime) {
  game.Record({"audio_play_sound", "audio_stop_sound"});
  CInstance* storm = game.Create(obj_stormmaker, 0, 0);
  double first = game.VarAt(storm, "alarm", 0).real();
  EXPECT_GE(first, 100);
  EXPECT_LE(first, 160);
  // A count of 2 is why the rain sound is absent after the first step and present after the
  // second.
  EXPECT_EQ(game.VarAt(storm, "alarm", 1).real(), 2);
  game.Step();
  auto drops = game.Instances(obj_rain);
  ASSERT_EQ(drops.size(), 2u);
  double vx = game.GlobalAt("view_xview", 0).real(), vy = game.GlobalAt("view_yview", 0).real();
  for (CInstance* d : drops) {  // where each was made: a drop falls from its first step on
    EXPECT_GE(Var(d, "xstart"), vx);
    // With the view at x 0, a drop may start anywhere from 0 up to, but not including, 864.
    EXPECT_LT(Var(d, "xstart"), vx + 384 + 480);
    EXPECT_EQ(Var(d, "ystart"), vy - 8);
  }
  EXPECT_EQ(Count("audio_play_sound", snd_rain), 0u);
  game.Step();
  EXPECT_EQ(Count("audio_play_sound", snd_rain), 1u);

  game.SetVar(storm, "alarm", 1);  // the flash now
  // Runs the alarm 0 event directly instead of stepping through a wait of at least 100 steps.
  game.Builtin("event_perform", {2, 0}, storm);
  EXPECT_EQ(game.Count(obj_lightningsheet), 1u);
  EXPECT_EQ(Count("audio_play_sound", snd_thunder), 1u);
  // The event has to set its own next delay. The 1 written above can't pass the lower bound,
  // whereas what was left of the first delay might have.
  double next = game.VarAt(storm, "alarm", 0).real();
  EXPECT_GE(next, 130);
  EXPECT_LE(next, 250);

  game.Perform(storm, harness::ev::kOther, 5);
  EXPECT_EQ(Count("audio_stop_sound", snd_rain), 1u);
}

TEST_F(EnvironmentTest, AnimatedBackgroundsCycleTheirFramesEverySevenSteps) {
  struct Case {
    int32_t first;
    std::vector<int32_t> frames;
  };
  const Case cases[] = {
      {bg_leaves_0, {bg_leaves_0, bg_leaves_1, bg_leaves_2}},
      {bg_leaves_red_0, {bg_leaves_red_0, bg_leaves_red_1, bg_leaves_red_2}},
      {bg_ice_0, {bg_ice_0, bg_ice_1, bg_ice_2, bg_ice_3, bg_ice_4, bg_ice_5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.first);
    game.SetGlobalAt("background_index", 0, k.first);
    CInstance* animator = game.Create(obj_bganimator, 0, 0);
    // Wait for the first change of frame, then each frame shows for 7 steps in order.
    int waited = 0;
    // The limit of 12 ends the loop if the frame never changes, and the check after it then fails.
    while (game.GlobalAt("background_index", 0).real() == k.first && waited < 12) {
      game.Step();
      ++waited;
    }
    EXPECT_LE(waited, 10);
    size_t at = 1;
    // The wait ended on frame 1, so three frames are checked over 28 steps as 1, 2, 0, 1, which
    // covers the wrap to the first frame.
    for (int step = 0; step < 7 * int(k.frames.size() + 1); ++step) {
      if (step % 7 == 0 && step > 0) at = (at + 1) % k.frames.size();
      EXPECT_EQ(game.GlobalAt("background_index", 0).real(), k.frames[at]) << step;
      game.Step();
    }
    // Without this, the old animator would still be running beside the next case's one on the same
    // background.
    game.Builtin("instance_destroy", {}, animator);
  }
}

}  // namespace
