// The cannons: the frame each chooses, the rhythm of its shots, and where its balls and bombs start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

// Shared ground for the cannon tests. x0 and y0 give a grid cell inside the view, Placed puts a
// cannon there, and then a shot is either forced with Fire or waited for with FiringSteps. The
// sound calls recorded from SetUp on are how both detect a shot. Rows of one test reuse the same
// cell, so each must remove what it made before the next begins.
class CannonsTest : public WalkersArena {
 protected:
  void SetUp() override {
    WalkersArena::SetUp();
    game.Record({"audio_play_sound"});
    // An even column inside the view.
    x0 = std::floor(game.GlobalAt("view_xview", 0).real() / 32) * 32 + 128;
    // With a view at (100, 50), x0 is 96 + 128 = 224 and y0 is 48 + 96 = 144. Since x0 is a
    // multiple of 32, it is an even 16-pixel column and x0 + 16 an odd one, which is what the
    // rows' dx of 0 or 16 selects.
    y0 = std::floor(game.GlobalAt("view_yview", 0).real() / 16) * 16 + 96;
  }
  // The cannon after its room start, with the markers there by then.
  CInstance* Placed(int32_t cannon, double x, double y) {
    CInstance* c = game.Create(cannon, x, y);
    // Creating the instance does not stand in for the room start, so that event is performed by
    // hand. Markers must therefore be created before this call.
    game.Perform(c, harness::ev::kOther, 4);
    return c;
  }
  // Directions of the balls made by one firing, in the order made; and their start points.
  struct Ball {
    double x, y, direction;
    // The comparison is exact, so balls have to be read before a step moves them.
    bool operator==(const Ball& o) const { return x == o.x && y == o.y && direction == o.direction; }
  };
  // Runs alarm 0 directly instead of stepping up to it. Old balls, smoke and recorded calls are
  // cleared first, so the counts belong to this one shot. The smoke and balls it makes are left in
  // the room for the caller to inspect.
  std::vector<Ball> Fire(CInstance* cannon) {
    Remove(obj_cannonball);
    Remove(obj_smoke);
    game.ClearCalls();
    Alarm(cannon, 0);
    std::vector<Ball> balls;
    for (CInstance* b : game.Instances(obj_cannonball))
      balls.push_back({Num(b, "x"), Num(b, "y"), Num(b, "direction")});
    EXPECT_EQ(Plays(snd_thwomp), 1);
    // One smoke for each ball, but the bomb cannon makes smoke and no ball, hence the minimum of
    // 1.
    EXPECT_EQ(game.Count(obj_smoke), std::max<size_t>(balls.size(), 1));
    return balls;
  }
  // The steps (of those given) at which the cannon sound played.
  std::vector<int> FiringSteps(int steps) {
    std::vector<int> at;
    for (int n = 1; n <= steps; ++n) {
      // Clearing before each step ties a sound to that step alone. Steps are counted from 1 at
      // each call, not from the cannon's creation.
      game.ClearCalls();
      game.Step();
      if (Plays(snd_thwomp) > 0) at.push_back(n);
    }
    return at;
  }
  double x0 = 0, y0 = 0;
};

// The frame is 1 for right or 0 for left, plus 2 under a solid. A marker overrides the side the
// column would give: an even column with a right marker under a solid gives 1 + 2 = 3, which fires
// at 315, down and to the right. Directions run counterclockwise from 0 at the right.
TEST_F(CannonsTest, TheDiagonalCannonAimsByColumnSolidAboveAndMarker) {
  struct Row {
    const char* what;
    double dx;
    bool solidAbove;
    int32_t marker;  // -1: none
    double frame, direction;
  };
  const Row rows[] = {{"even", 0, false, -1, 0, 135},         {"odd", 16, false, -1, 1, 45},
                      {"even under a solid", 0, true, -1, 2, 225}, {"odd under a solid", 16, true, -1, 3, 315},
                      {"even, right marker", 0, false, obj_right, 1, 45},
                      {"even, right marker, solid", 0, true, obj_right, 3, 315},
                      {"odd, left marker", 16, false, obj_left, 0, 135}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    double x = x0 + r.dx;
    if (r.solidAbove) game.Create(obj_solid, x, y0 - 16);
    if (r.marker >= 0) game.Create(r.marker, x, y0);
    CInstance* c = Placed(obj_diacannon, x, y0);
    EXPECT_EQ(Num(c, "image_index"), r.frame);
    EXPECT_EQ(Fire(c), (std::vector<Ball>{{x, y0, r.direction}}));
    EXPECT_EQ(game.VarAt(c, "alarm", 0).real(), 180);
    for (int32_t o : {obj_diacannon, obj_solid, obj_left, obj_right}) Remove(o);
  }
}

