// Platforms that give way: the falling platform's touch, fall and return, the donuts' count,
// trembling, drop and carrying, and the timed platform's count, glide and drop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

constexpr double kTop = 128;  // the platforms' y

class FallingPlatformsTest : public PlayArena {
 protected:
  // A player standing on a platform whose top is at y.
  CInstance* StandOn(double x, double y) { return Player(x, y - 32); }
  // The x of the sprite's draw_sprite calls recorded since the last ClearCalls.
  std::vector<double> DrawnX(int32_t sprite) {
    std::vector<double> xs;
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite" && c.args[0].real() == sprite) xs.push_back(c.args[2].real());
    return xs;
  }
};

TEST_F(FallingPlatformsTest, ALandedPlatformFallsFifteenStepsLaterAtUpToOnePointFiveFive) {
  for (bool stays : {true, false}) {
    SCOPED_TRACE(stays ? "ridden" : "left at once");
    CInstance* platform = game.Create(obj_platform_falling, 96, kTop);
    CInstance* player = StandOn(120, kTop);
    game.Step();  // the landing: t
    EXPECT_EQ(Num(platform, "ready"), 1);
    if (!stays) Remove(obj_zazev);
    game.Step(14);
    EXPECT_EQ(Num(platform, "gravity"), 0);
    EXPECT_EQ(Num(platform, "y"), kTop);
    game.Step();  // t + 15
    EXPECT_NEAR(Num(platform, "gravity"), 0.05, 1e-6);
    game.Step(40);
    EXPECT_NEAR(Num(platform, "vspeed"), 1.5, 1e-6);
    double before = Num(platform, "y");
    game.Step();
    EXPECT_NEAR(Num(platform, "y") - before, 1.55, 1e-5);
    if (stays) {
      EXPECT_EQ(Num(player, "y"), std::ceil(Num(platform, "y") - 32));
    }
    Remove(obj_zazev);
    Remove(obj_platform_falling);
  }
}

TEST_F(FallingPlatformsTest, APlayerAlsoOnAnotherSolidIsNotPulledDown) {
  CInstance* platform = game.Create(obj_platform_falling, 96, kTop);
  game.Create(obj_solid, 80, kTop);  // level with the platform's top, under the player's left foot
  CInstance* player = StandOn(96, kTop);
  game.Step(30);
  EXPECT_GT(Num(platform, "y"), kTop);
  EXPECT_EQ(Num(player, "y"), kTop - 32);
}

TEST_F(FallingPlatformsTest, BelowTheRoomItReturnsOnlyWhenItsPlaceIsOutOfSight) {
  CInstance* platform = game.Create(obj_platform_falling, 96, kTop);
  double bottom = game.Var(platform, "room_height").real();
  game.SetVar(platform, "ready", 1);
  game.SetVar(platform, "y", bottom - 0.5);
  game.SetVar(platform, "vspeed", 1.5);
  game.Step();
  EXPECT_EQ(Num(platform, "ready"), 2);
  EXPECT_EQ(Num(platform, "gravity"), 0);
  game.Step(12);  // the first tries find the place in view: parked under the room
  EXPECT_EQ(Num(platform, "ready"), 2);
  EXPECT_NEAR(Num(platform, "y"), bottom + 64 + 1.5, 1e-5);  // parked, then sunk on in that step
  // The place leaves the view.
  game.SetGlobalAt("view_xview", 0, 400);
  game.Step();
  EXPECT_EQ(Num(platform, "ready"), 0);
  EXPECT_EQ(Num(platform, "y"), kTop);
  EXPECT_EQ(Num(platform, "vspeed"), 0);
}

TEST_F(FallingPlatformsTest, ADonutStoodOnForThirtyStepsDropsAtTwoAndTremblesUntilThen) {
  CInstance* donut = game.Create(obj_donut, 96, kTop);
  game.Step();  // calm: the count is armed
  game.Record({"draw_sprite"});
  CInstance* player = StandOn(104, kTop);
  std::vector<double> drawn;
  for (int i = 0; i < 28; ++i) {
    game.ClearCalls();
    game.Step();
    std::vector<double> xs = DrawnX(spr_donut);
    ASSERT_EQ(xs.size(), 1u);
    drawn.push_back(xs[0]);
  }
  EXPECT_EQ(Num(donut, "y"), kTop);  // t + 27
  for (size_t i = 2; i < drawn.size(); ++i) {
    EXPECT_EQ(std::fabs(drawn[i] - 96), 1) << i;
    if (i >= 4) {
      EXPECT_EQ(drawn[i], 192 - drawn[i - 2]) << i;  // the other side every 2 steps
    }
  }
  game.Step();  // t + 28
  EXPECT_EQ(Num(donut, "y"), kTop);
  game.Step();  // t + 29
  EXPECT_EQ(Num(donut, "vspeed"), 2);
  EXPECT_EQ(Num(donut, "y"), kTop + 2);
  game.Step(3);
  EXPECT_EQ(Num(donut, "y"), kTop + 8);
  EXPECT_EQ(Num(player, "y"), kTop + 8 - 32);
}

