// The heads-up display of a played section, read from its draw calls, and the pause key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;
using game::kAlt;
using game::kEnter;

// Each test gets its own game, entered into a played section. A test sets globals or manager
// variables, then reads the effect from the calls of a fresh draw, so no screen picture is needed.
class HudTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so the tests can use manager without
  // checking it for null. It is looked up after playroom::Enter, since the section has to be there
  // first.
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.Script("scr_clearvars");
    playroom::Enter(game);
    manager = game.First(obj_levelmanager);
    ASSERT_NE(manager, nullptr);
  }
  // The manager's Draw GUI alone, recorded.
  const std::vector<harness::Call>& Draw() {
    game.Record({"draw_sprite_ext", "draw_sprite_part_ext", "draw_text", "draw_set_halign"});
    game.ClearCalls();
    // 8 and 64 are GameMaker's ev_draw and ev_gui. Clearing the calls just before keeps earlier
    // drawing out of the result.
    game.Builtin("event_perform", {8, 64}, manager);
    // This refers to the game's own list, which the next Draw() clears. Copy what must outlive it,
    // as Of() does.
    return game.Calls();
  }
  // The calls of `name` whose first argument is `first`.
  std::vector<harness::Call> Of(const char* name, double first) {
    std::vector<harness::Call> out;
    // Each Of() or TextAt() performs the event again, so the values a test sets must stay put
    // between its checks.
    for (const harness::Call& c : Draw())
      if (c.name == name && c.args.at(0).real() == first) out.push_back(c);
    return out;
  }
  // The text drawn at (x, y), or "(none)".
  std::string TextAt(double x, double y) {
    for (const harness::Call& c : Draw())
      if (c.name == "draw_text" && c.args.at(0).real() == x && c.args.at(1).real() == y) return c.args.at(2).text();
    return "(none)";
  }
  harness::Game game;
  CInstance* manager = nullptr;
};

TEST_F(HudTest, HealthAndAmmunitionBars) {
  struct Case {
    double health, ammo, maxammo;
    double frame;      // of the bar frame
    double red, gray;  // widths of the fills; gray -1: not drawn
    const char* healthText;
    const char* ammoText;
  };
  // The full fill is 182 wide: health 10 of 25 gives 182 * 0.4 = 72.8, ammo 5 of 10 gives 91. With
  // maxammo 1 the frame is 0, and both the gray fill and the ammo text are absent. Health 0 still
  // draws the red part, at width 0.
  const Case cases[] = {
      {25, 0, 1, 0, 182, -1, "Health: 25/25", "(none)"},
      {0, 0, 1, 0, 0, -1, "Health: 0/25", "(none)"},
      {10, 5, 10, 1, 72.8, 91, "Health: 10/25", "Ammo: 5/10"},
      {25, 12, 12, 1, 182, 182, "Health: 25/25", "Ammo: 12/12"},
  };
  for (const Case& c : cases) {
    game.SetGlobal("health", c.health);
    game.SetGlobal("ammo", c.ammo);
    game.SetVar(manager, "maxammo", c.maxammo);
    std::vector<harness::Call> frame = Of("draw_sprite_ext", spr_healthbar);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].args.at(1).real(), c.frame) << c.healthText;
    EXPECT_EQ(frame[0].args.at(2).real(), 2);
    EXPECT_EQ(frame[0].args.at(3).real(), 4);
    std::vector<harness::Call> red = Of("draw_sprite_part_ext", spr_healthbar_red);
    ASSERT_EQ(red.size(), 1u);
    // In draw_sprite_part_ext argument 4 is the width, 6 and 7 the position and 11 the alpha. The
    // tolerance is for fractions such as 72.8.
    EXPECT_NEAR(red[0].args.at(4).real(), c.red, 1e-9) << c.healthText;
    EXPECT_EQ(red[0].args.at(6).real(), 6);
    EXPECT_EQ(red[0].args.at(7).real(), 7);
    std::vector<harness::Call> gray = Of("draw_sprite_part_ext", spr_healthbar_gray);
    ASSERT_EQ(gray.size(), c.gray < 0 ? 0u : 1u) << c.ammoText;
    if (!gray.empty()) {
      EXPECT_NEAR(gray[0].args.at(4).real(), c.gray, 1e-9);
      EXPECT_EQ(gray[0].args.at(7).real(), 19);
      EXPECT_EQ(gray[0].args.at(11).real(), 0.7);
    }
    EXPECT_EQ(TextAt(13, 2), c.healthText);
    EXPECT_EQ(TextAt(13, 23), c.ammoText);
  }
}