// What a shot makes, in the order made (by id): the diagonal and bomb cannons their smoke before the
// projectile, the side and quad cannons each ball before its smoke.
TEST_F(CannonsTest, EachCannonMakesItsSmokeAndProjectilesInItsOrder) {
  struct Row {
    int32_t cannon;
    std::vector<int32_t> made;
  };
  const std::vector<int32_t> ballThenSmoke = {obj_cannonball, obj_smoke};
  std::vector<int32_t> volley;
  for (int i = 0; i < 4; ++i) volley.insert(volley.end(), ballThenSmoke.begin(), ballThenSmoke.end());
  const Row rows[] = {{obj_diacannon, {obj_smoke, obj_cannonball}},
                      {obj_bombcannon, {obj_smoke, obj_cannonbomb}},
                      {obj_sidecannon, ballThenSmoke},
                      {obj_quadcannon, volley}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cannon);
    CInstance* c = Placed(r.cannon, x0, y0);
    for (int32_t o : {obj_smoke, obj_cannonball, obj_cannonbomb}) Remove(o);
    // This step cannot add a shot of its own, as the first ones come at step 80 or later.
    game.Step();  // the removed are gone
    Alarm(c, 0);
    std::vector<std::pair<double, int32_t>> byId;
    for (int32_t o : {obj_smoke, obj_cannonball, obj_cannonbomb})
      for (CInstance* i : game.Instances(o)) byId.push_back({Num(i, "id"), o});
    // Ids rise as instances are created, so sorting on the id, the first of each pair, restores
    // the order of creation across the three object types.
    std::sort(byId.begin(), byId.end());
    std::vector<int32_t> made;
    for (const auto& [id, o] : byId) made.push_back(o);
    EXPECT_EQ(made, r.made);
    // The solid is on the list because the quad cannon creates one as its body.
    for (int32_t o : {r.cannon, obj_solid, obj_smoke, obj_cannonball, obj_cannonbomb}) Remove(o);
  }
}

TEST_F(CannonsTest, DiagonalAndBombCannonsFireAt80ThenEvery180AndOutOfViewLookAgainEvery10) {
  for (int32_t cannon : {obj_diacannon, obj_bombcannon}) {
    SCOPED_TRACE(cannon);
    CInstance* c = Placed(cannon, x0, y0);
    EXPECT_EQ(FiringSteps(440), (std::vector<int>{80, 260, 440}));
    Remove(cannon);
    c = Placed(cannon, OffViewX(), y0);
    EXPECT_EQ(FiringSteps(85), std::vector<int>{});
    // At step 80 the cannon is out of view, so it makes no sound and sets its alarm to 10. Five
    // steps later, at 85, 5 are left.
    EXPECT_EQ(game.VarAt(c, "alarm", 0).real(), 5);
    // Only the position changes and the alarm keeps running: the shot comes 5 steps later, and the
    // next 180 after that, at 185.
    game.SetVar(c, "x", x0);
    EXPECT_EQ(FiringSteps(185), (std::vector<int>{5, 185}));  // steps 90 and 270
    Remove(cannon);
    Remove(obj_cannonbomb);
  }
}