TEST_F(FallingPlatformsTest, LeavingADonutEarlyCalmsItButARedDonutFallsAnyway) {
  struct Row {
    int32_t donut;
    int touched;  // steps
    bool falls;   // within 60 steps of the first touch
  };
  for (const Row& r : {Row{obj_donut, 10, false}, Row{obj_donut_red, 1, true}, Row{obj_donut, 1, false}}) {
    SCOPED_TRACE(r.donut);
    CInstance* donut = game.Create(r.donut, 96, kTop);
    game.Step();
    StandOn(104, kTop);
    game.Step(r.touched);
    Remove(obj_zazev);
    game.Step(29 - r.touched);  // to t + 28
    EXPECT_EQ(Num(donut, "vspeed"), 0);
    game.Step();  // t + 29
    EXPECT_EQ(Num(donut, "vspeed"), r.falls ? 2 : 0);
    if (!r.falls) {
      EXPECT_EQ(game.VarAt(donut, "alarm", 0).real(), 30);
      game.Step(30);
      EXPECT_EQ(Num(donut, "y"), kTop);
    }
    Remove(obj_donut);
  }
}

TEST_F(FallingPlatformsTest, ADonutLeavingTheRoomIsGone) {
  for (int32_t kind : {obj_donut, obj_donut_red}) {
    CInstance* donut = game.Create(kind, 96, kTop);
    Value id = Id(donut);
    double bottom = game.Var(donut, "room_height").real();
    game.SetVar(donut, "y", bottom - 4);
    game.SetVar(donut, "vspeed", 2);
    game.Step(12);
    EXPECT_FALSE(Exists(id)) << kind;
  }
}

TEST_F(FallingPlatformsTest, OfTwoFallingDonutsTheSmallerIdOrTheHigherCarries) {
  struct Row {
    const char* what;
    double leftY, rightY;
    bool leftCarries;
  };
  const Row rows[] = {{"side by side", kTop, kTop, true}, {"right higher", kTop + 3, kTop, false},
                      {"left higher", kTop, kTop + 3, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* left = game.Create(obj_donut, 96, r.leftY);
    CInstance* right = game.Create(obj_donut, 112, r.rightY);
    for (CInstance* d : {left, right}) game.SetVar(d, "vspeed", 2);
    CInstance* player = StandOn(112, std::min(r.leftY, r.rightY));
    game.Step();
    CInstance* carrier = r.leftCarries ? left : right;
    EXPECT_EQ(Num(player, "y"), std::ceil(Num(carrier, "bbox_top") - 32));
    Remove(obj_zazev);
    Remove(obj_donut);
  }
}

TEST_F(FallingPlatformsTest, ATimedPlatformCountsFromTheFirstLandingAndDrops) {
  struct Row {
    const char* text;  // a text modifier on its cell (null: none)
    std::vector<double> frames;  // shown each second from the landing
    int dropAt;                  // steps after the landing
  };
  const Row rows[] = {{nullptr, {1}, 60}, {"5", {5, 4, 3, 2, 1}, 300}, {"0", {}, 60}, {"12", {2, 1, 0, 9}, 720}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text ? r.text : "none");
    double x = game.GlobalAt("view_xview", 0).real() + 96;  // in the view the last row's ride took along
    CInstance* platform = game.Create(obj_platformtimed, x, kTop);
    Value id = Id(platform);
    if (r.text) game.SetVar(game.Create(obj_cc_text, x, kTop), "cc_text", r.text);
    game.Step(5);
    EXPECT_EQ(Num(platform, "hspeed"), 0);  // waits for a landing
    game.Record({"draw_sprite"});
    CInstance* player = StandOn(x + 16, kTop);
    game.SetVar(player, "disablecontrols", 1);
    game.Step();  // the landing
    EXPECT_EQ(Num(platform, "hspeed"), 1);
    std::vector<double> frames;
    for (int step = 0; step < r.dropAt - 1; ++step) {
      game.ClearCalls();
      game.Step();
      if (step % 60 == 0 && frames.size() < 4) {
        for (const harness::Call& c : game.Calls())
          if (c.name == "draw_sprite" && c.args[0].real() == spr_numbers) {
            frames.push_back(std::fmod(c.args[1].real(), 10));  // the frame shown of the ten
            EXPECT_EQ(c.args[2].real(), Num(platform, "x") + 12);
            EXPECT_EQ(c.args[3].real(), Num(platform, "y") + 4);
          }
      }
      ASSERT_TRUE(Exists(id));
      if (step == r.dropAt - 2) {
        EXPECT_EQ(Num(platform, "gravity"), 0);
      }
    }
    std::vector<double> want(r.frames.begin(), r.frames.begin() + std::min<size_t>(4, r.frames.size()));
    EXPECT_EQ(frames, want);
    game.Step();  // the drop
    EXPECT_NEAR(Num(platform, "gravity"), 0.125, 1e-6);
    EXPECT_NEAR(Num(platform, "friction"), 0.025, 1e-6);
    game.Step(30);
    EXPECT_NEAR(Num(platform, "vspeed"), 1.5, 1e-6);
    Remove(obj_zazev);
    game.Step(300);
    EXPECT_FALSE(Exists(id));
  }
}

}  // namespace