TEST_F(HudTest, ScoreAndCoinsAreRightAligned) {
  game.SetGlobal("score", 1234);
  std::vector<harness::Call> calls = Draw();
  // calls.size() stands for "not found", so the ASSERT below must pass before calls[score] is
  // read.
  size_t right = calls.size(), score = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    // Alignment 2 is fa_right. The first such call is kept, and it has to come before the score
    // text to affect it.
    if (calls[i].name == "draw_set_halign" && calls[i].args.at(0).real() == 2 && right == calls.size()) right = i;
    if (calls[i].name == "draw_text" && calls[i].args.at(2).text() == "00001234") score = i;
  }
  ASSERT_LT(score, calls.size());
  EXPECT_LT(right, score);
  EXPECT_EQ(calls[score].args.at(0).real(), 380);
  EXPECT_EQ(calls[score].args.at(1).real(), 4);
  // The last recorded call sets fa_left again, so right alignment does not leak into later text.
  EXPECT_EQ(calls.back().name, "draw_set_halign");
  EXPECT_EQ(calls.back().args.at(0).real(), 0);

  // The icon ends where the coin count begins; the count stays on x = 380.
  game.Builtin("draw_set_font", {game.Global("font")});
  for (double coins : {1.0, 100.0}) {
    game.SetGlobal("coins", coins);
    std::string text = coins == 1 ? "1" : "100";
    // string_width measures in the current font, hence the draw_set_font before the loop.
    double width = game.Builtin("string_width", {text}).real();
    ASSERT_GT(width, 0);
    std::vector<harness::Call> icon = Of("draw_sprite_ext", spr_coinhud);
    ASSERT_EQ(icon.size(), 1u);
    // Right-aligned text starts at 380 - width, and the icon's x lies 14 further left.
    EXPECT_EQ(icon[0].args.at(2).real(), 366 - width) << coins;
    EXPECT_EQ(icon[0].args.at(3).real(), 16);
    EXPECT_EQ(TextAt(380, 16), text);
  }
}

TEST_F(HudTest, RunMeterAndLowHealthOverlay) {
  struct Case {
    double pmeter, heart, beat;
  };
  // The meter value is used directly as the sprite frame. The overlay needs heart 1, and beat
  // becomes its alpha, argument 8 of draw_sprite_ext.
  for (Case c : {Case{0, 0, 0}, Case{6, 1, 0.4}, Case{7, 1, 1}}) {
    game.SetVar(manager, "pmeter", c.pmeter);
    game.SetVar(manager, "heart", c.heart);
    game.SetVar(manager, "beat", c.beat);
    std::vector<harness::Call> meter = Of("draw_sprite_ext", spr_pmeter);
    ASSERT_EQ(meter.size(), 1u);
    EXPECT_EQ(meter[0].args.at(1).real(), c.pmeter);
    EXPECT_EQ(meter[0].args.at(2).real(), 303);
    EXPECT_EQ(meter[0].args.at(3).real(), 203);
    std::vector<harness::Call> overlay = Of("draw_sprite_ext", spr_bloodoverlay);
    ASSERT_EQ(overlay.size(), c.heart == 1 ? 1u : 0u);
    if (!overlay.empty()) { EXPECT_EQ(overlay[0].args.at(8).real(), c.beat); }
  }
}

TEST_F(HudTest, EnterPausesUnlessAltIsHeldOrTheLevelIsEnding) {
  game.KeyDown(kAlt);
  game.Press(kEnter);
  game.KeyUp(kAlt);
  // The extra step lets a menu that appears a frame late be counted too.
  game.Step();
  EXPECT_EQ(game.Count(obj_pausemenu), 0u);

  CInstance* ender = game.Create(obj_levelender, 0, 0);
  game.Press(kEnter);
  EXPECT_EQ(game.Count(obj_pausemenu), 0u);
  // With the ender gone the same key must work, which shows that the two refusals above were not
  // just a dead key.
  game.Builtin("instance_destroy", {}, ender);

  game.Press(kEnter);
  EXPECT_EQ(game.Count(obj_pausemenu),
            1u);  // the press that opened it did not close it
}

}  // namespace