TEST_F(CannonsTest, TheBombCannonThrowsItsBombUpAndToItsSide) {
  struct Row {
    const char* what;
    double dx;
    int32_t marker;
    double hspeed;
  };
  const Row rows[] = {{"even", 0, -1, -1},
                      {"odd", 16, -1, 1},
                      {"even, right marker", 0, obj_right, 1},
                      {"odd, left marker", 16, obj_left, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    double x = x0 + r.dx;
    if (r.marker >= 0) game.Create(r.marker, x, y0);
    CInstance* c = Placed(obj_bombcannon, x, y0);
    // Fire collects only cannonballs, so an empty result is expected here. The bomb is left in the
    // room and checked below.
    EXPECT_EQ(Fire(c), std::vector<Ball>{});
    ASSERT_EQ(game.Count(obj_cannonbomb), 1u);
    CInstance* bomb = game.First(obj_cannonbomb);
    EXPECT_EQ(Num(bomb, "x"), x + 8);
    EXPECT_EQ(Num(bomb, "y"), y0 - 17);
    EXPECT_EQ(Num(bomb, "vspeed"), -4);
    EXPECT_EQ(Num(bomb, "hspeed"), r.hspeed);
    CInstance* smoke = game.First(obj_smoke);
    EXPECT_EQ(Num(smoke, "x"), x);
    EXPECT_EQ(Num(smoke, "y"), y0);
    for (int32_t o : {obj_bombcannon, obj_cannonbomb, obj_left, obj_right}) Remove(o);
  }
}

// A right marker gives the pair 45 and 225, a left marker 315 and 135; the player's side picks one
// of the two. A player level with the cannon counts as right, no player as left. Without a marker
// an even column acts like a right marker and an odd one like a left marker, so the marker rows
// stand on the opposite column to show that the marker wins.
TEST_F(CannonsTest, TheSideCannonFiresTowardsThePlayersSide) {
  struct Row {
    const char* what;
    double dx;
    int32_t marker;
    bool player;
    double playerDx;
    Ball ball;  // relative to the cannon
  };
  const Row rows[] = {{"right marker, player level", 16, obj_right, true, 0, {16, 0, 45}},
                      {"right marker, player left", 16, obj_right, true, -1, {0, 16, 225}},
                      {"right marker, no player", 16, obj_right, false, 0, {0, 16, 225}},
                      {"left marker, player right", 0, obj_left, true, 40, {16, 16, 315}},
                      {"left marker, no player", 0, obj_left, false, 0, {0, 0, 135}},
                      {"even, player right", 0, -1, true, 40, {16, 0, 45}},
                      {"odd, player left", 16, -1, true, -40, {0, 0, 135}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    double x = x0 + r.dx;
    if (r.player) Player(x + r.playerDx, y0 + 80);
    if (r.marker >= 0) game.Create(r.marker, x + 16, y0 + 16);  // meets the 32 x 32 box only
    CInstance* c = Placed(obj_sidecannon, x, y0);
    std::vector<Ball> balls = Fire(c);
    // The ball starts 16 pixels further right when it flies right and 16 further down when it
    // flies down, so it leaves from the corner it is aimed at.
    EXPECT_EQ(balls, (std::vector<Ball>{{x + r.ball.x, y0 + r.ball.y, r.ball.direction}}));
    EXPECT_EQ(Num(game.First(obj_smoke), "x"), x + r.ball.x);
    EXPECT_EQ(Num(game.First(obj_smoke), "y"), y0 + r.ball.y);
    EXPECT_EQ(game.VarAt(c, "alarm", 0).real(), 200);
    for (int32_t o : {obj_sidecannon, obj_zazev, obj_left, obj_right}) Remove(o);
  }
}

TEST_F(CannonsTest, TheSideCannonFiresAt80ThenEvery200) {
  Placed(obj_sidecannon, x0, y0);
  EXPECT_EQ(FiringSteps(480), (std::vector<int>{80, 280, 480}));
}

TEST_F(CannonsTest, TheQuadCannonIsABlockAndFiresDiagonalThenOrthogonalVolleysEvery100) {
  game.Create(obj_quadcannon, x0, y0);
  ASSERT_EQ(game.Count(obj_solid), 1u);
  CInstance* block = game.First(obj_solid);
  EXPECT_EQ(Num(block, "x"), x0);
  EXPECT_EQ(Num(block, "y"), y0);
  // Bounding box edges are inclusive, so a block 32 pixels wide ends at x0 + 31.
  EXPECT_EQ(Num(block, "bbox_right"), x0 + 31);
  EXPECT_EQ(Num(block, "bbox_bottom"), y0 + 31);
  std::vector<std::vector<double>> volleys;  // the sorted directions of each volley
  for (int volley = 0; volley < 3; ++volley) {
    Remove(obj_cannonball);
    // The shot falls on the last of the 100 steps, so each round starts right after a volley and
    // the balls found next are those of one volley only.
    EXPECT_EQ(FiringSteps(100), std::vector<int>{100});
    std::vector<double> directions;
    for (CInstance* b : game.Instances(obj_cannonball)) directions.push_back(Num(b, "direction"));
    std::sort(directions.begin(), directions.end());
    volleys.push_back(directions);
  }
  const std::vector<double> diagonal = {45, 135, 225, 315}, orthogonal = {0, 90, 180, 270};
  EXPECT_EQ(volleys, (std::vector<std::vector<double>>{diagonal, orthogonal, diagonal}));
}

TEST_F(CannonsTest, TheQuadCannonsBallsLeaveFromItsCornersOrItsSides) {
  // Sorting by direction leaves the order of creation out of this check.
  auto sorted = [](std::vector<Ball> v) {
    std::sort(v.begin(), v.end(), [](const Ball& a, const Ball& b) { return a.direction < b.direction; });
    return v;
  };
  CInstance* c = game.Create(obj_quadcannon, x0, y0);
  EXPECT_EQ(sorted(Fire(c)), (std::vector<Ball>{
                                 {x0 + 16, y0, 45}, {x0, y0, 135}, {x0, y0 + 16, 225}, {x0 + 16, y0 + 16, 315}}));
  EXPECT_EQ(game.VarAt(c, "alarm", 0).real(), 100);
  EXPECT_EQ(game.VarAt(c, "alarm", 1).real(), 50);
  // No steps pass between the two forced shots, so the alarm due 50 steps after the first, halfway
  // to the next, is run by hand to bring on the orthogonal volley.
  Alarm(c, 1);
  EXPECT_EQ(sorted(Fire(c)), (std::vector<Ball>{
                                 {x0 + 16, y0 + 8, 0}, {x0 + 8, y0, 90}, {x0, y0 + 8, 180}, {x0 + 8, y0 + 16, 270}}));
}

TEST_F(CannonsTest, ABallFliesStraightOnThroughSolidsAt1Point5AStep) {
  for (double direction : {45.0, 180.0, 270.0}) {
    SCOPED_TRACE(direction);
    game.Create(obj_solid, x0, y0);
    // This solid lies on the path of the 45 degree ball; the other one covers the starting point
    // of all three.
    game.Create(obj_solid, x0 + 16, y0 - 16);
    CInstance* ball = game.Create(obj_cannonball, x0, y0);
    game.SetVar(ball, "direction", direction);
    game.Step(10);
    double rad = direction * M_PI / 180;
    EXPECT_NEAR(Num(ball, "x"), x0 + 15 * std::cos(rad), 1e-3);
    // Ten steps at 1.5 make 15 pixels. The sine is subtracted because y grows downwards: at 270
    // degrees the ball ends at y0 + 15.
    EXPECT_NEAR(Num(ball, "y"), y0 - 15 * std::sin(rad), 1e-3);
    EXPECT_NEAR(Num(ball, "speed"), 1.5, 1e-6);
    Remove(obj_cannonball);
    Remove(obj_solid);
  }
}

}  // namespace
