// The moving pipe: its height, arrows under its top band only, circling from a circle marker at
// room start, carrying and shoving, and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

using MovingPipeTest = RidersArena;

TEST_F(MovingPipeTest, ItReachesFarBelowTheRoom) {
  CInstance* pipe = game.Create(obj_movingpipe, kX, kY);
  double height = game.Global("room_height").real();
  EXPECT_EQ(Num(pipe, "image_yscale"), height - kY);
  EXPECT_GT(Num(pipe, "bbox_bottom"), height);
}

// Only an arrow under the top band (y to y + 15) pushes it, 0.0324 a step, without limit.
TEST_F(MovingPipeTest, ArrowsUnderItsTopPushItWithoutLimit) {
  struct Row {
    const char* name;
    int32_t arrow;
    double dy;  // the arrow's cell below the pipe's
    double dh, dv;
  };
  const Row rows[] = {{"right under the top", obj_right, 0, 1, 0},
                      {"up under the top", obj_up, 0, 0, -1},
                      {"left under the body", obj_left, 16, 0, 0},
                      {"down far under the body", obj_down, 64, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CInstance* pipe = game.Create(obj_movingpipe, kX, kY);
    CInstance* arrow = game.Create(r.arrow, kX, kY + r.dy);
    game.Step(3);
    EXPECT_NEAR(Num(pipe, "hspeed"), 3 * 0.0324 * r.dh, 1e-6);
    EXPECT_NEAR(Num(pipe, "vspeed"), 3 * 0.0324 * r.dv, 1e-6);
    game.Builtin("instance_destroy", {}, arrow);
    Remove(obj_movingpipe);
  }
  // A row of right arrows: faster at every one.
  CInstance* pipe = game.Create(obj_movingpipe, kX, kY);
  for (double x = kX; x < kX + 16 * 40; x += 16) game.Create(obj_right, x, kY);
  game.Step(120);
  EXPECT_NEAR(Num(pipe, "hspeed"), 120 * 0.0324, 1e-4);
}

// From obj_clockwise it starts right and turns clockwise: a circle of about 64 pixels in about 402
// steps, arrows ignored.
TEST_F(MovingPipeTest, OnAClockwiseMarkerAtRoomStartItCircles) {
  game.Create(obj_clockwise, kX + 64, kY);
  game.Create(obj_down, kX + 80, kY);
  CInstance* pipe = game.Create(obj_movingpipe, kX + 64, kY);
  game.Builtin("event_perform", {7, 4}, pipe);
  EXPECT_EQ(Num(pipe, "direction"), 0);
  double lowest = 0, furthest = 0;
  for (int n = 0; n < 201; ++n) {
    game.Step();
    lowest = std::max(lowest, Num(pipe, "y") - kY);
    furthest = std::max(furthest, Num(pipe, "x") - kX - 64);
  }
  EXPECT_NEAR(lowest, 128, 1);  // half way round: the circle's diameter below the start
  EXPECT_NEAR(furthest, 64, 1);
  game.Step(201);
  EXPECT_NEAR(Num(pipe, "x"), kX + 64, 1.5);
  EXPECT_NEAR(Num(pipe, "y"), kY, 1.5);
  EXPECT_NEAR(Num(pipe, "speed"), 1, 1e-9);
}

TEST_F(MovingPipeTest, ItCarriesAPlayerOnItAndShovesOneInItsWay) { ExpectCarriesAndPushes(obj_movingpipe); }

// From 5 pixels above its top to 4 below, a player standing is put on the top.
TEST_F(MovingPipeTest, ItHoldsAPlayerWithin5PixelsAboveTo4BelowItsTop) {
  struct Row {
    double feet;  // below the pipe's top
    bool held;
  };
  for (const Row& r : {Row{-5, true}, Row{-6, false}, Row{4, true}, Row{5, false}}) {
    SCOPED_TRACE(r.feet);
    CInstance* pipe = game.Create(obj_movingpipe, kX, kY);
    game.SetVar(pipe, "vspeed", -1);
    CInstance* p = PlayerAt(kX + 8, kY + r.feet);
    game.SetVar(p, "gravity", 0);
    game.Step();
    EXPECT_EQ(Num(p, "y") == kY - 1 - 32, r.held) << Num(p, "y");
    for (int32_t o : {obj_movingpipe, obj_zazev}) Remove(o);
  }
}

TEST_F(MovingPipeTest, ItDrawsItsTopAndABodyStretchedByTheRoomsHeight) {
  game.Create(obj_movingpipe, kX, kY);
  game.Record({"draw_sprite", "draw_sprite_ext"});
  game.Step();
  std::vector<std::vector<double>> drawn;
  for (const harness::Call& c : game.Calls()) {
    if (c.args.empty() || c.args[0].real() != spr_movingpipe) continue;
    std::vector<double> args;
    for (const harness::Value& a : c.args) args.push_back(a.real());
    drawn.push_back(args);
  }
  double height = game.Global("room_height").real();
  EXPECT_EQ(drawn, (std::vector<std::vector<double>>{{spr_movingpipe, 0, kX, kY},
                                                      {spr_movingpipe, 1, kX, kY + 16, 1, height, 0, 16777215, 1}}));
}

}  // namespace
